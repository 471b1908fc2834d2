// The isochronous wave engine: both audio interfaces of a unit streamed by transfers queued
// ahead, a sample clock that anchors the zero time stamps, sample rings for the streams, and
// recovery when the stream falls behind.
#pragma once

#include <atomic>

#include "cu_usb.h"
#include "user_props.h"

class CA_Device;
class CuWaveIo;
class CuUsbDevWave;

// Engine states.
enum CuWaveState : int {
    kWvIdle = 0,
    kWvStartRequested = 1,
    kWvFirstCompletion = 2,
    kWvRunning = 3,
    kWvBehind = 4,
    kWvBroken = 5,
    kWvStopping = 6,
};

// A sample ring of interleaved stereo floats, one for each direction.
class CuWaveRing {
public:
    ~CuWaveRing() { Free(); }
    bool Alloc(UInt32 frames);
    void Free();
    void Clear();
    UInt32 Frames() const { return mFrames; }
    // Moves frames at ring position pos, wrapping at the end.
    void Read(UInt32 pos, float* out, UInt32 frames) const;
    void Write(UInt32 pos, const float* in, UInt32 frames);
    void Zero(UInt32 pos, UInt32 frames);

private:
    float* mData = nullptr;
    UInt32 mFrames = 0;
};

// The sample clock: whole bus frames with a per-mille carry, no floating point.
class CuCurSample : public CuSpinLock {
public:
    void Setup(UInt32 rate);
    void Clear() { Setup(0); }
    // Adds one bus frame's samples; true when the position wrapped.
    bool IncAndIsWrap(UInt64 frameHostTime);
    UInt32 SamplesOfNextMs();
    UInt32 mWhole = 0, mPermille = 0, mAcc = 0;
    UInt64 mNsPerSample = 0;
    UInt32 mRingLen = 0;
    UInt32 mPos = 0, mPrevPos = 0;
    UInt64 mLastFrame = 0;
    // The latest zero time stamp.
    UInt64 mAnchorCount = 0;
    UInt64 mAnchorHostTime = 0;
    bool mAnchored = false;
};

class CuWatchDog : public CuSpinLock {
public:
    UInt32 mElapsed = 0;
    UInt32 mLimit = 300;
};

// One isochronous transfer and its frame list.
class CuIsocPack : public CuUsbCompletionHandler {
public:
    static constexpr UInt32 kMaxFrames = 32;
    CuWaveIo* mEngine = nullptr;
    bool mInput = false;
    CuIoMem mMem;
    IOUSBHostIsochronousFrame mFrames[kMaxFrames] = {};
    UInt32 mFrameCount = 0;
    UInt64 mFirstFrame = 0;
    // Output only: where the transfer's samples sit in the output sample ring.
    UInt32 mRingPos = 0;
    UInt32 mSamples = 0;
    bool mInFlight = false;
    void CompletionHandler(int, UInt64) override {}
    void IsocCompletionHandler(int status, IOUSBHostIsochronousFrame* frames) override;
};

class CuWaveIo {
public:
    ~CuWaveIo() { Close(); }
    bool Open(CuUsbDevWave* dev, CA_Device* device);
    void Close();
    bool Start();
    void Stop();
    void Sleep() { Stop(); }
    void Resume();
    void WatchDog(UInt32 elapsedMs);
    bool DoFormatChange(UInt32 rate);
    bool ChangeFsPFC(UInt32 rate);
    void SetUserProps(const CUserPropsFreq* props, bool notify, bool setNext);
    void GetDevProps(CuDevProps* out);
    void setNextFs(UInt32 rate) { mNext.rate = rate; }
    // The rates the unit offers for both directions, in table order.
    int PossibleRates(UInt32* rates, int room) const;
    bool IsOpen() const { return mDev != nullptr; }
    int State() const { return mState.load(); }
    UInt32 FirmwareVersion() const { return mFirmware; }
    bool Streaming() const { return mStreaming; }

    // The latest zero time stamp; false before the first anchor.
    bool ZeroTimeStamp(Float64* sampleTime, UInt64* hostTime);
    // The stream objects' view of the sample rings.
    void ReadInput(UInt32 pos, float* out, UInt32 frames) const { mWiRing.Read(pos, out, frames); }
    // Also fills the queued output transfers that cover those frames, so samples written just
    // before they are due still go out on time.
    void WriteOutput(UInt32 pos, const float* in, UInt32 frames);
    UInt32 RingFrames() const { return mWiRing.Frames(); }
    void ClearRings() {
        mWiRing.Clear();
        mWoRing.Clear();
    }

    // From the transfers.
    void OnWoComplete(int status, CuIsocPack* pack);
    void OnWiComplete(int status, CuIsocPack* pack);
    UInt32 Lead() const { return mLead; }

private:
    bool StartNoLock();
    void StopNoLock();
    void StopSub();
    bool AllocIoRings();
    void FreeIoRings();
    bool PreSend();
    bool SendWo(CuIsocPack* pack);
    bool SendWi(CuIsocPack* pack);
    CuIsocPack* FreePack(bool input);
    void StartSignal(int status, CuIsocPack* pack);
    int TryPollIsoc(int type);
    void AltRun(int type);
    bool ResumeRun();
    void Recover();
    UInt32 InputOffset() const { return mCur.StreamOffsetIn(); }
    bool Late(bool input) const;
    void Finish(CuIsocPack* pack);
    void FellBehind();
    static void FillPack(CuIsocPack* pack, UInt32 at, const float* in, UInt32 frames);

    CA_Device* mDevice = nullptr;
    CuUsbDevWave* mDev = nullptr;
    CuWaveRing mWiRing, mWoRing;
    CuCurSample mClock;
    CuWatchDog mWatch;
    CuLock mLock;
    CuLock mPackLock;  // the transfers and ring positions, between completions
    CuWaitSync mStartSync;
    CUserPropsFreq mCur, mNext, mCommitted;
    CuDevProps mProps;
    std::atomic<int> mState{kWvIdle};
    std::atomic<bool> mStopping{false};
    bool mRecovering = false;
    bool mLate = false;
    UInt32 mLead = 10;
    bool mStreaming = false;
    UInt32 mFirmware = 0;
    static constexpr int kPacks = 8;
    CuIsocPack mIn[kPacks], mOut[kPacks];
    bool mRingsAllocated = false;
    UInt64 mNextFrameIn = 0, mNextFrameOut = 0;
    UInt32 mWoPos = 0, mWiPos = 0, mWoAcc = 0;
    std::atomic<int> mInFlight{0};
};

// The audio unit's USB device: device, interfaces, the wave ports and the engine.
class CuUsbDevWave : public CuUsbDevIfs {
public:
    ~CuUsbDevWave() override { Close(); }
    bool Open(UInt32 service, UInt16 vendorId, UInt16 productId);
    void Close();
    bool OpenWaveIo(CA_Device* device) { return mWave.Open(this, device); }
    void CloseWaveIo() { mWave.Close(); }
    bool StartWaveIf(UInt8 altIn, UInt8 altOut);
    void StopWaveIf() { mPorts.StopIsoc(); }
    CuWaveIo& Wave() { return mWave; }
    const CuWaveIo& Wave() const { return mWave; }
    CuUsbPorts& Ports() { return mPorts; }
    virtual void WatchDog(UInt32 elapsedMs) { mWave.WatchDog(elapsedMs); }

private:
    CuUsbPorts mPorts;
    CuWaveIo mWave;
};
