// Threads (real host threads) with a recorded priority, and WaitForMultipleObjects.
#include <processthreadsapi.h>
#include <win32_sim.h>
#include <win32_sim_threads.h>
#include <windows.h>

#include "win32_handles.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <map>
#include <thread>

namespace {

// The object behind a thread handle. It is shared by the handle table and the running thread, so
// closing the handle early does no harm. Once done_ is set it stays set, so waiting does not use
// the signal up and later waits succeed too.
class Thread final : public Win32KernelObject {
public:
    Thread() : Win32KernelObject(Win32ObjectKind::Thread) {}
    DWORD tryWait() override {
        std::lock_guard<std::mutex> g(lock_);
        return done_ ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
    }
    DWORD wait(DWORD ms) override {
        if (ms != INFINITE) return Win32KernelObject::wait(ms);
        std::unique_lock<std::mutex> g(lock_);
        cv_.wait(g, [&] { return done_; });
        return WAIT_OBJECT_0;
    }
    // The code and the flag change under one lock, so exitCode() cannot see a finished thread with
    // an old code.
    void finish(DWORD code) {
        std::lock_guard<std::mutex> g(lock_);
        exitCode_ = code;
        done_ = true;
        cv_.notify_all();
    }
    // Wakes both kinds of waiter: finish() reaches unlimited waits on this object, and the hub
    // reaches WaitForMultipleObjects. The state must change first, or a woken waiter could look
    // too early and go back to sleep.
    void finishAndWake(DWORD code) {
        finish(code);
        win32NotifyWaiters();
    }
    DWORD exitCode() {
        std::lock_guard<std::mutex> g(lock_);
        return done_ ? exitCode_ : STILL_ACTIVE;
    }
    // Only recorded here; setting it does not change how the host schedules the thread.
    std::atomic<int> priority{THREAD_PRIORITY_NORMAL};
    DWORD id = 0;

private:
    std::mutex lock_;
    std::condition_variable cv_;
    bool done_ = false;
    DWORD exitCode_ = 0;
};

// Threads blocked in WaitForMultipleObjects sleep on one condition that every newly
// signalled object wakes. Threads of CreateThread stay listed once they waited without
// limit, so that a test can tell when they are back at their wait.
struct WaiterState {
    bool blocked = false;
    uint64_t checked = 0;  // the signal generation seen by its last look
};
struct WaitHub {
    std::mutex lock;
    std::condition_variable cv;
    // Raised by one for each notification. Comparing it with an earlier value tells a waiter
    // whether something was signalled in the meantime.
    uint64_t generation = 0;
    std::map<DWORD, WaiterState> waiters;
};
WaitHub& hub() {
    // Never freed, so detached threads can still use it while the process is exiting.
    static auto* h = new WaitHub;
    return *h;
}
void forgetWaiter(DWORD id) {
    std::lock_guard<std::mutex> g(hub().lock);
    hub().waiters.erase(id);
}

// The priority of threads the stand-in did not create (the main thread).
thread_local int tOwnPriority = THREAD_PRIORITY_NORMAL;
// Set only in threads made by CreateThread. The pointer does not own the object; the thread's
// lambda holds the shared pointer that keeps it valid.
thread_local Thread* tSelf = nullptr;

const HANDLE kCurrentThread = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2));

// Accepts the range from -2 to 2 and the two outer values -15 and 15, so 3 is refused.
bool validPriority(int p) {
    return (p >= THREAD_PRIORITY_LOWEST && p <= THREAD_PRIORITY_HIGHEST) ||
           p == THREAD_PRIORITY_IDLE || p == THREAD_PRIORITY_TIME_CRITICAL;
}

}  // namespace

extern "C" {

// Starts a detached host thread and blocks until it has stored its id, since the id is returned to
// the caller. The wait also keeps started, cv and haveId alive, which the new thread uses by
// reference.
HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE start,
                           LPVOID parameter, DWORD flags, LPDWORD threadId) {
    if (!start) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    if (flags & CREATE_SUSPENDED) {  // no ResumeThread in this stand-in
        SetLastError(ERROR_NOT_SUPPORTED);
        return NULL;
    }
    auto object = std::make_shared<Thread>();
    std::mutex started;
    std::condition_variable cv;
    bool haveId = false;
    try {
        std::thread([object, start, parameter, &started, &cv, &haveId] {
            tSelf = object.get();
            {
                // Listed as busy from the start: a settle waits until it first waits.
                std::lock_guard<std::mutex> h(hub().lock);
                hub().waiters[win32CurrentThreadId()] = WaiterState{};
            }
            {
                // Comes after the hub entry, so the thread is listed by the time CreateThread
                // returns. Notifying under the lock keeps the creator from returning and
                // destroying cv during the call.
                std::lock_guard<std::mutex> g(started);
                object->id = win32CurrentThreadId();
                haveId = true;
                cv.notify_all();
            }
            const DWORD code = start(parameter);
            tSelf = nullptr;
            // Unlisted before the finish is announced: an entry left behind would never be blocked
            // again, and settling would run into its time limit.
            forgetWaiter(object->id);
            object->finishAndWake(code);
        }).detach();
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return NULL;
    }
    {
        std::unique_lock<std::mutex> g(started);
        cv.wait(g, [&] { return haveId; });
    }
    if (threadId) *threadId = object->id;
    return win32HandleInsert(object);
}

HANDLE WINAPI GetCurrentThread(void) { return kCurrentThread; }
DWORD WINAPI GetCurrentThreadId(void) { return win32CurrentThreadId(); }

