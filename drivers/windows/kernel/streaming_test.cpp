/*
 * Drives the driver's streaming through its control codes against a simulated USB unit and checks
 * the packets, the client's buffer and the state of the engine. Simulated time is moved on by the
 * tests themselves, so counts of packets can be compared exactly. Most tests plug a unit in, set
 * its speed, rate or signal, attach a client, advance the clock and stop the client. The fixture
 * holds the events, tokens and buffer of one client; tests with a second unit keep that unit's in
 * local variables.
 */
#include "kxwm_test_rig.h"

#include <synchapi.h>
#include <windows.h>

#include <stdint.h>

#include <map>

namespace {

// attachClient overwrites the members without releasing what they held, so a test that attaches
// again must first call stopClient, or close the file and both events itself.
class KxwmStreaming : public KxwmFixture {
protected:
    // A client on unit u: stream events, master and unit attached, buffer mapped.
    void attachClient(size_t u, ULONG bufferFrames = 256) {
        // A failed ASSERT below leaves only this helper, and the test body goes on after the call.
        auto* ctx = context(u);
        (void)ctx;
        bufferFrames_ = bufferFrames;
        // Both events are auto-reset and start unsignalled, so a successful wait uses up the
        // signal.
        unitEvent_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        switchEvent_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        KxwmStreamRecord open{0, 1, handle(switchEvent_), 0, handle(unitEvent_), 0};
        ASSERT_EQ(ioctlRecord(u, IOCTL_KXWM_ASIO_OPEN_STREAM, &open), STATUS_SUCCESS);
        token1_ = open.token1;
        token2_ = open.token2;
        EXPECT_NE(token1_, 0u);
        EXPECT_NE(token2_, 0u);
        KxwmAttachRecord master{0, 0, 1, 0, handle(switchEvent_)};
        ASSERT_EQ(ioctl(u, IOCTL_KXWM_ASIO_ATTACH, &master, sizeof(master), nullptr, 0),
                  STATUS_SUCCESS);
        KxwmAttachRecord unitRecord{0, 0, 0, 0, 0};
        ASSERT_EQ(ioctl(u, IOCTL_KXWM_ASIO_ATTACH, &unitRecord, sizeof(unitRecord), nullptr, 0),
                  STATUS_SUCCESS);
        // Four channels with two halves each: 256 frames give 4 * 2 * 256 = 2048 samples of 4
        // bytes, 8192 bytes in all.
        buffer_.assign(4 * 2 * bufferFrames, 0);
        KxwmMapInput map{0, bufferFrames, 0};
        // Pending is the success case here: the request stays open for as long as the buffer is in
        // use. The vector must therefore not be resized or freed before the stream stops.
        ASSERT_EQ(ioctl(u, IOCTL_KXWM_ASIO_MAP_BUFFER, &map, sizeof(map), buffer_.data(),
                        static_cast<ULONG>(buffer_.size() * 4)),
                  STATUS_PENDING);
    }
    // Undoes attachClient in reverse: stop, detach the unit, detach the master, then close the
    // stream with both tokens. The event handles go last, after the stream that was opened with
    // them is closed.
    void stopClient(size_t u) {
        EXPECT_EQ(ioctl(u, IOCTL_KXWM_ASIO_STOP, nullptr, 0, nullptr, 0), STATUS_SUCCESS);
        KxwmDetachRecord d{0, 0, 0};
        ioctl(u, IOCTL_KXWM_ASIO_DETACH, &d, sizeof(d), nullptr, 0);
        KxwmDetachRecord m{0, 1, 0};
        ioctl(u, IOCTL_KXWM_ASIO_DETACH, &m, sizeof(m), nullptr, 0);
        KxwmStreamRecord close{0, 1, 0, token1_, 0, token2_};
        ioctlRecord(u, IOCTL_KXWM_ASIO_CLOSE_STREAM, &close);
        CloseHandle(unitEvent_);
        CloseHandle(switchEvent_);
    }
    static ULONGLONG handle(HANDLE h) { return reinterpret_cast<ULONGLONG>(h); }
    // Each channel is one contiguous block holding both halves. With 256 frames, channel 2 begins
    // at sample 2 * 2 * 256 = 1024.
    LONG* channel(int c) { return buffer_.data() + size_t(c) * 2 * bufferFrames_; }
    // Reads the whole record and changes one field, so the other settings keep their values. Call
    // it before attaching: settingsCommit puts a new level in force at once only while no stream
    // is active.
    void setLevel(size_t u, ULONG level) {
        KxwmSettingsRecord r{};
        ioctl(u, IOCTL_KXWM_GET_SETTINGS, nullptr, 0, &r, sizeof(r));
        r.state.BufSize2 = level;
        ioctlRecord(u, IOCTL_KXWM_SET_SETTINGS, &r);
    }
    void fullSpeed(size_t u) {
        // The engine asks the bus at each start; the control device keeps its speed.
        unit(u).setSpeed(simusb::Speed::Full);
    }
    // Frames of the unit's OUT packets in the frames [from, to).
    std::map<ULONG, int> outFrameCounts(size_t u, uint32_t from, uint32_t to) {
        // Maps the frames in a packet to the number of such packets. A frame takes 8 bytes on the
        // bus, so a packet of 384 bytes counts under 48. Since the upper bound is excluded,
        // adjoining windows share no packet.
        std::map<ULONG, int> counts;
        for (auto& p : unit(u).outPackets)
            if (p.frame >= from && p.frame < to) ++counts[p.bytes / 8];
        return counts;
    }

