/*
 * Moves MIDI between clients and two USB bulk pipes. Output bytes are packetized into one ring of
 * 4-byte packets, which pumpOut cuts into pooled transfers; outComplete returns each transfer and
 * pumps again. Input keeps one read in flight, and inComplete unpacks it into the ring of every
 * delivering client, then wakes them. Clients arrive as control codes through midiControl or as
 * miniport streams through the direct functions. The output ring is guarded by the out pipe's
 * lock, the client list and client rings by the in pipe's lock. midiInitialise comes first, then
 * midiCreatePools, then midiStart.
 */
#include "midi_transport.h"

#include "device_context.h"

#include "pin_stream.h"

#include <stdint.h>
#include <string.h>

namespace {

// A zeroed KSPIN_LOCK is an unlocked one, so no initialising call is needed. It guards the user
// count below, which holds one use for each output open and each input client.
KSPIN_LOCK gResolutionLock = 0;
LONG gResolutionUsers = 0;

// The first user requests a 1 ms system timer (10000 units of 100 ns); later users only raise the
// count. Each call must be paired with one resolutionDrop.
void resolutionUse() {
    KIRQL irql;
    KeAcquireSpinLock(&gResolutionLock, &irql);
    const bool first = gResolutionUsers++ == 0;
    KeReleaseSpinLock(&gResolutionLock, irql);
    // Called after the release because a spin lock holds the processor at DISPATCH_LEVEL, where
    // ExSetTimerResolution may not run.
    if (first) ExSetTimerResolution(10000, TRUE);
}
void resolutionDrop() {
    KIRQL irql;
    KeAcquireSpinLock(&gResolutionLock, &irql);
    // The test for a positive count keeps a surplus drop from taking it below zero, which would
    // make a later first user go unnoticed.
    const bool last = gResolutionUsers > 0 && --gResolutionUsers == 0;
    KeReleaseSpinLock(&gResolutionLock, irql);
    if (last) ExSetTimerResolution(0, FALSE);
}

// Packets waiting, with the wrap taken into account: with the reader at 5 and the writer at 3 the
// result is kMidiRingEntries - 2. The size is added before the subtraction so that the unsigned
// difference cannot go below zero. Callers hold the output lock.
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
        // One slot always stays empty, so that equal positions mean an empty ring and never a full
        // one. When the next position would meet the reader, the packet is dropped and the ring is
        // left as it was.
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
        // The reserved empty slot is not counted as free. With kMidiRingEntries - 6 packets
        // waiting, 5 slots are free and there is room; with one more waiting, 4 are free and the
        // answer is no.
        const ULONG free = kMidiRingEntries - 1 - ringCount(t_);
        KeReleaseSpinLock(&t_->out.lock, irql);
        return free > 4;
    }

private:
    MidiTransport* t_;
};

// Appends unpacked bytes to one client's ring. It takes no lock itself: inComplete creates it and
// uses it while holding the input lock, which midiReadClient also takes to move the reader.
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

// Claims an idle transfer from the pool, or returns NULL when none is left. The caller holds the
// pipe lock, which keeps the busy flags and the outstanding count in step; stopPipe relies on both
// to know what to cancel and whether to wait.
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

// Fills in the request and sends it. The transfer must already be claimed, and the pipe lock must
// not be held, because the completion routine takes that lock and may run before the submit call
// returns.
void submitBulk(MidiTransport* t, MidiPipe* p, MidiTransfer* x, ULONG flags, ULONG length,
                bool out) {
    // The URB is reused, so the status and lengths of the previous round are wiped first.
    memset(&x->urb, 0, sizeof(x->urb));
    auto& b = x->urb.UrbBulkOrInterruptTransfer;
    x->urb.UrbHeader.Length = sizeof(struct _URB_BULK_OR_INTERRUPT_TRANSFER);
    x->urb.UrbHeader.Function = URB_FUNCTION_BULK_OR_INTERRUPT_TRANSFER;
    b.PipeHandle = p->pipe->handle;
    b.TransferFlags = flags;
    b.TransferBufferLength = length;
    b.TransferBuffer = x->buffer;
    // The IRP belongs to the pool and goes round again: it has to be reinitialised before each
    // submission, or it would carry its old completion state into the next one.
    IoReuseIrp(x->irp, STATUS_SUCCESS);
    // The transfer is the completion's context; it knows its transport.
    usbSubmitAsync(&t->ctx->usb, x->irp, &x->urb, out ? outComplete : inComplete, x);
}

