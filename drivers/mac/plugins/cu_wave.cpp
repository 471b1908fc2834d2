/*
 * Streams stereo audio between the host's float rings and the unit's isochronous pipes. The host
 * writes into the output ring; transfers are filled from it, and a completed one is refilled and
 * queued again, while input completions are decoded into the input ring. Completions also advance
 * the sample clock from bus frames, and ZeroTimeStamp reports its last anchor. mState ties the
 * threads together: completions mark the stream behind or broken, and WatchDog's polling resumes
 * or restarts it. mLock guards control calls, mPackLock the transfers and mClock its own fields;
 * where they nest, mLock is taken first.
 */
#include "cu_wave.h"

#include <mach/mach_time.h>
#include <string.h>

#include <thread>

#include "ca_device.h"

namespace {

constexpr int kStartTries = 10;
constexpr UInt32 kStartWaitMs = 1000;
constexpr UInt32 kStopWaitMs = 1000;
constexpr UInt32 kBytesPerFrame = 8;  // two 32-bit slots

SInt32 toSlot(float v) {
    // Written as a negated test because a comparison with NaN is false, so NaN lands here along
    // with -1.0 and below.
    if (!(v > -1.0f)) return INT32_MIN;  // also NaN
    // 1.0 would scale to 2147483648, one above INT32_MAX, and overflow the cast; 0.5 goes through
    // and gives 1073741824.
    if (v >= 1.0f) return INT32_MAX;
    return SInt32(double(v) * 2147483648.0);
}

float fromSlot(SInt32 s) { return float(double(s) / 2147483648.0); }

}  // namespace

// ---- Rings ----

bool CuWaveRing::Alloc(UInt32 frames) {
    Free();
    if (frames == 0) return false;
    mData = new float[size_t(frames) * 2]();
    mFrames = frames;
    return true;
}

void CuWaveRing::Free() {
    delete[] mData;
    mData = nullptr;
    mFrames = 0;
}

void CuWaveRing::Clear() {
    if (mData) memset(mData, 0, size_t(mFrames) * 2 * sizeof(float));
}

void CuWaveRing::Read(UInt32 pos, float* out, UInt32 frames) const {
    if (!mData) {
        memset(out, 0, size_t(frames) * 2 * sizeof(float));
        return;
    }
    for (UInt32 done = 0; done < frames;) {
        pos %= mFrames;
        // Each pass stops at the ring's end and the next starts at 0: with a ring of 100 frames,
        // reading 30 at 90 copies 10 and then 20.
        const UInt32 n = frames - done < mFrames - pos ? frames - done : mFrames - pos;
        memcpy(out + done * 2, mData + size_t(pos) * 2, size_t(n) * 2 * sizeof(float));
        done += n;
        pos += n;
    }
}

void CuWaveRing::Write(UInt32 pos, const float* in, UInt32 frames) {
    if (!mData) return;
    for (UInt32 done = 0; done < frames;) {
        pos %= mFrames;
        const UInt32 n = frames - done < mFrames - pos ? frames - done : mFrames - pos;
        memcpy(mData + size_t(pos) * 2, in + done * 2, size_t(n) * 2 * sizeof(float));
        done += n;
        pos += n;
    }
}

void CuWaveRing::Zero(UInt32 pos, UInt32 frames) {
    if (!mData) return;
    if (frames > mFrames) frames = mFrames;
    for (UInt32 done = 0; done < frames;) {
        pos %= mFrames;
        const UInt32 n = frames - done < mFrames - pos ? frames - done : mFrames - pos;
        memset(mData + size_t(pos) * 2, 0, size_t(n) * 2 * sizeof(float));
        done += n;
        pos += n;
    }
}

// ---- Clock ----

void CuCurSample::Setup(UInt32 rate) {
    // At 44100 this gives 44 whole samples a millisecond plus 100 per mille, and a 220 ms ring of
    // 9702 frames.
    mWhole = rate / 1000;
    mPermille = rate % 1000;
    mAcc = 0;
    mNsPerSample = rate ? 1000000000ull / rate : 0;
    mRingLen = rate * 220 / 1000;
    mPos = mPrevPos = 0;
    mLastFrame = 0;
    mAnchorCount = 0;
    mAnchorHostTime = 0;
    mAnchored = false;
}

