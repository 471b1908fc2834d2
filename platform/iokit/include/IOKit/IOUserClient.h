// The kernel end of a user-space connection: external methods by selector through a dispatch
// table that checks argument counts, and asynchronous results sent back to the caller.
#pragma once

#include <IOKit/IOMemoryDescriptor.h>
#include <IOKit/IOService.h>

// Describes how a call from user space reaches the kernel: selector, scalars and structures travel
// in one argument block, and a dispatch entry pairs a function with the counts it expects.
// Asynchronous calls also carry a wake port and a reference array, which identifies the callback
// when the result is sent back.
enum { kOSAsyncRef64Count = 8 };
typedef io_user_reference_t OSAsyncReference64[kOSAsyncRef64Count];
// Slot 0 is reserved and slots 1 and 2 hold the callback and its refcon, leaving five of the
// eight.
enum { kIOAsyncReservedIndex = 0, kIOAsyncCalloutFuncIndex = 1, kIOAsyncCalloutRefconIndex = 2 };

// All 32 bits set, so it fits the uint32_t size fields of the dispatch entry and stands for a size
// that varies.
#define kIOUCVariableStructureSize 0xffffffff
enum { kIOUserClientScalarMax = 16 };

struct IOExternalMethodArguments {
    uint32_t version;
    uint32_t selector;
    mach_port_t asyncWakePort;
    io_user_reference_t* asyncReference;
    uint32_t asyncReferenceCount;
    // Each pointer is followed by its count or size, and the two must be set together. Inputs are
    // const; outputs are written through their pointers.
    const uint64_t* scalarInput;
    uint32_t scalarInputCount;
    const void* structureInput;
    uint32_t structureInputSize;
    IOMemoryDescriptor* structureInputDescriptor;
    uint64_t* scalarOutput;
    uint32_t scalarOutputCount;
    void* structureOutput;
    uint32_t structureOutputSize;
    IOMemoryDescriptor* structureOutputDescriptor;
    uint32_t structureOutputDescriptorSize;
};

// A plain function pointer, so the object arrives as `target` instead of through `this`.
typedef IOReturn (*IOExternalMethodAction)(OSObject* target, void* reference,
                                           IOExternalMethodArguments* arguments);
struct IOExternalMethodDispatch {
    IOExternalMethodAction function;
    uint32_t checkScalarInputCount;
    uint32_t checkStructureInputSize;
    uint32_t checkScalarOutputCount;
    uint32_t checkStructureOutputSize;
};

class IOUserClient : public IOService {
    OSDeclareDefaultStructors(IOUserClient);

public:
    virtual bool initWithTask(task_t owningTask, void* securityToken, UInt32 type,
                              OSDictionary* properties);
    virtual bool initWithTask(task_t owningTask, void* securityToken, UInt32 type);
    // Only the selector and arguments are required; an override can pass on the dispatch entry and
    // target it has chosen.
    virtual IOReturn externalMethod(uint32_t selector, IOExternalMethodArguments* arguments,
                                    IOExternalMethodDispatch* dispatch = nullptr,
                                    OSObject* target = nullptr, void* reference = nullptr);
    virtual IOReturn clientClose();
    virtual IOReturn clientDied();
    // numArgs must match the entries in `args`, since an array parameter arrives as a bare
    // pointer.
    static IOReturn sendAsyncResult64(OSAsyncReference64 reference, IOReturn result,
                                      io_user_reference_t args[], UInt32 numArgs);
    static void setAsyncReference64(OSAsyncReference64 asyncRef, mach_port_t wakePort,
                                    mach_vm_address_t callback, io_user_reference_t refcon);
};