// Sends waiting packets until the ring is empty, the pool is used up or the pipe has stopped. It
// runs from pumpStep when the pipe is idle and from outComplete after each transfer.
void pumpOut(MidiTransport* t) {
    MidiPipe* p = &t->out;
    // A USB MIDI packet takes 4 bytes, so a 64-byte endpoint carries 16 of them in one transfer.
    const ULONG perTransfer = p->pipe->maxPacket / 4 ? p->pipe->maxPacket / 4 : 1;
    KIRQL irql;
    KeAcquireSpinLock(&p->lock, &irql);
    while (!p->stopped && ringCount(t) > 0) {
        // While a transfer is in flight, a part-filled one is held back: with 16 per transfer and
        // 5 waiting, the loop ends here and the completion sends those 5 along with whatever has
        // gathered since. With nothing in flight even a single packet leaves at once, since no
        // completion would come to send it.
        if (p->outstanding > 0 && ringCount(t) < perTransfer) break;
        MidiTransfer* x = takeTransfer(p);
        if (!x) break;
        ULONG n = 0;
        while (n < perTransfer && t->ringRead != t->ringWrite) {
            memcpy(x->buffer + n * 4, &t->ring[t->ringRead], 4);
            t->ringRead = (t->ringRead + 1) % kMidiRingEntries;
            ++n;
        }
        // The packets are already copied and the reader moved on, so the ring is consistent while
        // the lock is let go for the submission. The loop condition is evaluated afresh after it
        // is taken again.
        KeReleaseSpinLock(&p->lock, irql);
        submitBulk(t, p, x, USBD_TRANSFER_DIRECTION_OUT, n * 4, true);
        KeAcquireSpinLock(&p->lock, &irql);
    }
    KeReleaseSpinLock(&p->lock, irql);
}

// Posts a read only when none is outstanding, so incoming data is handled in the order it arrived
// and extra calls do no harm. A short packet counts as success because a device seldom fills the
// whole endpoint.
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

// Under the pipe lock: a completed transfer goes back; whether a stop waited for the last
// one, and whether the pipe pumps on.
struct Returned {
    bool drained, again;
};
// Both answers are worked out under the lock, after the transfer has been given back, so the count
// no longer includes it. While a stop is in progress the pipe does not pump on, and only the
// completion that brings the count to zero reports it drained.
Returned returnTransfer(MidiPipe* p, MidiTransfer* x) {
    giveBack(p, x);
    return Returned{p->stopping && p->outstanding == 0, !p->stopping && !p->stopped};
}

// A completion without its buffer failed like one with a bad status.
bool completedWithData(PIRP irp, const MidiTransfer* x) {
    return NT_SUCCESS(irp->IoStatus.Status) && USBD_SUCCESS(x->urb.UrbHeader.Status) && x->buffer &&
           x->urb.UrbBulkOrInterruptTransfer.TransferBuffer == x->buffer;
}

