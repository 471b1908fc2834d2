// Memory allocated for I/O, owned by the descriptor.
#pragma once

#include <IOKit/IOMemoryDescriptor.h>

// Adds a capacity to the inherited address and length, so the size of the buffer and the length
// described for I/O are separate values.
class IOBufferMemoryDescriptor : public IOMemoryDescriptor {
    OSDeclareDefaultStructors(IOBufferMemoryDescriptor);

public:
    static IOBufferMemoryDescriptor* inTaskWithOptions(task_t inTask, IOOptionBits options,
                                                       vm_size_t capacity,
                                                       vm_offset_t alignment = 1);
    static IOBufferMemoryDescriptor* withOptions(IOOptionBits options, vm_size_t capacity,
                                                 vm_offset_t alignment = 1);
    // Returns the inherited address_ itself, so the caller borrows the memory and writes through
    // it change the descriptor's bytes.
    virtual void* getBytesNoCopy() { return address_; }
    virtual vm_size_t getCapacity() const { return capacity_; }
    virtual void setLength(vm_size_t length);

protected:
    void free() override;

public:
    vm_size_t capacity_ = 0;
};
