// The navigator window with its screen and pages, driven through its own queue and loop
// against the built pack's pictures.
#include "navi_pages.h"
#include "navi_screen.h"
#include "navi_select.h"

#include "os_font.h"
#include "param_model.h"
#include "testing/single_screens_testing.h"

namespace {

using smalltest::SmallScreens;

// Window points of the page buttons: the plate's centre is the window's.
struct At {
    int x, y;
};
// Turns a layout position into a window point: the close button at (280, -218) is pressed at (600,
// 22).
At onPlate(float x, float y) { return {320 + (int)x, 240 + (int)y}; }
const At kClose = onPlate(280, -218), kProceed = onPlate(220, 219), kBack = onPlate(-220, 219),
         kHome = onPlate(0, 219), kStartBox = onPlate(-300, 219);
// Tiles 0 to 2 sit at x 120, 320 and 520. On the start page they are commands 3 to 5, on the patch
// and action pages 5 to 7.
At tile(int i) { return onPlate(-200.0f + 200 * i, 0); }  // the three choices
// Letters A to H are 0 to 7, 62 points apart, so letter(2) is C at x 231.
At letter(int i) { return onPlate(-213.0f + 62 * i, 45); }
At number(int i) { return onPlate(-213.0f + 62 * i, 137); }
// 0 is the preset bank, 1 the user bank, 2 the USB bank.
At bankKey(int i) { return onPlate(-170.0f + 170 * i, -83); }
At recentLine(int k) { return onPlate(-230, -100.0f + 57 * k); }
// Follows the command ids 4 to 7, which run round the square: index 2 is the lower right, not the
// lower left.
At printChoice(int i) {
    const At at[4] = {onPlate(-232, -60), onPlate(5, -60), onPlate(5, -30), onPlate(-232, -30)};
    return at[i];
}

class Navigator : public SmallScreens {
protected:
    void SetUp() override {
        SmallScreens::SetUp();
        // The patch-select page reads both values when the window opens, so they must be in place
        // before open().
        paramSystemValues[1] = 64;  // the preset bank, program 0
        paramSystemValues[2] = 0;
    }
    // Each test calls this itself, which leaves room to set user settings first. The assertions
    // here leave only this helper, not the calling test.
    void open() {
        naviWindowOpen();
        ASSERT_NE(appWindows.navi.win, nullptr);
        ASSERT_NE(navi(), nullptr);
        ASSERT_EQ(navi()->built, 1);
        naviWindowLoop();
    }
    // Looked up on each call, because the screen goes away with the window.
    CwemUINavigator* navi() { return static_cast<CwemUINavigator*>(appWindows.navi.screen); }
    // Not for the shade, which is no CwemFrNaviPage.
    CwemFrNaviPage* page(int p) { return static_cast<CwemFrNaviPage*>(navi()->pages[p]); }
    int shown() { return naviShownPage(navi()->pages); }
    void press(At at) { click(appWindows.navi, naviWindowLoop, at.x, at.y); }
    // The button value 2 marks the second press of a double click. The first press and release
    // already choose the tile; the second release proceeds.
    void doubleClick(At at) {
        feed(appWindows.navi, naviWindowLoop,
             {{kWinEvCursorX, (uint16_t)at.x},
              {kWinEvCursorY, (uint16_t)at.y},
              {kWinEvLeft, 1},
              {kWinEvLeft, 0},
              {kWinEvLeft, 2},
              {kWinEvLeft, 0}});
    }
    int visible(int p, int w) { return page(p)->widgetVisible(w); }
    // The texture a page widget shows, as a picture number of the screen's pool.
    int face(int p, int w) {
        // The distance from the pool's first texture is the picture number, comparable with the
        // numbers in the layout tables.
        const CwemUIObjBase* o = page(p)->widget(w);
        return o && o->sprite && o->sprite->texture
                   ? (int)(o->sprite->texture - navi()->texMng->pool)
                   : -1;
    }
    void setRecent(int k, const std::u16string& path) {
        // Clears the whole slot first, so a shorter path keeps no tail of the old one and ends in
        // a zero. The path must be shorter than the slot.
        memset(userSettings.recentFiles[k], 0, sizeof userSettings.recentFiles[k]);
        memcpy(userSettings.recentFiles[k], path.c_str(), path.size() * sizeof(WCHAR));
    }
    std::u16string nameOn(int k) {
        const CosFontWin32* f = static_cast<CwemFrNaviActSel*>(page(kNaviPageActSel))->nameTexts[k];
        return f && f->text ? std::u16string(f->text) : u"";
    }
    // Writes a picture only when the environment names a directory; the loop pass runs either way.
    void savePng(const char* name) {
        naviWindowLoop();
        if (const char* dir = getenv("KZ_WIN32_PNG_DIR"))
            win32SimWritePng(hwnd(appWindows.navi),
                             (std::string(dir) + "/navi-" + name + ".png").c_str());
    }
};

// --- Start page --------------------------------------------------------------------------

TEST_F(Navigator, TheStartPageLeadsOnlyFromAChoice) {
    open();
    EXPECT_EQ(shown(), kNaviPageStart);
    // The range includes the shade, which stays hidden in the window.
    for (int p = kNaviPagePatch; p < kNaviPages; ++p)
        EXPECT_TRUE(navi()->pages[p]->flags & kFrameHidden) << p;
    EXPECT_FALSE(visible(kNaviPageStart, kNaviProceed)) << "nothing chosen";
    // The hidden proceed button still takes the press: with no choice it does nothing.
    press(kProceed);
    // Neither a page change nor a close request may come from proceeding with choice 0.
    EXPECT_EQ(shown(), kNaviPageStart);
    EXPECT_EQ(appRequests.naviCloseRequest, 0);

    // Tile 0 is command 3, whose faces are 58 unlit and 59 lit.
    press(tile(0));
    EXPECT_EQ(page(kNaviPageStart)->choice, 3);
    EXPECT_TRUE(visible(kNaviPageStart, kNaviProceed));
    EXPECT_EQ(face(kNaviPageStart, 3), 59) << "the chosen tile is lit";
    // Choosing tile 2 has to take the light from tile 0 as well as store choice 5.
    press(tile(2));
    EXPECT_EQ(page(kNaviPageStart)->choice, 5);
    EXPECT_EQ(face(kNaviPageStart, 3), 58) << "one choice is lit at a time";
    press(kProceed);
    EXPECT_EQ(shown(), kNaviPagePrint);
    press(kHome);
    EXPECT_EQ(shown(), kNaviPageStart);

    // A double click on a choice opens its page without the proceed button.
    doubleClick(tile(1));
    EXPECT_EQ(shown(), kNaviPageAction);
    // Page buttons have their notify flag cleared, so moving about must leave both the sent
    // messages and the command queue empty.
    EXPECT_TRUE(sent().empty()) << "the pages send nothing themselves";
    EXPECT_EQ(commandQueue->count, 0u);
}

TEST_F(Navigator, TheBoxSetsTheSettingAndCloseClosesTheWindow) {
    // Set before open(), as the box takes its first state from it.
    userSettings.navigatorAtStart = 1;
    open();
    EXPECT_EQ(face(kNaviPageStart, kNaviStartBox), 53) << "the navigator shows at start: unticked";
    press(kStartBox);
    EXPECT_EQ(userSettings.navigatorAtStart, 0) << "ticked: not shown at start";
    // The second press undoes the first, showing that the box writes both values.
    press(kStartBox);
    EXPECT_EQ(userSettings.navigatorAtStart, 1);

    // Closing is a request, so the window is still there after the press and takes further loop
    // passes to go.
    press(kClose);
    EXPECT_EQ(synth->pendingAction, kSynthNaviClosed);
    naviWindowLoop();
    naviWindowLoop();
    EXPECT_EQ(appWindows.navi.win, nullptr);
}

// --- Patch and print pages ---------------------------------------------------------------

TEST_F(Navigator, ThePatchPageSwapsItsProceedFaceAndAsksTheSynthesizerScreen) {
    open();
    doubleClick(tile(0));
    ASSERT_EQ(shown(), kNaviPagePatch);
    // With choice 0 neither proceed face is shown.
    EXPECT_FALSE(visible(kNaviPagePatch, kNaviProceed));
    press(tile(0));  // a new patch finishes here
    EXPECT_FALSE(visible(kNaviPagePatch, kNaviProceed));
    EXPECT_TRUE(visible(kNaviPagePatch, 4)) << "OK in place of NEXT";
    // The press lands on the hidden NEXT button beneath OK, and that button carries the proceed
    // command.
    press(kProceed);
    EXPECT_EQ(synth->pendingAction, kSynthNewPatch);
    EXPECT_EQ(appRequests.naviCloseRequest, 0) << "the synthesizer screen closes the window";

    // Choice 6 goes on to a dialog, so the face changes back to NEXT.
    press(tile(1));
    EXPECT_TRUE(visible(kNaviPagePatch, kNaviProceed));
    EXPECT_FALSE(visible(kNaviPagePatch, 4));
    // Must be scripted before the press, which opens the dialog; false stands for a cancel.
    win32SimScriptFileDialog(Win32SimDialogKind::Open, false);
    press(kProceed);
    EXPECT_EQ(shown(), kNaviPagePatch) << "a cancelled dialog keeps the page";
    EXPECT_EQ(appRequests.naviCloseRequest, 0);
    press(kBack);
    EXPECT_EQ(shown(), kNaviPageStart);
}

TEST_F(Navigator, ThePrintPageExplainsOneChoiceAtATime) {
    open();
    doubleClick(tile(2));
    ASSERT_EQ(shown(), kNaviPagePrint);
    CwemFrNaviPage* p = page(kNaviPagePrint);
    // The first choice is set without a press, unlike on the other pages, where 0 means none.
    EXPECT_EQ(p->choice, 4);
    EXPECT_TRUE(visible(kNaviPagePrint, kNaviProceed)) << "always shown";
    // The explanation of each choice, by extra sprite.
    const int explains[4] = {136, 134, 135, 137};
    for (int i = 0; i < 4; ++i) {
        press(printChoice(i));
        EXPECT_EQ(p->choice, 4 + i);
        // Starts at 2 because extras 0 and 1 are the panel and the title, which stay visible. For
        // i = 0 the choice is 4 and extras[2], picture 136, is the one shown.
        for (int k = 2; k < 6; ++k) {
            const int picture = (int)(p->extras[k]->texture - navi()->texMng->pool);
            EXPECT_EQ(p->extras[k]->visible, picture == explains[i] ? 1 : 0) << i << " " << k;
        }
    }
    press(kProceed);
    EXPECT_EQ(synth->pendingAction, kSynthNaviClosed) << "OK closes";
}

// --- Patch select ------------------------------------------------------------------------

TEST_F(Navigator, PatchSelectShowsTheCurrentPatch) {
    struct Case {
        int lsb, program;
        int bank, row, column;
    };
    // Rows count from 7 for A and columns from 15 for 1. Program 13 is 1 * 8 + 5, so row 8 and
    // column 20; program 63 gives row 14 and column 22. The last case has an invalid program, yet
    // its bank is still taken.
    const Case cases[] = {
        {0, 13, kNaviBankUser, 8, 20},  // B6 of the user bank
        {32, 63, kNaviBankUsb, 14, 22},   {96, 0, kNaviBankPreset, 7, 15},
        {64, 64, kNaviBankPreset, 7, 15},  // no such slot: the lit one stays
        {0, -1, kNaviBankUser, 7, 15},
    };
    open();
    auto* sel = static_cast<CwemFrNaviPatSel*>(page(kNaviPagePatSel));
    // The order of the cases matters: one with an invalid program expects the row and column the
    // previous case left.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        paramSystemValues[1] = c.lsb;
        paramSystemValues[2] = c.program;
        // This reply makes onEvent() read the selection again; changing the parameter values alone
        // does not.
        navi()->pendingAction = kSynthNaviFilesChanged;
        naviWindowLoop();
        EXPECT_EQ(sel->bank, c.bank);
        EXPECT_EQ(sel->row, c.row);
        EXPECT_EQ(sel->column, c.column);
        // Exactly three cells may be lit: one bank, one letter, one number.
        for (int i = kNaviBankPreset; i <= kNaviLastColumn; ++i)
            EXPECT_EQ(sel->cells[i], i == c.bank || i == c.row || i == c.column) << i;
    }
}

