/*
 * Plays and records straight through a buffer that a client maps into the kernel, and lets several
 * units run as one device. Client requests attach, open, map and stop a unit's stream. On the
 * engine side, asioServiceTick brings an attached stream to running, asioPutInput and
 * asioGetOutput copy samples at its position, and asioAdvance moves that position and signals each
 * change of buffer half. The units share gAsioGroup; where its lock and a position lock are both
 * held, the group lock is taken first. A unit's stream belongs to one file object, and the group's
 * master role may belong to another.
 */
#include "asio_stream.h"

#include "device_context.h"
#include "settings.h"

#include <string.h>

AsioStreamGroup gAsioGroup;

namespace {

// Interrupt time counts 100 ns steps, so 10000 of them make a millisecond. The 32-bit result wraps
// after about 49.7 days; unsigned differences between two readings stay right across the wrap.
ULONG nowMs() { return static_cast<ULONG>(KeQueryInterruptTime() / 10000); }

// Tokens name held events: nonzero, never a kernel address.
ULONGLONG gNextToken = 0x1000;
// The first token handed out is 0x1010, and zero stays free to mean that no event is held.
ULONGLONG newToken() { return gNextToken += 0x10; }
HeldEvent gFirstEvent;
PFILE_OBJECT gFirstOwner = NULL;

// The handle is looked up in the current process, so this must run in the client's context at
// PASSIVE_LEVEL. Asking for the event type with UserMode makes a handle of another type, or one
// without SYNCHRONIZE access, fail. On success the caller owns a reference and must drop it.
NTSTATUS referenceEvent(ULONGLONG handle, PKEVENT* out) {
    PVOID object = NULL;
    const NTSTATUS st =
        ObReferenceObjectByHandle(reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(handle)),
                                  SYNCHRONIZE, *ExEventObjectType, UserMode, &object, NULL);
    if (!NT_SUCCESS(st)) return st;
    *out = static_cast<PKEVENT>(object);
    return STATUS_SUCCESS;
}

// Clearing both fields makes a second call harmless, which the cleanup paths rely on.
void dropEvent(HeldEvent* e) {
    if (e->event) ObDereferenceObject(e->event);
    e->event = NULL;
    e->token = 0;
}

// The unit's stream belongs to the handle that first took it; others are refused.
bool ownedBy(AsioDirectStream* s, PFILE_OBJECT file) { return !s->owner || s->owner == file; }
bool claim(AsioDirectStream* s, PFILE_OBJECT file) {
    if (!ownedBy(s, file)) return false;
    s->owner = file;
    return true;
}
// Four things keep a stream owned: the engine registration, a held unit event, a pending map and
// an attach state other than idle. Each path that lets go of one calls this, and the last one
// frees the stream for another handle.
void releaseOwnerIfIdle(AsioDirectStream* s) {
    if (!s->registered && !s->unitEvent.event && !s->pendingMap && s->attachState == kAttachIdle)
        s->owner = NULL;
}

// The clock starts at the second half, so the first switch is the wrap to half 0. With 256 frames
// per half the position starts at 256 and reaches 512, which is 0, after one full half. Before a
// buffer is mapped halfFrames is 0, and so is the position.
void restartHalfClock(AsioDirectStream* s) {
    KIRQL irql;
    KeAcquireSpinLock(&s->positionLock, &irql);
    s->currentHalf = 1;
    s->halfStartMs = nowMs();
    KeReleaseSpinLock(&s->positionLock, irql);
    s->positionFrames = s->halfFrames;
    s->framesPerMs = s->ctx->sampleRate / 1000;
}

// Keeps the half in step with a position that was set rather than reached, so that asioAdvance
// does not see a false switch on its next call.
void setPosition(AsioDirectStream* s, ULONG p) {
    s->positionFrames = p;
    KIRQL irql;
    KeAcquireSpinLock(&s->positionLock, &irql);
    s->currentHalf = p >= s->halfFrames ? 1 : 0;
    s->halfStartMs = nowMs();
    KeReleaseSpinLock(&s->positionLock, irql);
}

bool isRunning(AsioDirectStream* s) { return s && s->attachState == kAttachRunning; }

