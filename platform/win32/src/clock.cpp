// The one stand-in clock behind GetTickCount, GetTickCount64 and Sleep.
#include <windows.h>
#include <win32_sim.h>

#include <errno.h>
#include <sched.h>
#include <time.h>

#include <atomic>

namespace {

// Chooses the time source for the whole process; gVirtualUs counts only while this is set.
std::atomic<bool> gVirtual{false};
std::atomic<uint64_t> gVirtualUs{0};

uint64_t toUs(const timespec& ts) {
    return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

uint64_t realNowUs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return toUs(ts);
}

void realSleepUs(uint64_t us) {
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    // Both parts are below one second, so at most one second carries over: 900,000,000 ns plus a
    // sleep of 1,250,000 us gives 1,150,000,000 ns, thus 2 seconds and 150,000,000 ns.
    const uint64_t ns = static_cast<uint64_t>(deadline.tv_nsec) + (us % 1000000u) * 1000u;
    deadline.tv_sec += static_cast<time_t>(us / 1000000u + ns / 1000000000u);
    deadline.tv_nsec = static_cast<long>(ns % 1000000000u);
    // An absolute deadline, so signals do not stretch the sleep.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {}
}

}  // namespace

void win32SimUseVirtualClock(bool on, uint64_t startMs) {
    // The start is stored before the switch, so a thread that sees virtual mode does not read an
    // older count.
    if (on) gVirtualUs.store(startMs * 1000u);
    gVirtual.store(on);
}

bool win32SimClockIsVirtual() { return gVirtual.load(); }

void win32SimAdvanceUs(uint64_t us) {
    if (gVirtual.load()) gVirtualUs.fetch_add(us);
}

void win32SimAdvanceMs(uint64_t ms) { win32SimAdvanceUs(ms * 1000u); }

uint64_t win32SimNowUs() { return gVirtual.load() ? gVirtualUs.load() : realNowUs(); }

void win32SimSleepUs(uint64_t us) {
    if (us == 0) {
        sched_yield();
    } else if (gVirtual.load()) {
        // Returns at once; sleeps of several threads add up on the shared count.
        gVirtualUs.fetch_add(us);
    } else {
        realSleepUs(us);
    }
}

DWORD WINAPI GetTickCount(void) { return static_cast<DWORD>(win32SimNowUs() / 1000u); }

ULONGLONG WINAPI GetTickCount64(void) { return win32SimNowUs() / 1000u; }

void WINAPI Sleep(DWORD dwMilliseconds) {
    if (dwMilliseconds == INFINITE) {
        // Waits for real in both modes and never returns.
        for (;;) realSleepUs(3600u * 1000000u);
    }
    win32SimSleepUs(uint64_t{dwMilliseconds} * 1000u);
}