TEST_F(Navigator, PatchSelectLettersAndNumbersChooseTheSlot) {
    open();
    // The first double click opens the patch page, the second takes its third choice to patch
    // select.
    doubleClick(tile(0));
    doubleClick(tile(2));
    ASSERT_EQ(shown(), kNaviPagePatSel);
    auto* sel = static_cast<CwemFrNaviPatSel*>(page(kNaviPagePatSel));
    EXPECT_TRUE(visible(kNaviPagePatSel, kNaviProceed));

    // The column is still 1 from the start, so C alone already asks for slot 2 * 8 + 0 = 16.
    press(letter(2));  // C
    EXPECT_EQ(sel->row, 9);
    EXPECT_EQ(synth->pendingAction, kSynthFirstSlot + 16) << "C1";
    // The letter is kept while the number changes: 2 * 8 + 4 = 20.
    press(number(4));  // 5
    EXPECT_EQ(sel->column, 19);
    EXPECT_EQ(synth->pendingAction, kSynthFirstSlot + 20) << "C5";
    EXPECT_EQ(face(kNaviPagePatSel, 9), 102) << "C lit";
    EXPECT_EQ(face(kNaviPagePatSel, 7), 97) << "A unlit";
    // The far corner, 7 * 8 + 7 = 63, is the highest slot.
    press(letter(7));
    press(number(7));
    EXPECT_EQ(synth->pendingAction, kSynthFirstSlot + 63) << "H8";

    press(bankKey(1));
    EXPECT_EQ(sel->bank, kNaviBankUser);
    EXPECT_EQ(synth->pendingAction, kSynthUserBank);
    press(bankKey(0));
    EXPECT_EQ(synth->pendingAction, kSynthPresetBank);
    // The USB bank waits for the instrument's answer to a connection check.
    press(bankKey(2));
    EXPECT_EQ(synth->pendingAction, kSynthCheckConnection);
    // The light stays on the old bank until the answer arrives.
    EXPECT_EQ(sel->bank, kNaviBankPreset);
    EXPECT_EQ(sel->pageFlags & kNaviWaitingAnswer, kNaviWaitingAnswer);
    // Plays the synthesizer screen's part by placing the answer in the navigator's own pending
    // action.
    navi()->pendingAction = kSynthCheckConnection;
    naviWindowLoop();
    EXPECT_EQ(sel->bank, kNaviBankUsb);
    // Taking the answer also ends the wait, which the next step relies on.
    EXPECT_EQ(sel->pageFlags, 0);
    EXPECT_EQ(face(kNaviPagePatSel, 6), 94);
    // Another answer without a wait changes nothing.
    sel->bank = kNaviBankUser;
    navi()->pendingAction = kSynthCheckConnection;
    naviWindowLoop();
    EXPECT_EQ(sel->bank, kNaviBankUser);

    EXPECT_TRUE(sent().empty());
    press(kBack);
    EXPECT_EQ(shown(), kNaviPagePatch);
    doubleClick(tile(2));
    // Removes the earlier request, so the value checked below must come from the proceed press.
    synth->pendingAction = -1;
    press(kProceed);
    EXPECT_EQ(synth->pendingAction, kSynthNaviClosed) << "OK only closes";
}

