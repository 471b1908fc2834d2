// The queued render and capture streams of a unit: client buffers queued as pending
// requests, played into or filled from the unit's isochronous packets, completed as the
// stream position passes their end.
#pragma once

#include "kxwm_defs.h"
#include "pin_stream.h"

struct DeviceContext;

// The stream format of a start record (at byte 8): a PCM wave format.
struct KxwmQueuedFormat {
    USHORT formatTag;  // 1: PCM
    USHORT channels;   // 1 or 2
    ULONG samplesPerSec;
    ULONG avgBytesPerSec;
    USHORT blockAlign;     // channels * bits / 8
    USHORT bitsPerSample;  // 16, 24 or 32
};
static_assert(sizeof(KxwmQueuedFormat) == 16, "record layout");
constexpr ULONG kQueuedStartRecord = 8 + sizeof(KxwmQueuedFormat);

constexpr ULONG kQueuedBuffers = 32;

struct QueuedBuffer {
    PIRP irp;
    UCHAR* data;
    ULONG bytes;
    ULONGLONG end;  // the stream byte position at which it is used up
};

struct QueuedStream {
    DeviceContext* ctx;
    bool capture;
    KSPIN_LOCK lock;  // the queue, the positions and the running mark
    bool hasFormat, registered;
    volatile bool running;  // also read without the lock, to skip a stream that is idle
    KxwmQueuedFormat format;
    PFILE_OBJECT owner;  // the handle that started the stream
    QueuedBuffer queue[kQueuedBuffers];
    ULONG count;
    ULONGLONG position;   // bytes played or filled; only grows until a reset
    ULONGLONG queuedEnd;  // end of the last queued buffer
    ULONGLONG startTime;  // interrupt time of the last run from idle
};

struct QueuedStreams {
    QueuedStream render, capture;
    PinStream pin;
};

void queuedInitialise(QueuedStreams* q, DeviceContext* ctx);
// The control codes of the queued family (index already checked); completes nothing
// itself except queued requests. STATUS_PENDING when `irp` was queued.
NTSTATUS queuedControl(QueuedStreams* q, PIRP irp, ULONG code, UCHAR* buffer, ULONG inLength,
                       ULONG outLength);
// A handle is cleaned up: its queued requests are cancelled, a stream it started stops.
void queuedCleanup(QueuedStreams* q, PFILE_OBJECT file);
// The unit goes away: every queued request is cancelled.
void queuedRelease(QueuedStreams* q);

// Engine side (DISPATCH_LEVEL): one packet of `frames` interleaved slot pairs.
// Render slots already hold the direct stream's mix; the queued render stream adds to it.
void queuedPacket(QueuedStreams* q, const LONG* captured, LONG* render, ULONG frames);

// Shared with the pin-side stream: registration with the stream core (PASSIVE_LEVEL),
// a client sample as a 24-bit value, and a saturating add into a render slot.
bool queuedCoreRegister(DeviceContext* ctx, bool* registered);
void queuedCoreUnregister(DeviceContext* ctx, bool* registered);
LONG queuedReadSample(const UCHAR* p, USHORT bits);
LONG queuedAddToSlot(LONG slot, LONG sample24);
