// The I/O manager: device objects, names and symbolic links, IRPs with their stack
// locations, completion and cancel, MDLs, and the user-mode device handles of the
// Win32 stand-in turned into IRPs.
#include "wdm_internal.h"

#include <wdm_sim.h>
#include <win32_device_io.h>

#include <stdint.h>
#include <string.h>
#include <atomic>

#include <map>
#include <memory>
#include <set>

namespace {

constexpr ULONG kIrpTag = 0x20707249;     // "Irp "
constexpr ULONG kDeviceTag = 0x69766544;  // "Devi"
constexpr UCHAR kUnwrittenMarker = 0xA5;

// Allocation layout of an IRP: this prefix, the IRP, then the stack locations directly after the
// block. blockOf steps back from the IRP to the prefix, so it works only on IRPs that came from
// IoAllocateIrp.
struct IrpBlock {
    WdmIrpFinish* finish;
    IRP irp;
};

IrpBlock* blockOf(PIRP irp) {
    return reinterpret_cast<IrpBlock*>(reinterpret_cast<char*>(irp) - offsetof(IrpBlock, irp));
}

// Guards the device names, the links and the shutdown set. It is not recursive, so a function
// holding it must not call another one that takes it. The mutex and the containers are never
// deleted and stay usable during static destruction.
std::mutex& namesLock() {
    static std::mutex* m = new std::mutex;
    return *m;
}
std::map<std::u16string, PDEVICE_OBJECT>& deviceNames() {
    static auto* m = new std::map<std::u16string, PDEVICE_OBJECT>;
    return *m;
}
std::map<std::u16string, std::u16string>& links() {
    static auto* m = new std::map<std::u16string, std::u16string>;
    return *m;
}
std::set<PDEVICE_OBJECT>& shutdownSet() {
    static auto* s = new std::set<PDEVICE_OBJECT>;
    return *s;
}

KSPIN_LOCK gCancelLock = 0;

std::u16string linkKey(const std::u16string& link) {
    std::u16string f = wdmFold(link);
    const std::u16string alias = u"\\??\\";
    if (f.compare(0, alias.size(), alias) == 0) f = u"\\dosdevices\\" + f.substr(alias.size());
    return f;
}

}  // namespace

// The finish record runs once, after the last stack location has completed, and takes over the IRP
// from there, including freeing it.
void wdmIrpSetFinish(PIRP irp, WdmIrpFinish* finish) { blockOf(irp)->finish = finish; }

// --- Devices -------------------------------------------------------------------------
NTSTATUS IoCreateDevice(PDRIVER_OBJECT DriverObject, ULONG DeviceExtensionSize,
                        PUNICODE_STRING DeviceName, ULONG DeviceType, ULONG Characteristics,
                        BOOLEAN, PDEVICE_OBJECT* DeviceObject) {
    wdmAssertIrqlAtMost(PASSIVE_LEVEL, "IoCreateDevice above PASSIVE_LEVEL");
    *DeviceObject = NULL;
    const std::u16string name = wdmFold(wdmFromUnicode(DeviceName));
    std::lock_guard<std::mutex> g(namesLock());
    // An empty name marks an unnamed device: it skips the collision check and is not entered in
    // the map, so there can be many of them.
    if (!name.empty() && deviceNames().count(name)) return STATUS_OBJECT_NAME_COLLISION;
    // The extension sits right behind the device object in the same allocation, so one free in
    // IoDeleteDevice releases both.
    const size_t size = sizeof(DEVICE_OBJECT) + DeviceExtensionSize;
    auto* dev =
        static_cast<PDEVICE_OBJECT>(ExAllocatePoolWithTag(NonPagedPoolNx, size, kDeviceTag));
    if (!dev) return STATUS_INSUFFICIENT_RESOURCES;
    memset(dev, 0, size);
    dev->Size = static_cast<USHORT>(sizeof(DEVICE_OBJECT));
    dev->DriverObject = DriverObject;
    dev->DeviceType = DeviceType;
    dev->Characteristics = Characteristics;
    dev->Flags = DO_DEVICE_INITIALIZING;
    // One location for the device itself; IoAttachDeviceToDeviceStack raises this when the device
    // is placed on top of others.
    dev->StackSize = 1;
    dev->DeviceExtension = DeviceExtensionSize ? dev + 1 : NULL;
    dev->NextDevice = DriverObject->DeviceObject;
    DriverObject->DeviceObject = dev;
    if (!name.empty()) deviceNames()[name] = dev;
    *DeviceObject = dev;
    return STATUS_SUCCESS;
}