UInt32 CuCurSample::SamplesOfNextMs() {
    UInt32 n = mWhole;
    // The remainder is carried so that no sample is lost: at 44100 nine milliseconds have 44
    // samples and the tenth has 45, 441 in all.
    mAcc += mPermille;
    if (mAcc > 999) {
        mAcc -= 1000;
        ++n;
    }
    return n;
}

bool CuCurSample::IncAndIsWrap(UInt64 frameHostTime) {
    mPrevPos = mPos;
    mPos += SamplesOfNextMs();
    ++mLastFrame;
    if (mRingLen == 0 || mPos < mRingLen) return false;
    // The anchor is the moment the position passed the ring's end, not the frame's own time. At
    // 44100, going from 9690 by 44 gives 9734, so the position becomes 32 and the anchor lies 32 *
    // 22675 = 725600 before frameHostTime.
    mPos -= mRingLen;
    ++mAnchorCount;
    mAnchorHostTime = frameHostTime - UInt64(mPos) * mNsPerSample;
    return true;
}

// ---- Transfers ----

void CuIsocPack::IsocCompletionHandler(int status, IOUSBHostIsochronousFrame*) {
    if (mInput)
        mEngine->OnWiComplete(status, this);
    else
        mEngine->OnWoComplete(status, this);
}

// ---- Engine ----

bool CuWaveIo::Open(CuUsbDevWave* dev, CA_Device* device) {
    Close();
    if (!dev || !device) return false;
    int nIn = 0, nOut = 0;
    UInt32 ratesIn[10], ratesOut[10];
    UInt8 altsIn[10], altsOut[10];
    UInt16 maxIn[10], maxOut[10];
    dev->Conf().Copy(&nIn, &nOut, ratesIn, altsIn, maxIn, ratesOut, altsOut, maxOut);
    mProps.mIn.SetAltsetParam(nIn, ratesIn, altsIn, maxIn);
    mProps.mOut.SetAltsetParam(nOut, ratesOut, altsOut, maxOut);
    if (nOut == 0) return false;  // nothing to stream to
    mStreaming = false;
    mFirmware = dev->Conf().FirmwareVersion();
    mCur.rate = dev->Conf().FsFromDesc();
    mNext = mCommitted = mCur;
    mProps.mCur = mCur;
    // Close returns at once while mDev is null, so it is set before the steps that clean up
    // through Close when they fail.
    mDev = dev;
    mDevice = device;
    mClock.Setup(mCur.rate);
    if (!mStartSync.Reinit()) {
        Close();
        return false;
    }
    mState = kWvIdle;
    const UInt32 ring = mCur.RingFrames();
    if (!mWiRing.Alloc(ring) || !mWoRing.Alloc(ring)) {
        Close();
        return false;
    }
    for (int k = 0; k < kPacks; ++k) {
        mIn[k].mEngine = mOut[k].mEngine = this;
        mIn[k].mInput = true;
        mOut[k].mInput = false;
    }
    return true;
}

void CuWaveIo::Close() {
    if (!mDev) return;
    // Streaming has to end before the rings go, because completions read and write them; mDev is
    // cleared late since Stop needs it.
    Stop();
    mStartSync.Destroy();
    mClock.lock();
    mClock.Clear();
    mClock.unlock();
    mWiRing.Free();
    mWoRing.Free();
    mState = kWvIdle;
    mDev = nullptr;
    mDevice = nullptr;
}

