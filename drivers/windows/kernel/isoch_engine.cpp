#include "isoch_engine.h"

#include "asio_stream.h"
#include "device_context.h"
#include "settings.h"

#include <string.h>
#include <usbdlib.h>

namespace {

IO_COMPLETION_ROUTINE renderComplete;
IO_COMPLETION_ROUTINE captureComplete;

void resetWatchdog(IsochEngine* e) {
    KeAcquireSpinLockAtDpcLevel(&e->watchdogLock);
    e->watchdog = 0;
    KeReleaseSpinLockFromDpcLevel(&e->watchdogLock);
}

void freeTransfers(IsochQueue* q) {
    for (ULONG i = 0; i < q->poolSize; ++i) {
        TransferObject& t = q->pool[i];
        if (t.irp) IoFreeIrp(t.irp);
        if (t.urb) ExFreePoolWithTag(t.urb, kKxwmPoolTag);
        if (t.buffer) ExFreePoolWithTag(t.buffer, kKxwmPoolTag);
        t = TransferObject{};
    }
}

bool createTransfers(IsochEngine* e, IsochQueue* q, ULONG bufferBytes) {
    const CHAR stack = static_cast<CHAR>(e->ctx->usb.lower->StackSize + 1);
    for (ULONG i = 0; i < q->poolSize; ++i) {
        TransferObject& t = q->pool[i];
        t.engine = e;
        t.queue = q;
        t.irp = IoAllocateIrp(stack, FALSE);
        t.urb = static_cast<PURB>(ExAllocatePoolWithTag(
            NonPagedPoolNx, GET_ISO_URB_SIZE(kMaxPacketsPerTransfer), kKxwmPoolTag));
        t.buffer =
            static_cast<UCHAR*>(ExAllocatePoolWithTag(NonPagedPoolNx, bufferBytes, kKxwmPoolTag));
        t.bufferBytes = bufferBytes;
        if (!t.irp || !t.urb || !t.buffer) {
            freeTransfers(q);
            return false;
        }
    }
    return true;
}

TransferObject* takeTransfer(IsochQueue* q) {
    KIRQL irql;
    KeAcquireSpinLock(&q->lock, &irql);
    TransferObject* found = NULL;
    if (!q->stopping)
        for (ULONG i = 0; i < q->poolSize && !found; ++i)
            if (q->pool[i].irp && !q->pool[i].busy) found = &q->pool[i];
    if (found) {
        found->busy = true;
        KeAcquireSpinLockAtDpcLevel(&q->inFlightLock);
        ++q->inFlight;
        KeReleaseSpinLockFromDpcLevel(&q->inFlightLock);
    }
    KeReleaseSpinLock(&q->lock, irql);
    return found;
}

void giveBack(TransferObject* t) {
    IsochQueue* q = t->queue;
    KIRQL irql;
    KeAcquireSpinLock(&q->lock, &irql);
    t->busy = false;
    KeAcquireSpinLockAtDpcLevel(&q->inFlightLock);
    if (q->inFlight > 0) --q->inFlight;
    const bool drained = q->stopping && q->inFlight == 0;
    KeReleaseSpinLockFromDpcLevel(&q->inFlightLock);
    KeReleaseSpinLock(&q->lock, irql);
    if (drained) KeSetEvent(&q->stopEvent, IO_NO_INCREMENT, FALSE);
}

// Sends a transfer; false when the submission failed (its completion has then run).
bool submit(IsochEngine* e, TransferObject* t, ULONG packets, ULONG totalBytes, bool render,
            const ULONG* offsets) {
    IsochQueue* q = render ? &e->render : &e->capture;
    PURB urb = t->urb;
    memset(urb, 0, GET_ISO_URB_SIZE(packets));
    auto& iso = urb->UrbIsochronousTransfer;
    urb->UrbHeader.Length = GET_ISO_URB_SIZE(packets);
    urb->UrbHeader.Function = URB_FUNCTION_ISOCH_TRANSFER;
    iso.PipeHandle = q->pipe->handle;
    iso.TransferFlags = USBD_START_ISO_TRANSFER_ASAP |
                        (render ? USBD_TRANSFER_DIRECTION_OUT
                                : USBD_TRANSFER_DIRECTION_IN | USBD_SHORT_TRANSFER_OK);
    iso.TransferBufferLength = totalBytes;
    iso.TransferBuffer = t->buffer;
    iso.NumberOfPackets = packets;
    for (ULONG i = 0; i < packets; ++i)
        iso.IsoPacket[i].Offset = offsets ? offsets[i] : i * q->slotBytes;
    IoReuseIrp(t->irp, STATUS_SUCCESS);
    const NTSTATUS st =
        usbSubmitAsync(&e->ctx->usb, t->irp, urb, render ? renderComplete : captureComplete, t);
    return NT_SUCCESS(st);
}

// A render transfer of `frames` frames already in its buffer, spread over `packets`.
bool submitRender(IsochEngine* e, TransferObject* t, ULONG frames, ULONG packets) {
    ULONG offsets[kMaxPacketsPerTransfer];
    for (ULONG i = 0; i < packets; ++i)
        offsets[i] = static_cast<ULONG>(8 * (ULONGLONG{frames} * i / packets));
    return submit(e, t, packets, frames * 8, true, offsets);
}

bool submitCapture(IsochEngine* e, TransferObject* t) {
    return submit(e, t, e->packetsPerTransfer, e->packetsPerTransfer * e->capture.slotBytes, false,
                  NULL);
}

ULONG renderPacketFrames(IsochEngine* e) {
    const ULONG divisor = e->highSpeed ? 8000 : 1000;
    e->renderAccumulator += e->renderCarry;
    if (e->renderAccumulator >= divisor) {
        e->renderAccumulator -= divisor;
        return e->samplesPerPacket + 1;
    }
    return e->samplesPerPacket;
}

ULONG captureCarryFrames(IsochEngine* e) {
    e->captureAccumulator += e->captureRemainder;
    if (e->captureAccumulator >= e->captureDivisor) {
        e->captureAccumulator -= e->captureDivisor;
        return e->captureQuotient + 1;
    }
    return e->captureQuotient;
}

void releasePipe(IsochQueue* q) {
    if (!q->pipeHeld) return;
    q->pipeHeld = false;
    usbReleasePipe(q->pipe);
}

bool start(IsochEngine* e, ULONG mode) {
    DeviceContext* ctx = e->ctx;
    const ULONG rate = e->rate;
    KIRQL irql;
    KeAcquireSpinLock(&e->watchdogLock, &irql);
    e->watchdog = 0;
    KeReleaseSpinLock(&e->watchdogLock, irql);
    e->highSpeed = usbQueryHighSpeed(&ctx->usb);
    e->renderCarry = e->highSpeed ? rate % 8000 : rate % 1000;
    e->renderAccumulator = 0;
    e->samplesPerPacket = e->highSpeed ? rate / 8000 : rate / 1000;
    e->captureDivisor = e->highSpeed ? 8000 : 1000;
    const ULONG lowered = e->highSpeed ? rate - rate / 1000 : rate;
    e->captureQuotient = lowered / e->captureDivisor;
    e->captureRemainder = lowered % e->captureDivisor;
    e->captureAccumulator = 0;
    e->error = false;
    e->router.clearPositions();

    KeAcquireSpinLock(&gSettings.lock, &irql);
    const ULONG level = kxwmClampLevel(gSettings.current.BufSize2);
    KeReleaseSpinLock(&gSettings.lock, irql);
    e->multiplier = kTransferMultiplier[level];
    const ULONG k = rate / 1000;
    const ULONG scaled = k > 50 ? k * 11 : k * 12;
    const ULONG perMs = scaled / 10;
    const ULONG perMicro = (scaled / 10 + 7) / 8;
    e->framesPerTransfer = e->multiplier * (e->highSpeed ? 8 * perMicro : perMs);
    e->packetsPerTransfer = e->multiplier * (e->highSpeed ? 8 : 1);
    e->capture.slotBytes = (e->highSpeed ? perMicro : perMs) * 8;
    const ULONG bytes = e->framesPerTransfer * 8;

    if (e->capture.present && !createTransfers(e, &e->capture, bytes)) return false;
    if (e->render.present && !createTransfers(e, &e->render, bytes)) {
        freeTransfers(&e->capture);
        return false;
    }
    IsochQueue* const queues[2] = {&e->capture, &e->render};
    for (IsochQueue* q : queues) {
        if (!q->present) continue;
        NTSTATUS st = usbResetPipe(&ctx->usb, q->pipe);
        if (!NT_SUCCESS(st)) {
            usbAbortPipe(&ctx->usb, e->capture.pipe);
            releasePipe(&e->capture);
            freeTransfers(&e->capture);
            freeTransfers(&e->render);
            return false;
        }
        usbReferencePipe(q->pipe);
        q->pipeHeld = true;
        if (mode == kRunStartedReleasingPipes) releasePipe(q);
    }
    e->alignState = e->startAlignmentOff ? kAlignOff : kAlignWaitingForCapture;
    e->renderStartSeen = false;
    e->watchdogEnabled = true;

    ULONG acc = 0;
    const ULONG primed = kTransfersPrimed[level];
    for (ULONG i = 0; i < primed; ++i) {
        if (e->capture.present) {
            TransferObject* t = takeTransfer(&e->capture);
            if (!t || !submitCapture(e, t)) return false;
        }
        if (e->render.present) {
            ULONG frames = 0;
            for (ULONG ms = 0; ms < e->multiplier; ++ms) {
                frames += rate / 1000;
                acc += rate % 1000;
                if (acc >= 1000) {
                    acc -= 1000;
                    ++frames;
                }
            }
            if (frames > e->framesPerTransfer) frames = e->framesPerTransfer;
            TransferObject* t = takeTransfer(&e->render);
            if (!t) return false;
            memset(t->buffer, 0, frames * 8);
            if (!submitRender(e, t, frames, e->packetsPerTransfer)) return false;
        }
    }
    return true;
}

void stopQueue(IsochEngine* e, IsochQueue* q) {
    if (!q->present) return;
    KIRQL irql;
    KeAcquireSpinLock(&q->lock, &irql);
    q->stopping = true;
    KeInitializeEvent(&q->stopEvent, NotificationEvent, FALSE);
    KeAcquireSpinLockAtDpcLevel(&q->inFlightLock);
    const LONG inFlight = q->inFlight;
    KeReleaseSpinLockFromDpcLevel(&q->inFlightLock);
    KeReleaseSpinLock(&q->lock, irql);
    if (inFlight > 0) {
        for (ULONG i = 0; i < q->poolSize; ++i)
            if (q->pool[i].busy && q->pool[i].irp) IoCancelIrp(q->pool[i].irp);
        KeWaitForSingleObject(&q->stopEvent, Executive, KernelMode, FALSE, NULL);
    }
    usbAbortPipe(&e->ctx->usb, q->pipe);
    releasePipe(q);
}

void stop(IsochEngine* e) {
    stopQueue(e, &e->render);
    stopQueue(e, &e->capture);
    freeTransfers(&e->render);
    freeTransfers(&e->capture);
    e->render.stopping = e->capture.stopping = false;
    e->render.inFlight = e->capture.inFlight = 0;
    e->error = false;
}

bool failed(PIRP irp, PURB urb) {
    return irp->IoStatus.Status < 0 || !USBD_SUCCESS(urb->UrbHeader.Status);
}

bool stoppingOf(IsochQueue* q) {
    KIRQL irql;
    KeAcquireSpinLock(&q->lock, &irql);
    const bool s = q->stopping;
    KeReleaseSpinLock(&q->lock, irql);
    return s;
}

// A failed transfer sets the error and asks for a recovery; transfers cancelled by a stop
// are no failure of the stream.
void noteFailure(IsochEngine* e, IsochQueue* q, PIRP irp, const TransferObject* t) {
    if (failed(irp, t->urb) && !stoppingOf(q)) {
        e->error = true;
        engineRecoveryRequest(e);
    }
}

void routerPacket(IsochEngine* e, const LONG* captured, LONG* render, ULONG frames) {
    e->router.packet(captured, render, frames);
}

// Frames of the captured packets go to the router; the same count is rendered.
ULONG processCapture(IsochEngine* e, TransferObject* t, LONG* render) {
    auto& iso = t->urb->UrbIsochronousTransfer;
    e->router.startFrame = iso.StartFrame;
    ULONG total = 0;
    for (ULONG i = 0; i < iso.NumberOfPackets; ++i) {
        e->router.frame = iso.StartFrame + (e->highSpeed ? i / 8 : i);
        ULONG frames = iso.IsoPacket[i].Length / 8;
        const LONG* data = reinterpret_cast<const LONG*>(t->buffer + iso.IsoPacket[i].Offset);
        if (frames < e->samplesPerPacket / 2 || !USBD_SUCCESS(iso.IsoPacket[i].Status)) {
            frames = captureCarryFrames(e);
            data = NULL;  // silence
        }
        if (total + frames > e->framesPerTransfer) frames = e->framesPerTransfer - total;
        routerPacket(e, data, render ? render + 2 * total : NULL, frames);
        total += frames;
    }
    return total;
}

NTSTATUS captureComplete(PDEVICE_OBJECT, PIRP irp, PVOID context) {
    auto* t = static_cast<TransferObject*>(context);
    IsochEngine* e = t->engine;
    noteFailure(e, &e->capture, irp, t);
    bool resent = false;
    if (!stoppingOf(&e->capture) && !e->error) {
        resetWatchdog(e);
        auto& iso = t->urb->UrbIsochronousTransfer;
        bool normal = true;
        if (e->alignState != kAlignOff) {
            if (e->alignState == kAlignWaitingForCapture) {
                e->firstCaptureStart = iso.StartFrame;
                e->alignState = kAligning;
            }
            if (e->renderStartSeen) {
                const LONG diff = static_cast<LONG>(e->firstRenderStart - e->firstCaptureStart);
                const LONG m = static_cast<LONG>(e->multiplier);
                if (diff > m) {
                    e->firstRenderStart -= e->multiplier;
                    resent = true;
                    normal = false;
                    submitCapture(e, t);
                } else {
                    e->alignState = kAlignOff;
                    if (diff != m && diff != 0 && e->render.present) {
                        // A render start before the capture start would ask for more packets than
                        // a transfer holds: the count is clamped to the transfer's.
                        ULONG packets = static_cast<ULONG>((e->highSpeed ? 8 : 1) * (m - diff));
                        if (packets > e->packetsPerTransfer) packets = e->packetsPerTransfer;
                        if (packets == 0) packets = 1;
                        TransferObject* r = takeTransfer(&e->render);
                        if (r) {
                            // Silence of the nominal count: packets of the rate's frames, as the unit
                            // expects them.
                            ULONG frames = static_cast<ULONG>(ULONGLONG{e->rate} * packets /
                                                              (e->highSpeed ? 8000 : 1000));
                            if (frames > e->framesPerTransfer) frames = e->framesPerTransfer;
                            memset(r->buffer, 0, frames * 8);
                            submitRender(e, r, frames, packets);
                        }
                    }
                }
            }
        }
        if (normal) {
            TransferObject* r = e->render.present ? takeTransfer(&e->render) : NULL;
            LONG* render = r ? reinterpret_cast<LONG*>(r->buffer) : NULL;
            // The router writes every frame of the packets: no clearing first.
            const ULONG frames = processCapture(e, t, render);
            if (r) submitRender(e, r, frames, e->packetsPerTransfer);
            if (!e->error) {
                resent = true;
                submitCapture(e, t);
            }
        }
    }
    if (!resent) giveBack(t);
    return STATUS_MORE_PROCESSING_REQUIRED;
}

NTSTATUS renderComplete(PDEVICE_OBJECT, PIRP irp, PVOID context) {
    auto* t = static_cast<TransferObject*>(context);
    IsochEngine* e = t->engine;
    noteFailure(e, &e->render, irp, t);
    auto& iso = t->urb->UrbIsochronousTransfer;
    const ULONG startFrame = iso.StartFrame, packets = iso.NumberOfPackets;
    if (!stoppingOf(&e->render)) {
        if (e->capture.present) {
            if (!e->renderStartSeen) {
                e->renderStartSeen = true;
                e->firstRenderStart = startFrame;
            }
        } else if (!e->error) {
            e->router.startFrame = startFrame;
            TransferObject* r = takeTransfer(&e->render);
            if (r) {
                auto* render = reinterpret_cast<LONG*>(r->buffer);
                ULONG total = 0;
                for (ULONG i = 0; i < packets; ++i) {
                    e->router.frame = startFrame + (e->highSpeed ? i / 8 : i);
                    ULONG frames = renderPacketFrames(e);
                    if (total + frames > e->framesPerTransfer)
                        frames = e->framesPerTransfer - total;
                    routerPacket(e, NULL, render + 2 * total, frames);
                    total += frames;
                }
                if (submitRender(e, r, total, packets)) resetWatchdog(e);
            }
        }
    }
    giveBack(t);
    return STATUS_MORE_PROCESSING_REQUIRED;
}

}  // namespace

