// Windows of other processes: proxy handles, the calls that reach them, and the requests
// other processes send for ours.
#include "win32_desktop.h"
#include "win32_foreign.h"
#include "win32_handles.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace {

// Names a window outside this process: back end 1 is X11, where key[0] alone addresses it, and 2
// is the registry, whose key is pid, token and handle.
struct Proxy {
    int backEnd;
    uint64_t key[3];
};

struct Proxies {
    std::mutex lock;
    // Entries are not removed, so a handle once given out keeps its meaning after the window is
    // gone; win32ForeignInfo then fails for it.
    std::map<uintptr_t, Proxy> byHandle;
};

Proxies& proxies() {
    static Proxies* p = new Proxies;
    return *p;
}

bool sameKey(const Proxy& p, const Win32ForeignEntry& e) {
    // The token is part of a registry key, so a new process with an old pid does not take over its
    // proxies.
    return p.backEnd == e.backEnd && std::equal(p.key, p.key + 3, e.key);
}

// The handle of ours for the window: the same one each time it is found.
HWND proxyFor(const Win32ForeignEntry& e) {
    Proxies& p = proxies();
    {
        std::lock_guard<std::mutex> guard(p.lock);
        for (const auto& [h, proxy] : p.byHandle)
            if (sameKey(proxy, e)) return reinterpret_cast<HWND>(h);
    }
    const HWND h = win32WindowReserveHandle();
    std::lock_guard<std::mutex> guard(p.lock);
    p.byHandle[reinterpret_cast<uintptr_t>(h)] = {e.backEnd, {e.key[0], e.key[1], e.key[2]}};
    return h;
}

bool proxyOf(HWND hwnd, Proxy* out) {
    Proxies& p = proxies();
    std::lock_guard<std::mutex> guard(p.lock);
    auto it = p.byHandle.find(reinterpret_cast<uintptr_t>(hwnd));
    if (it == p.byHandle.end()) return false;
    *out = it->second;
    return true;
}

std::vector<Win32ForeignEntry> everyForeignWindow() {
    std::vector<Win32ForeignEntry> all;
    // Only one source is asked, so a window is not listed twice under two keys. With neither
    // available the list is empty.
    if (win32X11Active())
        win32X11ForeignList(&all);
    else if (win32RegistryDesktopOn())
        win32RegistryList(&all);
    return all;
}

char16_t fold(char16_t c) {
    // ASCII and Latin-1 letters only: 0xE9 becomes 0xC9. 0xF7 is the division sign, not a letter,
    // and 0xFF is left out because its capital lies outside Latin-1.
    if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 0x20;
    return c;
}

bool equalNoCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i])) return false;
    return true;
}

// ShowWindow and SetForegroundWindow asked from outside, done on the window's own thread.
struct Pending {
    HWND target;
    uint32_t kind;
    // The SW_ command for a show request; not used for a foreground request.
    int cmd;
};
// Guards gPending, which the pump fills and each window's thread empties of its own entries.
std::mutex gPendingLock;
std::vector<Pending> gPending;

// Takes out the requests for this thread's windows under the lock and carries them out after
// releasing it. ShowWindow can run a window procedure, and if that pumped again it would need the
// same lock.
void runPending() {
    std::vector<Pending> due;
    {
        std::lock_guard<std::mutex> guard(gPendingLock);
        const DWORD me = win32CurrentThreadId();
        for (auto it = gPending.begin(); it != gPending.end();) {
            Win32WindowInfo info;
            // The window went away while its request waited, so no thread would ever claim it.
            if (!win32WindowGetInfo(it->target, &info)) {
                it = gPending.erase(it);
            } else if (info.threadId == me) {
                due.push_back(*it);
                it = gPending.erase(it);
            } else {
                // Left for the thread that owns the window, when that one pumps.
                ++it;
            }
        }
    }
    for (const Pending& p : due) {
        // An earlier request in this round may have led to the destruction of this window.
        if (!win32WindowState(p.target)) continue;
        if (p.kind == kForeignShow) {
            ShowWindow(p.target, p.cmd);
        } else {
            SetForegroundWindow(p.target);
            win32X11Raise(p.target);
        }
    }
}

}  // namespace

