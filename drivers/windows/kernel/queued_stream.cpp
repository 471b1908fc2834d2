/*
 * Moves audio between isochronous packets and client buffers that wait as pending IRPs.
 * queuedControl finds a code in a table, checks lengths and runs its handler on the render or
 * capture stream; queueBuffer appends a buffer, and queuedPacket consumes the queue frame by
 * frame. All buffers of a stream share one running byte position, each knowing the position where
 * it ends. Entries leave the queue through takeEntry under the stream lock, are gathered in a
 * CompletionList and are completed after the lock is released. A stream counts as an engine client
 * while registered.
 */
#include "queued_stream.h"

#include "device_context.h"
#include "settings.h"

#include <string.h>

namespace {

struct Completion {
    PIRP irp;
    ULONG bytes;
};

// Requests taken off a queue under its lock, completed once the lock is released.
struct CompletionList {
    // As long as the queue itself, so one list can take everything a single stream holds. Use a
    // separate list for each stream.
    Completion items[kQueuedBuffers];
    ULONG count = 0;
    void completeAll(NTSTATUS st) {
        for (ULONG i = 0; i < count; ++i) {
            items[i].irp->IoStatus.Status = st;
            // Bytes played or filled are reported for a cancelled request as well, not only for a
            // finished one.
            items[i].irp->IoStatus.Information = items[i].bytes;
            IoCompleteRequest(items[i].irp, IO_NO_INCREMENT);
        }
        count = 0;
    }
};

// How much of a buffer the position has passed. A 100-byte buffer ending at 300 starts at 200:
// position 250 gives 50, position 200 or less gives 0, and 300 or more gives 100.
ULONG usedBytes(const QueuedStream* s, const QueuedBuffer& b) {
    const ULONGLONG start = b.end - b.bytes;
    if (s->position <= start) return 0;
    return s->position >= b.end ? b.bytes : static_cast<ULONG>(s->position - start);
}

// Under the stream lock: entry i leaves the queue; later entries move up by what it
// still held, so their ends stay on the stream position.
void takeEntry(QueuedStream* s, ULONG i, CompletionList* out) {
    // A copy, because the shift below overwrites slot i. Example: three 100-byte entries end at
    // 100, 200 and 300 with the position at 30. Taking the first leaves 70 unused, so the others
    // end at 130 and 230 and queuedEnd becomes 230. The next buffer then starts exactly at the
    // position.
    QueuedBuffer b = s->queue[i];
    const ULONG used = usedBytes(s, b);
    const ULONGLONG unused = b.bytes - used;
    for (ULONG k = i + 1; k < s->count; ++k) {
        s->queue[k].end -= unused;
        s->queue[k - 1] = s->queue[k];
    }
    --s->count;
    s->queuedEnd -= unused;
    // A request whose cancel routine already runs is still ours: that routine no longer
    // finds it in the queue.
    IoSetCancelRoutine(b.irp, NULL);
    out->items[out->count++] = Completion{b.irp, used};
}

// Takes from the back, so no entry has to be shifted.
void takeAll(QueuedStream* s, CompletionList* out) {
    while (s->count) takeEntry(s, s->count - 1, out);
}

// Ends rise along the queue, so the first unfinished entry ends the search.
void takeFinished(QueuedStream* s, CompletionList* out) {
    while (s->count && s->queue[0].end <= s->position) takeEntry(s, 0, out);
}

bool coreRegister(QueuedStream* s) { return queuedCoreRegister(s->ctx, &s->registered); }

void coreUnregister(QueuedStream* s) { queuedCoreUnregister(s->ctx, &s->registered); }

// Accepts PCM in one or two channels at the unit's own rate, as nothing here resamples. The
// alignment must fit exactly, since transfer steps through buffers by it: 24-bit stereo needs 6.
// avgBytesPerSec is not looked at.
bool formatUsable(const KxwmQueuedFormat& f, ULONG rate) {
    if (f.formatTag != 1 || f.channels < 1 || f.channels > 2 || f.samplesPerSec != rate)
        return false;
    if (f.bitsPerSample != 16 && f.bitsPerSample != 24 && f.bitsPerSample != 32) return false;
    return f.blockAlign == f.channels * f.bitsPerSample / 8;
}

// Stops the clock and completes every queued request with what it used.
void stopStream(QueuedStream* s) {
    CompletionList done;
    KIRQL irql;
    KeAcquireSpinLock(&s->lock, &irql);
    s->running = false;
    // Must come before the position is zeroed: takeEntry works out the used bytes from it.
    takeAll(s, &done);
    s->position = s->queuedEnd = 0;
    s->owner = NULL;
    KeReleaseSpinLock(&s->lock, irql);
    done.completeAll(STATUS_SUCCESS);
    // Done after the lock is released, because unregistering may stop the engine and belongs at
    // PASSIVE_LEVEL.
    coreUnregister(s);
}

DRIVER_CANCEL cancelQueued;
void cancelQueued(PDEVICE_OBJECT device, PIRP irp) {
    // The I/O manager calls a cancel routine with the cancel spin lock held, and the routine has
    // to release it at the IRQL saved in the request.
    IoReleaseCancelSpinLock(irp->CancelIrql);
    AdapterExtension* ext = adapterExtension(device);
    if (!ext || !ext->context) return;
    QueuedStreams* q = &ext->context->queued;
    QueuedStream* const both[2] = {&q->render, &q->capture};
    // The request does not say which stream holds it, so both queues are searched. If another path
    // has already taken the entry, nothing is found here and that path completes it.
    for (QueuedStream* s : both) {
        CompletionList done;
        KIRQL irql;
        KeAcquireSpinLock(&s->lock, &irql);
        for (ULONG i = 0; i < s->count; ++i)
            if (s->queue[i].irp == irp) {
                takeEntry(s, i, &done);
                break;
            }
        KeReleaseSpinLock(&s->lock, irql);
        done.completeAll(STATUS_CANCELLED);
    }
}

NTSTATUS queueBuffer(QueuedStream* s, PIRP irp) {
    PMDL mdl = irp->MdlAddress;
    if (!mdl) return STATUS_BUFFER_TOO_SMALL;
    // Packets are handled outside the client's process, so the buffer needs a system address. It
    // is mapped before the spin lock is taken.
    auto* data = static_cast<UCHAR*>(
        MmGetSystemAddressForMdlSafe(mdl, NormalPagePriority | MdlMappingNoExecute));
    const ULONG bytes = MmGetMdlByteCount(mdl);
    if (!data) return STATUS_INSUFFICIENT_RESOURCES;
    KIRQL irql;
    KeAcquireSpinLock(&s->lock, &irql);
    NTSTATUS st = STATUS_PENDING;
    // hasFormat is tested first, so the modulo never runs with the zero blockAlign of a fresh
    // stream. Six bytes of 16-bit stereo leave 6 % 4 = 2 and are refused.
    if (!s->hasFormat || bytes == 0 || bytes % s->format.blockAlign != 0) {
        st = STATUS_INVALID_PARAMETER;
    } else if (s->count == kQueuedBuffers) {
        st = STATUS_INSUFFICIENT_RESOURCES;
    } else {
        // Marked before the entry can be seen in the queue: once the lock is released, a packet or
        // a cancel may complete the request at once.
        IoMarkIrpPending(irp);
        IoSetCancelRoutine(irp, cancelQueued);
        // The request may have been cancelled before the routine was set. Getting the routine back
        // means it will not run, so the request is completed here. Getting NULL means it is
        // already on its way; the request is queued and the routine finds it once the lock is
        // free.
        if (irp->Cancel && IoSetCancelRoutine(irp, NULL)) {
            st = STATUS_CANCELLED;
        } else {
            s->queuedEnd += bytes;
            s->queue[s->count++] = QueuedBuffer{irp, data, bytes, s->queuedEnd};
        }
    }
    KeReleaseSpinLock(&s->lock, irql);
    if (st == STATUS_CANCELLED) {
        // Marked pending already: completed here, reported as pending.
        irp->IoStatus.Status = STATUS_CANCELLED;
        irp->IoStatus.Information = 0;
        IoCompleteRequest(irp, IO_NO_INCREMENT);
        return STATUS_PENDING;
    }
    // When this is STATUS_PENDING the request may already be complete, so irp must not be touched
    // after the lock is released.
    return st;
}

// Narrows or widens a signed 24-bit value, low byte first: 0x0ABCDE becomes 0x0ABC in 16 bits and
// 0x0ABCDE00 in 32. memcpy is used because a frame may lie at any address.
void writeSample(UCHAR* p, USHORT bits, LONG sample24) {
    if (bits == 16) {
        const SHORT v = static_cast<SHORT>(sample24 >> 8);
        memcpy(p, &v, 2);
    } else if (bits == 24) {
        p[0] = static_cast<UCHAR>(sample24);
        p[1] = static_cast<UCHAR>(sample24 >> 8);
        p[2] = static_cast<UCHAR>(sample24 >> 16);
    } else {
        const LONG v = static_cast<LONG>(static_cast<ULONG>(sample24) << 8);
        memcpy(p, &v, 4);
    }
}

// Under the stream lock: frames move between the packet and the queued buffers.
void transfer(QueuedStream* s, const LONG* captured, LONG* render, ULONG frames,
              CompletionList* done) {
    const USHORT align = s->format.blockAlign, bits = s->format.bitsPerSample;
    const ULONG sampleBytes = bits / 8U;
    // With an empty queue the loop ends and the position stands still, so it counts bytes moved
    // and not time passed.
    for (ULONG f = 0; f < frames && s->count; ++f) {
        // Looked up again for each frame, as takeFinished may have moved the next buffer into slot
        // 0.
        QueuedBuffer& b = s->queue[0];
        const ULONG at = usedBytes(s, b);
        if (b.bytes - at < align) {
            // A format changed under a queued buffer leaves a partial frame: it is used up.
            s->position = b.end;
        } else {
            UCHAR* frame = b.data + at;
            if (s->capture) {
                for (USHORT c = 0; c < s->format.channels; ++c)
                    writeSample(frame + c * sampleBytes, bits,
                                captured ? captured[2 * f + c] >> 8 : 0);
            } else if (render) {
                for (int c = 0; c < 2; ++c) {
                    // A mono stream plays its single sample into both slots of the pair.
                    const int from = s->format.channels == 1 ? 0 : c;
                    render[2 * f + c] = queuedAddToSlot(
                        render[2 * f + c], queuedReadSample(frame + from * sampleBytes, bits));
                }
            }
            // Advances even when there is no render packet to write to, so buffers still drain.
            s->position += align;
        }
        takeFinished(s, done);
    }
}

}  // namespace

