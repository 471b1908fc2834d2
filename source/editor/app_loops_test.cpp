// The queued action-list load and the action-list calls of the window loops.
#include "alist_file.h"
#include "alist_recorder.h"
#include "alist_replay.h"
#include "app_events.h"
#include "app_main.h"
#include "app_windows.h"
#include "user_settings.h"

#include "lang_strings.h"
#include "mem.h"
#include "os_event.h"
#include "os_system.h"
#include "os_window.h"
#include "ruk_file.h"
#include "wem_screen.h"
#include "zan_array.h"

#include "testing/editor_session_testing.h"

#include <gtest/gtest.h>
#include <win32_sim.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// A screen that notes what the loops asked of it.
struct NoteScreen : CwemUI {
    int refreshes = 0;
    std::vector<int> events;
    bool loadingShownAtRefresh = false;
    void refreshAll() override {
        ++refreshes;
        const sWin* loading = appWindows.loading.win;
        loadingShownAtRefresh =
            loading && IsWindowVisible(static_cast<CosWinWin32*>(loading->window)->hwnd);
    }
    void onEvent(int id, int, int) override { events.push_back(id); }
};

class AlistLoadTest : public editor_testing::EditorSession {
protected:
    void SetUp() override {
        makeTempFolder("alist_load");
        win = editor_testing::windowsPath(host) + u'\\';
        useNumberedStrings();
        ASSERT_NO_FATAL_FAILURE(openSession());
        appSetBaseFolder();
        alistContextReset();
        alistSetCurrent(alistNew());
        synthWindowOpen();
        ASSERT_NE(appWindows.synth.win, nullptr);
    }
    void TearDown() override { closeSession(); }

    // A one-step list written as the save command writes it; its bytes.
    std::vector<char> writeList(const std::u16string& path) {
        sAlist* doc = alistNew();
        AlistI* g = alistNewGroup(doc, kCatCommon, 237, nullptr, nullptr);
        AlistI* p = alistNewChild(g, kAlistPart, 237, nullptr, nullptr, kCatCommon, 0, -1);
        alistNewChild(p, kAlistStep, 237, nullptr, nullptr, kCatCommon, 90, 12);
        baseFolder[0] = 0;
        rukNode* node = rukNodeOpenFile(u"wb", path.c_str());
        EXPECT_NE(node, nullptr);
        EXPECT_EQ(alistWriteFile(doc, rukNodeFile(node)), 0);
        rukNodeCloseFile(node);
        appSetBaseFolder();
        alistFree(doc);
        std::string hostPath = host + "/" + std::string(path.begin() + win.size(), path.end());
        std::ifstream in(hostPath, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), {});
    }
    static HWND loadingHwnd() { return hwndOf(appWindows.loading); }

    std::u16string win;
};

TEST_F(AlistLoadTest, AGoodFileBecomesCurrent) {
    const std::u16string path = win + u"take.k3a";
    writeList(path);
    NoteScreen* navi = new NoteScreen;
    appWindows.navi.screen = navi;  // owned by the slot from here on
    const std::u16string before = std::u16string(baseFolder);
    sAlist* old = alistCurrentDoc;
    const int unscripted = win32SimUnscriptedCount();

    appQueueActionListLoad(path.c_str());
    EXPECT_EQ(appActionListLoad.loadPending, 1);
    appLoadQueuedActionList();

    ASSERT_NE(alistCurrentDoc, nullptr);
    EXPECT_NE(alistCurrentDoc, old);
    EXPECT_EQ(std::u16string(alistCurrentDoc->fileName), u"take");
    AlistI* step = alistFirst(alistFirst(alistFirst(alistCurrentDoc->items)->children)->children);
    EXPECT_EQ(alistNewestValue(step)->value, 90);
    EXPECT_EQ(std::u16string(userSettings.recentFiles[0]), path);
    EXPECT_EQ(std::u16string(appActionListLoad.lastActionListPath), path);
    EXPECT_EQ(appActionListLoad.loadResult, 0);
    EXPECT_EQ(appActionListLoad.loadFinished, 1);
    EXPECT_EQ(appActionListLoad.loadPending, 0);
    EXPECT_EQ(appRequests.synthReloadRequest, 1);
    EXPECT_EQ(std::u16string(baseFolder), before);
    EXPECT_EQ(win32SimUnscriptedCount(), unscripted);  // no box

    // The navigator refreshed everything and re-reads its file names.
    EXPECT_EQ(navi->refreshes, 1);
    EXPECT_EQ(navi->events, std::vector<int>{kWinEvPaint});
    EXPECT_EQ(navi->pendingAction, 10);

    // The loading window was shown while the file loaded, and is hidden again.
    EXPECT_TRUE(navi->loadingShownAtRefresh);
    HWND loading = loadingHwnd();
    ASSERT_NE(loading, nullptr);
    EXPECT_FALSE(IsWindowVisible(loading));

    // The result lasts one pass; a second load uses the same loading window.
    appLoadQueuedActionList();
    EXPECT_EQ(appActionListLoad.loadFinished, 0);
    EXPECT_EQ(appActionListLoad.loadResult, 0);
    navi->loadingShownAtRefresh = false;
    appQueueActionListLoad(path.c_str());
    appLoadQueuedActionList();
    EXPECT_EQ(loadingHwnd(), loading);
    EXPECT_TRUE(navi->loadingShownAtRefresh);
    EXPECT_FALSE(IsWindowVisible(loading));
    EXPECT_EQ(appActionListLoad.loadFinished, 1);
}