// The registered flag makes this safe to repeat: a stream gives back its router count and its
// settings count once. The last client to leave stops the engine.
void unregister(AsioDirectStream* s) {
    if (!s->registered) return;
    s->registered = false;
    IsochEngine* e = &s->ctx->engine;
    if (e->router.clients > 0 && --e->router.clients == 0) {
        e->router.stream = NULL;
        engineCommandA(e, kEngineStop);
    }
    settingsStreamStopped();
}

// The router gets its stream before the engine is started, so that a running engine finds it. A
// result of 0 from the start command is a failure, and the count and the stream are then taken
// back.
bool registerStream(AsioDirectStream* s) {
    if (s->registered) return true;
    IsochEngine* e = &s->ctx->engine;
    e->router.stream = s;
    if (e->router.clients++ == 0 && engineCommandA(e, kEngineStart) == 0) {
        e->router.clients = 0;
        e->router.stream = NULL;
        return false;
    }
    s->registered = true;
    settingsStreamStarted();
    return true;
}

// Ends the mapping whether or not a request is pending. The request and the buffer fields are
// taken under requestLock, while the completion comes after it, since a request must not be
// completed with a spin lock held. The unmap has to precede the completion, because the I/O
// manager frees the MDL with the request.
void completeMap(AsioDirectStream* s, NTSTATUS st) {
    KIRQL irql;
    KeAcquireSpinLock(&s->requestLock, &irql);
    PIRP irp = s->pendingMap;
    s->pendingMap = NULL;
    if (irp) IoSetCancelRoutine(irp, NULL);
    s->buffer = NULL;
    s->halfFrames = s->totalFrames = 0;
    s->positionFrames = 0;
    KeReleaseSpinLock(&s->requestLock, irql);
    if (irp) {
        if (irp->MdlAddress) MmUnmapLockedPages(irp->MdlAddress->MappedSystemVa, irp->MdlAddress);
        irp->IoStatus.Status = st;
        irp->IoStatus.Information = 0;
        IoCompleteRequest(irp, IO_NO_INCREMENT);
    }
}

DRIVER_CANCEL cancelMap;
// The I/O manager calls this with the cancel spin lock held, so that lock is released first, at
// the IRQL saved in the request. The request is completed here only if it is still pendingMap; one
// that completeMap has already taken is left alone.
void cancelMap(PDEVICE_OBJECT device, PIRP irp) {
    IoReleaseCancelSpinLock(irp->CancelIrql);
    AdapterExtension* ext = adapterExtension(device);
    if (!ext || !ext->context) return;
    AsioDirectStream* s = &ext->context->direct;
    KIRQL irql;
    KeAcquireSpinLock(&s->requestLock, &irql);
    const bool ours = s->pendingMap == irp;
    if (ours) {
        s->pendingMap = NULL;
        s->buffer = NULL;
        s->halfFrames = s->totalFrames = 0;
    }
    KeReleaseSpinLock(&s->requestLock, irql);
    if (!ours) return;
    irp->IoStatus.Status = STATUS_CANCELLED;
    irp->IoStatus.Information = 0;
    IoCompleteRequest(irp, IO_NO_INCREMENT);
}

// The blocks lie one after another: channels 0 and 1 hold input, 2 and 3 output. With 512 frames
// in total and 4-byte samples a block is 2048 bytes, so channel 2 begins at byte 4096.
UCHAR* channelBlock(AsioDirectStream* s, ULONG channel) {
    return s->buffer + ULONG_PTR{channel} * s->totalFrames * s->sampleBytes;
}

}  // namespace

// Must run before any stream uses the group, as it sets up both group locks. It clears event
// pointers without dropping references, so it is for a group that holds none.
void asioGroupCreate() {
    memset(&gAsioGroup, 0, sizeof(gAsioGroup));
    KeInitializeSpinLock(&gAsioGroup.lock);
    KeInitializeSpinLock(&gAsioGroup.positionLock);
    gFirstEvent = HeldEvent{};
    gFirstOwner = NULL;
}

// The context's sample rate must already be set, because framesPerMs is derived from it. The
// division drops the remainder: 48000 gives 48, and 44100 gives 44.
void asioInitialise(AsioDirectStream* s, DeviceContext* ctx, ULONG slot) {
    memset(s, 0, sizeof(*s));
    s->ctx = ctx;
    s->slot = slot < kKxwmMaxUnits ? slot : 0;
    KeInitializeSpinLock(&s->positionLock);
    KeInitializeSpinLock(&s->requestLock);
    s->framesPerMs = ctx->sampleRate / 1000;
}

