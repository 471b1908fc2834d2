// Internal USB control codes and the bus interface of the Windows kernel stand-in.
#pragma once

#include <wdm.h>

#define FILE_DEVICE_USB FILE_DEVICE_UNKNOWN
#define IOCTL_INTERNAL_USB_SUBMIT_URB CTL_CODE(FILE_DEVICE_USB, 0, METHOD_NEITHER, FILE_ANY_ACCESS)
#define IOCTL_INTERNAL_USB_GET_CONTROLLER_NAME \
    CTL_CODE(FILE_DEVICE_USB, 265, METHOD_BUFFERED, FILE_ANY_ACCESS)

// The controller-name record the bus driver fills.
typedef struct _USB_HUB_NAME {
    ULONG ActualLength;  // bytes of HubName
    WCHAR HubName[1];
} USB_HUB_NAME, *PUSB_HUB_NAME;

// Bus interface query (IRP_MN_QUERY_INTERFACE).
typedef BOOLEAN USB_BUSIFFN_IS_DEVICE_HIGH_SPEED(PVOID BusContext);
typedef USB_BUSIFFN_IS_DEVICE_HIGH_SPEED* PUSB_BUSIFFN_IS_DEVICE_HIGH_SPEED;
typedef struct _USB_BUS_INTERFACE_USBDI_V1 {
    USHORT Size;
    USHORT Version;
    PVOID BusContext;
    PINTERFACE_REFERENCE InterfaceReference;
    PINTERFACE_REFERENCE InterfaceDereference;
    PVOID GetUSBDIVersion;
    PVOID QueryBusTime;
    PVOID SubmitIsoOutUrb;
    PVOID QueryBusInformation;
    PUSB_BUSIFFN_IS_DEVICE_HIGH_SPEED IsDeviceHighSpeed;
} USB_BUS_INTERFACE_USBDI_V1, *PUSB_BUS_INTERFACE_USBDI_V1;
#define USB_BUSIF_USBDI_VERSION_1 0x0001
extern const GUID USB_BUS_INTERFACE_USBDI_GUID;