bool CuWaveIo::AllocIoRings() {
    FreeIoRings();
    CuLockMan p(mPackLock);
    CuUsbIfIf* in = mDev->Ports().First().interface;
    CuUsbIfIf* out = mDev->Ports().Second().interface;
    const UInt32 msec = CUserProps::mMsecPacket[mCur.Level()];
    // One frame above the whole part covers the milliseconds that take a carried sample: at 44100
    // that is 45 frames or 360 bytes, times the milliseconds in a transfer.
    const UInt64 bytes = UInt64(mCur.rate / 1000 + 1) * kBytesPerFrame * msec;
    for (int k = 0; k < kPacks; ++k) {
        if (!mOut[k].mMem.Alloc(out, bytes)) return false;
        if (mProps.mIn.Count() > 0 && in != out && !mIn[k].mMem.Alloc(in, bytes)) return false;
        mIn[k].mInFlight = mOut[k].mInFlight = false;
    }
    mRingsAllocated = true;
    return true;
}

void CuWaveIo::FreeIoRings() {
    CuLockMan p(mPackLock);  // the host's writes fill transfers under it
    for (int k = 0; k < kPacks; ++k) {
        mIn[k].mMem.Free();
        mOut[k].mMem.Free();
    }
    mRingsAllocated = false;
}

bool CuWaveIo::Start() {
    CuLockMan l(mLock);
    mState = kWvIdle;
    mWatch.lock();
    mWatch.mElapsed = 0;
    mWatch.unlock();
    return StartNoLock();
}

bool CuWaveIo::StartNoLock() {
    // The caller holds mLock. Success means that a first completion has come in; the tries are
    // there for starts where a send fails or no completion arrives in time.
    if (!mDev) return false;
    mStreaming = true;
    mStopping = false;
    if (!AllocIoRings()) {
        StopNoLock();
        return false;
    }
    const AltsetParam* ai = mProps.altsetParamI(mCur.rate);
    const AltsetParam* ao = mProps.altsetParamO(mCur.rate);
    for (int i = 11; i < 11 + kStartTries; ++i) {
        if (mState == kWvIdle) {
            mState = kWvStartRequested;
            mLead = 10;
            mLate = false;
        }
        if (!ao || !mDev->StartWaveIf(ai ? ai->altSetting : 0, ao->altSetting)) break;
        mStartSync.Reinit();
        // A recovery goes on from the clock's position so that the host's sample time does not
        // jump back; a fresh start begins at 0.
        const UInt32 startPos = mRecovering ? mClock.mPos : 0;
        UInt64 frame = 0;
        if (!mDev->Ports().Second().interface->GetBusFrameNumber(&frame)) break;
        const UInt32 msec = CUserProps::mMsecPacket[mCur.Level()];
        // i is the lead in bus frames and grows by one with each try. At frame 1000 with 4 ms
        // transfers the first try starts at 1000 + 11 + 4 = 1015.
        const UInt64 startFrame = frame + UInt64(i) + msec;
        mClock.lock();
        if (!mRecovering) mClock.Setup(mCur.rate);
        mClock.mPos = mClock.mPrevPos = startPos;
        mClock.mLastFrame = startFrame;
        mClock.unlock();
        mNextFrameIn = mNextFrameOut = startFrame;
        mWoPos = startPos;
        mWiPos = startPos;
        mWoAcc = 0;
        mState = kWvStartRequested;
        bool sent;
        {
            // A completion needs this lock to queue again, so none does until the whole set is
            // out. It is released before the wait below, since an output completion takes it
            // before it can signal.
            CuLockMan p(mPackLock);
            sent = PreSend();
        }
        if (sent) mStartSync.WaitMs(kStartWaitMs);
        // Compare and exchange leaves any other state as a completion set it. A stream that
        // already fell behind also counts as started. A failed exchange overwrites expected, hence
        // the second assignment.
        int expected = kWvFirstCompletion;
        if (mState.compare_exchange_strong(expected, kWvRunning)) return true;
        expected = kWvBehind;
        if (mState.compare_exchange_strong(expected, kWvRunning)) return true;
        StopSub();
        mState = kWvIdle;
    }
    mStreaming = false;
    mCur = mCommitted;
    FreeIoRings();
    return false;
}

CuIsocPack* CuWaveIo::FreePack(bool input) {
    CuIsocPack* packs = input ? mIn : mOut;
    for (int k = 0; k < kPacks; ++k)
        if (!packs[k].mInFlight) return &packs[k];
    return nullptr;
}

