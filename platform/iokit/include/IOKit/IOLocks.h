// Kernel locks: sleeping mutexes with events, spin locks and recursive locks.
#pragma once

#include <IOKit/IOTypes.h>

// Declares three families of locks as opaque pointers, each with its own allocate, free, lock, try
// and unlock calls. IOLock and IOSimpleLock name the same struct, so the compiler does not catch
// one passed for the other.
typedef struct _IOLock IOLock;
typedef struct _IOLock IOSimpleLock;
typedef struct _IORecursiveLock IORecursiveLock;
typedef int IOInterruptState;

#define THREAD_UNINT 0
#define THREAD_INTERRUPTIBLE 1
// Sleep results reuse the numbers of the interrupt types above, so 1 means timed out only as a
// return value.
#define THREAD_AWAKENED 0
#define THREAD_TIMED_OUT 1

IOLock* IOLockAlloc(void);
void IOLockFree(IOLock* lock);
void IOLockLock(IOLock* lock);
bool IOLockTryLock(IOLock* lock);
void IOLockUnlock(IOLock* lock);
// Sleeps on `event` with `lock` released; answers THREAD_AWAKENED or THREAD_TIMED_OUT.
int IOLockSleep(IOLock* lock, void* event, UInt32 interType);
// Takes a point in time, not a length; clock_interval_to_deadline turns an interval into one.
int IOLockSleepDeadline(IOLock* lock, void* event, AbsoluteTime deadline, UInt32 interType);
void IOLockWakeup(IOLock* lock, void* event, bool oneThread);

IOSimpleLock* IOSimpleLockAlloc(void);
void IOSimpleLockFree(IOSimpleLock* lock);
void IOSimpleLockLock(IOSimpleLock* lock);
bool IOSimpleLockTryLock(IOSimpleLock* lock);
void IOSimpleLockUnlock(IOSimpleLock* lock);
// The returned state belongs to this locking and has to be passed to the matching unlock.
IOInterruptState IOSimpleLockLockDisableInterrupt(IOSimpleLock* lock);
void IOSimpleLockUnlockEnableInterrupt(IOSimpleLock* lock, IOInterruptState state);

IORecursiveLock* IORecursiveLockAlloc(void);
void IORecursiveLockFree(IORecursiveLock* lock);
void IORecursiveLockLock(IORecursiveLock* lock);
bool IORecursiveLockTryLock(IORecursiveLock* lock);
void IORecursiveLockUnlock(IORecursiveLock* lock);
