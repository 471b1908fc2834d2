// The latency settings of the user-space audio driver: buffer level, record margin and timing
// adjustment with the per-level tables, the unit's hardware delays and its alternate settings.
#pragma once

#include <MacTypes.h>

class CuUsbIfIf;
class NSMutableData;

class CUserProps {
public:
    static constexpr int kLevels = 12;  // levels 0-8 filled, the rest 0
    static const UInt32 mMsecPacket[kLevels];
    static const UInt32 mNumPrePackets[kLevels];
    static const UInt32 mUsecEngineOfs[kLevels];
    static const UInt32 mUsecStreamOfs[kLevels];

    bool Dif(const CUserProps& other) const;
    void Disp() const {}

    SInt32 bufLevel = 4;
    SInt32 marginIn = 2;
    SInt32 reserved0 = 0;
    SInt32 adjustIn = 0;
    SInt32 reserved1 = 0;
};

class CUserPropsFreq : public CUserProps {
public:
    bool SetFsProps(const CUserPropsFreq& other);
    bool DifFs(const CUserPropsFreq& other) const;
    UInt32 SampleLatencyIn() const;
    UInt32 SampleLatencyOut() const;
    // Frames of safety offset and of the ring (the zero-time-stamp period).
    UInt32 SafetyOffset() const;
    UInt32 RingFrames() const { return rate * 220 / 1000; }
    // Input stream offset in samples, shared by the engine's start and the input latency.
    UInt32 StreamOffsetIn() const;
    UInt32 Level() const { return bufLevel < 0 || bufLevel > 8 ? 8u : UInt32(bufLevel); }

    UInt32 rate = 44100;
    UInt8 flag0 = 1;
    UInt8 flag1 = 1;
};

struct HardDelayRow {
    UInt32 rate;
    UInt32 delayIn;
    UInt32 delayOut;
};

class CHardDelayWave {
public:
    static const HardDelayRow mSampleHd[10];
    static UInt32 SampleHardDelayOut(UInt32 rate);
    static UInt32 SampleHardDelayIn(UInt32 rate);
};

struct AltsetParam {
    UInt32 rate;
    UInt16 value;
    UInt8 altSetting;
};

class CPortProps {
public:
    static constexpr int kEntries = 12;
    explicit CPortProps(const CUserPropsFreq* current) : mCur(current) {}
    void SetAltsetParam(int count, const UInt32* rates, const UInt8* altSettings,
                        const UInt16* values);
    const AltsetParam* altsetParam(UInt32 rate) const;
    bool IsFs(UInt32 rate) const { return mCur && mCur->rate == rate; }
    int Count() const;
    const AltsetParam& Entry(int k) const { return mEntries[k]; }

private:
    const CUserPropsFreq* mCur;
    AltsetParam mEntries[kEntries] = {};
};

class CDevPropsBase {
public:
    CDevPropsBase() : mIn(&mCur), mOut(&mCur) {}
    CDevPropsBase(const CDevPropsBase& o) : mCur(o.mCur), mIn(&mCur), mOut(&mCur) { CopyPorts(o); }
    CDevPropsBase& operator=(const CDevPropsBase& o) {
        mCur = o.mCur;
        CopyPorts(o);
        return *this;
    }
    void Disp() const {}

    CUserPropsFreq mCur;
    CPortProps mIn;
    CPortProps mOut;

private:
    void CopyPorts(const CDevPropsBase& o);
};

class CuDevProps : public CDevPropsBase {
public:
    const AltsetParam* altsetParamI(UInt32 rate) const { return mIn.altsetParam(rate); }
    const AltsetParam* altsetParamO(UInt32 rate) const { return mOut.altsetParam(rate); }
    const AltsetParam* altsetParam(bool input, UInt32 rate) const {
        return input ? altsetParamI(rate) : altsetParamO(rate);
    }
};

// One low-latency I/O buffer of the engine and the interface it came from.
class CuIoMem {
public:
    ~CuIoMem() { Free(); }
    bool Alloc(CuUsbIfIf* interface, UInt64 size);
    void Free();
    void ClearMem();
    void SetBytes(const void* source, UInt64 count);
    NSMutableData* Data() const { return mData; }
    void* Bytes() const;
    UInt64 Size() const;

private:
    CuUsbIfIf* mIf = nullptr;
    NSMutableData* mData = nullptr;
};
