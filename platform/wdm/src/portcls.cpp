// Port-class: adapter drivers and devices, ports, subdevice and connection records,
// power management, and the plug-and-play and power sequences that tests drive.
#include "wdm_internal.h"

#include <portcls.h>
#include <wdm_sim.h>

#include <string.h>

#include <algorithm>
#include <map>
#include <vector>

// Identifiers of this stand-in; the system only compares them.
const GUID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const GUID IID_IPort = {
    0x6b3e1f01, 0x7c2a, 0x4d10, {0x9a, 0x11, 0x3e, 0x52, 0x01, 0x00, 0x00, 0x01}};
const GUID IID_IPortMidi = {
    0x6b3e1f01, 0x7c2a, 0x4d10, {0x9a, 0x11, 0x3e, 0x52, 0x01, 0x00, 0x00, 0x02}};
const GUID IID_IPortWaveCyclic = {
    0x6b3e1f01, 0x7c2a, 0x4d10, {0x9a, 0x11, 0x3e, 0x52, 0x01, 0x00, 0x00, 0x03}};
const GUID IID_IPortTopology = {
    0x6b3e1f01, 0x7c2a, 0x4d10, {0x9a, 0x11, 0x3e, 0x52, 0x01, 0x00, 0x00, 0x04}};
const GUID IID_IAdapterPowerManagement = {
    0x6b3e1f01, 0x7c2a, 0x4d10, {0x9a, 0x11, 0x3e, 0x52, 0x01, 0x00, 0x00, 0x05}};
const GUID IID_IMiniport = {
    0x6b3e1f01, 0x7c2a, 0x4d10, {0x9a, 0x11, 0x3e, 0x52, 0x01, 0x00, 0x00, 0x06}};
const GUID IID_IMiniportMidi = {
    0x6b3e1f01, 0x7c2a, 0x4d10, {0x9a, 0x11, 0x3e, 0x52, 0x01, 0x00, 0x00, 0x07}};
const GUID IID_IMiniportWaveCyclic = {
    0x6b3e1f01, 0x7c2a, 0x4d10, {0x9a, 0x11, 0x3e, 0x52, 0x01, 0x00, 0x00, 0x08}};
const GUID IID_IMiniportTopology = {
    0x6b3e1f01, 0x7c2a, 0x4d10, {0x9a, 0x11, 0x3e, 0x52, 0x01, 0x00, 0x00, 0x09}};
const GUID IID_IMiniportMidiStream = {
    0x6b3e1f01, 0x7c2a, 0x4d10, {0x9a, 0x11, 0x3e, 0x52, 0x01, 0x00, 0x00, 0x0A}};
const GUID IID_IServiceSink = {
    0x6b3e1f01, 0x7c2a, 0x4d10, {0x9a, 0x11, 0x3e, 0x52, 0x01, 0x00, 0x00, 0x0B}};
const GUID IID_IServiceGroup = {
    0x6b3e1f01, 0x7c2a, 0x4d10, {0x9a, 0x11, 0x3e, 0x52, 0x01, 0x00, 0x00, 0x0C}};
const GUID CLSID_PortMidi = {
    0x6b3e1f01, 0x7c2a, 0x4d10, {0x9a, 0x11, 0x3e, 0x52, 0x02, 0x00, 0x00, 0x01}};
const GUID CLSID_PortWaveCyclic = {
    0x6b3e1f01, 0x7c2a, 0x4d10, {0x9a, 0x11, 0x3e, 0x52, 0x02, 0x00, 0x00, 0x02}};
const GUID CLSID_PortTopology = {
    0x6b3e1f01, 0x7c2a, 0x4d10, {0x9a, 0x11, 0x3e, 0x52, 0x02, 0x00, 0x00, 0x03}};

