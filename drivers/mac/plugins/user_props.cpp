/*
 * Turns buffer level, record margin and sample rate into frame counts for latency and safety
 * offset, from per-level times in microseconds and a table of hardware delays. Alternate settings
 * sit in fixed arrays looked up by rate, where a zero rate means an empty entry.
 */
#include "user_props.h"

#include <string.h>

#include <initializer_list>

const UInt32 CUserProps::mMsecPacket[kLevels] = {32, 32, 32, 32, 32, 32, 32, 32, 32};
const UInt32 CUserProps::mNumPrePackets[kLevels] = {6, 6, 6, 6, 6, 6, 6, 6, 6};
const UInt32 CUserProps::mUsecEngineOfs[kLevels] = {1000, 1500, 2000,  3000, 4000,
                                                    5500, 7000, 10000, 15000};
const UInt32 CUserProps::mUsecStreamOfs[kLevels] = {1000, 1000, 1000, 1000, 1000,
                                                    1000, 1000, 1000, 1000};

const HardDelayRow CHardDelayWave::mSampleHd[10] = {{44100, 262, 4}, {0, 0, 0}};

bool CUserProps::Dif(const CUserProps& o) const {
    return bufLevel != o.bufLevel || marginIn != o.marginIn || reserved0 != o.reserved0 ||
           adjustIn != o.adjustIn || reserved1 != o.reserved1;
}

bool CUserPropsFreq::DifFs(const CUserPropsFreq& o) const {
    return rate != o.rate || flag0 != o.flag0 || flag1 != o.flag1;
}

bool CUserPropsFreq::SetFsProps(const CUserPropsFreq& o) {
    // Must be compared before the assignment, which would make both sides equal. A change of level
    // or margin alone is stored but returns false.
    const bool changed = DifFs(o);
    *this = o;
    return changed;
}

UInt32 CUserPropsFreq::StreamOffsetIn() const {
    const UInt32 lvl = Level();
    const SInt64 margin = marginIn < 0 ? 0 : marginIn;
    // The margin is in milliseconds, the table in microseconds. With the defaults, (2 * 1000 +
    // 1000) * 441 / 10000 gives 132 frames.
    return UInt32(((margin * 1000 + mUsecStreamOfs[lvl]) * (rate / 100)) / 10000);
}

UInt32 CUserPropsFreq::SampleLatencyIn() const {
    // Signed, so that a large adjustment gives 0 rather than wrapping to four billion frames.
    const SInt64 frames =
        SInt64(StreamOffsetIn()) + CHardDelayWave::SampleHardDelayIn(rate) - SInt64(adjustIn);
    return frames < 0 ? 0 : UInt32(frames);
}

UInt32 CUserPropsFreq::SampleLatencyOut() const { return CHardDelayWave::SampleHardDelayOut(rate); }

UInt32 CUserPropsFreq::SafetyOffset() const {
    // Level 4 at 44100: 441 * 4000 / 10000 gives 176 frames, rounded down.
    return UInt32((UInt64(rate / 100) * mUsecEngineOfs[Level()]) / 10000);
}

UInt32 CHardDelayWave::SampleHardDelayOut(UInt32 rate) {
    for (const HardDelayRow& r : mSampleHd) {
        if (r.rate == 0) break;
        if (r.rate == rate) return r.delayOut;
    }
    return 0;
}

UInt32 CHardDelayWave::SampleHardDelayIn(UInt32 rate) {
    for (const HardDelayRow& r : mSampleHd) {
        if (r.rate == 0) break;
        // The delayIn column includes the output delay, so 44100 gives 262 - 4 = 258.
        if (r.rate == rate) return r.delayIn - r.delayOut;
    }
    return 0;
}

void CPortProps::SetAltsetParam(int count, const UInt32* rates, const UInt8* alts,
                                const UInt16* values) {
    if (count < 0) count = 0;
    if (count > kEntries) count = kEntries;
    // Entries past count are zeroed, so none survive from an earlier, longer list and Count()
    // stops at the right place.
    for (int k = 0; k < kEntries; ++k)
        mEntries[k] = k < count ? AltsetParam{rates[k], values[k], alts[k]} : AltsetParam{};
}

const AltsetParam* CPortProps::altsetParam(UInt32 rate) const {
    for (const AltsetParam& e : mEntries)
        if (e.rate != 0 && e.rate == rate) return &e;
    return nullptr;
}

int CPortProps::Count() const {
    int n = 0;
    while (n < kEntries && mEntries[n].rate != 0) ++n;
    return n;
}

void CDevPropsBase::CopyPorts(const CDevPropsBase& o) {
    UInt32 rates[CPortProps::kEntries];
    UInt8 alts[CPortProps::kEntries];
    UInt16 values[CPortProps::kEntries];
    // Only the entries are copied, never the whole CPortProps: its mCur pointer must keep pointing
    // at this object's settings, not those of o.
    for (CPortProps* dst : {&mIn, &mOut}) {
        const CPortProps& src = dst == &mIn ? o.mIn : o.mOut;
        for (int k = 0; k < CPortProps::kEntries; ++k) {
            rates[k] = src.Entry(k).rate;
            alts[k] = src.Entry(k).altSetting;
            values[k] = src.Entry(k).value;
        }
        dst->SetAltsetParam(CPortProps::kEntries, rates, alts, values);
    }
}
