#include "midi_transport.h"

#include "device_context.h"

#include <string.h>

namespace {

KSPIN_LOCK gResolutionLock = 0;
LONG gResolutionUsers = 0;

void resolutionUse() {
    KIRQL irql;
    KeAcquireSpinLock(&gResolutionLock, &irql);
    const bool first = gResolutionUsers++ == 0;
    KeReleaseSpinLock(&gResolutionLock, irql);
    if (first) ExSetTimerResolution(10000, TRUE);
}
void resolutionDrop() {
    KIRQL irql;
    KeAcquireSpinLock(&gResolutionLock, &irql);
    const bool last = gResolutionUsers > 0 && --gResolutionUsers == 0;
    KeReleaseSpinLock(&gResolutionLock, irql);
    if (last) ExSetTimerResolution(0, FALSE);
}

ULONG ringCount(MidiTransport* t) {
    return (t->ringWrite + kMidiRingEntries - t->ringRead) % kMidiRingEntries;
}

// The output ring as the packetizer's sink; each operation takes the output lock.
class RingSink final : public UsbMidiPacketSink {
public:
    explicit RingSink(MidiTransport* t) : t_(t) {}
    void emit(ULONG packet) override {
        KIRQL irql;
        KeAcquireSpinLock(&t_->out.lock, &irql);
        const ULONG next = (t_->ringWrite + 1) % kMidiRingEntries;
        if (next != t_->ringRead) {  // never past the reader
            t_->ring[t_->ringWrite] = packet;
            t_->ringWrite = next;
        }
        KeReleaseSpinLock(&t_->out.lock, irql);
    }
    bool room() override {
        KIRQL irql;
        KeAcquireSpinLock(&t_->out.lock, &irql);
        const ULONG free = kMidiRingEntries - 1 - ringCount(t_);
        KeReleaseSpinLock(&t_->out.lock, irql);
        return free > 4;
    }

private:
    MidiTransport* t_;
};

class ClientSink final : public UsbMidiByteSink {
public:
    explicit ClientSink(MidiClient* c) : c_(c) {}
    void put(UCHAR b) override {
        const ULONG next = (c_->writePos + 1) % kMidiClientRing;
        if (next == c_->readPos) return;  // bytes never pass the reader: the rest is cut
        c_->ring[c_->writePos] = b;
        c_->writePos = next;
    }

private:
    MidiClient* c_;
};

MidiTransfer* takeTransfer(MidiPipe* p) {
    if (p->outstanding >= static_cast<LONG>(kMidiTransfers)) return NULL;
    for (ULONG i = 0; i < kMidiTransfers; ++i)
        if (!p->pool[i].busy) {
            p->pool[i].busy = true;
            ++p->outstanding;
            return &p->pool[i];
        }
    return NULL;
}
void giveBack(MidiPipe* p, MidiTransfer* x) {
    x->busy = false;
    if (p->outstanding > 0) --p->outstanding;
}

IO_COMPLETION_ROUTINE outComplete;
IO_COMPLETION_ROUTINE inComplete;

void pumpOut(MidiTransport* t);
void pumpIn(MidiTransport* t);

void submitBulk(MidiTransport* t, MidiPipe* p, MidiTransfer* x, ULONG flags, ULONG length,
                bool out) {
    memset(&x->urb, 0, sizeof(x->urb));
    auto& b = x->urb.UrbBulkOrInterruptTransfer;
    x->urb.UrbHeader.Length = sizeof(struct _URB_BULK_OR_INTERRUPT_TRANSFER);
    x->urb.UrbHeader.Function = URB_FUNCTION_BULK_OR_INTERRUPT_TRANSFER;
    b.PipeHandle = p->pipe->handle;
    b.TransferFlags = flags;
    b.TransferBufferLength = length;
    b.TransferBuffer = x->buffer;
    IoReuseIrp(x->irp, STATUS_SUCCESS);
    // The transfer's index is its context: the pool is in the transport.
    usbSubmitAsync(&t->ctx->usb, x->irp, &x->urb, out ? outComplete : inComplete, x);
}

void pumpOut(MidiTransport* t) {
    MidiPipe* p = &t->out;
    const ULONG perTransfer = p->pipe->maxPacket / 4 ? p->pipe->maxPacket / 4 : 1;
    KIRQL irql;
    KeAcquireSpinLock(&p->lock, &irql);
    while (!p->stopped && ringCount(t) > 0) {
        if (p->outstanding > 0 && ringCount(t) < perTransfer) break;
        MidiTransfer* x = takeTransfer(p);
        if (!x) break;
        ULONG n = 0;
        while (n < perTransfer && t->ringRead != t->ringWrite) {
            memcpy(x->buffer + n * 4, &t->ring[t->ringRead], 4);
            t->ringRead = (t->ringRead + 1) % kMidiRingEntries;
            ++n;
        }
        KeReleaseSpinLock(&p->lock, irql);
        submitBulk(t, p, x, USBD_TRANSFER_DIRECTION_OUT, n * 4, true);
        KeAcquireSpinLock(&p->lock, &irql);
    }
    KeReleaseSpinLock(&p->lock, irql);
}

void pumpIn(MidiTransport* t) {
    MidiPipe* p = &t->in;
    KIRQL irql;
    KeAcquireSpinLock(&p->lock, &irql);
    MidiTransfer* x = !p->stopped && !p->stopping && p->outstanding == 0 ? takeTransfer(p) : NULL;
    KeReleaseSpinLock(&p->lock, irql);
    if (x)
        submitBulk(t, p, x, USBD_TRANSFER_DIRECTION_IN | USBD_SHORT_TRANSFER_OK, p->pipe->maxPacket,
                   false);
}

// Completion contexts carry the transfer; its transport is found from the pool.
MidiTransport* gTransports[kKxwmMaxUnits * 2];

MidiTransport* owning(MidiTransfer* x, bool out) {
    for (MidiTransport* t : gTransports) {
        if (!t) continue;
        MidiPipe* p = out ? &t->out : &t->in;
        if (p->pool && x >= p->pool && x < p->pool + kMidiTransfers) return t;
    }
    return NULL;
}

NTSTATUS outComplete(PDEVICE_OBJECT, PIRP irp, PVOID context) {
    auto* x = static_cast<MidiTransfer*>(context);
    MidiTransport* t = owning(x, true);
    if (!t) return STATUS_MORE_PROCESSING_REQUIRED;
    MidiPipe* p = &t->out;
    KIRQL irql;
    KeAcquireSpinLock(&p->lock, &irql);
    if ((!NT_SUCCESS(irp->IoStatus.Status) || !USBD_SUCCESS(x->urb.UrbHeader.Status) ||
         x->urb.UrbBulkOrInterruptTransfer.TransferBufferLength == 0) &&
        !p->stopping)
        p->stopped = true;
    giveBack(p, x);
    const bool drained = p->stopping && p->outstanding == 0;
    const bool again = !p->stopping && !p->stopped;
    KeReleaseSpinLock(&p->lock, irql);
    if (drained) KeSetEvent(&p->drained, IO_NO_INCREMENT, FALSE);
    if (again) pumpOut(t);
    return STATUS_MORE_PROCESSING_REQUIRED;
}

NTSTATUS inComplete(PDEVICE_OBJECT, PIRP irp, PVOID context) {
    auto* x = static_cast<MidiTransfer*>(context);
    MidiTransport* t = owning(x, false);
    if (!t) return STATUS_MORE_PROCESSING_REQUIRED;
    MidiPipe* p = &t->in;
    KIRQL irql;
    KeAcquireSpinLock(&p->lock, &irql);
    const bool ok = NT_SUCCESS(irp->IoStatus.Status) && USBD_SUCCESS(x->urb.UrbHeader.Status);
    if (!ok && !p->stopping) p->stopped = true;
    PKEVENT signals[8];
    int signalCount = 0;
    struct Notice {
        PPORTMIDI port;
        PSERVICEGROUP group;
    } notify[kMidiMaxOpens];
    int notifyCount = 0;
    if (ok) {
        const ULONG packets = x->urb.UrbBulkOrInterruptTransfer.TransferBufferLength / 4;
        for (ULONG i = 0; i < packets; ++i) {
            ULONG packet;
            memcpy(&packet, x->buffer + i * 4, 4);
            const ULONG cin = packet & 0x0F;
            if (cin < 2) continue;
            const ULONG port = (packet >> 4) & 0x0F;  // identity map of cable to port
            if (port != 0) continue;
            packet = (packet & ~0xF0u) | (port << 4);
            for (MidiClient* c = t->clients; c; c = c->next) {
                const ULONG free = kMidiClientRing - 1 -
                                   (c->writePos + kMidiClientRing - c->readPos) % kMidiClientRing;
                if (!c->delivering || free <= 1) continue;
                ClientSink sink(c);
                usbMidiDepacketize(packet, &sink);
                if (c->event && signalCount < 8) signals[signalCount++] = c->event;
                if (c->port) {
                    bool seen = false;
                    for (int k = 0; k < notifyCount; ++k)
                        seen = seen || (notify[k].port == c->port && notify[k].group == c->group);
                    if (!seen && notifyCount < static_cast<int>(kMidiMaxOpens))
                        notify[notifyCount++] = {c->port, c->group};
                }
            }
        }
    }
    giveBack(p, x);
    const bool drained = p->stopping && p->outstanding == 0;
    const bool again = !p->stopping && !p->stopped;
    KeReleaseSpinLock(&p->lock, irql);
    for (int i = 0; i < signalCount; ++i) KeSetEvent(signals[i], IO_NO_INCREMENT, FALSE);
    // The port and the group outlive the streams (the miniport holds them).
    for (int i = 0; i < notifyCount; ++i) notify[i].port->Notify(notify[i].group);
    if (drained) KeSetEvent(&p->drained, IO_NO_INCREMENT, FALSE);
    if (again) pumpIn(t);
    return STATUS_MORE_PROCESSING_REQUIRED;
}

void freePool(MidiPipe* p) {
    if (!p->pool) return;
    for (ULONG i = 0; i < kMidiTransfers; ++i) {
        if (p->pool[i].irp) IoFreeIrp(p->pool[i].irp);
        if (p->pool[i].buffer) ExFreePoolWithTag(p->pool[i].buffer, kKxwmPoolTag);
    }
    ExFreePoolWithTag(p->pool, kKxwmPoolTag);
    p->pool = NULL;
}

bool createPool(MidiTransport* t, MidiPipe* p) {
    const ULONG bytes = sizeof(MidiTransfer) * kMidiTransfers;
    p->pool =
        static_cast<MidiTransfer*>(ExAllocatePoolWithTag(NonPagedPoolNx, bytes, kKxwmPoolTag));
    if (!p->pool) return false;
    memset(p->pool, 0, bytes);
    const CHAR stack = static_cast<CHAR>(t->ctx->usb.lower->StackSize + 1);
    const ULONG size = p->pipe->maxPacket ? p->pipe->maxPacket : 64;
    for (ULONG i = 0; i < kMidiTransfers; ++i) {
        p->pool[i].irp = IoAllocateIrp(stack, FALSE);
        p->pool[i].buffer =
            static_cast<UCHAR*>(ExAllocatePoolWithTag(NonPagedPoolNx, size, kKxwmPoolTag));
        if (!p->pool[i].irp || !p->pool[i].buffer) {
            freePool(p);
            return false;
        }
    }
    return true;
}

void stopPipe(MidiPipe* p) {
    KeInitializeEvent(&p->drained, NotificationEvent, FALSE);
    KIRQL irql;
    KeAcquireSpinLock(&p->lock, &irql);
    p->stopping = true;
    const LONG outstanding = p->outstanding;
    KeReleaseSpinLock(&p->lock, irql);
    if (outstanding > 0 && p->pool) {
        for (ULONG i = 0; i < kMidiTransfers; ++i)
            if (p->pool[i].busy) IoCancelIrp(p->pool[i].irp);
        KeWaitForSingleObject(&p->drained, Executive, KernelMode, FALSE, NULL);
    }
    KeAcquireSpinLock(&p->lock, &irql);
    p->stopping = false;
    KeReleaseSpinLock(&p->lock, irql);
}

// The pump step after an output write: in states 0 to 2 the ring goes out, in any other
// it is emptied.
void pumpStep(MidiTransport* t) {
    const LONG state = t->ctx->state;
    KIRQL irql;
    KeAcquireSpinLock(&t->out.lock, &irql);
    bool pump = false;
    if (state >= kStateNotStarted && state <= kStateWorkingAgain) {
        pump = ringCount(t) > 0 && t->out.outstanding == 0;
    } else {
        t->ringRead = t->ringWrite;
    }
    KeReleaseSpinLock(&t->out.lock, irql);
    if (pump) pumpOut(t);
}

MidiClient* findClient(MidiTransport* t, ULONGLONG id, MidiClient*** link) {
    MidiClient** l = &t->clients;
    while (*l && (*l)->id != id) l = &(*l)->next;
    if (link) *link = l;
    return *l;
}

void detachClient(MidiTransport* t, MidiClient** link) {
    MidiClient* c = *link;
    *link = c->next;
    if (c->event) ObDereferenceObject(c->event);
    ExFreePoolWithTag(c, kKxwmPoolTag);
    if (t->inOpens > 0) --t->inOpens;
    resolutionDrop();
}

bool openOutput(MidiTransport* t) {
    if (t->outOpens >= static_cast<LONG>(kMidiMaxOpens)) return false;
    ++t->outOpens;
    resolutionUse();
    return true;
}

// A new input client with an empty ring and delivery off, appended to the list.
MidiClient* addClient(MidiTransport* t, PFILE_OBJECT owner) {
    if (t->inOpens >= static_cast<LONG>(kMidiMaxOpens)) return NULL;
    auto* c = static_cast<MidiClient*>(
        ExAllocatePoolWithTag(NonPagedPoolNx, sizeof(MidiClient), kKxwmPoolTag));
    if (!c) return NULL;
    ++t->inOpens;
    resolutionUse();
    memset(c, 0, offsetof(MidiClient, ring));
    c->owner = owner;
    KIRQL irql;
    KeAcquireSpinLock(&t->in.lock, &irql);
    c->id = t->nextClientId++;
    MidiClient** link = &t->clients;
    while (*link) link = &(*link)->next;
    *link = c;
    KeReleaseSpinLock(&t->in.lock, irql);
    return c;
}

struct OutRecord {
    ULONG word;
    ULONG port;
    UsbMidiParserState state;
};

}  // namespace

