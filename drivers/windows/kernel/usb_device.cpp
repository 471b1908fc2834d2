/*
 * Talks to the USB stack below the driver by sending it URBs and internal requests. usbConfigure
 * asks the bus for its speed, selects the configuration and records the pipes that later calls
 * use. Most requests go through callSync, which blocks until the lower driver is done and so needs
 * PASSIVE_LEVEL; the asynchronous submit hands a caller's IRP down and reports through its
 * completion routine. Pipe reference counts are changed with interlocked operations and need no
 * lock.
 */
#include "usb_device.h"

#include "kxwm_defs.h"

#include <string.h>
#include <usbbusif.h>
#include <usbdlib.h>

namespace {

// The event and the status block are on this stack, and the I/O manager writes to them when the
// IRP completes. The wait therefore has no timeout; returning early would let that write hit a
// dead frame.
NTSTATUS callSync(KxwmUsbDevice* usb, ULONG code, PVOID arg1, PVOID arg2) {
    KEVENT done;
    IO_STATUS_BLOCK iosb{};
    KeInitializeEvent(&done, NotificationEvent, FALSE);
    PIRP irp =
        IoBuildDeviceIoControlRequest(code, usb->lower, NULL, 0, NULL, 0, TRUE, &done, &iosb);
    if (!irp) return STATUS_INSUFFICIENT_RESOURCES;
    PIO_STACK_LOCATION sp = IoGetNextIrpStackLocation(irp);
    // The two arguments share a union with the fields of the device control request but do not
    // overlap its control code, so the code set by the builder survives.
    sp->Parameters.Others.Argument1 = arg1;
    sp->Parameters.Others.Argument2 = arg2;
    NTSTATUS st = IoCallDriver(usb->lower, irp);
    if (st == STATUS_PENDING) {
        KeWaitForSingleObject(&done, Executive, KernelMode, FALSE, NULL);
        st = iosb.Status;
    }
    return st;
}

void takePipe(UsbPipe* pipe, const USBD_PIPE_INFORMATION& info) {
    pipe->handle = info.PipeHandle;
    pipe->maxPacket = info.MaximumPacketSize;
    pipe->endpoint = info.EndpointAddress;
    pipe->present = true;
}

}  // namespace

NTSTATUS usbSubmitSync(KxwmUsbDevice* usb, PURB urb) {
    const NTSTATUS st = callSync(usb, IOCTL_INTERNAL_USB_SUBMIT_URB, urb, NULL);
    // The IRP can succeed while the URB inside it failed, so both results are checked and a bad
    // URB status becomes STATUS_UNSUCCESSFUL.
    if (NT_SUCCESS(st) && !USBD_SUCCESS(urb->UrbHeader.Status)) return STATUS_UNSUCCESSFUL;
    return st;
}

// The caller keeps the IRP and the URB alive until the completion routine has run. That routine is
// called on success, error and cancellation alike.
NTSTATUS usbSubmitAsync(KxwmUsbDevice* usb, PIRP irp, PURB urb, PIO_COMPLETION_ROUTINE done,
                        PVOID context) {
    PIO_STACK_LOCATION sp = IoGetNextIrpStackLocation(irp);
    sp->MajorFunction = IRP_MJ_INTERNAL_DEVICE_CONTROL;
    sp->Parameters.DeviceIoControl.IoControlCode = IOCTL_INTERNAL_USB_SUBMIT_URB;
    sp->Parameters.Others.Argument1 = urb;
    IoSetCompletionRoutine(irp, done, context, TRUE, TRUE, TRUE);
    return IoCallDriver(usb->lower, irp);
}

