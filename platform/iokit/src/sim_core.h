// The stand-in's virtual clock and its threads: the work loop, the USB completion thread and
// the audio family's I/O thread. Time moves in bus microframes (125 us), driven by the test
// (iokitSimRun) and by every kernel sleep or delay, which run the clock until they are woken.
#pragma once

#include <stdint.h>

#include <functional>

namespace iokitsim {

constexpr uint64_t kMicroframeNs = 125000;

uint64_t now();
uint64_t microframe();

class Worker;
Worker* completionWorker();
Worker* workLoopWorker();
Worker* audioWorker();
void post(Worker* worker, std::function<void()> job);
bool onWorker(Worker* worker);
// Waits until the worker has run everything posted to it (not when called on it).
void drain(Worker* worker);

// One microframe forward, then waits until the other threads have done what it started.
void step();
void runUntil(uint64_t deadline);
// While alive, the calling thread counts as waiting: steppers do not wait for it.
struct BlockScope {
    BlockScope();
    ~BlockScope();
    bool releasedCpu = false;
};

// Run under the clock's lock at every microframe, in this order; they only post work.
void busStep(uint64_t microframe);
void timerStep(uint64_t nowNs);
void audioStep(uint64_t microframe);

void countObject(int delta);
// Meters the calling thread's CPU time spent in the driver (completions, timers, I/O cycle calls).
struct DriverMeter {
    DriverMeter();
    ~DriverMeter();
    uint64_t start, standInAtStart;
};
// Inside a metered call: time the stand-in itself takes (its bus, locks, waits), not counted.
// `waits`: the scope may block, so it is timed by the thread's CPU clock, not elapsed time.
struct StandInScope {
    explicit StandInScope(bool waits = false);
    ~StandInScope();
    bool inMeter, counted, waits;
    uint64_t start;
};
// Services with a user client appear in the user-space registry while they live.
void publishService(class IOService* service);
void unpublishService(class IOService* service);
void countUnbalanced();
// The task of this process as its user space: callers through the user-space stand-in pass
// their own memory, which the kernel may wire as far as the process has it mapped.
struct task* processTask();

}  // namespace iokitsim
