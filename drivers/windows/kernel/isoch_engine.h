// The isochronous streaming engine: transfers in flight per direction, frame counts
// with carry, the stream router between the transfers and the direct streams, the
// watchdog and the commands carried by the engine thread.
#pragma once

#include "kxwm_defs.h"
#include "usb_device.h"

struct DeviceContext;
struct AsioDirectStream;
struct QueuedStreams;
struct IsochQueue;

constexpr ULONG kRenderTransfers = 32;
constexpr ULONG kCaptureTransfers = 10;
constexpr ULONG kMaxPacketsPerTransfer = 80;  // 10 ms at high speed
constexpr LONG kWatchdogTicks = 100;

// Command A, from the control and power paths.
enum EngineCommandA : LONG {
    kEngineStart = 0,
    kEngineStop = 1,
    kEngineClearPositions = 2,
    kEngineStartReleasingPipes = 4,  // a start in which the engine holds no pipe reference
};
// Command B, from the power and removal paths.
enum EngineCommandB : LONG {
    kEngineResume = 0,
    kEngineSuspend = 1,
    kEngineSuspendForRemoval = 2,
    kEngineSuspendForRemovalOnce = 3,  // answers 0 when already suspended for removal
};
enum EngineRunMode : ULONG {
    kRunStopped = 0,
    kRunStarted = 1,                // by kEngineStart
    kRunStartedReleasingPipes = 2,  // by kEngineStartReleasingPipes
};
enum EngineSuspendState : ULONG {
    kNotSuspended = 0,
    kSuspended = 1,
    kSuspendedForRemoval = 2,
};
enum EngineAlignState : ULONG {
    kAlignOff = 0,
    kAlignWaitingForCapture = 1,  // for the first capture completion
    kAligning = 2,
};

// A command for the engine thread and its answer.
struct EngineMailbox {
    LONG command, result;
    KEVENT request, reply;
    // One sender at a time: two would share one reply and one would wait forever.
    KEVENT sender;
};

struct IsochEngine;

struct TransferObject {
    IsochEngine* engine;
    PIRP irp;
    PURB urb;
    UCHAR* buffer;
    ULONG bufferBytes;
    bool busy;
    IsochQueue* queue;
};

struct IsochQueue {
    bool present;
    bool stopping;
    KEVENT stopEvent;
    KSPIN_LOCK lock;
    UsbPipe* pipe;
    LONG inFlight;
    KSPIN_LOCK inFlightLock;
    TransferObject* pool;
    ULONG poolSize;
    bool pipeHeld;    // the engine holds a reference on the pipe (from its reset to stop)
    ULONG slotBytes;  // capture: bytes of one packet slot
};

// Carries samples between the transfers and the registered direct stream: its input
// channels take captured frames, its output channels are mixed into render frames.
struct StreamRouter {
    AsioDirectStream* stream;
    QueuedStreams* queued;  // the unit's queued render and capture streams
    ULONG clients;
    ULONG startFrame;
    ULONG frame;  // the engine's frame counter: one per USB frame
    void clearPositions() { startFrame = frame = 0; }
    bool hasClients() const { return clients > 0; }
    // One packet: `captured` (interleaved 32-bit slots, or NULL for silence) goes to the
    // input channels, the mix goes to `render` as finished slots (NULL: discarded); n frames.
    void packet(const LONG* captured, LONG* render, ULONG frames);
};

struct IsochEngine {
    DeviceContext* ctx;
    IsochQueue render;
    IsochQueue capture;
    TransferObject renderPool[kRenderTransfers];
    TransferObject capturePool[kCaptureTransfers];
    StreamRouter router;
    LONG watchdog;
    KSPIN_LOCK watchdogLock;
    bool watchdogEnabled;
    ULONG samplesPerPacket;
    ULONG renderCarry, renderAccumulator;
    ULONG captureRemainder, captureQuotient, captureAccumulator, captureDivisor;
    bool error;
    ULONG alignState;  // EngineAlignState
    bool renderStartSeen;
    ULONG firstCaptureStart, firstRenderStart;
    bool startAlignmentOff;
    // Mailboxes of the engine thread, one for each command family.
    EngineMailbox a, b;
    KEVENT recovery;
    bool threadRunning;
    ULONG runMode;  // EngineRunMode
    ULONG suspend;  // EngineSuspendState
    // Sizing of the current start.
    ULONG rate;
    bool highSpeed;
    ULONG multiplier;
    ULONG framesPerTransfer;
    ULONG packetsPerTransfer;
    ULONG restarts;  // recoveries run, for diagnostics
};

void engineInitialise(IsochEngine* e, DeviceContext* ctx, ULONG rate);
// Commands, answered by the engine thread (0 at once without one).
LONG engineCommandA(IsochEngine* e, LONG code);
LONG engineCommandB(IsochEngine* e, LONG code);
// Run on the engine thread when a request event is set.
void engineServeA(IsochEngine* e);
void engineServeB(IsochEngine* e);
void engineRecover(IsochEngine* e);
void engineRecoveryRequest(IsochEngine* e);
// Each service timer tick (DISPATCH_LEVEL).
void engineTick(IsochEngine* e);
bool engineRunning(IsochEngine* e);
ULONG engineFrameNumber(IsochEngine* e);
void engineFree(IsochEngine* e);
