// The USB bus: physical device objects of simulated units, URBs to them, isochronous
// transfers scheduled on the controllers' microframe clock.
#include "wdm_internal.h"

#include <usbdi.h>
#include <wdm_sim.h>

#include <usb_unit.h>

#include <string.h>

#include <algorithm>
#include <list>
#include <map>
#include <set>
#include <vector>

// Simulates a USB bus driver: each physical device object stands for one simulated unit and takes
// USB request blocks through busDispatch. submitUrb answers configuration, vendor and pipe
// requests at once and queues bulk and isochronous transfers on the unit's pending list. busStep,
// registered as the per-microframe work, ticks the controllers, moves the data and completes what
// has finished. One recursive lock guards the device map and the pending lists, and a queued
// request is completed by the side that takes its cancel routine away. wdmBusCreatePdo has to run
// first, since it fills the dispatch table and registers busStep.
const GUID USB_BUS_INTERFACE_USBDI_GUID = {
    0xb1a96a13, 0x3de0, 0x4574, {0x9b, 0x01, 0xc0, 0x8f, 0xea, 0xb3, 0x18, 0xd6}};

namespace {

// A queued transfer. The IRP and URB belong to the submitter and stay valid only until the IRP is
// completed, so an entry leaves the list before its IRP is finished.
struct Pending {
    PIRP irp;
    PURB urb;
    uint8_t ep;
    // Absolute controller microframe of packet 0; bulk transfers leave it at 0 and ignore it.
    uint64_t startMicro = 0;
    uint32_t interval = 1;  // microframes per packet
    // Set when the last packet was moved but the unit is told to lose completions. The entry then
    // stays queued until it is cancelled, aborted or the unit goes away.
    bool lost = false;
};

struct BusPdo {
    PDEVICE_OBJECT pdo;
    // Not owned: deleting the BusPdo leaves the unit alone, so the unit must outlive its entry in
    // pdos().
    simusb::SimUsbUnit* unit;
    std::u16string driverKey;
    // The endpoints of the selected interfaces, by address, with the type their
    // descriptors give: transfers are routed by it.
    std::map<uint8_t, simusb::EndpointType> openEndpoints;
    // Per endpoint, the first microframe after the last scheduled isochronous transfer. A missing
    // entry means the stream is starting afresh, which adds the unit's start delay.
    std::map<uint8_t, uint64_t> nextMicro;
    std::list<Pending> pending;
};

// Recursive because IRPs are also completed while it is held, and a completion routine may submit
// its next URB on the same thread. The mutex is never freed, so it stays usable during static
// destruction.
std::recursive_mutex& busLock() {
    static auto* m = new std::recursive_mutex;
    return *m;
}
std::map<PDEVICE_OBJECT, BusPdo*>& pdos() {
    static auto* m = new std::map<PDEVICE_OBJECT, BusPdo*>;
    return *m;
}
DRIVER_OBJECT gBusDriver;
DRIVER_EXTENSION gBusDriverExt;
// Counts created units and is never decremented, so deleting a unit does not free its number for
// the next driver key.
int gUnitCount = 0;

BusPdo* pdoOf(PDEVICE_OBJECT d) {
    auto it = pdos().find(d);
    return it == pdos().end() ? nullptr : it->second;
}

// Encodes the endpoint address in the handle, so no table is needed: 0x81 becomes 0x5081, and
// pipeEp subtracts the base again. The base also keeps the handle for address 0 from being null.
USBD_PIPE_HANDLE pipeHandle(uint8_t ep) {
    return reinterpret_cast<USBD_PIPE_HANDLE>(uintptr_t{0x5000} + ep);
}
bool isIn(uint8_t ep) { return (ep & 0x80) != 0; }

// Checks only the numeric range and leaves *ep unset on failure. Whether the endpoint is open is a
// separate test against openEndpoints.
bool pipeEp(USBD_PIPE_HANDLE h, uint8_t* ep) {
    const uintptr_t v = reinterpret_cast<uintptr_t>(h);
    if (v < 0x5000 || v > 0x50FF) return false;
    *ep = static_cast<uint8_t>(v - 0x5000);
    return true;
}

bool openOfType(const BusPdo* b, uint8_t ep, simusb::EndpointType type) {
    auto it = b->openEndpoints.find(ep);
    return it != b->openEndpoints.end() && it->second == type;
}

// Both statuses are written before IoCompleteRequest, because the IRP and URB may be freed or
// reused by the completion routine. For the same reason the result is returned from st and not
// read back from the IRP. Requests without a URB pass null, and us is then ignored.
NTSTATUS finish(PIRP irp, PURB urb, USBD_STATUS us, NTSTATUS st) {
    if (urb) urb->UrbHeader.Status = us;
    irp->IoStatus.Status = st;
    IoCompleteRequest(irp, IO_NO_INCREMENT);
    return st;
}

// Runs with the system cancel spin lock held and releases it before waiting for busLock. The entry
// is looked up by IRP because the list may have changed in the meantime, and completion happens
// after busLock is dropped.
void busCancel(PDEVICE_OBJECT dev, PIRP irp) {
    IoReleaseCancelSpinLock(irp->CancelIrql);
    PURB urb = nullptr;
    {
        std::lock_guard<std::recursive_mutex> g(busLock());
        BusPdo* b = pdoOf(dev);
        if (b)
            for (auto it = b->pending.begin(); it != b->pending.end(); ++it)
                if (it->irp == irp) {
                    urb = it->urb;
                    b->pending.erase(it);
                    break;
                }
    }
    if (urb) finish(irp, urb, USBD_STATUS_CANCELED, STATUS_CANCELLED);
}

// Expects busLock to be held. The IRP is marked pending first, so STATUS_PENDING is the right
// answer even if it is cancelled before this returns.
NTSTATUS queue(BusPdo* b, PIRP irp, const Pending& p) {
    IoMarkIrpPending(irp);
    b->pending.push_back(p);
    IoSetCancelRoutine(irp, busCancel);
    // Covers a cancel that came before the routine was set. A non-null return means busCancel has
    // not been started, so the IRP is finished here; the lock guarantees that the last entry is
    // still the one just pushed. On null, busCancel is already under way and will remove the entry
    // itself.
    if (irp->Cancel && IoSetCancelRoutine(irp, NULL)) {
        b->pending.pop_back();
        finish(irp, p.urb, USBD_STATUS_CANCELED, STATUS_CANCELLED);
    }
    return STATUS_PENDING;
}

// Moves the endpoint's transfers to out without completing them, since a completion routine could
// resubmit and change the list during the walk. Entries whose cancel routine is already taken are
// left for busCancel.
void abortPipe(BusPdo* b, uint8_t ep, std::vector<Pending>* out) {
    for (auto it = b->pending.begin(); it != b->pending.end();) {
        if (it->ep == ep && IoSetCancelRoutine(it->irp, NULL)) {
            out->push_back(*it);
            it = b->pending.erase(it);
        } else {
            ++it;
        }
    }
    // Forgetting the schedule makes the next ASAP transfer start like the first one, start delay
    // included.
    b->nextMicro.erase(ep);
}

void completeAll(std::vector<Pending>& list, USBD_STATUS us, NTSTATUS st) {
    for (Pending& p : list) finish(p.irp, p.urb, us, st);
    list.clear();
}

// Called with busLock held. Each path either completes the IRP through finish or hands it to
// queue, so the caller must not touch the IRP or URB afterwards.
NTSTATUS submitUrb(BusPdo* b, PIRP irp, PURB urb) {
    simusb::SimUsbUnit* u = b->unit;
    if (!urb) return finish(irp, urb, USBD_STATUS_INVALID_PARAMETER, STATUS_INVALID_PARAMETER);
    if (u->removed) return finish(irp, urb, USBD_STATUS_DEVICE_GONE, STATUS_DEVICE_NOT_CONNECTED);
    const uint64_t now = u->controller()->microframe();
    switch (urb->UrbHeader.Function) {
    case URB_FUNCTION_SELECT_CONFIGURATION: {
        auto& sel = urb->UrbSelectConfiguration;
        b->openEndpoints.clear();
        // A null descriptor means unconfigure: the endpoints were just closed and there is nothing
        // more to fill in.
        if (!sel.ConfigurationDescriptor)
            return finish(irp, urb, USBD_STATUS_SUCCESS, STATUS_SUCCESS);
        sel.ConfigurationHandle = reinterpret_cast<USBD_CONFIGURATION_HANDLE>(uintptr_t{0xC0F1});
        // The interface blocks lie back to back and vary in size, so the walk advances by each
        // block's own Length. The loop condition makes sure the fixed part fits in the URB before
        // Length is read.
        auto* p = reinterpret_cast<UCHAR*>(&sel.Interface);
        auto* end = reinterpret_cast<UCHAR*>(urb) + urb->UrbHeader.Length;
        while (p + offsetof(USBD_INTERFACE_INFORMATION, Pipes) <= end) {
            auto* info = reinterpret_cast<PUSBD_INTERFACE_INFORMATION>(p);
            // Keeps the block inside the URB; the minimum size also rules out a zero Length, which
            // would loop forever.
            if (info->Length < sizeof(USBD_INTERFACE_INFORMATION) || p + info->Length > end) break;
            std::vector<simusb::Endpoint> eps;
            // Number of pipe entries the caller left space for. A block with room for two pipes is
            // refused if the chosen alternate setting has three endpoints, since filling it would
            // run past the block.
            const size_t room = (info->Length - offsetof(USBD_INTERFACE_INFORMATION, Pipes)) /
                                sizeof(USBD_PIPE_INFORMATION);
            if (!u->endpoints(info->InterfaceNumber, info->AlternateSetting, &eps) ||
                eps.size() > room)
                return finish(irp, urb, USBD_STATUS_INVALID_PARAMETER, STATUS_INVALID_PARAMETER);
            info->InterfaceHandle =
                reinterpret_cast<USBD_INTERFACE_HANDLE>(uintptr_t{0x1F00} + info->InterfaceNumber);
            info->NumberOfPipes = static_cast<ULONG>(eps.size());
            for (size_t i = 0; i < eps.size(); ++i) {
                USBD_PIPE_INFORMATION& pi = info->Pipes[i];
                pi.EndpointAddress = eps[i].address;
                pi.MaximumPacketSize = eps[i].maxPacket;
                // Anything that is not isochronous is reported as bulk, while openEndpoints keeps
                // the type the unit gave.
                pi.PipeType = eps[i].type == simusb::EndpointType::Isochronous
                                  ? UsbdPipeTypeIsochronous
                                  : UsbdPipeTypeBulk;
                pi.Interval = 1;
                pi.PipeHandle = pipeHandle(eps[i].address);
                b->openEndpoints[eps[i].address] = eps[i].type;
            }
            p += info->Length;
        }
        return finish(irp, urb, USBD_STATUS_SUCCESS, STATUS_SUCCESS);
    }
    case URB_FUNCTION_GET_CURRENT_FRAME_NUMBER:
        urb->UrbGetCurrentFrameNumber.FrameNumber = u->frameNumber();
        return finish(irp, urb, USBD_STATUS_SUCCESS, STATUS_SUCCESS);
    case URB_FUNCTION_VENDOR_DEVICE: {
        // Only request, value and index reach the unit; the URB's transfer buffer is not used and
        // the answer is success in every case.
        auto& v = urb->UrbControlVendorClassRequest;
        u->vendorRequest(v.Request, v.Value, v.Index);
        return finish(irp, urb, USBD_STATUS_SUCCESS, STATUS_SUCCESS);
    }
    case URB_FUNCTION_ABORT_PIPE:
    case URB_FUNCTION_SYNC_RESET_PIPE_AND_CLEAR_STALL: {
        uint8_t ep;
        if (!pipeEp(urb->UrbPipeRequest.PipeHandle, &ep) || !b->openEndpoints.count(ep))
            return finish(irp, urb, USBD_STATUS_INVALID_PARAMETER, STATUS_INVALID_PARAMETER);
        // The aborted transfers complete before the abort request itself, so its submitter sees
        // them all returned first.
        std::vector<Pending> aborted;
        abortPipe(b, ep, &aborted);
        completeAll(aborted, USBD_STATUS_CANCELED, STATUS_CANCELLED);
        return finish(irp, urb, USBD_STATUS_SUCCESS, STATUS_SUCCESS);
    }
    case URB_FUNCTION_BULK_OR_INTERRUPT_TRANSFER: {
        auto& t = urb->UrbBulkOrInterruptTransfer;
        uint8_t ep;
        // A null buffer is accepted only with a zero length. The type test stops an isochronous
        // pipe from being used for bulk.
        if (!pipeEp(t.PipeHandle, &ep) || !openOfType(b, ep, simusb::EndpointType::Bulk) ||
            (t.TransferBufferLength && !t.TransferBuffer))
            return finish(irp, urb, USBD_STATUS_INVALID_PARAMETER, STATUS_INVALID_PARAMETER);
        Pending p{irp, urb, ep};
        return queue(b, irp, p);
    }
    case URB_FUNCTION_ISOCH_TRANSFER: {
        auto& t = urb->UrbIsochronousTransfer;
        uint8_t ep;
        const ULONG n = t.NumberOfPackets;
        // The order matters: the URB must be long enough for n packet descriptors before the loop
        // below reads them.
        bool ok = pipeEp(t.PipeHandle, &ep) &&
                  openOfType(b, ep, simusb::EndpointType::Isochronous) && n >= 1 && n <= 1024 &&
                  t.TransferBuffer && urb->UrbHeader.Length >= GET_ISO_URB_SIZE(n);
        // A packet runs from its offset to the next one, and the last runs to the end of the
        // buffer, so offsets may not decrease or pass the end. Offsets 0, 188 and 376 with a
        // length of 564 give three packets of 188 bytes. isoPacket relies on this for its lengths.
        for (ULONG i = 0; ok && i < n; ++i) {
            const ULONG next = i + 1 < n ? t.IsoPacket[i + 1].Offset : t.TransferBufferLength;
            ok = t.IsoPacket[i].Offset <= next && next <= t.TransferBufferLength;
        }
        if (!ok) return finish(irp, urb, USBD_STATUS_INVALID_PARAMETER, STATUS_INVALID_PARAMETER);
        Pending p{irp, urb, ep};
        // High speed moves a packet every microframe, full speed one per frame of 8 microframes.
        p.interval = u->highSpeed() ? 1 : 8;
        // ASAP continues the stream without a gap while its end is still ahead; otherwise it
        // starts on the next frame boundary. At microframe 21 a first transfer gets 24, plus 16
        // for a delay of two frames, so 40. With 16 high-speed packets nextMicro becomes 56, where
        // the following transfer starts if it is submitted before then.
        if (t.TransferFlags & USBD_START_ISO_TRANSFER_ASAP) {
            auto it = b->nextMicro.find(ep);
            if (it != b->nextMicro.end() && it->second > now) {
                p.startMicro = it->second;
            } else {
                p.startMicro = (now / 8 + 1) * 8;
                // Only a fresh stream waits out the start delay; one that merely fell behind
                // resumes at the next frame.
                if (it == b->nextMicro.end())
                    p.startMicro += uint64_t{isIn(ep) ? u->inStartDelay : u->outStartDelay} * 8;
            }
        } else {
            p.startMicro = uint64_t{t.StartFrame} * 8;
            // The start must lie strictly ahead: frame 5 is microframe 40 and is refused once the
            // clock shows 40.
            if (p.startMicro <= now)
                return finish(irp, urb, USBD_STATUS_BAD_START_FRAME, STATUS_UNSUCCESSFUL);
        }
        // Written back so that the submitter learns the frame chosen for ASAP. A start inside a
        // frame is rounded down: microframe 52 reports frame 6.
        t.StartFrame = static_cast<ULONG>(p.startMicro / 8);
        t.ErrorCount = 0;
        if (!isIn(ep) && u->recordOut)
            u->outTransfers.push_back(
                simusb::IsoOutTransfer{t.StartFrame, n, t.TransferBufferLength});
        b->nextMicro[ep] = p.startMicro + uint64_t{n} * p.interval;
        return queue(b, irp, p);
    }
    default: return finish(irp, urb, USBD_STATUS_INVALID_PARAMETER, STATUS_NOT_SUPPORTED);
    }
}

// One packet of a pending isochronous transfer; true when it was the last.
bool isoPacket(BusPdo* b, Pending& p, ULONG i) {
    auto& t = p.urb->UrbIsochronousTransfer;
    const ULONG n = t.NumberOfPackets;
    const ULONG offset = t.IsoPacket[i].Offset;
    const ULONG next = i + 1 < n ? t.IsoPacket[i + 1].Offset : t.TransferBufferLength;
    auto* data = static_cast<uint8_t*>(t.TransferBuffer) + offset;
    if (!isIn(p.ep)) {
        b->unit->isoOut(data, next - offset);
        t.IsoPacket[i].Status = USBD_STATUS_SUCCESS;
    } else {
        const int32_t got = b->unit->isoIn(data, next - offset);
        // A negative count marks this packet as stalled but the transfer goes on. busStep turns a
        // non-zero ErrorCount into a failed URB after the last packet.
        if (got < 0) {
            t.IsoPacket[i].Length = 0;
            t.IsoPacket[i].Status = USBD_STATUS_STALL_PID;
            ++t.ErrorCount;
        } else {
            t.IsoPacket[i].Length = static_cast<ULONG>(got);
            t.IsoPacket[i].Status = USBD_STATUS_SUCCESS;
        }
    }
    return i + 1 == n;
}

void busStep() {
    // Results are gathered here and completed after the lock is released, so completion routines
    // cannot change the lists being walked.
    std::vector<std::pair<Pending, std::pair<USBD_STATUS, NTSTATUS>>> done;
    {
        std::lock_guard<std::recursive_mutex> g(busLock());
        // Units may share a controller, and it must tick once per step however many units it has.
        // Ticking before any transfer is handled gives all units on it the same time.
        std::set<simusb::SimUsbController*> ticked;
        for (auto& e : pdos())
            if (ticked.insert(e.second->unit->controller()).second)
                e.second->unit->controller()->tick();
        for (auto& e : pdos()) {
            BusPdo* b = e.second;
            simusb::SimUsbUnit* u = b->unit;
            const uint64_t now = u->controller()->microframe();
            for (auto it = b->pending.begin(); it != b->pending.end();) {
                Pending& p = *it;
                bool complete = false;
                USBD_STATUS us = USBD_STATUS_SUCCESS;
                NTSTATUS st = STATUS_SUCCESS;
                if (u->removed) {
                    complete = true;
                    us = USBD_STATUS_DEVICE_GONE;
                    st = STATUS_DEVICE_NOT_CONNECTED;
                } else if (p.urb->UrbHeader.Function == URB_FUNCTION_ISOCH_TRANSFER) {
                    // Picks the packet due now. With a start of 40 and an interval of 8, packets
                    // 0, 1 and 2 move at 40, 48 and 56, and nothing happens in between.
                    if (!p.lost && now >= p.startMicro && (now - p.startMicro) % p.interval == 0) {
                        const uint64_t i = (now - p.startMicro) / p.interval;
                        if (i < p.urb->UrbIsochronousTransfer.NumberOfPackets &&
                            isoPacket(b, p, static_cast<ULONG>(i))) {
                            if (u->loseCompletions) {
                                p.lost = true;
                            } else {
                                complete = true;
                                if (p.urb->UrbIsochronousTransfer.ErrorCount) {
                                    us = USBD_STATUS_STALL_PID;
                                    st = STATUS_UNSUCCESSFUL;
                                }
                            }
                        }
                    }
                } else {
                    // OUT data is delivered in the first step that sees it, while IN waits in the
                    // queue until the unit has data. TransferBufferLength is changed to the count
                    // received, or to 0 when an OUT stalls.
                    auto& t = p.urb->UrbBulkOrInterruptTransfer;
                    if (!isIn(p.ep)) {
                        complete = true;
                        if (!u->bulkOut(static_cast<uint8_t*>(t.TransferBuffer),
                                        t.TransferBufferLength)) {
                            us = USBD_STATUS_STALL_PID;
                            st = STATUS_UNSUCCESSFUL;
                            t.TransferBufferLength = 0;
                        }
                    } else if (u->bulkInReady()) {
                        complete = true;
                        t.TransferBufferLength = u->bulkIn(static_cast<uint8_t*>(t.TransferBuffer),
                                                           t.TransferBufferLength);
                    }
                }
                // If the cancel routine is already gone, busCancel owns the IRP and will remove
                // the entry, so it must not be completed here too.
                if (complete && IoSetCancelRoutine(p.irp, NULL)) {
                    done.push_back({p, {us, st}});
                    it = b->pending.erase(it);
                } else {
                    ++it;
                }
            }
        }
    }
    for (auto& d : done) finish(d.first.irp, d.first.urb, d.second.first, d.second.second);
}

// Looks the device up on each call instead of keeping a BusPdo pointer, so a context whose device
// was deleted yields FALSE.
BOOLEAN isHighSpeed(PVOID context) {
    std::lock_guard<std::recursive_mutex> g(busLock());
    BusPdo* b = pdoOf(static_cast<PDEVICE_OBJECT>(context));
    return b && b->unit->highSpeed();
}
void interfaceNop(PVOID) {}

NTSTATUS busDispatch(PDEVICE_OBJECT dev, PIRP irp) {
    WdmDriverTimePause notTheDrivers;
    PIO_STACK_LOCATION sp = IoGetCurrentIrpStackLocation(irp);
    // Held for the whole dispatch, including completions made directly from it.
    std::unique_lock<std::recursive_mutex> g(busLock());
    BusPdo* b = pdoOf(dev);
    if (!b) return finish(irp, nullptr, 0, STATUS_DEVICE_NOT_CONNECTED);
    switch (sp->MajorFunction) {
    case IRP_MJ_INTERNAL_DEVICE_CONTROL: {
        const ULONG code = sp->Parameters.DeviceIoControl.IoControlCode;
        if (code == IOCTL_INTERNAL_USB_SUBMIT_URB)
            return submitUrb(b, irp, static_cast<PURB>(sp->Parameters.Others.Argument1));
        if (code == IOCTL_INTERNAL_USB_GET_CONTROLLER_NAME) {
            auto* name = static_cast<PUSB_HUB_NAME>(sp->Parameters.Others.Argument1);
            const ULONG length =
                static_cast<ULONG>(reinterpret_cast<uintptr_t>(sp->Parameters.Others.Argument2));
            // Argument2 carries the buffer length as a pointer-sized value, not an address.
            if (!name || length < sizeof(USB_HUB_NAME) || b->unit->controllerNameFails)
                return finish(irp, nullptr, 0, STATUS_UNSUCCESSFUL);
            const std::u16string& text = b->unit->controller()->name();
            const ULONG bytes = static_cast<ULONG>(text.size() * sizeof(WCHAR));
            const ULONG room = length - offsetof(USB_HUB_NAME, HubName);
            // The full length is reported; only what fits is written.
            name->ActualLength = bytes;
            // Rounds down to whole UTF-16 units: with room for 17 bytes and a 40-byte name, 16 are
            // copied and ActualLength says 40. No terminator is added.
            memcpy(name->HubName, text.data(), std::min(bytes, room) & ~1u);
            irp->IoStatus.Information = length;
            return finish(irp, nullptr, 0, STATUS_SUCCESS);
        }
        return finish(irp, nullptr, 0, STATUS_NOT_SUPPORTED);
    }
    case IRP_MJ_PNP:
        if (sp->MinorFunction == IRP_MN_QUERY_INTERFACE &&
            sp->Parameters.QueryInterface.InterfaceType &&
            *sp->Parameters.QueryInterface.InterfaceType == USB_BUS_INTERFACE_USBDI_GUID &&
            sp->Parameters.QueryInterface.Size >= sizeof(USB_BUS_INTERFACE_USBDI_V1)) {
            auto* bi = reinterpret_cast<PUSB_BUS_INTERFACE_USBDI_V1>(
                sp->Parameters.QueryInterface.Interface);
            // Entry points that are not set below stay null, and the Size check above ensures that
            // the caller's structure can hold all of it.
            memset(bi, 0, sizeof(*bi));
            bi->Size = sizeof(*bi);
            bi->Version = USB_BUSIF_USBDI_VERSION_1;
            bi->BusContext = dev;
            bi->InterfaceReference = interfaceNop;
            bi->InterfaceDereference = interfaceNop;
            bi->IsDeviceHighSpeed = isHighSpeed;
            return finish(irp, nullptr, 0, STATUS_SUCCESS);
        }
        if (sp->MinorFunction == IRP_MN_QUERY_INTERFACE)
            return finish(irp, nullptr, 0, STATUS_NOT_SUPPORTED);
        return finish(irp, nullptr, 0, STATUS_SUCCESS);
    default: return finish(irp, nullptr, 0, STATUS_SUCCESS);
    }
}

}  // namespace

