// A USB device: descriptors, configuration, its interfaces and control requests.
#pragma once

#include <IOKit/IOService.h>
#include <IOKit/usb/IOUSBController.h>
#include <IOKit/usb/IOUSBInterface.h>
#include <IOKit/usb/USB.h>

class IOUSBDevice : public IOService {
    OSDeclareDefaultStructors(IOUSBDevice);

public:
    virtual UInt8 GetSpeed() const { return speed_; }
    virtual UInt16 GetDeviceRelease() const { return release_; }
    virtual UInt16 GetVendorID() const { return vendor_; }
    virtual UInt16 GetProductID() const { return product_; }
    // A fixed answer of one configuration, so its index is 0.
    virtual UInt8 GetNumConfigurations() const { return 1; }
    // The header is followed by the interface, endpoint and class descriptors, wTotalLength bytes
    // in all; walk them by bLength.
    virtual const IOUSBConfigurationDescriptor* GetFullConfigurationDescriptor(UInt8 configIndex);
    // Takes the descriptor's bConfigurationValue, not the configuration's index.
    virtual IOReturn SetConfiguration(IOService* forClient, UInt8 configValue,
                                      bool startInterfaceMatching = true);
    // A null `current` begins the search; passing the previous result continues it.
    virtual IOUSBInterface* FindNextInterface(IOUSBInterface* current,
                                              IOUSBFindInterfaceRequest* request);
    virtual IOUSBController* GetBus() const { return controller_; }
    // With a completion the request is asynchronous, so the request block must stay valid until
    // the action has run.
    virtual IOReturn DeviceRequest(IOUSBDevRequest* request, IOUSBCompletion* completion = nullptr);

protected:
    void free() override;

public:
    UInt8 speed_ = kUSBDeviceSpeedHigh;
    // The release number is binary-coded decimal: 0x100 means 1.00.
    UInt16 release_ = 0x100, vendor_ = 0, product_ = 0;
    std::vector<uint8_t> config_;
    std::vector<IOUSBInterface*> interfaces_;
    IOUSBController* controller_ = nullptr;
    void* bus_ = nullptr;
};