namespace {

// A service group: its members are not referenced (a port is a member of the group
// its miniport holds; a reference would keep both alive).
class SimServiceGroup final : public IServiceGroup {
public:
    STDMETHODIMP QueryInterface(REFIID iid, PVOID* object) override {
        *object = NULL;
        // There is a single inheritance chain, so one pointer serves all three interfaces.
        if (iid == IID_IUnknown || iid == IID_IServiceSink || iid == IID_IServiceGroup)
            *object = this;
        if (!*object) return STATUS_INVALID_PARAMETER;
        AddRef();
        return STATUS_SUCCESS;
    }
    STDMETHODIMP_(ULONG) AddRef() override {
        return static_cast<ULONG>(InterlockedIncrement(&refs_));
    }
    STDMETHODIMP_(ULONG) Release() override {
        // The count is kept in a local because the object may be gone by the time it is returned.
        const LONG n = InterlockedDecrement(&refs_);
        if (n == 0) delete this;
        return static_cast<ULONG>(n);
    }
    STDMETHODIMP_(void) RequestService() override {
        std::vector<PSERVICESINK> now;
        {
            // The members are copied and then called without the lock, so a service routine may
            // add or remove members without disturbing the loop. A sink added meanwhile is first
            // served by the next request.
            std::lock_guard<std::recursive_mutex> g(lock_);
            now = members_;
        }
        for (PSERVICESINK m : now) m->RequestService();
    }
    STDMETHODIMP AddMember(PSERVICESINK sink) override {
        if (!sink) return STATUS_INVALID_PARAMETER;
        std::lock_guard<std::recursive_mutex> g(lock_);
        // Duplicates are kept: a sink added twice is served twice, and RemoveMember takes out one
        // entry per call. Adds and removes must therefore balance.
        members_.push_back(sink);
        return STATUS_SUCCESS;
    }
    STDMETHODIMP_(void) RemoveMember(PSERVICESINK sink) override {
        std::lock_guard<std::recursive_mutex> g(lock_);
        for (auto it = members_.begin(); it != members_.end(); ++it)
            if (*it == sink) {
                members_.erase(it);
                return;
            }
    }
    STDMETHODIMP_(void) SupportDelayedService() override {}
    // The delay is ignored and service runs at once, so there is nothing to prepare in
    // SupportDelayedService or to cancel in CancelDelayedService.
    STDMETHODIMP_(void) RequestDelayedService(ULONGLONG) override { RequestService(); }
    STDMETHODIMP_(void) CancelDelayedService() override {}

private:
    // The count starts at one for the creator; PcNewServiceGroup hands that reference to its
    // caller.
    LONG refs_ = 1;
    std::recursive_mutex lock_;
    std::vector<PSERVICESINK> members_;
};

class SimPort;

// A stream of a MIDI port as port-class runs it: render bytes waiting for the
// miniport stream's Write, capture bytes taken by its Read at each service.
struct SimMidiStream {
    // Not a reference. The port closes its remaining streams before it is deleted, which keeps
    // this pointer valid for the life of the record.
    SimPort* port;
    PMINIPORTMIDISTREAM stream;
    // Null, the port's own group or a separate one, as the miniport's NewStream returned it. The
    // record owns the reference.
    PSERVICEGROUP group;
    bool capture;
    std::vector<uint8_t> pending;
    std::vector<uint8_t> read;
};

// Guards the stream list and the byte buffers of the streams. It is recursive because
// serviceStream runs with it held, and a miniport that calls Notify from Read or Write comes back
// through SimPort::service, which takes it again.
std::recursive_mutex& midiLock() {
    static auto* m = new std::recursive_mutex;
    return *m;
}
std::vector<SimMidiStream*>& midiStreams() {
    static auto* v = new std::vector<SimMidiStream*>;
    return *v;
}

// Port-class runs the miniport's stream calls at DISPATCH_LEVEL.
void serviceStream(SimMidiStream* s) {
    // Callers hold midiLock, since the buffers of the stream change here.
    KIRQL old;
    KeRaiseIrql(DISPATCH_LEVEL, &old);
    if (s->capture) {
        UCHAR buf[256];
        // Reads in chunks until the miniport reports no more bytes or fails, so one service
        // empties what it has collected. A stream that kept returning data would not leave this
        // loop.
        for (;;) {
            ULONG n = 0;
            if (!NT_SUCCESS(s->stream->Read(buf, sizeof(buf), &n)) || n == 0) break;
            // The reported count is capped at the buffer size, so an oversized answer cannot make
            // the insert read past buf.
            s->read.insert(s->read.end(), buf, buf + std::min<ULONG>(n, sizeof(buf)));
        }
    } else if (!s->pending.empty()) {
        // A single Write is tried per pass and may take a part: of 10 pending bytes with 4
        // written, 6 stay at the front for retryRenderStreams. A failed Write removes nothing. The
        // count is capped so that the erase stays within the vector.
        ULONG written = 0;
        if (NT_SUCCESS(s->stream->Write(s->pending.data(), static_cast<ULONG>(s->pending.size()),
                                        &written)))
            s->pending.erase(s->pending.begin(),
                             s->pending.begin() + std::min<size_t>(written, s->pending.size()));
    }
    // Returns to the level found on entry, which matters when the caller was already raised.
    KeLowerIrql(old);
}

// One class serves all three port kinds, and clsid_ decides which specific interface
// QueryInterface gives out. The IPortMidi base doubles as the object's IUnknown for every kind,
// and code that turns a PUNKNOWN back into a SimPort relies on that.
class SimPort final : public IPortMidi, public IPortWaveCyclic, public IPortTopology {
public:
    explicit SimPort(const GUID& clsid) : clsid_(clsid), sink_(this) {}
    STDMETHODIMP QueryInterface(REFIID iid, PVOID* object) override {
        *object = NULL;
        // IUnknown must give the same pointer on each query, because ports are compared by it when
        // connections are named.
        if (iid == IID_IUnknown || iid == IID_IPort)
            *object = static_cast<IPortMidi*>(this);
        else if (iid == IID_IPortMidi && clsid_ == CLSID_PortMidi)
            *object = static_cast<IPortMidi*>(this);
        else if (iid == IID_IPortWaveCyclic && clsid_ == CLSID_PortWaveCyclic)
            *object = static_cast<IPortWaveCyclic*>(this);
        else if (iid == IID_IPortTopology && clsid_ == CLSID_PortTopology)
            *object = static_cast<IPortTopology*>(this);
        if (!*object) return STATUS_INVALID_PARAMETER;
        AddRef();
        return STATUS_SUCCESS;
    }
    STDMETHODIMP_(ULONG) AddRef() override {
        return static_cast<ULONG>(InterlockedIncrement(&refs_));
    }
    STDMETHODIMP_(ULONG) Release() override {
        const LONG n = InterlockedDecrement(&refs_);
        if (n == 0) {
            // Order matters. Streams go first, since closing them uses group_ and sink_. The sink
            // then leaves the group, which holds a bare pointer into this object. Last come the
            // two miniport references, the one from QueryInterface in Init and the one from
            // AddRef.
            closeStreams();
            if (group_) {
                group_->RemoveMember(&sink_);
                group_->Release();
            }
            if (midi_) midi_->Release();
            if (miniport_) miniport_->Release();
            delete this;
        }
        return static_cast<ULONG>(n);
    }
    STDMETHODIMP Init(PDEVICE_OBJECT, PIRP, PUNKNOWN miniport, PUNKNOWN adapter,
                      PRESOURCELIST resources) override {
        // A set miniport_ marks the port as initialized, so a second Init is refused.
        if (!miniport || miniport_) return STATUS_INVALID_PARAMETER;
        // Only MIDI ports drive their miniport; for the other kinds Init just keeps a reference to
        // it.
        if (clsid_ == CLSID_PortMidi) {
            PMINIPORTMIDI midi = NULL;
            if (!NT_SUCCESS(
                    miniport->QueryInterface(IID_IMiniportMidi, reinterpret_cast<PVOID*>(&midi))))
                return STATUS_INVALID_PARAMETER;
            PSERVICEGROUP group = NULL;
            const NTSTATUS st =
                midi->Init(adapter, resources, static_cast<IPortMidi*>(this), &group);
            if (!NT_SUCCESS(st)) {
                // The miniport may have handed out a group before it failed, and that reference is
                // given back too.
                if (group) group->Release();
                midi->Release();
                return st;
            }
            // The fields are set only after the miniport has succeeded, so a failed Init leaves
            // the port as it was and can be repeated. The references in midi and group pass to the
            // port here and are dropped in Release.
            midi_ = midi;
            group_ = group;
            if (group_) group_->AddMember(&sink_);
        }
        miniport_ = miniport;
        miniport_->AddRef();
        return STATUS_SUCCESS;
    }
    STDMETHODIMP_(void) Notify(PSERVICEGROUP group) override {
        InterlockedIncrement(&notifies_);
        // With a group, all its members are served, which can include other ports; without one,
        // just this port is.
        if (group)
            group->RequestService();
        else
            service();
    }
    // Nothing is recorded here: the group in use is the one that the miniport's Init returned.
    STDMETHODIMP_(void) RegisterServiceGroup(PSERVICEGROUP) override {}
    const GUID& clsid() const { return clsid_; }
    PUNKNOWN unknown() { return static_cast<IPortMidi*>(this); }
    PMINIPORTMIDI midi() const { return midi_; }
    PSERVICESINK sink() { return &sink_; }
    PSERVICEGROUP group() const { return group_; }