void StreamRouter::packet(const LONG* captured, LONG* render, ULONG frames) {
    AsioDirectStream* s = clients ? stream : NULL;
    if (s) {
        asioServiceTick(s);
        asioPutInput(s, captured, frames);
    }
    if (render) {
        if (s)
            asioGetOutput(s, render, frames);
        else
            memset(render, 0, ULONG_PTR{frames} * 8);
    }
    // The queued streams add to the direct stream's mix.
    if (clients && queued) queuedPacket(queued, captured, render, frames);
    if (s) asioAdvance(s, frames);
}

void engineInitialise(IsochEngine* e, DeviceContext* ctx, ULONG rate) {
    memset(e, 0, sizeof(*e));
    e->ctx = ctx;
    e->rate = rate;
    e->router.queued = &ctx->queued;
    e->samplesPerPacket = 44;
    e->watchdogEnabled = false;
    KeInitializeSpinLock(&e->watchdogLock);
    e->render.present = ctx->usb.isoOut.present;
    e->render.pipe = &ctx->usb.isoOut;
    e->render.pool = e->renderPool;
    e->render.poolSize = kRenderTransfers;
    e->capture.present = ctx->usb.isoIn.present;
    e->capture.pipe = &ctx->usb.isoIn;
    e->capture.pool = e->capturePool;
    e->capture.poolSize = kCaptureTransfers;
    IsochQueue* const queues[2] = {&e->render, &e->capture};
    for (IsochQueue* q : queues) {
        KeInitializeSpinLock(&q->lock);
        KeInitializeSpinLock(&q->inFlightLock);
        KeInitializeEvent(&q->stopEvent, NotificationEvent, FALSE);
    }
    EngineMailbox* const boxes[2] = {&e->a, &e->b};
    for (EngineMailbox* m : boxes) {
        KeInitializeEvent(&m->request, SynchronizationEvent, FALSE);
        KeInitializeEvent(&m->reply, SynchronizationEvent, FALSE);
        KeInitializeEvent(&m->sender, SynchronizationEvent, TRUE);
    }
    KeInitializeEvent(&e->recovery, SynchronizationEvent, FALSE);
    e->threadRunning = ctx->thread != NULL;
}