void midiInitialise(MidiTransport* t, DeviceContext* ctx) {
    memset(t, 0, sizeof(*t));
    t->ctx = ctx;
    t->out.pipe = &ctx->usb.bulkOut;
    t->in.pipe = &ctx->usb.bulkIn;
    KeInitializeSpinLock(&t->out.lock);
    KeInitializeSpinLock(&t->in.lock);
    KeInitializeEvent(&t->out.drained, NotificationEvent, FALSE);
    KeInitializeEvent(&t->in.drained, NotificationEvent, FALSE);
    KeInitializeEvent(&t->restartOut, SynchronizationEvent, FALSE);
    KeInitializeEvent(&t->restartIn, SynchronizationEvent, FALSE);
    t->nextClientId = 1;
}

NTSTATUS midiCreatePools(MidiTransport* t) {
    if (!createPool(t, &t->out)) return STATUS_INSUFFICIENT_RESOURCES;
    if (!createPool(t, &t->in)) {
        freePool(&t->out);
        return STATUS_INSUFFICIENT_RESOURCES;
    }
    for (MidiTransport*& slot : gTransports)
        if (!slot) {
            slot = t;
            break;
        }
    return STATUS_SUCCESS;
}

void midiFreePools(MidiTransport* t) {
    if (!t->ctx) return;
    if (t->ctx->midiStarted) midiStop(t);
    while (t->clients) detachClient(t, &t->clients);
    while (t->outOpens > 0) {
        --t->outOpens;
        resolutionDrop();
    }
    freePool(&t->out);
    freePool(&t->in);
    for (MidiTransport*& slot : gTransports)
        if (slot == t) slot = NULL;
}

