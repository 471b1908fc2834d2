// The end of the user's session on Linux: SIGINT and SIGTERM become what the platform sends
// to a program's top-level windows when the session ends, so that the program ends itself
// in order. The messages go out on the thread that made the first top-level window, from its
// next message retrieval; a program that does not get there in time is ended as the
// platform ends a program that hangs, and a second signal ends it at once.
#include "win32_desktop.h"
#include "win32_handles.h"

#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <vector>

namespace {

// The platform's time-outs: a program that does not answer, and one that does not end.
constexpr unsigned kHungSeconds = 5;
constexpr unsigned kEndingSeconds = 20;

// Lock-free atomics: the handlers may run on any thread of the process.
std::atomic<int> askedBy{0};        // the signal that asked for the end; 0 none
std::atomic<int> ending{0};         // 1: the end-session messages are out; 2: given more time
std::atomic<bool> watchdog{false};  // SIGALRM is ours
std::atomic<DWORD> uiThread{0};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

void endNow(int sig) {
    signal(sig, SIG_DFL);
    raise(sig);
}

void onSignal(int sig) {
    if (askedBy.exchange(sig)) {
        endNow(sig);  // asked twice: the user means it
        return;
    }
    if (watchdog) alarm(kHungSeconds);
}

void onAlarm(int) {
    const int asked = askedBy;
    const int sig = asked ? asked : SIGTERM;
    if (ending == 1) {
        ending = 2;  // answering: it gets the rest of the platform's time to end
        alarm(kEndingSeconds - kHungSeconds);
        return;
    }
    endNow(sig);
}

bool install(int sig, void (*handler)(int)) {
    struct sigaction old = {};
    if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) return false;
    struct sigaction now = {};
    now.sa_handler = handler;
    now.sa_flags = SA_RESTART;
    sigemptyset(&now.sa_mask);
    return sigaction(sig, &now, nullptr) == 0;
}

std::vector<HWND> topLevelWindows() {
    std::vector<HWND> out;
    for (HWND h : win32WindowAll()) {
        Win32WindowState* w = win32WindowState(h);
        if (w && !(w->style & WS_CHILD)) out.push_back(h);
    }
    return out;
}

}  // namespace

void win32SessionEndArm() {
    DWORD none = 0;
    if (!uiThread.compare_exchange_strong(none, win32CurrentThreadId())) return;
    // Signals the program (or whoever started it) has its own use for stay as they are.
    watchdog = install(SIGALRM, onAlarm);
    install(SIGINT, onSignal);
    install(SIGTERM, onSignal);
}

void win32SessionEndPoll() {
    if (!askedBy || ending || win32CurrentThreadId() != uiThread.load()) return;
    ending = 1;
    const int sig = askedBy;
    const LPARAM why = sig == SIGINT ? static_cast<LPARAM>(ENDSESSION_LOGOFF) : 0;
    const std::vector<HWND> windows = topLevelWindows();
    std::vector<HWND> asked;
    bool agreed = true;
    for (HWND h : windows) {
        if (!IsWindow(h)) continue;
        asked.push_back(h);
        if (!SendMessageW(h, WM_QUERYENDSESSION, 0, why)) {
            agreed = false;
            break;
        }
    }
    for (HWND h : asked)
        if (IsWindow(h)) SendMessageW(h, WM_ENDSESSION, agreed ? TRUE : FALSE, why);
    if (!agreed) {
        if (watchdog) alarm(0);
        signal(sig, SIG_DFL);
        askedBy = 0;
        ending = 0;
        fputs(
            "win32 desktop: a window would not let the session end; the next signal ends the "
            "program\n",
            stderr);
        return;
    }
    // The session is over: what did not end by itself is ended.
    endNow(sig);
}
