// I/O Kit status codes (system 0x38, subsystem 0).
#pragma once

#include <libkern/OSTypes.h>

// Defines the status type and its codes as plain ints, with zero for success. Every failure code
// here is built by one macro that adds a small number to a common high part, so a code can be told
// from its low digits.
typedef int kern_return_t;
typedef kern_return_t IOReturn;

#define KERN_SUCCESS 0
// For 0x2bc this gives 0xe00002bc, which is negative once cast to a 32-bit int. The parameter may
// be called `return` because the preprocessor does not know keywords.
#define iokit_common_err(return ) ((IOReturn)(0xe0000000u | (return )))

// Equal to KERN_SUCCESS, so a test against either works for both kinds of result.
#define kIOReturnSuccess 0
#define kIOReturnError iokit_common_err(0x2bc)
#define kIOReturnNoMemory iokit_common_err(0x2bd)
#define kIOReturnNoResources iokit_common_err(0x2be)
#define kIOReturnIPCError iokit_common_err(0x2bf)
#define kIOReturnNoDevice iokit_common_err(0x2c0)
#define kIOReturnNotPrivileged iokit_common_err(0x2c1)
#define kIOReturnBadArgument iokit_common_err(0x2c2)
#define kIOReturnNoSpace iokit_common_err(0x2c4)
#define kIOReturnExclusiveAccess iokit_common_err(0x2c5)
#define kIOReturnUnsupported iokit_common_err(0x2c7)
#define kIOReturnVMError iokit_common_err(0x2c8)
#define kIOReturnNotOpen iokit_common_err(0x2cd)
#define kIOReturnNotReadable iokit_common_err(0x2ce)
#define kIOReturnNotWritable iokit_common_err(0x2cf)
#define kIOReturnBusy iokit_common_err(0x2d5)
#define kIOReturnTimeout iokit_common_err(0x2d6)
#define kIOReturnOffline iokit_common_err(0x2d7)
#define kIOReturnNotReady iokit_common_err(0x2d8)
#define kIOReturnNotAttached iokit_common_err(0x2d9)
#define kIOReturnNotPermitted iokit_common_err(0x2e2)
#define kIOReturnUnderrun iokit_common_err(0x2e7)
#define kIOReturnOverrun iokit_common_err(0x2e8)
#define kIOReturnAborted iokit_common_err(0x2eb)
#define kIOReturnNotResponding iokit_common_err(0x2ed)
#define kIOReturnIsoTooOld iokit_common_err(0x2f0)
#define kIOReturnIsoTooNew iokit_common_err(0x2f1)