void midiStart(MidiTransport* t) {
    t->ctx->midiStarted = true;
    pumpIn(t);
}

void midiStop(MidiTransport* t) {
    MidiPipe* const pipes[2] = {&t->out, &t->in};
    for (MidiPipe* p : pipes) {
        const bool wasStopped = p->stopped;
        stopPipe(p);
        if (wasStopped) usbResetPipe(&t->ctx->usb, p->pipe);
    }
}

void midiRestartPipe(MidiTransport* t, bool output) {
    MidiPipe* p = output ? &t->out : &t->in;
    stopPipe(p);
    if (!t->ctx->usb.configured || !NT_SUCCESS(usbResetPipe(&t->ctx->usb, p->pipe))) return;
    KIRQL irql;
    KeAcquireSpinLock(&p->lock, &irql);
    p->stopped = false;
    p->stoppedTicks = 0;
    KeReleaseSpinLock(&p->lock, irql);
    if (output) {
        KeAcquireSpinLock(&t->out.lock, &irql);
        t->ringRead = t->ringWrite;
        KeReleaseSpinLock(&t->out.lock, irql);
    }
    pumpIn(t);
}

void midiTick(MidiTransport* t) {
    for (int i = 0; i < 2; ++i) {
        MidiPipe* p = i == 0 ? &t->out : &t->in;
        bool restart = false;
        KeAcquireSpinLockAtDpcLevel(&p->lock);
        if (p->stopped && !p->stopping) {
            if (p->stoppedTicks < kMidiRestartTicks && ++p->stoppedTicks == kMidiRestartTicks)
                restart = true;
        }
        KeReleaseSpinLockFromDpcLevel(&p->lock);
        if (restart) KeSetEvent(i == 0 ? &t->restartOut : &t->restartIn, IO_NO_INCREMENT, FALSE);
    }
}