// A master attach touches the group alone: it installs the switch event and lets waiting units go
// on. A unit attach claims the stream, registers it with the engine and enters it in the group.
NTSTATUS asioAttach(AsioDirectStream* s, PFILE_OBJECT file, const KxwmAttachRecord& r) {
    KIRQL irql;
    if (r.isMaster) {
        if (gAsioGroup.masterOwner && gAsioGroup.masterOwner != file) return STATUS_UNSUCCESSFUL;
        PKEVENT event = NULL;
        // The reference is taken before the spin lock, since looking up a handle needs
        // PASSIVE_LEVEL.
        if (!NT_SUCCESS(referenceEvent(r.eventHandle, &event))) return STATUS_UNSUCCESSFUL;
        KeAcquireSpinLock(&gAsioGroup.lock, &irql);
        PKEVENT old = gAsioGroup.switchEvent;
        gAsioGroup.allStarted = 0;
        gAsioGroup.switchEvent = event;
        KeAcquireSpinLockAtDpcLevel(&gAsioGroup.positionLock);
        // Starting the group at half 1 matches the units' own clocks, so the first common switch
        // to half 0 is a change and gets signalled.
        gAsioGroup.half = 1;
        gAsioGroup.halfTimeMs = nowMs();
        KeReleaseSpinLockFromDpcLevel(&gAsioGroup.positionLock);
        gAsioGroup.masterAttached = 1;
        gAsioGroup.masterOwner = file;
        KeReleaseSpinLock(&gAsioGroup.lock, irql);
        // asioAdvance sets the switch event while it holds the group lock. Once the swap is done
        // under that lock, nothing there can still be using the old event.
        if (old) ObDereferenceObject(old);
        return STATUS_SUCCESS;
    }
    if (!claim(s, file)) return STATUS_UNSUCCESSFUL;
    s->attachState = kAttachWaiting;
    if (!registerStream(s)) {
        releaseOwnerIfIdle(s);
        return STATUS_UNSUCCESSFUL;
    }
    restartHalfClock(s);
    KeAcquireSpinLock(&gAsioGroup.lock, &irql);
    gAsioGroup.units[s->slot] = s;
    KeReleaseSpinLock(&gAsioGroup.lock, irql);
    return STATUS_SUCCESS;
}

NTSTATUS asioDetach(AsioDirectStream* s, PFILE_OBJECT file, const KxwmDetachRecord& r) {
    KIRQL irql;
    if (r.isMaster) {
        if (gAsioGroup.masterOwner && gAsioGroup.masterOwner != file) return STATUS_ACCESS_DENIED;
        KeAcquireSpinLock(&gAsioGroup.lock, &irql);
        gAsioGroup.masterAttached = 0;
        gAsioGroup.allStarted = 0;
        PKEVENT old = gAsioGroup.switchEvent;
        gAsioGroup.switchEvent = NULL;
        gAsioGroup.masterOwner = NULL;
        KeReleaseSpinLock(&gAsioGroup.lock, irql);
        if (old) ObDereferenceObject(old);
        return STATUS_SUCCESS;
    }
    if (!ownedBy(s, file)) return STATUS_ACCESS_DENIED;
    KeAcquireSpinLock(&gAsioGroup.lock, &irql);
    // The slot is cleared only if it still points to this stream, so another stream entered there
    // is not thrown out.
    if (gAsioGroup.units[s->slot] == s) gAsioGroup.units[s->slot] = NULL;
    s->attachState = kAttachIdle;
    KeReleaseSpinLock(&gAsioGroup.lock, irql);
    unregister(s);
    releaseOwnerIfIdle(s);
    return STATUS_SUCCESS;
}

NTSTATUS asioOpenStream(AsioDirectStream* s, PFILE_OBJECT file, KxwmStreamRecord* r) {
    // Zero tokens come first, so that a refused open hands back no stale values.
    r->token1 = 0;
    r->token2 = 0;
    if (!claim(s, file)) return STATUS_INVALID_PARAMETER;
    if (r->withFirst == 1) {
        if (gFirstEvent.event) return STATUS_INVALID_PARAMETER;
        PKEVENT e = NULL;
        if (!NT_SUCCESS(referenceEvent(r->handle1, &e))) return STATUS_INVALID_PARAMETER;
        gFirstEvent.event = e;
        gFirstEvent.token = newToken();
        gFirstOwner = file;
        gAsioGroup.firstEvent = e;
        r->token1 = gFirstEvent.token;
    }
    if (s->unitEvent.event) return STATUS_INVALID_PARAMETER;
    PKEVENT e = NULL;
    if (!NT_SUCCESS(referenceEvent(r->handle2, &e))) return STATUS_INVALID_PARAMETER;
    s->unitEvent.event = e;
    s->unitEvent.token = newToken();
    r->token2 = s->unitEvent.token;
    return STATUS_SUCCESS;
}