// --- Action and action-select pages ------------------------------------------------------

TEST_F(Navigator, RecentLinesListTheLeadingPaths) {
    // Slot 2 is left empty on purpose: the path in slot 3 must not be listed past the gap.
    setRecent(0, u"C:\\lists\\first.k3a");
    setRecent(1, u"C:\\lists\\abcdefghijklmnopqrstuvwxyz.k3a");
    setRecent(3, u"C:\\lists\\fourth.k3a");
    open();
    doubleClick(tile(1));
    doubleClick(tile(2));
    ASSERT_EQ(shown(), kNaviPageActSel);
    auto* sel = static_cast<CwemFrNaviActSel*>(page(kNaviPageActSel));
    naviWindowLoop();
    naviWindowLoop();
    EXPECT_EQ(sel->recentCount, 2) << "the empty third path ends the list";
    for (int k = 0; k < kNaviRecentLines; ++k)
        EXPECT_EQ(visible(kNaviPageActSel, kNaviFirstLine + k), k < 2) << k;
    EXPECT_EQ(nameOn(0), u"first");
    // The name has 26 letters; 20 are kept and a tilde marks the cut.
    EXPECT_EQ(nameOn(1), u"abcdefghijklmnopqrst~");
    savePng("recent");

    // A hidden line takes no press.
    press(recentLine(3));
    // Slot 3 holds a path, but its line is hidden, so the press must not become a choice.
    EXPECT_EQ(sel->choice, 0);
    EXPECT_FALSE(visible(kNaviPageActSel, kNaviProceed));
    press(kProceed);
    EXPECT_EQ(appActionListLoad.loadPending, 0) << "no choice, nothing queued";

    // The list shrinks: the name of the line that went is dropped.
    setRecent(1, u"");
    // Tells the page that the files changed; onEvent() then marks the names as stale.
    navi()->pendingAction = kSynthNaviFilesChanged;
    naviWindowLoop();
    naviWindowLoop();
    EXPECT_EQ(sel->recentCount, 1);
    EXPECT_EQ(nameOn(0), u"first");
    // A line that has gone must also lose its text object, not just be hidden.
    EXPECT_EQ(sel->nameTexts[1], nullptr);

    press(recentLine(0));
    EXPECT_EQ(sel->choice, kNaviFirstLine);
    EXPECT_TRUE(visible(kNaviPageActSel, kNaviProceed));
    // Queues the load and sets the wait flag; the close comes later from onEvent().
    press(kProceed);
    EXPECT_EQ(appActionListLoad.loadPending, 1);
    EXPECT_EQ(std::u16string(appActionListLoad.loadPath), u"C:\\lists\\first.k3a");
    // A loop pass may already have served the request, so an open window counts as well.
    EXPECT_TRUE(appRequests.alistOpenRequest || appWindows.alist.win)
        << "the action-list window is asked for";
    EXPECT_TRUE(navi()->flags & kNaviCloseAfterLoad);
    EXPECT_EQ(appRequests.naviCloseRequest, 0) << "the window waits for the load";

    // A slot with no terminator (a damaged settings file) ends the list where it stands.
    for (int i = 0; i < kPathUnits; ++i) userSettings.recentFiles[0][i] = 'a';
    navi()->pendingAction = kSynthNaviFilesChanged;
    naviWindowLoop();
    naviWindowLoop();
    // Without a terminator the first slot is no path, so the count is 0 even though its first unit
    // is not empty.
    EXPECT_EQ(sel->recentCount, 0);
    EXPECT_EQ(sel->nameTexts[0], nullptr);
}