    // The port's service routine: the miniport's, then every stream of the port.
    void service() {
        // True for ports that are not MIDI, and also while the miniport's Init is still running,
        // so a Notify from inside Init does not reach a half-initialized miniport.
        if (!midi_) return;
        // The miniport's own service runs first and without midiLock; its streams are read and
        // written afterwards under the lock.
        midi_->Service();
        std::lock_guard<std::recursive_mutex> g(midiLock());
        for (SimMidiStream* s : midiStreams())
            if (s->port == this) serviceStream(s);
    }

private:
    // Embedded in the port and living exactly as long as it does. The counts are therefore
    // constant, and holding a Sink does not keep the port alive; it has to leave its groups before
    // the port goes.
    struct Sink final : IServiceSink {
        explicit Sink(SimPort* p) : port(p) {}
        STDMETHODIMP QueryInterface(REFIID iid, PVOID* object) override {
            *object = NULL;
            if (iid != IID_IUnknown && iid != IID_IServiceSink) return STATUS_INVALID_PARAMETER;
            *object = this;
            return STATUS_SUCCESS;
        }
        STDMETHODIMP_(ULONG) AddRef() override { return 1; }
        STDMETHODIMP_(ULONG) Release() override { return 1; }
        STDMETHODIMP_(void) RequestService() override { port->service(); }
        SimPort* port;
    };
    void closeStreams();

