/*
 * Runs the real port classes against a simulated MIDI driver and instrument. The fixture creates
 * the tavSystem singleton and picks the KZ-03 output and input; each test opens the ports it needs
 * itself. A virtual clock makes send pauses measurable, and the simulator can hold back done
 * callbacks or refuse to open a port. Callbacks arrive on another thread, so tests wait for idle
 * before they look at packets or count free headers.
 */
#include "tav_device.h"

#include "mem.h"
#include "tav_system.h"

#include <win32_midi_sim.h>
#include <win32_sim.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// kz and kzIn belong to the device manager, so the fixture never deletes them itself.
class DeviceSystem : public testing::Test {
protected:
    void SetUp() override {
        memLockCreate();  // the callback thread allocates too
        win32SimUseVirtualClock(true, 1000);
        win32SimMidiClearFaults();
        // The simulated driver outlives each test, so earlier faults and logged messages must be
        // cleared before the system is created.
        win32SimMidiInstrument().clearLog();
        ASSERT_EQ(tavSystemCreate(), 1);
        mgr = tavSystem->deviceMgr;
        ASSERT_EQ(mgr->outputs.size(), 2u);
        kz = static_cast<CtavDeviceWin32*>(mgr->outputs[1]);
        kzIn = static_cast<CtavDeviceWin32*>(mgr->inputs[1]);
    }
    void TearDown() override {
        // Held callbacks are let go and finished before the system is deleted, because they still
        // use its ports and packet list.
        win32SimMidiHoldDone(false);
        win32SimMidiWaitIdle();
        delete tavSystem;
        win32SimUseVirtualClock(false);
    }
    CtavDeviceMgr* mgr = nullptr;
    CtavDeviceWin32* kz = nullptr;
    CtavDeviceWin32* kzIn = nullptr;
};

}  // namespace

// Enumerating twice without clearing leaves 2 + 2 = 4 inputs. kz is used only before
// clearPackets() empties the lists.
TEST_F(DeviceSystem, PortsAndNames) {
    EXPECT_EQ(tavSystemCreate(), 0);  // one singleton
    WCHAR name[kPortNameUnits];
    ASSERT_EQ(mgr->inputs[0]->copyName(name), 1);
    EXPECT_EQ(wcscmp(name, TEXT("MIDI Loopback")), 0);
    ASSERT_EQ(kz->copyName(name), 1);
    EXPECT_EQ(wcscmp(name, TEXT("KZ-03")), 0);
    EXPECT_EQ(tavSystem->enumerate(), 1);
    EXPECT_EQ(mgr->inputs.size(), 4u);  // enumeration appends
    EXPECT_EQ(tavSystem->clearPackets(), 1);
    EXPECT_EQ(mgr->inputs.size(), 0u);
    EXPECT_EQ(mgr->outputs.size(), 0u);
    EXPECT_EQ(tavSystem->enumerate(), 1);
    EXPECT_EQ(mgr->outputs.size(), 2u);
}

TEST_F(DeviceSystem, CloseWithoutOpenSucceeds) {
    EXPECT_EQ(kzIn->disconnectIn(), 1);
    EXPECT_EQ(kz->closeOut(), 1);
    ASSERT_EQ(kzIn->openIn(), 1);
    EXPECT_EQ(kzIn->disconnectIn(), 1);
    // The first close set inHandle to null, so the second one succeeds without calling the driver.
    EXPECT_EQ(kzIn->disconnectIn(), 1);
    EXPECT_EQ(tavSystem->currentInput, nullptr);
    // The reset handed the buffer back empty: no packets, and it was not queued again.
    EXPECT_TRUE(mgr->packets.empty());
    EXPECT_EQ(kzIn->inHandle, nullptr);
}

TEST_F(DeviceSystem, OpenFailureLeavesPortClosed) {
    win32SimMidiFailOpen("KZ-03", true);
    EXPECT_EQ(kz->openOut(), 0);
    EXPECT_EQ(kzIn->openIn(), 0);
    EXPECT_EQ(kz->outHandle, nullptr);
    uint8_t m[6] = {0xF0, 0x7E, 0x10, 0x06, 0x01, 0xF7};
    // The failed open left outHandle null, which makes sendSysEx() refuse the message.
    EXPECT_EQ(kz->sendSysEx(m, 6), 0);
}

