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

#include <gtest/gtest.h>
#include <win32_sim.h>

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace smalltest {

inline std::u16string windowsPath(const std::string& host) {
    std::u16string w = u"Z:";
    for (char c : host) w += c == '/' ? u'\\' : (char16_t)c;
    return w;
}

// Stands for the synthesizer screen: what the small screens ask of it shows in its
// pending action.
struct SynthStandIn : CwemUI {};

class SmallScreens : public ::testing::Test {
protected:
    void SetUp() override {
        const char* t = getenv("KZ_TEST_TMP");
        host = std::string(t ? t : "/tmp") + "/small_" + std::to_string(getpid());
        system(("rm -rf '" + host + "' && mkdir -p '" + host + "'").c_str());
        win32SimResetDesktop();
        win32SimUseVirtualClock(true, 100000);
        memLockCreate();
        ASSERT_EQ(appCreateQueues(), 0);
        rukFileNodes = {nullptr, nullptr};
        wcscpy(baseFolder, (windowsPath(KZ_BIN_DIR) + u"\\").c_str());
        ASSERT_EQ(appLoadResources(), 0);
        sys = new CosSystemWin32;
        appSystem = sys;
        sys->init();
        consumer = new CosEventConsumerWin32(appOnSystemEvent, nullptr);
        sys->addEventConsumer(consumer);
        memset(&userSettings, 0, sizeof userSettings);
        userSettings.defaultPlacement = 1;
        appFlags = 0x0F;
        synthWindowOpen();
        ASSERT_NE(appWindows.synth.win, nullptr);
        synth = new SynthStandIn;
        appWindows.synth.screen = synth;
    }
    void TearDown() override {
        appWindowsReset();
        while (rukFileNodes.head) rukNodeFree((rukNode*)rukFileNodes.head, &rukFileNodes);
        sys->term();
        delete sys;
        delete consumer;
        appSystem = nullptr;
        appReleaseQueues();
        appFlags = 0;
        memset(&userSettings, 0, sizeof userSettings);
        win32SimResetDesktop();
        win32SimUseVirtualClock(false);
        system(("rm -rf '" + host + "'").c_str());
    }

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

    std::string host;
    CosSystemWin32* sys = nullptr;
    CosEventConsumerWin32* consumer = nullptr;
    SynthStandIn* synth = nullptr;
};

}  // namespace smalltest
