// The test screen's widgets driven through the screen as a window loop would drive them:
// each one's click or drag becomes the tone 1 parameter change it edits.
#include "app_state.h"
#include "os_system.h"
#include "os_window.h"
#include "queues.h"
#include "test_screen.h"

#include <win32_sim.h>
#include <win32_sim_desktop.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

std::u16string zPath(const std::string& folder) {
    std::u16string out = u"Z:";
    for (char c : folder) out.push_back(c == '/' ? u'\\' : (char16_t)(unsigned char)c);
    if (out.back() != u'\\') out.push_back(u'\\');
    return out;
}

class TestScreen : public testing::Test {
protected:
    void SetUp() override {
        win32SimResetDesktop();
        win32SimUseVirtualClock(true, 1000);
        ASSERT_EQ(guiDemoLoadPack((LPCWSTR)zPath(KZ_BIN_DIR).c_str()), 1);
        system.init();
        appSystem = &system;
        window =
            system.createWindow(TEXT("gui"), 0, 0, kDesignWidth, kDesignHeight, 0, 0, kDesignWidth,
                                kDesignHeight, 0, kContextDisplayList, 0, 0, 0, 0);
        ASSERT_NE(window, nullptr);
        window->makeCurrent();
        commandQueue = new WemQue();
        outgoingParamQueue = new midiQ();
        paramImageCurrent = ParamImage{};
        ASSERT_EQ(screen.open(), 1);
    }
    void TearDown() override {
        screen.close();
        delete commandQueue;
        delete outgoingParamQueue;
        commandQueue = nullptr;
        outgoingParamQueue = nullptr;
        system.destroyWindow(window);
        system.term();
        appSystem = nullptr;
        win32SimResetDesktop();
        win32SimUseVirtualClock(false);
    }
    void to(float x, float y) {
        screen.onEvent(kEvPointerX, (int)x, 0);
        screen.onEvent(kEvPointerY, (int)y, 0);
    }
    void click(float x, float y) {
        to(x, y);
        screen.onEvent(kEvLeftButton, kArgPress, 0);
        screen.onEvent(kEvLeftButton, kArgRelease, 0);
    }
    CosSystemWin32 system;
    CosWinWin32* window = nullptr;
    CwemUIGuiTest screen;
};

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
             click(kGuiTestList.x, kGuiTestList.y);
             to(kGuiTestList.x - 13, kGuiTestList.y + 35);  // row 2 of the open list
             click(kGuiTestList.x - 13, kGuiTestList.y + 35);
         },
         272, 2},
    };
    for (Case& c : cases) {
        c.act();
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
    const uint32_t back = px[(size_t)400 * w + 400];
    auto differs = [&](float x, float y) { return px[(size_t)y * w + (size_t)x] != back; };
    EXPECT_TRUE(differs(kGuiTestKnob.x, kGuiTestKnob.y));
    EXPECT_TRUE(differs(kGuiTestList.x, kGuiTestList.y));
    EXPECT_TRUE(differs(kGuiTestPlate.x, kGuiTestPlate.y));
    int texts = 0;  // the caption above the radio, in the bitmap font
    for (int x = (int)kGuiTestRadio.x - 20; x < kGuiTestRadio.x + 20; ++x)
        texts += differs((float)x, kGuiTestRadio.y - 34);
    EXPECT_GT(texts, 0);
}

}  // namespace