// The flag makes a repeated call harmless to the count. Only the first client starts the engine;
// if that fails the count goes back to 0 and the flag stays clear, so a later call tries again.
bool queuedCoreRegister(DeviceContext* ctx, bool* registered) {
    if (*registered) return true;
    IsochEngine* e = &ctx->engine;
    if (e->router.clients++ == 0 && engineCommandA(e, kEngineStart) == 0) {
        e->router.clients = 0;
        return false;
    }
    *registered = true;
    settingsStreamStarted();
    return true;
}

// Does nothing unless the matching register succeeded. The last client to leave stops the engine.
void queuedCoreUnregister(DeviceContext* ctx, bool* registered) {
    if (!*registered) return;
    *registered = false;
    IsochEngine* e = &ctx->engine;
    if (e->router.clients > 0 && --e->router.clients == 0) engineCommandA(e, kEngineStop);
    settingsStreamStopped();
}

LONG queuedReadSample(const UCHAR* p, USHORT bits) {
    if (bits == 16) {
        SHORT v;
        memcpy(&v, p, 2);
        // Multiplied because the value may be negative: -3 becomes -768 on the 24-bit scale.
        return LONG{v} * 256;
    }
    if (bits == 24) {
        const ULONG u = ULONG{p[0]} | ULONG{p[1]} << 8 | ULONG{p[2]} << 16;
        // Moving the sample to the top and back extends its sign: 0xFFFFF9 becomes 0xFFFFF900 and
        // then -7.
        return static_cast<LONG>(u << 8) >> 8;
    }
    LONG v;
    memcpy(&v, p, 4);
    return v >> 8;
}