    ULONG bufferFrames_ = 0;
    HANDLE unitEvent_ = nullptr, switchEvent_ = nullptr;
    ULONGLONG token1_ = 0, token2_ = 0;
    std::vector<LONG> buffer_;
};

// At full speed one packet goes out per millisecond, so 48000 Hz needs 48 frames in each. The
// window from now - 50 to now - 10 spans 40 bus frames, hence 40 packets of 48 and no other size.
TEST_F(KxwmStreaming, FullSpeed48000Level5) {
    size_t u = plugAndStart();
    fullSpeed(u);
    setLevel(u, 5);
    unit(u).inRate = 48000;
    attachClient(u);
    IsochEngine& e = context(u)->engine;
    EXPECT_EQ(e.runMode, kRunStarted);
    EXPECT_EQ(e.packetsPerTransfer, 3u);
    EXPECT_EQ(e.render.inFlight, 4);
    EXPECT_EQ(e.capture.inFlight, 4);
    wdmSimAdvanceMs(100);
    const uint32_t now = unit(u).frameNumber();
    auto counts = outFrameCounts(u, now - 50, now - 10);
    EXPECT_EQ(counts, (std::map<ULONG, int>{{48, 40}}));
    stopClient(u);
    EXPECT_EQ(e.runMode, kRunStopped);
}

// 44100 Hz is 44.1 frames per millisecond: nine packets of 44 and one of 45 make the 441 frames of
// 10 ms. The pattern repeats every 10 packets, so a window of 10 holds exactly one 45 wherever it
// starts, and the loop checks eight windows in a row.
TEST_F(KxwmStreaming, FullSpeed44100GivesNinePacketsOf44AndOneOf45Per10Ms) {
    size_t u = plugAndStart();
    fullSpeed(u);
    // The rate has to match in the context, the engine and the simulated unit before the client
    // attaches.
    context(u)->sampleRate = 44100;
    context(u)->engine.rate = 44100;
    unit(u).inRate = 44100;
    attachClient(u);
    wdmSimAdvanceMs(200);
    const uint32_t now = unit(u).frameNumber();
    for (uint32_t start = now - 100; start < now - 20; start += 10)
        EXPECT_EQ(outFrameCounts(u, start, start + 10), (std::map<ULONG, int>{{44, 9}, {45, 1}}))
            << start;
    stopClient(u);
}

// High speed has 8 microframes per millisecond, so 48000 Hz comes to 6 frames a packet. The window
// of 20 bus frames holds 20 * 8 = 160 packets. The level changes the size and number of the
// transfers but not this packet stream.
TEST_F(KxwmStreaming, HighSpeedPacketsPerMicroframeAtEveryLevel) {
    size_t u = plugAndStart();
    for (ULONG level = 0; level <= 8; ++level) {
        setLevel(u, level);
        unit(u).outPackets.clear();
        attachClient(u);
        IsochEngine& e = context(u)->engine;
        EXPECT_EQ(e.packetsPerTransfer, 8 * kTransferMultiplier[level]);
        EXPECT_EQ(e.render.inFlight, static_cast<LONG>(kTransfersPrimed[level]));
        wdmSimAdvanceMs(60);
        const uint32_t now = unit(u).frameNumber();
        EXPECT_EQ(outFrameCounts(u, now - 30, now - 10), (std::map<ULONG, int>{{6, 160}})) << level;
        stopClient(u);
    }
}

// The engine lines the render stream up with the capture stream when the bus starts
// them on different frames; the padding never exceeds one transfer.
TEST_F(KxwmStreaming, StartsOnDifferentFramesAreAlignedWithinOneTransfer) {
    struct Case {
        simusb::Speed speed;
        uint32_t inDelay, outDelay;
        LONG renderMinusCapture;  // of the start frames when the alignment ended
    };
    // The delays are in bus frames. When render starts first, its start frame is left alone and
    // padding makes up the distance, so the difference stays at -5 or -20. When it starts 7 late,
    // two steps of 3 bring it to 4 and then 1. The 2 at high speed needs no step, as a transfer of
    // 24 packets already spans 3 frames.
    const Case cases[] = {
        {simusb::Speed::Full, 5, 0, -5},  // render first: the padding is clamped to 3 packets
        {simusb::Speed::High, 5, 0, -5},  // ... and to 24
        {simusb::Speed::Full, 20, 0, -20},
        {simusb::Speed::Full, 0, 7, 1},  // render later: moved back by 3 until within 3
        {simusb::Speed::High, 0, 2, 2},
    };
    size_t u = plugAndStart();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.speed == simusb::Speed::High ? "high " : "full ")
                                        << c.inDelay << " " << c.outDelay);
        unit(u).setSpeed(c.speed);
        unit(u).inStartDelay = c.inDelay;
        unit(u).outStartDelay = c.outDelay;
        unit(u).outPackets.clear();
        unit(u).outTransfers.clear();
        attachClient(u);
        IsochEngine& e = context(u)->engine;
        wdmSimAdvanceMs(80);
        EXPECT_EQ(e.alignState, kAlignOff);
        // The difference is read as signed, so a render stream that started before the capture
        // stream gives a negative number.
        EXPECT_EQ(static_cast<LONG>(e.firstRenderStart - e.firstCaptureStart),
                  c.renderMinusCapture);
        ASSERT_FALSE(unit(u).outTransfers.empty());
        // Padding may not make a transfer longer than a regular one, so this looks at the whole
        // run and not just its end.
        for (const auto& t : unit(u).outTransfers)
            ASSERT_LE(t.packets, e.packetsPerTransfer) << t.startFrame;
        // Every packet, padding included, carries the rate's frames.
        const ULONG perPacket = c.speed == simusb::Speed::High ? 6 : 48;
        std::map<ULONG, int> counts;
        for (const auto& p : unit(u).outPackets) ++counts[p.bytes / 8];
        EXPECT_EQ(counts.size(), 1u);
        EXPECT_EQ(counts.begin()->first, perPacket);
        stopClient(u);
    }
}

