#include "user_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "kext_test_rig.h"

namespace {
struct Results {
    std::mutex m;
    std::vector<std::pair<IOReturn, uint64_t>> got;
    IokitSimAsync callback() {
        return [this](IOReturn r, const io_user_reference_t* args, uint32_t n) {
            std::lock_guard<std::mutex> g(m);
            got.emplace_back(r, n ? args[0] : ~0ull);
        };
    }
    size_t size() {
        std::lock_guard<std::mutex> g(m);
        return got.size();
    }
};

struct UserClient : ::testing::Test {
    void SetUp() override {
        rig.unit.midiEcho = false;
        ASSERT_TRUE(rig.plug());
        c = rig.connect();
        ASSERT_NE(c, nullptr);
        iokitSimTaskAddRegion(rig.task, memory, sizeof(memory));
    }
    void TearDown() override {
        if (c) iokitSimServiceClose(c);
    }
    uint64_t at(size_t offset) { return reinterpret_cast<uintptr_t>(memory) + offset; }
    CKextIoCmd run(UInt32 command, size_t size = 36) {
        CKextIoCmd b = {};
        b.command = command;
        b.result = 0xEEEEEEEE;
        last = rig.command(c, &b, size);
        return b;
    }
    KxRig rig;
    IokitSimConnection* c = nullptr;
    IOReturn last = 0;
    alignas(8) uint8_t memory[8192] = {};
};
}  // namespace

TEST_F(UserClient, CommandBlockCommands) {
    struct {
        UInt32 command;
        UInt32 result;
    } table[] = {{kCmdIsAlive, 1},
                 {kCmdGetLocationId, 0x14200000},
                 {kCmdNop, 1},
                 {kCmdGetConstant, 0x100000},
                 {kCmdGetDevValues, 1},
                 {kCmdGetMidiAltset, 0},
                 {12, 0}};
    for (auto& row : table) {
        CKextIoCmd b = run(row.command);
        EXPECT_EQ(last, kIOReturnSuccess);
        EXPECT_EQ(b.result, row.result) << row.command;
    }
    CKextIoCmd b = run(12);
    for (UInt8 byte : b.payload) EXPECT_EQ(byte, 0);
}

TEST_F(UserClient, BlocksShorterThanTheirCommandAreRefusedWithinBothBuffers) {
    uint8_t in[36] = {kCmdGetUserProps}, out[40];
    memset(out, 0xAB, sizeof(out));
    size_t outSize = 20;  // shorter than the command needs
    EXPECT_EQ(iokitSimCallMethod(c, 4, nullptr, 0, in, 36, out, &outSize), kIOReturnBadArgument);
    for (size_t i = 20; i < sizeof(out); ++i) EXPECT_EQ(out[i], 0xAB);
    outSize = 4;
    EXPECT_EQ(iokitSimCallMethod(c, 4, nullptr, 0, in, 4, out, &outSize), kIOReturnBadArgument);
    CKextIoCmd cmd = run(kCmdGetDevValues, 10);
    EXPECT_EQ(last, kIOReturnBadArgument);
    EXPECT_EQ(cmd.result, 0xEEEEEEEEu);
}

TEST_F(UserClient, SelectorTableChecksCountsAndRefusesOthers) {
    const uint64_t none = 0;
    EXPECT_EQ(iokitSimCallMethod(c, 0, nullptr, 0, nullptr, 0, nullptr, nullptr),
              kIOReturnBadArgument);
    EXPECT_EQ(iokitSimCallMethod(c, 3, &none, 1, nullptr, 0, nullptr, nullptr),
              kIOReturnBadArgument);
    EXPECT_EQ(rig.call(c, 11, {}), kIOReturnUnsupported);
    EXPECT_EQ(rig.call(c, 200, {1}), kIOReturnUnsupported);
    EXPECT_EQ(rig.call(c, 5, {0}), kIOReturnError);
    uint8_t b[8] = {};
    size_t n = 8;
    EXPECT_EQ(iokitSimCallMethod(c, 6, nullptr, 0, b, 8, b, &n), kIOReturnError);
    Results r;
    EXPECT_EQ(rig.call(c, 10, {0}, r.callback()), kIOReturnError);
    EXPECT_EQ(rig.call(c, 7, {}, r.callback()), kIOReturnSuccess);
    EXPECT_EQ(rig.call(c, 7, {}), kIOReturnError);  // no reference to store
    EXPECT_EQ(rig.call(c, 2, {0}), kIOReturnError);
    EXPECT_EQ(rig.call(c, 2, {4}), kIOReturnSuccess);
}