// A slot carries its sample in the upper 24 bits. The sum is clamped to the 24-bit range, so a
// slot at 8388607 plus 1 stays at 8388607 instead of wrapping to a negative value.
LONG queuedAddToSlot(LONG slot, LONG sample24) {
    LONGLONG sum = LONGLONG{slot >> 8} + sample24;
    if (sum > 8388607) sum = 8388607;
    if (sum < -8388608) sum = -8388608;
    return static_cast<LONG>(static_cast<ULONG>(sum) << 8);
}

void queuedInitialise(QueuedStreams* q, DeviceContext* ctx) {
    QueuedStream* const both[2] = {&q->render, &q->capture};
    for (QueuedStream* s : both) {
        memset(s, 0, sizeof(*s));
        s->ctx = ctx;
        KeInitializeSpinLock(&s->lock);
    }
    q->capture.capture = true;
    pinInitialise(&q->pin, ctx);
}

namespace {

struct QueuedRequest {
    QueuedStream* s;
    PIRP irp;
    ULONG code;
    UCHAR* buffer;
    ULONG outLength;
    // Input and output share this buffer, so a handler must read its input before calling this.
    // Clearing it keeps bytes that no handler sets from going back as old input.
    void zero() const {
        if (buffer && outLength) memset(buffer, 0, outLength);
    }
};

NTSTATUS startCode(const QueuedRequest& q) {
    QueuedStream* s = q.s;
    KxwmQueuedFormat f;
    memcpy(&f, q.buffer + 8, sizeof(f));
    q.zero();
    const ULONG rate = s->ctx->engine.rate ? s->ctx->engine.rate : s->ctx->sampleRate;
    bool ok = !s->running && formatUsable(f, rate);
    KIRQL irql;
    if (ok) {
        KeAcquireSpinLock(&s->lock, &irql);
        s->format = f;
        s->hasFormat = true;
        // Buffers may already be queued when a stream starts. Their ends count from the current
        // position, so the numbering restarts only when the queue is empty.
        if (s->count == 0) s->position = s->queuedEnd = 0;
        KeReleaseSpinLock(&s->lock, irql);
        // Registration needs PASSIVE_LEVEL and cannot happen under the spin lock, hence the two
        // locked sections. The stream is marked running only once the engine has accepted it.
        ok = coreRegister(s);
    }
    if (ok) {
        KeAcquireSpinLock(&s->lock, &irql);
        s->running = true;
        s->owner = IoGetCurrentIrpStackLocation(q.irp)->FileObject;
        s->startTime = KeQueryInterruptTime();
        KeReleaseSpinLock(&s->lock, irql);
    }
    const ULONG result = ok ? 1 : 0;
    memcpy(q.buffer, &result, 4);
    return ok ? STATUS_SUCCESS : STATUS_UNSUCCESSFUL;
}

NTSTATUS stopCode(const QueuedRequest& q) {
    q.zero();
    stopStream(q.s);
    return STATUS_SUCCESS;
}

NTSTATUS runCode(const QueuedRequest& q) {
    QueuedStream* s = q.s;
    q.zero();
    KIRQL irql;
    KeAcquireSpinLock(&s->lock, &irql);
    // A stream that was never started stays idle, and the call still succeeds.
    if (s->registered && !s->running) {
        s->running = true;
        s->startTime = KeQueryInterruptTime();
    }
    KeReleaseSpinLock(&s->lock, irql);
    return STATUS_SUCCESS;
}

NTSTATUS completeCode(const QueuedRequest& q) {
    q.zero();
    CompletionList done;
    KIRQL irql;
    KeAcquireSpinLock(&q.s->lock, &irql);
    // Picks up only what transfer has not already taken.
    takeFinished(q.s, &done);
    KeReleaseSpinLock(&q.s->lock, irql);
    done.completeAll(STATUS_SUCCESS);
    return STATUS_SUCCESS;
}

NTSTATUS resetCode(const QueuedRequest& q) {
    QueuedStream* s = q.s;
    q.zero();
    CompletionList done;
    KIRQL irql;
    KeAcquireSpinLock(&s->lock, &irql);
    // A running stream keeps running after the reset, with its queue emptied, its position at 0
    // and a new start time. The core registration is not touched.
    const bool wasRunning = s->running;
    s->running = false;
    takeAll(s, &done);
    s->position = s->queuedEnd = 0;
    if (wasRunning) {
        s->running = true;
        s->startTime = KeQueryInterruptTime();
    }
    KeReleaseSpinLock(&s->lock, irql);
    done.completeAll(STATUS_SUCCESS);
    return STATUS_SUCCESS;
}

// The position at byte 8; the capture's record also completes what was filled and gives
// the amount queued at byte 16.
NTSTATUS positionCode(const QueuedRequest& q) {
    QueuedStream* s = q.s;
    const bool record = q.code == IOCTL_KXWM_CAPTURE_POSITIONS;
    q.zero();
    CompletionList done;
    KIRQL irql;
    KeAcquireSpinLock(&s->lock, &irql);
    if (record) takeFinished(s, &done);
    // Both values come from one locked section, so together they always add up to queuedEnd.
    // Finished entries are fully used, so taking them first does not change it.
    const ULONGLONG position = s->position, queued = s->queuedEnd - s->position;
    KeReleaseSpinLock(&s->lock, irql);
    done.completeAll(STATUS_SUCCESS);
    memcpy(q.buffer + 8, &position, 8);
    if (record) memcpy(q.buffer + 16, &queued, 8);
    return STATUS_SUCCESS;
}

// The capture stream answers no request of its own.
NTSTATUS captureRequestCode(const QueuedRequest& q) {
    q.zero();
    return STATUS_NOT_SUPPORTED;
}

NTSTATUS bufferCode(const QueuedRequest& q) { return queueBuffer(q.s, q.irp); }

constexpr ULONG kCapture = 1;  // the capture stream's code
using QueuedCode = KxwmCode<QueuedRequest>;
// Each row gives the code, least input length, least output length, flags and handler. The lengths
// are what let handlers use fixed offsets. The buffer codes ask for none, because queueBuffer
// checks the length through the MDL.
constexpr QueuedCode kQueuedCodes[] = {
    {IOCTL_KXWM_RENDER_START, kQueuedStartRecord, 4, 0, startCode},
    {IOCTL_KXWM_RENDER_STOP, 0, 0, 0, stopCode},
    {IOCTL_KXWM_RENDER_RUN, 0, 0, 0, runCode},
    {IOCTL_KXWM_RENDER_COMPLETE, 0, 0, 0, completeCode},
    {IOCTL_KXWM_RENDER_RESET, 0, 0, 0, resetCode},
    {IOCTL_KXWM_RENDER_POSITION, 0, 16, 0, positionCode},
    {IOCTL_KXWM_RENDER_BUFFER, 0, 0, 0, bufferCode},
    {IOCTL_KXWM_CAPTURE_START, kQueuedStartRecord, 4, kCapture, startCode},
    {IOCTL_KXWM_CAPTURE_STOP, 0, 0, kCapture, stopCode},
    {IOCTL_KXWM_CAPTURE_REQUEST, 0, 0, kCapture, captureRequestCode},
    {IOCTL_KXWM_CAPTURE_POSITIONS, 0, 24, kCapture, positionCode},
    {IOCTL_KXWM_CAPTURE_RESET, 0, 0, kCapture, resetCode},
    {IOCTL_KXWM_CAPTURE_POSITION, 0, 16, kCapture, positionCode},
    {IOCTL_KXWM_CAPTURE_BUFFER, 0, 0, kCapture, bufferCode},
};

}  // namespace

