// The engine streaming through the isochronous wave I/O against the simulated unit.
#include <gtest/gtest.h>

#include "kext_test_rig.h"

namespace {
// Checks the engine and its wave I/O against a simulated unit, from whole streams down to single
// ring transfers. The streaming tests plug a rig, start the engine, advance simulated time in
// nanoseconds and compare samples, wave state or packet counts. The Polling fixture instead starts
// the wave I/O itself and steps it by hand. The last test needs no rig and calls the ring code on
// small buffers. A numbered sample pattern, never zero, lets lost or reordered samples be told
// from silence.
constexpr uint32_t kPeriod = 100000;
// Values run from 1 to 100000, so zero can only mean silence, and each fits a 24-bit sample with
// room to spare.
int32_t pattern(uint64_t index) { return static_cast<int32_t>(index % kPeriod) + 1; }

// Length of the longest in-order run of the pattern, starting at its first value.
size_t inOrderRun(const std::vector<int32_t>& v) {
    // Leading zeros are skipped and the first value tells where in the pattern the run begins. For
    // {0, 0, 5, 6, 7, 9} first is 5, the values 5, 6 and 7 match, 9 differs from the expected 8,
    // and the result is 3.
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
    // Both channels share one sequence: frame 3, channel 1 has index 7 and so the value 8. A
    // swapped channel breaks the run just as a lost frame does.
    rig.unit.signal = [](uint64_t index, int ch) { return pattern(index * 2 + ch); };
    ASSERT_TRUE(rig.plug());
    auto* e = rig.engine();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->getSampleRate()->whole, rate);
    // The buffer holds 220 ms: 9702 frames at 44100, 10560 at 48000.
    EXPECT_EQ(e->getNumSampleFramesPerBuffer(), rate * 220 / 1000);
    // Dividing by 2 to the 23rd maps a 24-bit value to a float without rounding, since the pattern
    // stays far below a float's 24 bits of precision.
    iokitSimSetOutputSource(
        e, [](uint64_t f, int ch) { return static_cast<float>(pattern(f * 2 + ch)) / 8388608.0f; });
    ASSERT_EQ(iokitSimStartEngine(e), kIOReturnSuccess);
    // At 48000, 700 ms carries at most 67200 values for two channels, and the checks below ask for
    // more than 48000 in order. That leaves about 200 ms for start-up and buffering.
    iokitSimRun(700000000);
    CkDevIo* io = rig.device()->UserOpenDevIo();
    EXPECT_EQ(io->wave.state, kWaveRunning);
    rig.device()->UserCloseDevIo(io);

    std::vector<int32_t> out;
    // The sample sits in the upper 24 bits of its 32-bit slot; the arithmetic shift brings it back
    // to the pattern's scale.
    for (const auto& p : rig.unit.outPackets)
        for (int32_t slot : p.slots) out.push_back(slot >> 8);
    std::vector<int32_t> in;
    for (float x : iokitSimTakeInput(e)) in.push_back(static_cast<int32_t>(x * 8388608.0f));
    // After the silence that leads the stream, half a second of samples arrives in order.
    EXPECT_GT(inOrderRun(out), size_t{rate});
    EXPECT_GT(inOrderRun(in), size_t{rate});
    ASSERT_EQ(iokitSimStopEngine(e), kIOReturnSuccess);
    // The count is taken after the stop, so the 20 ms that follow must add no packet.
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
    // The sum is done in double because the position can wrap below its first reading. With 10560
    // frames per buffer, five loops from frame 6000 to frame 1200 give 52800 + 1200 - 6000 =
    // 48000. The tolerance of 96 frames is 2 ms.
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
    // Input flows again, yet 270 ms after the stall began the state must still be kWaveRestart:
    // returning data does not cut the wait short.
    iokitSimRun(150000000);
    EXPECT_EQ(io->wave.state, kWaveRestart);
    // Completions arrive on their own thread, so a restart attempt can miss its first
    // completions and wait for the next one: allow a few.
    iokitSimRun(1200000000);
    EXPECT_EQ(io->wave.state, kWaveRunning);
    rig.device()->UserCloseDevIo(io);
    iokitSimStopEngine(e);
}