TEST_F(AlistLoadTest, FilesThatCannotBeLoadedAreTold) {
    const std::vector<char> good = writeList(win + u"good.k3a");
    auto put = [&](const std::string& name, const std::vector<char>& bytes) {
        std::ofstream(host + "/" + name, std::ios::binary).write(bytes.data(), bytes.size());
    };
    put("cut.k3a", std::vector<char>(good.begin(), good.end() - 40));
    put("empty.k3a", {});
    put("text.k3a", std::vector<char>{'h', 'e', 'l', 'l', 'o'});
    struct Case {
        std::u16string path;
        std::u16string text;
    };
    const std::u16string missing = win + u"missing.k3a";
    const std::u16string noFolder = win + u"gone\\x.k3a";
    const Case cases[] = {
        {win + u"cut.k3a", u"s62"},
        {win + u"empty.k3a", u"s62"},
        {win + u"text.k3a", u"s62"},
        {missing, u"\"" + missing + u"\"s65"},
        {noFolder, u"\"" + noFolder + u"\"s65"},
        {u"", u"\"\"s65"},
    };
    alistWindowOpen();  // the boxes appear over it
    ASSERT_NE(appWindows.alist.win, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
        sAlist* old = alistCurrentDoc;
        appRequests.synthReloadRequest = 0;
        appQueueActionListLoad(c.path.c_str());
        win32SimScriptMessageBox(IDOK);
        appLoadQueuedActionList();
        const Win32SimMessageBox box = win32SimLastMessageBox();
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.owner, static_cast<CosWinWin32*>(appWindows.alist.win->window)->hwnd);
        EXPECT_EQ(appActionListLoad.loadResult, -2);
        EXPECT_EQ(appActionListLoad.loadFinished, 1);
        EXPECT_EQ(appActionListLoad.loadPending, 0);
        EXPECT_EQ(appRequests.synthReloadRequest, 1);
        EXPECT_EQ(alistCurrentDoc, old);
        EXPECT_EQ(std::u16string(userSettings.recentFiles[0]), u"");
        EXPECT_NE(baseFolder[0], 0);
        EXPECT_FALSE(IsWindowVisible(loadingHwnd()));
    }
    // Queuing again forgets the failure.
    appQueueActionListLoad((win + u"good.k3a").c_str());
    EXPECT_EQ(appActionListLoad.loadResult, 0);
    EXPECT_EQ(appActionListLoad.loadFinished, 0);
}

TEST_F(AlistLoadTest, TheLoadWaitsForABulkTransfer) {
    const std::u16string path = win + u"take.k3a";
    writeList(path);
    sAlist* old = alistCurrentDoc;
    appQueueActionListLoad(path.c_str());
    appFlags |= kAppBulkTransfer;
    appActionListLoad.loadFinished = 1;
    appLoadQueuedActionList();
    EXPECT_EQ(appActionListLoad.loadFinished, 0);
    EXPECT_EQ(appActionListLoad.loadPending, 1);
    EXPECT_EQ(alistCurrentDoc, old);
    EXPECT_EQ(appWindows.loading.win, nullptr);

    appFlags &= ~kAppBulkTransfer;
    appLoadQueuedActionList();
    EXPECT_NE(alistCurrentDoc, old);
    EXPECT_EQ(appActionListLoad.loadFinished, 1);

    // Nothing queued: a pass does nothing.
    appLoadQueuedActionList();
    EXPECT_EQ(appActionListLoad.loadFinished, 0);
    EXPECT_EQ(appActionListLoad.loadPending, 0);
}

TEST_F(AlistLoadTest, RecordingEndsOnlyWithTheActionListScreen) {
    alistCtx.state |= kAlistRecording;
    appRestoreActionListPatch();  // no action-list screen
    EXPECT_EQ(alistCtx.state & kAlistRecording, kAlistRecording);

    appWindows.alist.screen = new NoteScreen;
    appRestoreActionListPatch();
    EXPECT_EQ(alistCtx.state & kAlistRecording, 0u);
    EXPECT_EQ(alistCtx.noticeRequest, 1);
}

}  // namespace