NTSTATUS queuedControl(QueuedStreams* q, PIRP irp, ULONG code, UCHAR* buffer, ULONG inLength,
                       ULONG outLength) {
    const QueuedCode* c = kxwmFindCode(kQueuedCodes, code);
    if (!c) return STATUS_INVALID_PARAMETER;
    if (inLength < c->inSize || outLength < c->outSize) return STATUS_BUFFER_TOO_SMALL;
    const QueuedRequest r{c->flags & kCapture ? &q->capture : &q->render, irp, code, buffer,
                          outLength};
    return c->handler(r);
}

void queuedCleanup(QueuedStreams* q, PFILE_OBJECT file) {
    QueuedStream* const both[2] = {&q->render, &q->capture};
    for (QueuedStream* s : both) {
        CompletionList done;
        KIRQL irql;
        KeAcquireSpinLock(&s->lock, &irql);
        // Runs backwards because takeEntry moves later entries down a slot; going forwards would
        // skip the one after each removal.
        for (ULONG i = s->count; i-- > 0;)
            if (IoGetCurrentIrpStackLocation(s->queue[i].irp)->FileObject == file)
                takeEntry(s, i, &done);
        const bool owned = s->owner == file && (s->running || s->registered);
        KeReleaseSpinLock(&s->lock, irql);
        done.completeAll(STATUS_CANCELLED);
        // stopStream takes the lock itself, so it is called after the release. It also completes
        // buffers that other handles queued on this stream.
        if (owned) stopStream(s);
    }
    pinCleanup(&q->pin, file);
}

