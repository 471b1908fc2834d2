/*
 * Plays a caller's buffer into a unit's packets. Opening checks the format, locks and maps the
 * caller's pages and registers with the stream core; control requests then set the format, the
 * start position and the running mark, and pinPacket mixes frames from the mapping into the render
 * slots. The spin lock guards what the requests and the packet side share. Closing, by request,
 * handle cleanup or unit removal, takes the mapping away under that lock before the pages are
 * unlocked.
 */
#include "pin_stream.h"

#include "device_context.h"

#include <stdint.h>
#include <string.h>

namespace {

// The block align must be the packed frame size, 6 for two channels of 24 bits. An accepted format
// thus never has a zero align, on which the divisions in periodFor and the start code rely.
bool formatUsable(const KxwmPinFormat& f, ULONG rate) {
    if (f.formatTag != 1 || f.channels < 1 || f.channels > 2 || f.samplesPerSec != rate)
        return false;
    if (f.bitsPerSample != 16 && f.bitsPerSample != 24 && f.bitsPerSample != 32) return false;
    return f.blockAlign == f.channels * f.bitsPerSample / 8;
}

// About 15 ms of audio, truncated at each division. For 48000 Hz, two channels and 16 bits: 48050
// * 4 / 100 = 1922, then * 3 / 2 = 2883 bytes.
ULONG bufferBytesFor(const KxwmPinFormat& f) {
    return (f.samplesPerSec + 50) * f.blockAlign / 100 * 3 / 2;
}

// Half the buffer, rounded down to whole frames: 2883 / 2 = 1441 becomes 1440 with an align of 4.
// Channel 1's run then ends at 2880, still inside the locked 2883 bytes.
ULONG periodFor(const KxwmPinFormat& f) {
    const ULONG half = bufferBytesFor(f) / 2;
    return half - half % f.blockAlign;
}

ULONG streamRate(const PinStream* s) {
    return s->ctx->engine.rate ? s->ctx->engine.rate : s->ctx->sampleRate;
}

}  // namespace

// The real platform raises on a range it cannot lock; the guarded section turns that
// into a failure. The stand-in leaves such an MDL unlocked.
bool lockCallerPages(PMDL mdl, KPROCESSOR_MODE mode) {
    __try {
        // The pages are probed for write access, so a read-only range is refused although
        // pinPacket only reads.
        MmProbeAndLockPages(mdl, mode, IoWriteAccess);
    } __except (EXCEPTION_EXECUTE_HANDLER) {
        return false;
    }
    return (mdl->MdlFlags & MDL_PAGES_LOCKED) != 0;
}