bool CuWaveIo::SendWo(CuIsocPack* p) {
    CuUsbIfIf* out = mDev->Ports().Second().interface;
    if (!p || !out || !p->mMem.Data()) return false;
    const UInt32 msec = CUserProps::mMsecPacket[mCur.Level()];
    auto* slots = static_cast<SInt32*>(p->mMem.Bytes());
    float buf[2 * 400];
    UInt32 offset = 0;
    // WriteOutput and OnWoComplete use this position to find the ring frames that the transfer
    // holds.
    p->mRingPos = mWoPos;
    for (UInt32 f = 0; f < msec; ++f) {
        // One millisecond of samples, with the per-mille carry.
        UInt32 n = mCur.rate / 1000;
        mWoAcc += mCur.rate % 1000;
        if (mWoAcc > 999) {
            mWoAcc -= 1000;
            ++n;
        }
        if (n > 400) n = 400;
        mWoRing.Read(mWoPos, buf, n);
        mWoPos = (mWoPos + n) % mWoRing.Frames();
        for (UInt32 s = 0; s < n * 2; ++s) slots[offset / 4 + s] = toSlot(buf[s]);
        p->mFrames[f] = IOUSBHostIsochronousFrame{kIOReturnSuccess, n * kBytesPerFrame, 0, 0, 0};
        offset += n * kBytesPerFrame;
    }
    p->mFrameCount = msec;
    p->mFirstFrame = mNextFrameOut;
    p->mSamples = offset / kBytesPerFrame;
    // Marked and counted before the call, because the completion may run before it returns; a
    // refused call takes both back.
    p->mInFlight = true;
    ++mInFlight;
    const IOReturn st = out->Pipe().WriteIsochPipeAsync(p->mMem.Data(), offset, p->mFirstFrame,
                                                        msec, p->mFrames, p);
    if (st != kIOReturnSuccess) {
        p->mInFlight = false;
        --mInFlight;
        return false;
    }
    mNextFrameOut += msec;
    return true;
}

bool CuWaveIo::SendWi(CuIsocPack* p) {
    CuUsbIfIf* in = mDev->Ports().First().interface;
    if (!p || !in || !p->mMem.Data()) return false;
    const UInt32 msec = CUserProps::mMsecPacket[mCur.Level()];
    // The unit decides how many samples a millisecond holds, so each frame asks for the largest,
    // 360 bytes at 44100; completeCount later tells what came.
    const UInt32 per = (mCur.rate / 1000 + 1) * kBytesPerFrame;
    for (UInt32 f = 0; f < msec; ++f)
        p->mFrames[f] = IOUSBHostIsochronousFrame{kIOReturnSuccess, per, 0, 0, 0};
    p->mFrameCount = msec;
    p->mFirstFrame = mNextFrameIn;
    p->mInFlight = true;
    ++mInFlight;
    const IOReturn st = in->Pipe().ReadIsochPipeAsync(p->mMem.Data(), per * msec, p->mFirstFrame,
                                                      msec, p->mFrames, p);
    if (st != kIOReturnSuccess) {
        p->mInFlight = false;
        --mInFlight;
        return false;
    }
    mNextFrameIn += msec;
    return true;
}

bool CuWaveIo::PreSend() {
    const bool input = mProps.mIn.Count() > 0;
    // The caller holds mPackLock. Input and output go out in pairs, so both directions start with
    // the same number of queued transfers.
    for (UInt32 k = 0; k < CUserProps::mNumPrePackets[mCur.Level()]; ++k) {
        if (input && !SendWi(FreePack(true))) return false;
        if (!SendWo(FreePack(false))) return false;
    }
    return true;
}

void CuWaveIo::FillPack(CuIsocPack* p, UInt32 at, const float* in, UInt32 frames) {
    auto* slots = static_cast<SInt32*>(p->mMem.Bytes()) + size_t(at) * 2;
    for (UInt32 s = 0; s < frames * 2; ++s) slots[s] = toSlot(in[s]);
}