TEST_F(DeviceSystem, RequestQueueSendsInOrderWithPauses) {
    ASSERT_EQ(kz->openOut(), 1);
    const uint64_t start = win32SimNowUs();
    EXPECT_EQ(kz->sendRequestQueue(RequestTable, 3), 1);
    // The pause follows every message, the last one included: 3 x 85 ms = 255,000 microseconds on
    // the virtual clock.
    EXPECT_EQ(win32SimNowUs() - start, 3u * 85u * 1000u);
    const auto log = win32SimMidiInstrument().log();
    ASSERT_EQ(log.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(log[i].bytes,
                  std::vector<uint8_t>(RequestTable[i].bytes, RequestTable[i].bytes + 17));
        EXPECT_TRUE(log[i].valid);
    }
    kz->pause = kPauseFastMs;
    EXPECT_EQ(kz->setPause(), 1);
    EXPECT_EQ(kz->pause, kPauseNormalMs);
}

TEST_F(DeviceSystem, EmptyLongMessageIsNeverSent) {
    ASSERT_EQ(kz->openOut(), 1);
    uint8_t m[1] = {0xF0};
    EXPECT_EQ(kz->sendSysEx(m, 0), 0);
    EXPECT_EQ(kz->sendSysEx(nullptr, 4), 0);
    // An empty flush counts as success, unlike an explicit send of length 0.
    EXPECT_EQ(kz->flushSendBatch(), 1);
    EXPECT_EQ(win32SimMidiInFlight(), 0);
    EXPECT_TRUE(win32SimMidiInstrument().log().empty());
}

TEST_F(DeviceSystem, HeadersInFlightRunOutAndComeBack) {
    ASSERT_EQ(kz->openOut(), 1);
    kz->pause = 0;
    win32SimMidiHoldDone(true);
    const uint8_t* m = RequestTable[0].bytes;
    // Held callbacks leave each header marked as used, so 512 sends take them all and the next one
    // has to fail.
    for (int i = 0; i < kOutputHeaders; ++i) ASSERT_EQ(kz->sendSysEx(m, 17), 1) << i;
    EXPECT_EQ(kz->headersInUse(), kOutputHeaders);
    EXPECT_EQ(kz->sendSysEx(m, 17), 0);
    win32SimMidiHoldDone(false);
    win32SimMidiWaitIdle();
    EXPECT_EQ(kz->headersInUse(), 0);
    EXPECT_EQ(kz->sendSysEx(m, 17), 1);
    // Closing returns whatever is still in flight.
    win32SimMidiHoldDone(true);
    EXPECT_EQ(kz->sendSysEx(m, 17), 1);
    // Closing succeeds although callbacks are held, because the reset hands the last header back.
    EXPECT_EQ(kz->closeOut(), 1);
    EXPECT_EQ(kz->headersInUse(), 0);
}

TEST_F(DeviceSystem, DoneCallbacksRaceTheScan) {
    // The driver thread releases headers while the main thread keeps taking free ones;
    // a header must never be taken before its copy is freed and it is unprepared.
    ASSERT_EQ(kz->openOut(), 1);
    kz->pause = 0;
    const uint8_t* m = RequestTable[1].bytes;
    for (int i = 0; i < 3000; ++i) {
        // Running ahead of the driver thread may use up all 512 headers for a moment.
        int sent = kz->sendSysEx(m, 17);
        // Once the driver is idle all headers are free again, so a further failure would point to
        // a header that was never released.
        for (int retry = 0; !sent && retry < 3; ++retry) {
            win32SimMidiWaitIdle();
            sent = kz->sendSysEx(m, 17);
        }
        ASSERT_EQ(sent, 1) << i;
    }
    win32SimMidiWaitIdle();
    // An exact count shows that no message was lost or sent twice while headers changed hands.
    EXPECT_EQ(win32SimMidiInstrument().log().size(), 3000u);
    EXPECT_EQ(kz->headersInUse(), 0);
    EXPECT_EQ(win32SimMidiInstrument().invalidCount(), 0);
}

TEST_F(DeviceSystem, LongInputBecomesPackets) {
    ASSERT_EQ(kzIn->openIn(), 1);
    ASSERT_EQ(kz->openOut(), 1);
    EXPECT_EQ(kz->sendSysEx(RequestTable[0].bytes, 17), 1);  // system block request
    win32SimMidiWaitIdle();
    // The answer covers ids 135 to 223 without a gap: 223 - 135 + 1 = 89 packets.
    EXPECT_EQ(mgr->packets.size(), 89u);
    EXPECT_EQ(mgr->packets.front()->paramId, 135);
    EXPECT_EQ(mgr->packets.back()->paramId, 223);
    // Short messages arrive as three bytes.
    win32SimMidiInstrument().sendToHost({0xB0, 71, 64});
    win32SimMidiWaitIdle();
    EXPECT_EQ(mgr->packets.back()->paramId, 265);
    EXPECT_EQ(mgr->packets.back()->type, 108);
    EXPECT_EQ(kzIn->disconnectIn(), 1);
    EXPECT_EQ(kz->closeOut(), 1);
}
