// Window registry, FindWindowW, PostMessageW and the thread queues they post to.
#include "win32_window.h"

#include "win32_foreign.h"
#include "win32_handles.h"

#include <deque>
#include <map>
#include <mutex>
#include <utility>

namespace {

// The platform's limit on posted messages waiting in one queue.
constexpr size_t kQueueLimit = 10000;

// One mutex guards the handle counter, the windows and the queues. It is not recursive, so a
// function holding it must not call another win32Window or win32Queue function.
struct Registry {
    std::mutex lock;
    std::map<uintptr_t, Win32WindowInfo> windows;  // by handle: creation order
    // Registered and reserved handles both come from this counter in steps of 4: 0x10010, 0x10014,
    // 0x10018. Nothing lowers it, so a destroyed window's value is not handed out again.
    uintptr_t next = 0x10010;
    std::map<DWORD, std::deque<Win32PostedMessage>> queues;
};

// The registry is allocated once and not freed, so calls made during static destruction still find
// it.
Registry& registry() {
    static Registry* instance = new Registry;
    return *instance;
}

uintptr_t key(HWND hwnd) { return reinterpret_cast<uintptr_t>(hwnd); }

// Window class names and titles compare without case (ASCII and Latin-1 letters).
char16_t fold(char16_t c) {
    // Capitals sit 0x20 below their small letters in both ranges, so 0xE9 folds to 0xC9. 0xF7 is
    // the division sign, and 0xFF stays as it is because its capital lies outside Latin-1.
    if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 0x20;
    return c;
}

bool equalNoCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i])) return false;
    return true;
}

// A class "name" below 0x10000 is an atom (MAKEINTATOM), not a pointer.
bool isAtom(LPCWSTR name) { return reinterpret_cast<uintptr_t>(name) <= 0xFFFF; }

}  // namespace

HWND win32WindowRegister(Win32WindowInfo info) {
    // Zero is resolved here, on the registering thread, because a later PostMessageW may run on
    // another thread and reads the stored id.
    if (info.threadId == 0) info.threadId = win32CurrentThreadId();
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    const uintptr_t value = r.next;
    r.next += 4;
    r.windows.emplace(value, std::move(info));
    return reinterpret_cast<HWND>(value);
}

// Takes a value without adding a window, so win32WindowGetInfo fails for it and PostMessageW goes
// on to ask win32ForeignIs.
HWND win32WindowReserveHandle() {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    const uintptr_t value = r.next;
    r.next += 4;
    return reinterpret_cast<HWND>(value);
}

// Returns false for an unknown or already removed handle. Messages still queued for the window
// stay there until win32QueueDropWindow removes them.
bool win32WindowUnregister(HWND hwnd) {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    return r.windows.erase(key(hwnd)) > 0;
}

bool win32WindowSetTitle(HWND hwnd, std::u16string_view title) {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.windows.find(key(hwnd));
    if (it == r.windows.end()) return false;
    it->second.title = title;
    return true;
}

// Copies the entry under the lock, so the caller can read the strings after other threads change
// or remove the window. On false, out is untouched.
bool win32WindowGetInfo(HWND hwnd, Win32WindowInfo* out) {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.windows.find(key(hwnd));
    if (it == r.windows.end()) return false;
    *out = it->second;
    return true;
}

HWND win32WindowFind(LPCWSTR className, LPCWSTR title) {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    // Handles grow with each registration, so walking the map backwards visits the newest window
    // first.
    for (auto it = r.windows.rbegin(); it != r.windows.rend(); ++it) {
        const Win32WindowInfo& w = it->second;
        if (w.parent) continue;
        if (className) {
            // An atom is compared as a number and must not be read as a string. The zero check
            // keeps windows without an atom out of the match.
            const bool classMatches =
                isAtom(className)
                    ? w.classAtom != 0 && w.classAtom == reinterpret_cast<uintptr_t>(className)
                    : equalNoCase(w.className, className);
            if (!classMatches) continue;
        }
        if (title && !equalNoCase(w.title, title)) continue;
        return reinterpret_cast<HWND>(it->first);
    }
    return nullptr;
}

bool win32QueuePost(DWORD threadId, const Win32PostedMessage& message) {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    // The first post creates the queue, so the target thread needs no set-up of its own.
    std::deque<Win32PostedMessage>& queue = r.queues[threadId];
    if (queue.size() >= kQueueLimit) {
        SetLastError(ERROR_NOT_ENOUGH_QUOTA);
        return false;
    }
    queue.push_back(message);
    return true;
}

bool win32QueueTake(DWORD threadId, Win32PostedMessage* out) {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.queues.find(threadId);
    if (it == r.queues.end() || it->second.empty()) return false;
    *out = it->second.front();
    it->second.pop_front();
    return true;
}

HWND WINAPI FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName) {
    // A window of this process wins over a foreign one with the same class and title.
    if (HWND own = win32WindowFind(lpClassName, lpWindowName)) return own;
    return win32ForeignFind(lpClassName, lpWindowName);
}

BOOL WINAPI PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    DWORD threadId;
    if (!hWnd) {
        // No window: the message goes to the calling thread's own queue.
        threadId = win32CurrentThreadId();
    } else {
        Win32WindowInfo info;
        if (!win32WindowGetInfo(hWnd, &info)) {
            if (win32ForeignIs(hWnd))
                return win32ForeignRequest(hWnd, kForeignPost, Msg, wParam, lParam) ? TRUE : FALSE;
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        threadId = info.threadId;
    }
    return win32QueuePost(threadId, {hWnd, Msg, wParam, lParam}) ? TRUE : FALSE;
}

// Scans from the oldest message and stops at the first one accepted. With remove false it only
// peeks, and out is written only when a message is found.
bool win32QueueFind(DWORD threadId, bool (*accept)(const Win32PostedMessage&, const void*),
                    const void* context, bool remove, Win32PostedMessage* out) {
    // The filter may look windows up, so it runs on a copy, outside the lock. Only the
    // queue's own thread takes messages out, so the position found stays right.
    Registry& r = registry();
    std::deque<Win32PostedMessage> copy;
    {
        std::lock_guard<std::mutex> guard(r.lock);
        auto it = r.queues.find(threadId);
        if (it == r.queues.end()) return false;
        copy = it->second;
    }
    for (size_t i = 0; i < copy.size(); ++i) {
        if (!accept(copy[i], context)) continue;
        *out = copy[i];
        if (remove) {
            std::lock_guard<std::mutex> guard(r.lock);
            auto& queue = r.queues[threadId];
            // Posts made meanwhile join at the back, so index i still names the message that was
            // copied. The size check covers a queue that has become shorter.
            if (i < queue.size()) queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(i));
        }
        return true;
    }
    return false;
}

void win32QueueDropWindow(HWND hwnd) {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    // Every queue is searched, since a message is filed by thread and not by window.
    for (auto& q : r.queues) {
        auto& d = q.second;
        // erase returns the iterator after the removed element, so the loop steps forward itself
        // only when it keeps a message.
        for (auto m = d.begin(); m != d.end();) m = m->hwnd == hwnd ? d.erase(m) : m + 1;
    }
}

// The registry stores this pointer but does not own the state behind it.
Win32WindowState* win32WindowState(HWND hwnd) {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.windows.find(key(hwnd));
    return it == r.windows.end() ? nullptr : it->second.ui;
}

// Returns a snapshot, so callers can call other registry functions while they loop over it.
std::vector<HWND> win32WindowAll() {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    std::vector<HWND> all;
    for (auto& w : r.windows) all.push_back(reinterpret_cast<HWND>(w.first));
    return all;
}