// A token that does not match leaves its event held, and the call still succeeds. Closing with the
// first event also resets the client count, sample rate and buffer sizes of the whole group.
NTSTATUS asioCloseStream(AsioDirectStream* s, PFILE_OBJECT file, KxwmStreamRecord* r) {
    if (!ownedBy(s, file)) return STATUS_ACCESS_DENIED;
    if (r->withFirst == 1) {
        if (gFirstEvent.event && gFirstEvent.token == r->token1) {
            dropEvent(&gFirstEvent);
            gAsioGroup.firstEvent = NULL;
            gFirstOwner = NULL;
        }
        KIRQL irql;
        KeAcquireSpinLock(&gAsioGroup.lock, &irql);
        gAsioGroup.clientCount = gAsioGroup.sampleRate = 0;
        gAsioGroup.bufferFrames = 0;
        gAsioGroup.bufferSize = AsioBufferSize{};
        KeReleaseSpinLock(&gAsioGroup.lock, irql);
        r->token1 = 0;
    }
    if (s->unitEvent.event && s->unitEvent.token == r->token2) dropEvent(&s->unitEvent);
    r->token2 = 0;
    releaseOwnerIfIdle(s);
    return STATUS_SUCCESS;
}

// The request stays pending for as long as the buffer is mapped; completeMap or a cancel ends it.
// The client's buffer must hold four channels of two halves: 256 frames per half with 4-byte
// samples take 4 * 512 * 4 = 8192 bytes.
NTSTATUS asioMapBuffer(AsioDirectStream* s, PFILE_OBJECT file, PIRP irp, ULONG bufferFrames) {
    if (!claim(s, file)) return STATUS_ACCESS_DENIED;
    // A map still pending is completed before a new one is taken.
    completeMap(s, STATUS_SUCCESS);
    UCHAR* view = static_cast<UCHAR*>(
        MmMapLockedPagesSpecifyCache(irp->MdlAddress, KernelMode, MmCached, NULL, FALSE,
                                     NormalPagePriority | MdlMappingNoExecute));
    if (!view) return STATUS_INSUFFICIENT_RESOURCES;
    // The sample size is fixed here for the life of the mapping; the copy routines use the
    // stream's value and not the current setting.
    const ULONG sampleBytes = gSettings.current.sample32 ? 4 : 2;
    const AsioBufferSize size = kxwmBufferSize(s->ctx->sampleRate, gSettings.current);
    KIRQL irql;
    KeAcquireSpinLock(&s->requestLock, &irql);
    s->sampleBytes = sampleBytes;
    s->halfFrames = bufferFrames;
    s->totalFrames = 2 * bufferFrames;
    s->positionFrames = 0;
    s->buffer = view;
    memset(view, 0, ULONG_PTR{4} * s->totalFrames * sampleBytes);
    s->pendingMap = irp;
    IoMarkIrpPending(irp);
    IoSetCancelRoutine(irp, cancelMap);
    // A cancel that came before the routine was installed did not call it. Getting the routine
    // back from IoSetCancelRoutine means cancelMap will not run, so the request is completed here.
    // Getting NULL means cancelMap is already on its way; it waits for requestLock and then finds
    // the request in pendingMap.
    const bool cancelled = irp->Cancel && IoSetCancelRoutine(irp, NULL);
    if (cancelled) {
        s->pendingMap = NULL;
        s->buffer = NULL;
        s->halfFrames = s->totalFrames = 0;
    }
    KeReleaseSpinLock(&s->requestLock, irql);
    if (cancelled) {
        irp->IoStatus.Status = STATUS_CANCELLED;
        irp->IoStatus.Information = 0;
        IoCompleteRequest(irp, IO_NO_INCREMENT);
        // The request was marked pending, so the dispatch path must return STATUS_PENDING even
        // though it has already been completed.
        return STATUS_PENDING;
    }
    KeAcquireSpinLock(&gAsioGroup.lock, &irql);
    gAsioGroup.bufferFrames = bufferFrames;
    gAsioGroup.bufferSize = size;
    KeReleaseSpinLock(&gAsioGroup.lock, irql);
    return STATUS_PENDING;
}