// Names are removed by device pointer, since the device does not store its name. Symbolic links
// stay, because they hold a target name and not a pointer; looking one up afterwards yields NULL
// unless a device with that name is created again.
void IoDeleteDevice(PDEVICE_OBJECT dev) {
    {
        std::lock_guard<std::mutex> g(namesLock());
        for (auto it = deviceNames().begin(); it != deviceNames().end();)
            it = it->second == dev ? deviceNames().erase(it) : std::next(it);
        shutdownSet().erase(dev);
    }
    PDEVICE_OBJECT* p = &dev->DriverObject->DeviceObject;
    while (*p && *p != dev) p = &(*p)->NextDevice;
    if (*p) *p = dev->NextDevice;
    ExFreePool(dev);
}

// The pointer carries no reference and is valid only until IoDeleteDevice.
PDEVICE_OBJECT wdmDeviceByName(const std::u16string& name) {
    std::lock_guard<std::mutex> g(namesLock());
    auto it = deviceNames().find(wdmFold(name));
    return it == deviceNames().end() ? NULL : it->second;
}

PDEVICE_OBJECT wdmDeviceBySymbolicLink(const std::u16string& link) {
    std::u16string target;
    {
        std::lock_guard<std::mutex> g(namesLock());
        auto it = links().find(linkKey(link));
        if (it == links().end()) return NULL;
        target = it->second;
    }
    // Called after the lock is dropped because wdmDeviceByName takes the same mutex. Only one
    // level is resolved: the target must be a device name, not another link.
    return wdmDeviceByName(target);
}

bool wdmSimDeviceNameExists(const std::u16string& name) { return wdmDeviceByName(name) != NULL; }
bool wdmSimSymbolicLinkExists(const std::u16string& link) {
    std::lock_guard<std::mutex> g(namesLock());
    return links().count(linkKey(link)) != 0;
}

NTSTATUS IoCreateSymbolicLink(PUNICODE_STRING SymbolicLinkName, PUNICODE_STRING DeviceName) {
    // Drivers become reachable from user mode through links, so the hooks are installed here. The
    // target is not checked and may be created later; its case is folded on lookup.
    wdmEnsureUserModeHooks();
    std::lock_guard<std::mutex> g(namesLock());
    const std::u16string key = linkKey(wdmFromUnicode(SymbolicLinkName));
    if (key.empty()) return STATUS_OBJECT_NAME_INVALID;
    if (links().count(key)) return STATUS_OBJECT_NAME_COLLISION;
    links()[key] = wdmFromUnicode(DeviceName);
    return STATUS_SUCCESS;
}

NTSTATUS IoDeleteSymbolicLink(PUNICODE_STRING SymbolicLinkName) {
    std::lock_guard<std::mutex> g(namesLock());
    return links().erase(linkKey(wdmFromUnicode(SymbolicLinkName))) ? STATUS_SUCCESS
                                                                    : STATUS_OBJECT_NAME_NOT_FOUND;
}

// Puts source above the topmost device and returns the device just below it, to which source
// forwards its IRPs. A lone target with StackSize 1 gives the first filter 2 and the next one 3,
// enough for one location per driver.
PDEVICE_OBJECT IoAttachDeviceToDeviceStack(PDEVICE_OBJECT source, PDEVICE_OBJECT target) {
    PDEVICE_OBJECT top = target;
    while (top->AttachedDevice) top = top->AttachedDevice;
    top->AttachedDevice = source;
    source->StackSize = static_cast<CHAR>(top->StackSize + 1);
    return top;
}
// Takes the lower device, the one the attach call returned, not the device being removed from the
// top.
void IoDetachDevice(PDEVICE_OBJECT target) { target->AttachedDevice = NULL; }
// Returns the device itself when nothing is attached. No reference count is changed here.
PDEVICE_OBJECT IoGetAttachedDeviceReference(PDEVICE_OBJECT dev) {
    while (dev->AttachedDevice) dev = dev->AttachedDevice;
    return dev;
}
PDEVICE_OBJECT wdmSimTopOfStack(PDEVICE_OBJECT pdo) { return IoGetAttachedDeviceReference(pdo); }

// A set holds the devices, so registering twice leaves one entry and a single unregister removes
// it.
NTSTATUS IoRegisterShutdownNotification(PDEVICE_OBJECT dev) {
    std::lock_guard<std::mutex> g(namesLock());
    shutdownSet().insert(dev);
    return STATUS_SUCCESS;
}
void IoUnregisterShutdownNotification(PDEVICE_OBJECT dev) {
    std::lock_guard<std::mutex> g(namesLock());
    shutdownSet().erase(dev);
}
bool wdmSimShutdownRegistered(PDEVICE_OBJECT dev) {
    std::lock_guard<std::mutex> g(namesLock());
    return shutdownSet().count(dev) != 0;
}