TEST_F(Navigator, TheWindowClosesOnlyAfterAGoodLoad) {
    open();
    // The flag and the load's result are set by hand, which checks the wait without loading a
    // file.
    navi()->flags |= kNaviCloseAfterLoad;
    appActionListLoad.loadFinished = 1;
    appActionListLoad.loadResult = -2;
    naviWindowLoop();
    EXPECT_EQ(appRequests.naviCloseRequest, 0);
    // A failed load ends the wait, so the window stays open.
    EXPECT_FALSE(navi()->flags & kNaviCloseAfterLoad);

    navi()->flags |= kNaviCloseAfterLoad;
    appActionListLoad.loadFinished = 0;
    naviWindowLoop();
    // The result left from before must not matter while loadFinished is 0.
    EXPECT_EQ(appRequests.naviCloseRequest, 0) << "the load has not ended";
    appActionListLoad.loadFinished = 1;
    appActionListLoad.loadResult = 0;
    // Called directly, so the request can be read before another loop pass acts on it.
    navi()->onEvent(0, 0, 0);
    EXPECT_EQ(appRequests.naviCloseRequest, 1);
    EXPECT_EQ(synth->pendingAction, kSynthNaviClosed);
}

TEST(NaviFileTitle, CutsTheNameBeforeItsExtension) {
    // length is that of the whole name, even when the shown text is cut: 26 against 20 letters and
    // a tilde. It is -1 where no name is found.
    struct Case {
        const char16_t* path;
        int length;
        const char16_t* shown;
    };
    // The name ends at the first dot after the last separator, so the dot in the folder b.c is
    // ignored and song.v2.k3a gives song. A bare .k3a returns -1, but after a separator it returns
    // 0; both show nothing.
    const Case cases[] = {
        {u"C:\\a\\song.k3a", 4, u"song"},
        {u"C:/a/b.c/song.v2.k3a", 4, u"song"},
        {u"abcdefghijklmnopqrst.k3a", 20, u"abcdefghijklmnopqrst"},
        {u"abcdefghijklmnopqrstuvwxyz.k3a", 26, u"abcdefghijklmnopqrst~"},
        {u"C:\\a\\noextension", -1, u""},
        {u".k3a", -1, u""},
        {u"C:\\a\\.k3a", 0, u""},
        {u"", -1, u""},
    };
    for (const Case& c : cases) {
        // Leaves room for the cut name, the tilde and the terminator.
        WCHAR out[kNaviTitleUnits + 2];
        EXPECT_EQ(naviFileTitle(c.path, out), c.length);
        EXPECT_EQ(std::u16string(out), c.shown);
    }
    // A slot with no terminator (a damaged settings file) is read no further.
    std::vector<WCHAR> slot(kPathUnits, 'a');
    // The dot alone is not enough: with no terminator in the slot the result is still -1.
    slot[5] = '.';
    WCHAR out[kNaviTitleUnits + 2];
    EXPECT_EQ(naviFileTitle(slot.data(), out), -1);
}

