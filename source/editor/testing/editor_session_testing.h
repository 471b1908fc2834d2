// What the editor's tests share to run a session in the test process: a scratch folder,
// the queues and the OS system object on the virtual clock of the headless desktop, the
// built pack or a string table of numbered texts, and the link's answers handed out.
#pragma once

#include "alist_doc.h"
#include "app_events.h"
#include "app_main.h"
#include "app_windows.h"
#include "link_glue.h"
#include "user_settings.h"

#include "lang_strings.h"
#include "mem.h"
#include "os_event.h"
#include "os_system.h"
#include "os_window.h"
#include "queues.h"
#include "ruk_file.h"
#include "zan_array.h"

#include <gtest/gtest.h>
#include <win32_midi_sim.h>
#include <win32_sim.h>

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace editor_testing {

// A host folder as the stand-in's Windows path of it ("Z:\...").
inline std::u16string windowsPath(const std::string& host) {
    std::u16string w = u"Z:";
    for (char c : host) w += c == '/' ? u'\\' : (char16_t)c;
    return w;
}

// The simulated instrument as a fresh one: factory memory, nothing logged, connected and
// answering every message whole and well.
inline void resetInstrument() {
    KzSimInstrument& s = win32SimMidiInstrument();
    s.resetMemory();
    s.clearLog();
    s.setConnected(1);
    s.setNoAnswer(false);
    s.setSplitBlocks(false);
    s.setBadChecksum(false);
}

// Hands out everything the instrument has answered, and the answers to that.
inline void pumpLink() {
    for (;;) {
        win32SimMidiWaitIdle();
        CtavDeviceMgr* mgr = tavSystem ? tavSystem->deviceMgr : nullptr;
        if (!mgr || mgr->waiting() == 0) return;
        dispatchAllPackets();
    }
}

// The editor's state for one test: open with openSession() from SetUp (under
// ASSERT_NO_FATAL_FAILURE), close with closeSession() from TearDown.
class EditorSession : public ::testing::Test {
protected:
    // A scratch folder of the test's own under KZ_TEST_TMP, emptied now and removed when the
    // session closes.
    void makeTempFolder(const std::string& name) {
        const char* t = getenv("KZ_TEST_TMP");
        host = std::string(t ? t : "/tmp") + "/" + name + "_" + std::to_string(getpid());
        system(("rm -rf '" + host + "' && mkdir -p '" + host + "'").c_str());
    }
    // A string table whose record n reads "s<n>", so that every text tells which it is.
    void useNumberedStrings() {
        strings.assign(70 * kZanRecordBytes, 0);
        for (int n = 0; n < 70; ++n) {
            const std::string text = "s" + std::to_string(n);
            for (size_t i = 0; i < text.size(); ++i) strings[n * kZanRecordBytes + 2 * i] = text[i];
        }
        appStringTable = strings.data();
        appStringCount = 70;
    }
    // The queues, the pack and string tables the build laid out in `packFolder` (none when
    // null), the OS system object with the editor's event consumer, and user settings and
    // flags as on a first start.
    void openSession(const char* packFolder = nullptr) {
        win32SimResetDesktop();
        win32SimUseVirtualClock(true, 100000);
        memLockCreate();
        ASSERT_EQ(appCreateQueues(), 0);
        rukFileNodes = {nullptr, nullptr};
        if (packFolder) {
            wcscpy(baseFolder, (windowsPath(packFolder) + u"\\").c_str());
            ASSERT_EQ(appLoadResources(), 0);
        }
        sys = new CosSystemWin32;
        appSystem = sys;
        sys->init();
        consumer = new CosEventConsumerWin32(appOnSystemEvent, nullptr);
        sys->addEventConsumer(consumer);
        memset(&userSettings, 0, sizeof userSettings);
        userSettings.defaultPlacement = 1;
        appFlags = 0;
    }
    // Everything openSession and the test opened, in the order the editor's shutdown takes.
    void closeSession() {
        appWindowsReset();
        alistContextReset();
        while (rukFileNodes.head) rukNodeFree((rukNode*)rukFileNodes.head, &rukFileNodes);
        if (sys) sys->term();
        delete sys;
        delete consumer;
        sys = nullptr;
        consumer = nullptr;
        appSystem = nullptr;
        appReleaseQueues();
        appStringTable = nullptr;
        appStringCount = 0;
        appFlags = 0;
        memset(&userSettings, 0, sizeof userSettings);
        win32SimResetDesktop();
        win32SimUseVirtualClock(false);
        if (!host.empty()) system(("rm -rf '" + host + "'").c_str());
    }

    static KzSimInstrument& sim() { return win32SimMidiInstrument(); }
    static HWND hwndOf(const AppWindowSlot& s) {
        return s.win ? static_cast<CosWinWin32*>(s.win->window)->hwnd : nullptr;
    }

    std::string host;              // the scratch folder, empty without one
    std::vector<uint8_t> strings;  // the numbered string table
    CosSystemWin32* sys = nullptr;
    CosEventConsumerWin32* consumer = nullptr;
};

}  // namespace editor_testing
