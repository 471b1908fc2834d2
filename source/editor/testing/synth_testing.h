// Test-only: a synthesizer screen opened on the headless desktop with the pack the build
// made, on a virtual clock, and helpers that drive it as the window loop does.
#pragma once

#include "alist_doc.h"
#include "app_main.h"
#include "app_windows.h"
#include "link_glue.h"
#include "patch_file.h"
#include "synth_panels.h"
#include "synth_screen.h"
#include "user_settings.h"

#include "app_state.h"
#include "dl_context.h"
#include "link_manager.h"
#include "mem.h"
#include "os_system.h"
#include "os_window.h"
#include "param_model.h"
#include "queues.h"
#include "ruk_file.h"
#include "wem_button.h"
#include "wem_slider.h"
#include "wem_widget.h"

#include <win32_sim.h>

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

namespace synthtest {

// Runs a real synthesizer screen without a display, feeding it events the way the window loop does
// and reading back what it queued. SetUp puts the program's globals into a known start state and
// opens a window whose context the screen will draw in. A test then calls openScreen before the
// other helpers, since most of them go through the screen pointer, which is null until then. Input
// travels through onEvent, while results show in the two outgoing queues and in paramImageCurrent.
// TearDown takes everything down again so that the next test starts afresh.
class SynthScreen : public ::testing::Test {
protected:
    void SetUp() override {
        win32SimResetDesktop();
        win32SimUseVirtualClock(true, 1000);
        memLockCreate();
        ASSERT_EQ(appCreateQueues(), 0);
        sys = new CosSystemWin32;
        appSystem = sys;
        sys->init();
        rukFileNodes = {nullptr, nullptr};
        // Turns the build folder into a drive path with backslashes and a closing one, so
        // "/build/bin" gives "Z:\build\bin\". It has to be in baseFolder before appLoadResources
        // runs.
        std::u16string folder = u"Z:";
        for (const char* c = KZ_BIN_DIR; *c; ++c) folder += *c == '/' ? u'\\' : (char16_t)*c;
        folder += u'\\';
        wcscpy(baseFolder, folder.c_str());
        ASSERT_EQ(appLoadResources(), 0);
        memset(&userSettings, 0, sizeof userSettings);
        appFlags = kViewBalloons;  // as the editor starts, with the value balloons on
        alistContextReset();
        paramImageCurrent = paramImageDefault;
        for (int t = 0; t < 3; ++t)  // the editor's section switches start on
            cell(kCellLfoSw + t) = cell(kCellFilterSw + t) = cell(kCellAmpSw + t) = 1;
        // These are globals that outlive a test, so values left by the previous one would
        // otherwise show in this one.
        memset(paramSystemValues, 0, sizeof paramSystemValues);
        dumpRequestMs = 0;
        monoSwShadow = 0;
        tone1FilterModeShadow = 1;
        window = sys->createWindow(TEXT("synth"), 0, 0, kDesignWidth, kDesignHeight, 50, 50,
                                   kDesignWidth, kDesignHeight, 0, kContextDisplayList, 0, 0, 0, 0);
        ASSERT_NE(window, nullptr);
        window->makeCurrent();
    }
    void TearDown() override {
        // The screen goes first, while its window, the loaded files and the system object still
        // exist.
        delete screen;
        screen = nullptr;
        if (dlCurrentContext) osGDIEnd();
        if (sys->windowManager())
            for (CosWinI* w : sys->windowManager()->windows()) sys->destroyWindow(w);
        while (rukFileNodes.head) rukNodeFree((rukNode*)rukFileNodes.head, &rukFileNodes);
        sys->term();
        delete sys;
        appSystem = nullptr;
        appReleaseQueues();
        appFlags = 0;
        alistContextReset();
        win32SimResetDesktop();
        win32SimUseVirtualClock(false);
    }

    // A built screen; the balloon's quiet time after the start has passed.
    CwemUISynth* openScreen() {
        screen = static_cast<CwemUISynth*>(synthScreenNew());
        EXPECT_EQ(screen->open(), 1);
        // Passes the quiet time on the virtual clock; the tick lets the screen act on the new
        // time, and the drain discards what the start queued, so a test sees only its own output.
        Sleep(5000);
        tick();
        drain();
        return screen;
    }
    void ev(int id, int arg = 0) { screen->onEvent(id, arg, 0); }
    void tick() { ev(0); }
    void moveTo(int x, int y) {
        ev(kEvPointerX, x);
        ev(kEvPointerY, y);
    }
    // The argument replaces only the first button event's; a plain release at the same point
    // always follows.
    void press(int x, int y, int arg = kArgPress) {
        moveTo(x, y);
        ev(kEvLeftButton, arg);
        ev(kEvLeftButton, kArgRelease);
    }
    // Empties both queues the screen writes.
    void drain() {
        WemQueCmd c;
        while (wemQuePop(commandQueue, &c)) {}
        MidiQEntry e;
        while (midiQPop(outgoingParamQueue, &e)) {}
    }
    std::vector<WemQueCmd> commands() {
        std::vector<WemQueCmd> out;
        WemQueCmd c;
        while (wemQuePop(commandQueue, &c)) out.push_back(c);
        return out;
    }
    std::vector<MidiQEntry> sent() {
        std::vector<MidiQEntry> out;
        MidiQEntry e;
        while (midiQPop(outgoingParamQueue, &e)) out.push_back(e);
        return out;
    }
    void receive(int category, int id, int value, int send = 1) {
        midiQPush(incomingParamQueue, category, id, value, 0, send, 0);
    }
    // Releases a widget as the object manager does after the user changed it.
    void release(CwemUIObjBase* w, int value) {
        // A failed assertion leaves only this helper, not the test that called it.
        ASSERT_NE(w, nullptr);
        // The old value must be taken before the cell is overwritten, because the screen's handler
        // may compare the two.
        w->lastValue = w->readCell(0);
        w->writeCell(value);
        w->refresh();
        screen->onWidgetReleased(w);
    }
    int32_t& cell(int index) { return paramImageCurrent.cells[index]; }
    int32_t& toneCell(int tone, int offset) { return cell(toneBase(tone) + offset); }
    // A frame as its panel class; the test fails on a frame of another class.
    template <class T>
    T* frame(int kind) {
        T* f = dynamic_cast<T*>(screen->frames[kind]);
        // An ASSERT cannot be used in a function that returns a value, so after a mismatch the
        // caller still receives null.
        EXPECT_NE(f, nullptr) << kind;
        return f;
    }
    CwemUIObjBase* widget(int kind, int id) { return screen->frames[kind]->findObjByParam(id); }
    // Moves the thumb and refreshes it without calling onWidgetReleased.
    void setThumb(int kind, int value) {
        CwemUISlider2* t = screen->scrollBar(kind)->thumb();
        t->setValue(value);
        t->refresh();
    }
    bool hidden(int kind) { return (screen->frames[kind]->flags & kFrameHidden) != 0; }

    CosSystemWin32* sys = nullptr;
    CosWinWin32* window = nullptr;
    CwemUISynth* screen = nullptr;
};

}  // namespace synthtest
