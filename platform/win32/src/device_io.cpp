// Event objects, device handles ("\\.\name") and device control, synchronous and
// overlapped. Device requests go to the kernel stand-in through the hooks it registers.
#include <fileapi.h>
#include <ioapiset.h>
#include <synchapi.h>
#include <win32_device_io.h>
#include <windows.h>

#include "win32_handles.h"

#include <condition_variable>
#include <mutex>

namespace {

// Provides waitable events and routes device opens and control requests to registered hooks.
// CreateFileW strips the device prefix and wraps the pointer from the open hook in a handle;
// DeviceIoControl hands that pointer and a request object to the ioctl hook, which answers through
// complete(). A synchronous call blocks on a request held on its own stack, while an overlapped
// request owns itself and reports through the caller's OVERLAPPED and event. One lock covers the
// status fields of all OVERLAPPED structures, so status and byte count are read as a pair.
class Event final : public Win32KernelObject {
public:
    Event(bool manual, bool state)
        : Win32KernelObject(Win32ObjectKind::Event), manual_(manual), state_(state) {}
    DWORD tryWait() override {
        std::lock_guard<std::mutex> g(lock_);
        if (!state_) return WAIT_TIMEOUT;
        // An auto-reset event is consumed under the same lock that tested it, so one signal
        // satisfies one waiter.
        if (!manual_) state_ = false;
        return WAIT_OBJECT_0;
    }
    DWORD wait(DWORD ms) override {
        // Only an endless wait sleeps on cv_; timed waits take the base class path.
        if (ms != INFINITE) return Win32KernelObject::wait(ms);
        std::unique_lock<std::mutex> g(lock_);
        // The predicate lets an already set event pass at once. When several threads wake on an
        // auto-reset event, the first to get the lock clears state_ and the rest sleep again.
        cv_.wait(g, [&] { return state_; });
        if (!manual_) state_ = false;
        return WAIT_OBJECT_0;
    }
    void set() {
        {
            std::lock_guard<std::mutex> g(lock_);
            state_ = true;
            cv_.notify_all();
        }
        // lock_ is released by now, so code that reacts by calling tryWait can take it.
        win32NotifyWaiters();
    }
    void reset() {
        std::lock_guard<std::mutex> g(lock_);
        state_ = false;
    }

private:
    std::mutex lock_;
    std::condition_variable cv_;
    bool manual_;
    bool state_;
};

std::mutex& hooksLock() {
    // Allocated once and not destroyed, so it stays usable while other statics are torn down at
    // exit.
    static std::mutex* m = new std::mutex;
    return *m;
}
Win32DeviceHooks gHooks{};

class DeviceFile final : public Win32KernelObject {
public:
    explicit DeviceFile(void* file, bool overlapped)
        : Win32KernelObject(Win32ObjectKind::File), file_(file), overlapped_(overlapped) {}
    // Runs when the last shared reference goes. DeviceIoControl holds one during its call, so
    // closing the handle meanwhile does not close the file under a synchronous request.
    ~DeviceFile() override {
        if (gHooks.close) gHooks.close(file_);
    }
    void* file() const { return file_; }
    bool overlapped() const { return overlapped_; }

private:
    void* file_;
    bool overlapped_;
};

// A synchronous request waits here for its completion.
class SyncRequest final : public Win32DeviceRequest {
public:
    void complete(uint32_t error, uint32_t bytes) override {
        std::lock_guard<std::mutex> g(lock_);
        error_ = error;
        bytes_ = bytes;
        done_ = true;
        // Notifying under the lock matters: the request sits on the waiter's stack, and the waiter
        // cannot return and destroy cv_ before the lock is released.
        cv_.notify_all();
    }
    void waitDone(DWORD* error, DWORD* bytes) {
        std::unique_lock<std::mutex> g(lock_);
        // Returns at once if the hook completed the request before this wait began.
        cv_.wait(g, [&] { return done_; });
        *error = error_;
        *bytes = bytes_;
    }

private:
    std::mutex lock_;
    std::condition_variable cv_;
    bool done_ = false;
    uint32_t error_ = 0, bytes_ = 0;
};

std::mutex& overlappedLock() {
    static std::mutex* m = new std::mutex;
    return *m;
}

// An overlapped request writes its result into the caller's OVERLAPPED and sets its event.
class OverlappedRequest final : public Win32DeviceRequest {
public:
    // The shared pointer keeps the event alive even if its handle is closed. The OVERLAPPED is
    // only borrowed, so the caller must keep it valid until completion.
    OverlappedRequest(LPOVERLAPPED ov, std::shared_ptr<Event> event)
        : ov_(ov), event_(std::move(event)) {}
    void complete(uint32_t error, uint32_t bytes) override {
        {
            std::lock_guard<std::mutex> g(overlappedLock());
            ov_->InternalHigh = bytes;
            ov_->Internal = error;
        }
        // Signalled after the results are stored, so a thread woken by the event finds the final
        // status.
        if (event_) event_->set();
        // complete() must be called exactly once, and the request must not be touched afterwards.
        delete this;
    }

private:
    LPOVERLAPPED ov_;
    std::shared_ptr<Event> event_;
};

constexpr ULONG_PTR kOverlappedPending = 0x103;  // STATUS_PENDING, as the platform shows it

}  // namespace

