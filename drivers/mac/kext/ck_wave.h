// Isochronous wave I/O: the input and output transfer rings, the sample clock that gives the
// engine its position, and the byte positions of both directions in the sample buffers.
#pragma once

#include <IOKit/IOBufferMemoryDescriptor.h>
#include <IOKit/audio/IOAudioEngine.h>

#include "ck_usb.h"
#include "kx_defs.h"

constexpr int kCkRingEntries = 256;
constexpr int kCkMaxFramesPerTransfer = 8;
// How close (in bus frames) the start frame must be for a start-up poll to spin for it.
constexpr UInt64 kCkPollSpinFrames = 2;

// One isochronous transfer.
struct CkIsocPack {
    UInt32 index;
    IOBufferMemoryDescriptor* buffer;  // this transfer's part
    IOUSBIsocFrame frames[kCkMaxFramesPerTransfer];
    UInt8 queued;
    UInt8 done;
    UInt8 failed;
    SInt64 frameNumber;
    UInt32 generation;
    class CkWaveRing* ring;
};

class CkIsocRingRaw {
public:
    void Free();
    CkIsocPack entries[kCkRingEntries] = {};
    UInt32 count = 0;  // entries with a buffer
    // Queued transfers in frame order: a circular list of entry indices.
    UInt32 busyHead = 0, busyCount = 0;
};

class CkIsocRing : public CkIsocRingRaw {
public:
    void Free();
    IOSimpleLock* lock = nullptr;
};

// A direction's byte position in its sample buffer.
class CkWaveStream {
public:
    void SetCur(UInt32 frames, SInt32 delta);
    UInt8* buffer = nullptr;
    UInt32 size = 0;
    UInt32 bytesPerFrame = 8;
    UInt32 cur = 0;
};

struct CkLatency {
    CkUserPropsRec props;
    UInt32 rate;
};

class CkWaveIo;

class CkWaveRing : public CkIsocRing {
public:
    virtual ~CkWaveRing() = default;
    // The priming transfer; the pre-packets that follow it.
    virtual bool PrePreSend(UInt64 frame) = 0;
    virtual bool PreSend(UInt64 frame) = 0;
    bool QueueOne(UInt64 frame);
    void OnComplete(CkIsocPack* pack, IOReturn status, IOUSBIsocFrame* frames);
    static void CompleteEntry(void* target, void* parameter, IOReturn status,
                              IOUSBIsocFrame* frames);
    bool AllocBuffers(UInt32 transfers);
    void Reset();
    void Abort();
    // Takes the finished transfers off the front; false when one of them failed.
    bool Reap();
    // A transfer that came back and was not taken off yet.
    bool CompletionPending();
    // One start-up poll step: 0 poll again, 1 start frame reached, 2 wait for the next step,
    // 4 no pipe, 5 the queued transfers were lost.
    int PollStart(IOUSBDevice* device);
    virtual void Fill(CkIsocPack*) {}
    virtual void Consume(CkIsocPack*) {}
    bool IsIn() const { return isIn; }

    CkWaveIo* io = nullptr;
    UInt8 present = 0;
    UInt8 isIn = 0;
    IOUSBPipe* pipe = nullptr;
    CkIfEntry* interface = nullptr;
    UInt32 prePackets = 0;
    UInt32 framesPerTransfer = 1;
    UInt32 maxPacketBytes = 0;
    UInt32 nominalPacketBytes = 0;
    UInt32 ringBytes = 0;
    UInt64 nextFrame = 0;
    UInt32 packetCarry = 0;
    volatile SInt32 inFlight = 0;
    UInt32 generation = 0;
    UInt8 sawCompletion = 0;
    CkWaveStream stream;
};

class CkWiRing : public CkWaveRing {
public:
    CkWiRing() { isIn = 1; }
    bool PrePreSend(UInt64 frame) override { return QueueOne(frame); }
    bool PreSend(UInt64 frame) override;
    void Consume(CkIsocPack* pack) override;
    int PollWi(IOUSBDevice* device);
};

class CkWoRing : public CkWaveRing {
public:
    bool PrePreSend(UInt64 frame) override { return QueueOne(frame); }
    bool PreSend(UInt64 frame) override;
    void Fill(CkIsocPack* pack) override;
    int PollWo(IOUSBDevice* device);
};

// Run states.
enum {
    kWaveStopped = 0,
    kWavePriming = 1,
    kWavePrimed = 2,
    kWavePolling = 3,
    kWaveRunning = 4,
    kWaveRestart = 5,
    kWaveFailed = 6,
};

class CkWaveIo {
public:
    bool Init(IOAudioEngine* engine, IOService* client, IOUSBDevice* device, CkUsbPorts* ports,
              UInt8 highSpeed, UInt32 rate);
    bool StartNoLock();
    void StopNoLock();
    void Close();
    void ToAltRun();
    void AltRun();
    // One step of the current state from the timer or the I/O cycle; the wave lock is held.
    // Answers the poll result of state 3 (0 when the state did not poll).
    int RunStep();
    UInt32 CurrentSampleFrame();
    // 0 unchanged, 1 applied, 2 stored until the engine stops.
    UInt32 SetUserProps(const CkUserPropsRec& props, bool engineRunning);
    bool ApplyPending();
    void SetEngineValues(IOAudioEngine* engine);
    bool HasDevice() const { return device != nullptr; }
    CkWaveRing* Leading() { return wi.present ? static_cast<CkWaveRing*>(&wi) : &wo; }
    void OnWiComplete(IOReturn status, CkIsocPack* pack);

    CkWiRing wi;
    CkWoRing wo;
    volatile SInt32 state = kWaveStopped;
    UInt8 starting = 0, stopRequest = 0, recovering = 0, late = 0;
    SInt32 extraMargin = 0;
    IOLock* waveLock = nullptr;              // start, stop, steps
    IOSimpleLock* positionLock = nullptr;    // sample position and time stamps
    IOSimpleLock* waveSimpleLock = nullptr;  // the device's recovery accumulator
    CkWaitSyncA sync;

    IOAudioEngine* engine = nullptr;
    IOService* client = nullptr;
    IOUSBDevice* device = nullptr;
    CkUsbPorts* ports = nullptr;
    UInt8 highSpeed = 0;
    UInt32 rate = 44100;
    UInt32 ringFrames = 0;
    // Sample clock.
    UInt32 wholePerUnit = 0, remainder = 0, divisor = 1000, carry = 0, unitsPerFrame = 1;
    UInt64 clockFrame = 0;  // bus frame the position was last advanced to
    UInt64 targetFrame = 0;
    UInt32 position = 0;
    AbsoluteTime stamps[2] = {0, 0};
    UInt64 lastStepNs = 0;
    UInt64 runIntervalNs = 1000000;
    CkLatency current{}, next{};
};
