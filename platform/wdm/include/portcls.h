// Port-class audio framework of the Windows kernel stand-in: kernel COM interfaces,
// adapter and subdevice registration, physical connections and power management.
#pragma once

#include <wdm.h>

#define STDMETHOD(m) virtual NTSTATUS STDMETHODCALLTYPE m
#define STDMETHOD_(t, m) virtual t STDMETHODCALLTYPE m
#define STDMETHODIMP NTSTATUS STDMETHODCALLTYPE
#define STDMETHODIMP_(t) t STDMETHODCALLTYPE

struct IUnknown {
  STDMETHOD(QueryInterface)(REFIID iid, PVOID* object) = 0;
  STDMETHOD_(ULONG, AddRef)() = 0;
  STDMETHOD_(ULONG, Release)() = 0;
};
typedef IUnknown* PUNKNOWN;

struct IResourceList : IUnknown {};
typedef IResourceList* PRESOURCELIST;
struct IServiceGroup : IUnknown {};
typedef IServiceGroup* PSERVICEGROUP;

struct IPort : IUnknown {
  STDMETHOD(Init)(PDEVICE_OBJECT DeviceObject, PIRP Irp, PUNKNOWN UnknownMiniport,
                  PUNKNOWN UnknownAdapter, PRESOURCELIST ResourceList) = 0;
};
typedef IPort* PPORT;
struct IPortMidi : IPort {
  STDMETHOD_(void, Notify)(PSERVICEGROUP ServiceGroup) = 0;
  STDMETHOD_(void, RegisterServiceGroup)(PSERVICEGROUP ServiceGroup) = 0;
};
typedef IPortMidi* PPORTMIDI;
struct IPortWaveCyclic : IPort {
  STDMETHOD_(void, Notify)(PSERVICEGROUP ServiceGroup) = 0;
};
typedef IPortWaveCyclic* PPORTWAVECYCLIC;
struct IPortTopology : IPort {};
typedef IPortTopology* PPORTTOPOLOGY;

struct IAdapterPowerManagement : IUnknown {
  STDMETHOD_(void, PowerChangeState)(POWER_STATE NewState) = 0;
  STDMETHOD(QueryPowerChangeState)(POWER_STATE NewStateQuery) = 0;
  STDMETHOD(QueryDeviceCapabilities)(PDEVICE_CAPABILITIES PowerDeviceCaps) = 0;
};
typedef IAdapterPowerManagement* PADAPTERPOWERMANAGEMENT;

extern const GUID IID_IUnknown;
extern const GUID IID_IPort;
extern const GUID IID_IPortMidi;
extern const GUID IID_IPortWaveCyclic;
extern const GUID IID_IPortTopology;
extern const GUID IID_IAdapterPowerManagement;
extern const GUID IID_IMiniport;
extern const GUID IID_IMiniportMidi;
extern const GUID IID_IMiniportWaveCyclic;
extern const GUID IID_IMiniportTopology;
extern const GUID CLSID_PortMidi;
extern const GUID CLSID_PortWaveCyclic;
extern const GUID CLSID_PortTopology;

#define PORT_CLASS_DEVICE_EXTENSION_SIZE (64 * sizeof(ULONG_PTR))

typedef NTSTATUS PCPFNSTARTDEVICE(PDEVICE_OBJECT DeviceObject, PIRP Irp,
                                  PRESOURCELIST ResourceList);
typedef PCPFNSTARTDEVICE* PCPFNSTARTDEVICE_PTR;

NTSTATUS PcInitializeAdapterDriver(PDRIVER_OBJECT DriverObject, PUNICODE_STRING RegistryPathName,
                                   PDRIVER_ADD_DEVICE AddDevice);
NTSTATUS PcAddAdapterDevice(PDRIVER_OBJECT DriverObject, PDEVICE_OBJECT PhysicalDeviceObject,
                            PCPFNSTARTDEVICE_PTR StartDevice, ULONG MaxObjects,
                            ULONG DeviceExtensionSize);
NTSTATUS PcDispatchIrp(PDEVICE_OBJECT DeviceObject, PIRP Irp);
NTSTATUS PcNewPort(PPORT* OutPort, REFCLSID ClassId);
NTSTATUS PcRegisterSubdevice(PDEVICE_OBJECT DeviceObject, PCWSTR Name, PUNKNOWN Unknown);
NTSTATUS PcRegisterPhysicalConnection(PDEVICE_OBJECT DeviceObject, PUNKNOWN FromUnknown,
                                      ULONG FromPin, PUNKNOWN ToUnknown, ULONG ToPin);
NTSTATUS PcRegisterAdapterPowerManagement(PUNKNOWN Unknown, PVOID PvContext);