// --- IRPs ----------------------------------------------------------------------------
PIRP IoAllocateIrp(CHAR StackSize, BOOLEAN) {
    if (StackSize < 1) return NULL;
    const size_t size = sizeof(IrpBlock) + StackSize * sizeof(IO_STACK_LOCATION);
    auto* b = static_cast<IrpBlock*>(ExAllocatePoolWithTag(NonPagedPoolNx, size, kIrpTag));
    if (!b) return NULL;
    // Zeroing also clears the finish pointer; an IRP that never gets one simply ends after its
    // last location.
    memset(b, 0, size);
    PIRP irp = &b->irp;
    irp->Size = static_cast<USHORT>(sizeof(IRP) + StackSize * sizeof(IO_STACK_LOCATION));
    irp->StackCount = StackSize;
    IoReuseIrp(irp, STATUS_SUCCESS);
    return irp;
}

// Puts the IRP back before its first driver: with two locations CurrentLocation becomes 3 and the
// pointer stands one past the end. The finish record, buffers and MDL are left as they are.
void IoReuseIrp(PIRP irp, NTSTATUS status) {
    auto* stack = reinterpret_cast<PIO_STACK_LOCATION>(blockOf(irp) + 1);
    memset(stack, 0, irp->StackCount * sizeof(IO_STACK_LOCATION));
    irp->CurrentLocation = static_cast<CHAR>(irp->StackCount + 1);
    irp->Tail.Overlay.CurrentStackLocation = stack + irp->StackCount;
    irp->IoStatus.Status = status;
    irp->IoStatus.Information = 0;
    irp->Cancel = FALSE;
    irp->CancelRoutine = NULL;
    irp->PendingReturned = FALSE;
}

void IoFreeIrp(PIRP irp) { ExFreePool(blockOf(irp)); }

NTSTATUS IofCallDriver(PDEVICE_OBJECT DeviceObject, PIRP Irp) {
    // A two-location IRP goes from 3 to 2 to 1, so a third call stops here before the pointer
    // would run below the array.
    if (Irp->CurrentLocation <= 1) wdmBugCheck(0x35, "NO_MORE_IRP_STACK_LOCATIONS");
    // The counter and the pointer describe the same position and must move together, here and in
    // IofCompleteRequest.
    Irp->CurrentLocation--;
    Irp->Tail.Overlay.CurrentStackLocation--;
    PIO_STACK_LOCATION sp = IoGetCurrentIrpStackLocation(Irp);
    sp->DeviceObject = DeviceObject;
    PDRIVER_DISPATCH d = DeviceObject->DriverObject->MajorFunction[sp->MajorFunction];
    if (!d) {
        Irp->IoStatus.Status = STATUS_INVALID_DEVICE_REQUEST;
        IoCompleteRequest(Irp, IO_NO_INCREMENT);
        return STATUS_INVALID_DEVICE_REQUEST;
    }
    return d(DeviceObject, Irp);
}

