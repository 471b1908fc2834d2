/*
 * Runs the start-up and main-loop functions on the win32 simulation and checks them through the
 * globals they set. The command-line cases read the pending paths and flags, the start cases the
 * base folder and queue pointers, and the loop cases appFlags and transferTimedOut. The loop cases
 * use a virtual clock, so a ten-second limit is tested without waiting.
 */
#include "app_main.h"

#include "os_system.h"
#include "queues.h"

#include <gtest/gtest.h>
#include <win32_sim.h>

#include <string>
#include <vector>

namespace {

std::u16string text(LPCWSTR s) { return std::u16string(s); }

// Both paths and flags are cleared first, since as globals they would carry over from the previous
// call. "editor" goes in front as argv[0], the place of the program name.
void parse(std::vector<const char*> args) {
    pendingPatchPath[0] = 0;
    pendingActionListPath[0] = 0;
    pendingPatchFlag = pendingActionListFlag = 0;
    args.insert(args.begin(), "editor");
    appParseCommandLine((int)args.size(), const_cast<char**>(args.data()));
}

TEST(AppCommandLineTest, PatchAndActionListPaths) {
    parse({"C:\\p\\one.k3e", "two.k3e"});
    EXPECT_EQ(pendingPatchFlag, 1);
    // When several arguments name a patch, the last one stays.
    EXPECT_EQ(text(pendingPatchPath), u"two.k3e");
    EXPECT_EQ(pendingActionListFlag, 0);

    parse({"-k3a", "list.k3a", "-x", "/home/u/Sounds/\xc3\xa9t\xc3\xa9.k3e"});
    EXPECT_EQ(text(pendingActionListPath), u"list.k3a");
    EXPECT_EQ(text(pendingPatchPath), u"/home/u/Sounds/\u00e9t\u00e9.k3e");

    // The extension only has to begin with the three letters, in lower case.
    parse({"CAPS.K3E", "notes.txt", "it's.k3e", "odd.k3ex", "\xff\xfe.k3e"});
    // The malformed UTF-8 name comes last, so this result also shows that it leaves the path taken
    // before it in place.
    EXPECT_EQ(text(pendingPatchPath), u"odd.k3ex");
    EXPECT_EQ(pendingActionListFlag, 0);
}

TEST(AppStartTest, BaseFolderIsTheProgramFolder) {
    appSetBaseFolder();
    std::u16string folder = baseFolder;
    ASSERT_GE(folder.size(), 4u);
    EXPECT_EQ(folder.substr(0, 3), u"Z:\\");
    EXPECT_EQ(folder.back(), u'\\');
}

TEST(AppStartTest, QueuesAreCreatedAndReleased) {
    ASSERT_EQ(appCreateQueues(), 0);
    EXPECT_EQ(appFlags, kAppViewOptions);
    for (const void* q : {(const void*)commandQueue, (const void*)outgoingParamQueue,
                          (const void*)incomingParamQueue, (const void*)waveCommandQueue})
        EXPECT_NE(q, nullptr);
    EXPECT_EQ(commandQueue->count, 0u);
    appReleaseQueues();
    EXPECT_EQ(commandQueue, nullptr);
    EXPECT_EQ(waveCommandQueue, nullptr);
}

class MainLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        win32SimUseVirtualClock(true, 1000000);
        appSystem = &system;
        system.init();
        appFlags = kAppViewOptions;
        transferTimedOut = 0;
    }
    // The global pointer is cleared here because system is a member, destroyed only after TearDown
    // returns.
    void TearDown() override {
        appSystem = nullptr;
        win32SimUseVirtualClock(false, 0);
    }
    CosSystemWin32 system;
};

TEST_F(MainLoopTest, FinishedTransferEndsWithoutTimeOut) {
    appFlags |= kAppBulkTransfer | kAppTransferFinished;
    transferStartMs = appGetTicks();
    appMainLoopPass();
    EXPECT_EQ(appFlags, kAppViewOptions);
    EXPECT_EQ(transferTimedOut, 0);
}

TEST_F(MainLoopTest, TransferIsAbandonedAfter10000Ms) {
    appFlags |= kAppBulkTransfer;
    transferStartMs = appGetTicks();
    win32SimAdvanceMs(9999);
    appMainLoopPass();
    EXPECT_EQ(appFlags & kAppBulkTransfer, kAppBulkTransfer);
    EXPECT_EQ(transferTimedOut, 0);

    // 9999 ms is still within the limit; the one added here makes 10000, which already counts as
    // timed out.
    win32SimAdvanceMs(1);
    appMainLoopPass();
    EXPECT_EQ(appFlags, kAppViewOptions);
    EXPECT_EQ(transferTimedOut, 1);
}

TEST_F(MainLoopTest, IdleWithoutTransfer) {
    appMainLoopPass();
    EXPECT_EQ(appFlags, kAppViewOptions);
    EXPECT_EQ(transferTimedOut, 0);
}

}  // namespace