// The attach state is left as it is, so an attached stream stays in the group and keeps its owner
// until it is detached. With no buffer, totalFrames is 0 and the engine-side copies and
// asioAdvance do nothing but give silence.
NTSTATUS asioStop(AsioDirectStream* s, PFILE_OBJECT file) {
    if (!ownedBy(s, file)) return STATUS_ACCESS_DENIED;
    KIRQL irql;
    KeAcquireSpinLock(&gAsioGroup.lock, &irql);
    gAsioGroup.bufferFrames = 0;
    gAsioGroup.bufferSize = AsioBufferSize{};
    KeReleaseSpinLock(&gAsioGroup.lock, irql);
    completeMap(s, STATUS_SUCCESS);
    unregister(s);
    releaseOwnerIfIdle(s);
    return STATUS_SUCCESS;
}

void asioGetPosition(KxwmPositionRecord* r) {
    KIRQL irql;
    KeAcquireSpinLock(&gAsioGroup.lock, &irql);
    KeAcquireSpinLockAtDpcLevel(&gAsioGroup.positionLock);
    const ULONG half = gAsioGroup.half, halfTime = gAsioGroup.halfTimeMs;
    KeReleaseSpinLockFromDpcLevel(&gAsioGroup.positionLock);
    KeReleaseSpinLock(&gAsioGroup.lock, irql);
    // Moves the switch time onto the caller's clock. If the caller passes 5000, the half began at
    // 900 and it is now 910, the result is 4990, ten milliseconds before the call.
    r->switchTimeMs = r->callerTimeMs + halfTime - nowMs();
    r->currentHalf = half ? 1 : 0;
}

// A value of 1 puts the unit's frame counter on the shared millisecond clock. With frame 7300 at
// 7000 ms the offset is 300, and frame 7310 later counts as 7010. Units synchronised this way can
// compare their relFrame values; any other value leaves the raw frame numbers.
void asioSyncTime(AsioDirectStream* s, ULONG value) {
    s->syncOffset = 0;
    if (value == 1) s->syncOffset = static_cast<LONG>(engineFrameNumber(&s->ctx->engine) - nowMs());
}

void asioSetClientInfo(ULONG clientCount, ULONG sampleRate) {
    KIRQL irql;
    KeAcquireSpinLock(&gAsioGroup.lock, &irql);
    gAsioGroup.clientCount = clientCount;
    gAsioGroup.sampleRate = sampleRate;
    KeReleaseSpinLock(&gAsioGroup.lock, irql);
}

void asioGetClientInfo(KxwmClientInfo* r) {
    KIRQL irql;
    KeAcquireSpinLock(&gAsioGroup.lock, &irql);
    r->clientCount = gAsioGroup.clientCount;
    r->sampleRate = gAsioGroup.sampleRate;
    r->bufferFrames = gAsioGroup.bufferFrames;
    r->bufferSize = gAsioGroup.bufferSize;
    KeReleaseSpinLock(&gAsioGroup.lock, irql);
}

// Three roles are checked one by one, as a handle may hold the first event, the master role and
// this unit's stream in any combination. The first two belong to the group and are let go even if
// another handle owns the stream.
void asioCleanup(AsioDirectStream* s, PFILE_OBJECT file) {
    if (gFirstOwner == file) {
        dropEvent(&gFirstEvent);
        gAsioGroup.firstEvent = NULL;
        gFirstOwner = NULL;
    }
    if (gAsioGroup.masterOwner == file) {
        KxwmDetachRecord master{0, 1, 0};
        asioDetach(s, file, master);
    }
    if (s->owner != file) return;
    KxwmDetachRecord unit{0, 0, 0};
    asioDetach(s, file, unit);
    // asioDetach may already have cleared the owner and the registration. The remaining steps
    // accept that, and also end a map or event that was still keeping the stream owned.
    completeMap(s, STATUS_SUCCESS);
    unregister(s);
    dropEvent(&s->unitEvent);
    s->owner = NULL;
}