// Walks from the current location back up to the sender, calling the completion routines that
// apply, then hands the IRP to its finish record. A routine can stop the walk; a later
// IoCompleteRequest resumes from the stored location.
void IofCompleteRequest(PIRP irp, KPRIORITY) {
    wdmAssertIrqlAtMost(DISPATCH_LEVEL, "IoCompleteRequest above DISPATCH_LEVEL");
    // A finished walk leaves CurrentLocation at StackCount + 1, which is how a second completion
    // is recognised.
    if (irp->CurrentLocation > irp->StackCount)
        wdmBugCheck(MULTIPLE_IRP_COMPLETE_REQUESTS, "IRP completed twice");
    if (irp->IoStatus.Status == STATUS_PENDING)
        wdmBugCheck(0x44, "IRP completed with STATUS_PENDING");
    irp->CancelRoutine = NULL;
    while (irp->CurrentLocation <= irp->StackCount) {
        PIO_STACK_LOCATION sp = IoGetCurrentIrpStackLocation(irp);
        irp->PendingReturned = (sp->Control & SL_PENDING_RETURNED) != 0;
        // The IRP moves up before the routine runs, so that a routine calling IoMarkIrpPending
        // marks the location of the driver that set it. sp still points at the location just left,
        // where that routine is stored.
        irp->CurrentLocation++;
        irp->Tail.Overlay.CurrentStackLocation++;
        const NTSTATUS st = irp->IoStatus.Status;
        // The status is read again at each level because a routine below may have changed it. A
        // cancelled IRP can match through its cancel flag even when the status flags do not.
        const bool call =
            sp->CompletionRoutine && ((NT_SUCCESS(st) && (sp->Control & SL_INVOKE_ON_SUCCESS)) ||
                                      (!NT_SUCCESS(st) && (sp->Control & SL_INVOKE_ON_ERROR)) ||
                                      (irp->Cancel && (sp->Control & SL_INVOKE_ON_CANCEL)));
        if (call) {
            // The routine belongs to the driver above, so it gets that driver's device. The sender
            // has no location of its own and gets NULL.
            PDEVICE_OBJECT dev = irp->CurrentLocation <= irp->StackCount
                                     ? IoGetCurrentIrpStackLocation(irp)->DeviceObject
                                     : NULL;
            NTSTATUS more;
            {
                WdmDriverTimeScope meter;
                more = sp->CompletionRoutine(dev, irp, sp->Context);
            }
            // The routine has taken the IRP and may already have freed it, so it must not be
            // touched from here on.
            if (more == STATUS_MORE_PROCESSING_REQUIRED) return;
        } else if (irp->PendingReturned && irp->CurrentLocation <= irp->StackCount) {
            // Without a routine the pending mark is carried up to the next location here; a
            // routine that runs has to do this itself.
            IoMarkIrpPending(irp);
        }
    }
    if (WdmIrpFinish* f = blockOf(irp)->finish) {
        // Cleared before the call because finish may free the block.
        blockOf(irp)->finish = NULL;
        f->finish(irp);
    }
}

// The atomic exchange settles the race between cancel and completion: whoever gets the non-null
// pointer back owns the cancellation, and the other side sees NULL.
PDRIVER_CANCEL IoSetCancelRoutine(PIRP Irp, PDRIVER_CANCEL CancelRoutine) {
    return reinterpret_cast<PDRIVER_CANCEL>(
        InterlockedExchangePointer(reinterpret_cast<PVOID volatile*>(&Irp->CancelRoutine),
                                   reinterpret_cast<PVOID>(CancelRoutine)));
}

void IoAcquireCancelSpinLock(PKIRQL Irql) { KeAcquireSpinLock(&gCancelLock, Irql); }
void IoReleaseCancelSpinLock(KIRQL Irql) { KeReleaseSpinLock(&gCancelLock, Irql); }

// TRUE means that a cancel routine was called, not that the IRP has ended. With no routine set,
// the Cancel flag stays on for the driver to notice later.
BOOLEAN IoCancelIrp(PIRP Irp) {
    KIRQL irql;
    IoAcquireCancelSpinLock(&irql);
    // Set before the routine is taken, so a driver that installs a routine and then tests Cancel
    // cannot overlook the request.
    Irp->Cancel = TRUE;
    PDRIVER_CANCEL routine = IoSetCancelRoutine(Irp, NULL);
    if (!routine) {
        IoReleaseCancelSpinLock(irql);
        return FALSE;
    }
    // The cancel routine needs this value to release the lock at the right IRQL. After the call
    // the IRP may be gone, so nothing below reads it.
    Irp->CancelIrql = irql;
    PDEVICE_OBJECT dev = Irp->CurrentLocation <= Irp->StackCount
                             ? IoGetCurrentIrpStackLocation(Irp)->DeviceObject
                             : NULL;
    routine(dev, Irp);  // releases the cancel spin lock
    return TRUE;
}

namespace {

// Requests built for a driver: the status goes to the caller's block and event.
struct BuiltFinish : WdmIrpFinish {
    PKEVENT event;
    PIO_STATUS_BLOCK iosb;
    void finish(PIRP irp) override {
        // The status block is filled before the event is set, because a waiter may read it as soon
        // as it wakes. Either pointer may be null.
        if (iosb) *iosb = irp->IoStatus;
        if (event) KeSetEvent(event, IO_NO_INCREMENT, FALSE);
        IoFreeIrp(irp);
        delete this;
    }
};

}  // namespace