// 32-bit client samples are full scale both ways: the unit's 24-bit sample sits in the
// upper bits of the client's word as it does in the slot.
TEST_F(KxwmStreaming, ClientSamplesReachTheUnitAndTheUnitsReachTheClient) {
    size_t u = plugAndStart();
    // These are the two ends of the 24-bit range. Moved up by 8 bits they become 0x7FFFFF00 and
    // INT32_MIN, the values expected in channels 0 and 1 of the client's buffer.
    unit(u).signal = [](uint64_t, int channel) { return channel == 0 ? 0x7FFFFF : -0x800000; };
    attachClient(u);
    // Channels 2 and 3 are the client's output. Both halves are filled, so the last packet carries
    // the same values whichever half it was taken from.
    for (ULONG f = 0; f < 2 * bufferFrames_; ++f) {
        channel(2)[f] = 0x010203 << 8;
        channel(3)[f] = INT32_MIN;
    }
    wdmSimAdvanceMs(50);
    const auto& last = unit(u).outPackets.back();
    ASSERT_GE(last.slots.size(), 2u);
    EXPECT_EQ(last.slots[0], 0x010203 << 8);
    EXPECT_EQ(last.slots[1], INT32_MIN);
    EXPECT_EQ(channel(0)[10], 0x7FFFFF00);
    EXPECT_EQ(channel(1)[10], INT32_MIN);
    stopClient(u);
}

