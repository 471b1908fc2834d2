/*
 * Connects the driver to PortCls and routes the IRPs of its two kinds of device. DriverEntry
 * registers addDevice, which prepares the device extension; startDevice later creates the
 * DeviceContext and installs the MIDI, topology and wave subdevices on it. From then on dispatch
 * passes adapter IRPs to PortCls, adding its own steps for open, close, power and removal, and
 * answers the control device's IRPs itself. Both paths share the context through the extension,
 * count their open handles on it, and use controlMutex to keep control requests and removal apart.
 */
#include "adapter.h"

#include "control_device.h"
#include "device_context.h"
#include "miniports.h"
#include "settings.h"

#include <new>
#include <string.h>

namespace {

// Lets dispatch tell the adapter device from the control device. It holds no state, so one static
// instance serves each adapter extension.
class AdapterKind final : public KxDeviceKind {
public:
    bool isAdapterDevice() const override { return true; }
};
AdapterKind gAdapterKind;

// The audio pin registry of the stream pins; cleared at entry.
struct AudioPinRegistry {
    PVOID first;
    PVOID pins[4];
    ULONG counts[2];
    PVOID more[2];
    UCHAR tail[20];
} gAudioPins;

// Makes DriverEntry do its one-time setup once per load; unload clears it again.
bool gCreatedOnce = false;

// The adapter's own interface; any fixed identifier serves.
const GUID IID_IAdapterCommon = {
    0x4a9e1c22, 0x51d7, 0x4b8e, {0x8e, 0x3f, 0x27, 0x11, 0x03, 0x00, 0x00, 0x01}};

struct IAdapterCommon : IUnknown {
    virtual NTSTATUS Init(PDEVICE_OBJECT DeviceObject) = 0;
};

// Ties the context's lifetime to PortCls's references: the last Release runs the destructor, which
// stops and releases the context. The count starts at zero, so the creator must call AddRef first.
class CAdapterCommon final : public IAdapterCommon,
                             public IAdapterPowerManagement,
                             public KxPoolObject {
public:
    STDMETHODIMP QueryInterface(REFIID iid, PVOID* object) override {
        *object = NULL;
        // Both bases derive from IUnknown, so a cast has to name one of them. Using the
        // IAdapterCommon side for IID_IUnknown keeps the object's COM identity the same on each
        // query.
        if (iid == IID_IUnknown || iid == IID_IAdapterCommon)
            *object = static_cast<IAdapterCommon*>(this);
        else if (iid == IID_IAdapterPowerManagement)
            *object = static_cast<IAdapterPowerManagement*>(this);
        if (!*object) return STATUS_INVALID_PARAMETER;
        AddRef();
        return STATUS_SUCCESS;
    }
    STDMETHODIMP_(ULONG) AddRef() override {
        return static_cast<ULONG>(InterlockedIncrement(&refs_));
    }
    STDMETHODIMP_(ULONG) Release() override {
        // The result is kept in a local because refs_ is gone after the delete.
        const LONG n = InterlockedDecrement(&refs_);
        if (n == 0) delete this;
        return static_cast<ULONG>(n);
    }
    NTSTATUS Init(PDEVICE_OBJECT device) override {
        AdapterExtension* ext = adapterExtension(device);
        // Without a context Init fails and context_ stays null, which turns PowerChangeState and
        // the destructor into no-ops.
        context_ = ext ? ext->context : NULL;
        state_ = PowerDeviceD0;
        return context_ ? STATUS_SUCCESS : STATUS_INVALID_PARAMETER;
    }
    STDMETHODIMP_(void) PowerChangeState(POWER_STATE s) override {
        if (!context_ || s.DeviceState == state_) return;
        if (s.DeviceState == PowerDeviceD0) {
            // The timer runs only if the hardware came up. On the way down the order is reversed,
            // so the timer is stopped before the power-down begins.
            if (contextPowerUp(context_)) contextStartTimer(context_);
        } else if (s.DeviceState >= PowerDeviceD1 && s.DeviceState <= PowerDeviceD3) {
            contextStopTimer(context_);
            contextPowerDown(context_);
        }
        state_ = s.DeviceState;
    }
    STDMETHODIMP QueryPowerChangeState(POWER_STATE s) override {
        return s.DeviceState >= PowerDeviceD0 && s.DeviceState <= PowerDeviceD3
                   ? STATUS_SUCCESS
                   : STATUS_NOT_IMPLEMENTED;
    }
    STDMETHODIMP QueryDeviceCapabilities(PDEVICE_CAPABILITIES caps) override {
        // Tells Windows that the device may be unplugged without being ejected first.
        if (caps) caps->SurpriseRemovalOK = 1;
        return STATUS_SUCCESS;
    }
    ~CAdapterCommon() {
        if (!context_) return;
        contextStopTimer(context_);
        contextStop(context_);
        contextRelease(context_);
    }

private:
    LONG refs_ = 0;
    DeviceContext* context_ = NULL;
    DEVICE_POWER_STATE state_ = PowerDeviceD0;
};

// Reference names: the first number is the unit's interface (1), the second the
// subdevice's place among those of its kind.
void referenceName(WCHAR* out, const WCHAR* stem, int place) {
    // For example, stem "WaveOut" with place 1 gives "WaveOut1-1", and place 12 gives
    // "WaveOut1-12". The place must lie in 0 to 99, and out needs room for the stem plus five
    // characters, the closing zero included.
    int n = 0;
    while (stem[n]) {
        out[n] = stem[n];
        ++n;
    }
    out[n++] = u'1';
    out[n++] = u'-';
    if (place >= 10) out[n++] = static_cast<WCHAR>(u'0' + place / 10);
    out[n++] = static_cast<WCHAR>(u'0' + place % 10);
    out[n] = 0;
}

// Builds one port and miniport pair and registers it under name, returning 1 or 0. On success the
// factory may keep port references in portInterface and portOwnUnknown; on failure portInterface
// is released and cleared, so no reference to a dead port stays behind.
int installSubdevice(SubdeviceFactory* factory, PDEVICE_OBJECT device, PIRP irp, PCWSTR name,
                     REFCLSID portClass, REFCLSID miniportClass, PUNKNOWN adapter,
                     PRESOURCELIST resources, REFIID portInterface, bool wantInterface,
                     bool wantUnknown) {
    PPORT port = NULL;
    if (!NT_SUCCESS(PcNewPort(&port, portClass))) return 0;
    if (wantInterface)
        port->QueryInterface(portInterface, reinterpret_cast<PVOID*>(&factory->portInterface));
    PUNKNOWN miniport = NULL;
    NTSTATUS st = factory->createMiniport(NULL, miniportClass, NonPagedPoolNx, &miniport);
    if (NT_SUCCESS(st)) {
        factory->afterCreate(miniport);
        st = port->Init(device, irp, miniport, adapter, resources);
        // Dropped whether or not Init worked: a port that accepted the miniport holds its own
        // reference, otherwise this one destroys it.
        miniport->Release();
        if (NT_SUCCESS(st)) st = PcRegisterSubdevice(device, const_cast<PWSTR>(name), port);
    }
    if (!NT_SUCCESS(st)) {
        if (factory->portInterface) {
            factory->portInterface->Release();
            factory->portInterface = NULL;
        }
    } else if (wantUnknown) {
        // Kept for startDevice, which needs the port's IUnknown to register the physical
        // connections.
        port->QueryInterface(IID_IUnknown, reinterpret_cast<PVOID*>(&factory->portOwnUnknown));
    }
    port->Release();
    return NT_SUCCESS(st) ? 1 : 0;
}

// PortCls calls this with the device's resources. Each stage runs only while ok is still true, so
// the first failure skips the later ones and the start returns STATUS_UNSUCCESSFUL.
NTSTATUS startDevice(PDEVICE_OBJECT device, PIRP irp, PRESOURCELIST resources) {
    AdapterExtension* ext = adapterExtension(device);
    if (!ext) return STATUS_INVALID_PARAMETER;
    DeviceContext* ctx = contextCreate(ext->driver, ext->pdo, device);
    if (!ctx) return STATUS_INSUFFICIENT_RESOURCES;
    ext->context = ctx;
    // Given back by the destructor of CAdapterCommon once Init has stored the context there.
    contextReference(ctx);
    if (!contextInitialise(ctx)) {
        // Nothing else would ever free it: the adapter device is removed without it.
        ext->context = NULL;
        contextRelease(ctx);
        return STATUS_INSUFFICIENT_RESOURCES;
    }

    auto* adapter = new (NonPagedPoolNx, kKxwmPoolTag) CAdapterCommon;
    if (!adapter) return STATUS_UNSUCCESSFUL;
    // The count is 1 here, 2 after the query and 1 again after common is released; the release at
    // the end gives up this function's share.
    adapter->AddRef();
    IAdapterCommon* common = NULL;
    if (NT_SUCCESS(
            adapter->QueryInterface(IID_IAdapterCommon, reinterpret_cast<PVOID*>(&common)))) {
        if (NT_SUCCESS(common->Init(device)))
            PcRegisterAdapterPowerManagement(static_cast<IAdapterCommon*>(adapter), device);
        common->Release();
    }
    PUNKNOWN adapterUnknown = static_cast<IAdapterCommon*>(adapter);

    bool ok = true;
    // With no USB configuration nothing below is installed, yet ok stays true: the start succeeds
    // without audio or MIDI subdevices.
    if (ctx->usb.configured) {
        engineInitialise(&ctx->engine, ctx, ctx->sampleRate);
        // MIDI.
        if (!NT_SUCCESS(midiCreatePools(&ctx->midi))) {
            ok = false;
        } else {
            auto* midi = new (NonPagedPoolNx, kKxwmPoolTag) MidiFactory(ctx);
            // Stored before the result is known, so the context can still reach the factory when
            // installation fails. Slot 0 is MIDI, 1 topology, 2 wave render and 3 wave capture.
            ctx->factories[0] = midi;
            ok = midi && installSubdevice(midi, device, irp, TEXT("Midi1-1"), CLSID_PortMidi,
                                          CLSID_PortMidi, adapterUnknown, resources, IID_IPortMidi,
                                          false, false);
            if (ok) {
                midiStart(&ctx->midi);
                ok = NT_SUCCESS(contextStartThread(ctx));
            }
        }
        // Topology.
        TopologyFactory* topology = NULL;
        if (ok) {
            topology = new (NonPagedPoolNx, kKxwmPoolTag) TopologyFactory(ctx->topologyValue);
            ctx->factories[1] = topology;
            ok =
                topology && installSubdevice(topology, device, irp, TEXT("Topology"),
                                             CLSID_PortTopology, CLSID_PortTopology, adapterUnknown,
                                             resources, IID_IPortTopology, false, true);
        }
        // Wave render and capture, then their physical connections to the topology.
        if (ok) {
            ok = NT_SUCCESS(contextStartThread(ctx));
            // Pass 0 makes the render device in slot 2 as "WaveOut1-1", pass 1 the capture device
            // in slot 3 as "WaveIn1-1".
            for (int i = 0; ok && i < 2; ++i) {
                auto* wave = new (NonPagedPoolNx, kKxwmPoolTag) WaveFactory(i == 1);
                ctx->factories[2 + i] = wave;
                WCHAR name[21];
                referenceName(name, i == 0 ? TEXT("WaveOut") : TEXT("WaveIn"), 1);
                ok = wave && installSubdevice(wave, device, irp, name, CLSID_PortWaveCyclic,
                                              CLSID_PortWaveCyclic, adapterUnknown, resources,
                                              IID_IPortWaveCyclic, false, true);
            }
            // Channel group 0: render pin 0 to topology pin 0, topology pin 3 to capture pin 1.
            const ULONG groupN = 0, groupM = 3;
            // topology cannot be null while ok is true. A missing port unknown only skips its
            // connection; the start still succeeds.
            if (ok && topology->portOwnUnknown) {
                if (ctx->factories[2]->portOwnUnknown)
                    PcRegisterPhysicalConnection(device, ctx->factories[2]->portOwnUnknown, 0,
                                                 topology->portOwnUnknown, groupN);
                // Sound flows the other way for capture, so here the topology is the source and
                // the wave port the destination.
                if (ctx->factories[3]->portOwnUnknown)
                    PcRegisterPhysicalConnection(device, topology->portOwnUnknown, groupM,
                                                 ctx->factories[3]->portOwnUnknown, 1);
            }
        }
    }
    NTSTATUS result = STATUS_UNSUCCESSFUL;
    if (ok) {
        static constexpr LONG kUnless[] = {1, 2, 3};
        contextSetState(ctx, kStateStarted, kUnless, 3);
        contextStartTimer(ctx);
        result = STATUS_SUCCESS;
    }
    // If nothing registered above holds the adapter, this is the last reference, and the
    // destructor then stops and releases the context.
    adapter->Release();
    return result;
}

NTSTATUS completeIrp(PIRP irp, NTSTATUS st) {
    irp->IoStatus.Status = st;
    irp->IoStatus.Information = 0;
    IoCompleteRequest(irp, IO_NO_INCREMENT);
    // Returns the argument rather than the IRP's status field, because the IRP must not be touched
    // once completed.
    return st;
}

DRIVER_DISPATCH dispatch;
// Serves both device kinds, told apart by ext->kind. The context may be null before startDevice
// has run, so the adapter branch tests it each time, while the control branch refuses the request.
NTSTATUS dispatch(PDEVICE_OBJECT device, PIRP irp) {
    AdapterExtension* ext = adapterExtension(device);
    if (!device || !ext || !ext->kind) return STATUS_INVALID_PARAMETER;
    PIO_STACK_LOCATION sp = IoGetCurrentIrpStackLocation(irp);
    DeviceContext* ctx = ext->context;
    if (ext->kind->isAdapterDevice()) {
        switch (sp->MajorFunction) {
        case IRP_MJ_CREATE: {
            const NTSTATUS st = PcDispatchIrp(device, irp);
            // Counted only after PortCls accepted the open: a failed create is never followed by a
            // close that would give the reference back.
            if (NT_SUCCESS(st) && ctx) contextReference(ctx);
            return st;
        }
        case IRP_MJ_CLOSE:
            if (ctx) contextRelease(ctx);
            return PcDispatchIrp(device, irp);
        case IRP_MJ_POWER:
            // Acts only on the whole system's return to its working state, not on device power
            // IRPs. The stack location is read before PortCls gets the IRP, as it may be completed
            // there.
            if (ctx && sp->MinorFunction == IRP_MN_SET_POWER &&
                sp->Parameters.Power.Type == SystemPowerState &&
                sp->Parameters.Power.State.SystemState == PowerSystemWorking)
                contextResume(ctx);
            return PcDispatchIrp(device, irp);
        case IRP_MJ_PNP:
            if (ctx && sp->MinorFunction == IRP_MN_SURPRISE_REMOVAL) {
                static constexpr LONG kUnless[] = {0, 4, 5};
                // The state changes before the wait, so opens of the control device that check it
                // afterwards can already see the removal. The lock then keeps asioUnitRemoved from
                // running in the middle of a control request.
                contextSetState(ctx, kStateSurpriseRemoved, kUnless, 3);
                KeWaitForSingleObject(&ctx->controlMutex, Executive, KernelMode, FALSE, NULL);
                asioUnitRemoved(&ctx->direct);
                KeSetEvent(&ctx->controlMutex, IO_NO_INCREMENT, FALSE);
            }
            return PcDispatchIrp(device, irp);
        default: return PcDispatchIrp(device, irp);
        }
    }
    // The control device.
    if (!ctx) return completeIrp(irp, STATUS_INVALID_PARAMETER);
    switch (sp->MajorFunction) {
    case IRP_MJ_CREATE: {
        const LONG state = ctx->state;
        // Relies on the numeric order of the state constants: opens are accepted from
        // kStateStarted up to and including kStatePoweredDown.
        if (state < kStateStarted || state > kStatePoweredDown)
            return completeIrp(irp, STATUS_DELETE_PENDING);
        // Held until IRP_MJ_CLOSE, so the context outlives each open handle.
        contextReference(ctx);
        return completeIrp(irp, STATUS_SUCCESS);
    }
    case IRP_MJ_CLEANUP:
        KeWaitForSingleObject(&ctx->controlMutex, Executive, KernelMode, FALSE, NULL);
        // Cleanup arrives when the last handle to the file object is closed, ahead of the close
        // IRP, so the context's reference is still held here.
        controlCleanup(ctx, sp->FileObject);
        KeSetEvent(&ctx->controlMutex, IO_NO_INCREMENT, FALSE);
        return completeIrp(irp, STATUS_SUCCESS);
    case IRP_MJ_CLOSE:
        completeIrp(irp, STATUS_SUCCESS);
        // May be the last reference, so ctx is not used afterwards, and the returned status is a
        // constant.
        contextRelease(ctx);
        return STATUS_SUCCESS;
    case IRP_MJ_DEVICE_CONTROL: {
        // Waits without a time limit, so control requests of one unit run one after another. Each
        // path that takes the lock must set the event again, or later requests and the removal
        // would hang.
        KeWaitForSingleObject(&ctx->controlMutex, Executive, KernelMode, FALSE, NULL);
        // Completing the IRP is left to controlDispatch; here its status is only passed on.
        const NTSTATUS st = controlDispatch(ctx, irp);
        KeSetEvent(&ctx->controlMutex, IO_NO_INCREMENT, FALSE);
        return st;
    }
    default: return completeIrp(irp, STATUS_NOT_IMPLEMENTED);
    }
}

DRIVER_DISPATCH shutdown;
NTSTATUS shutdown(PDEVICE_OBJECT device, PIRP irp) {
    if (!device || !device->DeviceExtension) return STATUS_INVALID_PARAMETER;
    return completeIrp(irp, STATUS_SUCCESS);
}

DRIVER_UNLOAD unload;
void unload(PDRIVER_OBJECT) {
    if (gServiceKeyPath) {
        ExFreePoolWithTag(gServiceKeyPath, kKxwmPoolTag);
        gServiceKeyPath = NULL;
    }
    // Together with the cleared path pointer, this lets a later DriverEntry set everything up
    // afresh.
    gCreatedOnce = false;
    memset(&gAudioPins, 0, sizeof(gAudioPins));
}

DRIVER_ADD_DEVICE addDevice;
NTSTATUS addDevice(PDRIVER_OBJECT driver, PDEVICE_OBJECT pdo) {
    // The 6 is the most subdevices PortCls will accept for this device; startDevice registers up
    // to four.
    NTSTATUS st = PcAddAdapterDevice(driver, pdo, startDevice, 6, kExtensionSize);
    if (!NT_SUCCESS(st)) return st;
    PDEVICE_OBJECT top = IoGetAttachedDeviceReference(pdo);
    st = IoRegisterShutdownNotification(top);
    AdapterExtension* ext = adapterExtension(top);
    // The extension is raw device memory in which no constructor has run, so the pointer is
    // constructed in place. Until it is set, dispatch finds no usable kind.
    new (&ext->kind) KxDeviceKind*(&gAdapterKind);
    // Stays null until startDevice; dispatch depends on that to recognise a device that has not
    // started.
    ext->context = NULL;
    ext->driver = driver;
    ext->pdo = pdo;
    return st;
}

}  // namespace

