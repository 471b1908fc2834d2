// A knob turned on the toolkit's test screen reaches the simulated instrument as the
// parameter's data-set message, through the outgoing queue, the send path and the port.
#include "app_state.h"
#include "kz_ids.h"
#include "link_send.h"
#include "mem.h"
#include "os_system.h"
#include "os_window.h"
#include "queues.h"
#include "gui_window_test_support.h"
#include "sim_instrument.h"
#include "sysex.h"
#include "tav_device.h"
#include "tav_system.h"
#include "test_screen.h"

#include <win32_midi_sim.h>
#include <win32_sim.h>

#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

namespace {

class KnobToInstrument : public ScreenWindowTest {
protected:
    void SetUp() override {
        memLockCreate();
        freshDesktop();
        win32SimMidiClearFaults();
        win32SimMidiInstrument().clearLog();
        ASSERT_EQ(guiDemoLoadPack((LPCWSTR)simtest::zFolder(KZ_BIN_DIR).c_str()), 1);
        startSystem();
        ASSERT_NO_FATAL_FAILURE(openScreenWindow());
        ASSERT_EQ(tavSystemCreate(), 1);
        CtavDeviceI* kz = tavSystem->deviceMgr->outputs[1];
        ASSERT_EQ(kz->openOut(), 1);
        currentMidiOut = kz;
        ASSERT_EQ(screen.open(), 1);
    }
    void TearDown() override {
        screen.close();
        currentMidiOut = nullptr;
        win32SimMidiWaitIdle();
        delete tavSystem;
        closeScreenWindow();
    }
    void pointer(float x, float y) {
        screen.onEvent(kEvPointerX, (int)lroundf(x), 0);
        screen.onEvent(kEvPointerY, (int)lroundf(y), 0);
    }
    // What the editor's parameter drain does with the queue.
    static void send(const MidiQEntry& e, void*) { sendParameter(e.value, e.category, e.paramId); }
};

TEST_F(KnobToInstrument, TurnedKnobSendsItsDataSet) {
    const float cx = kGuiTestKnob.x, cy = kGuiTestKnob.y;
    // Press left of the centre (90 degrees) and turn to the top (180 degrees).
    pointer(cx - 6, cy);
    screen.onEvent(kEvLeftButton, kArgPress, 0);
    pointer(cx - 6, cy);
    pointer(cx, cy - 6);
    screen.onEvent(kEvLeftButton, kArgRelease, 0);
    const int value = screen.frame->knob->getValue();
    EXPECT_EQ(value, (int)((180.0f - 30.0f) / (300.0f / 127.0f)));
    const int32_t cell =
        paramImageCurrent.cells[toneBase(0) + toneCellOffset(kGuiTestKnob.paramId)];
    EXPECT_EQ(cell, value);

    // The knob sits on a tone 1 panel: the change goes out as a tone 1 parameter.
    ASSERT_GT(outgoingParamQueue->count, 0u);
    EXPECT_EQ(outgoingParamQueue->entries[0].category, 107);
    EXPECT_EQ(outgoingParamQueue->entries[0].paramId, kGuiTestKnob.paramId);
    EXPECT_EQ(outgoingParamQueue->entries[0].value, value);
    midiQDrain(outgoingParamQueue, send, nullptr);
    flushParameterSends();
    win32SimMidiWaitIdle();

    uint8_t expected[300];
    const int n = sysexBuildParameter(expected, kGuiTestKnob.paramId, 107, value);
    ASSERT_GT(n, 0);
    const auto log = win32SimMidiInstrument().log();
    std::vector<std::vector<uint8_t>> sysex;
    for (const auto& e : log) {
        EXPECT_TRUE(e.valid);
        if (!e.bytes.empty() && e.bytes[0] == 0xF0) sysex.push_back(e.bytes);
    }
    // One message per step of the turn; the last carries the value the knob came to.
    ASSERT_EQ(sysex.size(), 2u);
    EXPECT_EQ(sysex.back(), std::vector<uint8_t>(expected, expected + n));
    EXPECT_NE(sysex.front(), sysex.back());
    // F0, maker, device, model, data set, then the tone 1 address.
    uint8_t address[4];
    ASSERT_EQ(parameterToAddress(kGuiTestKnob.paramId, 107, address), 0);
    ASSERT_GE(sysex[0].size(), 11u);
    EXPECT_EQ(sysex[0][1], kzManufacturerId);
    EXPECT_EQ(sysex[0][6], 0x12);
    EXPECT_EQ(std::vector<uint8_t>(sysex[0].begin() + 7, sysex[0].begin() + 11),
              std::vector<uint8_t>(address, address + 4));

    // The knob stays held after the release: the right arrow key steps it by one.
    win32SimMidiInstrument().clearLog();
    screen.onEvent(kEvArrowRight, 1, 0);
    screen.onEvent(kEvArrowRight, 0, 0);
    EXPECT_EQ(screen.frame->knob->getValue(), value + 1);
    midiQDrain(outgoingParamQueue, send, nullptr);
    flushParameterSends();
    win32SimMidiWaitIdle();
    const int m = sysexBuildParameter(expected, kGuiTestKnob.paramId, 107, value + 1);
    const auto stepped = win32SimMidiInstrument().log();
    ASSERT_EQ(stepped.size(), 1u);
    EXPECT_EQ(stepped[0].bytes, std::vector<uint8_t>(expected, expected + m));
}

}  // namespace
