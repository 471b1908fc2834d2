// Kernel memory, delays and the uptime clock.
#pragma once

#include <IOKit/IOLocks.h>
#include <IOKit/IOTypes.h>
#include <string.h>

// Declares memory allocation, delays and conversions between nanoseconds and absolute time. The
// release calls take the size again, so callers must keep it with the address.
void* IOMalloc(vm_size_t size);
void IOFree(void* address, vm_size_t size);
void* IOMallocAligned(vm_size_t size, vm_offset_t alignment);
void IOFreeAligned(void* address, vm_size_t size);
void IOSleep(unsigned milliseconds);
void IODelay(unsigned microseconds);

void clock_get_uptime(AbsoluteTime* result);
uint64_t mach_absolute_time(void);
void absolutetime_to_nanoseconds(AbsoluteTime abstime, uint64_t* result);
void nanoseconds_to_absolutetime(uint64_t nanoseconds, AbsoluteTime* result);
void clock_interval_to_deadline(UInt32 interval, UInt32 scale_factor, AbsoluteTime* result);

// Nanoseconds per unit, for scale_factor: an interval of 5 with this scale is 5000000 ns.
#define kMillisecondScale 1000000
#define kMicrosecondScale 1000
#define kNanosecondScale 1
