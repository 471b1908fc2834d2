// The capture ring: its size and lead from the rate and time base, copies that wrap at
// its end, left and right sample blocks, and the clear-ahead blocks.
#include "testing/wave_testing.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

using wave_testing::FakeInput;

// Runs the ring functions on a real screen and graph, with only the input device faked.
class WaveRingTest : public ::testing::Test {
protected:
    void SetUp() override {
        memLockCreate();
        screen.graph = new CwemFrGraph();
        waveCtx = {};
        // waveRingAlloc takes no argument: it finds the screen through waveCtx and the device
        // through currentAudioIn.
        waveCtx.screen = &screen;
        currentAudioIn = &input;
    }
    // Both globals point at members of this fixture, so they are cleared before it goes away.
    void TearDown() override {
        currentAudioIn = nullptr;
        waveCtx = {};
    }
    // A ring of `rate` frames a second with the time base at `base`, copying.
    void makeRing(int rate, int base = 0) {
        // Rate and time base come first because waveRingAlloc reads them once, for size and lead.
        // It also frees the former ring, so a test may call this repeatedly. At rate 10 and base 0
        // the lead rounds down to 0 bytes, so writing starts at offset 0.
        input.rate = rate;
        screen.graph->timeBase = base;
        waveRingAlloc();
        screen.run = 1;
        screen.capture = 1;
    }
    std::vector<uint8_t> bytes(int n, int first) {
        std::vector<uint8_t> b(n);
        // The values count up and wrap after 255, so a copy shifted by a few bytes does not
        // compare equal.
        std::iota(b.begin(), b.end(), (uint8_t)first);
        return b;
    }
    int writeOffset() const { return (int)(screen.ring.write - screen.ring.buffer); }

    FakeInput input{"KZ-03"};
    CwemUIWave screen;
};

TEST_F(WaveRingTest, SizeIsRateTimes440AndTheLeadOneDivisionOfFrames) {
    struct Case {
        int rate, base;
        int lead;
        uint64_t leadMs;
    };
    // The lead is seconds a division x rate x 4 bytes, rounded down to a multiple of 4: 0.001 x
    // 44100 x 4 = 176.4 gives 176. leadMs counts whole seconds only, so 0.5 s gives 0.
    const Case cases[] = {
        {44100, 3, 176, 0},           // 1 ms a division
        {44100, 12, 176400, 1000},    // 1 s
        {44100, 14, 882000, 5000},    // 5 s, the slowest of the table
        {44100, 15, 1764000, 10000},  // past the table: 10 s
        {11025, 11, 22048, 0},        // 0.5 s: 22050 bytes rounded down to whole frames
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rate " << c.rate << " base " << c.base);
        makeRing(c.rate, c.base);
        const WaveRing& r = screen.ring;
        ASSERT_NE(r.buffer, nullptr);
        EXPECT_EQ(r.size, c.rate * 440);
        EXPECT_EQ(writeOffset(), c.lead);
        EXPECT_EQ(r.left, r.size - c.lead);
        EXPECT_EQ(r.leadMs, c.leadMs);
        EXPECT_EQ(r.rate, c.rate);
        EXPECT_EQ(screen.graph->ringTimeBase, c.base);
    }
    // Without a rate (or a device) there is no ring.
    makeRing(0);
    EXPECT_EQ(screen.ring.buffer, nullptr);
    EXPECT_EQ(screen.ring.size, 0);
    // With no device the rate counts as 0, which takes the same way out as a device without a
    // rate.
    currentAudioIn = nullptr;
    waveRingAlloc();
    EXPECT_EQ(screen.ring.buffer, nullptr);
}

TEST_F(WaveRingTest, ABlockEndingAtTheRingEndLeavesNothingAndTheNextStartsAtTheBuffer) {
    makeRing(10);  // 4400 bytes
    const auto a = bytes(4000, 1), b = bytes(400, 7), c = bytes(8, 50);
    waveRingCopyBytes(&screen, a.data(), (int)a.size());
    waveRingCopyBytes(&screen, b.data(), (int)b.size());
    // The second block is exactly as long as the room left, so it is not split and the pointer
    // rests just past the last byte. The 8 bytes that follow find no room there and all go to the
    // start.
    EXPECT_EQ(screen.ring.left, 0);
    EXPECT_EQ(screen.ring.wrapped, 1);
    EXPECT_EQ(screen.ring.written, 0);
    waveRingCopyBytes(&screen, c.data(), (int)c.size());
    EXPECT_EQ(writeOffset(), 8);
    EXPECT_EQ(screen.ring.left, 4392);
    EXPECT_EQ(0, memcmp(screen.ring.buffer, c.data(), 8));
    EXPECT_EQ(0, memcmp(screen.ring.buffer + 4000, b.data(), 400));
}

TEST_F(WaveRingTest, ABlockAcrossTheEndIsSplitAndNothingIsWrittenPastIt) {
    makeRing(10);
    const auto a = bytes(4200, 0), b = bytes(600, 9);
    waveRingCopyBytes(&screen, a.data(), (int)a.size());
    // 200 bytes are left after the first block, so the 600 split into 200 at the end and 400 at
    // the start.
    waveRingCopyBytes(&screen, b.data(), (int)b.size());
    EXPECT_EQ(writeOffset(), 400);
    EXPECT_EQ(screen.ring.left, 4000);
    EXPECT_EQ(0, memcmp(screen.ring.buffer + 4200, b.data(), 200));
    EXPECT_EQ(0, memcmp(screen.ring.buffer, b.data() + 200, 400));
    // A block longer than the whole ring keeps its newest part.
    const auto big = bytes(4400 + 12, 3);
    // Of 4412 bytes the first 12 are dropped. The other 4400 fill 4000 bytes from offset 400 and
    // then 400 at the start, so the pointer comes back to where it was.
    waveRingCopyBytes(&screen, big.data(), (int)big.size());
    EXPECT_EQ(writeOffset(), 400);
    EXPECT_EQ(0, memcmp(screen.ring.buffer + 400, big.data() + 12, 4000));
}