// The low 8 bits are cut off without rounding: 0x12345678 becomes 0x12345600 and -1 becomes
// 0xFFFFFF00, which is -256. 0x7FFFFFFF must not round up, since that would overflow into the sign
// bit.
TEST_F(KxwmStreaming, RenderSamplesKeepTheirUpper24BitsUnclipped) {
    struct Case {
        LONG in;
        int32_t slot;
    };
    const Case cases[] = {
        {0x7FFFFFFF, 0x7FFFFF00},
        {0x7FFFFF00, 0x7FFFFF00},
        {0x12345678, 0x12345600},
        {INT32_MIN, INT32_MIN},
        {-1, static_cast<int32_t>(0xFFFFFF00)},
        {0x100, 0x100},
    };
    size_t u = plugAndStart();
    for (const Case& c : cases) {
        attachClient(u);
        for (ULONG f = 0; f < 2 * bufferFrames_; ++f) {
            channel(2)[f] = c.in;
            // A different constant on the other channel shows that the two are not swapped or
            // mixed.
            channel(3)[f] = 5 << 8;
        }
        wdmSimAdvanceMs(20);
        const auto& last = unit(u).outPackets.back();
        ASSERT_GE(last.slots.size(), 2u);
        EXPECT_EQ(last.slots[0], c.slot) << c.in;
        EXPECT_EQ(last.slots[1], 5 << 8);
        stopClient(u);
    }
}

TEST_F(KxwmStreaming, ShortCapturePacketIsReplacedBySilenceOfTheCarryCount) {
    size_t u = plugAndStart();
    fullSpeed(u);
    unit(u).signal = [](uint64_t, int) { return 1000; };
    // The two halves of 4800 frames last 200 ms at 48000 Hz and the test runs for 60 ms. The
    // buffer does not wrap, so the silent gap is still there to be found.
    attachClient(u, 4800);
    wdmSimAdvanceMs(20);
    unit(u).shortInPackets = 1;
    wdmSimAdvanceMs(40);
    // The render side keeps 48 frames per packet, and the client saw one packet of zeros.
    const uint32_t now = unit(u).frameNumber();
    EXPECT_EQ(outFrameCounts(u, now - 30, now - 5), (std::map<ULONG, int>{{48, 25}}));
    // Runs of zeros between captured samples: exactly one, of the carry count.
    std::vector<int> runs;
    int run = 0;
    const LONG* in = channel(0);
    // A run begins where a captured sample is followed by zero and is recorded when the next
    // captured sample arrives. Zeros before the first sample and the unwritten rest of the buffer
    // therefore do not count. One lost packet at 48 frames gives the single run of 48.
    for (ULONG f = 1; f < 2 * bufferFrames_; ++f) {
        if (in[f] == 0 && in[f - 1] == 1000 << 8)
            run = 1;
        else if (in[f] == 0 && run)
            ++run;
        else if (in[f] == 1000 << 8 && run) {
            runs.push_back(run);
            run = 0;
        }
    }
    EXPECT_EQ(runs, (std::vector<int>{48}));
    stopClient(u);
}