void asioUnitRemoved(AsioDirectStream* s) {
    // A stream without a context was not initialised, so its locks and slot must not be used.
    if (!s->ctx) return;
    KIRQL irql;
    KeAcquireSpinLock(&gAsioGroup.lock, &irql);
    // Out of the group at once: the other units must not wait for it to reach a half.
    if (gAsioGroup.units[s->slot] == s) gAsioGroup.units[s->slot] = NULL;
    s->attachState = kAttachIdle;
    KeReleaseSpinLock(&gAsioGroup.lock, irql);
    completeMap(s, STATUS_SUCCESS);
    // The event stays held until the client closes the stream or the last handle goes.
    if (s->unitEvent.event) KeSetEvent(s->unitEvent.event, IO_NO_INCREMENT, FALSE);
}

void asioRelease(AsioDirectStream* s) {
    if (!s->ctx) return;
    KIRQL irql;
    KeAcquireSpinLock(&gAsioGroup.lock, &irql);
    if (gAsioGroup.units[s->slot] == s) gAsioGroup.units[s->slot] = NULL;
    KeReleaseSpinLock(&gAsioGroup.lock, irql);
    // Unlike asioUnitRemoved, this also drops the unit event and the owner, so no handle has a
    // claim on the stream afterwards.
    completeMap(s, STATUS_SUCCESS);
    dropEvent(&s->unitEvent);
    s->owner = NULL;
}

// --- Engine side -----------------------------------------------------------------------
void asioServiceTick(AsioDirectStream* s) {
    // A running stream only notes its frame and position; that needs no group lock.
    if (s->attachState == kAttachRunning) {
        // These two values form a pair, a frame and the position held at it, from which an
        // aligning unit works out its own position.
        s->relFrame = static_cast<LONG>(engineFrameNumber(&s->ctx->engine)) - s->syncOffset;
        s->lastPosition = s->positionFrames;
        return;
    }
    KeAcquireSpinLockAtDpcLevel(&gAsioGroup.lock);
    s->relFrame = static_cast<LONG>(engineFrameNumber(&s->ctx->engine)) - s->syncOffset;
    ULONG state = s->attachState;
    if (state == kAttachWaiting && !gAsioGroup.masterAttached) {
        KeReleaseSpinLockFromDpcLevel(&gAsioGroup.lock);
        return;
    }
    if (state == kAttachWaiting) state = kAttachReady;
    // After a restart the unit takes its place from the first other running unit. If there is
    // none, or no buffer is mapped, it runs on from its own position.
    if (state == kAttachAligning) {
        AsioDirectStream* running = NULL;
        for (AsioDirectStream* u : gAsioGroup.units)
            if (u && u != s && isRunning(u)) {
                running = u;
                break;
            }
        if (running && s->totalFrames) {
            // The running unit's last position is carried forward by the frames between the two
            // notes, one millisecond each. At 48 frames per ms in a buffer of 512, position 500
            // noted one frame earlier gives 548, which wraps to 36.
            LONGLONG p = LONGLONG{running->lastPosition} +
                         LONGLONG{s->relFrame - running->relFrame} * s->framesPerMs;
            const LONGLONG total = s->totalFrames;
            // The remainder of a negative number would be negative, so whole buffers are added
            // instead: -28 with a total of 512 becomes 484.
            if (p < 0)
                p += ((-p + total - 1) / total) * total;
            else
                p %= total;
            setPosition(s, static_cast<ULONG>(p));
        }
        s->attachState = kAttachRunning;
        s->lastPosition = s->positionFrames;
        KeReleaseSpinLockFromDpcLevel(&gAsioGroup.lock);
        return;
    }
    if (state == kAttachReady) {
        if (gAsioGroup.allStarted) {
            // The group has started, and this unit joins as if it had begun at startFrame. Three
            // frames late at 48 frames per ms, a position of 256 becomes 400. A negative
            // difference means its start frame is still to come, so it stays ready.
            const LONG diff = s->relFrame - gAsioGroup.startFrame;
            if (diff >= 0) {
                s->attachState = kAttachRunning;
                if (s->totalFrames)
                    s->positionFrames = static_cast<ULONG>(
                        (s->positionFrames + ULONGLONG(diff) * s->framesPerMs) % s->totalFrames);
            } else {
                s->attachState = kAttachReady;
            }
        } else {
            // The last unit to become ready starts the group, and its frame becomes the common
            // start frame. A unit that is still waiting or aligning holds the start back; empty
            // slots do not count.
            bool all = true;
            for (AsioDirectStream* u : gAsioGroup.units)
                if (u && u != s && u->attachState != kAttachReady &&
                    u->attachState != kAttachRunning)
                    all = false;
            if (all) {
                gAsioGroup.allStarted = 1;
                gAsioGroup.startFrame = s->relFrame;
                s->attachState = kAttachRunning;
            } else {
                s->attachState = kAttachReady;
            }
        }
    } else if (state != kAttachRunning) {
        KeReleaseSpinLockFromDpcLevel(&gAsioGroup.lock);
        return;
    }
    s->lastPosition = s->positionFrames;
    KeReleaseSpinLockFromDpcLevel(&gAsioGroup.lock);
}