NTSTATUS outComplete(PDEVICE_OBJECT, PIRP irp, PVOID context) {
    auto* x = static_cast<MidiTransfer*>(context);
    MidiTransport* t = x->owner;
    MidiPipe* p = &t->out;
    KIRQL irql;
    KeAcquireSpinLock(&p->lock, &irql);
    // A failed or empty transfer marks the pipe stopped, which ends pumping until midiRestartPipe
    // clears the mark. During a stop the failures are expected cancellations and leave the mark
    // alone. This has to come before returnTransfer, which reads it to decide about pumping on.
    if ((!completedWithData(irp, x) ||
         x->urb.UrbBulkOrInterruptTransfer.TransferBufferLength == 0) &&
        !p->stopping)
        p->stopped = true;
    const Returned back = returnTransfer(p, x);
    KeReleaseSpinLock(&p->lock, irql);
    if (back.drained) KeSetEvent(&p->drained, IO_NO_INCREMENT, FALSE);
    if (back.again) pumpOut(t);
    // The IRP stays in the pool, so the I/O manager must not go on completing it.
    return STATUS_MORE_PROCESSING_REQUIRED;
}

// Hands each received packet to the delivering clients under the input lock, and gathers the
// events and port notices to fire once the lock is released.
NTSTATUS inComplete(PDEVICE_OBJECT, PIRP irp, PVOID context) {
    auto* x = static_cast<MidiTransfer*>(context);
    MidiTransport* t = x->owner;
    MidiPipe* p = &t->in;
    KIRQL irql;
    KeAcquireSpinLock(&p->lock, &irql);
    const bool ok = completedWithData(irp, x);
    if (!ok && !p->stopping) p->stopped = true;
    PKEVENT signals[8];
    int signalCount = 0;
    struct Notice {
        PPORTMIDI port;
        PSERVICEGROUP group;
    } notify[kMidiMaxOpens];
    int notifyCount = 0;
    if (ok) {
        // After completion the length field holds the bytes actually received. A trailing fragment
        // is ignored: 10 bytes give 2 packets.
        const ULONG packets = x->urb.UrbBulkOrInterruptTransfer.TransferBufferLength / 4;
        for (ULONG i = 0; i < packets; ++i) {
            ULONG packet;
            memcpy(&packet, x->buffer + i * 4, 4);
            // The low four bits of the first byte are the code index number, the high four the
            // cable. The bytes 09 90 3C 40 read as 0x403C9009: index 9, cable 0, a note-on.
            // Indexes 0 and 1 are reserved by USB MIDI and carry no MIDI bytes to deliver here.
            const ULONG cin = packet & 0x0F;
            if (cin < 2) continue;
            const ULONG port = (packet >> 4) & 0x0F;  // identity map of cable to port
            if (port != 0) continue;
            packet = (packet & ~0xF0u) | (port << 4);
            for (MidiClient* c = t->clients; c; c = c->next) {
                const ULONG free = kMidiClientRing - 1 -
                                   (c->writePos + kMidiClientRing - c->readPos) % kMidiClientRing;
                // A client that is not delivering, or has at most one byte free, misses this
                // packet, while the others still get it. A slow reader therefore never holds up
                // the pipe.
                if (!c->delivering || free <= 1) continue;
                ClientSink sink(c);
                usbMidiDepacketize(packet, &sink);
                if (c->event && signalCount < 8) signals[signalCount++] = c->event;
                if (c->port) {
                    bool seen = false;
                    // One transfer can hold many packets for the same stream, so each pair of port
                    // and group is noted once.
                    for (int k = 0; k < notifyCount; ++k)
                        seen = seen || (notify[k].port == c->port && notify[k].group == c->group);
                    if (!seen && notifyCount < static_cast<int>(kMidiMaxOpens))
                        notify[notifyCount++] = {c->port, c->group};
                }
            }
        }
    }
    const Returned back = returnTransfer(p, x);
    KeReleaseSpinLock(&p->lock, irql);
    // Signalled outside the lock, because whoever is woken may call midiReadClient, which takes
    // the same lock.
    for (int i = 0; i < signalCount; ++i) KeSetEvent(signals[i], IO_NO_INCREMENT, FALSE);
    // The port and the group outlive the streams (the miniport holds them).
    for (int i = 0; i < notifyCount; ++i) notify[i].port->Notify(notify[i].group);
    if (back.drained) KeSetEvent(&p->drained, IO_NO_INCREMENT, FALSE);
    if (back.again) pumpIn(t);
    return STATUS_MORE_PROCESSING_REQUIRED;
}

