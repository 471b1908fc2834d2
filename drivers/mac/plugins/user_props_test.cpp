#include "user_props.h"

#include <gtest/gtest.h>

namespace {

CUserPropsFreq props(UInt32 rate, SInt32 level, SInt32 margin, SInt32 adjust) {
    CUserPropsFreq p;
    p.rate = rate;
    p.bufLevel = level;
    p.marginIn = margin;
    p.adjustIn = adjust;
    return p;
}

}  // namespace

TEST(LatencyModel, FollowsTheTablesOverRatesAndSettings) {
    struct Case {
        UInt32 rate;
        SInt32 level, margin, adjust;
        UInt32 in, out, safety, ring;
    };
    const Case cases[] = {
        {44100, 4, 2, 0, 132 + 258, 4, 176, 9702},
        {44100, 0, 0, 0, 44 + 258, 4, 44, 9702},
        {44100, 8, 98, 0, 4365 + 258, 4, 661, 9702},
        {48000, 0, 0, 0, 48, 0, 48, 10560},
        {48000, 4, 2, 10, 144 - 10, 0, 192, 10560},
        {48000, 4, 2, -10, 144 + 10, 0, 192, 10560},
        {96000, 7, 2, 0, 288, 0, 960, 21120},
        {192000, 8, 2, 0, 576, 0, 2880, 42240},
        // A large adjustment gives no latency rather than four billion frames.
        {48000, 0, 0, 999, 0, 0, 48, 10560},
        // Levels outside 0-8 read as 8.
        {44100, 12, 2, 0, 132 + 258, 4, 661, 9702},
        {44100, -1, 2, 0, 132 + 258, 4, 661, 9702},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.rate << " L" << c.level << " m" << c.margin << " a" << c.adjust);
        const CUserPropsFreq p = props(c.rate, c.level, c.margin, c.adjust);
        EXPECT_EQ(p.SampleLatencyIn(), c.in);
        EXPECT_EQ(p.SampleLatencyOut(), c.out);
        EXPECT_EQ(p.SafetyOffset(), c.safety);
        EXPECT_EQ(p.RingFrames(), c.ring);
    }
    EXPECT_EQ(CHardDelayWave::SampleHardDelayIn(44100), 258u);
    EXPECT_EQ(CHardDelayWave::SampleHardDelayIn(32000), 0u);
    for (int level = 0; level < 9; ++level) {
        EXPECT_EQ(CUserProps::mMsecPacket[level], 32u);
        EXPECT_EQ(CUserProps::mNumPrePackets[level], 6u);
    }
    EXPECT_EQ(CUserProps::mUsecEngineOfs[9], 0u);
}

TEST(LatencyModel, RatePartAndAlternateSettings) {
    CUserPropsFreq a = props(44100, 4, 2, 0), b = props(44100, 6, 2, 0);
    EXPECT_FALSE(a.SetFsProps(b));  // same rate and flags
    EXPECT_EQ(a.bufLevel, 6);
    b.rate = 48000;
    EXPECT_TRUE(a.SetFsProps(b));
    b.flag1 = 0;
    EXPECT_TRUE(a.DifFs(b));
    EXPECT_TRUE(a.Dif(props(48000, 6, 3, 0)));

    CPortProps port(&a);
    const UInt32 rates[3] = {44100, 48000, 96000};
    const UInt8 alts[3] = {1, 2, 3};
    const UInt16 values[3] = {360, 392, 776};
    port.SetAltsetParam(3, rates, alts, values);
    EXPECT_EQ(port.Count(), 3);
    ASSERT_NE(port.altsetParam(96000), nullptr);
    EXPECT_EQ(port.altsetParam(96000)->altSetting, 3);
    EXPECT_EQ(port.altsetParam(192000), nullptr);
    EXPECT_EQ(port.altsetParam(0), nullptr);  // the empty entries are not a rate
    EXPECT_TRUE(port.IsFs(48000));
}