PDEVICE_OBJECT wdmBusCreatePdo(simusb::SimUsbUnit* unit) {
    std::lock_guard<std::recursive_mutex> g(busLock());
    // One-time setup, guarded by busLock. Registering busStep twice would tick the controllers
    // twice per step.
    static bool init = false;
    if (!init) {
        init = true;
        gBusDriver.DriverExtension = &gBusDriverExt;
        gBusDriverExt.DriverObject = &gBusDriver;
        for (auto& f : gBusDriver.MajorFunction) f = busDispatch;
        wdmRegisterBusStep(busStep);
    }
    PDEVICE_OBJECT pdo;
    if (!NT_SUCCESS(IoCreateDevice(&gBusDriver, 0, NULL, FILE_DEVICE_UNKNOWN, 0, FALSE, &pdo)))
        return NULL;
    // The device is created outside a driver's entry routine, so the flag has to be cleared by
    // hand.
    pdo->Flags &= ~DO_DEVICE_INITIALIZING;
    auto* b = new BusPdo{};
    b->pdo = pdo;
    b->unit = unit;
    char16_t index[8];
    int n = gUnitCount++;
    // Writes the last four decimal digits from right to left: unit 12 gives 0012, and 12345 would
    // give 2345.
    for (int i = 3; i >= 0; --i, n /= 10) index[i] = static_cast<char16_t>(u'0' + n % 10);
    b->driverKey =
        u"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Class\\"
        u"{4d36e96c-e325-11ce-bfc1-08002be10318}\\" +
        std::u16string(index, 4);
    pdos()[pdo] = b;
    return pdo;
}

// The device leaves the map first, so a completion routine that resubmits gets
// STATUS_DEVICE_NOT_CONNECTED. The device object is deleted last because completions may still
// refer to it. An unknown device is ignored.
void wdmBusDeletePdo(PDEVICE_OBJECT pdo) {
    BusPdo* b;
    std::vector<Pending> left;
    {
        std::lock_guard<std::recursive_mutex> g(busLock());
        b = pdoOf(pdo);
        if (!b) return;
        for (auto& p : b->pending)
            if (IoSetCancelRoutine(p.irp, NULL)) left.push_back(p);
        b->pending.clear();
        pdos().erase(pdo);
    }
    completeAll(left, USBD_STATUS_DEVICE_GONE, STATUS_DEVICE_NOT_CONNECTED);
    delete b;
    IoDeleteDevice(pdo);
}

// Returns a copy made under the lock, or an empty string for an unknown device.
std::u16string wdmSimDriverKeyPath(PDEVICE_OBJECT pdo) {
    std::lock_guard<std::recursive_mutex> g(busLock());
    BusPdo* b = pdoOf(pdo);
    return b ? b->driverKey : std::u16string();
}