// Copes with a half-built pool: createPool zeroes the array first, so entries it never reached
// hold NULL and are skipped. Clearing the pointer makes a second call harmless. No transfer may be
// in flight.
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
    // One stack location more than the device below needs.
    const CHAR stack = static_cast<CHAR>(t->ctx->usb.lower->StackSize + 1);
    const ULONG size = p->pipe->maxPacket ? p->pipe->maxPacket : 64;
    for (ULONG i = 0; i < kMidiTransfers; ++i) {
        p->pool[i].owner = t;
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

// Cancels what is in flight and waits until the last transfer has come back, so it must be called
// where blocking is allowed. The stopping mark is cleared at the end, while the stopped mark is
// left as it was.
void stopPipe(MidiPipe* p) {
    // Cleared before stopping is set. The other way round, a last completion could signal the
    // event just before it was cleared, and the wait would never end.
    KeInitializeEvent(&p->drained, NotificationEvent, FALSE);
    KIRQL irql;
    KeAcquireSpinLock(&p->lock, &irql);
    p->stopping = true;
    // Read in the same locked section that sets stopping. If it is zero, no completion will signal
    // and the wait is skipped; if not, the completion of the last transfer sees the mark and sets
    // the event.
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
        // With a transfer outstanding there is nothing to start, since its completion calls
        // pumpOut for the rest.
        pump = ringCount(t) > 0 && t->out.outstanding == 0;
    } else {
        t->ringRead = t->ringWrite;
    }
    KeReleaseSpinLock(&t->out.lock, irql);
    if (pump) pumpOut(t);
}

// Looks a client up by id. The optional link receives the address of the pointer that leads to it,
// so a caller can unlink the client without searching again; when nothing matches, that pointer is
// the NULL at the end of the list. The caller holds the input lock.
MidiClient* findClient(MidiTransport* t, ULONGLONG id, MidiClient*** link) {
    MidiClient** l = &t->clients;
    while (*l && (*l)->id != id) l = &(*l)->next;
    if (link) *link = l;
    return *l;
}

// Frees a client with its event reference, its place in the open count and its timer use. Other
// callers than midiFreePools unlink the client under the input lock first and pass a local
// pointer, so that this runs after the release: resolutionDrop may not be called with a spin lock
// held.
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
    // Only the fields before the ring are cleared. Both positions become zero, which makes the
    // ring empty, so its old contents are never read.
    memset(c, 0, offsetof(MidiClient, ring));
    c->owner = owner;
    KIRQL irql;
    // The new client is filled in before it becomes reachable, and the append is locked because
    // inComplete may be walking the list.
    KeAcquireSpinLock(&t->in.lock, &irql);
    c->id = t->nextClientId++;
    MidiClient** link = &t->clients;
    while (*link) link = &(*link)->next;
    *link = c;
    KeReleaseSpinLock(&t->in.lock, irql);
    return c;
}

}  // namespace

// Prepares the locks, events and pipe links but allocates nothing. Both restart events reset
// themselves when a wait is satisfied, so one signal from midiTick releases one waiter; the
// drained events stay set until stopPipe clears them.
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

// Either both pools exist afterwards or neither does.
NTSTATUS midiCreatePools(MidiTransport* t) {
    if (!createPool(t, &t->out)) return STATUS_INSUFFICIENT_RESOURCES;
    if (!createPool(t, &t->in)) {
        freePool(&t->out);
        return STATUS_INSUFFICIENT_RESOURCES;
    }
    return STATUS_SUCCESS;
}