TEST_F(KxwmStreaming, HundredTicksWithoutACompletionRestartTheEngineOnce) {
    size_t u = plugAndStart();
    attachClient(u);
    IsochEngine& e = context(u)->engine;
    wdmSimAdvanceMs(20);
    unit(u).loseCompletions = true;
    // After 90 ms without completions the limit of 100 has not been reached. The 30 ms below take
    // the total to 120, past the limit but too short for a second restart.
    wdmSimAdvanceMs(90);
    EXPECT_EQ(e.restarts, 0u);
    unit(u).loseCompletions = false;
    wdmSimAdvanceMs(30);
    wdmSimSettle();
    EXPECT_EQ(e.restarts, 1u);
    const size_t before = unit(u).outPackets.size();
    wdmSimAdvanceMs(300);
    // 300 ms at 8 packets per millisecond make about 2400 packets. The bound of 2000 leaves room
    // for the queueing at either end while still proving that the stream runs on.
    EXPECT_GT(unit(u).outPackets.size(), before + 2000);
    EXPECT_EQ(e.restarts, 1u);
    stopClient(u);
}

TEST_F(KxwmStreaming, ARestartBeginsTheGroupsHalfAgain) {
    size_t u = plugAndStart();
    attachClient(u);
    wdmSimAdvanceMs(20);
    // No completion from here on: the restart comes, and no switch after it.
    unit(u).loseCompletions = true;
    // Steps one millisecond at a time to stop right after the restart, so the time stamp checked
    // below is still fresh. The bound of 150 ends the loop if no restart comes.
    for (int ms = 0; ms < 150 && context(u)->engine.restarts == 0; ++ms) {
        wdmSimAdvanceMs(1);
        wdmSimSettle();
    }
    ASSERT_EQ(context(u)->engine.restarts, 1u);
    // The last switch was over 100 ms ago; the restart stamped the time of the half.
    const ULONG now = static_cast<ULONG>(KeQueryInterruptTime() / 10000);
    // The stamp must be at most 5 ms old. Without a new one at the restart it would still show the
    // last switch, more than 100 ms back.
    EXPECT_GE(gAsioGroup.halfTimeMs + 5, now);
    unit(u).loseCompletions = false;
    stopClient(u);
}

// Commands the engine directly, with no client attached. Both modes must stream, but only the
// first keeps a reference on each isochronous pipe while it runs; after a stop both counts are
// back at 0.
TEST_F(KxwmStreaming, ModeTwoStreamsWithoutHoldingThePipes) {
    size_t u = plugAndStart();
    IsochEngine& e = context(u)->engine;
    KxwmUsbDevice& usb = context(u)->usb;
    struct Case {
        LONG command;
        ULONG mode;
        LONG held;
    };
    const Case cases[] = {{kEngineStart, kRunStarted, 1},
                          {kEngineStartReleasingPipes, kRunStartedReleasingPipes, 0}};
    for (const Case& c : cases) {
        ASSERT_EQ(engineCommandA(&e, c.command), 1);
        EXPECT_EQ(e.runMode, c.mode);
        EXPECT_EQ(usb.isoOut.references, c.held) << c.command;
        EXPECT_EQ(usb.isoIn.references, c.held) << c.command;
        wdmSimAdvanceMs(10);
        EXPECT_FALSE(unit(u).outPackets.empty());
        ASSERT_EQ(engineCommandA(&e, kEngineStop), 1);
        EXPECT_EQ(usb.isoOut.references, 0);
        EXPECT_EQ(usb.isoIn.references, 0);
    }
}