bool midiBusy(MidiTransport* t) {
    KIRQL irql;
    KeAcquireSpinLock(&t->out.lock, &irql);
    const bool pending = ringCount(t) > 0 || t->out.outstanding > 0;
    KeReleaseSpinLock(&t->out.lock, irql);
    return pending || t->inOpens > 0;
}

NTSTATUS midiControl(MidiTransport* t, PIRP irp, ULONG code, PVOID system, ULONG inLength,
                     ULONG outLength) {
    auto* buffer = static_cast<UCHAR*>(system);
    PFILE_OBJECT file = IoGetCurrentIrpStackLocation(irp)->FileObject;
    auto need = [&](ULONG in, ULONG out) { return buffer && inLength >= in && outLength >= out; };
    ULONG port = 0;
    if (code != IOCTL_KXWM_MIDI_CONTEXT && code != IOCTL_KXWM_MIDI_IN_ENTRIES) {
        if (!need(8, 0)) return STATUS_BUFFER_TOO_SMALL;
        memcpy(&port, buffer + 4, 4);
        if (port != 0) return STATUS_INVALID_HANDLE;
    }
    switch (code) {
    case IOCTL_KXWM_MIDI_CONTEXT: return STATUS_SUCCESS;
    case IOCTL_KXWM_MIDI_OUT_OPEN: {
        if (!need(8, 8)) return STATUS_BUFFER_TOO_SMALL;
        ULONG result = 0;
        NTSTATUS st = STATUS_INVALID_HANDLE;
        if (openOutput(t)) {
            result = 1;
            st = STATUS_SUCCESS;
        }
        memset(buffer, 0, outLength);
        memcpy(buffer, &result, 4);
        return st;
    }
    case IOCTL_KXWM_MIDI_OUT_SHORT:
    case IOCTL_KXWM_MIDI_OUT_RESET:
    case IOCTL_KXWM_MIDI_OUT_LONG: {
        const ULONG size = code == IOCTL_KXWM_MIDI_OUT_SHORT   ? 20
                           : code == IOCTL_KXWM_MIDI_OUT_RESET ? 16
                                                               : 32;
        if (!need(size, size)) return STATUS_BUFFER_TOO_SMALL;
        OutRecord r;
        memcpy(&r, buffer, sizeof(r));
        RingSink sink(t);
        UsbMidiPacketizer packetizer(&sink, 0);
        if (code == IOCTL_KXWM_MIDI_OUT_SHORT) {
            ULONG message;
            memcpy(&message, buffer + 16, 4);
            r.state = packetizer.feedShort(r.state, message);
        } else if (code == IOCTL_KXWM_MIDI_OUT_RESET) {
            r.state = packetizer.reset(r.state);
        } else {
            ULONGLONG address;
            ULONG left;
            memcpy(&address, buffer + 16, 8);
            memcpy(&left, buffer + 24, 4);
            // Caller memory of the stated count only.
            const auto* bytes = reinterpret_cast<const UCHAR*>(static_cast<ULONG_PTR>(address));
            if (left && !bytes) return STATUS_INVALID_PARAMETER;
            const UCHAR* cursor = bytes;
            r.state = packetizer.feedBuffer(r.state, &cursor, &left);
            memcpy(buffer + 24, &left, 4);
            const ULONGLONG moved = static_cast<ULONGLONG>(reinterpret_cast<ULONG_PTR>(cursor));
            memcpy(buffer + 16, &moved, 8);
        }
        memcpy(buffer + 8, &r.state, 8);
        pumpStep(t);
        return STATUS_SUCCESS;
    }
    case IOCTL_KXWM_MIDI_OUT_CLOSE: midiCloseOutput(t); return STATUS_SUCCESS;
    case IOCTL_KXWM_MIDI_IN_ATTACH: {
        if (!need(24, 24)) return STATUS_BUFFER_TOO_SMALL;
        ULONGLONG handle;
        memcpy(&handle, buffer + 16, 8);
        memset(buffer, 0, outLength);
        PVOID object = NULL;
        if (!NT_SUCCESS(ObReferenceObjectByHandle(
                reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(handle)), SYNCHRONIZE,
                *ExEventObjectType, irp->RequestorMode, &object, NULL)))
            return STATUS_INVALID_HANDLE;
        MidiClient* c = addClient(t, file);
        if (!c) {
            ObDereferenceObject(object);
            return STATUS_INVALID_HANDLE;
        }
        c->event = static_cast<PKEVENT>(object);
        const ULONG result = 1;
        memcpy(buffer, &result, 4);
        memcpy(buffer + 8, &c->id, 8);
        return STATUS_SUCCESS;
    }
    case IOCTL_KXWM_MIDI_IN_START:
    case IOCTL_KXWM_MIDI_IN_STOP:
    case IOCTL_KXWM_MIDI_IN_DETACH:
    case IOCTL_KXWM_MIDI_IN_COUNT: {
        if (!need(16, code == IOCTL_KXWM_MIDI_IN_COUNT ? 16 : 0)) return STATUS_BUFFER_TOO_SMALL;
        ULONGLONG id = 0;
        if (code == IOCTL_KXWM_MIDI_IN_COUNT) {
            ULONG id32;
            memcpy(&id32, buffer + 8, 4);
            id = id32;
        } else {
            memcpy(&id, buffer + 8, 8);
        }
        KIRQL irql;
        KeAcquireSpinLock(&t->in.lock, &irql);
        MidiClient** link = NULL;
        MidiClient* c = findClient(t, id, &link);
        // A stream's client is the miniport's: no control code reaches it.
        if (!c || c->port || (c->owner && c->owner != file)) {
            KeReleaseSpinLock(&t->in.lock, irql);
            return STATUS_INVALID_HANDLE;
        }
        if (code == IOCTL_KXWM_MIDI_IN_START)
            c->delivering = true;
        else if (code == IOCTL_KXWM_MIDI_IN_STOP)
            c->delivering = false;
        else if (code == IOCTL_KXWM_MIDI_IN_DETACH)
            *link = c->next;
        KeReleaseSpinLock(&t->in.lock, irql);
        if (code == IOCTL_KXWM_MIDI_IN_DETACH) {
            c->next = NULL;
            MidiClient* single = c;
            detachClient(t, &single);
        }
        if (code == IOCTL_KXWM_MIDI_IN_COUNT) {
            const ULONG zero = 0;
            memcpy(buffer + 12, &zero, 4);
        }
        return STATUS_SUCCESS;
    }
    case IOCTL_KXWM_MIDI_IN_ENTRIES: return STATUS_SUCCESS;
    default: return STATUS_INVALID_PARAMETER;
    }
}

