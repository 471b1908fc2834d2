// The pin-side shared-buffer stream of a unit: a caller's buffer, locked while the stream
// is open, played into the unit's OUT packets; channel 0 from the buffer start, channel 1
// from the period offset.
#pragma once

#include "kxwm_defs.h"

struct DeviceContext;

struct PinStream {
    DeviceContext* ctx;
    KSPIN_LOCK lock;  // the mapping, the format, the position and the running mark
    bool open, opening, looping, registered;
    volatile bool running;  // also read without the lock, to skip an idle stream
    PFILE_OBJECT owner;     // the handle that opened the stream
    KxwmPinFormat format;
    PMDL mdl;     // over the caller's buffer, its pages locked
    UCHAR* data;  // the system view of the buffer
    ULONG lockedBytes;
    ULONG period;    // bytes; channel 1 starts here and each channel's run ends here
    ULONG position;  // bytes into the period, a multiple of the block align
};

// Probes and locks the caller's pages of the MDL (PASSIVE_LEVEL); false when the range
// is not the caller's memory. Also used for the bytes of a long MIDI message.
bool lockCallerPages(PMDL mdl, KPROCESSOR_MODE mode);

void pinInitialise(PinStream* s, DeviceContext* ctx);
// The codes kKxwmPinFirst to kKxwmPinLast (index already checked).
NTSTATUS pinControl(PinStream* s, PIRP irp, ULONG code, UCHAR* buffer, ULONG inLength,
                    ULONG outLength);
// A handle is cleaned up: a stream it opened closes.
void pinCleanup(PinStream* s, PFILE_OBJECT file);
// The unit goes away: the stream closes.
void pinRelease(PinStream* s);
// Engine side (DISPATCH_LEVEL): adds the stream's frames to a packet's render slots.
void pinPacket(PinStream* s, LONG* render, ULONG frames);
