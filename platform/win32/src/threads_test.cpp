/*
 * Checks threads, events and waits of the simulated Win32 layer with threads started through
 * CreateThread. Results travel back through the pointer handed to the thread, and the tests read
 * them only after a wait or a settle call, when the thread has finished writing. The tests that
 * need the virtual clock switch it on first and off as their last step.
 */
#include <gtest/gtest.h>

#include <win32_sim.h>
#include <win32_sim_threads.h>
#include <windows.h>

namespace {

DWORD WINAPI raiseAndEnd(LPVOID p) {
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    *static_cast<int*>(p) = GetThreadPriority(GetCurrentThread());
    return 7;
}

TEST(Win32Threads, AThreadRunsEndsAndKeepsItsExitCodeAndPriority) {
    int seen = 0;
    DWORD id = 0;
    HANDLE t = CreateThread(nullptr, 0, raiseAndEnd, &seen, 0, &id);
    ASSERT_TRUE(t);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, 7u);
    EXPECT_EQ(seen, THREAD_PRIORITY_TIME_CRITICAL);
    EXPECT_EQ(GetThreadPriority(t), THREAD_PRIORITY_TIME_CRITICAL);
    EXPECT_FALSE(SetThreadPriority(t, 99));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    CloseHandle(t);
    EXPECT_EQ(GetThreadPriority(t), THREAD_PRIORITY_ERROR_RETURN);
    EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
}

TEST(Win32Threads, WaitForMultipleObjectsAnswersTheLowestSignalledIndex) {
    win32SimUseVirtualClock(true, 0);
    HANDLE e[3] = {CreateEventW(nullptr, FALSE, FALSE, nullptr),
                   CreateEventW(nullptr, FALSE, FALSE, nullptr),
                   CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    // Signalled in the order 2, 1, so the answer 1 shows that the index decides and not the order
    // of signalling.
    SetEvent(e[2]);
    SetEvent(e[1]);
    EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 0), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 0), WAIT_OBJECT_0 + 2);  // auto-reset 1 was taken
    EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 0), WAIT_OBJECT_0 + 2);  // manual-reset 2 stays
    ResetEvent(e[2]);
    // A time-out on the virtual clock takes no real time.
    const uint64_t before = win32SimNowUs();
    EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 10000), static_cast<DWORD>(WAIT_TIMEOUT));
    // 10000 ms are 10000000 us: the wait has to move the clock by its whole time-out.
    EXPECT_GE(win32SimNowUs() - before, 10000000u);
    // Waiting for all: satisfied once each object was.
    SetEvent(e[0]);
    SetEvent(e[2]);
    // Event 1 is left out: an earlier wait took its signal, so a wait for all three would time
    // out.
    HANDLE pair[2] = {e[0], e[2]};
    EXPECT_EQ(WaitForMultipleObjects(2, pair, TRUE, 0), WAIT_OBJECT_0);
    HANDLE bad[2] = {e[0], reinterpret_cast<HANDLE>(0x7777)};
    EXPECT_EQ(WaitForMultipleObjects(2, bad, FALSE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(WaitForMultipleObjects(0, e, FALSE, 0), WAIT_FAILED);
    for (HANDLE h : e) CloseHandle(h);
    win32SimUseVirtualClock(false);
}

// events[0] ends the loop and events[1] is counted. woken is a plain int, so the test reads it
// only once the waiter has settled.
struct Waiter {
    HANDLE events[2];
    int woken = 0;
};
DWORD WINAPI waitLoop(LPVOID p) {
    auto* w = static_cast<Waiter*>(p);
    for (;;) {
        if (WaitForMultipleObjects(2, w->events, FALSE, INFINITE) == WAIT_OBJECT_0) return 0;
        ++w->woken;
    }
}

TEST(Win32Threads, SettleWaitsUntilAWaiterHasSeenWhatWasSignalled) {
    win32SimUseVirtualClock(true, 0);
    Waiter w{{CreateEventW(nullptr, FALSE, FALSE, nullptr),
              CreateEventW(nullptr, FALSE, FALSE, nullptr)}};
    HANDLE t = CreateThread(nullptr, 0, waitLoop, &w, 0, nullptr);
    const uint64_t before = win32SimNowUs();
    // One signal, one settle: an auto-reset event holds a single signal, so setting it twice
    // before the waiter ran would count once.
    for (int i = 1; i <= 20; ++i) {
        SetEvent(w.events[1]);
        ASSERT_TRUE(win32SimSettleWaits());
        EXPECT_EQ(w.woken, i);
    }
    EXPECT_EQ(win32SimNowUs(), before);  // waiting without limit never moves the virtual clock
    SetEvent(w.events[0]);
    // The thread uses both events and w, which lives on this stack, so it must end before they go.
    WaitForSingleObject(t, INFINITE);
    EXPECT_TRUE(win32SimSettleWaits(10));  // an ended thread does not count
    CloseHandle(t);
    CloseHandle(w.events[0]);
    CloseHandle(w.events[1]);
    win32SimUseVirtualClock(false);
}

}  // namespace
