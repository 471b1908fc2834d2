// The wave viewer as its own process on the headless desktop this test shares with it: a
// second start ends at once, and the editor's command 11 starts it from the program folder
// and, run again, closes it.
#include "app_dispatch.h"
#include "app_main.h"
#include "wave_services.h"

#include "mem.h"
#include "os_system.h"
#include "queues.h"

#include <gtest/gtest.h>
#include <win32_sim.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

const char kViewer[] = KZ_BIN_DIR "/ORVA WAVE VIEWER.exe";

std::u16string windowsPath(const std::string& host) {
    std::u16string w = u"Z:";
    for (char c : host) w += c == '/' ? u'\\' : (char16_t)c;
    return w;
}

class WaveViewerProcess : public ::testing::Test {
protected:
    // One home, runtime folder and desktop for this program and every viewer it starts;
    // set before the stand-in first looks at them.
    static void SetUpTestSuite() {
        char dir[] = "/tmp/kz-wave-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        home() = dir;
        setenv("HOME", dir, 1);
        setenv("XDG_DATA_HOME", (home() + "/data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home() + "/config").c_str(), 1);
        setenv("KZ_WIN32_RUNTIME_DIR", dir, 1);
        setenv("KZ_WIN32_HEADLESS", "1", 1);
        unsetenv("KZ_WIN32_PNG_DIR");
        unsetenv("DISPLAY");
    }
    static void TearDownTestSuite() { (void)system(("rm -rf '" + home() + "'").c_str()); }
    static std::string& home() {
        static std::string h;
        return h;
    }
    void TearDown() override {
        for (pid_t p : started_) {
            kill(p, SIGKILL);
            waitpid(p, nullptr, 0);
        }
        if (HWND h = viewerWindow()) PostMessageW(h, WM_CLOSE, 0, 0);
        eventually([] { return !viewerWindow(); });
    }

    pid_t startViewer() {
        const pid_t pid = fork();
        if (pid == 0) {
            execl(kViewer, kViewer, (char*)nullptr);
            _exit(127);
        }
        started_.push_back(pid);
        return pid;
    }
    // The exit status, or -1 while it still runs after the wait.
    int waitExit(pid_t pid, std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        do {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                std::erase(started_, pid);
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(10ms);
        } while (std::chrono::steady_clock::now() < end);
        return -1;
    }
    static HWND viewerWindow() { return FindWindowW(u"WindowClass3", u"ORVA WAVE VIEWER"); }
    static bool eventually(const std::function<bool()>& done) {
        for (int i = 0; i < 1000; ++i) {
            MSG m;
            while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
            if (done()) return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    std::vector<pid_t> started_;
};

TEST_F(WaveViewerProcess, ASecondViewerEndsAtOnce) {
    const pid_t first = startViewer();
    ASSERT_TRUE(eventually([] { return viewerWindow() != nullptr; }));
    const pid_t second = startViewer();
    EXPECT_EQ(waitExit(second, 5000ms), 0);
    EXPECT_EQ(waitExit(first, 200ms), -1) << "the first viewer runs on";
    ASSERT_TRUE(PostMessageW(viewerWindow(), WM_CLOSE, 0, 0));
    EXPECT_EQ(waitExit(first, 5000ms), 0);
    EXPECT_TRUE(eventually([] { return !viewerWindow(); }));
}

TEST_F(WaveViewerProcess, TheEditorsCommandStartsTheViewerFromItsFolderAndClosesIt) {
    // The editor's side in this process, as if it were the editor of the program folder.
    memLockCreate();
    ASSERT_EQ(appCreateQueues(), 0);
    CosSystemWin32* sys = new CosSystemWin32;
    appSystem = sys;
    sys->init();
    win32SimSetModulePath(windowsPath(KZ_BIN_DIR "/editor"));

    wemQuePush(commandQueue, 11, 0, 0);
    appDispatchCommands();
    EXPECT_TRUE(eventually([] { return viewerWindow() != nullptr; })) << "the viewer did not start";
    EXPECT_EQ(waveViewerIsOpen(), 1);

    wemQuePush(commandQueue, 11, 0, 0);
    appDispatchCommands();
    EXPECT_TRUE(eventually([] { return !viewerWindow(); })) << "the viewer did not close";

    win32SimSetModulePath(u"");
    sys->term();
    delete sys;
    appSystem = nullptr;
    appReleaseQueues();
}

}  // namespace