TEST_F(KxwmStreaming, PacketsTakeNoQueuedStreamLockWhileNoneRuns) {
    size_t u = plugAndStart();
    attachClient(u);
    QueuedStreams& q = context(u)->queued;
    PKSPIN_LOCK locks[] = {&q.render.lock, &q.capture.lock, &q.pin.lock};
    // Acquisitions are counted for one lock at a time, so each of the three is watched over its
    // own 10 ms of streaming. Passing null afterwards ends the counting.
    for (PKSPIN_LOCK lock : locks) {
        wdmSimCountSpinLock(lock);
        wdmSimAdvanceMs(10);
        EXPECT_EQ(wdmSimSpinLockAcquisitions(), 0u);
    }
    wdmSimCountSpinLock(nullptr);
    stopClient(u);
}

TEST_F(KxwmStreaming, MapStaysPendingUntilStopAndASecondMapCompletesTheFirst) {
    size_t u = plugAndStart();
    attachClient(u);
    PIRP first = context(u)->direct.pendingMap;
    ASSERT_NE(first, nullptr);
    // This buffer replaces the fixture's in the driver, so it has to live until stopClient has
    // ended the second map request.
    std::vector<LONG> other(4 * 2 * 128);
    KxwmMapInput map{0, 128, 0};
    ASSERT_EQ(ioctl(u, IOCTL_KXWM_ASIO_MAP_BUFFER, &map, sizeof(map), other.data(),
                    static_cast<ULONG>(other.size() * 4)),
              STATUS_PENDING);
    // The request that is now pending is the new one, and the half length follows it from 256 to
    // 128 frames.
    EXPECT_NE(context(u)->direct.pendingMap, first);
    EXPECT_EQ(context(u)->direct.halfFrames, 128u);
    stopClient(u);
    EXPECT_EQ(context(u)->direct.pendingMap, nullptr);
}

TEST_F(KxwmStreaming, CloseStreamWithFirstClearsTheClientInfo) {
    size_t u = plugAndStart();
    attachClient(u);
    ULONG info[3] = {0, 2, 48000};
    ASSERT_EQ(ioctl(u, IOCTL_KXWM_ASIO_SET_CLIENT_INFO, info, 12, nullptr, 0), STATUS_SUCCESS);
    KxwmClientInfo got{};
    ASSERT_EQ(ioctl(u, IOCTL_KXWM_ASIO_GET_CLIENT_INFO, nullptr, 0, &got, sizeof(got)),
              STATUS_SUCCESS);
    EXPECT_EQ(got.clientCount, 2u);
    EXPECT_EQ(got.bufferFrames, 256u);
    EXPECT_EQ(got.bufferSize.minSize, 480);
    // A second first event while one is held fails.
    HANDLE e = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    // The second field asks for the first event, which the client from attachClient already holds.
    // The refusal must leave that client's stream as it was, because stopClient closes it next.
    KxwmStreamRecord again{0, 1, handle(e), 0, handle(e), 0};
    EXPECT_EQ(ioctlRecord(u, IOCTL_KXWM_ASIO_OPEN_STREAM, &again), STATUS_INVALID_PARAMETER);
    stopClient(u);
    // stopClient closed the stream with the first token, and that alone has to reset the count,
    // the rate and the buffer sizes; no call here clears them one by one.
    ASSERT_EQ(ioctl(u, IOCTL_KXWM_ASIO_GET_CLIENT_INFO, nullptr, 0, &got, sizeof(got)),
              STATUS_SUCCESS);
    EXPECT_EQ(got.clientCount, 0u);
    EXPECT_EQ(got.sampleRate, 0u);
    EXPECT_EQ(got.bufferFrames, 0u);
    EXPECT_EQ(got.bufferSize.minSize, 0);
    CloseHandle(e);
}

