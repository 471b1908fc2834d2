// One power state of a power-managed driver.
#pragma once

#include <IOKit/IOTypes.h>

// Drivers register an array of these, and the index in the array is the state number. Tables are
// often filled by position, so the field order matters.
struct IOPMPowerState {
    unsigned long version;
    IOPMPowerFlags capabilityFlags;
    IOPMPowerFlags outputPowerCharacter;
    IOPMPowerFlags inputPowerRequirement;
    unsigned long staticPower;
    unsigned long unbudgetedPower;
    unsigned long powerToAttain;
    unsigned long timeToAttain;
    unsigned long settleUpTime;
    unsigned long timeToLower;
    unsigned long settleDownTime;
    unsigned long powerDomainBudget;
};

enum {
    kIOPMPowerOn = 0x00000002,
    kIOPMDeviceUsable = 0x00008000,
};
#define kIOPMPowerStateVersion1 1
// Answered by a driver whose power change is already complete.
#define IOPMAckImplied 0
