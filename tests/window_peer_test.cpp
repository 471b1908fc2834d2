// Windows of several programs: a window of another process is found by class and title,
// read, shown, brought forward and posted to, on the headless desktop (through the runtime
// folder) and on X11 (through the display); the wave viewer's class alone is not trusted;
// a second editor brings the first forward.
#include <windows.h>
#include <win32_sim.h>

#include "wave_services.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

enum class Desktop { Headless, X11 };

class WindowPeerTest : public ::testing::TestWithParam<Desktop> {
protected:
    void SetUp() override {
        char dir[] = "/tmp/kz-peer-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        runtimeDir_ = dir;
        // Before the stand-in's first look at either: both programs share this desktop.
        setenv("KZ_WIN32_RUNTIME_DIR", runtimeDir_.c_str(), 1);
        if (GetParam() == Desktop::X11) {
            const char* display = getenv("DISPLAY");
            if (!display || !*display) GTEST_SKIP() << "no display";
            setenv("KZ_WIN32_X11", "1", 1);
            if (!win32SimX11Active()) GTEST_SKIP() << "the display does not take the desktop";
        } else {
            setenv("KZ_WIN32_HEADLESS", "1", 1);
        }
        // Names of this run only: the display is shared with other tests.
        suffix_ = std::to_string(getpid());
    }
    void TearDown() override {
        for (Peer& p : peers_)
            if (p.pid > 0) {
                kill(p.pid, SIGKILL);
                waitpid(p.pid, nullptr, 0);
            }
        for (Peer& p : peers_)
            if (p.out >= 0) close(p.out);
        std::string cmd = "rm -rf '" + runtimeDir_ + "'";
        (void)system(cmd.c_str());
    }

    struct Peer {
        pid_t pid = -1;
        int out = -1;
        std::string buffered;
    };

    // Starts a program with the given arguments; its standard output comes back to us.
    Peer& start(const char* path, std::vector<std::string> args) {
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        Peer p;
        p.pid = fork();
        if (p.pid == 0) {
            dup2(fds[1], 1);
            close(fds[0]);
            close(fds[1]);
            std::vector<char*> argv{const_cast<char*>(path)};
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(path, argv.data());
            _exit(127);
        }
        close(fds[1]);
        p.out = fds[0];
        peers_.push_back(p);
        return peers_.back();
    }

    Peer& startPeer(const std::string& cls, const std::string& title,
                    std::vector<std::string> more = {}) {
        std::vector<std::string> args{cls, title};
        args.insert(args.end(), more.begin(), more.end());
        Peer& p = start(KZ_PEER_PATH, args);
        EXPECT_EQ(line(p), "ready");
        return p;
    }