void win32RegisterDeviceHooks(const Win32DeviceHooks& hooks) {
    std::lock_guard<std::mutex> g(hooksLock());
    gHooks = hooks;
}

// Gives out a reference that outlives the event's handle. Signalling does not use it up; each
// non-null result needs one win32EventReleaseRef.
void* win32EventReference(void* handle) {
    std::shared_ptr<Event> e = win32HandleLookupAs<Event>(handle, Win32ObjectKind::Event);
    if (!e) return nullptr;
    return new std::shared_ptr<Event>(std::move(e));
}
void win32EventSignalRef(void* ref) {
    if (ref) (*static_cast<std::shared_ptr<Event>*>(ref))->set();
}
void win32EventReleaseRef(void* ref) { delete static_cast<std::shared_ptr<Event>*>(ref); }

HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState,
                           LPCWSTR lpName) {
    if (lpName) {
        // Named events are not needed by the system yet.
        SetLastError(ERROR_NOT_SUPPORTED);
        return NULL;
    }
    return win32HandleInsert(
        std::make_shared<Event>(bManualReset != FALSE, bInitialState != FALSE));
}

BOOL WINAPI SetEvent(HANDLE hEvent) {
    std::shared_ptr<Event> e = win32HandleLookupAs<Event>(hEvent, Win32ObjectKind::Event);
    if (!e) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    e->set();
    return TRUE;
}

BOOL WINAPI ResetEvent(HANDLE hEvent) {
    std::shared_ptr<Event> e = win32HandleLookupAs<Event>(hEvent, Win32ObjectKind::Event);
    if (!e) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    e->reset();
    return TRUE;
}

