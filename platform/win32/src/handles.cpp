// Last error, the handle table, and CloseHandle / WaitForSingleObject dispatch.
#include "win32_handles.h"

#include <win32_sim.h>

#include <unistd.h>

#include <mutex>
#include <unordered_map>
#include <utility>

namespace {

// Each thread has its own value. Successful calls in this file leave it alone, so it means
// something only after a reported failure.
thread_local DWORD tLastError = ERROR_SUCCESS;

struct HandleTable {
    std::mutex lock;
    std::unordered_map<uintptr_t, std::shared_ptr<Win32KernelObject>> objects;
    // Multiples of 4 as on the platform; never reused, so a stale handle stays invalid.
    uintptr_t next = 0x100;
};

// Never destroyed: atexit handlers and thread exits may still close handles.
HandleTable& table() {
    static HandleTable* instance = new HandleTable;
    return *instance;
}

}  // namespace

DWORD WINAPI GetLastError(void) { return tLastError; }

void WINAPI SetLastError(DWORD dwErrCode) { tLastError = dwErrCode; }

DWORD win32CurrentThreadId() { return static_cast<DWORD>(gettid()); }

// Marks an object as not waitable. WAIT_FAILED differs from WAIT_TIMEOUT, so wait() hands it back
// on the first pass whatever the timeout.
DWORD Win32KernelObject::tryWait() {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
}

// Waits by polling tryWait() about once a millisecond, and returns any result other than
// WAIT_TIMEOUT at once. With 0 milliseconds it tries once and returns without sleeping.
DWORD Win32KernelObject::wait(DWORD milliseconds) {
    const uint64_t start = win32SimNowUs();
    for (;;) {
        const DWORD result = tryWait();
        if (result != WAIT_TIMEOUT) return result;
        // The product is formed in 64 bits: 5,000,000 ms is 5,000,000,000 us, which would not fit
        // a DWORD.
        if (milliseconds != INFINITE && win32SimNowUs() - start >= uint64_t{milliseconds} * 1000)
            return WAIT_TIMEOUT;
        Sleep(1);
    }
}

// The table keeps a shared reference until win32HandleRemove. The first handle is 0x100, the next
// 0x104.
HANDLE win32HandleInsert(std::shared_ptr<Win32KernelObject> object) {
    HandleTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    const uintptr_t value = t.next;
    t.next += 4;
    t.objects.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

// Returns a shared reference, so the object outlives a CloseHandle made by another thread while
// the caller uses it. An unknown handle gives null and leaves the last error to the caller.
std::shared_ptr<Win32KernelObject> win32HandleLookup(HANDLE handle) {
    HandleTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
    if (it == t.objects.end()) return nullptr;
    return it->second;
}

bool win32HandleRemove(HANDLE handle) {
    std::shared_ptr<Win32KernelObject> last;
    {
        HandleTable& t = table();
        std::lock_guard<std::mutex> guard(t.lock);
        auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
        if (it == t.objects.end()) return false;
        last = std::move(it->second);
        t.objects.erase(it);
    }
    // The object may be destroyed here, outside the table lock: its destructor may take others.
    return true;
}

BOOL WINAPI CloseHandle(HANDLE hObject) {
    if (!win32HandleRemove(hObject)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
    std::shared_ptr<Win32KernelObject> object = win32HandleLookup(hHandle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    // The table lock is already released here, so a long wait does not block other handle calls.
    return object->wait(dwMilliseconds);
}
