// Between the parts of the Core Foundation stand-in.
#pragma once

#include <stdint.h>

namespace cfsim {

// While alive, the calling thread's work does not count as busy (it waits on the clock or on
// another thread).
class Suspend {
public:
    Suspend();
    ~Suspend();
    Suspend(const Suspend&) = delete;
    Suspend& operator=(const Suspend&) = delete;

private:
    long held_;
};

void waitUntilNs(uint64_t deadline);
// One step of the virtual clock toward the deadline, or a short wait while another thread steps.
void stepTowards(uint64_t deadline, const void* key = nullptr);
// Wakes the threads waiting on the clock for this key (a semaphore).
void wakeWaiters(const void* key);
// Wakes every run loop that has a timer due at the new time.
void runLoopsClockAdvanced();

}  // namespace cfsim