HANDLE WINAPI CreateFileW(LPCWSTR lpFileName, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD,
                          DWORD dwFlagsAndAttributes, HANDLE) {
    if (!lpFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::u16string path(lpFileName);
    const std::u16string prefix = u"\\\\.\\";
    // Only device paths open for now; plain files are not found.
    if (path.compare(0, prefix.size(), prefix) != 0 || path.size() == prefix.size()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    Win32DeviceHooks hooks;
    {
        // Works on a copy so that the open hook runs without the lock held.
        std::lock_guard<std::mutex> g(hooksLock());
        hooks = gHooks;
    }
    if (!hooks.open) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // Preset for a hook that returns null without storing an error.
    uint32_t error = ERROR_FILE_NOT_FOUND;
    void* file = hooks.open(path.substr(prefix.size()), &error);
    if (!file) {
        SetLastError(error);
        return INVALID_HANDLE_VALUE;
    }
    return win32HandleInsert(
        std::make_shared<DeviceFile>(file, (dwFlagsAndAttributes & FILE_FLAG_OVERLAPPED) != 0));
}

BOOL WINAPI DeviceIoControl(HANDLE hDevice, DWORD dwIoControlCode, LPVOID lpInBuffer,
                            DWORD nInBufferSize, LPVOID lpOutBuffer, DWORD nOutBufferSize,
                            LPDWORD lpBytesReturned, LPOVERLAPPED lpOverlapped) {
    std::shared_ptr<DeviceFile> f = win32HandleLookupAs<DeviceFile>(hDevice, Win32ObjectKind::File);
    if (!f || !gHooks.ioctl) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if ((!lpInBuffer && nInBufferSize) || (!lpOutBuffer && nOutBufferSize)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Both conditions are needed: on a handle opened without FILE_FLAG_OVERLAPPED, the OVERLAPPED
    // is ignored and the call blocks.
    if (f->overlapped() && lpOverlapped) {
        std::shared_ptr<Event> event;
        if (lpOverlapped->hEvent) {
            event = win32HandleLookupAs<Event>(lpOverlapped->hEvent, Win32ObjectKind::Event);
            // Clears a leftover signal before the request starts; doing it later could wipe out
            // the signal of this very request.
            if (event) event->reset();
        }
        {
            std::lock_guard<std::mutex> g(overlappedLock());
            // Must precede the ioctl hook, which may complete the request before returning;
            // marking it pending afterwards would overwrite the result.
            lpOverlapped->Internal = kOverlappedPending;
            lpOverlapped->InternalHigh = 0;
        }
        gHooks.ioctl(f->file(), dwIoControlCode, lpInBuffer, nInBufferSize, lpOutBuffer,
                     nOutBufferSize, new OverlappedRequest(lpOverlapped, event));
        DWORD bytes = 0;
        // Asks without waiting whether the request has already finished, in which case the call
        // succeeds or fails right away.
        if (GetOverlappedResult(hDevice, lpOverlapped, &bytes, FALSE)) {
            if (lpBytesReturned) *lpBytesReturned = bytes;
            return TRUE;
        }
        // Only the unfinished case is renamed; a request that failed at once keeps its own error
        // code.
        if (GetLastError() == ERROR_IO_INCOMPLETE) SetLastError(ERROR_IO_PENDING);
        return FALSE;
    }
    SyncRequest request;
    gHooks.ioctl(f->file(), dwIoControlCode, lpInBuffer, nInBufferSize, lpOutBuffer, nOutBufferSize,
                 &request);
    DWORD error = 0, bytes = 0;
    request.waitDone(&error, &bytes);
    // The byte count is stored for a failed request too.
    if (lpBytesReturned) *lpBytesReturned = bytes;
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI GetOverlappedResult(HANDLE hFile, LPOVERLAPPED lpOverlapped,
                                LPDWORD lpNumberOfBytesTransferred, BOOL bWait) {
    if (!lpOverlapped || !win32HandleLookup(hFile)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Checks the status again after each wake-up, since the event can also be signalled by
    // SetEvent without the request being done.
    for (;;) {
        ULONG_PTR status, bytes;
        {
            std::lock_guard<std::mutex> g(overlappedLock());
            status = lpOverlapped->Internal;
            bytes = lpOverlapped->InternalHigh;
        }
        if (status != kOverlappedPending) {
            if (lpNumberOfBytesTransferred) *lpNumberOfBytesTransferred = static_cast<DWORD>(bytes);
            if (status != ERROR_SUCCESS) {
                SetLastError(static_cast<DWORD>(status));
                return FALSE;
            }
            return TRUE;
        }
        if (!bWait) {
            SetLastError(ERROR_IO_INCOMPLETE);
            return FALSE;
        }
        // Without an event there is nothing to sleep on, so waiting for a pending request is
        // refused.
        if (!lpOverlapped->hEvent) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        WaitForSingleObject(lpOverlapped->hEvent, INFINITE);
    }
}

BOOL WINAPI CancelIo(HANDLE hFile) {
    std::shared_ptr<DeviceFile> f = win32HandleLookupAs<DeviceFile>(hFile, Win32ObjectKind::File);
    if (!f) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The hook is optional, and TRUE does not say that pending requests have ended.
    if (gHooks.cancel) gHooks.cancel(f->file());
    return TRUE;
}