// The IRP frees itself through BuiltFinish when completed, so the caller must not free it after
// sending. Its stack is sized for DeviceObject, which should therefore be the device it is sent
// to.
PIRP IoBuildDeviceIoControlRequest(ULONG IoControlCode, PDEVICE_OBJECT DeviceObject,
                                   PVOID InputBuffer, ULONG InputBufferLength, PVOID OutputBuffer,
                                   ULONG OutputBufferLength, BOOLEAN InternalDeviceIoControl,
                                   PKEVENT Event, PIO_STATUS_BLOCK IoStatusBlock) {
    PIRP irp = IoAllocateIrp(DeviceObject->StackSize, FALSE);
    if (!irp) return NULL;
    PIO_STACK_LOCATION sp = IoGetNextIrpStackLocation(irp);
    sp->MajorFunction =
        InternalDeviceIoControl ? IRP_MJ_INTERNAL_DEVICE_CONTROL : IRP_MJ_DEVICE_CONTROL;
    sp->Parameters.DeviceIoControl.IoControlCode = IoControlCode;
    sp->Parameters.DeviceIoControl.InputBufferLength = InputBufferLength;
    sp->Parameters.DeviceIoControl.OutputBufferLength = OutputBufferLength;
    // Both buffers are passed as plain pointers whatever method the control code names; nothing is
    // copied, so they must stay valid until completion.
    sp->Parameters.DeviceIoControl.Type3InputBuffer = InputBuffer;
    irp->UserBuffer = OutputBuffer;
    irp->RequestorMode = KernelMode;
    auto* f = new BuiltFinish;
    f->event = Event;
    f->iosb = IoStatusBlock;
    wdmIrpSetFinish(irp, f);
    return irp;
}

// --- MDLs ----------------------------------------------------------------------------
PMDL IoAllocateMdl(PVOID va, ULONG length, BOOLEAN, BOOLEAN, PIRP irp) {
    auto* mdl = static_cast<PMDL>(ExAllocatePoolWithTag(NonPagedPoolNx, sizeof(MDL), 0x206C644D));
    if (!mdl) return NULL;
    memset(mdl, 0, sizeof(*mdl));
    // StartVa keeps the exact address and ByteOffset stays 0, whereas Windows rounds StartVa down
    // to a page. The helpers below use the sum of the two, so either form works.
    mdl->StartVa = va;
    mdl->ByteCount = length;
    // Replaces any MDL already on the IRP; MDLs are not chained.
    if (irp) irp->MdlAddress = mdl;
    return mdl;
}
void IoFreeMdl(PMDL mdl) { ExFreePool(mdl); }
// Caller memory lives in the same process here: the system view is the buffer itself.
PVOID MmGetSystemAddressForMdlSafe(PMDL mdl, ULONG) {
    return mdl ? static_cast<PCHAR>(mdl->StartVa) + mdl->ByteOffset : NULL;
}
PVOID MmMapLockedPagesSpecifyCache(PMDL mdl, KPROCESSOR_MODE, MEMORY_CACHING_TYPE, PVOID, ULONG,
                                   ULONG) {
    if (!mdl) return NULL;
    mdl->MappedSystemVa = static_cast<PCHAR>(mdl->StartVa) + mdl->ByteOffset;
    return mdl->MappedSystemVa;
}
void MmUnmapLockedPages(PVOID, PMDL mdl) {
    if (mdl) mdl->MappedSystemVa = NULL;
}

namespace {
std::atomic<size_t> gLockedMdls{0};
std::atomic<size_t> gProbeFailures{0};
}  // namespace
// Reports failure only by leaving MDL_PAGES_LOCKED clear, where the Windows kernel raises an
// exception, so callers have to test the flag. An MDL that is already locked is not counted again.
void MmProbeAndLockPages(PMDL mdl, KPROCESSOR_MODE, LOCK_OPERATION) {
    if (!mdl || (mdl->MdlFlags & MDL_PAGES_LOCKED)) return;
    const auto start = reinterpret_cast<uintptr_t>(mdl->StartVa) + mdl->ByteOffset;
    // The platform maps no page in the first 64 KB of an address space.
    if (start < 0x10000 || mdl->ByteCount == 0 || start + mdl->ByteCount < start) return;
    size_t fail = gProbeFailures.load();
    // Takes one injected failure without going below zero. After a successful exchange fail keeps
    // the old value: with a count of 1 it stays 1, this call returns unlocked, and the next call
    // loads 0 and locks.
    while (fail && !gProbeFailures.compare_exchange_weak(fail, fail - 1)) {}
    if (fail) return;
    mdl->MdlFlags |= MDL_PAGES_LOCKED;
    ++gLockedMdls;
}
void MmUnlockPages(PMDL mdl) {
    // The flag check makes a repeated unlock harmless to the counter, which is unsigned and would
    // wrap below zero.
    if (!mdl || !(mdl->MdlFlags & MDL_PAGES_LOCKED)) return;
    mdl->MdlFlags &= ~MDL_PAGES_LOCKED;
    --gLockedMdls;
}
size_t wdmSimLockedMdls() { return gLockedMdls.load(); }
void wdmSimProbeFail(size_t count) { gProbeFailures = count; }