extern "C" NTSTATUS DriverEntry(PDRIVER_OBJECT driver, PUNICODE_STRING registryPath) {
    const NTSTATUS st = PcInitializeAdapterDriver(driver, registryPath, addDevice);
    // Must follow PcInitializeAdapterDriver, which fills the dispatch table with PortCls's own
    // handlers and would overwrite these. Major functions not listed here stay with PortCls.
    driver->MajorFunction[IRP_MJ_CREATE] = dispatch;
    driver->MajorFunction[IRP_MJ_CLOSE] = dispatch;
    driver->MajorFunction[IRP_MJ_CLEANUP] = dispatch;
    driver->MajorFunction[IRP_MJ_DEVICE_CONTROL] = dispatch;
    driver->MajorFunction[IRP_MJ_POWER] = dispatch;
    driver->MajorFunction[IRP_MJ_PNP] = dispatch;
    driver->MajorFunction[IRP_MJ_SHUTDOWN] = shutdown;
    driver->DriverUnload = unload;
    if (registryPath && registryPath->Buffer && !gServiceKeyPath) {
        // Length counts bytes and the string need not end in zero: a Length of 120 gives 60
        // characters, an allocation of 122 bytes and the zero at index 60. The copy is needed
        // because the system's string is only valid during DriverEntry.
        const ULONG chars = registryPath->Length / sizeof(WCHAR);
        gServiceKeyPath = static_cast<PWSTR>(
            ExAllocatePoolWithTag(NonPagedPoolNx, (chars + 1) * sizeof(WCHAR), kKxwmPoolTag));
        // A failed allocation leaves the pointer null and does not stop the driver from loading.
        if (gServiceKeyPath) {
            memcpy(gServiceKeyPath, registryPath->Buffer, chars * sizeof(WCHAR));
            gServiceKeyPath[chars] = 0;
        }
    }
    if (!gCreatedOnce) {
        gCreatedOnce = true;
        settingsCreate();
        asioGroupCreate();
        memset(&gAudioPins, 0, sizeof(gAudioPins));
    }
    return st;
}