TEST_F(KxwmStreaming, PositionIsOnTheCallersClockAndTheSwitchEventFires) {
    size_t u = plugAndStart();
    attachClient(u, 256);
    wdmSimAdvanceMs(40);
    // A half of 256 frames lasts 256 / 48000 s, about 5.3 ms, so 40 ms hold around seven switches.
    EXPECT_GT(context(u)->direct.switches, 2u);
    EXPECT_EQ(WaitForSingleObject(switchEvent_, 0), WAIT_OBJECT_0);
    // The caller passes its own time, 5000, and gets the time of the last switch on that same
    // clock. That switch is at most one half of 5.3 ms old, so the answer lies between 4994 and
    // 5000.
    KxwmPositionRecord p{0, 5000, 0, 0};
    ASSERT_EQ(ioctlRecord(u, IOCTL_KXWM_ASIO_GET_POSITION, &p), STATUS_SUCCESS);
    EXPECT_LE(p.switchTimeMs, 5000u);
    EXPECT_GE(p.switchTimeMs, 5000u - 6);
    stopClient(u);
}

// The last argument of these calls picks a second handle to the same unit. Knowing both tokens is
// not enough to close the stream from there. The map request must survive all three refusals, and
// the owning handle can still stop normally.
TEST_F(KxwmStreaming, AnotherHandleCannotStopOrCloseTheStream) {
    size_t u = plugAndStart();
    attachClient(u);
    ULONG bytes;
    EXPECT_EQ(ioctl(u, IOCTL_KXWM_ASIO_STOP, nullptr, 0, nullptr, 0, &bytes, 1),
              STATUS_ACCESS_DENIED);
    KxwmDetachRecord d{0, 0, 0};
    EXPECT_EQ(ioctl(u, IOCTL_KXWM_ASIO_DETACH, &d, sizeof(d), nullptr, 0, &bytes, 1),
              STATUS_ACCESS_DENIED);
    KxwmStreamRecord close{0, 0, 0, token1_, 0, token2_};
    EXPECT_EQ(ioctl(u, IOCTL_KXWM_ASIO_CLOSE_STREAM, &close, sizeof(close), &close, sizeof(close),
                    &bytes, 1),
              STATUS_ACCESS_DENIED);
    EXPECT_NE(context(u)->direct.pendingMap, nullptr);
    stopClient(u);
}

TEST_F(KxwmStreaming, AHostThatExitsWithoutClosingFreesTheUnitForTheNext) {
    size_t u = plugAndStart();
    attachClient(u);
    closeFile(u);  // the host is gone: cleanup, close
    EXPECT_EQ(context(u)->direct.pendingMap, nullptr);
    EXPECT_EQ(context(u)->engine.runMode, kRunStopped);
    // stopClient is skipped here, so the events are closed by hand before attachClient overwrites
    // their handles.
    CloseHandle(unitEvent_);
    CloseHandle(switchEvent_);
    attachClient(u);
    EXPECT_EQ(context(u)->engine.runMode, kRunStarted);
    stopClient(u);
}