    GUID clsid_;
    Sink sink_;
    LONG refs_ = 1;
    LONG notifies_ = 0;
    PUNKNOWN miniport_ = NULL;
    PMINIPORTMIDI midi_ = NULL;
    PSERVICEGROUP group_ = NULL;
};

void closeStream(SimMidiStream* s) {
    {
        std::lock_guard<std::recursive_mutex> g(midiLock());
        auto& v = midiStreams();
        // Off the list before its state changes, so later service passes no longer find it.
        v.erase(std::remove(v.begin(), v.end(), s), v.end());
    }
    // Walks down one state at a time, the reverse of the climb in wdmSimMidiOpenStream.
    static constexpr KSSTATE kDown[] = {KSSTATE_PAUSE, KSSTATE_ACQUIRE, KSSTATE_STOP};
    for (KSSTATE k : kDown) s->stream->SetState(k);
    if (s->group) {
        // Mirrors the AddMember made at open. If the stream shares the port's group, the
        // membership belongs to the port, and removing it here would end service for the port's
        // other streams.
        if (s->group != s->port->group()) s->group->RemoveMember(s->port->sink());
        s->group->Release();
    }
    s->stream->Release();
    delete s;
}

void SimPort::closeStreams() {
    // The streams are collected first because closeStream erases from the shared list, which would
    // invalidate an iterator over it.
    std::vector<SimMidiStream*> mine;
    {
        std::lock_guard<std::recursive_mutex> g(midiLock());
        for (SimMidiStream* s : midiStreams())
            if (s->port == this) mine.push_back(s);
    }
    for (SimMidiStream* s : mine) closeStream(s);
}

// Render bytes that a stream did not take yet are offered again at each microframe.
void retryRenderStreams() {
    std::lock_guard<std::recursive_mutex> g(midiLock());
    // A copy is walked, so that a stream opened from within a miniport's Write does not invalidate
    // the loop.
    const std::vector<SimMidiStream*> now = midiStreams();
    for (SimMidiStream* s : now)
        if (!s->capture && !s->pending.empty()) serviceStream(s);
}

// State of one adapter device, made by PcAddAdapterDevice and freed by removeDevice. It owns a
// reference to power and to the port in each subdevice entry.
struct PcDevice {
    PCPFNSTARTDEVICE_PTR start;
    ULONG maxObjects;
    PDEVICE_OBJECT fdo;
    PDEVICE_OBJECT pdo;
    PDEVICE_OBJECT lower;
    PUNKNOWN power = NULL;
    // Devices start out as powered, so an initial request for D0 counts as no change and is not
    // passed on.
    DEVICE_POWER_STATE dstate = PowerDeviceD0;
    std::vector<WdmSimSubdevice> subdevices;
    std::vector<WdmSimConnection> connections;
};

// Protects the device map only. The contents of a PcDevice are not covered by it.
std::mutex& pcLock() {
    static std::mutex* m = new std::mutex;
    return *m;
}
std::map<PDEVICE_OBJECT, PcDevice*>& devices() {
    static auto* m = new std::map<PDEVICE_OBJECT, PcDevice*>;
    return *m;
}

// Gives null for a device object that has no entry. The result is valid until removeDevice runs
// for that device.
PcDevice* pcOf(PDEVICE_OBJECT fdo) {
    std::lock_guard<std::mutex> g(pcLock());
    auto it = devices().find(fdo);
    return it == devices().end() ? nullptr : it->second;
}

NTSTATUS complete(PIRP irp, NTSTATUS st) {
    irp->IoStatus.Status = st;
    IoCompleteRequest(irp, IO_NO_INCREMENT);
    // Returns the local value, because the request must not be read once it has been completed.
    return st;
}

std::u16string subdeviceName(PcDevice* d, PUNKNOWN port) {
    // Ports are matched by their IUnknown pointer. The name is looked up when a connection is
    // registered, so a port that is not registered by then is recorded as "?" and stays so.
    for (auto& s : d->subdevices)
        if (s.port == port) return s.name;
    return u"?";
}

void powerChange(PcDevice* d, DEVICE_POWER_STATE s) {
    // Repeated requests for the current state are dropped: D0, D3, D3, D0 leads to two
    // notifications, the first D3 and the last D0.
    if (s == d->dstate) return;
    // Recorded even when no power object is registered, so one registered later is not told about
    // earlier changes.
    d->dstate = s;
    if (!d->power) return;
    IAdapterPowerManagement* pm = NULL;
    if (NT_SUCCESS(
            d->power->QueryInterface(IID_IAdapterPowerManagement, reinterpret_cast<PVOID*>(&pm)))) {
        POWER_STATE ps;
        ps.DeviceState = s;
        pm->PowerChangeState(ps);
        pm->Release();
    }
}

void removeDevice(PcDevice* d) {
    // Gives back the reference taken in PcRegisterSubdevice. If it was the last one, the port
    // closes its streams and lets go of its miniport.
    for (auto& s : d->subdevices) static_cast<PUNKNOWN>(s.port)->Release();
    d->subdevices.clear();
    if (d->power) {
        PUNKNOWN p = d->power;
        // Cleared before the release, so code reached from the object's final release no longer
        // finds it through the device.
        d->power = NULL;
        p->Release();
    }
    {
        std::lock_guard<std::mutex> g(pcLock());
        // Taken off the map before the device object is deleted, so pcOf cannot match an address
        // that is in use for another device later.
        devices().erase(d->fdo);
    }
    IoDetachDevice(d->lower);
    IoDeleteDevice(d->fdo);
    delete d;
}

}  // namespace