namespace {

void unlockAndFree(PMDL mdl) {
    if (!mdl) return;
    MmUnlockPages(mdl);
    IoFreeMdl(mdl);
}

// Locks and maps the caller's buffer and registers with the stream core (PASSIVE_LEVEL).
NTSTATUS mapAndRegister(PinStream* s, PIRP irp, const KxwmPinRecord& r, PMDL* mdlOut,
                        UCHAR** dataOut) {
    if (!formatUsable(r.format, streamRate(s))) return STATUS_INVALID_PARAMETER;
    const ULONG need = bufferBytesFor(r.format);
    // The address arrives as an integer; one too large for a pointer is refused, not truncated.
    if (r.buffer == 0 || r.buffer > UINTPTR_MAX) return STATUS_INVALID_PARAMETER;
    if (r.bufferBytes < need) return STATUS_BUFFER_TOO_SMALL;
    PVOID va = reinterpret_cast<PVOID>(static_cast<uintptr_t>(r.buffer));
    // The MDL covers only the bytes the format needs, even when the caller offers more. openStream
    // records the same size as the limit for later format changes.
    PMDL mdl = IoAllocateMdl(va, need, FALSE, FALSE, NULL);
    if (!mdl) return STATUS_INSUFFICIENT_RESOURCES;
    if (!lockCallerPages(mdl, irp->RequestorMode)) {
        // The pages were not locked, so the MDL is freed without the unlock that unlockAndFree
        // would do.
        IoFreeMdl(mdl);
        return STATUS_ACCESS_VIOLATION;
    }
    // The caller's own address means nothing in another process, so the packet side needs this
    // system mapping.
    auto* data = static_cast<UCHAR*>(
        MmGetSystemAddressForMdlSafe(mdl, NormalPagePriority | MdlMappingNoExecute));
    if (!data) {
        unlockAndFree(mdl);
        return STATUS_INSUFFICIENT_RESOURCES;
    }
    // Registration comes last, so the failures above have only the MDL to undo.
    if (!queuedCoreRegister(s->ctx, &s->registered)) {
        unlockAndFree(mdl);
        return STATUS_UNSUCCESSFUL;
    }
    *mdlOut = mdl;
    *dataOut = data;
    return STATUS_SUCCESS;
}

NTSTATUS openStream(PinStream* s, PIRP irp, PFILE_OBJECT file, const KxwmPinRecord& r) {
    // One opener at a time: the stream is reserved under the lock while the pages are locked.
    KIRQL irql;
    KeAcquireSpinLock(&s->lock, &irql);
    NTSTATUS st = STATUS_SUCCESS;
    // The owner's second open is told the state is wrong, other handles are denied. While an open
    // is still under way, everyone is denied.
    if (s->open)
        st = s->owner == file ? STATUS_INVALID_DEVICE_STATE : STATUS_ACCESS_DENIED;
    else if (s->opening)
        st = STATUS_ACCESS_DENIED;
    else
        s->opening = true;
    KeReleaseSpinLock(&s->lock, irql);
    if (!NT_SUCCESS(st)) return st;
    PMDL mdl = NULL;
    UCHAR* data = NULL;
    st = mapAndRegister(s, irp, r, &mdl, &data);
    // The reservation ends in the same locked section that publishes the mapping, so no second
    // opener can slip in between.
    KeAcquireSpinLock(&s->lock, &irql);
    s->opening = false;
    if (!NT_SUCCESS(st)) {
        KeReleaseSpinLock(&s->lock, irql);
        return st;
    }
    s->open = true;
    s->running = false;
    s->looping = r.looping != 0;
    s->owner = file;
    s->format = r.format;
    s->mdl = mdl;
    s->data = data;
    s->lockedBytes = bufferBytesFor(r.format);
    s->period = periodFor(r.format);
    s->position = 0;
    KeReleaseSpinLock(&s->lock, irql);
    return STATUS_SUCCESS;
}

// The engine stops reading the buffer under the lock before its pages are let go.
void closeStream(PinStream* s) {
    KIRQL irql;
    KeAcquireSpinLock(&s->lock, &irql);
    PMDL mdl = s->mdl;
    s->mdl = NULL;
    s->data = NULL;
    s->open = false;
    s->running = false;
    s->owner = NULL;
    s->lockedBytes = s->period = s->position = 0;
    // Taken under the lock, so that a close and a cleanup at once unregister only once.
    bool registered = s->registered;
    s->registered = false;
    KeReleaseSpinLock(&s->lock, irql);
    // Whoever took the MDL out under the lock frees it; a close that comes second holds NULL here
    // and unlocks nothing.
    unlockAndFree(mdl);
    queuedCoreUnregister(s->ctx, &registered);
}

}  // namespace

void pinInitialise(PinStream* s, DeviceContext* ctx) {
    memset(s, 0, sizeof(*s));
    s->ctx = ctx;
    KeInitializeSpinLock(&s->lock);
}

