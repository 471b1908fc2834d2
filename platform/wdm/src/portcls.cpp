// Port-class: adapter drivers and devices, ports, subdevice and connection records,
// power management, and the plug-and-play and power sequences that tests drive.
#include "wdm_internal.h"

#include <portcls.h>
#include <wdm_sim.h>

#include <string.h>

#include <map>
#include <vector>

// Identifiers of this stand-in; the system only compares them.
const GUID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const GUID IID_IPort = {0x6b3e1f01, 0x7c2a, 0x4d10, {0x9a, 0x11, 0x3e, 0x52, 0x01, 0x00, 0x00, 0x01}};
const GUID IID_IPortMidi = {0x6b3e1f01, 0x7c2a, 0x4d10, {0x9a, 0x11, 0x3e, 0x52, 0x01, 0x00, 0x00, 0x02}};
const GUID IID_IPortWaveCyclic = {0x6b3e1f01, 0x7c2a, 0x4d10, {0x9a, 0x11, 0x3e, 0x52, 0x01, 0x00, 0x00, 0x03}};
const GUID IID_IPortTopology = {0x6b3e1f01, 0x7c2a, 0x4d10, {0x9a, 0x11, 0x3e, 0x52, 0x01, 0x00, 0x00, 0x04}};
const GUID IID_IAdapterPowerManagement = {0x6b3e1f01, 0x7c2a, 0x4d10, {0x9a, 0x11, 0x3e, 0x52, 0x01, 0x00, 0x00, 0x05}};
const GUID IID_IMiniport = {0x6b3e1f01, 0x7c2a, 0x4d10, {0x9a, 0x11, 0x3e, 0x52, 0x01, 0x00, 0x00, 0x06}};
const GUID IID_IMiniportMidi = {0x6b3e1f01, 0x7c2a, 0x4d10, {0x9a, 0x11, 0x3e, 0x52, 0x01, 0x00, 0x00, 0x07}};
const GUID IID_IMiniportWaveCyclic = {0x6b3e1f01, 0x7c2a, 0x4d10, {0x9a, 0x11, 0x3e, 0x52, 0x01, 0x00, 0x00, 0x08}};
const GUID IID_IMiniportTopology = {0x6b3e1f01, 0x7c2a, 0x4d10, {0x9a, 0x11, 0x3e, 0x52, 0x01, 0x00, 0x00, 0x09}};
const GUID CLSID_PortMidi = {0x6b3e1f01, 0x7c2a, 0x4d10, {0x9a, 0x11, 0x3e, 0x52, 0x02, 0x00, 0x00, 0x01}};
const GUID CLSID_PortWaveCyclic = {0x6b3e1f01, 0x7c2a, 0x4d10, {0x9a, 0x11, 0x3e, 0x52, 0x02, 0x00, 0x00, 0x02}};
const GUID CLSID_PortTopology = {0x6b3e1f01, 0x7c2a, 0x4d10, {0x9a, 0x11, 0x3e, 0x52, 0x02, 0x00, 0x00, 0x03}};