TEST_F(UserClient, LatencySettingsAppliedDeferredAndUnchanged) {
    CKextIoCmd b = run(kCmdGetUserProps);
    CkUserPropsRec rec;
    memcpy(&rec, b.payload, sizeof(rec));
    UInt32 rate;
    memcpy(&rate, b.payload + 24, 4);
    EXPECT_EQ(rec.bufferLevel, 4);
    EXPECT_EQ(rec.marginIn, 2);
    EXPECT_EQ(rate, 48000u);

    auto set = [&](SInt32 level) {
        CKextIoCmd s = {};
        s.command = kCmdSetUserProps;
        CkUserPropsRec r = rec;
        r.bufferLevel = level;
        memcpy(s.payload, &r, sizeof(r));
        EXPECT_EQ(rig.command(c, &s, 36), kIOReturnSuccess);
        return s.result;
    };
    EXPECT_EQ(set(4), 0u);
    EXPECT_EQ(set(6), 1u);
    EXPECT_EQ(set(6), 0u);
    auto* e = rig.engine();
    ASSERT_EQ(iokitSimStartEngine(e), kIOReturnSuccess);
    const UInt32 offsetBefore = e->sampleOffset_;
    EXPECT_EQ(set(99), 2u);  // out of range: the highest level, once the engine stops
    EXPECT_EQ(e->sampleOffset_, offsetBefore);
    iokitSimStopEngine(e);
    b = run(kCmdGetUserProps);
    memcpy(&rec, b.payload, sizeof(rec));
    EXPECT_EQ(rec.bufferLevel, 8);
    EXPECT_GT(e->sampleOffset_, offsetBefore);
}

TEST_F(UserClient, CallsAfterCloseAreNotAttachedAndASecondCloseSucceeds) {
    EXPECT_EQ(rig.call(c, 1, {}), kIOReturnSuccess);
    EXPECT_EQ(rig.call(c, 1, {}), kIOReturnSuccess);
    EXPECT_EQ(rig.call(c, 0, {1}), kIOReturnNotAttached);
    EXPECT_EQ(rig.call(c, 2, {1}), kIOReturnNotAttached);
    run(kCmdNop);
    EXPECT_EQ(last, kIOReturnNotAttached);
    EXPECT_FALSE(rig.device()->isOpen());
}

TEST_F(UserClient, MidiStartNeedsRunningMidi) {
    CkDevIo* io = rig.device()->UserOpenDevIo();
    io->midi.running = 0;
    EXPECT_EQ(rig.call(c, 2, {2}), kIOReturnError);
    EXPECT_FALSE(io->midi.out.users);
    io->midi.running = 1;
    EXPECT_EQ(rig.call(c, 2, {2}), kIOReturnSuccess);
    EXPECT_EQ(rig.call(c, 2, {2}), kIOReturnSuccess);
    EXPECT_EQ(io->midi.out.users->next, nullptr);
    rig.device()->UserCloseDevIo(io);
}