NTSTATUS PcInitializeAdapterDriver(PDRIVER_OBJECT DriverObject, PUNICODE_STRING,
                                   PDRIVER_ADD_DEVICE AddDevice) {
    if (!DriverObject || !AddDevice) return STATUS_INVALID_PARAMETER;
    DriverObject->DriverExtension->AddDevice = AddDevice;
    // Every major function goes to PcDispatchIrp, so a driver that handles one itself has to
    // install its routine after this call.
    for (auto& f : DriverObject->MajorFunction) f = PcDispatchIrp;
    return STATUS_SUCCESS;
}

NTSTATUS PcAddAdapterDevice(PDRIVER_OBJECT DriverObject, PDEVICE_OBJECT PhysicalDeviceObject,
                            PCPFNSTARTDEVICE_PTR StartDevice, ULONG MaxObjects,
                            ULONG DeviceExtensionSize) {
    if (!DriverObject || !PhysicalDeviceObject || !StartDevice) return STATUS_INVALID_PARAMETER;
    // Zero asks for the default size, while a smaller nonzero size is refused because the start of
    // the extension is reserved for port-class.
    if (DeviceExtensionSize == 0) DeviceExtensionSize = PORT_CLASS_DEVICE_EXTENSION_SIZE;
    if (DeviceExtensionSize < PORT_CLASS_DEVICE_EXTENSION_SIZE) return STATUS_INVALID_PARAMETER;
    PDEVICE_OBJECT fdo;
    NTSTATUS st = IoCreateDevice(DriverObject, DeviceExtensionSize, NULL, FILE_DEVICE_KS,
                                 FILE_AUTOGENERATED_DEVICE_NAME, FALSE, &fdo);
    if (!NT_SUCCESS(st)) return st;
    auto* d = new PcDevice{};
    d->start = StartDevice;
    d->maxObjects = MaxObjects;
    d->fdo = fdo;
    d->pdo = PhysicalDeviceObject;
    d->lower = IoAttachDeviceToDeviceStack(fdo, PhysicalDeviceObject);
    // The first part of the extension is port-class's own.
    memcpy(fdo->DeviceExtension, &d, sizeof(d));
    fdo->Flags &= ~DO_DEVICE_INITIALIZING;
    std::lock_guard<std::mutex> g(pcLock());
    devices()[fdo] = d;
    return STATUS_SUCCESS;
}

NTSTATUS PcDispatchIrp(PDEVICE_OBJECT DeviceObject, PIRP Irp) {
    PcDevice* d = pcOf(DeviceObject);
    PIO_STACK_LOCATION sp = IoGetCurrentIrpStackLocation(Irp);
    if (!d) return complete(Irp, STATUS_INVALID_DEVICE_REQUEST);
    switch (sp->MajorFunction) {
    case IRP_MJ_CREATE:
    case IRP_MJ_CLOSE:
    case IRP_MJ_CLEANUP: Irp->IoStatus.Information = 0; return complete(Irp, STATUS_SUCCESS);
    case IRP_MJ_PNP:
        switch (sp->MinorFunction) {
        // The status of the adapter's start routine becomes the status of the request. No resource
        // list is passed, so the routine has to accept NULL.
        case IRP_MN_START_DEVICE: return complete(Irp, d->start(DeviceObject, Irp, NULL));
        case IRP_MN_REMOVE_DEVICE:
            complete(Irp, STATUS_SUCCESS);
            // This frees d and deletes the device object, so neither may be touched afterwards;
            // the request has been completed before it.
            removeDevice(d);
            return STATUS_SUCCESS;
        case IRP_MN_QUERY_INTERFACE:
            // The request goes down unchanged: skipping the stack location lets the lower device
            // see the same parameters, and completing it is left to that device.
            IoSkipCurrentIrpStackLocation(Irp);
            return IoCallDriver(d->lower, Irp);
        // Other minor requests, surprise removal among them, succeed without changing anything
        // here.
        default: return complete(Irp, STATUS_SUCCESS);
        }
    case IRP_MJ_POWER:
        if (sp->MinorFunction == IRP_MN_SET_POWER) {
            // A device request carries its D-state directly. A system request is translated:
            // PowerSystemWorking means D0, and any other state, such as PowerSystemSleeping3,
            // means D3.
            if (sp->Parameters.Power.Type == DevicePowerState)
                powerChange(d, sp->Parameters.Power.State.DeviceState);
            else
                powerChange(d, sp->Parameters.Power.State.SystemState == PowerSystemWorking
                                   ? PowerDeviceD0
                                   : PowerDeviceD3);
        }
        return complete(Irp, STATUS_SUCCESS);
    default: return complete(Irp, STATUS_INVALID_DEVICE_REQUEST);
    }
}