// --- Pictures ----------------------------------------------------------------------------

TEST_F(Navigator, EachPageShowsItsPictures) {
    open();
    // Every picture of the pages is drawn, none the pack's 16 x 16 placeholder.
    std::vector<int> used = {4, 43};
    // Numbers 48 and 49 are left out, since no page table uses them.
    for (int n = 46; n <= 139; ++n)
        if (n != 48 && n != 49) used.push_back(n);
    for (int n : used) {
        const CwemTexObj& t = navi()->texMng->pool[n];
        // One side above 16 is enough to tell a real picture from the placeholder.
        EXPECT_TRUE(t.imageWidth > 16 || t.imageHeight > 16) << "picture " << n;
    }
    struct Shot {
        const char* name;
        std::vector<At> clicks;  // from the start page
        int page;
    };
    // These walks use single presses with the proceed button, so they also cover the way that
    // double clicks skip.
    const Shot shots[] = {
        {"start", {tile(0)}, kNaviPageStart},
        {"patch", {tile(0), kProceed, tile(2)}, kNaviPagePatch},
        {"patch-select", {tile(0), kProceed, tile(2), kProceed}, kNaviPagePatSel},
        {"action", {tile(1), kProceed, tile(1)}, kNaviPageAction},
        {"action-select", {tile(1), kProceed, tile(2), kProceed}, kNaviPageActSel},
        {"print", {tile(2), kProceed, printChoice(1)}, kNaviPagePrint},
    };
    // Set after open() and still listed, because going to the action-select page marks its names
    // as stale.
    setRecent(0, u"C:\\lists\\evening set.k3a");
    setRecent(1, u"C:\\lists\\filter sweeps.k3a");
    for (const Shot& s : shots) {
        SCOPED_TRACE(s.name);
        // Returns to the start page from wherever the last walk ended. In the first round the
        // start page is already up and has no home button to press.
        press(kHome);
        for (At at : s.clicks) press(at);
        ASSERT_EQ(shown(), s.page);
        savePng(s.name);
        // A count of colours tells a drawn page from a blank or nearly blank window without
        // comparing pictures.
        EXPECT_GT(colours(appWindows.navi), 16u);
    }
}

}  // namespace