TEST_F(UserClient, MidiBothWays) {
    ASSERT_EQ(rig.call(c, 2, {3}), kIOReturnSuccess);
    const uint32_t packets[3] = {0x00903C09, 0x00803C09, 0x00B07B0B};
    memcpy(memory, packets, sizeof(packets));
    Results out, in;
    ASSERT_EQ(rig.call(c, 9, {at(0), 12, 0}, out.callback()), kIOReturnSuccess);
    memset(memory + 1024, 0xCC, 16);
    ASSERT_EQ(rig.call(c, 8, {at(1024), 10, 0}, in.callback()), kIOReturnSuccess);
    iokitSimRun(5000000);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out.got[0], std::make_pair(IOReturn(kIOReturnSuccess), uint64_t{12}));
    EXPECT_EQ(rig.unit.midiFromHost, std::vector<uint32_t>(packets, packets + 3));
    rig.unit.sendMidi(0x12345609);
    rig.unit.sendMidi(0x00AABB09);
    rig.unit.sendMidi(0x00CCDD09);
    iokitSimRun(5000000);
    ASSERT_EQ(in.size(), 1u);
    // Only whole packets: two of them for ten bytes, and nothing written past them.
    EXPECT_EQ(in.got[0].second, 8u);
    uint32_t got[2];
    memcpy(got, memory + 1024, 8);
    EXPECT_EQ(got[0], 0x12345609u);
    EXPECT_EQ(got[1], 0x00AABB09u);
    EXPECT_EQ(memory[1032], 0xCC);
    EXPECT_EQ(memory[1033], 0xCC);
    ASSERT_EQ(rig.call(c, 8, {at(2048), 1024, 0}, in.callback()), kIOReturnSuccess);
    ASSERT_EQ(in.size(), 2u);
    EXPECT_EQ(in.got[1].second, 4u);
}

TEST_F(UserClient, ALargeReadTakesAtMostOneTransferAndLeavesTheRest) {
    ASSERT_EQ(rig.call(c, 2, {1}), kIOReturnSuccess);
    for (uint32_t i = 0; i < 200; ++i) rig.unit.sendMidi(0x00900009 | (i << 16));
    iokitSimRun(20000000);
    Results in;
    ASSERT_EQ(rig.call(c, 8, {at(0), 1024, 0}, in.callback()), kIOReturnSuccess);
    ASSERT_EQ(in.size(), 1u);
    EXPECT_EQ(in.got[0].second, 512u);
    CkDevIo* io = rig.device()->UserOpenDevIo();
    EXPECT_EQ(io->midi.in.users->Held(), 72u);
    rig.device()->UserCloseDevIo(io);
}

TEST_F(UserClient, RequestLengthsAndRegionsAreBounded) {
    ASSERT_EQ(rig.call(c, 2, {3}), kIOReturnSuccess);
    Results r;
    EXPECT_EQ(rig.call(c, 8, {at(0), 0, 0}, r.callback()), kIOReturnBadArgument);
    EXPECT_EQ(rig.call(c, 9, {at(0), 8192, 0}, r.callback()), kIOReturnBadArgument);
    EXPECT_EQ(rig.call(c, 8, {at(0), 16, 1}, r.callback()), kIOReturnBadArgument);
    EXPECT_EQ(rig.call(c, 9, {at(8190), 16, 0}, r.callback()), kIOReturnError);
    EXPECT_EQ(rig.call(c, 8, {0x1000, 16, 0}, r.callback()), kIOReturnError);
    iokitSimRun(2000000);
    EXPECT_EQ(r.size(), 0u);
    EXPECT_EQ(iokitSimUnbalancedDescriptors(), 0);
}

TEST_F(UserClient, CloseCompletesAPendingReadWithAnError) {
    ASSERT_EQ(rig.call(c, 2, {1}), kIOReturnSuccess);
    Results r;
    ASSERT_EQ(rig.call(c, 8, {at(0), 64, 0}, r.callback()), kIOReturnSuccess);
    EXPECT_EQ(rig.call(c, 1, {}), kIOReturnSuccess);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r.got[0], std::make_pair(IOReturn(kIOReturnError), uint64_t{0}));
}