TEST_F(KxwmStreaming, TwoUnitsSwitchTheGroupOnlyWhenBothReachedTheNewHalf) {
    size_t a = plugAndStart();
    size_t b = plugAndStart();
    attachClient(a, 256);
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    // The second unit joins without a first event: it passes only its own unit event and later
    // closes with the second token alone. The first event stays with the client on the other unit.
    KxwmStreamRecord open{0, 0, 0, 0, handle(event), 0};
    ASSERT_EQ(ioctlRecord(b, IOCTL_KXWM_ASIO_OPEN_STREAM, &open), STATUS_SUCCESS);
    KxwmAttachRecord one{0, 0, 0, 0, 0};
    ASSERT_EQ(ioctl(b, IOCTL_KXWM_ASIO_ATTACH, &one, sizeof(one), nullptr, 0), STATUS_SUCCESS);
    std::vector<LONG> second(4 * 2 * 256);
    KxwmMapInput map{0, 256, 0};
    ASSERT_EQ(ioctl(b, IOCTL_KXWM_ASIO_MAP_BUFFER, &map, sizeof(map), second.data(),
                    static_cast<ULONG>(second.size() * 4)),
              STATUS_PENDING);
    AsioDirectStream& x = context(a)->direct;
    AsioDirectStream& y = context(b)->direct;
    ULONG groupSwitches = 0, lastHalf = gAsioGroup.half;
    // 800 steps of 125 us make 100 ms, in which a half of 5.3 ms passes about 18 times. Stepping
    // by single microframes catches a group switch before either unit can move on to another half.
    for (int i = 0; i < 800; ++i) {
        wdmSimAdvanceUs(125);
        if (gAsioGroup.half != lastHalf) {
            ++groupSwitches;
            lastHalf = gAsioGroup.half;
            // The group moves only to a half that every running unit is on.
            if (x.attachState == kAttachRunning) {
                EXPECT_EQ(x.currentHalf, lastHalf);
            }
            if (y.attachState == kAttachRunning) {
                EXPECT_EQ(y.currentHalf, lastHalf);
            }
        }
    }
    EXPECT_EQ(x.attachState, kAttachRunning);
    EXPECT_EQ(y.attachState, kAttachRunning);
    EXPECT_GT(groupSwitches, 5u);
    EXPECT_EQ(ioctl(b, IOCTL_KXWM_ASIO_STOP, nullptr, 0, nullptr, 0), STATUS_SUCCESS);
    KxwmDetachRecord d{0, 0, 0};
    EXPECT_EQ(ioctl(b, IOCTL_KXWM_ASIO_DETACH, &d, sizeof(d), nullptr, 0), STATUS_SUCCESS);
    KxwmStreamRecord close{0, 0, 0, 0, 0, open.token2};
    EXPECT_EQ(ioctlRecord(b, IOCTL_KXWM_ASIO_CLOSE_STREAM, &close), STATUS_SUCCESS);
    CloseHandle(event);
    stopClient(a);
}

TEST_F(KxwmStreaming, AUnitAttachedLateStartsInsideItsBuffer) {
    size_t a = plugAndStart();
    size_t b = plugAndStart();
    attachClient(a, 256);
    // The first unit has been running for half a second, so the group is well under way when the
    // second one joins.
    wdmSimAdvanceMs(500);
    // The second unit of the same client: its own stream, no first event.
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    KxwmStreamRecord open{0, 0, 0, 0, handle(event), 0};
    ASSERT_EQ(ioctlRecord(b, IOCTL_KXWM_ASIO_OPEN_STREAM, &open), STATUS_SUCCESS);
    KxwmAttachRecord one{0, 0, 0, 0, 0};
    ASSERT_EQ(ioctl(b, IOCTL_KXWM_ASIO_ATTACH, &one, sizeof(one), nullptr, 0), STATUS_SUCCESS);
    std::vector<LONG> second(4 * 2 * 256);
    KxwmMapInput map{0, 256, 0};
    ASSERT_EQ(ioctl(b, IOCTL_KXWM_ASIO_MAP_BUFFER, &map, sizeof(map), second.data(),
                    static_cast<ULONG>(second.size() * 4)),
              STATUS_PENDING);
    AsioDirectStream& late = context(b)->direct;
    // Checks after each microframe for 5 ms, less than one half of 256 frames. A start position
    // beyond the buffer would thus show before a wrap could hide it.
    for (int i = 0; i < 40; ++i) {
        wdmSimAdvanceUs(125);
        ASSERT_LT(late.positionFrames, late.totalFrames);
        ASSERT_LT(late.lastPosition, late.totalFrames);
    }
    EXPECT_EQ(late.attachState, kAttachRunning);
    EXPECT_EQ(ioctl(b, IOCTL_KXWM_ASIO_STOP, nullptr, 0, nullptr, 0), STATUS_SUCCESS);
    KxwmDetachRecord d{0, 0, 0};
    EXPECT_EQ(ioctl(b, IOCTL_KXWM_ASIO_DETACH, &d, sizeof(d), nullptr, 0), STATUS_SUCCESS);
    KxwmStreamRecord close{0, 0, 0, 0, 0, open.token2};
    EXPECT_EQ(ioctlRecord(b, IOCTL_KXWM_ASIO_CLOSE_STREAM, &close), STATUS_SUCCESS);
    CloseHandle(event);
    stopClient(a);
}

}  // namespace