    // The program's next line of output; empty when none comes within the time.
    static std::string line(Peer& p, std::chrono::milliseconds limit = 10000ms) {
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            const size_t nl = p.buffered.find('\n');
            if (nl != std::string::npos) {
                std::string l = p.buffered.substr(0, nl);
                p.buffered.erase(0, nl + 1);
                return l;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left <= 0ms) return "";
            pollfd f = {p.out, POLLIN, 0};
            if (poll(&f, 1, static_cast<int>(left.count())) <= 0) return "";
            char chunk[256];
            const ssize_t n = read(p.out, chunk, sizeof chunk);
            if (n <= 0) return "";
            p.buffered.append(chunk, static_cast<size_t>(n));
        }
    }

    // The exit status, or -1 while the program still runs after the wait.
    static int waitExit(Peer& p, std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        do {
            int status = 0;
            if (waitpid(p.pid, &status, WNOHANG) == p.pid) {
                p.pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(10ms);
        } while (std::chrono::steady_clock::now() < end);
        return -1;
    }

    static bool eventually(const std::function<bool()>& done) {
        for (int i = 0; i < 1000; ++i) {
            MSG m;
            while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
            if (done()) return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    std::u16string wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

    std::string runtimeDir_;
    std::string suffix_;
    std::deque<Peer> peers_;  // references to its entries stay good
};

TEST_P(WindowPeerTest, AWindowOfAnotherProcessIsFoundReadShownAndPostedTo) {
    const std::string cls = "KzPeer" + suffix_;
    Peer& peer = startPeer(cls, "Peer window", {"minimized"});
    const std::u16string wcls = wide(cls);

    HWND h = nullptr;
    ASSERT_TRUE(eventually([&] { return (h = FindWindowW(wcls.c_str(), nullptr)) != nullptr; }));
    // One handle for the window however it is found, without case, and none for a wrong title.
    EXPECT_EQ(FindWindowW(nullptr, u"PEER WINDOW"), h);
    EXPECT_EQ(FindWindowW(wcls.c_str(), u"Peer window"), h);
    EXPECT_EQ(FindWindowW(wcls.c_str(), u"Another"), nullptr);
    EXPECT_TRUE(IsWindow(h));
    WCHAR text[64];
    EXPECT_EQ(GetWindowTextW(h, text, 64), 11);
    EXPECT_EQ(std::u16string(text), u"Peer window");
    EXPECT_EQ(GetWindowTextW(h, text, 5), 4);  // cut to the buffer, terminated
    EXPECT_EQ(std::u16string(text), u"Peer");
    EXPECT_EQ(GetWindowTextLengthW(h), 11);
    EXPECT_TRUE(IsIconic(h));
    // EnumWindows reaches it too, after the windows of this process.
    std::vector<HWND> listed;
    EnumWindows(
        [](HWND w, LPARAM p) {
            reinterpret_cast<std::vector<HWND>*>(p)->push_back(w);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&listed));
    EXPECT_NE(std::find(listed.begin(), listed.end(), h), listed.end());

    // What only its own process may do is refused as the platform refuses it.
    EXPECT_FALSE(DestroyWindow(h));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    EXPECT_EQ(SetWindowLongPtrW(h, GWLP_WNDPROC, 0x1234), 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    static WCHAR name[] = TEXT("x");
    EXPECT_FALSE(PostMessageW(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name)));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_MESSAGE_SYNC_ONLY);
    EXPECT_FALSE(ShowWindow(h, 99));

    EXPECT_TRUE(ShowWindow(h, SW_RESTORE));  // it was shown (minimized)
    EXPECT_TRUE(SetForegroundWindow(h));
    EXPECT_TRUE(eventually([&] { return !IsIconic(h); }));
    EXPECT_TRUE(IsWindowVisible(h));
    EXPECT_TRUE(PostMessageW(h, WM_USER + 5, 42, -7));
    EXPECT_TRUE(PostMessageW(h, WM_CLOSE, 0, 0));
    EXPECT_EQ(line(peer), "visible=1 iconic=0 foreground=1 user=42,-7");
    EXPECT_EQ(waitExit(peer, 5000ms), 0);

    // Gone with its process: the handle names nothing, nothing more is found.
    EXPECT_TRUE(eventually([&] { return !IsWindow(h); }));
    EXPECT_EQ(GetWindowTextW(h, text, 64), 0);
    EXPECT_FALSE(PostMessageW(h, WM_CLOSE, 0, 0));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_EQ(FindWindowW(wcls.c_str(), nullptr), nullptr);
}

TEST_P(WindowPeerTest, AProcessThatDiedLeavesNoWindowBehind) {
    const std::string cls = "KzGone" + suffix_;
    Peer& peer = startPeer(cls, "Gone");
    const std::u16string wcls = wide(cls);
    HWND h = nullptr;
    ASSERT_TRUE(eventually([&] { return (h = FindWindowW(wcls.c_str(), nullptr)) != nullptr; }));
    kill(peer.pid, SIGKILL);
    waitExit(peer, 5000ms);
    // The display server tears a killed client's windows down on its own time.
    EXPECT_TRUE(eventually([&] { return FindWindowW(wcls.c_str(), nullptr) == nullptr; }));
    EXPECT_TRUE(eventually([&] { return !IsWindow(h); }));
    EXPECT_FALSE(SetForegroundWindow(h));
}

TEST_P(WindowPeerTest, TheWaveViewerIsKnownByItsTitleAsWellAsItsClass) {
    // Another program's window of the viewer's class is neither the viewer nor closed.
    Peer& impostor = startPeer("WindowClass3", "Not the viewer " + suffix_);
    ASSERT_TRUE(eventually([&] { return FindWindowW(u"WindowClass3", nullptr) != nullptr; }));
    EXPECT_EQ(waveViewerIsOpen(), 0);
    EXPECT_FALSE(waveViewerClose());

    Peer& viewer = startPeer("WindowClass3", "ORVA WAVE VIEWER");
    ASSERT_TRUE(eventually([] { return waveViewerIsOpen() == 1; }));
    EXPECT_TRUE(waveViewerClose());
    EXPECT_NE(line(viewer), "");
    EXPECT_EQ(waitExit(viewer, 5000ms), 0);
    EXPECT_EQ(waitExit(impostor, 200ms), -1) << "the other program's window was closed";
}

TEST_P(WindowPeerTest, ASecondEditorBringsTheRunningOneForwardAndEnds) {
    // The running editor: its mutex and its synthesizer window, minimized, titled with a patch.
    Peer& first = startPeer("WindowClass2", "ORVA SYNTHESIZER TIMBRELUX - demo.k3e",
                            {"minimized", "mutex", "ORVA"});
    HWND h = nullptr;
    ASSERT_TRUE(eventually([&] { return (h = FindWindowW(u"WindowClass2", nullptr)) != nullptr; }));
    Peer& second = start(KZ_EDITOR_PATH, {});
    EXPECT_EQ(waitExit(second, 10000ms), 0);
    EXPECT_TRUE(eventually([&] { return !IsIconic(h); }));
    EXPECT_TRUE(PostMessageW(h, WM_CLOSE, 0, 0));
    EXPECT_EQ(line(first), "visible=1 iconic=0 foreground=1 user=none:0,0");
}

INSTANTIATE_TEST_SUITE_P(Desktops, WindowPeerTest,
                         ::testing::Values(Desktop::Headless, Desktop::X11), [](const auto& info) {
                             return info.param == Desktop::Headless ? "Headless" : "X11";
                         });

}  // namespace
