// Test control of the Core Foundation stand-in: the object census, the one clock that
// mach_absolute_time, CFAbsoluteTimeGetCurrent, mach_wait_until, timed semaphore waits and
// run-loop timers read, and the idle tracking that lets a test wait for run loops and dispatch
// queues. Other stand-ins use the work and clock-hook calls to take part in virtual time.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <functional>

namespace cfsim {

// CF objects alive now (immortal constants excluded).
size_t liveObjects();
// CFRetain/CFRelease calls on an object that is not alive (a release too many).
size_t badReleases();
void resetBadReleases();

// Virtual time: the clock stands still until someone advances it or waits on it.
void useVirtualClock(bool on);
bool virtualClock();
uint64_t nowNs();
// Advances the virtual clock in bus microframes (125 us), calling the clock hooks and letting
// every run loop and queue run what fell due before the next step.
void advanceNs(uint64_t ns);
inline void advanceMs(uint64_t ms) { advanceNs(ms * 1000000); }
// Waits until every run loop and dispatch queue is idle (threads in a clock wait count as idle).
void drain();

// Called on the advancing thread after each step with the new time; must not advance itself.
using ClockHook = std::function<void(uint64_t nowNs)>;
int addClockHook(ClockHook hook);
void removeClockHook(int id);

// Work accounting for threads of other stand-ins: post before handing work to another thread,
// which calls adopt when it starts it and done when it ends.
void workPosted();
void workAdopted();
void workDone();

}  // namespace cfsim