// --- User-mode device handles --------------------------------------------------------
namespace {

// The address of this record is the user-mode handle. The open-file map and each outstanding
// UserIoctlFinish share ownership, so it outlives a close while requests are still running. lock
// guards pending.
struct UserFile {
    PDEVICE_OBJECT device;
    FILE_OBJECT file;
    std::mutex lock;
    std::set<PIRP> pending;
};

struct SyncFinish : WdmIrpFinish {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    NTSTATUS status = STATUS_SUCCESS;
    void finish(PIRP irp) override {
        std::lock_guard<std::mutex> g(m);
        status = irp->IoStatus.Status;
        IoFreeIrp(irp);
        done = true;
        // Notified with m still held, so the waiter in sendFileIrp cannot return and destroy this
        // stack object during the call.
        cv.notify_all();
    }
};

NTSTATUS sendFileIrp(UserFile* f, UCHAR major) {
    PDEVICE_OBJECT dev = IoGetAttachedDeviceReference(f->device);
    PIRP irp = IoAllocateIrp(dev->StackSize, FALSE);
    if (!irp) return STATUS_INSUFFICIENT_RESOURCES;
    irp->RequestorMode = UserMode;
    PIO_STACK_LOCATION sp = IoGetNextIrpStackLocation(irp);
    sp->MajorFunction = major;
    sp->FileObject = &f->file;
    SyncFinish finish;
    wdmIrpSetFinish(irp, &finish);
    IoCallDriver(dev, irp);
    std::unique_lock<std::mutex> g(finish.m);
    // Waits even if the driver returned STATUS_PENDING; the result is the status in the completed
    // IRP, not the return value of IoCallDriver.
    finish.cv.wait(g, [&] { return finish.done; });
    return finish.status;
}

// Win32DeviceRequest::complete carries only a Win32 error, so UserIoctlFinish leaves the NTSTATUS
// here just before calling it, and Capture reads it on the same thread.
thread_local NTSTATUS gLastStatus = STATUS_SUCCESS;

struct UserIoctlFinish : WdmIrpFinish {
    std::shared_ptr<UserFile> file;
    Win32DeviceRequest* request;
    ULONG method;
    void* out;
    ULONG outLength;
    void finish(PIRP irp) override {
        uint32_t bytes = 0;
        const NTSTATUS st = irp->IoStatus.Status;
        if (method == METHOD_BUFFERED) {
            // STATUS_BUFFER_OVERFLOW is a warning that still delivers partial data, so it copies
            // too; other failures return no bytes. Information is capped: 100 reported for a
            // 64-byte buffer copies 64.
            if (NT_SUCCESS(st) || st == STATUS_BUFFER_OVERFLOW) {
                bytes = static_cast<uint32_t>(
                    std::min<ULONG_PTR>(irp->IoStatus.Information, outLength));
                if (bytes && irp->AssociatedIrp.SystemBuffer)
                    memcpy(out, irp->AssociatedIrp.SystemBuffer, bytes);
            }
        } else {
            // For the other methods the driver wrote straight to the caller's memory, so only the
            // count is passed on.
            bytes =
                static_cast<uint32_t>(std::min<ULONG_PTR>(irp->IoStatus.Information, outLength));
        }
        if (irp->AssociatedIrp.SystemBuffer) ExFreePool(irp->AssociatedIrp.SystemBuffer);
        if (irp->MdlAddress) IoFreeMdl(irp->MdlAddress);
        {
            // The IRP leaves the pending set before it is freed, so the set does not keep an
            // address that the pool can hand out again.
            std::lock_guard<std::mutex> g(file->lock);
            file->pending.erase(irp);
        }
        IoFreeIrp(irp);
        gLastStatus = st;
        request->complete(RtlNtStatusToDosError(st), bytes);
        delete this;
    }
};

std::map<void*, std::shared_ptr<UserFile>>& openFiles() {
    static auto* m = new std::map<void*, std::shared_ptr<UserFile>>;
    return *m;
}
std::mutex& openFilesLock() {
    static std::mutex* m = new std::mutex;
    return *m;
}

// Returns a shared reference, so the record stays alive after the lock is released even if the
// handle is closed meanwhile.
std::shared_ptr<UserFile> findFile(void* f) {
    std::lock_guard<std::mutex> g(openFilesLock());
    auto it = openFiles().find(f);
    return it == openFiles().end() ? nullptr : it->second;
}

void* hookOpen(const std::u16string& name, uint32_t* error) {
    PDEVICE_OBJECT dev = wdmDeviceBySymbolicLink(u"\\DosDevices\\" + name);
    if (!dev) {
        *error = 2;  // ERROR_FILE_NOT_FOUND
        return NULL;
    }
    auto f = std::make_shared<UserFile>();
    f->device = dev;
    f->file.DeviceObject = dev;
    const NTSTATUS st = sendFileIrp(f.get(), IRP_MJ_CREATE);
    if (!NT_SUCCESS(st)) {
        *error = RtlNtStatusToDosError(st);
        return NULL;
    }
    std::lock_guard<std::mutex> g(openFilesLock());
    // Entered only after the driver accepted the create; a refused open gets neither cleanup nor
    // close.
    openFiles()[f.get()] = f;
    return f.get();
}

void hookIoctl(void* handle, uint32_t code, const void* in, uint32_t inLength, void* out,
               uint32_t outLength, Win32DeviceRequest* request) {
    std::shared_ptr<UserFile> f = findFile(handle);
    if (!f) {
        request->complete(6, 0);
        return;
    }
    PDEVICE_OBJECT dev = IoGetAttachedDeviceReference(f->device);
    PIRP irp = IoAllocateIrp(dev->StackSize, FALSE);
    if (!irp) {
        request->complete(1450, 0);
        return;
    }
    const ULONG method = METHOD_FROM_CTL_CODE(code);
    irp->RequestorMode = UserMode;
    PIO_STACK_LOCATION sp = IoGetNextIrpStackLocation(irp);
    sp->MajorFunction = IRP_MJ_DEVICE_CONTROL;
    sp->FileObject = &f->file;
    sp->Parameters.DeviceIoControl.IoControlCode = code;
    sp->Parameters.DeviceIoControl.InputBufferLength = inLength;
    sp->Parameters.DeviceIoControl.OutputBufferLength = outLength;
    bool ok = true;
    if (method == METHOD_BUFFERED) {
        // Input and output share one buffer, so the larger length counts: 4 bytes in and 64 out
        // give 64 bytes, the first 4 holding input and the other 60 the marker. Two zero lengths
        // leave no buffer, which is not an error.
        const ULONG size = std::max(inLength, outLength);
        if (size) {
            auto* sys =
                static_cast<UCHAR*>(ExAllocatePoolWithTag(NonPagedPoolNx, size, 0x20737953));
            ok = sys != NULL;
            if (sys) {
                // Bytes the driver does not write show as the marker.
                memset(sys, kUnwrittenMarker, size);
                if (inLength && in) memcpy(sys, in, inLength);
                irp->AssociatedIrp.SystemBuffer = sys;
            }
        }
    } else if (method == METHOD_NEITHER) {
        sp->Parameters.DeviceIoControl.Type3InputBuffer = const_cast<void*>(in);
        irp->UserBuffer = out;
    } else {
        // Direct methods copy the input but describe the output by an MDL over the caller's own
        // memory, which IoAllocateMdl attaches to the IRP.
        if (inLength && in) {
            auto* sys =
                static_cast<UCHAR*>(ExAllocatePoolWithTag(NonPagedPoolNx, inLength, 0x20737953));
            ok = sys != NULL;
            if (sys) {
                memcpy(sys, in, inLength);
                irp->AssociatedIrp.SystemBuffer = sys;
            }
        }
        if (ok && outLength && out) ok = IoAllocateMdl(out, outLength, FALSE, FALSE, irp) != NULL;
    }
    if (!ok) {
        // No finish record exists yet, so the parts are freed by hand. The MDL is the last
        // allocation tried, so there is none to free on this path.
        if (irp->AssociatedIrp.SystemBuffer) ExFreePool(irp->AssociatedIrp.SystemBuffer);
        IoFreeIrp(irp);
        request->complete(1450, 0);
        return;
    }
    auto* finish = new UserIoctlFinish;
    finish->file = f;
    finish->request = request;
    finish->method = method;
    finish->out = out;
    finish->outLength = outLength;
    wdmIrpSetFinish(irp, finish);
    {
        // Must precede IoCallDriver: the driver may complete at once, and an insert after the
        // finish record's erase would leave a freed IRP in the set.
        std::lock_guard<std::mutex> g(f->lock);
        f->pending.insert(irp);
    }
    IoCallDriver(dev, irp);
}

void hookCancel(void* handle) {
    std::shared_ptr<UserFile> f = findFile(handle);
    if (!f) return;
    std::set<PIRP> irps;
    {
        std::lock_guard<std::mutex> g(f->lock);
        // Works on a copy because cancelling can complete the IRP, and its finish then takes
        // f->lock and erases from pending.
        irps = f->pending;
    }
    for (PIRP irp : irps) {
        bool still;
        {
            // Looked up again because an earlier cancel in this loop may have completed this IRP
            // too.
            std::lock_guard<std::mutex> g(f->lock);
            still = f->pending.count(irp) != 0;
        }
        if (still) IoCancelIrp(irp);
    }
}

void hookClose(void* handle) {
    std::shared_ptr<UserFile> f = findFile(handle);
    if (!f) return;
    // Cleanup goes before close, as Windows orders them. Requests still pending are not cancelled
    // here; cleanup is the driver's cue to end them.
    sendFileIrp(f.get(), IRP_MJ_CLEANUP);
    sendFileIrp(f.get(), IRP_MJ_CLOSE);
    std::lock_guard<std::mutex> g(openFilesLock());
    openFiles().erase(handle);
}

}  // namespace