void CuWaveIo::WriteOutput(UInt32 pos, const float* in, UInt32 frames) {
    const UInt32 ring = mWoRing.Frames();
    if (ring == 0 || !in) return;
    if (frames > ring) {
        // Only the last ring's worth can still be heard.
        in += size_t(frames - ring) * 2;
        pos += frames - ring;
        frames = ring;
    }
    pos %= ring;
    // The ring comes before the queued transfers: one filled in between takes the new audio from
    // the ring, and one filled earlier is patched below. In the other order a transfer could miss
    // the write.
    mWoRing.Write(pos, in, frames);
    // A transfer is queued up to a few hundred milliseconds before its frames go out, long
    // before the host has mixed them; its frames are taken from the buffer only when due.
    CuLockMan l(mPackLock);
    for (CuIsocPack& p : mOut) {
        if (!p.mInFlight || !p.mMem.Data() || p.mSamples == 0) continue;
        // The write's start inside the transfer, or the transfer's start inside the write.
        const UInt32 into = (pos + ring - p.mRingPos) % ring;
        // With a ring of 1000 and a transfer of 100 frames at 950, a write of 50 at 980 gives into
        // 30 and fills frames 30 to 79.
        if (into < p.mSamples)
            FillPack(&p, into, in, frames < p.mSamples - into ? frames : p.mSamples - into);
        const UInt32 from = (p.mRingPos + ring - pos) % ring;
        // For the same transfer, a write of 50 at 930 gives from 20, so the write's last 30 frames
        // go to the transfer's start. A from of 0 was handled above.
        if (from != 0 && from < frames)
            FillPack(&p, 0, in + size_t(from) * 2,
                     frames - from < p.mSamples ? frames - from : p.mSamples);
    }
}

void CuWaveIo::Finish(CuIsocPack* pack) {
    pack->mInFlight = false;
    --mInFlight;
}

void CuWaveIo::StartSignal(int status, CuIsocPack* pack) {
    int expected = kWvStartRequested;
    if (!mState.compare_exchange_strong(expected, kWvFirstCompletion)) return;
    if (status == kIOReturnSuccess && !mRecovering) {
        // Subtracting the transfer's length from its last stamp dates its start: 4 frames with a
        // last stamp of 50000000 give 46000000. A recovery skips this and keeps the anchors it
        // has.
        const UInt64 last = pack->mFrames[pack->mFrameCount - 1].timeStamp;
        const UInt64 len = UInt64(pack->mFrameCount) * 1000000;
        mClock.lock();
        mClock.mAnchorHostTime = last > len ? last - len : 0;
        mClock.mAnchorCount = 0;
        mClock.mAnchored = true;
        mClock.unlock();
    }
    mStartSync.Signal();
}

bool CuWaveIo::Late(bool input) const {
    UInt64 frame = 0;
    CuUsbIfIf* i = input ? mDev->Ports().First().interface : mDev->Ports().Second().interface;
    // An unreadable bus frame counts as late. Otherwise a next frame equal to the current one is
    // already too late.
    if (!i || !i->GetBusFrameNumber(&frame)) return true;
    return (input ? mNextFrameIn : mNextFrameOut) <= frame;
}

void CuWaveIo::OnWoComplete(int status, CuIsocPack* pack) {
    const bool input = mProps.mIn.Count() > 0;
    // Aborted audio stays in the ring. The lock ends with this block because OnWiComplete, called
    // further down, takes it itself.
    if (status != int(kIOReturnAborted)) {
        // Played: what the host does not write again for the next pass of the ring is silence.
        CuLockMan l(mPackLock);
        mWoRing.Zero(pack->mRingPos, pack->mSamples);
        if (pack->mMem.Data()) pack->mMem.ClearMem();
    }
    if (mStopping || !mDevice || !mDevice->IsRunningIO()) {
        // With an input port the start is signalled by input alone, as that side drives the clock.
        if (!input && mState == kWvStartRequested) StartSignal(status, pack);
        Finish(pack);
        return;
    }
    if (!input) {
        // Without an input port the output drives the clock.
        OnWiComplete(status, pack);
        return;
    }
    if (mState == kWvStartRequested || status != kIOReturnSuccess) {
        Finish(pack);
        return;
    }
    CuLockMan l(mPackLock);
    Finish(pack);
    if (mStopping || (mState != kWvRunning && mState != kWvFirstCompletion)) return;
    if (Late(false)) {
        FellBehind();
        return;
    }
    if (!SendWo(FreePack(false)))
        mState = kWvBroken;
    else
        mLate = false;
}