// Channel copies wrap at the end of the block: each runs in up to two spans.
namespace {
// The stream's position, reduced into the buffer (the engine keeps it so).
ULONG bufferPosition(const AsioDirectStream* s) {
    return s->positionFrames < s->totalFrames ? s->positionFrames
                                              : s->positionFrames % s->totalFrames;
}

// 32-bit client samples are full scale, as the unit's slots are: the unit takes the
// upper 24 bits, so the byte below them goes out as zero.
inline LONG renderSlot(LONG v) { return static_cast<LONG>(static_cast<ULONG>(v) & 0xFFFFFF00u); }
}  // namespace

// Both channels in one pass, split only where the buffer wraps: this runs for every
// packet at DISPATCH_LEVEL.
void asioPutInput(AsioDirectStream* s, const LONG* slots, ULONG frames) {
    if (!s->buffer || !s->totalFrames || s->attachState != kAttachRunning) return;
    UCHAR* const left = channelBlock(s, 0);
    UCHAR* const right = channelBlock(s, 1);
    ULONG pos = bufferPosition(s);
    ULONG done = 0;
    while (done < frames) {
        // The span ends at the frames left or at the end of the block, whichever comes first. With
        // 512 frames in total, position 500 and 48 frames to copy, the spans are 12 and then 36
        // from position 0.
        const ULONG span =
            frames - done < s->totalFrames - pos ? frames - done : s->totalFrames - pos;
        // No slots means that silence is recorded, so the buffer does not keep samples from an
        // earlier round.
        const LONG* in = slots ? slots + 2 * done : NULL;
        if (s->sampleBytes == 4) {
            LONG* l = reinterpret_cast<LONG*>(left) + pos;
            LONG* r = reinterpret_cast<LONG*>(right) + pos;
            if (in) {
                // Pointer steps, not 32-bit index arithmetic: the loop then needs no widening.
                const LONG* frame = in;
                for (ULONG f = 0; f < span; ++f, frame += 2) {
                    l[f] = frame[0];
                    r[f] = frame[1];
                }
            } else {
                memset(l, 0, span * 4);
                memset(r, 0, span * 4);
            }
        } else {
            SHORT* l = reinterpret_cast<SHORT*>(left) + pos;
            SHORT* r = reinterpret_cast<SHORT*>(right) + pos;
            for (ULONG f = 0; f < span; ++f) {
                // A slot is full scale in 32 bits, so its upper 16 bits are the 16-bit sample.
                l[f] = in ? static_cast<SHORT>(in[2 * f] >> 16) : 0;
                r[f] = in ? static_cast<SHORT>(in[2 * f + 1] >> 16) : 0;
            }
        }
        done += span;
        pos += span;
        if (pos == s->totalFrames) pos = 0;
    }
}

