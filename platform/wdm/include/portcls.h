// Port-class audio framework of the Windows kernel stand-in: kernel COM interfaces,
// adapter and subdevice registration, physical connections and power management.
#pragma once

#include <ks.h>
#include <wdm.h>

// Declares the COM-style contract between an audio adapter driver and the port framework. A driver
// registers through PcInitializeAdapterDriver, adds its device with a start callback, and in that
// callback creates a port, binds a miniport to it with Init and registers the pair as a subdevice.
// The port then calls the miniport for streams and service, and service groups carry notifications
// between them. Methods built with STDMETHOD return NTSTATUS, so NT_SUCCESS is the test for their
// result.
#define STDMETHOD(m) virtual NTSTATUS STDMETHODCALLTYPE m
#define STDMETHOD_(t, m) virtual t STDMETHODCALLTYPE m
#define STDMETHODIMP NTSTATUS STDMETHODCALLTYPE
#define STDMETHODIMP_(t) t STDMETHODCALLTYPE

// Lifetime is by reference count: a pointer obtained through QueryInterface carries a reference
// that its holder gives back with Release. There is no virtual destructor, so an object must be
// deleted as its concrete class and not through an interface pointer.
struct IUnknown {
    STDMETHOD(QueryInterface)(REFIID iid, PVOID* object) = 0;
    STDMETHOD_(ULONG, AddRef)() = 0;
    STDMETHOD_(ULONG, Release)() = 0;
};
typedef IUnknown* PUNKNOWN;

struct IResourceList : IUnknown {};
typedef IResourceList* PRESOURCELIST;
struct IServiceSink : IUnknown {
    STDMETHOD_(void, RequestService)() = 0;
};
typedef IServiceSink* PSERVICESINK;
// A group is itself a sink, so it can be passed wherever a PSERVICESINK is wanted, including as a
// member of another group.
struct IServiceGroup : IServiceSink {
    STDMETHOD(AddMember)(PSERVICESINK ServiceSink) = 0;
    STDMETHOD_(void, RemoveMember)(PSERVICESINK ServiceSink) = 0;
    STDMETHOD_(void, SupportDelayedService)() = 0;
    STDMETHOD_(void, RequestDelayedService)(ULONGLONG ullDelay) = 0;
    STDMETHOD_(void, CancelDelayedService)() = 0;
};
typedef IServiceGroup* PSERVICEGROUP;

struct IPort : IUnknown {
    // The miniport and adapter arrive as plain IUnknown pointers, so a port has to query them for
    // the interface it needs before use.
    STDMETHOD(Init)
    (PDEVICE_OBJECT DeviceObject, PIRP Irp, PUNKNOWN UnknownMiniport, PUNKNOWN UnknownAdapter,
     PRESOURCELIST ResourceList) = 0;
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

// Filter descriptors; the pin, node and automation tables are not modelled.
struct PCAUTOMATION_TABLE;
struct PCPIN_DESCRIPTOR;
struct PCNODE_DESCRIPTOR;
struct PCCONNECTION_DESCRIPTOR;
typedef struct {
    ULONG Version;
    const PCAUTOMATION_TABLE* AutomationTable;
    // PinSize, like NodeSize below, is the byte stride of its table. Step through the entries by
    // it, since the entry types are incomplete here and sizeof cannot be applied to them.
    ULONG PinSize;
    ULONG PinCount;
    const PCPIN_DESCRIPTOR* Pins;
    ULONG NodeSize;
    ULONG NodeCount;
    const PCNODE_DESCRIPTOR* Nodes;
    ULONG ConnectionCount;
    const PCCONNECTION_DESCRIPTOR* Connections;
    ULONG CategoryCount;
    const GUID* Categories;
} PCFILTER_DESCRIPTOR, *PPCFILTER_DESCRIPTOR;

struct IMiniport : IUnknown {
    // Hands back a pointer to the descriptor rather than filling one in, so the descriptor has to
    // stay valid after the call returns.
    STDMETHOD(GetDescription)(PPCFILTER_DESCRIPTOR* Description) = 0;
    STDMETHOD(DataRangeIntersection)
    (ULONG PinId, PKSDATARANGE DataRange, PKSDATARANGE MatchingDataRange, ULONG OutputBufferLength,
     PVOID ResultantFormat, PULONG ResultantFormatLength) = 0;
};
typedef IMiniport* PMINIPORT;
struct IMiniportMidiStream : IUnknown {
    STDMETHOD(SetFormat)(PKSDATAFORMAT DataFormat) = 0;
    STDMETHOD(SetState)(KSSTATE State) = 0;
    // The byte count comes back through the last argument, apart from the status, so a successful
    // call may still have moved fewer bytes than asked.
    STDMETHOD(Read)(PVOID BufferAddress, ULONG BufferLength, PULONG BytesRead) = 0;
    STDMETHOD(Write)(PVOID BufferAddress, ULONG BytesToWrite, PULONG BytesWritten) = 0;
};
typedef IMiniportMidiStream* PMINIPORTMIDISTREAM;
struct IMiniportMidi : IMiniport {
    STDMETHOD(Init)
    (PUNKNOWN UnknownAdapter, PRESOURCELIST ResourceList, PPORTMIDI Port,
     PSERVICEGROUP* ServiceGroup) = 0;
    STDMETHOD_(void, Service)() = 0;
    // Capture selects the direction of the stream. Stream and ServiceGroup are both outputs, next
    // to the returned status.
    STDMETHOD(NewStream)
    (PMINIPORTMIDISTREAM* Stream, PUNKNOWN OuterUnknown, POOL_TYPE PoolType, ULONG Pin,
     BOOLEAN Capture, PKSDATAFORMAT DataFormat, PSERVICEGROUP* ServiceGroup) = 0;
};
typedef IMiniportMidi* PMINIPORTMIDI;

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
extern const GUID IID_IMiniportMidiStream;
extern const GUID IID_IServiceSink;
extern const GUID IID_IServiceGroup;
extern const GUID IID_IMiniportWaveCyclic;
extern const GUID IID_IMiniportTopology;
extern const GUID CLSID_PortMidi;
extern const GUID CLSID_PortWaveCyclic;
extern const GUID CLSID_PortTopology;

// Space at the front of the device extension that belongs to the framework, 512 bytes with 8-byte
// pointers. A driver with 32 bytes of its own asks for 544 and keeps its data after the first 512.
#define PORT_CLASS_DEVICE_EXTENSION_SIZE (64 * sizeof(ULONG_PTR))

// This is a function type, usable to declare the callback itself; PCPFNSTARTDEVICE_PTR is the
// pointer that PcAddAdapterDevice takes.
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
NTSTATUS PcRegisterSubdevice(PDEVICE_OBJECT DeviceObject, PWSTR Name, PUNKNOWN Unknown);
// Pins are numbered within their own filter, so FromPin is read against FromUnknown and ToPin
// against ToUnknown.
NTSTATUS PcRegisterPhysicalConnection(PDEVICE_OBJECT DeviceObject, PUNKNOWN FromUnknown,
                                      ULONG FromPin, PUNKNOWN ToUnknown, ULONG ToPin);
NTSTATUS PcRegisterAdapterPowerManagement(PUNKNOWN Unknown, PVOID PvContext);
NTSTATUS PcNewServiceGroup(PSERVICEGROUP* OutServiceGroup, PUNKNOWN OuterUnknown);