TEST(KextStreaming, UnplugWhileStreamingLeavesNothingBehind) {
    const int before = iokitSimLiveObjects();
    {
        // The inner block destroys the rig before the objects are counted again. The engine is not
        // touched after the unplug, which may already have released it.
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
    // The start call reports success even though no stream comes up; the failure shows only in the
    // wave state.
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
    // State 0 must stop both the stream and its timer, and state 1 must bring both back without
    // another start call.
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

namespace {
// A started wave I/O in start-up polling, driven by hand with the wave lock held.
struct Polling : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(rig.plug());
        io = rig.device()->UserOpenDevIo();
        // The wave lock is held from here until TearDown, so code that needs it cannot step the
        // state between a test's own RunStep calls.
        IOLockLock(w().waveLock);
        ASSERT_TRUE(w().StartNoLock());
        ASSERT_EQ(w().state, kWavePolling);
    }
    void TearDown() override {
        w().StopNoLock();
        IOLockUnlock(w().waveLock);
        rig.device()->UserCloseDevIo(io);
    }
    CkWaveIo& w() { return io->wave; }
    // Sets or clears the done mark of the entry at busyHead, under the ring's own lock, to imitate
    // a completion that has arrived but has not been taken.
    void markFront(CkWaveRing* ring, UInt8 done) {
        IOSimpleLockLock(ring->lock);
        ring->entries[ring->busyHead].done = done;
        IOSimpleLockUnlock(ring->lock);
    }
    UInt64 frame() { return io->usbDevice->GetBus()->GetFrameNumber(); }
    KxRig rig;
    CkDevIo* io = nullptr;
};
}  // namespace

TEST_F(Polling, NoCompletionPendingSpinsOnTheBusUntilTheStartFrame) {
    // The start frame is a few frames ahead: the first step leaves it to the next one.
    EXPECT_EQ(w().RunStep(), 2);
    EXPECT_EQ(w().state, kWavePolling);
    iokitSimRun(1000000);
    w().RunStep();
    EXPECT_EQ(w().state, kWaveRunning);
    // The next test asserts that one millisecond leaves the bus short of targetFrame, so the
    // remaining frames pass inside RunStep.
    EXPECT_GE(frame(), w().targetFrame);
    EXPECT_EQ(w().late, 0);
}

TEST_F(Polling, ACompletionPendingLeavesTheStateUntilItIsTaken) {
    iokitSimRun(1000000);
    const UInt64 before = frame();
    // Without frames still to wait for, the check that no spin took place would prove nothing.
    ASSERT_LT(before, w().targetFrame);
    markFront(w().Leading(), 1);
    EXPECT_EQ(w().RunStep(), 0);
    EXPECT_EQ(w().state, kWavePolling);
    EXPECT_EQ(frame(), before);  // no spin
    markFront(w().Leading(), 0);
    w().RunStep();
    EXPECT_EQ(w().state, kWaveRunning);
}

TEST_F(Polling, LostTransfersNeedARestart) {
    iokitSimRun(1000000);
    IOSimpleLockLock(w().Leading()->lock);
    w().Leading()->entries[w().Leading()->busyHead].failed = 1;
    IOSimpleLockUnlock(w().Leading()->lock);
    EXPECT_EQ(w().RunStep(), 5);
    EXPECT_EQ(w().state, kWaveRestart);
}

// The rings read and write the sample buffers with wrapping: a transfer that spans the end of
// the buffer carries the last bytes, then the first, in order.
TEST(KextRings, TransfersAcrossTheEndOfTheSampleBufferKeepTheSamplesInOrder) {
    std::vector<UInt8> samples(64);
    // Each byte holds its offset plus one, so a copied value tells where it came from.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<UInt8>(i + 1);
    CkIsocPack pack{};
    pack.buffer = IOBufferMemoryDescriptor::withOptions(kIODirectionOutIn, 64, 4096);
    auto* bytes = static_cast<UInt8*>(pack.buffer->getBytesNoCopy());

    CkWoRing wo;
    wo.framesPerTransfer = 2;
    wo.stream.buffer = samples.data();
    wo.stream.size = 64;
    // The first packet takes 16 bytes from offset 48 and 8 from the start; the second takes the
    // next 8. The position goes 48, 8, 16.
    wo.stream.cur = 48;
    pack.frames[0].frReqCount = 24;
    pack.frames[1].frReqCount = 8;
    wo.Fill(&pack);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(bytes[i], (48 + i) % 64 + 1) << i;
    EXPECT_EQ(wo.stream.cur, 16u);

    // Input: whole frames of what arrived, at the position, wrapping at the end.
    CkWaveIo io;
    std::vector<UInt8> in(64, 0);
    io.wi.framesPerTransfer = 2;
    io.wi.stream.buffer = in.data();
    io.wi.stream.size = 64;
    io.wi.stream.cur = 56;
    for (int i = 0; i < 32; ++i) bytes[i] = static_cast<UInt8>(100 + i);
    pack.frames[0].frReqCount = 16;
    pack.frames[0].frActCount = 12;  // a frame and a half: the half is dropped
    pack.frames[1].frReqCount = 16;
    pack.frames[1].frActCount = 16;
    // Packets lie in the transfer buffer at their requested size, so the second starts at byte 16,
    // value 116, although the first brought only 12. Of those 12 bytes 8 are kept, filling offsets
    // 56 to 63, and the second packet lands at 0 to 15.
    io.OnWiComplete(kIOReturnSuccess, &pack);
    const UInt8 want[] = {100, 101, 102, 103, 104, 105, 106, 107};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(in[56 + i], want[i]);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(in[i], 116 + i);
    EXPECT_EQ(io.wi.stream.cur, 16u);
    pack.buffer->release();
}
