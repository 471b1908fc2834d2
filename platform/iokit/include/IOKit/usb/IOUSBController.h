// The host controller of a bus: its frame clock.
#pragma once

#include <IOKit/IOService.h>
#include <IOKit/usb/USB.h>

class IOUSBController : public IOService {
    OSDeclareDefaultStructors(IOUSBController);

public:
    // The current 1 ms frame number.
    virtual UInt64 GetFrameNumber();
    void* bus_ = nullptr;
};