namespace {

LONG sendCommand(IsochEngine* e, EngineMailbox* m, LONG code) {
    if (!e->ctx || !e->ctx->thread) return 0;
    KeWaitForSingleObject(&m->sender, Executive, KernelMode, FALSE, NULL);
    m->command = code;
    KeSetEvent(&m->request, IO_NO_INCREMENT, FALSE);
    KeWaitForSingleObject(&m->reply, Executive, KernelMode, FALSE, NULL);
    const LONG result = m->result;
    KeSetEvent(&m->sender, IO_NO_INCREMENT, FALSE);
    return result;
}

void answer(EngineMailbox* m, LONG result) {
    m->result = result;
    KeSetEvent(&m->reply, IO_NO_INCREMENT, FALSE);
}

}  // namespace

LONG engineCommandA(IsochEngine* e, LONG code) { return sendCommand(e, &e->a, code); }
LONG engineCommandB(IsochEngine* e, LONG code) { return sendCommand(e, &e->b, code); }

void engineServeA(IsochEngine* e) {
    LONG result = 0;
    switch (e->a.command) {
    case kEngineStart:
    case kEngineStartReleasingPipes: {
        const ULONG mode = e->a.command == kEngineStart ? kRunStarted : kRunStartedReleasingPipes;
        if (e->suspend == kSuspendedForRemoval) break;
        if (e->runMode != kRunStopped) {
            result = 1;
            break;
        }
        if (e->suspend == kSuspended) {
            e->runMode = mode;
            result = 1;
            break;
        }
        result = start(e, mode) ? 1 : 0;
        if (!result) stop(e);
        e->runMode = result ? mode : kRunStopped;
        break;
    }
    case kEngineStop:
        if (e->suspend == kNotSuspended && e->runMode != kRunStopped) stop(e);
        e->runMode = kRunStopped;
        result = 1;
        break;
    case kEngineClearPositions:
        if (e->suspend == kNotSuspended) {
            e->router.clearPositions();
            result = 1;
        }
        break;
    default: break;
    }
    answer(&e->a, result);
}