NTSTATUS PcNewPort(PPORT* OutPort, REFCLSID ClassId) {
    *OutPort = NULL;
    if (!(ClassId == CLSID_PortMidi || ClassId == CLSID_PortWaveCyclic ||
          ClassId == CLSID_PortTopology))
        return STATUS_INVALID_PARAMETER;
    // The new port's first reference goes to the caller. The pointer is the IPortMidi base
    // whatever the class, so the interface of another port kind must be obtained with
    // QueryInterface.
    auto* p = new SimPort(ClassId);
    *OutPort = static_cast<IPortMidi*>(p);
    return STATUS_SUCCESS;
}

NTSTATUS PcRegisterSubdevice(PDEVICE_OBJECT DeviceObject, PWSTR Name, PUNKNOWN Unknown) {
    PcDevice* d = pcOf(DeviceObject);
    if (!d || !Name || !Unknown) return STATUS_INVALID_PARAMETER;
    // The limit is the MaxObjects given to PcAddAdapterDevice: with 2, a third registration fails.
    if (d->subdevices.size() >= d->maxObjects) return STATUS_INSUFFICIENT_RESOURCES;
    PUNKNOWN port = NULL;
    if (!NT_SUCCESS(Unknown->QueryInterface(IID_IUnknown, reinterpret_cast<PVOID*>(&port))))
        return STATUS_INVALID_PARAMETER;
    // Unknown has to be a port made by PcNewPort, because the cast is not checked. The path
    // through IPortMidi matches the pointer that QueryInterface gives for IUnknown; casting
    // through another base would give a wrong address.
    auto* sim = static_cast<SimPort*>(static_cast<IPortMidi*>(port));
    // The reference from QueryInterface stays with the record until removeDevice.
    d->subdevices.push_back(WdmSimSubdevice{DeviceObject, Name, sim->clsid(), port});
    return STATUS_SUCCESS;
}

NTSTATUS PcRegisterPhysicalConnection(PDEVICE_OBJECT DeviceObject, PUNKNOWN FromUnknown,
                                      ULONG FromPin, PUNKNOWN ToUnknown, ULONG ToPin) {
    PcDevice* d = pcOf(DeviceObject);
    if (!d || !FromUnknown || !ToUnknown) return STATUS_INVALID_PARAMETER;
    PUNKNOWN from = NULL, to = NULL;
    // The pins' owners may be passed as any of their interfaces; asking for IUnknown gives the
    // pointer that the subdevice records hold.
    FromUnknown->QueryInterface(IID_IUnknown, reinterpret_cast<PVOID*>(&from));
    ToUnknown->QueryInterface(IID_IUnknown, reinterpret_cast<PVOID*>(&to));
    d->connections.push_back(
        WdmSimConnection{subdeviceName(d, from), FromPin, subdeviceName(d, to), ToPin});
    // The record keeps names and pin numbers but no pointers, so a connection does not keep a port
    // alive.
    if (from) from->Release();
    if (to) to->Release();
    return STATUS_SUCCESS;
}

NTSTATUS PcRegisterAdapterPowerManagement(PUNKNOWN Unknown, PVOID PvContext) {
    // PvContext has to be the functional device object that PcAddAdapterDevice created; other
    // addresses are refused.
    PcDevice* d = pcOf(static_cast<PDEVICE_OBJECT>(PvContext));
    if (!d || !Unknown) return STATUS_INVALID_PARAMETER;
    if (d->power) d->power->Release();
    d->power = Unknown;
    Unknown->AddRef();
    return STATUS_SUCCESS;
}

NTSTATUS PcNewServiceGroup(PSERVICEGROUP* OutServiceGroup, PUNKNOWN) {
    if (!OutServiceGroup) return STATUS_INVALID_PARAMETER;
    *OutServiceGroup = new SimServiceGroup;
    return STATUS_SUCCESS;
}

