// Test control of the USB host framework stand-in: plugging simulated units into the
// registry and onto the bus clock, and fault injection.
#pragma once

#include <stdint.h>

#include <vector>

#include "usb_unit.h"

namespace iousbhost {

struct UnitPlug {
    uint16_t vendorId = 0;
    uint16_t productId = 0x0111;
    uint32_t locationId = 0x14100000;  // a 32-bit pattern, whatever its top bit
    uint16_t bcdDevice = 0x0102;
    // Rates of the audio alternate settings 1, 2, ... of both audio interfaces.
    std::vector<uint32_t> rates = {44100, 48000, 88200, 96000, 176400, 192000};
    bool withInput = true;  // without it the unit has one audio interface and MIDI at 1
};

// Plugs a unit in: its device and interfaces appear in the registry, its bus runs on the
// stand-in clock (virtual time). Answers an id for unplug.
uint64_t plug(simusb::SimUsbUnit* unit, const UnitPlug& how);
// Pulls the unit: transfers end with kIOReturnAborted and the registry entries terminate.
void unplug(uint64_t id);
// The next n device object creations fail (kIOReturnNotResponding).
void failDeviceCreations(int n);
int deviceCreations();
// The next n isochronous submissions fail (kIOReturnNoResources).
void failIsochSubmissions(int n);
// The bus frame of the last submission refused that way (0: none yet).
uint64_t refusedIsochFrame();
// Isochronous transfers complete this many milliseconds after their last frame (0: at once).
void delayIsochCompletions(uint32_t ms);
// Isochronous OUT submissions so far, as {bus frame when submitted, first frame}.
std::vector<std::pair<uint64_t, uint64_t>> outSubmissions(uint64_t id);
// Alternate settings selected on the unit's interfaces so far, as {interface, alternate}.
std::vector<std::pair<uint8_t, uint8_t>> altSelections(uint64_t id);
// Framework objects alive now (devices, interfaces, pipes, data buffers).
long liveObjects();

}  // namespace iousbhost