namespace {

class SimPort final : public IPortMidi, public IPortWaveCyclic, public IPortTopology {
 public:
  explicit SimPort(const GUID& clsid) : clsid_(clsid) {}
  STDMETHODIMP QueryInterface(REFIID iid, PVOID* object) override {
    *object = NULL;
    if (iid == IID_IUnknown || iid == IID_IPort) *object = static_cast<IPortMidi*>(this);
    else if (iid == IID_IPortMidi && clsid_ == CLSID_PortMidi) *object = static_cast<IPortMidi*>(this);
    else if (iid == IID_IPortWaveCyclic && clsid_ == CLSID_PortWaveCyclic)
      *object = static_cast<IPortWaveCyclic*>(this);
    else if (iid == IID_IPortTopology && clsid_ == CLSID_PortTopology)
      *object = static_cast<IPortTopology*>(this);
    if (!*object) return STATUS_INVALID_PARAMETER;
    AddRef();
    return STATUS_SUCCESS;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
  STDMETHODIMP_(ULONG) Release() override {
    const LONG n = InterlockedDecrement(&refs_);
    if (n == 0) {
      if (miniport_) miniport_->Release();
      delete this;
    }
    return static_cast<ULONG>(n);
  }
  STDMETHODIMP Init(PDEVICE_OBJECT, PIRP, PUNKNOWN miniport, PUNKNOWN, PRESOURCELIST) override {
    if (!miniport || miniport_) return STATUS_INVALID_PARAMETER;
    miniport_ = miniport;
    miniport_->AddRef();
    return STATUS_SUCCESS;
  }
  STDMETHODIMP_(void) Notify(PSERVICEGROUP) override { InterlockedIncrement(&notifies_); }
  STDMETHODIMP_(void) RegisterServiceGroup(PSERVICEGROUP) override {}
  const GUID& clsid() const { return clsid_; }
  PUNKNOWN unknown() { return static_cast<IPortMidi*>(this); }

 private:
  GUID clsid_;
  LONG refs_ = 1;
  LONG notifies_ = 0;
  PUNKNOWN miniport_ = NULL;
};

struct PcDevice {
  PCPFNSTARTDEVICE_PTR start;
  ULONG maxObjects;
  PDEVICE_OBJECT fdo;
  PDEVICE_OBJECT pdo;
  PDEVICE_OBJECT lower;
  PUNKNOWN power = NULL;
  DEVICE_POWER_STATE dstate = PowerDeviceD0;
  std::vector<WdmSimSubdevice> subdevices;
  std::vector<WdmSimConnection> connections;
};

std::mutex& pcLock() {
  static std::mutex* m = new std::mutex;
  return *m;
}
std::map<PDEVICE_OBJECT, PcDevice*>& devices() {
  static auto* m = new std::map<PDEVICE_OBJECT, PcDevice*>;
  return *m;
}

PcDevice* pcOf(PDEVICE_OBJECT fdo) {
  std::lock_guard<std::mutex> g(pcLock());
  auto it = devices().find(fdo);
  return it == devices().end() ? nullptr : it->second;
}

NTSTATUS complete(PIRP irp, NTSTATUS st) {
  irp->IoStatus.Status = st;
  IoCompleteRequest(irp, IO_NO_INCREMENT);
  return st;
}

std::u16string subdeviceName(PcDevice* d, PUNKNOWN port) {
  for (auto& s : d->subdevices)
    if (s.port == port) return s.name;
  return u"?";
}

void powerChange(PcDevice* d, DEVICE_POWER_STATE s) {
  if (s == d->dstate) return;
  d->dstate = s;
  if (!d->power) return;
  IAdapterPowerManagement* pm = NULL;
  if (NT_SUCCESS(d->power->QueryInterface(IID_IAdapterPowerManagement, reinterpret_cast<PVOID*>(&pm)))) {
    POWER_STATE ps;
    ps.DeviceState = s;
    pm->PowerChangeState(ps);
    pm->Release();
  }
}

void removeDevice(PcDevice* d) {
  for (auto& s : d->subdevices) static_cast<PUNKNOWN>(s.port)->Release();
  d->subdevices.clear();
  if (d->power) {
    PUNKNOWN p = d->power;
    d->power = NULL;
    p->Release();
  }
  {
    std::lock_guard<std::mutex> g(pcLock());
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
  for (auto& f : DriverObject->MajorFunction) f = PcDispatchIrp;
  return STATUS_SUCCESS;
}

NTSTATUS PcAddAdapterDevice(PDRIVER_OBJECT DriverObject, PDEVICE_OBJECT PhysicalDeviceObject,
                            PCPFNSTARTDEVICE_PTR StartDevice, ULONG MaxObjects,
                            ULONG DeviceExtensionSize) {
  if (!DriverObject || !PhysicalDeviceObject || !StartDevice) return STATUS_INVALID_PARAMETER;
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
    case IRP_MJ_CLEANUP:
      Irp->IoStatus.Information = 0;
      return complete(Irp, STATUS_SUCCESS);
    case IRP_MJ_PNP:
      switch (sp->MinorFunction) {
        case IRP_MN_START_DEVICE:
          return complete(Irp, d->start(DeviceObject, Irp, NULL));
        case IRP_MN_REMOVE_DEVICE:
          complete(Irp, STATUS_SUCCESS);
          removeDevice(d);
          return STATUS_SUCCESS;
        case IRP_MN_QUERY_INTERFACE:
          IoSkipCurrentIrpStackLocation(Irp);
          return IoCallDriver(d->lower, Irp);
        default:
          return complete(Irp, STATUS_SUCCESS);
      }
    case IRP_MJ_POWER:
      if (sp->MinorFunction == IRP_MN_SET_POWER) {
        if (sp->Parameters.Power.Type == DevicePowerState)
          powerChange(d, sp->Parameters.Power.State.DeviceState);
        else
          powerChange(d, sp->Parameters.Power.State.SystemState == PowerSystemWorking
                             ? PowerDeviceD0
                             : PowerDeviceD3);
      }
      return complete(Irp, STATUS_SUCCESS);
    default:
      return complete(Irp, STATUS_INVALID_DEVICE_REQUEST);
  }
}

NTSTATUS PcNewPort(PPORT* OutPort, REFCLSID ClassId) {
  *OutPort = NULL;
  if (!(ClassId == CLSID_PortMidi || ClassId == CLSID_PortWaveCyclic || ClassId == CLSID_PortTopology))
    return STATUS_INVALID_PARAMETER;
  auto* p = new SimPort(ClassId);
  *OutPort = static_cast<IPortMidi*>(p);
  return STATUS_SUCCESS;
}

NTSTATUS PcRegisterSubdevice(PDEVICE_OBJECT DeviceObject, PCWSTR Name, PUNKNOWN Unknown) {
  PcDevice* d = pcOf(DeviceObject);
  if (!d || !Name || !Unknown) return STATUS_INVALID_PARAMETER;
  if (d->subdevices.size() >= d->maxObjects) return STATUS_INSUFFICIENT_RESOURCES;
  PUNKNOWN port = NULL;
  if (!NT_SUCCESS(Unknown->QueryInterface(IID_IUnknown, reinterpret_cast<PVOID*>(&port))))
    return STATUS_INVALID_PARAMETER;
  auto* sim = static_cast<SimPort*>(static_cast<IPortMidi*>(port));
  d->subdevices.push_back(WdmSimSubdevice{DeviceObject, Name, sim->clsid(), port});
  return STATUS_SUCCESS;
}

NTSTATUS PcRegisterPhysicalConnection(PDEVICE_OBJECT DeviceObject, PUNKNOWN FromUnknown,
                                      ULONG FromPin, PUNKNOWN ToUnknown, ULONG ToPin) {
  PcDevice* d = pcOf(DeviceObject);
  if (!d || !FromUnknown || !ToUnknown) return STATUS_INVALID_PARAMETER;
  PUNKNOWN from = NULL, to = NULL;
  FromUnknown->QueryInterface(IID_IUnknown, reinterpret_cast<PVOID*>(&from));
  ToUnknown->QueryInterface(IID_IUnknown, reinterpret_cast<PVOID*>(&to));
  d->connections.push_back(WdmSimConnection{subdeviceName(d, from), FromPin, subdeviceName(d, to), ToPin});
  if (from) from->Release();
  if (to) to->Release();
  return STATUS_SUCCESS;
}

NTSTATUS PcRegisterAdapterPowerManagement(PUNKNOWN Unknown, PVOID PvContext) {
  PcDevice* d = pcOf(static_cast<PDEVICE_OBJECT>(PvContext));
  if (!d || !Unknown) return STATUS_INVALID_PARAMETER;
  if (d->power) d->power->Release();
  d->power = Unknown;
  Unknown->AddRef();
  return STATUS_SUCCESS;
}

std::vector<WdmSimSubdevice> wdmSimSubdevices(PDEVICE_OBJECT fdo) {
  PcDevice* d = pcOf(fdo);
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

NTSTATUS sendPnp(PDEVICE_OBJECT pdo, UCHAR major, UCHAR minor, POWER_STATE_TYPE type = SystemPowerState,
                 POWER_STATE state = POWER_STATE{}) {
  PDEVICE_OBJECT top = IoGetAttachedDeviceReference(pdo);
  KEVENT done;
  KeInitializeEvent(&done, NotificationEvent, FALSE);
  IO_STATUS_BLOCK iosb{};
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
  path = new std::u16string(u"\\Registry\\Machine\\SYSTEM\\CurrentControlSet\\Services\\" + service);
  UNICODE_STRING reg;
  reg.Buffer = path->data();
  reg.Length = static_cast<USHORT>(path->size() * sizeof(WCHAR));
  reg.MaximumLength = reg.Length;
  *status = entry(d, &reg);
  delete path;
  return d;
}

void wdmSimUnloadDriver(PDRIVER_OBJECT driver) {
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
  return pdo;
}

NTSTATUS wdmSimStartDevice(PDEVICE_OBJECT pdo) { return sendPnp(pdo, IRP_MJ_PNP, IRP_MN_START_DEVICE); }
NTSTATUS wdmSimSurpriseRemove(PDEVICE_OBJECT pdo) {
  return sendPnp(pdo, IRP_MJ_PNP, IRP_MN_SURPRISE_REMOVAL);
}
NTSTATUS wdmSimRemoveDevice(PDEVICE_OBJECT pdo) {
  NTSTATUS st = sendPnp(pdo, IRP_MJ_PNP, IRP_MN_REMOVE_DEVICE);
  wdmBusDeletePdo(pdo);
  return st;
}
NTSTATUS wdmSimSetDevicePower(PDEVICE_OBJECT pdo, DEVICE_POWER_STATE state) {
  POWER_STATE ps;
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
  if (!wdmSimShutdownRegistered(top)) return STATUS_INVALID_DEVICE_REQUEST;
  return sendPnp(pdo, IRP_MJ_SHUTDOWN, 0);
}