BOOL WINAPI SetThreadPriority(HANDLE hThread, int nPriority) {
    if (!validPriority(nPriority)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (hThread == kCurrentThread) {
        // The pseudo handle is not looked up. A thread without a Thread object keeps its priority
        // in a thread-local variable instead.
        if (tSelf)
            tSelf->priority = nPriority;
        else
            tOwnPriority = nPriority;
        return TRUE;
    }
    std::shared_ptr<Thread> t = win32HandleLookupAs<Thread>(hThread, Win32ObjectKind::Thread);
    if (!t) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    t->priority = nPriority;
    return TRUE;
}

int WINAPI GetThreadPriority(HANDLE hThread) {
    if (hThread == kCurrentThread) return tSelf ? tSelf->priority.load() : tOwnPriority;
    std::shared_ptr<Thread> t = win32HandleLookupAs<Thread>(hThread, Win32ObjectKind::Thread);
    if (!t) {
        SetLastError(ERROR_INVALID_HANDLE);
        return THREAD_PRIORITY_ERROR_RETURN;
    }
    return t->priority;
}

BOOL WINAPI GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode) {
    std::shared_ptr<Thread> t = win32HandleLookupAs<Thread>(hThread, Win32ObjectKind::Thread);
    if (!t || !lpExitCode) {
        SetLastError(t ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *lpExitCode = t->exitCode();
    return TRUE;
}

DWORD WINAPI WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll,
                                    DWORD dwMilliseconds) {
    if (nCount == 0 || nCount > MAXIMUM_WAIT_OBJECTS || !lpHandles) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    // Shared pointers keep the objects alive during the wait even if another thread closes a
    // handle.
    std::shared_ptr<Win32KernelObject> objects[MAXIMUM_WAIT_OBJECTS];
    for (DWORD i = 0; i < nCount; ++i) {
        // The handles are resolved before any object is tried, so a bad one fails the call with
        // nothing acquired.
        objects[i] = win32HandleLookup(lpHandles[i]);
        if (!objects[i]) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
    }
    // For bWaitAll, marks what has been acquired, so a later round does not take it a second time.
    bool got[MAXIMUM_WAIT_OBJECTS] = {};
    DWORD gotCount = 0;
    const uint64_t start = win32SimNowUs();
    const DWORD self = win32CurrentThreadId();
    const bool listed = dwMilliseconds == INFINITE && tSelf != nullptr;
    // Removes the hub entry on whichever return is taken, but only for unlimited waits of threads
    // not made by CreateThread. A limited wait adds no entry and must leave the one from
    // CreateThread alone.
    struct Unlist {
        DWORD id;
        bool keep;
        ~Unlist() {
            if (!keep) forgetWaiter(id);
        }
    } unlist{self, listed || dwMilliseconds != INFINITE};
    for (;;) {
        uint64_t seen = 0;
        if (dwMilliseconds == INFINITE) {
            std::lock_guard<std::mutex> g(hub().lock);
            // Read before the objects are tried. A signal that arrives between the look and the
            // sleep then changes the generation, and the sleep is skipped.
            seen = hub().generation;
        }
        for (DWORD i = 0; i < nCount; ++i) {
            if (got[i]) continue;
            const DWORD r = objects[i]->tryWait();
            if (r == WAIT_FAILED) return WAIT_FAILED;
            if (r == WAIT_TIMEOUT) continue;
            // The lowest ready index wins: with objects 1 and 2 ready the result is WAIT_OBJECT_0
            // + 1, and object 2 is not touched.
            if (!bWaitAll) return r == WAIT_ABANDONED ? WAIT_ABANDONED_0 + i : WAIT_OBJECT_0 + i;
            got[i] = true;
            ++gotCount;
        }
        if (bWaitAll && gotCount == nCount) return WAIT_OBJECT_0;
        if (dwMilliseconds != INFINITE) {
            // Widened before multiplying, because 5000000 ms is 5000000000 us and would overflow
            // 32 bits. A limit of 0 returns here after one look, without sleeping.
            if (win32SimNowUs() - start >= uint64_t{dwMilliseconds} * 1000) return WAIT_TIMEOUT;
            Sleep(1);
        } else {
            // Another thread will signal: wait really, so a virtual clock is not moved. The
            // time limit only covers objects whose signalling does not wake waiters.
            std::unique_lock<std::mutex> g(hub().lock);
            // The reference stays valid while the condition variable gives up the lock, as a
            // std::map does not move its entries when others come or go.
            WaiterState& st = hub().waiters[self];
            st.checked = seen;
            if (hub().generation == seen) {
                st.blocked = true;
                hub().cv.wait_for(g, std::chrono::milliseconds(10),
                                  [&] { return hub().generation != seen; });
                st.blocked = false;
            }
        }
    }
}

}  // extern "C"

// Call it after the object's state has changed, because waiters look at their objects again as
// soon as the generation moves.
void win32NotifyWaiters() {
    std::lock_guard<std::mutex> g(hub().lock);
    ++hub().generation;
    hub().cv.notify_all();
}

// Returns true once the listed threads are asleep and have looked at their objects since the
// generation read at the start. Being blocked is not enough: with now at 5, a sleeper whose
// checked is 4 has been notified but has not run yet. With nobody listed it succeeds at once.
bool win32SimSettleWaits(uint32_t maxRealMs) {
    uint64_t now;
    {
        std::lock_guard<std::mutex> g(hub().lock);
        now = hub().generation;
    }
    // Real time, so the limit also works while the virtual clock stands still.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxRealMs);
    for (;;) {
        bool settled = true;
        {
            std::lock_guard<std::mutex> g(hub().lock);
            for (const auto& [id, st] : hub().waiters)
                if (!st.blocked || st.checked < now) settled = false;
        }
        if (settled) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
}