// The order matters: the pipes stop first because inComplete walks the clients and both
// completions touch the pools. Opens that were never closed are then counted down so that their
// timer uses are given back. A transport without a context was not initialised and is left alone.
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
}

// Only input has to be started. Output begins when a write reaches pumpStep.
void midiStart(MidiTransport* t) {
    t->ctx->midiStarted = true;
    pumpIn(t);
}

void midiStop(MidiTransport* t) {
    MidiPipe* const pipes[2] = {&t->out, &t->in};
    for (MidiPipe* p : pipes) {
        // Noted before the stop, so that only a pipe that had failed beforehand is reset.
        const bool wasStopped = p->stopped;
        stopPipe(p);
        if (wasStopped) usbResetPipe(&t->ctx->usb, p->pipe);
    }
}

// Brings a failed pipe back: in-flight transfers are drained, the USB pipe is reset, and only then
// is the stopped mark cleared. If the device is not configured or the reset fails, the mark stays
// and the pipe remains idle.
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
        // Packets queued before the failure are discarded, so that stale notes are not played
        // late.
        t->ringRead = t->ringWrite;
        KeReleaseSpinLock(&t->out.lock, irql);
    }
    // After an output restart this does nothing if a read is already in flight.
    pumpIn(t);
}

// Must run at DISPATCH_LEVEL, as the lock calls assume. It cannot restart a pipe itself because
// stopPipe blocks, so it sets an event instead.
void midiTick(MidiTransport* t) {
    for (int i = 0; i < 2; ++i) {
        MidiPipe* p = i == 0 ? &t->out : &t->in;
        bool restart = false;
        KeAcquireSpinLockAtDpcLevel(&p->lock);
        if (p->stopped && !p->stopping) {
            // The count halts at kMidiRestartTicks, so the event is set on the tick that reaches
            // the limit and not on later ones. midiRestartPipe puts the count back to zero.
            if (p->stoppedTicks < kMidiRestartTicks && ++p->stoppedTicks == kMidiRestartTicks)
                restart = true;
        }
        KeReleaseSpinLockFromDpcLevel(&p->lock);
        if (restart) KeSetEvent(i == 0 ? &t->restartOut : &t->restartIn, IO_NO_INCREMENT, FALSE);
    }
}

// Busy means packets queued or in flight, or an input client attached. An output that is open but
// has nothing to send does not count.
bool midiBusy(MidiTransport* t) {
    KIRQL irql;
    KeAcquireSpinLock(&t->out.lock, &irql);
    const bool pending = ringCount(t) > 0 || t->out.outstanding > 0;
    KeReleaseSpinLock(&t->out.lock, irql);
    return pending || t->inOpens > 0;
}