void CuWaveIo::OnWiComplete(int status, CuIsocPack* pack) {
    if (mStopping || !mDevice || !mDevice->IsRunningIO()) {
        if (mState == kWvStartRequested) StartSignal(status, pack);
        Finish(pack);
        return;
    }
    // StartSignal comes before the status test, so a failed first transfer ends the wait in
    // StartNoLock too.
    if (mState == kWvStartRequested) StartSignal(status, pack);
    if (status != kIOReturnSuccess) {
        Finish(pack);
        return;
    }
    CuLockMan l(mPackLock);
    if (mStopping) {
        Finish(pack);
        return;
    }
    // False when OnWoComplete passes an output transfer on; then nothing is decoded, but the clock
    // still moves and the transfer is queued again.
    const bool input = pack->mInput;
    const UInt32 ring = mWiRing.Frames();
    const auto* bytes = static_cast<const UInt8*>(pack->mMem.Bytes());
    UInt32 offset = 0;
    float buf[2 * 400];
    for (UInt32 f = 0; f < pack->mFrameCount; ++f) {
        const IOUSBHostIsochronousFrame& fr = pack->mFrames[f];
        if (input && fr.status == kIOReturnSuccess) {
            UInt32 n = fr.completeCount / kBytesPerFrame;
            if (n > 400) n = 400;
            for (UInt32 s = 0; s < n * 2; ++s) {
                SInt32 slot;
                memcpy(&slot, bytes + offset + s * 4, 4);
                buf[s] = fromSlot(slot);
            }
            mWiRing.Write(mWiPos, buf, n);
            mWiPos = (mWiPos + n) % ring;
        }
        // Each frame's data sits at its requested size, whatever came in: at 44100 a frame with
        // 352 bytes still takes 360 of the buffer.
        offset += fr.requestCount;
        // The clock follows bus frames, so a frame it already passed is not counted again.
        const UInt64 frame = pack->mFirstFrame + f;
        mClock.lock();
        // mLastFrame is the next frame to count. If it is 1000 and this frame is 1002, three steps
        // follow, dated 2 ms, 1 ms and 0 ms before the stamp.
        while (mClock.mLastFrame <= frame)
            mClock.IncAndIsWrap(fr.timeStamp - (frame - mClock.mLastFrame) * 1000000);
        mClock.unlock();
    }
    Finish(pack);
    if (mState != kWvRunning && mState != kWvFirstCompletion) return;
    if (Late(input)) {
        FellBehind();
        return;
    }
    if (!(input ? SendWi(FreePack(true)) : SendWo(FreePack(false))))
        mState = kWvBroken;
    else
        mLate = false;
}

void CuWaveIo::FellBehind() {
    // The lead grows in steps of 5 from 10 and stops at 50; the next resume uses it.
    mState = kWvBehind;
    // Behind again before a resumed stream sent anything: its lead was too short.
    if (mLate && mLead <= 49) mLead += 5;
    mLate = false;
}

void CuWaveIo::StopSub() {
    const int s = mState;
    if (s >= kWvStartRequested && s <= kWvBroken) mState = kWvStopping;
    // Set before the aborts, so that the completions they cause finish their transfers instead of
    // queuing them again.
    mStopping = true;
    if (CuUsbIfIf* i = mDev->Ports().First().interface) i->AbortIsocPipe();
    if (CuUsbIfIf* o = mDev->Ports().Second().interface) o->AbortIsocPipe();
    // The aborted transfers complete on the framework's queue; their buffers must outlive them.
    for (UInt32 k = 0; k < kStopWaitMs && mInFlight > 0; ++k) CuSleepMs(1);
    mDev->StopWaveIf();
    if (mState == kWvStopping) mState = kWvIdle;
    mStopping = false;
}