PVOID wdmSimMidiOpenStream(void* port, ULONG pin, bool capture, NTSTATUS* status) {
    static std::once_flag once;
    // The retry step is global and walks the streams of all ports, so it is registered once and
    // not per stream.
    std::call_once(once, [] { wdmRegisterBusStep(retryRenderStreams); });
    auto* p = static_cast<SimPort*>(static_cast<IPortMidi*>(static_cast<PUNKNOWN>(port)));
    *status = STATUS_INVALID_PARAMETER;
    // Needs a MIDI port whose Init has succeeded, as midi() is null until then.
    if (!p || !(p->clsid() == CLSID_PortMidi) || !p->midi()) return NULL;
    KSDATAFORMAT format{};
    format.FormatSize = sizeof(format);
    PMINIPORTMIDISTREAM stream = NULL;
    PSERVICEGROUP group = NULL;
    *status = p->midi()->NewStream(&stream, NULL, NonPagedPoolNx, pin, capture ? TRUE : FALSE,
                                   &format, &group);
    if (!NT_SUCCESS(*status)) {
        // A group returned along with a failure is still released.
        if (group) group->Release();
        return NULL;
    }
    auto* s = new SimMidiStream{p, stream, group, capture, {}, {}};
    // The port already belongs to its own group, and adding its sink again would serve it twice
    // per request. closeStream makes the same comparison to undo this.
    if (group && group != p->group()) group->AddMember(p->sink());
    static constexpr KSSTATE kUp[] = {KSSTATE_ACQUIRE, KSSTATE_PAUSE, KSSTATE_RUN};
    // Climbs one state at a time up to RUN.
    for (KSSTATE k : kUp) stream->SetState(k);
    std::lock_guard<std::recursive_mutex> g(midiLock());
    // Listed only once it is running, so a service pass does not meet a stream that is still being
    // set up.
    midiStreams().push_back(s);
    return s;
}

void wdmSimMidiWrite(PVOID stream, const std::vector<uint8_t>& bytes) {
    auto* s = static_cast<SimMidiStream*>(stream);
    std::lock_guard<std::recursive_mutex> g(midiLock());
    // New bytes go behind those still waiting, which keeps the MIDI data in order, and the whole
    // queue is offered at once.
    s->pending.insert(s->pending.end(), bytes.begin(), bytes.end());
    serviceStream(s);
}

size_t wdmSimMidiPendingBytes(PVOID stream) {
    std::lock_guard<std::recursive_mutex> g(midiLock());
    return static_cast<SimMidiStream*>(stream)->pending.size();
}

std::vector<uint8_t> wdmSimMidiTakeRead(PVOID stream) {
    std::lock_guard<std::recursive_mutex> g(midiLock());
    std::vector<uint8_t> out;
    // The swap empties the stream's buffer, so each captured byte is returned by one call only.
    out.swap(static_cast<SimMidiStream*>(stream)->read);
    return out;
}

// The stream pointer is dead after this and must not be used or closed again. Streams left open
// are closed when their port is released.
void wdmSimMidiCloseStream(PVOID stream) { closeStream(static_cast<SimMidiStream*>(stream)); }

std::vector<WdmSimSubdevice> wdmSimSubdevices(PDEVICE_OBJECT fdo) {
    PcDevice* d = pcOf(fdo);
    // The list is a copy, but its port pointers carry no references of their own; they stay good
    // as long as the device keeps its records. An unknown device gives an empty list.
    return d ? d->subdevices : std::vector<WdmSimSubdevice>{};
}
std::vector<WdmSimConnection> wdmSimConnections(PDEVICE_OBJECT fdo) {
    PcDevice* d = pcOf(fdo);
    return d ? d->connections : std::vector<WdmSimConnection>{};
}
bool wdmSimPowerManagementRegistered(PDEVICE_OBJECT fdo) {
    PcDevice* d = pcOf(fdo);
    return d && d->power;
}