namespace {

// The two types are copied into each other byte for byte, which needs equal sizes.
static_assert(sizeof(KxwmMidiState) == sizeof(UsbMidiParserState), "the caller keeps the state");

UsbMidiParserState stateOf(const KxwmMidiState& s) {
    UsbMidiParserState p;
    memcpy(&p, &s, sizeof(p));
    return p;
}
KxwmMidiState recordOf(const UsbMidiParserState& p) {
    KxwmMidiState s;
    memcpy(&s, &p, sizeof(s));
    return s;
}

// A record of the system buffer, read and written whole: the buffer need not be aligned.
template <class Record>
Record take(const UCHAR* buffer) {
    Record r;
    memcpy(&r, buffer, sizeof(r));
    return r;
}
template <class Record>
void give(UCHAR* buffer, ULONG outLength, const Record& r) {
    memset(buffer, 0, outLength);
    memcpy(buffer, &r, sizeof(r));
}

// What a handler needs from one control request. The buffer is both input and output, so a handler
// copies its record out before writing an answer.
struct MidiRequest {
    MidiTransport* t;
    PIRP irp;
    PFILE_OBJECT file;
    ULONG code;
    UCHAR* buffer;
    ULONG outLength;
};

NTSTATUS midiNothing(const MidiRequest&) { return STATUS_SUCCESS; }

NTSTATUS midiOutOpen(const MidiRequest& q) {
    KxwmMidiPortRecord r = take<KxwmMidiPortRecord>(q.buffer);
    const bool opened = openOutput(q.t);
    r.result = opened ? 1 : 0;
    give(q.buffer, q.outLength, r);
    return opened ? STATUS_SUCCESS : STATUS_INVALID_HANDLE;
}

// The parser state travels in the record: it comes in with the request, is advanced by the message
// and goes back for the next call. Nothing about an unfinished message is kept here.
NTSTATUS midiOutShort(const MidiRequest& q) {
    KxwmMidiShortRecord r = take<KxwmMidiShortRecord>(q.buffer);
    RingSink sink(q.t);
    UsbMidiPacketizer packetizer(&sink, 0);
    r.state = recordOf(packetizer.feedShort(stateOf(r.state), r.message));
    memcpy(q.buffer, &r, sizeof(r));
    pumpStep(q.t);
    return STATUS_SUCCESS;
}

NTSTATUS midiOutReset(const MidiRequest& q) {
    KxwmMidiResetRecord r = take<KxwmMidiResetRecord>(q.buffer);
    RingSink sink(q.t);
    UsbMidiPacketizer packetizer(&sink, 0);
    r.state = recordOf(packetizer.reset(stateOf(r.state)));
    memcpy(q.buffer, &r, sizeof(r));
    pumpStep(q.t);
    return STATUS_SUCCESS;
}

// The bytes lie in the caller's memory: they are read only through a locked MDL of the
// stated count, so that a bad address fails the request instead of the system.
NTSTATUS midiOutLong(const MidiRequest& q) {
    KxwmMidiLongRecord r = take<KxwmMidiLongRecord>(q.buffer);
    UsbMidiParserState state = stateOf(r.state);
    if (r.left) {
        // The address field has 64 bits; on a 32-bit system a larger value would be cut to a
        // different address, so it is refused.
        if (r.bytes == 0 || r.bytes > UINTPTR_MAX) return STATUS_INVALID_PARAMETER;
        PVOID va = reinterpret_cast<PVOID>(static_cast<uintptr_t>(r.bytes));
        PMDL mdl = IoAllocateMdl(va, r.left, FALSE, FALSE, NULL);
        if (!mdl) return STATUS_INSUFFICIENT_RESOURCES;
        if (!lockCallerPages(mdl, q.irp->RequestorMode)) {
            IoFreeMdl(mdl);
            return STATUS_ACCESS_VIOLATION;
        }
        const auto* bytes = static_cast<const UCHAR*>(
            MmGetSystemAddressForMdlSafe(mdl, NormalPagePriority | MdlMappingNoExecute));
        if (!bytes) {
            MmUnlockPages(mdl);
            IoFreeMdl(mdl);
            return STATUS_INSUFFICIENT_RESOURCES;
        }
        RingSink sink(q.t);
        UsbMidiPacketizer packetizer(&sink, 0);
        const UCHAR* cursor = bytes;
        ULONG left = r.left;
        state = packetizer.feedBuffer(state, &cursor, &left);
        // The record returns what was not taken, so the caller can go on from there: if 60 of 100
        // bytes are consumed, left becomes 40 and the address moves up by 60. The pointer
        // difference must be taken before the mapping is released.
        r.left = left;
        r.bytes += static_cast<ULONGLONG>(cursor - bytes);
        MmUnlockPages(mdl);
        IoFreeMdl(mdl);
    }
    r.state = recordOf(state);
    memcpy(q.buffer, &r, sizeof(r));
    pumpStep(q.t);
    return STATUS_SUCCESS;
}

NTSTATUS midiOutClose(const MidiRequest& q) {
    midiCloseOutput(q.t);
    return STATUS_SUCCESS;
}

NTSTATUS midiInAttach(const MidiRequest& q) {
    KxwmMidiAttachRecord r = take<KxwmMidiAttachRecord>(q.buffer);
    memset(q.buffer, 0, q.outLength);
    PVOID object = NULL;
    // Checks that the handle is an event the requestor may use and takes a reference, which keeps
    // the event alive even if the caller closes its handle. detachClient drops it, and the failure
    // path below does so when no client could be added.
    if (!NT_SUCCESS(ObReferenceObjectByHandle(
            reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(r.eventHandle)), SYNCHRONIZE,
            *ExEventObjectType, q.irp->RequestorMode, &object, NULL)))
        return STATUS_INVALID_HANDLE;
    MidiClient* c = addClient(q.t, q.file);
    if (!c) {
        ObDereferenceObject(object);
        return STATUS_INVALID_HANDLE;
    }
    // The client is already in the list, but delivery is still off, and inComplete looks at the
    // event only for delivering clients.
    c->event = static_cast<PKEVENT>(object);
    KxwmMidiAttachRecord answer{};
    answer.result = 1;
    answer.client = c->id;
    memcpy(q.buffer, &answer, sizeof(answer));
    return STATUS_SUCCESS;
}