NTSTATUS pinControl(PinStream* s, PIRP irp, ULONG code, UCHAR* buffer, ULONG inLength,
                    ULONG outLength) {
    if (inLength < sizeof(KxwmPinRecord)) return STATUS_BUFFER_TOO_SMALL;
    KxwmPinRecord r;
    // The record is copied out first because the answer is written over the same buffer.
    memcpy(&r, buffer, sizeof(r));
    if (outLength) memset(buffer, 0, outLength);
    PFILE_OBJECT file = IoGetCurrentIrpStackLocation(irp)->FileObject;
    if (code == IOCTL_KXWM_PIN_OPEN) return openStream(s, irp, file, r);
    // Every other code needs the stream open, and by this handle.
    KIRQL irql;
    KeAcquireSpinLock(&s->lock, &irql);
    NTSTATUS st = STATUS_SUCCESS;
    bool close = false;
    if (!s->open) {
        st = STATUS_INVALID_DEVICE_STATE;
    } else if (s->owner != file) {
        st = STATUS_ACCESS_DENIED;
    } else {
        switch (code) {
        case IOCTL_KXWM_PIN_CLOSE: close = true; break;
        case IOCTL_KXWM_PIN_SET_FORMAT:
        case IOCTL_KXWM_PIN_SET_FORMAT_2:
            // A running stream keeps its format, since a new one moves the period and resets the
            // position.
            if (s->running) {
                st = STATUS_INVALID_DEVICE_STATE;
            } else if (!formatUsable(r.format, streamRate(s))) {
                st = STATUS_INVALID_PARAMETER;
            } else if (bufferBytesFor(r.format) > s->lockedBytes) {
                // The locked range was sized for the opening format.
                st = STATUS_BUFFER_TOO_SMALL;
            } else {
                s->format = r.format;
                s->period = periodFor(r.format);
                s->position = 0;
            }
            break;
        case IOCTL_KXWM_PIN_SET_START:
            // A start value inside a frame is rounded down: 403 with an align of 4 gives 400.
            if (r.value >= s->period)
                st = STATUS_INVALID_PARAMETER;
            else
                s->position = r.value - r.value % s->format.blockAlign;
            break;
        case IOCTL_KXWM_PIN_REQUEST:
        case IOCTL_KXWM_PIN_REQUEST_2:
            // Only the value 1 starts the stream; other values just report the position. A stream
            // that played to its end without looping does not start again until the position is
            // moved back.
            if (r.value == 1) s->running = s->looping || s->position < s->period;
            if (outLength >= sizeof(KxwmPinRecord)) {
                KxwmPinRecord answer{};
                answer.index = r.index;
                answer.value = s->position;
                memcpy(buffer, &answer, sizeof(answer));
            }
            break;
        case IOCTL_KXWM_PIN_STOP: s->running = false; break;
        default: st = STATUS_INVALID_PARAMETER; break;
        }
    }
    KeReleaseSpinLock(&s->lock, irql);
    // The close waits until the lock is released because closeStream takes the same lock, which is
    // not recursive.
    if (close) closeStream(s);
    return st;
}

void pinCleanup(PinStream* s, PFILE_OBJECT file) {
    KIRQL irql;
    KeAcquireSpinLock(&s->lock, &irql);
    const bool owned = s->open && s->owner == file;
    KeReleaseSpinLock(&s->lock, irql);
    if (owned) closeStream(s);
}

void pinRelease(PinStream* s) {
    // Without a context pinInitialise has not run, so there is no lock to take and nothing to
    // close.
    if (s->ctx) closeStream(s);
}

void pinPacket(PinStream* s, LONG* render, ULONG frames) {
    if (!s->running) return;  // every packet comes here: an idle stream costs no lock
    KeAcquireSpinLockAtDpcLevel(&s->lock);
    // The running mark is tested again because a stop or close may have come between the first
    // look and the lock.
    if (s->running && s->data && render) {
        const USHORT align = s->format.blockAlign, bits = s->format.bitsPerSample;
        // With one channel the offset is zero, so both slots of a frame get the same sample.
        const ULONG second = s->format.channels == 2 ? s->period : 0;
        for (ULONG f = 0; f < frames; ++f) {
            if (s->position + align > s->period) {
                if (!s->looping) {
                    // Cut at the end of the buffer: the stream stops there.
                    s->running = false;
                    break;
                }
                s->position = 0;
            }
            const UCHAR* at = s->data + s->position;
            render[2 * f] = queuedAddToSlot(render[2 * f], queuedReadSample(at, bits));
            render[2 * f + 1] =
                queuedAddToSlot(render[2 * f + 1], queuedReadSample(at + second, bits));
            s->position += align;
        }
        // When the last frame ends exactly with the packet, the stream stops now and not at the
        // next packet.
        if (!s->looping && s->position + align > s->period) s->running = false;
    }
    KeReleaseSpinLockFromDpcLevel(&s->lock);
}
