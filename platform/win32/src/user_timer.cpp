// Window timers: WM_TIMER made by the message queue when an interval has passed on the
// stand-in clock (virtual in tests, so advancing it makes due timers fire).
#include "win32_desktop.h"
#include "win32_handles.h"

#include <win32_sim.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

// The platform's limits on an interval.
constexpr UINT kMinimumMs = 0x0000000A;
constexpr UINT kMaximumMs = 0x7FFFFFFF;

struct Timer {
    HWND hwnd;
    UINT_PTR id;
    UINT elapse;
    uint64_t dueUs;
    TIMERPROC proc;
    DWORD thread;
};

struct Timers {
    std::mutex lock;
    std::vector<Timer> list;  // in the order they were set
    UINT_PTR nextThreadTimer = 0x7FF0;
};

Timers& timers() {
    static Timers* t = new Timers;
    return *t;
}

}  // namespace

bool win32TimerDue(HWND filter, bool remove, MSG* out) {
    Timers& t = timers();
    const uint64_t now = win32SimNowUs();
    const DWORD me = win32CurrentThreadId();
    std::vector<Timer> copy;
    {
        std::lock_guard<std::mutex> guard(t.lock);
        copy = t.list;
    }
    for (const Timer& x : copy) {
        if (x.thread != me || x.dueUs > now) continue;
        if (!win32WindowFilterAccepts(filter, x.hwnd)) continue;
        if (remove) {
            std::lock_guard<std::mutex> guard(t.lock);
            for (Timer& live : t.list)
                if (live.hwnd == x.hwnd && live.id == x.id && live.thread == x.thread)
                    live.dueUs = now + static_cast<uint64_t>(live.elapse) * 1000;
        }
        *out = {x.hwnd,
                WM_TIMER,
                x.id,
                reinterpret_cast<LPARAM>(x.proc),
                static_cast<DWORD>(now / 1000),
                {}};
        GetCursorPos(&out->pt);
        return true;
    }
    return false;
}

void win32TimersDropWindow(HWND hwnd) {
    Timers& t = timers();
    std::lock_guard<std::mutex> guard(t.lock);
    t.list.erase(std::remove_if(t.list.begin(), t.list.end(),
                                [&](const Timer& x) { return x.hwnd == hwnd; }),
                 t.list.end());
}

TIMERPROC win32TimerProc(HWND hwnd, UINT_PTR id, LPARAM claimed) {
    Timers& t = timers();
    std::lock_guard<std::mutex> guard(t.lock);
    for (const Timer& x : t.list)
        if (x.hwnd == hwnd && x.id == id && reinterpret_cast<LPARAM>(x.proc) == claimed)
            return x.proc;
    return nullptr;
}

void win32TimersClear() {
    Timers& t = timers();
    std::lock_guard<std::mutex> guard(t.lock);
    t.list.clear();
}

extern "C" {

UINT_PTR WINAPI SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    if (hwnd && !win32WindowState(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    elapse = std::clamp(elapse, kMinimumMs, kMaximumMs);
    Timers& t = timers();
    std::lock_guard<std::mutex> guard(t.lock);
    const DWORD me = win32CurrentThreadId();
    if (!hwnd) {
        // A timer without a window gets an id of its own unless it names one it has.
        auto mine = std::find_if(t.list.begin(), t.list.end(), [&](const Timer& x) {
            return !x.hwnd && x.id == id && x.thread == me;
        });
        if (id == 0 || mine == t.list.end()) id = t.nextThreadTimer++;
    }
    const uint64_t due = win32SimNowUs() + static_cast<uint64_t>(elapse) * 1000;
    for (Timer& x : t.list)
        if (x.hwnd == hwnd && x.id == id && (hwnd || x.thread == me)) {
            x.elapse = elapse;
            x.dueUs = due;
            x.proc = proc;
            return hwnd && id == 0 ? 1 : id;
        }
    t.list.push_back({hwnd, id, elapse, due, proc, me});
    return hwnd && id == 0 ? 1 : id;
}

BOOL WINAPI KillTimer(HWND hwnd, UINT_PTR id) {
    if (hwnd && !win32WindowState(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    Timers& t = timers();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = std::find_if(t.list.begin(), t.list.end(),
                           [&](const Timer& x) { return x.hwnd == hwnd && x.id == id; });
    if (it == t.list.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    t.list.erase(it);
    return TRUE;
}

}  // extern "C"
