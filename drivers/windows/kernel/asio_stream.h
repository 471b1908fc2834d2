// Direct user-mode streams: the per-unit stream over the client's mapped buffer, the
// group shared by the units that play as one device, the double-buffer clock.
#pragma once

#include "kxwm_defs.h"

struct DeviceContext;

struct AsioDirectStream;

enum AsioAttachState : ULONG {
    kAttachIdle = 0,
    kAttachWaiting = 1,   // for the group's master
    kAttachAligning = 2,  // to a running unit, after a restart
    kAttachReady = 3,     // until every unit of the group is
    kAttachRunning = 4,
};

struct AsioStreamGroup {
    KSPIN_LOCK lock;
    AsioDirectStream* units[kKxwmMaxUnits];
    ULONG masterAttached, allStarted;
    LONG startFrame;
    PKEVENT switchEvent;
    PKEVENT firstEvent;
    KSPIN_LOCK positionLock;
    ULONG half, halfTimeMs;
    ULONG clientCount, sampleRate, bufferFrames;
    AsioBufferSize bufferSize;
    PFILE_OBJECT masterOwner;
};
extern AsioStreamGroup gAsioGroup;
void asioGroupCreate();

// One held event: the driver-side token names it.
struct HeldEvent {
    PKEVENT event;
    ULONGLONG token;
};

struct AsioDirectStream {
    DeviceContext* ctx;
    ULONG slot;
    ULONG sampleBytes;
    UCHAR* buffer;  // the mapped client buffer, four channel blocks
    ULONG halfFrames, totalFrames;
    ULONG positionFrames, framesPerMs, lastPosition;
    KSPIN_LOCK positionLock;
    ULONG currentHalf, halfStartMs;
    ULONG attachState;  // AsioAttachState
    LONG relFrame, syncOffset;
    HeldEvent unitEvent;
    KSPIN_LOCK requestLock;
    PIRP pendingMap;
    bool registered;
    // The file object whose handle attached, opened or mapped this unit's stream.
    PFILE_OBJECT owner;
    ULONGLONG switches;
};

void asioInitialise(AsioDirectStream* s, DeviceContext* ctx, ULONG slot);
NTSTATUS asioAttach(AsioDirectStream* s, PFILE_OBJECT file, const KxwmAttachRecord& r);
NTSTATUS asioDetach(AsioDirectStream* s, PFILE_OBJECT file, const KxwmDetachRecord& r);
NTSTATUS asioOpenStream(AsioDirectStream* s, PFILE_OBJECT file, KxwmStreamRecord* r);
NTSTATUS asioCloseStream(AsioDirectStream* s, PFILE_OBJECT file, KxwmStreamRecord* r);
// Takes the request pending; STATUS_PENDING, or a failure status (not completed).
NTSTATUS asioMapBuffer(AsioDirectStream* s, PFILE_OBJECT file, PIRP irp, ULONG bufferFrames);
NTSTATUS asioStop(AsioDirectStream* s, PFILE_OBJECT file);
void asioGetPosition(KxwmPositionRecord* r);
void asioSyncTime(AsioDirectStream* s, ULONG value);
void asioSetClientInfo(ULONG clientCount, ULONG sampleRate);
void asioGetClientInfo(KxwmClientInfo* r);
// A handle of the unit is cleaned up: what it owns is let go.
void asioCleanup(AsioDirectStream* s, PFILE_OBJECT file);
// The unit was surprise-removed: it leaves the group, a pending map completes and the
// client's unit event is set so that it closes its stream.
void asioUnitRemoved(AsioDirectStream* s);
// The unit goes away: events and a pending map are released.
void asioRelease(AsioDirectStream* s);

// Engine side (DISPATCH_LEVEL).
void asioServiceTick(AsioDirectStream* s);
void asioPutInput(AsioDirectStream* s, const LONG* slots, ULONG frames);
// Render slots of `frames` frames from the full-scale output channels (24 bits kept),
// silence while the stream does not run.
void asioGetOutput(AsioDirectStream* s, LONG* slots, ULONG frames);
void asioAdvance(AsioDirectStream* s, ULONG frames);
void asioRealign(AsioDirectStream* s);
