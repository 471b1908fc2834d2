/*
 * Checks the pane's two channels: the FIFO exchange with a settings server and the push into the
 * kernel extension. A fake server on its own thread plays the first, simulated units the second,
 * and each test gets a fresh folder so that its FIFOs do not meet those of another. The unit tests
 * let the manager find units by scan or by notification and then read back what the extension
 * holds. Mind the field order: the wire struct has timing before margin, the panel's struct margin
 * before timing.
 */
#include <applescript_sim.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "prefpane_fifo.h"
#include "prefpane_kext.h"
#include "prefpane_kext_rig.h"
#include "prefpane_test_support.h"
#include "iokitlib_sim.h"

namespace fs = std::filesystem;

namespace {
// A settings server on the FIFO in `dir`: stores what is set, answers gets with what it holds.
class FakeServer {
public:
    explicit FakeServer(const std::string& path) : path_(path) {
        unlink(path.c_str());
        mkfifo(path.c_str(), 0600);
        // A non-blocking open of the read end succeeds without a writer; a blocking one would hang
        // the constructor.
        fd_ = open(path.c_str(), O_RDONLY | O_NONBLOCK);
        thread_ = std::thread([this] { loop(); });
    }
    ~FakeServer() {
        // An idle loop looks at the flag about every 10 ms, and it must have ended before its
        // descriptor is closed.
        stop_ = true;
        thread_.join();
        close(fd_);
        unlink(path_.c_str());
    }
    std::mutex m;
    CDataParam_KXUSB011EPP stored = {4, 0, 2, 0, {0, 0}};
    bool overrideReply = false;
    CDataParam_KXUSB011EPP reply = {};
    int32_t replyCommand = 0;  // 0: the request's
    int requests = 0;

private:
    // A read may bring part of a message, so bytes gather in req until all 276 are there. The
    // answer starts as a copy of the request, which echoes its command unless replyCommand
    // replaces it.
    void loop() {
        CCParam_KXUSB011EPP req;
        size_t have = 0;
        while (!stop_) {
            pollfd p = {fd_, POLLIN, 0};
            if (poll(&p, 1, 10) <= 0) continue;
            const ssize_t n = read(fd_, reinterpret_cast<char*>(&req) + have, sizeof(req) - have);
            if (n <= 0) {
                // Once a writer has closed, poll can return at once with read giving 0, so the
                // pause keeps the loop from spinning.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            have += static_cast<size_t>(n);
            if (have < sizeof(req)) continue;
            have = 0;
            CCParam_KXUSB011EPP ans = req;
            {
                std::lock_guard<std::mutex> g(m);
                ++requests;
                if (req.command == kFifoCmdSetParameter) stored = req.data;
                ans.data = overrideReply ? reply : stored;
                if (replyCommand) ans.command = replyCommand;
            }
            req.replyPath[255] = 0;
            // Without a reader on the reply FIFO this open fails at once and the answer is
            // dropped.
            const int out = open(req.replyPath, O_WRONLY | O_NONBLOCK);
            if (out >= 0) {
                (void)!write(out, &ans, sizeof(ans));
                close(out);
            }
        }
    }
    std::string path_;
    int fd_ = -1;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

struct PrefPane : ::testing::Test {
    void SetUp() override {
        const char* tmp = getenv("KZ_TEST_TMP");
        fs::path base = tmp ? fs::path(tmp) : fs::temp_directory_path();
        fs::create_directories(base);
        std::string pattern = (base / "ppXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string dir;
};
}  // namespace

TEST_F(PrefPane, SetAndGetThroughTheServer) {
    CQmPreference_KXUSB011EPP pref(dir);
    FakeServer server(pref.ServerPath());
    CUIDispParameters p = {5, 10, -20, 1};
    // umask can be read only by setting it: the second call returns the value left by
    // SetParameter, and the third restores the original.
    const mode_t mask = umask(022);
    EXPECT_EQ(pref.SetParameter(p), 0);
    EXPECT_EQ(umask(022), 022);
    umask(mask);
    CUIDispParameters got = {0, 0, 0, 0};
    EXPECT_EQ(pref.GetParameter(&got), 0);
    EXPECT_EQ(got.bufferLevel, 5);
    EXPECT_EQ(got.recordMargin, 10);
    EXPECT_EQ(got.recordTiming, -20);
    EXPECT_EQ(got.midiInLight, 1);
    EXPECT_FALSE(fs::exists(pref.ClientPath()));
}

TEST_F(PrefPane, ReplyValuesOutOfRangeAreIgnoredOneByOne) {
    CQmPreference_KXUSB011EPP pref(dir);
    FakeServer server(pref.ServerPath());
    server.overrideReply = true;
    // In wire order: level 9 and timing 1000 are out of range and leave the defaults 4 and 0,
    // while margin 50 and light 1 are taken.
    server.reply = {9, 1000, 50, 1, {0, 0}};
    CUIDispParameters p;
    p.Init();
    EXPECT_EQ(pref.GetParameter(&p), 0);
    EXPECT_EQ(p.bufferLevel, 4);
    EXPECT_EQ(p.recordMargin, 50);
    EXPECT_EQ(p.recordTiming, 0);
    EXPECT_EQ(p.midiInLight, 1);
    // Margin and light now keep the first reply's 50 and 1, not the defaults.
    server.reply = {-1, -1000, -1, 2, {0, 0}};
    EXPECT_EQ(pref.GetParameter(&p), 0);
    EXPECT_EQ(p.bufferLevel, 4);
    EXPECT_EQ(p.recordMargin, 50);
    EXPECT_EQ(p.midiInLight, 1);
}

TEST_F(PrefPane, AReplyToAnotherCommandIsAFailure) {
    CQmPreference_KXUSB011EPP pref(dir);
    FakeServer server(pref.ServerPath());
    server.replyCommand = kFifoCmdSetParameter;
    CUIDispParameters p;
    p.Init();
    // 2 sets a wrong reply apart from 1, the result when the server's path is not an acceptable
    // FIFO.
    EXPECT_EQ(pref.GetParameter(&p), 2);
}

TEST_F(PrefPane, DefaultsDependOnTheProcessor) {
    CUIDispParameters p;
    p.Init();
    EXPECT_EQ(p.bufferLevel, 4);
    EXPECT_EQ(p.recordMargin, 2);
    assim::setCpuSubtype(9);
    p.Init();
    EXPECT_EQ(p.bufferLevel, 8);
    EXPECT_EQ(p.recordMargin, 4);
    assim::setCpuSubtype(3);
}

TEST_F(PrefPane, NoServerFailsAfterFourAttempts) {
    CQmPreference_KXUSB011EPP pref(dir);
    CUIDispParameters p;
    p.Init();
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(pref.GetPreferenceWithSafe(&p, "velmoraco_KXUSB011EDev.pref"));
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(400));
}

TEST_F(PrefPane, TheServerFifoMustBeTheUsersOwnFifo) {
    CQmPreference_KXUSB011EPP pref(dir);
    const std::string real = dir + "/real_fifo";
    {
        FakeServer server(real);
        // The link leads to a live FIFO of the same user, so only the link itself can be the
        // reason for refusal; a request count of 0 shows that nothing got through.
        fs::create_symlink(real, pref.ServerPath());
        CUIDispParameters p = {1, 1, 1, 0};
        EXPECT_EQ(pref.SetParameter(p), 1);
        EXPECT_EQ(server.requests, 0);
        fs::remove(pref.ServerPath());
    }
    std::ofstream(pref.ServerPath()) << "plain file";
    CUIDispParameters p = {1, 1, 1, 0};
    EXPECT_EQ(pref.SetParameter(p), 1);
}

TEST_F(PrefPane, SettingsReachEveryUnitOfTheKernelExtension) {
    CQmPreference_KXUSB011EPP pref(dir);
    FakeServer server(pref.ServerPath());
    server.stored = {3, 5, 20, 0, {0, 0}};
    PpKextUnit* a = ppPlugUnit(0x14100000);
    PpKextUnit* b = ppPlugUnit(0x14200000);
    // Same location as a, so the manager holds two units out of three.
    PpKextUnit* twin = ppPlugUnit(0x14100000);
    ASSERT_TRUE(a && b && twin);
    {
        CPnpManager_KXUSB011EPP pnp(&pref);
        ASSERT_TRUE(pnp.Open());
        EXPECT_EQ(pnp.Units(), 2u);
        int32_t level, margin, timing;
        ppUnitProps(a, &level, &margin, &timing);
        EXPECT_EQ(level, 3);
        EXPECT_EQ(margin, 20);
        EXPECT_EQ(timing, 5);
        // Level 12 is out of range and arrives as 8; margin and timing are in range and arrive
        // unchanged.
        CUIDispParameters p = {12, 30, -100, 0};
        EXPECT_TRUE(pnp.SetParameterToKext(p));
        ppUnitProps(b, &level, &margin, &timing);
        EXPECT_EQ(level, 8);
        EXPECT_EQ(margin, 30);
        EXPECT_EQ(timing, -100);
        ppUnitStream(b, true);
        p.bufferLevel = 2;
        // One streaming unit refuses the change, which makes the whole push report failure.
        EXPECT_FALSE(pnp.SetParameterToKext(p));
        ppUnitStream(b, false);
    }
    ppUnplugUnit(twin);
    ppUnplugUnit(b);
    ppUnplugUnit(a);
}

TEST_F(PrefPane, NoUnitNoPush) {
    CPnpManager_KXUSB011EPP pnp(nullptr);
    ASSERT_TRUE(pnp.Open());
    CUIDispParameters p;
    p.Init();
    EXPECT_FALSE(pnp.SetParameterToKext(p));
}

TEST_F(PrefPane, AUnitUnpluggedWhileThePaneHoldsItIsDroppedAndItsConnectionClosed) {
    PpKextUnit* a = ppPlugUnit(0x14100000);
    ASSERT_NE(a, nullptr);
    CPnpManager_KXUSB011EPP pnp(nullptr);
    ASSERT_TRUE(pnp.Open());
    ASSERT_EQ(pnp.Units(), 1u);
    // Baseline with only a held; the counts must return to it after b has come and gone.
    const int kernelObjects = ppLiveKernelObjects();
    const size_t handles = iokitlib::liveHandles();
    // A unit that comes and goes while the pane runs reaches it through its notifications.
    PpKextUnit* b = ppPlugUnit(0x14200000);
    ASSERT_NE(b, nullptr);
    // Notifications need the run loop, and the manager waits 300 ms before handling a service,
    // well within the 5 s limit.
    ASSERT_TRUE(runLoopUntil([&] { return pnp.Units() == 2; }));
    ppUnplugUnit(b);
    ASSERT_TRUE(runLoopUntil([&] { return pnp.Units() == 1; }));
    // Its user client and the pane's handles to it are gone; the other unit still answers.
    EXPECT_EQ(ppLiveKernelObjects(), kernelObjects);
    EXPECT_EQ(iokitlib::liveHandles(), handles);
    EXPECT_EQ(iokitlib::badReleases(), 0u);
    CUIDispParameters p = {2, 3, 4, 0};
    EXPECT_TRUE(pnp.SetParameterToKext(p));
    int32_t level, margin, timing;
    ppUnitProps(a, &level, &margin, &timing);
    EXPECT_EQ(level, 2);
    // The manager outlives the unit here and the run loop no longer runs, so its destructor closes
    // the connection to a unit already gone.
    ppUnplugUnit(a);
}