// Any failure answers false, which callers read as full speed. The request is built as a device
// control and then turned into a PnP query for the bus interface.
bool usbQueryHighSpeed(KxwmUsbDevice* usb) {
    bool highSpeed = false;
    USB_BUS_INTERFACE_USBDI_V1 bus{};
    {
        KEVENT done;
        IO_STATUS_BLOCK iosb{};
        KeInitializeEvent(&done, NotificationEvent, FALSE);
        PIRP irp =
            IoBuildDeviceIoControlRequest(0, usb->lower, NULL, 0, NULL, 0, FALSE, &done, &iosb);
        if (!irp) return false;
        PIO_STACK_LOCATION sp = IoGetNextIrpStackLocation(irp);
        sp->MajorFunction = IRP_MJ_PNP;
        sp->MinorFunction = IRP_MN_QUERY_INTERFACE;
        sp->Parameters.QueryInterface.InterfaceType = &USB_BUS_INTERFACE_USBDI_GUID;
        sp->Parameters.QueryInterface.Size = sizeof(bus);
        sp->Parameters.QueryInterface.Version = USB_BUSIF_USBDI_VERSION_1;
        sp->Parameters.QueryInterface.Interface = reinterpret_cast<PINTERFACE>(&bus);
        NTSTATUS st = IoCallDriver(usb->lower, irp);
        if (st == STATUS_PENDING) {
            KeWaitForSingleObject(&done, Executive, KernelMode, FALSE, NULL);
            st = iosb.Status;
        }
        if (NT_SUCCESS(st) && bus.IsDeviceHighSpeed) {
            highSpeed = bus.IsDeviceHighSpeed(bus.BusContext) != FALSE;
            // A successful query holds a reference on the interface, which is given back once the
            // speed is known.
            if (bus.InterfaceDereference) bus.InterfaceDereference(bus.BusContext);
        }
    }

    return highSpeed;
}

NTSTATUS usbConfigure(KxwmUsbDevice* usb) {
    usb->configured = false;
    usb->highSpeed = false;
    // Forgets the pipes of an earlier configuration, including their reference counts, so a
    // failure below leaves none marked present.
    usb->isoOut = usb->isoIn = usb->bulkOut = usb->bulkIn = UsbPipe{};

    usb->highSpeed = usbQueryHighSpeed(usb);

    // Audio out, audio in (alternate 1 each, one pipe) and MIDI (two pipes).
    const USHORT sizeOne = GET_USBD_INTERFACE_SIZE(1);
    const USHORT sizeTwo = GET_USBD_INTERFACE_SIZE(2);
    // At full speed no interfaces are listed. The request is still sent, but no pipe is taken and
    // configured stays false.
    const int count = usb->highSpeed ? 3 : 0;
    const USHORT total = static_cast<USHORT>(offsetof(struct _URB_SELECT_CONFIGURATION, Interface) +
                                             (count ? 2 * sizeOne + sizeTwo : 0));
    auto* urb =
        static_cast<PURB>(ExAllocatePoolWithTag(NonPagedPoolNx, total + sizeTwo, kKxwmPoolTag));
    if (!urb) return STATUS_INSUFFICIENT_RESOURCES;
    memset(urb, 0, total + sizeTwo);
    static USB_CONFIGURATION_DESCRIPTOR config = {9, 2, 9, 4, 1, 0, 0x80, 250};
    urb->UrbHeader.Length = total;
    urb->UrbHeader.Function = URB_FUNCTION_SELECT_CONFIGURATION;
    urb->UrbSelectConfiguration.ConfigurationDescriptor = &config;
    auto* p = reinterpret_cast<UCHAR*>(&urb->UrbSelectConfiguration.Interface);
    const UCHAR numbers[3] = {1, 2, 3}, alternates[3] = {1, 1, 0};
    for (int i = 0; i < count; ++i) {
        auto* info = reinterpret_cast<PUSBD_INTERFACE_INFORMATION>(p);
        info->Length = i == 2 ? sizeTwo : sizeOne;
        info->InterfaceNumber = numbers[i];
        info->AlternateSetting = alternates[i];
        // The interface records differ in size, so both loops step by the length stored in each
        // record.
        p += info->Length;
    }
    NTSTATUS st = usbSubmitSync(usb, urb);
    if (NT_SUCCESS(st) && count) {
        p = reinterpret_cast<UCHAR*>(&urb->UrbSelectConfiguration.Interface);
        for (int i = 0; i < count; ++i) {
            auto* info = reinterpret_cast<PUSBD_INTERFACE_INFORMATION>(p);
            // The count of pipes comes back from the USB stack; the second limit keeps the index
            // within the room reserved for this interface.
            for (ULONG k = 0; k < info->NumberOfPipes && k < (i == 2 ? 2u : 1u); ++k) {
                const USBD_PIPE_INFORMATION& pipe = info->Pipes[k];
                // The top bit of an endpoint address is set for transfers from the device to the
                // host.
                const bool in = (pipe.EndpointAddress & 0x80) != 0;
                if (pipe.PipeType == UsbdPipeTypeIsochronous)
                    takePipe(in ? &usb->isoIn : &usb->isoOut, pipe);
                else if (pipe.PipeType == UsbdPipeTypeBulk)
                    takePipe(in ? &usb->bulkIn : &usb->bulkOut, pipe);
            }
            p += info->Length;
        }
        usb->configured = true;
    }
    ExFreePoolWithTag(urb, kKxwmPoolTag);
    return st;
}

