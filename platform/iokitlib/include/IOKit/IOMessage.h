// I/O Kit interest and power message types.
#pragma once

#include <IOKit/IOReturn.h>

// Forms message values by or-ing a code into the sys_iokit base from IOReturn.h: 0x280 becomes
// 0xE0000280. The cast keeps the value an unsigned 32-bit one, matching the callback's messageType
// argument.
#define iokit_common_msg(message) (UInt32)(sys_iokit | (message))

#define kIOMessageServiceIsTerminated iokit_common_msg(0x010)
#define kIOMessageServiceIsSuspended iokit_common_msg(0x020)
#define kIOMessageServiceIsResumed iokit_common_msg(0x030)
#define kIOMessageServiceIsRequestingClose iokit_common_msg(0x100)
#define kIOMessageServiceWasClosed iokit_common_msg(0x110)
#define kIOMessageCanSystemSleep iokit_common_msg(0x270)
#define kIOMessageSystemWillSleep iokit_common_msg(0x280)
#define kIOMessageSystemWillNotSleep iokit_common_msg(0x290)
#define kIOMessageSystemHasPoweredOn iokit_common_msg(0x300)
#define kIOMessageSystemWillPowerOn iokit_common_msg(0x320)
