// Test control of the Windows kernel stand-in. Tests and other stand-ins use it; the
// system never includes it.
#pragma once

#include <wdm.h>

#include <stdint.h>

#include <string>
#include <vector>

namespace simusb {
class SimUsbUnit;
}

// --- Clock, timers, threads ----------------------------------------------------------
// Advances the one stand-in clock (it must be virtual) in 125-us steps; at each step the
// USB bus runs its microframe and due timers run their DPCs at DISPATCH_LEVEL, after the
// system threads have settled.
void wdmSimAdvanceUs(uint64_t us);
inline void wdmSimAdvanceMs(uint64_t ms) { wdmSimAdvanceUs(ms * 1000); }
// Waits (really) until every system thread is blocked in a wait that is not satisfied.
void wdmSimSettle();
// The current timer resolution request count and value set by ExSetTimerResolution.
int wdmSimTimerResolutionUsers();

// The driver's own time: its completion routines and timer DPCs with everything they
// call, less the simulated bus's handling of the requests they submit, on the monotonic
// clock; for benchmarks.
struct WdmSimDriverTime {
    uint64_t ns;
    uint64_t calls;
};
// Turns the meter on or off; both clear it.
void wdmSimDriverMeter(bool on);
WdmSimDriverTime wdmSimDriverTime();

// Counts the acquisitions of one spin lock from now on (NULL: none).
void wdmSimCountSpinLock(PKSPIN_LOCK lock);
size_t wdmSimSpinLockAcquisitions();

// --- Pool ----------------------------------------------------------------------------
size_t wdmSimPoolOutstanding();
size_t wdmSimPoolOutstandingWithTag(ULONG tag);
// The next `count` allocations after `skip` successful ones fail (0 = off).
void wdmSimPoolFailAfter(size_t skip, size_t count = 1);
void wdmSimPoolFailTag(ULONG tag, size_t count = 1);

// --- Locked pages --------------------------------------------------------------------
// MDLs whose pages are locked now. A probe that fails (a range in the first 64 KB, an
// empty or wrapping range, or an injected failure) raises on the real platform; here it
// leaves the MDL unlocked.
size_t wdmSimLockedMdls();
void wdmSimProbeFail(size_t count = 1);

// --- Drivers and devices -------------------------------------------------------------
// Loads a driver: creates its driver object and calls DriverEntry with the service key
// "\Registry\Machine\SYSTEM\CurrentControlSet\Services\<service>".
PDRIVER_OBJECT wdmSimLoadDriver(DRIVER_INITIALIZE* entry, const std::u16string& service,
                                NTSTATUS* status);
void wdmSimUnloadDriver(PDRIVER_OBJECT driver);
// Plugs a simulated unit: creates its physical device object on the bus and calls the
// driver's AddDevice. The driver key of the unit is "...\Control\Class\{media}\<index>".
PDEVICE_OBJECT wdmSimPlugUnit(PDRIVER_OBJECT driver, simusb::SimUsbUnit* unit, NTSTATUS* status);
std::u16string wdmSimDriverKeyPath(PDEVICE_OBJECT pdo);
NTSTATUS wdmSimStartDevice(PDEVICE_OBJECT pdo);
NTSTATUS wdmSimSurpriseRemove(PDEVICE_OBJECT pdo);
NTSTATUS wdmSimRemoveDevice(PDEVICE_OBJECT pdo);
NTSTATUS wdmSimSetDevicePower(PDEVICE_OBJECT pdo, DEVICE_POWER_STATE state);
NTSTATUS wdmSimSetSystemPower(PDEVICE_OBJECT pdo, SYSTEM_POWER_STATE state);
NTSTATUS wdmSimShutdown(PDEVICE_OBJECT pdo);
// The top device object of the stack over the physical device object.
PDEVICE_OBJECT wdmSimTopOfStack(PDEVICE_OBJECT pdo);
bool wdmSimDeviceNameExists(const std::u16string& name);
bool wdmSimSymbolicLinkExists(const std::u16string& link);
bool wdmSimShutdownRegistered(PDEVICE_OBJECT device);

// Opens the device (CREATE; its failure status is returned), then sends a device
// control request as a user-mode caller would
// (buffered or direct by the code's method) and returns the completion status;
// STATUS_PENDING when the request stays pending (it then completes later, unseen).
// With `file`, the requests share one file object: pass a pointer to NULL the first
// time; the file object stays until wdmSimCloseFile.
NTSTATUS wdmSimDeviceIoControl(PDEVICE_OBJECT device, ULONG code, const void* in, ULONG inLength,
                               void* out, ULONG outLength, ULONG* bytes, PVOID* file = nullptr);
// Sends CLEANUP and CLOSE for a file object of wdmSimDeviceIoControl and forgets it.
void wdmSimCloseFile(PVOID file);

// --- Port-class records --------------------------------------------------------------
struct WdmSimSubdevice {
    PDEVICE_OBJECT device;
    std::u16string name;
    GUID portClass;
    void* port;  // the port's IUnknown
};
struct WdmSimConnection {
    std::u16string from;
    ULONG fromPin;
    std::u16string to;
    ULONG toPin;
};
std::vector<WdmSimSubdevice> wdmSimSubdevices(PDEVICE_OBJECT fdo);
std::vector<WdmSimConnection> wdmSimConnections(PDEVICE_OBJECT fdo);
bool wdmSimPowerManagementRegistered(PDEVICE_OBJECT fdo);

// --- MIDI streams of a port-class MIDI port --------------------------------------------
// Opens a stream on `pin` of the MIDI subdevice whose port is `port` (from
// wdmSimSubdevices) and runs it (acquire, pause, run); NULL with the miniport's status.
PVOID wdmSimMidiOpenStream(void* port, ULONG pin, bool capture, NTSTATUS* status);
// Render: the bytes join those waiting for the stream; port-class offers what waits to
// the stream's Write now and again at each microframe and service, until it is taken.
void wdmSimMidiWrite(PVOID stream, const std::vector<uint8_t>& bytes);
size_t wdmSimMidiPendingBytes(PVOID stream);
// Capture: the bytes the port read from the stream at its services (Notify), taken.
std::vector<uint8_t> wdmSimMidiTakeRead(PVOID stream);
// Runs the stream down (pause, acquire, stop) and releases it.
void wdmSimMidiCloseStream(PVOID stream);