void midiCleanup(MidiTransport* t, PFILE_OBJECT file) {
    for (;;) {
        KIRQL irql;
        KeAcquireSpinLock(&t->in.lock, &irql);
        MidiClient** link = &t->clients;
        while (*link && (*link)->owner != file) link = &(*link)->next;
        MidiClient* c = *link;
        if (c) *link = c->next;
        KeReleaseSpinLock(&t->in.lock, irql);
        if (!c) return;
        c->next = NULL;
        MidiClient* single = c;
        detachClient(t, &single);
    }
}

// Bytes waiting in a client's ring, for the MIDI miniport's streams and tests.
ULONG midiReadClient(MidiTransport* t, ULONGLONG id, UCHAR* out, ULONG size) {
    KIRQL irql;
    KeAcquireSpinLock(&t->in.lock, &irql);
    MidiClient* c = findClient(t, id, NULL);
    ULONG n = 0;
    while (c && n < size && c->readPos != c->writePos) {
        out[n++] = c->ring[c->readPos];
        c->readPos = (c->readPos + 1) % kMidiClientRing;
    }
    KeReleaseSpinLock(&t->in.lock, irql);
    return n;
}

bool midiOpenOutput(MidiTransport* t) { return openOutput(t); }

void midiCloseOutput(MidiTransport* t) {
    if (t->outOpens <= 0) return;
    --t->outOpens;
    resolutionDrop();
}

