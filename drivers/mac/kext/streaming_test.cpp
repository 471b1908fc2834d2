// The engine streaming through the isochronous wave I/O against the simulated unit.
#include <gtest/gtest.h>

#include "kext_test_rig.h"

namespace {
constexpr uint32_t kPeriod = 100000;
int32_t pattern(uint64_t index) { return static_cast<int32_t>(index % kPeriod) + 1; }

// Length of the longest in-order run of the pattern, starting at its first value.
size_t inOrderRun(const std::vector<int32_t>& v) {
    size_t i = 0;
    while (i < v.size() && v[i] == 0) ++i;
    if (i == v.size()) return 0;
    const int32_t first = v[i];
    size_t n = 0;
    for (; i + n < v.size(); ++n)
        if (v[i + n] != pattern(static_cast<uint64_t>(first - 1) + n)) break;
    return n;
}

struct Streaming : ::testing::TestWithParam<uint32_t> {};
}  // namespace

TEST_P(Streaming, SamplesOutAreWhatTheUnitReceivesAndSamplesInWhatItSent) {
    const uint32_t rate = GetParam();
    KxRig rig;
    rig.layout.rate = rate;
    rig.unit.inRate = rate;
    rig.unit.signal = [](uint64_t index, int ch) { return pattern(index * 2 + ch); };
    ASSERT_TRUE(rig.plug());
    auto* e = rig.engine();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->getSampleRate()->whole, rate);
    EXPECT_EQ(e->getNumSampleFramesPerBuffer(), rate * 220 / 1000);
    iokitSimSetOutputSource(
        e, [](uint64_t f, int ch) { return static_cast<float>(pattern(f * 2 + ch)) / 8388608.0f; });
    ASSERT_EQ(iokitSimStartEngine(e), kIOReturnSuccess);
    iokitSimRun(700000000);
    CkDevIo* io = rig.device()->UserOpenDevIo();
    EXPECT_EQ(io->wave.state, kWaveRunning);
    rig.device()->UserCloseDevIo(io);

    std::vector<int32_t> out;
    for (const auto& p : rig.unit.outPackets)
        for (int32_t slot : p.slots) out.push_back(slot >> 8);
    std::vector<int32_t> in;
    for (float x : iokitSimTakeInput(e)) in.push_back(static_cast<int32_t>(x * 8388608.0f));
    // After the silence that leads the stream, half a second of samples arrives in order.
    EXPECT_GT(inOrderRun(out), size_t{rate});
    EXPECT_GT(inOrderRun(in), size_t{rate});
    ASSERT_EQ(iokitSimStopEngine(e), kIOReturnSuccess);
    const size_t sent = rig.unit.outPackets.size();
    iokitSimRun(20000000);
    EXPECT_EQ(rig.unit.outPackets.size(), sent);
}

INSTANTIATE_TEST_SUITE_P(Rates, Streaming, ::testing::Values(44100u, 48000u, 96000u, 192000u));

TEST(KextStreaming, SampleClockKeepsTheRateAtHighSpeed) {
    KxRig rig;
    rig.layout.rate = 48000;
    rig.unit.inRate = 48000;
    ASSERT_TRUE(rig.plug());
    auto* e = rig.engine();
    ASSERT_EQ(iokitSimStartEngine(e), kIOReturnSuccess);
    iokitSimRun(50000000);
    const uint64_t loops = e->loopCount_;
    const UInt32 a = e->getCurrentSampleFrame();
    const uint64_t t0 = iokitSimNow();
    iokitSimRun(1000000000);
    const UInt32 b = e->getCurrentSampleFrame();
    const double seconds = static_cast<double>(iokitSimNow() - t0) / 1e9;
    const double frames =
        static_cast<double>((e->loopCount_ - loops) * e->getNumSampleFramesPerBuffer()) + b - a;
    EXPECT_NEAR(frames, 48000.0 * seconds, 96.0);
    iokitSimStopEngine(e);
}

TEST(KextStreaming, AStalledInputRecoversAfterThreeHundredMilliseconds) {
    KxRig rig;
    ASSERT_TRUE(rig.plug());
    auto* e = rig.engine();
    ASSERT_EQ(iokitSimStartEngine(e), kIOReturnSuccess);
    iokitSimRun(200000000);
    CkDevIo* io = rig.device()->UserOpenDevIo();
    ASSERT_EQ(io->wave.state, kWaveRunning);
    rig.unit.stallIn = true;
    iokitSimRun(120000000);
    EXPECT_EQ(io->wave.state, kWaveRestart);
    rig.unit.stallIn = false;
    iokitSimRun(150000000);
    EXPECT_EQ(io->wave.state, kWaveRestart);
    iokitSimRun(400000000);
    EXPECT_EQ(io->wave.state, kWaveRunning);
    rig.device()->UserCloseDevIo(io);
    iokitSimStopEngine(e);
}

TEST(KextStreaming, UnplugWhileStreamingLeavesNothingBehind) {
    const int before = iokitSimLiveObjects();
    {
        KxRig rig;
        ASSERT_TRUE(rig.plug());
        auto* e = rig.engine();
        ASSERT_EQ(iokitSimStartEngine(e), kIOReturnSuccess);
        iokitSimRun(300000000);
        rig.unplug();
        iokitSimRun(50000000);
    }
    EXPECT_EQ(iokitSimLiveObjects(), before);
}

TEST(KextStreaming, LostCompletionsGiveUpTheStartAfterTenAttempts) {
    KxRig rig;
    ASSERT_TRUE(rig.plug());
    rig.unit.loseCompletions = true;
    auto* e = rig.engine();
    EXPECT_EQ(iokitSimStartEngine(e), kIOReturnSuccess);
    CkDevIo* io = rig.device()->UserOpenDevIo();
    EXPECT_EQ(io->wave.state, kWaveStopped);
    rig.device()->UserCloseDevIo(io);
    iokitSimStopEngine(e);
}

TEST(KextStreaming, PowerDownStopsStreamingAndPowerUpResumesIt) {
    KxRig rig;
    ASSERT_TRUE(rig.plug());
    auto* e = rig.engine();
    ASSERT_EQ(iokitSimStartEngine(e), kIOReturnSuccess);
    iokitSimRun(200000000);
    iokitSimSetPowerState(e, 0);
    CkDevIo* io = rig.device()->UserOpenDevIo();
    EXPECT_EQ(io->wave.state, kWaveStopped);
    EXPECT_FALSE(io->timer.running);
    const size_t sent = rig.unit.outPackets.size();
    iokitSimRun(100000000);
    EXPECT_EQ(rig.unit.outPackets.size(), sent);
    iokitSimSetPowerState(e, 1);
    iokitSimRun(200000000);
    EXPECT_EQ(io->wave.state, kWaveRunning);
    EXPECT_TRUE(io->timer.running);
    EXPECT_GT(rig.unit.outPackets.size(), sent);
    rig.device()->UserCloseDevIo(io);
    iokitSimStopEngine(e);
}