// Start, stop, detach and count name a control-code client of this handle; a stream's
// client is the miniport's and no code reaches it.
NTSTATUS midiInClient(const MidiRequest& q) {
    MidiTransport* t = q.t;
    ULONGLONG id;
    if (q.code == IOCTL_KXWM_MIDI_IN_COUNT)
        id = take<KxwmMidiCountRecord>(q.buffer).client;
    else
        id = take<KxwmMidiClientRecord>(q.buffer).client;
    KIRQL irql;
    KeAcquireSpinLock(&t->in.lock, &irql);
    MidiClient** link = NULL;
    MidiClient* c = findClient(t, id, &link);
    // An unknown id, a stream's client and a client of another handle get the same refusal.
    if (!c || c->port || (c->owner && c->owner != q.file)) {
        KeReleaseSpinLock(&t->in.lock, irql);
        return STATUS_INVALID_HANDLE;
    }
    if (q.code == IOCTL_KXWM_MIDI_IN_START)
        c->delivering = true;
    else if (q.code == IOCTL_KXWM_MIDI_IN_STOP)
        c->delivering = false;
    else if (q.code == IOCTL_KXWM_MIDI_IN_DETACH)
        *link = c->next;
    // A detached client is out of the list by now, so no completion can reach it and it can be
    // freed without the lock.
    KeReleaseSpinLock(&t->in.lock, irql);
    if (q.code == IOCTL_KXWM_MIDI_IN_DETACH) {
        c->next = NULL;
        MidiClient* single = c;
        detachClient(t, &single);
    }
    if (q.code == IOCTL_KXWM_MIDI_IN_COUNT) {
        KxwmMidiCountRecord r = take<KxwmMidiCountRecord>(q.buffer);
        r.count = 0;
        memcpy(q.buffer, &r, sizeof(r));
    }
    return STATUS_SUCCESS;
}