bool win32MessageCarriesPointer(UINT message) {
    // The system messages whose wParam or lParam is an address, and the controls' message
    // ranges (edit, combo box, list box), most of which pass text.
    static constexpr UINT pointers[] = {
        0x0001 /* WM_CREATE */,
        0x000C /* WM_SETTEXT */,
        0x000D /* WM_GETTEXT */,
        0x001A /* WM_SETTINGCHANGE */,
        0x001B /* WM_DEVMODECHANGE */,
        0x0024 /* WM_GETMINMAXINFO */,
        0x002B /* WM_DRAWITEM */,
        0x002C /* WM_MEASUREITEM */,
        0x002D /* WM_DELETEITEM */,
        0x0039 /* WM_COMPAREITEM */,
        0x0046 /* WM_WINDOWPOSCHANGING */,
        0x0047 /* WM_WINDOWPOSCHANGED */,
        0x004A /* WM_COPYDATA */,
        0x004E /* WM_NOTIFY */,
        0x0053 /* WM_HELP */,
        0x007C /* WM_STYLECHANGING */,
        0x007D /* WM_STYLECHANGED */,
        0x0081 /* WM_NCCREATE */,
        0x0083 /* WM_NCCALCSIZE */,
        0x0087 /* WM_GETDLGCODE */,
        0x0214 /* WM_SIZING */,
        0x0216 /* WM_MOVING */,
        0x0220 /* WM_MDICREATE */,
    };
    // Private and registered messages are let through; what they carry is up to the programs that
    // use them.
    if (message >= WM_USER) return false;
    // Whole ranges are refused, even for messages in them that carry plain numbers: 0x0143 is
    // caught here without a table entry.
    if ((message >= 0x00B0 && message <= 0x00FF) || (message >= 0x0140 && message <= 0x01FF))
        return true;
    return std::find(std::begin(pointers), std::end(pointers), message) != std::end(pointers);
}

// Tells whether the handle is a proxy, not whether its window still exists.
bool win32ForeignIs(HWND hwnd) {
    Proxy p;
    return hwnd && proxyOf(hwnd, &p);
}

// A null class or title matches every window, and case is ignored. The first match wins, and only
// that one gets a proxy.
HWND win32ForeignFind(LPCWSTR className, LPCWSTR title) {
    // A class atom is this process's own: it names no window of another.
    if (className && reinterpret_cast<uintptr_t>(className) <= 0xFFFF) return nullptr;
    for (const Win32ForeignEntry& e : everyForeignWindow()) {
        if (className && !equalNoCase(e.className, className)) continue;
        if (title && !equalNoCase(e.title, title)) continue;
        return proxyFor(e);
    }
    return nullptr;
}

std::vector<HWND> win32ForeignAll() {
    std::vector<HWND> all;
    for (const Win32ForeignEntry& e : everyForeignWindow()) all.push_back(proxyFor(e));
    return all;
}

// Lists the windows afresh at each call, so title and state are current and a window that has gone
// gives false. The cost is a full listing for every question.
bool win32ForeignInfo(HWND hwnd, Win32ForeignEntry* out) {
    Proxy p;
    if (!hwnd || !proxyOf(hwnd, &p)) return false;
    for (Win32ForeignEntry& e : everyForeignWindow())
        if (sameKey(p, e)) {
            *out = std::move(e);
            return true;
        }
    return false;
}

bool win32ForeignRequest(HWND hwnd, uint32_t kind, uint32_t message, uint64_t wParam,
                         int64_t lParam) {
    Proxy p;
    Win32ForeignEntry e;
    // Looks the window up again before sending, so a proxy whose window has gone fails at once
    // with an error.
    if (!proxyOf(hwnd, &p) || !win32ForeignInfo(hwnd, &e)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    // An address is valid only in the process that made it, so such a message is refused here,
    // before it is sent.
    if (kind == kForeignPost && win32MessageCarriesPointer(message)) {
        SetLastError(ERROR_MESSAGE_SYNC_ONLY);
        return false;
    }
    if (p.backEnd == 1) return win32X11ForeignSend(p.key[0], kind, message, wParam, lParam);
    return win32RegistrySend(p.key, kind, message, wParam, lParam);
}

// The receiving end of win32ForeignRequest. It checks everything again, since the sender's view
// may be out of date, and drops what does not fit without an answer.
void win32ForeignDeliver(HWND target, uint32_t kind, uint32_t message, uint64_t wParam,
                         int64_t lParam) {
    Win32WindowState* w = target ? win32WindowState(target) : nullptr;
    Win32WindowInfo info;
    // The same windows that win32RegistryPublish offers: top-level and not being destroyed.
    if (!w || (w->style & WS_CHILD) || w->destroying || !win32WindowGetInfo(target, &info)) return;
    switch (kind) {
    case kForeignPost:
        if (win32MessageCarriesPointer(message)) return;  // an address from outside means nothing
        win32QueuePost(info.threadId,
                       {target, message, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam)});
        return;
    case kForeignShow:
        // For a show request, message holds the SW_ command; values beyond the last known one are
        // dropped.
        if (message > SW_FORCEMINIMIZE) return;
        [[fallthrough]];
    case kForeignForeground: {
        std::lock_guard<std::mutex> guard(gPendingLock);
        // Only queued here, because this may be a different thread from the window's own.
        gPending.push_back({target, kind, static_cast<int>(message)});
        return;
    }
    default: return;
    }
}

// Publishes only when the registry is the desktop in use; under X11 this does nothing.
void win32ForeignChanged() {
    if (!win32X11Active() && win32RegistryDesktopOn()) win32RegistryPublish();
}

void win32ForeignPump() {
    if (!win32X11Active() && win32RegistryDesktopOn()) win32RegistryPump();
    // After the registry pump, so a request that has just arrived for a window of this thread is
    // carried out in the same call.
    runPending();
}