// The router's one stream is the whole mix: its samples go into the render slots here;
// a stream that does not run gives silence.
void asioGetOutput(AsioDirectStream* s, LONG* slots, ULONG frames) {
    if (!s->buffer || !s->totalFrames || s->attachState != kAttachRunning) {
        // A frame is two slots of four bytes, hence 8 bytes per frame.
        memset(slots, 0, ULONG_PTR{frames} * 8);
        return;
    }
    const UCHAR* const left = channelBlock(s, 2);
    const UCHAR* const right = channelBlock(s, 3);
    // Neither copy routine moves the position, so input and output of one packet use the same
    // place in the buffer until asioAdvance is called.
    ULONG pos = bufferPosition(s);
    ULONG done = 0;
    while (done < frames) {
        const ULONG span =
            frames - done < s->totalFrames - pos ? frames - done : s->totalFrames - pos;
        LONG* out = slots + 2 * done;
        if (s->sampleBytes == 4) {
            const LONG* l = reinterpret_cast<const LONG*>(left) + pos;
            const LONG* r = reinterpret_cast<const LONG*>(right) + pos;
            for (ULONG f = 0; f < span; ++f, out += 2) {
                out[0] = renderSlot(l[f]);
                out[1] = renderSlot(r[f]);
            }
        } else {
            const SHORT* l = reinterpret_cast<const SHORT*>(left) + pos;
            const SHORT* r = reinterpret_cast<const SHORT*>(right) + pos;
            for (ULONG f = 0; f < span; ++f, out += 2) {
                // Shifting as unsigned avoids a left shift of a negative value: the sample -2
                // becomes 0xFFFE0000.
                out[0] = static_cast<LONG>(static_cast<ULONG>(LONG{l[f]}) << 16);
                out[1] = static_cast<LONG>(static_cast<ULONG>(LONG{r[f]}) << 16);
            }
        }
        done += span;
        pos += span;
        if (pos == s->totalFrames) pos = 0;
    }
}

void asioAdvance(AsioDirectStream* s, ULONG n) {
    if (!s->totalFrames || s->attachState != kAttachRunning) return;
    ULONGLONG p = ULONGLONG{s->positionFrames} + n;
    if (p >= s->totalFrames) p %= s->totalFrames;
    s->positionFrames = static_cast<ULONG>(p);
    const ULONG half = s->positionFrames >= s->halfFrames ? 1 : 0;
    // Only this path changes the half while the stream runs.
    if (half == s->currentHalf) return;
    KeAcquireSpinLockAtDpcLevel(&s->positionLock);
    // The switch is dated back to when the boundary was crossed. With halves of 256 and 48 frames
    // per ms, position 480 plus 144 wraps to 112 in half 0, so the half began 112 / 48 = 2 ms ago.
    const ULONG into = half ? s->positionFrames - s->halfFrames : s->positionFrames;
    const ULONG offset = s->framesPerMs ? into / s->framesPerMs : 0;
    s->currentHalf = half;
    s->halfStartMs = nowMs() - offset;
    const ULONG myHalf = s->currentHalf, myStart = s->halfStartMs;
    // The stream's position lock is released before the group lock is taken. asioServiceTick takes
    // them in the opposite nesting, through setPosition, so holding on to it here could deadlock.
    KeReleaseSpinLockFromDpcLevel(&s->positionLock);
    ++s->switches;
    KeAcquireSpinLockAtDpcLevel(&gAsioGroup.lock);
    bool others = false;
    for (AsioDirectStream* u : gAsioGroup.units)
        if (u && u != s && isRunning(u) && u->currentHalf != myHalf) others = true;
    PKEVENT signal = NULL;
    // The client gets one signal per group switch, from the last running unit to arrive. If two
    // units leave half 1, the first still sees the other in it and stays quiet; the second moves
    // the group to half 0 and sets the event.
    if (!others && gAsioGroup.half != myHalf) {
        KeAcquireSpinLockAtDpcLevel(&gAsioGroup.positionLock);
        gAsioGroup.half = myHalf;
        gAsioGroup.halfTimeMs = myStart;
        KeReleaseSpinLockFromDpcLevel(&gAsioGroup.positionLock);
        signal = gAsioGroup.switchEvent;
    }
    // The event is set before the group lock is released, because a detach or a new master may
    // drop its reference straight afterwards.
    if (signal) KeSetEvent(signal, IO_NO_INCREMENT, FALSE);
    KeReleaseSpinLockFromDpcLevel(&gAsioGroup.lock);
}

// The restart left a gap without switches: the group's half begins again now, so that a
// client's position query does not count from before the gap.
void asioRealign(AsioDirectStream* s) {
    KIRQL irql;
    KeAcquireSpinLock(&gAsioGroup.lock, &irql);
    // Idle and waiting streams have no place in the group's timing yet, so they are left as they
    // are. The others find a new position in their next asioServiceTick.
    if (s->attachState == kAttachReady || s->attachState == kAttachRunning) {
        s->attachState = kAttachAligning;
        KeAcquireSpinLockAtDpcLevel(&gAsioGroup.positionLock);
        gAsioGroup.halfTimeMs = nowMs();
        KeReleaseSpinLockFromDpcLevel(&gAsioGroup.positionLock);
    }
    KeReleaseSpinLock(&gAsioGroup.lock, irql);
}