// An input record of at least this size has its port number at byte offset 4.
constexpr ULONG kPortIndexed = 8;
// Each row gives the code, the least input and output sizes and the handler. midiControl enforces
// the sizes, so handlers copy their records without checking again.
constexpr KxwmCode<MidiRequest> kMidiCodes[] = {
    {IOCTL_KXWM_MIDI_CONTEXT, 0, 0, 0, midiNothing},
    {IOCTL_KXWM_MIDI_OUT_OPEN, sizeof(KxwmMidiPortRecord), sizeof(KxwmMidiPortRecord), 0,
     midiOutOpen},
    {IOCTL_KXWM_MIDI_OUT_SHORT, sizeof(KxwmMidiShortRecord), sizeof(KxwmMidiShortRecord), 0,
     midiOutShort},
    {IOCTL_KXWM_MIDI_OUT_LONG, sizeof(KxwmMidiLongRecord), sizeof(KxwmMidiLongRecord), 0,
     midiOutLong},
    {IOCTL_KXWM_MIDI_OUT_RESET, sizeof(KxwmMidiResetRecord), sizeof(KxwmMidiResetRecord), 0,
     midiOutReset},
    {IOCTL_KXWM_MIDI_OUT_CLOSE, sizeof(KxwmMidiPortRecord), 0, 0, midiOutClose},
    {IOCTL_KXWM_MIDI_IN_ATTACH, sizeof(KxwmMidiAttachRecord), sizeof(KxwmMidiAttachRecord), 0,
     midiInAttach},
    {IOCTL_KXWM_MIDI_IN_START, sizeof(KxwmMidiClientRecord), 0, 0, midiInClient},
    {IOCTL_KXWM_MIDI_IN_COUNT, sizeof(KxwmMidiCountRecord), sizeof(KxwmMidiCountRecord), 0,
     midiInClient},
    {IOCTL_KXWM_MIDI_IN_ENTRIES, 0, 0, 0, midiNothing},
    {IOCTL_KXWM_MIDI_IN_STOP, sizeof(KxwmMidiClientRecord), 0, 0, midiInClient},
    {IOCTL_KXWM_MIDI_IN_DETACH, sizeof(KxwmMidiClientRecord), 0, 0, midiInClient},
};

}  // namespace

bool midiIsCode(ULONG code) { return kxwmFindCode(kMidiCodes, code) != NULL; }

NTSTATUS midiControl(MidiTransport* t, PIRP irp, ULONG code, PVOID system, ULONG inLength,
                     ULONG outLength) {
    const KxwmCode<MidiRequest>* entry = kxwmFindCode(kMidiCodes, code);
    if (!entry) return STATUS_INVALID_PARAMETER;
    auto* buffer = static_cast<UCHAR*>(system);
    if ((entry->inSize || entry->outSize) &&
        (!buffer || inLength < entry->inSize || outLength < entry->outSize))
        return STATUS_BUFFER_TOO_SMALL;
    // The size check above has shown that the input covers the table's size, so bytes 4 to 7 are
    // present. Port 0 is the only one accepted.
    if (entry->inSize >= kPortIndexed) {
        ULONG port;
        memcpy(&port, buffer + 4, 4);
        if (port != 0) return STATUS_INVALID_HANDLE;
    }
    const MidiRequest q{t,    irp,    IoGetCurrentIrpStackLocation(irp)->FileObject,
                        code, buffer, outLength};
    return entry->handler(q);
}

// Detaches the clients of a closing handle one at a time: each pass unlinks one under the lock,
// frees it after the release and searches again from the head, because the list may have changed
// meanwhile. Stream clients have no owner and are not matched by a file object.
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

// Bytes waiting in a client's ring, for the MIDI miniport's streams.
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
    // A close without a matching open is ignored, so it cannot give back another user's timer
    // resolution.
    if (t->outOpens <= 0) return;
    --t->outOpens;
    resolutionDrop();
}

// The stream counterpart of midiOutLong, for bytes already in kernel memory. On return, left holds
// the number of bytes not taken; the caller keeps the returned state and passes it in with the
// next bytes.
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

// inComplete holds the same lock while it fills the rings, so once this returns with delivery off,
// no more bytes are added to the client. Bytes already waiting stay readable, and an unknown id is
// ignored.
void midiSetDelivery(MidiTransport* t, ULONGLONG id, bool on) {
    KIRQL irql;
    KeAcquireSpinLock(&t->in.lock, &irql);
    if (MidiClient* c = findClient(t, id, NULL)) c->delivering = on;
    KeReleaseSpinLock(&t->in.lock, irql);
}

// Removes a stream's client by id. A second call with the same id finds nothing and returns.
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