namespace {
NTSTATUS pipeRequest(KxwmUsbDevice* usb, UsbPipe* pipe, USHORT function) {
    if (!pipe->present) return STATUS_INVALID_PARAMETER;
    // The URB can live on the stack because usbSubmitSync returns only after the request has
    // finished.
    URB urb;
    memset(&urb, 0, sizeof(urb));
    urb.UrbHeader.Length = sizeof(struct _URB_PIPE_REQUEST);
    urb.UrbHeader.Function = function;
    urb.UrbPipeRequest.PipeHandle = pipe->handle;
    return usbSubmitSync(usb, &urb);
}
}  // namespace

NTSTATUS usbResetPipe(KxwmUsbDevice* usb, UsbPipe* pipe) {
    return pipeRequest(usb, pipe, URB_FUNCTION_SYNC_RESET_PIPE_AND_CLEAR_STALL);
}
NTSTATUS usbAbortPipe(KxwmUsbDevice* usb, UsbPipe* pipe) {
    return pipeRequest(usb, pipe, URB_FUNCTION_ABORT_PIPE);
}

void usbReferencePipe(UsbPipe* pipe) { InterlockedIncrement(&pipe->references); }
// Retries until its own decrement wins or the count is 0, so it never goes negative. If two
// callers release a count of 1, one changes it to 0; the other sees 0 and leaves.
void usbReleasePipe(UsbPipe* pipe) {
    LONG n = pipe->references;
    while (n > 0) {
        const LONG seen = InterlockedCompareExchange(&pipe->references, n - 1, n);
        if (seen == n) return;
        n = seen;
    }
}

// Returns 0 when the request fails.
ULONG usbFrameNumber(KxwmUsbDevice* usb) {
    URB urb;
    memset(&urb, 0, sizeof(urb));
    urb.UrbHeader.Length = sizeof(struct _URB_GET_CURRENT_FRAME_NUMBER);
    urb.UrbHeader.Function = URB_FUNCTION_GET_CURRENT_FRAME_NUMBER;
    return NT_SUCCESS(usbSubmitSync(usb, &urb)) ? urb.UrbGetCurrentFrameNumber.FrameNumber : 0;
}

// There is no data stage: the zeroed URB has no buffer and no length, so the value field carries
// the whole message.
NTSTATUS usbVendorRequest(KxwmUsbDevice* usb, USHORT value) {
    URB urb;
    memset(&urb, 0, sizeof(urb));
    urb.UrbHeader.Length = sizeof(struct _URB_CONTROL_VENDOR_OR_CLASS_REQUEST);
    urb.UrbHeader.Function = URB_FUNCTION_VENDOR_DEVICE;
    urb.UrbControlVendorClassRequest.TransferFlags = USBD_TRANSFER_DIRECTION_OUT;
    urb.UrbControlVendorClassRequest.Request = 2;
    urb.UrbControlVendorClassRequest.Value = value;
    urb.UrbControlVendorClassRequest.Index = 0;
    return usbSubmitSync(usb, &urb);
}

NTSTATUS usbControllerName(KxwmUsbDevice* usb, PUSB_HUB_NAME name, ULONG length) {
    // This request takes the length of the name buffer in its second argument, by value in a
    // pointer-sized slot.
    return callSync(usb, IOCTL_INTERNAL_USB_GET_CONTROLLER_NAME, name,
                    reinterpret_cast<PVOID>(static_cast<ULONG_PTR>(length)));
}