TEST_F(UserClient, MidiStopWaitsForWritesInFlight) {
    ASSERT_EQ(rig.call(c, 2, {2}), kIOReturnSuccess);
    Results r;
    ASSERT_EQ(rig.call(c, 9, {at(0), 8, 0}, r.callback()), kIOReturnSuccess);
    ASSERT_EQ(rig.call(c, 9, {at(64), 8, 0}, r.callback()), kIOReturnSuccess);
    EXPECT_EQ(r.size(), 0u);
    EXPECT_EQ(rig.call(c, 3, {}), kIOReturnSuccess);
    EXPECT_EQ(r.size(), 2u);
}

TEST_F(UserClient, AWriteWhileTheOutputStopsCompletesAtOnce) {
    ASSERT_EQ(rig.call(c, 2, {2}), kIOReturnSuccess);
    iokitSimSetPowerState(rig.engine(), 0);
    Results r;
    ASSERT_EQ(rig.call(c, 9, {at(0), 12, 0}, r.callback()), kIOReturnSuccess);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r.got[0].second, 12u);
    EXPECT_TRUE(rig.unit.midiFromHost.empty());
    iokitSimSetPowerState(rig.engine(), 1);
    ASSERT_EQ(rig.call(c, 9, {at(0), 12, 0}, r.callback()), kIOReturnSuccess);
    iokitSimRun(3000000);
    EXPECT_EQ(rig.unit.midiFromHost.size(), 3u);
}

TEST_F(UserClient, ADeadClientGetsNoResultAndItsMemoryIsReleased) {
    ASSERT_EQ(rig.call(c, 2, {1}), kIOReturnSuccess);
    Results r;
    ASSERT_EQ(rig.call(c, 8, {at(0), 64, 0}, r.callback()), kIOReturnSuccess);
    const int before = iokitSimUnbalancedDescriptors();
    iokitSimClientDied(c);
    c = nullptr;
    iokitSimRun(2000000);
    EXPECT_EQ(r.size(), 0u);
    EXPECT_EQ(iokitSimUnbalancedDescriptors(), before);
    EXPECT_FALSE(rig.device()->isOpen());
    IokitSimConnection* again = rig.connect();
    ASSERT_NE(again, nullptr);
    iokitSimServiceClose(again);
}

TEST_F(UserClient, MidiAlternateSettingCombinations) {
    ASSERT_EQ(rig.call(c, 2, {3}), kIOReturnSuccess);
    auto setAlt = [&](UInt16 alt) {
        CKextIoCmd b = {};
        b.command = kCmdSetMidiAltset;
        memcpy(b.payload, &alt, 2);
        EXPECT_EQ(rig.command(c, &b, 10), kIOReturnSuccess);
        return b.result;
    };
    EXPECT_EQ(setAlt(0), 0u);
    // MIDI still runs after the restart of both sides.
    rig.unit.sendMidi(0x00903C09);
    Results r;
    ASSERT_EQ(rig.call(c, 8, {at(0), 4, 0}, r.callback()), kIOReturnSuccess);
    iokitSimRun(3000000);
    EXPECT_EQ(r.size(), 1u);
    EXPECT_EQ(setAlt(1), 2u);  // selected by the restart just before
    CKextIoCmd b = run(kCmdGetMidiAltset, 10);
    UInt16 got;
    memcpy(&got, b.payload, 2);
    EXPECT_EQ(got, 1);
}

TEST_F(UserClient, UnplugWithAnOpenClient) {
    ASSERT_EQ(rig.call(c, 2, {3}), kIOReturnSuccess);
    Results r;
    ASSERT_EQ(rig.call(c, 8, {at(0), 64, 0}, r.callback()), kIOReturnSuccess);
    rig.unplug();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r.got[0].first, kIOReturnError);
    EXPECT_EQ(rig.call(c, 2, {1}), kIOReturnNotAttached);
    run(kCmdIsAlive);
    EXPECT_EQ(last, kIOReturnNotAttached);
}
