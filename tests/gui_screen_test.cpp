// The test screen's widgets driven through the screen as a window loop would drive them:
// each one's click or drag becomes the tone 1 parameter change it edits.
#include "app_state.h"
#include "os_system.h"
#include "os_window.h"
#include "queues.h"
#include "gui_window_test_support.h"
#include "test_screen.h"

#include <win32_sim.h>
#include <win32_sim_desktop.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Drives a real test screen with pointer and button events at the widgets' published positions,
// then checks what comes out the other end. One test pops the outgoing queue after each gesture
// and compares the entry with the parameter image; the other draws the screen and samples the
// window's pixels. Both rely on the fixture for a new desktop, window, queues and parameter image.
class TestScreen : public ScreenWindowTest {
protected:
    void SetUp() override {
        freshDesktop();
        ASSERT_EQ(guiDemoLoadPack((LPCWSTR)simtest::zFolder(KZ_BIN_DIR).c_str()), 1);
        startSystem();
        // A fatal assertion inside the helper only returns from the helper, so this wrapper is
        // what stops the set-up when no window was made.
        ASSERT_NO_FATAL_FAILURE(openScreenWindow());
        // The image is a global that outlives a test, and the expected values below count from a
        // fresh one.
        paramImageCurrent = ParamImage{};
        ASSERT_EQ(screen.open(), 1);
    }
    // The screen closes first, because the helper then deletes the queues its widgets send into
    // and destroys the window.
    void TearDown() override {
        screen.close();
        closeScreenWindow();
    }
    void to(float x, float y) {
        screen.onEvent(kEvPointerX, (int)x, 0);
        screen.onEvent(kEvPointerY, (int)y, 0);
    }
    // The button events carry no position, so the pointer has to be moved before the press.
    void click(float x, float y) {
        to(x, y);
        screen.onEvent(kEvLeftButton, kArgPress, 0);
        screen.onEvent(kEvLeftButton, kArgRelease, 0);
    }
};

// The cases share one screen and build on each other: spin up takes 275 to 1, and spin down brings
// it back to 0.
TEST_F(TestScreen, EachWidgetSendsItsParameter) {
    struct Case {
        const char* widget;
        std::function<void()> act;
        int paramId, value;
    } cases[] = {
        {"button", [&] { click(kGuiTestButton.x, kGuiTestButton.y); }, 292, 1},
        {"radio", [&] { click(kGuiTestRadio.x, kGuiTestRadio.y); }, 263, 1},
        {"spin up", [&] { click(kGuiTestSpin.x, kGuiTestSpin.y); }, 275, 1},
        {"spin down", [&] { click(kGuiTestSpin.x, kGuiTestSpin.y + 40); }, 275, 0},
        {"group", [&] { click(kGuiTestGroup.x, kGuiTestGroup.y + 70); }, 264, 2},
        {"fader",
         [&] {
             to(kGuiTestFader.x, kGuiTestFader.y - 34);
             screen.onEvent(kEvLeftButton, kArgPress, 0);
             screen.onEvent(kEvLeftButton, kArgRelease, 0);
             screen.onEvent(kEvLeftButton, kArgPress, 0);  // on the thumb now: no change
             screen.onEvent(kEvLeftButton, kArgRelease, 0);
             click(30, 800);  // a press elsewhere lets it go
         },
         282, 62},
        {"list",
         [&] {
             // The first click opens the list and the second picks a row; with one message allowed
             // for the whole case, opening must send nothing.
             click(kGuiTestList.x, kGuiTestList.y);
             to(kGuiTestList.x - 13, kGuiTestList.y + 35);  // row 2 of the open list
             click(kGuiTestList.x - 13, kGuiTestList.y + 35);
         },
         272, 2},
    };
    for (Case& c : cases) {
        c.act();
        // Emptying the queue after each case keeps its messages out of the next count. The
        // assertion on the size also guards the sent[0] reads.
        std::vector<MidiQEntry> sent;
        MidiQEntry e;
        while (midiQPop(outgoingParamQueue, &e)) sent.push_back(e);
        ASSERT_EQ(sent.size(), 1u) << c.widget << " sent " << sent.size() << ", last "
                                   << (sent.empty() ? 0 : sent.back().paramId) << "="
                                   << (sent.empty() ? 0 : sent.back().value);
        EXPECT_EQ(sent[0].category, 107) << c.widget;
        EXPECT_EQ(sent[0].paramId, c.paramId) << c.widget;
        EXPECT_EQ(sent[0].value, c.value) << c.widget;
        EXPECT_EQ(paramImageCurrent.cells[toneBase(0) + toneCellOffset(c.paramId)], c.value)
            << c.widget;
        EXPECT_EQ(screen.objMng->count, 0) << c.widget;  // every capture ended
    }
}

TEST_F(TestScreen, DrawsThePicturesAndTexts) {
    screen.draw();
    window->swapBuffers();
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(win32SimWindowPixels(window->hwnd, &px, &w, &h));
    ASSERT_EQ(w, kDesignWidth);
    // Pixels are stored row by row, so (x, y) is at y * w + x. This spot must stay free of
    // widgets, as it stands for the background.
    const uint32_t back = px[(size_t)400 * w + 400];
    auto differs = [&](float x, float y) { return px[(size_t)y * w + (size_t)x] != back; };
    EXPECT_TRUE(differs(kGuiTestKnob.x, kGuiTestKnob.y));
    EXPECT_TRUE(differs(kGuiTestList.x, kGuiTestList.y));
    EXPECT_TRUE(differs(kGuiTestPlate.x, kGuiTestPlate.y));
    int texts = 0;  // the caption above the radio, in the bitmap font
    for (int y = (int)kGuiTestRadio.y - 50; y < kGuiTestRadio.y - 38; ++y)
        for (int x = (int)kGuiTestRadio.x - 20; x < kGuiTestRadio.x + 20; ++x)
            texts += differs((float)x, (float)y);
    EXPECT_GT(texts, 0);
    // The scroll bar is 10 pixels wide with its thumb on it, at the top of its travel.
    const float top = kGuiTestScroll.y - kGuiTestScrollShown / 2;
    // Samples the centre line every 4 pixels, 2 in from either end. A bar 10 wide reaches 5 from
    // its centre, so 8 to each side must be background.
    for (float y = top + 2; y < top + kGuiTestScrollShown - 2; y += 4) {
        EXPECT_TRUE(differs(kGuiTestScroll.x, y)) << y;
        EXPECT_FALSE(differs(kGuiTestScroll.x - 8, y)) << y;
        EXPECT_FALSE(differs(kGuiTestScroll.x + 8, y)) << y;
    }
    const uint32_t thumb = px[(size_t)(top + 15) * w + (size_t)kGuiTestScroll.x];
    const uint32_t trough = px[(size_t)(top + 100) * w + (size_t)kGuiTestScroll.x];
    // Only the lowest colour byte is compared: with a trough of 0x20 the thumb must exceed 0x60.
    EXPECT_GT(thumb & 0xFF, (trough & 0xFF) + 0x40) << "a light thumb over a dark trough";
}

}  // namespace