// Each block holds four samples of one channel and so spans four frames, 16 bytes of the ring: two
// frames at the end and two at the start.
TEST_F(WaveRingTest, LeftAndRightBlocksFillTheHalvesOfTheSameFrames) {
    makeRing(10);
    const auto skip = bytes(4400 - 8, 0);  // two frames before the end
    waveRingCopyBytes(&screen, skip.data(), (int)skip.size());
    const std::vector<int16_t> left = {1, 2, 3, 4}, right = {-1, -2, -3, -4};
    waveRingCopySamples(&screen, left.data(), 8, kWaveTagFirst);
    EXPECT_EQ(writeOffset(), 4392) << "a left block does not move the pointer";
    waveRingCopySamples(&screen, right.data(), 8, kWaveTagLater);
    // The right block moves the pointer by 16 bytes with 8 left, which puts it 8 past the start.
    EXPECT_EQ(writeOffset(), 8);
    EXPECT_EQ(screen.ring.left, 4392);
    auto frame = [&](int at) {
        int16_t s[2];
        memcpy(s, screen.ring.buffer + at, 4);
        return std::make_pair(s[0], s[1]);
    };
    EXPECT_EQ(frame(4392), std::make_pair((int16_t)1, (int16_t)-1));
    EXPECT_EQ(frame(4396), std::make_pair((int16_t)2, (int16_t)-2));
    EXPECT_EQ(frame(0), std::make_pair((int16_t)3, (int16_t)-3));
    EXPECT_EQ(frame(4), std::make_pair((int16_t)4, (int16_t)-4));
}

TEST_F(WaveRingTest, CopiesNeedRunCaptureAndARing) {
    makeRing(10);
    const auto a = bytes(16, 1);
    // Goes through the three pairs in which run or capture is off; either one alone must stop both
    // kinds of copy.
    for (int run : {0, 1})
        for (int capture : {0, 1}) {
            if (run && capture) continue;
            screen.run = run;
            screen.capture = capture;
            waveRingCopyBytes(&screen, a.data(), 16);
            // A right block is used because it is the kind that would move the pointer.
            waveRingCopySamples(&screen, a.data(), 16, kWaveTagLater);
            EXPECT_EQ(writeOffset(), 0);
            EXPECT_EQ(screen.ring.written, 0);
        }
    waveCaptureReset();
    // Both switches are on again, so the missing buffer is the only reason left to refuse the
    // copy.
    screen.run = screen.capture = 1;
    waveRingCopyBytes(&screen, a.data(), 16);  // no ring: nothing, and no crash
    EXPECT_EQ(screen.ring.buffer, nullptr);
}

TEST_F(WaveRingTest, ClearAheadZeroesFiveSecondsWrappingPastTheEnd) {
    struct Case {
        int index;
        std::vector<int> cleared;
    };
    // Index 107 is two past 105, the last that fits: blocks 107 to 109 are cleared at the end and
    // two more at the start.
    const Case cases[] = {
        {0, {0, 1, 2, 3, 4}},
        {105, {105, 106, 107, 108, 109}},
        {107, {107, 108, 109, 0, 1}},
        {109, {109, 0, 1, 2, 3}},
        {110, {}},  // outside the ring
        {-1, {}},
    };
    makeRing(10);  // one-second blocks of 40 bytes
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.index);
        // Filled anew for each case, so zeroes left by the case before do not count as cleared.
        memset(screen.ring.buffer, 0xFF, screen.ring.size);
        waveRingClearAhead(&screen, c.index);
        for (int block = 0; block < 110; ++block) {
            const bool wanted =
                std::find(c.cleared.begin(), c.cleared.end(), block) != c.cleared.end();
            const uint8_t* p = screen.ring.buffer + block * 40;
            // Looks at both ends of each block, in both directions, so a clear that starts or
            // stops one byte off shows up.
            EXPECT_EQ(p[0] == 0 && p[39] == 0, wanted) << "block " << block;
            EXPECT_EQ(p[0] == 0xFF && p[39] == 0xFF, !wanted) << "block " << block;
        }
    }
}

TEST(WaveRingClearIndex, ThreeSecondsAheadOfTheWritingOnTheClock) {
    struct Case {
        uint64_t startMs, nowMs, leadMs;
        int index;
    };
    // The index is elapsed time plus lead plus 3000 ms, modulo 110000, in whole seconds. At 107999
    // the sum is 109999, giving 109; one millisecond later it is 110000 and wraps to 0.
    const Case cases[] = {
        {1000, 1000, 0, 3},        {1000, 1999, 0, 3},   {1000, 2000, 0, 4},
        {1000, 107999, 0, 109},    {1000, 108000, 0, 0}, {1000, 1000, 5000, 8},
        {1000, 103000, 1000, 106}, {5000, 4000, 0, 3},  // a clock before the start counts as 0
    };
    for (const Case& c : cases) {
        // The function reads only the start and the lead, so a ring without a buffer will do.
        WaveRing r = {};
        r.startMs = c.startMs;
        r.leadMs = c.leadMs;
        EXPECT_EQ(waveRingClearIndex(r, c.nowMs), c.index) << c.nowMs << " lead " << c.leadMs;
    }
}

}  // namespace