void engineServeB(IsochEngine* e) {
    LONG result = 0;
    const LONG code = e->b.command;
    if (code == kEngineResume) {
        const bool was = e->suspend != kNotSuspended;
        e->suspend = kNotSuspended;
        if (was && e->runMode != kRunStopped && !start(e, e->runMode)) {
            stop(e);
            e->runMode = kRunStopped;
        }
        result = 1;
    } else if (code == kEngineSuspend || code == kEngineSuspendForRemoval ||
               code == kEngineSuspendForRemovalOnce) {
        if (code == kEngineSuspendForRemovalOnce && e->suspend == kSuspendedForRemoval) {
            result = 0;
        } else {
            if (e->suspend == kNotSuspended && e->runMode != kRunStopped) stop(e);
            e->suspend = code == kEngineSuspend ? kSuspended : kSuspendedForRemoval;
            result = 1;
        }
    }
    answer(&e->b, result);
}

void engineRecover(IsochEngine* e) {
    if (e->suspend != kNotSuspended || e->runMode == kRunStopped) return;
    stop(e);
    KIRQL irql;
    KeAcquireSpinLock(&e->watchdogLock, &irql);
    e->watchdog = 0;
    KeReleaseSpinLock(&e->watchdogLock, irql);
    ++e->restarts;
    if (e->router.stream) asioRealign(e->router.stream);
    if (!start(e, e->runMode)) stop(e);
}

void engineRecoveryRequest(IsochEngine* e) { KeSetEvent(&e->recovery, IO_NO_INCREMENT, FALSE); }

void engineTick(IsochEngine* e) {
    if (!e->ctx) return;
    bool fire = false;
    KeAcquireSpinLockAtDpcLevel(&e->watchdogLock);
    if (e->runMode != kRunStopped && e->router.hasClients() && e->watchdogEnabled) {
        if (++e->watchdog == kWatchdogTicks) fire = true;
    } else {
        e->watchdog = 0;
    }
    KeReleaseSpinLockFromDpcLevel(&e->watchdogLock);
    if (fire) engineRecoveryRequest(e);
}

bool engineRunning(IsochEngine* e) { return e->ctx && e->runMode != kRunStopped; }
ULONG engineFrameNumber(IsochEngine* e) { return e->router.frame; }

void engineFree(IsochEngine* e) {
    if (!e->ctx) return;
    freeTransfers(&e->render);
    freeTransfers(&e->capture);
}
