// A session for the single-frame screens' tests: the built pack loaded, the OS system
// object on the virtual clock, the synthesizer window open (its OS fonts make the setting
// panel's text) and input fed through the windows' own queues and loops.
#pragma once

#include "app_events.h"
#include "app_main.h"
#include "app_windows.h"
#include "user_settings.h"

#include "link_manager.h"
#include "mem.h"
#include "os_event.h"
#include "os_system.h"
#include "os_window.h"
#include "queues.h"
#include "ruk_file.h"
#include "wem_screen.h"

#include "testing/editor_session_testing.h"

#include <gtest/gtest.h>
#include <win32_sim.h>

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace smalltest {

using editor_testing::windowsPath;

// Stands for the synthesizer screen: what the small screens ask of it shows in its
// pending action.
struct SynthStandIn : CwemUI {};

class SmallScreens : public editor_testing::EditorSession {
protected:
    void SetUp() override {
        makeTempFolder("small");
        ASSERT_NO_FATAL_FAILURE(openSession(KZ_BIN_DIR));
        appFlags = 0x0F;
        synthWindowOpen();
        ASSERT_NE(appWindows.synth.win, nullptr);
        synth = new SynthStandIn;
        appWindows.synth.screen = synth;
    }
    void TearDown() override { closeSession(); }

    // Queues events for a window and runs its loop once.
    struct Ev {
        uint16_t id, arg;
    };
    void feed(AppWindowSlot& s, void (*loop)(), std::initializer_list<Ev> events) {
        for (const Ev& e : events) evQuePush(s.queue, e.id, e.arg, 0);
        loop();
    }
    static std::vector<Ev> clickAt(int x, int y) {
        return {{kWinEvCursorX, (uint16_t)x},
                {kWinEvCursorY, (uint16_t)y},
                {kWinEvLeft, 1},
                {kWinEvLeft, 0}};
    }
    void click(AppWindowSlot& s, void (*loop)(), int x, int y) {
        for (const Ev& e : clickAt(x, y)) evQuePush(s.queue, e.id, e.arg, 0);
        loop();
    }
    HWND hwnd(const AppWindowSlot& s) const {
        return static_cast<CosWinWin32*>(s.win->window)->hwnd;
    }
    // How many colours the window shows: a screen of pictures shows many.
    size_t colours(const AppWindowSlot& s) {
        std::vector<uint32_t> px;
        int w = 0, h = 0;
        if (!win32SimWindowPixels(hwnd(s), &px, &w, &h)) return 0;
        std::vector<uint32_t> seen;
        for (uint32_t p : px) {
            bool known = false;
            for (uint32_t q : seen) known = known || q == (p & 0xFFFFFF);
            if (!known) seen.push_back(p & 0xFFFFFF);
            if (seen.size() > 64) break;
        }
        return seen.size();
    }
    uint32_t pixel(const AppWindowSlot& s, int x, int y) {
        std::vector<uint32_t> px;
        int w = 0, h = 0;
        if (!win32SimWindowPixels(hwnd(s), &px, &w, &h) || x >= w || y >= h) return 0xDEADBEEF;
        return px[(size_t)y * w + x] & 0xFFFFFF;
    }
    std::vector<MidiQEntry> sent() {
        std::vector<MidiQEntry> out;
        MidiQEntry e;
        while (midiQPop(outgoingParamQueue, &e)) out.push_back(e);
        return out;
    }

    SynthStandIn* synth = nullptr;
};

}  // namespace smalltest
