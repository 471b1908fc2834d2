// Basic I/O Kit types.
#pragma once

#include <IOKit/IOReturn.h>
#include <libkern/OSTypes.h>

// Gives the I/O types fixed widths: sizes, addresses and absolute time are 64 bits, option words
// 32. Tasks are opaque pointers.
typedef UInt32 IOOptionBits;
typedef uint64_t IOByteCount;
typedef uint64_t IOVirtualAddress;
typedef uint64_t mach_vm_address_t;
typedef uint64_t mach_vm_size_t;
typedef uint64_t vm_size_t;
typedef uint64_t vm_offset_t;
typedef uint64_t AbsoluteTime;
typedef unsigned long long io_user_reference_t;
typedef uint32_t mach_port_t;
typedef unsigned long IOPMPowerFlags;

struct task;
typedef struct task* task_t;
extern task_t kernel_task;

typedef IOOptionBits IODirection;
enum {
    kIODirectionNone = 0x0,
    kIODirectionIn = 0x1,   // device to memory
    kIODirectionOut = 0x2,  // memory to device
    // In and out together, 0x1 | 0x2, so test a direction by its bit rather than by equality.
    kIODirectionOutIn = 0x3,
    kIOMemoryPhysicallyContiguous = 0x00000010,
    kIOMemoryKernelUserShared = 0x00000200,
};