UsbMidiParserState midiWriteBytes(MidiTransport* t, UsbMidiParserState state, const UCHAR* bytes,
                                  ULONG* left) {
    RingSink sink(t);
    UsbMidiPacketizer packetizer(&sink, 0);
    const UCHAR* cursor = bytes;
    state = packetizer.feedBuffer(state, &cursor, left);
    pumpStep(t);
    return state;
}

bool midiAttachStream(MidiTransport* t, PPORTMIDI port, PSERVICEGROUP group, ULONGLONG* id) {
    MidiClient* c = addClient(t, NULL);
    if (!c) return false;
    // Set before delivery can be turned on: the completion reads them under the lock.
    c->port = port;
    c->group = group;
    *id = c->id;
    return true;
}

void midiSetDelivery(MidiTransport* t, ULONGLONG id, bool on) {
    KIRQL irql;
    KeAcquireSpinLock(&t->in.lock, &irql);
    if (MidiClient* c = findClient(t, id, NULL)) c->delivering = on;
    KeReleaseSpinLock(&t->in.lock, irql);
}

void midiDetach(MidiTransport* t, ULONGLONG id) {
    KIRQL irql;
    KeAcquireSpinLock(&t->in.lock, &irql);
    MidiClient** link = NULL;
    MidiClient* c = findClient(t, id, &link);
    if (c) *link = c->next;
    KeReleaseSpinLock(&t->in.lock, irql);
    if (!c) return;
    c->next = NULL;
    MidiClient* single = c;
    detachClient(t, &single);
}
