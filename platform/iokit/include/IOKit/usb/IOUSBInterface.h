// An interface of the configured device, with its current alternate setting's pipes.
#pragma once

#include <IOKit/IOService.h>
#include <IOKit/usb/IOUSBPipe.h>
#include <IOKit/usb/USB.h>

class IOUSBDevice;

class IOUSBInterface : public IOService {
    OSDeclareDefaultStructors(IOUSBInterface);

public:
    UInt8 GetInterfaceNumber() const { return number_; }
    UInt8 GetAlternateSetting() const { return alternate_; }
    UInt8 GetNumEndpoints() const { return static_cast<UInt8>(pipes_.size()); }
    UInt8 GetInterfaceClass() const { return class_; }
    IOUSBDevice* GetDevice() const { return device_; }
    virtual IOReturn SetAlternateInterface(IOService* forClient, UInt16 alternateSetting);
    // The next pipe after `current` that matches the request; the request's fields are filled
    // from the pipe found.
    virtual IOUSBPipe* FindNextPipe(IOUSBPipe* current, IOUSBFindEndpointRequest* request);
    virtual IOUSBPipe* FindNextPipe(IOUSBPipe* current, IOUSBFindEndpointRequest* request,
                                    bool withRetain);
    virtual IOUSBPipe* GetPipeObj(UInt8 index);

protected:
    void free() override;

public:
    IOUSBDevice* device_ = nullptr;
    UInt8 number_ = 0, alternate_ = 0, class_ = 0;
    std::vector<IOUSBPipe*> pipes_;
};
