// An endpoint of an interface's current alternate setting: bulk and isochronous transfers.
#pragma once

#include <IOKit/IOMemoryDescriptor.h>
#include <IOKit/usb/USB.h>

class IOUSBInterface;

class IOUSBPipe : public OSObject {
    OSDeclareDefaultStructors(IOUSBPipe);

public:
    // Bulk form, with timeouts in milliseconds. Without a completion the call waits for the
    // transfer.
    virtual IOReturn Read(IOMemoryDescriptor* buffer, UInt32 noDataTimeout,
                          UInt32 completionTimeout, IOByteCount reqCount,
                          IOUSBCompletion* completion = nullptr, IOByteCount* bytesRead = nullptr);
    virtual IOReturn Write(IOMemoryDescriptor* buffer, UInt32 noDataTimeout,
                           UInt32 completionTimeout, IOByteCount reqCount,
                           IOUSBCompletion* completion = nullptr);
    // Isochronous form: pFrames has numFrames entries with frReqCount set by the caller, and must
    // stay valid until completion.
    virtual IOReturn Read(IOMemoryDescriptor* buffer, UInt64 frameStart, UInt32 numFrames,
                          IOUSBIsocFrame* pFrames, IOUSBIsocCompletion* completion = nullptr);
    virtual IOReturn Write(IOMemoryDescriptor* buffer, UInt64 frameStart, UInt32 numFrames,
                           IOUSBIsocFrame* pFrames, IOUSBIsocCompletion* completion = nullptr);
    virtual IOReturn Abort();
    virtual IOReturn ClearPipeStall(bool withDeviceRequest);
    // Passing true clears the halt on the device as well as on the host side.
    virtual IOReturn Reset() { return ClearPipeStall(true); }
    // The raw descriptor field: on high-speed periodic endpoints bits 11 and 12 count extra
    // transactions, so 0x1400 means 3 times 1024 bytes.
    UInt16 GetMaxPacketSize() const { return desc_.wMaxPacketSize; }
    const IOUSBEndpointDescriptor* GetEndpointDescriptor() const { return &desc_; }
    // The low two bits use the numbering of kUSBControl to kUSBInterrupt; 0x05, an asynchronous
    // isochronous endpoint, gives 1.
    UInt8 GetType() const { return desc_.bmAttributes & 3; }
    // Bit 7 is the direction and the low four bits are the number: 0x81 is IN endpoint 1.
    UInt8 GetDirection() const { return (desc_.bEndpointAddress & 0x80) ? kUSBIn : kUSBOut; }
    UInt8 GetEndpointNumber() const { return desc_.bEndpointAddress & 0x0F; }

protected:
    void free() override;

public:
    IOUSBEndpointDescriptor desc_{};
    IOUSBInterface* interface_ = nullptr;  // not retained
    void* bus_ = nullptr;
    bool closed_ = false;
    bool halted_ = false;
};