void CuWaveIo::StopNoLock() {
    if (!mDev) return;
    StopSub();
    FreeIoRings();
    mStreaming = false;
    const bool rateChanged = mCur.DifFs(mCommitted);
    mCur = mCommitted;
    if (rateChanged && mDevice) mDevice->FsChanged(mCur.rate);
    mState = kWvIdle;
}

void CuWaveIo::Stop() {
    CuLockMan l(mLock);
    StopNoLock();
}

int CuWaveIo::TryPollIsoc(int type) {
    CuLockMan l(mLock, type != 2);
    // Without the lock nothing is touched: type 4 still gets the current state, other types get 7.
    if (!l.Held()) return type == 4 ? mState.load() : 7;
    if (mState == kWvBehind || mState == kWvBroken) AltRun(type);
    return mState;
}

void CuWaveIo::AltRun(int type) {
    // A resume waits until the last old transfer has completed and is left to type 4, which
    // WatchDog uses. Other calls just keep the clock going.
    if (mState == kWvBehind && mInFlight == 0 && type == 4) {
        if (!ResumeRun() && mState == kWvRunning) mState = kWvBroken;
        return;
    }
    // Keep the clock moving with the bus while nothing streams.
    UInt64 frame = 0, now = 0;
    CuUsbIfIf* o = mDev->Ports().Second().interface;
    if (!o || o->GetBusFrameNumber(&frame, &now) != kIOReturnSuccess) return;
    mClock.lock();
    while (mClock.mLastFrame < frame)
        mClock.IncAndIsWrap(now - (frame - mClock.mLastFrame) * 1000000);
    mClock.unlock();
}

bool CuWaveIo::ResumeRun() {
    mStopping = true;
    if (CuUsbIfIf* i = mDev->Ports().First().interface) i->AbortIsocPipe();
    if (CuUsbIfIf* o = mDev->Ports().Second().interface) o->AbortIsocPipe();
    mStopping = false;
    CuUsbIfIf* o = mDev->Ports().Second().interface;
    UInt64 frame = 0, now = 0;
    if (!o || mDev->DeviceAddress() == 0 ||
        o->GetBusFrameNumber(&frame, &now) != kIOReturnSuccess) {
        mState = kWvBroken;
        return false;
    }
    const UInt32 msec = CUserProps::mMsecPacket[mCur.Level()];
    const UInt64 startFrame = frame + mLead + msec + 1;
    mClock.lock();
    // The clock runs on through the gap, so the time stamps stay continuous.
    while (mClock.mLastFrame < startFrame)
        mClock.IncAndIsWrap(now + (mClock.mLastFrame + 1 - frame) * 1000000);
    // Read after the clock has reached startFrame, so the audio taken from the ring matches the
    // sample time of that frame.
    const UInt32 pos = mClock.mPos;
    mClock.unlock();
    mNextFrameIn = mNextFrameOut = startFrame;
    mWoPos = mWiPos = pos % mWoRing.Frames();
    CuLockMan p(mPackLock);
    if (!PreSend()) {
        mState = kWvBroken;
        return false;
    }
    mState = kWvRunning;
    // Stays set until a completion queues a transfer again; if the stream falls behind before
    // that, FellBehind lengthens the lead.
    mLate = true;
    return true;
}

void CuWaveIo::Recover() {
    // While this is set, StartNoLock keeps the clock's position and StartSignal its anchors. The
    // caller holds mLock.
    mRecovering = true;
    StopNoLock();
    StartNoLock();
    mRecovering = false;
    // A failed restart stays broken, so WatchDog tries again after another mLimit of time.
    if (mState != kWvRunning) mState = kWvBroken;
}

void CuWaveIo::WatchDog(UInt32 elapsedMs) {
    if (!mDev) return;
    const int state = TryPollIsoc(4);
    mWatch.lock();
    bool recover = false;
    if (state == kWvBroken) {
        mWatch.mElapsed += elapsedMs;
        if (mWatch.mElapsed >= mWatch.mLimit) {
            mWatch.mElapsed = 0;
            recover = true;
        }
    } else {
        mWatch.mElapsed = 0;
    }
    mWatch.unlock();
    // mWatch is released before mLock is taken, because Start takes them the other way round and
    // the two threads could block each other.
    if (recover) {
        CuLockMan l(mLock);
        if (l.Held()) Recover();
    }
}

