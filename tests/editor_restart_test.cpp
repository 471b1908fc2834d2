// What the user set survives a restart: two editor sessions, one after the other, against
// one home folder. Each session is this program run again as a child, started as the editor
// starts, with the simulated instrument on its ports; the first ends by the exit command.
#include "alist_doc.h"
#include "alist_file.h"
#include "app_events.h"
#include "app_main.h"
#include "app_windows.h"
#include "link_glue.h"
#include "user_settings.h"

#include "mem.h"
#include "os_event.h"
#include "os_system.h"
#include "os_window.h"
#include "ruk_file.h"

#include "testing/editor_session_testing.h"

#include <gtest/gtest.h>
#include <win32_midi_sim.h>
#include <win32_sim.h>

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace {

using editor_testing::windowsPath;

HWND hwndOf(const AppWindowSlot& s) {
    return s.win ? static_cast<CosWinWin32*>(s.win->window)->hwnd : nullptr;
}

// The editor's start-up up to its main loop, on the virtual clock.
void startEditor() {
    win32SimUseVirtualClock(true, 50000);
    win32SimSetModulePath(windowsPath(KZ_BIN_DIR) + u"\\editor.exe");
    win32SimMidiInstrument();  // plugged in before the editor lists its ports, as in editorsim
    memLockCreate();
    ASSERT_EQ(appCreateQueues(), 0);
    appSetBaseFolder();
    ASSERT_EQ(appLoadResources(), 0);
    appInitSystem();
    userSettingsLoad();
    titleWindowOpen();
}

void passes(int n, uint64_t ms) {
    for (int i = 0; i < n; ++i) {
        win32SimMidiWaitIdle();
        appMainLoopPass();
        win32SimAdvanceMs(ms);
    }
}

// Connected, read the instrument and opened the action-list window.
void runUntilConnected() {
    // The title shows for eight seconds before the synthesizer window opens.
    for (int i = 0; i < 200 && !(appWindows.synth.win && appWindows.alist.win &&
                                 !(appFlags & kAppBulkTransfer));
         ++i)
        passes(1, 100);
    passes(5, 100);
    ASSERT_NE(appWindows.synth.win, nullptr);
    ASSERT_NE(appWindows.alist.win, nullptr);
    ASSERT_EQ(appFlags & kAppBulkTransfer, 0u);
}

std::string home() { return getenv("HOME"); }

// First session: the user moves and sizes the window, turns a view option off in the menu and
// loads an action list; the ports were found by the model's name.
void firstSession() {
    startEditor();
    runUntilConnected();
    EXPECT_EQ(std::u16string(userSettings.midiInName), u"KZ-03");
    EXPECT_EQ(std::u16string(userSettings.midiOutName), u"KZ-03");
    HWND synth = hwndOf(appWindows.synth);
    SetWindowPos(synth, nullptr, 130, 70, 900, 700, SWP_NOZORDER);
    ASSERT_TRUE(win32SimMenuCommand(synth, kMenuViewOption2));

    sAlist* doc = alistNew();
    alistNewGroup(doc, kCatCommon, 237, nullptr, nullptr);
    const std::u16string list = windowsPath(home() + "/kept.k3a");
    baseFolder[0] = 0;
    rukNode* node = rukNodeOpenFile(u"wb", list.c_str());
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(alistWriteFile(doc, rukNodeFile(node)), 0);
    rukNodeCloseFile(node);
    appSetBaseFolder();
    alistFree(doc);
    appQueueActionListLoad(list.c_str());
    passes(3, 100);
    ASSERT_EQ(std::u16string(userSettings.recentFiles[0]), list);

    RECT outer;
    GetWindowRect(synth, &outer);
    std::ofstream(home() + "/rect")
        << outer.left << ' ' << outer.top << ' ' << outer.right << ' ' << outer.bottom;
    if (::testing::Test::HasFailure()) _exit(1);
    ASSERT_TRUE(win32SimMenuCommand(synth, kMenuExit));
    passes(3, 100);  // the exit command ends the process
    _exit(3);
}

// Second session: everything is as the user left it.
void secondSession() {
    startEditor();
    EXPECT_EQ(userSettings.defaultPlacement, 0);
    EXPECT_EQ(appFlags & kAppViewOptions, kAppViewOptions & ~0x02u);
    EXPECT_EQ(std::u16string(userSettings.recentFiles[0]), windowsPath(home() + "/kept.k3a"));
    runUntilConnected();
    RECT was = {}, now = {};
    std::ifstream(home() + "/rect") >> was.left >> was.top >> was.right >> was.bottom;
    GetWindowRect(hwndOf(appWindows.synth), &now);
    EXPECT_EQ(now.left, 130);
    EXPECT_EQ(now.top, 70);
    EXPECT_EQ(std::make_pair(now.left, now.top), std::make_pair(was.left, was.top));
    EXPECT_EQ(std::make_pair(now.right, now.bottom), std::make_pair(was.right, was.bottom));
    EXPECT_EQ(std::u16string(currentMidiInName), u"KZ-03");
    std::u16string text;
    UINT flags = 0;
    ASSERT_TRUE(win32SimMenuItem(hwndOf(appWindows.synth), kMenuViewOption2, &text, &flags));
    EXPECT_EQ(flags & MF_CHECKED, 0u);
    ASSERT_TRUE(win32SimMenuItem(hwndOf(appWindows.synth), kMenuViewOption1, &text, &flags));
    EXPECT_EQ(flags & MF_CHECKED, (UINT)MF_CHECKED);
    _exit(::testing::Test::HasFailure() ? 1 : 0);
}

int runSession(const std::string& folder, int session) {
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("HOME", folder.c_str(), 1);
        setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
        setenv("KZ_WIN32_RUNTIME_DIR", folder.c_str(), 1);
        setenv("KZ_RESTART_SESSION", std::to_string(session).c_str(), 1);
        execl("/proc/self/exe", "editor_restart_test", "--gtest_filter=EditorRestart.*",
              (char*)nullptr);
        _exit(127);
    }
    int status = -1;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(EditorRestart, SettingsSurviveARestart) {
    if (const char* s = getenv("KZ_RESTART_SESSION")) {
        // A session is a child: whatever it found, it never goes on to start sessions itself.
        if (s[0] == '1')
            firstSession();
        else
            secondSession();
        _exit(::testing::Test::HasFailure() ? 1 : 4);
    }
    const char* t = getenv("KZ_TEST_TMP");
    const std::string folder = std::string(t ? t : "/tmp") + "/restart_" + std::to_string(getpid());
    system(("rm -rf '" + folder + "' && mkdir -p '" + folder + "'").c_str());
    EXPECT_EQ(runSession(folder, 1), 0) << "first session";
    EXPECT_EQ(runSession(folder, 2), 0) << "second session";
    system(("rm -rf '" + folder + "'").c_str());
}

}  // namespace