void queuedRelease(QueuedStreams* q) {
    QueuedStream* const both[2] = {&q->render, &q->capture};
    for (QueuedStream* s : both) {
        // No context means queuedInitialise has not set this stream up, so its lock must not be
        // used.
        if (!s->ctx) continue;
        CompletionList done;
        KIRQL irql;
        KeAcquireSpinLock(&s->lock, &irql);
        s->running = false;
        takeAll(s, &done);
        KeReleaseSpinLock(&s->lock, irql);
        done.completeAll(STATUS_CANCELLED);
        coreUnregister(s);
    }
    pinRelease(&q->pin);
}

void queuedPacket(QueuedStreams* q, const LONG* captured, LONG* render, ULONG frames) {
    QueuedStream* const both[2] = {&q->render, &q->capture};
    for (QueuedStream* s : both) {
        // Runs for every packet: a stream that is not running costs no lock.
        if (!s->running) continue;
        CompletionList done;
        KeAcquireSpinLockAtDpcLevel(&s->lock);
        // Checked again under the lock, as a stop may have come between the first look and here.
        if (s->running) transfer(s, captured, render, frames, &done);
        KeReleaseSpinLockFromDpcLevel(&s->lock);
        done.completeAll(STATUS_SUCCESS);
    }
    pinPacket(&q->pin, render, frames);
}