void CuWaveIo::Resume() {
    if (mDevice) mDevice->Resync();
}

int CuWaveIo::PossibleRates(UInt32* rates, int room) const {
    int n = 0;
    for (int k = 0; k < mProps.mOut.Count() && n < room; ++k) {
        const UInt32 r = mProps.mOut.Entry(k).rate;
        if (mProps.mIn.Count() == 0 || mProps.altsetParamI(r)) rates[n++] = r;
    }
    return n;
}

bool CuWaveIo::DoFormatChange(UInt32 rate) {
    CuLockMan l(mLock);
    if (!mDev) return false;
    if (rate == mCur.rate) return true;
    if (!mProps.altsetParamO(rate) || (mProps.mIn.Count() > 0 && !mProps.altsetParamI(rate)))
        return false;
    return ChangeFsPFC(rate);
}

bool CuWaveIo::ChangeFsPFC(UInt32 rate) {
    // Read before StopNoLock, which clears mStreaming. The caller holds mLock.
    const bool wasStreaming = mStreaming;
    if (wasStreaming) StopNoLock();
    // mCommitted has to change as well, since a stop or a failed start sets mCur back to it.
    mCur.rate = mNext.rate = mCommitted.rate = rate;
    mProps.mCur = mCur;
    mClock.lock();
    mClock.Setup(rate);
    mClock.unlock();
    const bool ok = mWiRing.Alloc(mCur.RingFrames()) && mWoRing.Alloc(mCur.RingFrames());
    if (ok && wasStreaming) return StartNoLock();
    return ok;
}

void CuWaveIo::SetUserProps(const CUserPropsFreq* props, bool notify, bool setNext) {
    if (!props) return;
    bool changed = false;
    {
        CuLockMan l(mLock);
        if (setNext) {
            // Level, margin and adjustment apply now; the rate stays the engine's own.
            CUserPropsFreq next = *props;
            next.rate = mCur.rate;
            changed = mNext.Dif(next);
            mNext = next;
            mCur = next;
            mCommitted = next;
            mProps.mCur = mCur;
        }
    }
    if (changed && mDevice) mDevice->FsChanged(mCur.rate);
    if (notify && mDevice) mDevice->FsChanged(props->rate);
}

void CuWaveIo::GetDevProps(CuDevProps* out) {
    CuLockMan l(mLock);
    if (out) *out = mProps;
}

bool CuWaveIo::ZeroTimeStamp(Float64* sampleTime, UInt64* hostTime) {
    // Count and time are read under one lock so that they belong to the same wrap: at 44100 a
    // count of 3 means sample 29106. Before the first anchor the outputs stay untouched.
    mClock.lock();
    const bool ok = mClock.mAnchored;
    if (ok) {
        *sampleTime = Float64(mClock.mAnchorCount) * mClock.mRingLen;
        *hostTime = mClock.mAnchorHostTime;
    }
    mClock.unlock();
    return ok;
}

// ---- The audio unit ----

bool CuUsbDevWave::Open(UInt32 service, UInt16 vendorId, UInt16 productId) {
    Close();
    if (!CuUsbDevIfs::Open(service, vendorId, productId, false)) return false;
    if (!mPorts.Open(this, kCuPortWave)) {
        Close();
        return false;
    }
    return true;
}

void CuUsbDevWave::Close() {
    // The engine stops first, as its transfers run on the ports; the ports close before
    // CuUsbDevIfs::Close takes down the interfaces they point to. The qualified name is needed
    // because a plain Close would call this method again.
    mWave.Close();
    mPorts.Close();
    CuUsbDevIfs::Close();
}

bool CuUsbDevWave::StartWaveIf(UInt8 altIn, UInt8 altOut) {
    return mPorts.StartIsoc(altIn, altOut);
}