// --- Driver loading and the plug-and-play sequences ------------------------------------
namespace {

NTSTATUS sendPnp(PDEVICE_OBJECT pdo, UCHAR major, UCHAR minor,
                 POWER_STATE_TYPE type = SystemPowerState, POWER_STATE state = POWER_STATE{}) {
    PDEVICE_OBJECT top = IoGetAttachedDeviceReference(pdo);
    KEVENT done;
    KeInitializeEvent(&done, NotificationEvent, FALSE);
    IO_STATUS_BLOCK iosb{};
    // Built as a device-control request to get completion through done and iosb; the stack
    // location is then cleared and rewritten as the wanted request.
    PIRP irp = IoBuildDeviceIoControlRequest(0, top, NULL, 0, NULL, 0, FALSE, &done, &iosb);
    if (!irp) return STATUS_INSUFFICIENT_RESOURCES;
    PIO_STACK_LOCATION sp = IoGetNextIrpStackLocation(irp);
    memset(sp, 0, sizeof(*sp));
    sp->MajorFunction = major;
    sp->MinorFunction = minor;
    sp->Parameters.Power.Type = type;
    sp->Parameters.Power.State = state;
    NTSTATUS st = IoCallDriver(top, irp);
    if (st == STATUS_PENDING) {
        // Both done and iosb live on this stack frame, so a pending request has to finish before
        // returning. The result is taken from iosb in either case.
        KeWaitForSingleObject(&done, Executive, KernelMode, FALSE, NULL);
        st = iosb.Status;
    } else {
        st = iosb.Status;
    }
    return st;
}

}  // namespace

PDRIVER_OBJECT wdmSimLoadDriver(DRIVER_INITIALIZE* entry, const std::u16string& service,
                                NTSTATUS* status) {
    auto* d = new DRIVER_OBJECT{};
    d->DriverExtension = new DRIVER_EXTENSION{};
    d->DriverExtension->DriverObject = d;
    static std::u16string* path = nullptr;
    path =
        new std::u16string(u"\\Registry\\Machine\\SYSTEM\\CurrentControlSet\\Services\\" + service);
    UNICODE_STRING reg;
    reg.Buffer = path->data();
    // Length counts bytes, not characters, and leaves out the terminator.
    reg.Length = static_cast<USHORT>(path->size() * sizeof(WCHAR));
    reg.MaximumLength = reg.Length;
    *status = entry(d, &reg);
    // The registry path lives just for the entry call, so a driver that needs it later has to copy
    // it. The driver object is returned even if entry failed, so callers must look at status.
    delete path;
    return d;
}

void wdmSimUnloadDriver(PDRIVER_OBJECT driver) {
    // The unload routine is optional. Devices are not removed here, so that has to be done
    // beforehand with wdmSimRemoveDevice.
    if (driver->DriverUnload) driver->DriverUnload(driver);
    delete driver->DriverExtension;
    delete driver;
}

PDEVICE_OBJECT wdmSimPlugUnit(PDRIVER_OBJECT driver, simusb::SimUsbUnit* unit, NTSTATUS* status) {
    PDEVICE_OBJECT pdo = wdmBusCreatePdo(unit);
    if (!pdo) {
        *status = STATUS_INSUFFICIENT_RESOURCES;
        return NULL;
    }
    *status = driver->DriverExtension->AddDevice(driver, pdo);
    // Returned even when AddDevice failed, so status decides. The device is only attached at this
    // point; wdmSimStartDevice starts it.
    return pdo;
}

NTSTATUS wdmSimStartDevice(PDEVICE_OBJECT pdo) {
    return sendPnp(pdo, IRP_MJ_PNP, IRP_MN_START_DEVICE);
}
NTSTATUS wdmSimSurpriseRemove(PDEVICE_OBJECT pdo) {
    return sendPnp(pdo, IRP_MJ_PNP, IRP_MN_SURPRISE_REMOVAL);
}
NTSTATUS wdmSimRemoveDevice(PDEVICE_OBJECT pdo) {
    NTSTATUS st = sendPnp(pdo, IRP_MJ_PNP, IRP_MN_REMOVE_DEVICE);
    // The physical device goes last, after the remove request has let the driver detach from it,
    // and it goes whatever status the driver returned.
    wdmBusDeletePdo(pdo);
    return st;
}
NTSTATUS wdmSimSetDevicePower(PDEVICE_OBJECT pdo, DEVICE_POWER_STATE state) {
    POWER_STATE ps;
    // POWER_STATE is a union, so the member filled in must match the type sent with it, which
    // PcDispatchIrp uses to choose the member it reads.
    ps.DeviceState = state;
    return sendPnp(pdo, IRP_MJ_POWER, IRP_MN_SET_POWER, DevicePowerState, ps);
}
NTSTATUS wdmSimSetSystemPower(PDEVICE_OBJECT pdo, SYSTEM_POWER_STATE state) {
    POWER_STATE ps;
    ps.SystemState = state;
    return sendPnp(pdo, IRP_MJ_POWER, IRP_MN_SET_POWER, SystemPowerState, ps);
}
NTSTATUS wdmSimShutdown(PDEVICE_OBJECT pdo) {
    PDEVICE_OBJECT top = IoGetAttachedDeviceReference(pdo);
    // Shutdown reaches just those devices that registered for it. PcDispatchIrp has no case for
    // it, so the driver must have installed its own routine.
    if (!wdmSimShutdownRegistered(top)) return STATUS_INVALID_DEVICE_REQUEST;
    return sendPnp(pdo, IRP_MJ_SHUTDOWN, 0);
}
