// Internal helpers of the Windows kernel stand-in (not for the system).
#pragma once

#include <wdm.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

#include <stdint.h>

// The dispatcher lock: guards every dispatcher object's signal state.
std::mutex& wdmDispatcherLock();
std::condition_variable& wdmDispatcherCv();
// Wakes waiters after a signal state changed (dispatcher lock held by the caller).
void wdmDispatcherSignalled();

[[noreturn]] void wdmBugCheck(ULONG code, const char* what);
void wdmAssertIrqlAtMost(KIRQL most, const char* what);

// Measures the time spent in a driver's completion routine or DPC (with all it calls),
// when the benchmark meter is on; nested calls count once.
class WdmDriverTimeScope {
public:
    WdmDriverTimeScope();
    ~WdmDriverTimeScope();

private:
    uint64_t startNs_;
    bool outer_;
};

// The simulated bus's own work inside a metered scope (a submission's dispatch) does
// not count as the driver's.
class WdmDriverTimePause {
public:
    WdmDriverTimePause();
    ~WdmDriverTimePause();

private:
    uint64_t startNs_;
    bool active_;
};

// Registered per-step work of the USB bus (one microframe per call).
void wdmRegisterBusStep(std::function<void()> step);

std::u16string wdmFold(const std::u16string& s);
std::u16string wdmFromUnicode(PCUNICODE_STRING s);

// The referenced-object header of kernel event objects backed by a user-mode event.
constexpr UCHAR kWdmUserEventType = 0x7E;
struct WdmUserEvent {
    KEVENT event;  // Header.Type = kWdmUserEventType
    void* win32Ref;
    LONG refs;
};
struct WdmThread {
    DISPATCHER_HEADER header;  // signalled when the thread ends
    LONG refs;
};

// I/O manager finishing of an IRP once every stack location has completed.
struct WdmIrpFinish {
    virtual void finish(PIRP irp) = 0;
    virtual ~WdmIrpFinish() = default;
};
void wdmIrpSetFinish(PIRP irp, WdmIrpFinish* finish);

PDEVICE_OBJECT wdmDeviceByName(const std::u16string& name);
PDEVICE_OBJECT wdmDeviceBySymbolicLink(const std::u16string& link);
void wdmEnsureUserModeHooks();
void wdmThreadRelease(WdmThread* t);
HANDLE wdmHandleInsertThread(WdmThread* t);

namespace simusb {
class SimUsbUnit;
}
PDEVICE_OBJECT wdmBusCreatePdo(simusb::SimUsbUnit* unit);
void wdmBusDeletePdo(PDEVICE_OBJECT pdo);
