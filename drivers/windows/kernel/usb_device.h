// The USB device layer: synchronous URBs, configuration, pipes and bus queries.
#pragma once

// The USB headers build on the kernel's own, which come first.
#include <wdm.h>

#include <usbdi.h>

struct UsbPipe {
    USBD_PIPE_HANDLE handle;
    USHORT maxPacket;
    UCHAR endpoint;
    bool present;
    LONG references;  // users that keep the pipe selected while they stream
};

struct KxwmUsbDevice {
    PDEVICE_OBJECT lower;  // the bus's device object under ours
    bool configured;
    bool highSpeed;
    UsbPipe isoOut, isoIn, bulkOut, bulkIn;
};

NTSTATUS usbSubmitSync(KxwmUsbDevice* usb, PURB urb);
// Sends the URB on a driver-owned IRP; the completion routine runs on success, error
// and cancel. Returns the status of IoCallDriver.
NTSTATUS usbSubmitAsync(KxwmUsbDevice* usb, PIRP irp, PURB urb, PIO_COMPLETION_ROUTINE done,
                        PVOID context);
// Asks the bus for the speed and selects the configuration: at high speed with the audio
// and MIDI interfaces, at full speed with none (the device is then not configured).
NTSTATUS usbConfigure(KxwmUsbDevice* usb);
// Asks the bus driver whether the device runs at high speed.
bool usbQueryHighSpeed(KxwmUsbDevice* usb);
NTSTATUS usbResetPipe(KxwmUsbDevice* usb, UsbPipe* pipe);
NTSTATUS usbAbortPipe(KxwmUsbDevice* usb, UsbPipe* pipe);
void usbReferencePipe(UsbPipe* pipe);
void usbReleasePipe(UsbPipe* pipe);  // never below 0
ULONG usbFrameNumber(KxwmUsbDevice* usb);
NTSTATUS usbVendorRequest(KxwmUsbDevice* usb, USHORT value);
// The host controller's name into `name` (zeroed by the caller) of `length` bytes.
NTSTATUS usbControllerName(KxwmUsbDevice* usb, PUSB_HUB_NAME name, ULONG length);
