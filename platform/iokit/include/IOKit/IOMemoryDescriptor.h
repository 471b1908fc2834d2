// Describes memory of a task for I/O; user memory must be prepared (wired) before it is read or
// written, and every prepare is balanced by a complete.
#pragma once

#include <IOKit/IOService.h>

class IOMemoryDescriptor : public OSObject {
    OSDeclareDefaultStructors(IOMemoryDescriptor);

public:
    static IOMemoryDescriptor* withAddressRange(mach_vm_address_t address, mach_vm_size_t length,
                                                IOOptionBits options, task_t task);
    virtual IOReturn prepare(IODirection forDirection = kIODirectionNone);
    virtual IOReturn complete(IODirection forDirection = kIODirectionNone);
    virtual IOByteCount getLength() const { return length_; }
    IODirection getDirection() const { return direction_; }
    virtual IOByteCount readBytes(IOByteCount offset, void* bytes, IOByteCount withLength);
    virtual IOByteCount writeBytes(IOByteCount offset, const void* bytes, IOByteCount withLength);

protected:
    void free() override;

public:
    uint8_t* address_ = nullptr;
    IOByteCount length_ = 0;
    IODirection direction_ = kIODirectionNone;
    task_t task_ = nullptr;
    int prepared_ = 0;
};