NTSTATUS wdmSimDeviceIoControl(PDEVICE_OBJECT device, ULONG code, const void* in, ULONG inLength,
                               void* out, ULONG outLength, ULONG* bytes, PVOID* file) {
    std::shared_ptr<UserFile> f;
    if (file && *file) {
        std::lock_guard<std::mutex> g(openFilesLock());
        // Callers hold the address of the FILE_OBJECT while the map is keyed by the UserFile
        // address, hence the search. When a file is found, its own device is used and the device
        // argument is ignored.
        for (auto& e : openFiles())
            if (&e.second->file == *file) f = e.second;
    }
    if (!f) {
        f = std::make_shared<UserFile>();
        f->device = device;
        f->file.DeviceObject = device;
        const NTSTATUS opened = sendFileIrp(f.get(), IRP_MJ_CREATE);
        if (!NT_SUCCESS(opened)) {
            if (bytes) *bytes = 0;
            return opened;
        }
        std::lock_guard<std::mutex> g(openFilesLock());
        openFiles()[f.get()] = f;
    }
    if (file) *file = &f->file;
    // Completed now, or later (then the record frees itself).
    struct Capture final : Win32DeviceRequest {
        std::mutex m;
        bool done = false, abandoned = false;
        uint32_t bytes = 0;
        NTSTATUS status = STATUS_PENDING;
        void complete(uint32_t, uint32_t b) override {
            std::unique_lock<std::mutex> g(m);
            if (abandoned) {
                // The lock must be released before the object that contains the mutex is deleted.
                g.unlock();
                delete this;
                return;
            }
            bytes = b;
            status = gLastStatus;
            done = true;
        }
    };
    auto* c = new Capture;
    hookIoctl(f.get(), code, in, inLength, out, outLength, c);
    NTSTATUS status = STATUS_PENDING;
    uint32_t got = 0;
    {
        // Ownership of c is settled under its mutex: if done, this function deletes it; otherwise
        // it is marked abandoned and deletes itself on completion. The caller then gets
        // STATUS_PENDING with 0 bytes, and out must stay valid until the request ends.
        std::unique_lock<std::mutex> g(c->m);
        if (c->done) {
            status = c->status;
            got = c->bytes;
        } else {
            c->abandoned = true;
            c = nullptr;
        }
    }
    delete c;
    if (bytes) *bytes = got;
    // Without a file argument the open lasts for this one request; otherwise the caller ends it
    // with wdmSimCloseFile.
    if (!file) hookClose(f.get());
    return status;
}

void wdmSimCloseFile(PVOID file) {
    void* handle = NULL;
    {
        std::lock_guard<std::mutex> g(openFilesLock());
        for (auto& e : openFiles())
            if (&e.second->file == file) handle = e.first;
    }
    // Called outside the lock because hookClose takes openFilesLock itself. An unknown file is
    // ignored.
    if (handle) hookClose(handle);
}

void wdmEnsureUserModeHooks() {
    static std::once_flag once;
    // Runs on every link creation, but registers the hooks only once per process.
    std::call_once(once, [] {
        Win32DeviceHooks hooks{hookOpen, hookIoctl, hookCancel, hookClose};
        win32RegisterDeviceHooks(hooks);
    });
}
