// Kernel-object handle table of the Win32 stand-in (internal; not for the system).
//
// Every handle-returning call (mutexes now; events, threads and files later) puts its
// object here. CloseHandle and WaitForSingleObject find the object and let its kind
// answer through the virtual functions below.
#pragma once

#include <windows.h>

#include <memory>

enum class Win32ObjectKind { Mutex, Event, Semaphore, Thread, Process, File, Find };

class Win32KernelObject : public std::enable_shared_from_this<Win32KernelObject> {
public:
    explicit Win32KernelObject(Win32ObjectKind kind) : kind_(kind) {}
    virtual ~Win32KernelObject() = default;
    Win32KernelObject(const Win32KernelObject&) = delete;
    Win32KernelObject& operator=(const Win32KernelObject&) = delete;

    Win32ObjectKind kind() const { return kind_; }

    // One attempt without blocking: WAIT_OBJECT_0, WAIT_ABANDONED or WAIT_TIMEOUT, or
    // WAIT_FAILED with the last error set. Kinds that cannot be waited on keep this default.
    virtual DWORD tryWait();
    // Waits up to the time-out (INFINITE: forever) on the stand-in clock. The default polls
    // tryWait with Sleep(1), so a virtual clock moves 1 ms per attempt.
    virtual DWORD wait(DWORD milliseconds);

private:
    Win32ObjectKind kind_;
};

// Returns a new handle to the object (never NULL or INVALID_HANDLE_VALUE).
HANDLE win32HandleInsert(std::shared_ptr<Win32KernelObject> object);
// NULL for a handle that is not open.
std::shared_ptr<Win32KernelObject> win32HandleLookup(HANDLE handle);
// Typed look-up: NULL when the handle is not open or is of another kind.
template <class T>
std::shared_ptr<T> win32HandleLookupAs(HANDLE handle, Win32ObjectKind kind) {
    std::shared_ptr<Win32KernelObject> object = win32HandleLookup(handle);
    if (!object || object->kind() != kind) return nullptr;
    return std::static_pointer_cast<T>(object);
}
// Drops the handle; the object goes when its last handle and user are gone.
bool win32HandleRemove(HANDLE handle);

// Wakes the threads blocked in WaitForMultipleObjects to look again; called whenever an
// object becomes signalled.
void win32NotifyWaiters();

// The calling thread's id, as GetCurrentThreadId will report it.
DWORD win32CurrentThreadId();
