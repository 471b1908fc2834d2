// The action-list window with its screen and list panel, driven by injected input on the
// headless desktop, with the pictures of the built pack.
#include "alist_list.h"
#include "alist_recorder.h"
#include "alist_screen.h"
#include "alist_play.h"
#include "alist_replay.h"
#include "app_events.h"
#include "app_main.h"
#include "app_windows.h"
#include "resource.h"
#include "user_settings.h"

#include "blk_input.h"
#include "lang_strings.h"
#include "mem.h"
#include "os_event.h"
#include "os_system.h"
#include "os_window.h"
#include "queues.h"
#include "ruk_file.h"
#include "testing/alist_testing.h"
#include "testing/editor_session_testing.h"

#include <gtest/gtest.h>
#include <win32_sim.h>

#include <stdlib.h>

#include <string>

namespace {

using alist_testing::addStep;
using alist_testing::addStepTo;
using alist_testing::shape;

// Fixture for a window driven from outside: tests place the simulated pointer, press its button
// and let the window's loops run, then read alistScreen, alistList and the current document. The
// positions come from the blocks themselves or from rowY(), so a test must open the window before
// it aims at anything.
class AlistScreenTest : public editor_testing::EditorSession {
protected:
    void SetUp() override {
        // A fatal failure inside openSession() returns from that function alone; the macro ends
        // SetUp() as well, before the context is touched.
        ASSERT_NO_FATAL_FAILURE(openSession(KZ_BIN_DIR));
        alistContextReset();
        // The speed knob test measures against this value: a drag to the right must end below
        // 2000.
        alistCtx.play.stepTime = 2000;
    }
    void TearDown() override { closeSession(); }

    // A list of two groups: three steps of one part, then one step of another category.
    sAlist* twoGroups() {
        // Opened out, this takes eight rows: 0 the group, 1 its part, 2 to 4 the steps 237, 241
        // and 243, then 5 the second group, 6 its part and 7 the step 263. The row numbers in the
        // tests count on this order.
        sAlist* doc = alistNew();
        AlistI* first = addStep(doc, kCatCommon, 237, 10);
        addStepTo(first->part, 241, 20);
        addStepTo(first->part, 243, 5);
        addStep(doc, kCatTone1, 263, 1);
        return doc;
    }
    void open(sAlist* doc) {
        // Null leaves the choice of the list to the window. Tests that go on to use the document
        // read alistCurrentDoc after this call.
        if (doc) alistSetCurrent(doc);
        alistWindowOpen();
        ASSERT_NE(appWindows.alist.win, nullptr);
        ASSERT_NE(appWindows.alist.screen, nullptr);
        appWindows.alist.win->tracking = 1;
        pump();
    }
    void pump() {
        // One injected event can take more than one pass to show its effect, so a few passes run
        // before a test looks at the result.
        for (int i = 0; i < 3; ++i) alistWindowLoop();
    }
    HWND hwnd() const { return static_cast<CosWinWin32*>(appWindows.alist.win->window)->hwnd; }
    // The pointer to a point of the window's client area, then the loops.
    void moveTo(int x, int y) {
        int sx = 0, sy = 0;
        // The simulated mouse takes screen coordinates, while the tests reckon in client
        // coordinates.
        appWindows.alist.win->window->clientToScreen(&sx, &sy, x, y);
        win32SimMouseMoveTo(sx, sy);
        pump();
    }
    // A press long after the last one, so that no two make a double click.
    void button(bool down) {
        // A release needs no pause, as the time between presses is what makes a double click. Each
        // click therefore moves the clock on by a second, which matters to a test that also
        // depends on time.
        if (down) Sleep(1000);
        win32SimMouseButton(0, down);
        pump();
    }
    void click(int x, int y) {
        moveTo(x, y);
        button(true);
        button(false);
    }
    // A click handed to the screen alone, as its window's loop hands it over, so that what
    // the screen queues can be seen before the loop's dispatcher takes it.
    void clickScreenOnly(int x, int y) {
        // Press, then release. The left bit is set or cleared by hand and the other button bits
        // are kept, with no movement reported, so this can't be taken for a drag. Nothing is
        // pumped here, which is why a queued command is still there to count.
        for (const int down : {1, 0}) {
            blkInput.x = x;
            blkInput.y = y;
            blkInput.dx = blkInput.dy = 0;
            blkInput.buttons = down ? (blkInput.buttons | (int)kWinButtonLeft)
                                    : (blkInput.buttons & ~(int)kWinButtonLeft);
            appWindows.alist.screen->onEvent(kWinEvLeft, (uint16_t)down, 0);
        }
    }
    // The middle of a list row, in client coordinates, at the list's x.
    int rowY(int row) const {
        // Holds while the list is at its top, since contentOffset is not added. Row 2 lies two and
        // a half row heights below the toolbar's 94 pixels.
        return kAlistToolbarHeight + row * kAlistRowHeight + kAlistRowHeight / 2;
    }
    // A block's edges are relative to the area that owns it, so the area's own corner is added to
    // get client coordinates.
    static int centreOf(const block* b) { return b->owner->left + (b->left + b->right) / 2; }
    static int middleOf(const block* b) { return b->owner->top + (b->top + b->bottom) / 2; }
};

TEST_F(AlistScreenTest, OpensOnANewListAndKeepsItsBarsOnResize) {
    open(nullptr);
    sAlist* doc = alistCurrentDoc;
    ASSERT_NE(doc, nullptr);
    EXPECT_STREQ(doc->title, "NEW ACTION LIST");
    EXPECT_STREQ(doc->creator, "NO NAME");
    const edDat* title = static_cast<const edDat*>(alistScreen.blocks.title->data);
    const edDat* user = static_cast<const edDat*>(alistScreen.blocks.user->data);
    // Addresses are compared here, not characters: the edits must work on the document's own
    // buffers, so that typed text lands in the list without being copied back.
    EXPECT_EQ(title->text, doc->title);
    EXPECT_EQ(user->text, doc->creator);
    EXPECT_EQ(user->textOffsetX, 42);
    for (tex* t : alistScreen.pictures) EXPECT_NE(t, nullptr);

    // With a client height of 600 the toolbar takes 0 to 94, the list 94 to 472 and the transport
    // 472 to 600. The list is 250 pixels wide at 270 and 400 at 420.
    for (int width : {270, 420}) {
        appWindows.alist.win->window->setClientSize(width, 600);
        pump();
        const AlistAreas& a = alistScreen.areas;
        EXPECT_EQ(a.toolbar->bottom - a.toolbar->top, 94);
        EXPECT_EQ(a.transport->bottom - a.transport->top, 128);
        EXPECT_EQ(a.transport->bottom, 600);
        EXPECT_EQ(a.list->left, 10);
        EXPECT_EQ(a.list->right, width - 10);
        EXPECT_EQ(a.list->top, 94);
        EXPECT_EQ(a.list->bottom, 600 - 128);
        // The key rows stay centred.
        EXPECT_EQ(centreOf(alistScreen.blocks.newButton) + centreOf(alistScreen.blocks.erase),
                  width);
    }
}

TEST_F(AlistScreenTest, ClosingTheWindowFreesWhatTheScreenMade) {
    open(twoGroups());
    appWindows.alist.win->window->setClientSize(300, 500);
    pump();
    click(150, rowY(2));
    alistWindowClose();
    // Counted after one complete round of opening and closing, so that memory kept for good after
    // first use is not taken for a leak. The second round must come back to the same count.
    const int before = alist_testing::liveBlocks();
    alistWindowOpen();
    appWindows.alist.win->tracking = 1;
    pump();
    click(150, rowY(3));
    alistWindowClose();
    EXPECT_EQ(alist_testing::liveBlocks(), before);
    EXPECT_EQ(alistScreenExists(), 0);
    EXPECT_EQ(blkHost.viewDraw, nullptr);
}

TEST_F(AlistScreenTest, RowsSelectAndCollapse) {
    sAlist* doc = twoGroups();
    open(doc);
    doc = alistCurrentDoc;
    AlistI* group = alistFirst(doc->items);
    // The way down is group, part, first step, then its neighbour: step 241, which stands at row
    // 3.
    AlistI* second = alistFirst(alistFirst(group->children)->children)->next;
    ASSERT_EQ(doc->rowCount, 8);

    click(150, rowY(3));  // the second step
    EXPECT_EQ(doc->current, second);
    EXPECT_EQ(alistList.drag.armed, 0);  // the release ended it

    click(kAlistListInset + 8, rowY(0));  // the first group's box
    EXPECT_TRUE(group->flags & kAlistCollapsed);
    EXPECT_EQ(doc->current, nullptr);
    // The first group keeps its own row and hides its part and three steps, 8 - 4 = 4. The second
    // group moves up from row 5 to row 1.
    EXPECT_EQ(doc->rowCount, 4);
    EXPECT_EQ(alistFindRow(doc, 1), alistLast(doc->items));

    click(kAlistListInset + 8, rowY(0));  // and open again
    EXPECT_FALSE(group->flags & kAlistCollapsed);
    EXPECT_EQ(doc->rowCount, 8);

    click(150, rowY(2));
    ASSERT_NE(doc->current, nullptr);
    click(150, rowY(12));  // below the last row: nothing is selected any more
    EXPECT_EQ(doc->current, nullptr);

    // The flag alone is set; no playback runs, so nothing but the clicks could change the
    // selection or the group.
    alistCtx.state |= kAlistPlaying;  // playback: clicks select and collapse nothing
    click(150, rowY(2));
    click(kAlistListInset + 8, rowY(0));
    EXPECT_EQ(doc->current, nullptr);
    EXPECT_FALSE(group->flags & kAlistCollapsed);
    alistCtx.state &= ~kAlistPlaying;
    EXPECT_EQ(shape(doc), "106(s2[237=10 241=20 243=5])107(s4[263=1])");
}

TEST_F(AlistScreenTest, DraggingMovesARowAndAShortPressDoesNot) {
    open(twoGroups());
    sAlist* doc = alistCurrentDoc;
    const std::string before = shape(doc);

    moveTo(150, rowY(2));
    button(true);
    // One pixel each way stays below the distance that starts a drag, so the release counts as a
    // plain click and leaves the row selected.
    moveTo(151, rowY(2) + 1);  // under three pixels
    button(false);
    EXPECT_EQ(shape(doc), before);
    EXPECT_EQ(doc->current, alistFindRow(doc, 2));

    // The first step below the last row: it ends in a group of its own at the end.
    moveTo(150, rowY(2));
    button(true);
    // The press bits last for the handling of one press, while the held bit stays until the
    // release. If a press bit survived, later passes would take it for a new press.
    EXPECT_EQ(blkInput.buttons & (kBlkLeftPress | kBlkRightPress), 0);
    EXPECT_EQ(blkInput.buttons & kBlkHeld, kBlkHeld);
    moveTo(150, rowY(6));
    moveTo(150, rowY(11));
    EXPECT_EQ(alistList.drag.dragging, 1);
    // The pointer is at row 11 but the list ends at row 7, so the drop row is held to the last
    // one.
    EXPECT_EQ(alistList.drag.dropRow, doc->rowCount - 1);
    button(false);
    EXPECT_EQ(alistList.drag.dragging, 0);
    EXPECT_EQ(alistList.drag.armed, 0);
    // Step 237 belongs to group 106 and the last group is 107, so it can't join that one and gets
    // a new group and part.
    EXPECT_EQ(shape(doc), "106(s2[241=20 243=5])107(s4[263=1])106(s2[237=10])");
    EXPECT_EQ(doc->modified, 1);
}

TEST_F(AlistScreenTest, EraseDeletesOnlyOnYes) {
    open(twoGroups());
    sAlist* doc = alistCurrentDoc;
    const std::string before = shape(doc);
    const block* erase = alistScreen.blocks.erase;

    doc->current = nullptr;  // no row selected: nobody is asked (an unscripted box fails)
    click(centreOf(erase), middleOf(erase));
    EXPECT_EQ(shape(doc), before);

    click(150, rowY(2));
    // The answer is scripted before the click because the box opens and is answered while the
    // click is being handled.
    win32SimScriptMessageBox(IDNO);
    click(centreOf(erase), middleOf(erase));
    EXPECT_EQ(shape(doc), before);
    EXPECT_EQ(std::u16string(win32SimLastMessageBox().text), std::u16string(getString(56)));

    click(150, rowY(2));
    win32SimScriptMessageBox(IDYES);
    click(centreOf(erase), middleOf(erase));
    // Two steps are left in the part, so it and its group stay.
    EXPECT_EQ(shape(doc), "106(s2[241=20 243=5])107(s4[263=1])");
}

TEST_F(AlistScreenTest, EraseKeepsTheItemWhenNoBoxCanBeShown) {
    // A screen without its window: the question cannot be asked, so the answer is no.
    alistSetCurrent(twoGroups());
    CwemUI* screen = alistScreenNew();
    screen->open();
    sAlist* doc = alistCurrentDoc;
    doc->current = alistFindRow(doc, 2);
    const std::string before = shape(doc);
    // Called directly: without a window there is no loop to bring a click to the block.
    alistEraseButton(alistScreen.blocks.erase);
    EXPECT_EQ(shape(doc), before);
    screen->close();
    delete screen;
}

TEST_F(AlistScreenTest, ToolbarKeysQueueTheirCommandsUnlessRecording) {
    open(twoGroups());
    const AlistBlocks& k = alistScreen.blocks;
    struct Case {
        const block* key;
        int command;
    };
    // The ids are written as numbers, not with the kAlistCmd names, so a renumbered constant shows
    // up here.
    const Case cases[] = {{k.newButton, 21}, {k.open, 22},  {k.save, 23},
                          {k.textSave, 24},  {k.print, 25}, {k.printText, 26}};
    for (const Case& c : cases) {
        // Emptied before each key, so that entry 0 can only come from the click that follows.
        commandQueue->count = 0;
        clickScreenOnly(centreOf(c.key), middleOf(c.key));
        ASSERT_EQ(commandQueue->count, 1u) << c.command;
        EXPECT_EQ(commandQueue->entries[0].id, c.command);
    }
    commandQueue->count = 0;
    alistCtx.state |= kAlistRecording;
    clickScreenOnly(centreOf(k.save), middleOf(k.save));
    // The callback must refuse by itself as well, whichever way it is reached.
    alistToolbarButton(kAlistCmdSave);
    EXPECT_EQ(commandQueue->count, 0u);
    alistCtx.state &= ~kAlistRecording;
    // Recording has been switched off again by now, so an empty queue after the next click is due
    // to the disabled blocks.
    alistToolbarEnable(0);  // disabled blocks take no input, and look it
    clickScreenOnly(centreOf(k.save), middleOf(k.save));
    EXPECT_EQ(commandQueue->count, 0u);
    EXPECT_EQ(static_cast<const butDat*>(k.save->data)->picture[0], alistPicture(395));
    alistToolbarEnable(1);
    EXPECT_EQ(static_cast<const butDat*>(k.save->data)->picture[0], alistPicture(370));
}

TEST_F(AlistScreenTest, TheWheelMovesTheListsThumbSixteenPixelsANotch) {
    sAlist* doc = alistNew();
    // The ids alternate between 237 and 241, so neighbouring changes are never of one parameter.
    // Thirty steps of 16 pixels make 480, more than the 378 the list has in a 600 pixel window, so
    // there is something to scroll.
    for (int i = 0; i < 30; ++i) addStep(doc, kCatCommon, 237 + (i % 2) * 4, i);
    open(doc);
    appWindows.alist.win->window->setClientSize(270, 600);
    pump();
    const scrDat* bar = static_cast<const scrDat*>(alistScreen.blocks.scroll->data);
    // The content is reckoned one row longer than the list.
    EXPECT_EQ(bar->contentHeight, (alistCurrentDoc->rowCount + 1) * 16);
    moveTo(150, rowY(3));
    int offsets[3];
    // A negative notch moves the thumb down and the content up, hence the falling offsets: 0 to
    // 16, to 32, then back to 16. The same thumb position must give the same offset again.
    const int notches[3] = {-120, -120, 120};
    const int thumbs[3] = {16, 32, 16};
    for (int i = 0; i < 3; ++i) {
        win32SimMouseWheel(notches[i]);
        pump();
        EXPECT_EQ(bar->thumb, thumbs[i]);
        offsets[i] = alistScreen.areas.list->contentOffset;
    }
    EXPECT_LT(offsets[0], 0);
    EXPECT_LT(offsets[1], offsets[0]);
    EXPECT_EQ(offsets[2], offsets[0]);
    EXPECT_EQ(alistList.drag.armed, 0);
}

TEST_F(AlistScreenTest, ADoubleClickEditsTheStepsComment) {
    open(twoGroups());
    sAlist* doc = alistCurrentDoc;
    AlistI* step = alistFindRow(doc, 2);
    win32SimScriptDialog(IDD_COMMENT,
                         {{Win32SimDialogStep::Type, IDC_COMMENT_TEXT, 0, u"soft\r\nattack"},
                          {Win32SimDialogStep::Click, IDOK, 0, u""}});
    moveTo(60, rowY(2));
    // The events go in directly because button() waits a second before a press, which would split
    // the pair into two single clicks.
    win32SimMouseButton(0, true);
    win32SimMouseButton(0, false);
    win32SimMouseButton(0, true);  // the second press of a double click
    win32SimMouseButton(0, false);
    pump();
    pump();
    EXPECT_EQ(appComment.commentBusy, 0);
    EXPECT_EQ(std::u16string(step->comment), u"soft\r\nattack");
    EXPECT_EQ(doc->modified, 1);

    // Selecting the step shows its comment box; selecting a group closes it.
    click(150, rowY(2));
    EXPECT_NE(alistList.comment.font, nullptr);
    click(150, rowY(0));
    EXPECT_EQ(alistList.comment.font, nullptr);
}

TEST_F(AlistScreenTest, NewlyRecordedStepsScrollIntoView) {
    open(nullptr);
    appWindows.alist.win->window->setClientSize(270, 420);
    pump();
    const block* rec = alistScreen.blocks.rec;
    click(centreOf(rec), middleOf(rec));
    ASSERT_TRUE(alistIsRecording());
    const area* list = alistScreen.areas.list;
    // At a height of 420 the list shows 420 - 94 - 128 = 198 pixels, so it soon overflows. The
    // categories alternate, so a new step can't join the group before it and the list grows by
    // more than one row at a time.
    for (int i = 0; i < 40; ++i) {
        alistRecordEvent(i % 2 ? kCatCommon : kCatTone1, i % 2 ? 241 : 277, i, 0, 0, 0);
        Sleep(600);
        pump();
        const AlistI* last = alistCurrentDoc->lastStep;
        ASSERT_NE(last, nullptr);
        // The row's top within the list area; contentOffset is zero or negative, so scrolling down
        // lessens it. The bottom edge is allowed two pixels over.
        const int top = last->row * kAlistRowHeight + list->contentOffset;
        EXPECT_GE(top, 0) << i;
        EXPECT_LE(top + kAlistRowHeight, list->bottom - list->top + 2) << i;
    }
    EXPECT_LT(list->contentOffset, 0);
    click(centreOf(rec), middleOf(rec));
}

TEST_F(AlistScreenTest, TheSpeedKnobSetsTheStepTime) {
    open(nullptr);
    const block* knob = alistScreen.blocks.slider;
    moveTo(centreOf(knob), middleOf(knob));
    button(true);
    moveTo(centreOf(knob) - 60, middleOf(knob));
    // Far beyond the knob's travel, so the value has to stop at its limit. A larger step time is a
    // slower playback.
    moveTo(centreOf(knob) - 300, middleOf(knob));
    button(false);
    EXPECT_EQ(alistCtx.play.stepTime, 8000);  // the slow end
    moveTo(centreOf(knob), middleOf(knob));
    button(true);
    moveTo(centreOf(knob) + 400, middleOf(knob));
    button(false);
    EXPECT_LT(alistCtx.play.stepTime, 2000);
    EXPECT_GE(alistCtx.play.stepTime, 800);
}

TEST(AlistComment, TheDialogsItemMustStillBeInTheCurrentList) {
    alist_testing::Session session;
    sAlist* first = alistNew();
    AlistI* step = addStep(first, kCatCommon, 237, 1);
    alistCurrentDoc = first;
    alistItemSetComment(step, TEXT("one"));
    EXPECT_EQ(std::u16string(alistItemComment(step)), u"one");
    EXPECT_EQ(first->modified, 1);

    // Another list became current while the dialog was open: the old item is left alone.
    sAlist* second = alistNew();
    addStep(second, kCatCommon, 241, 2);
    AlistI* other = alistFirst(second->items);
    // Freed after the second list has its item, so that item can't have been given the old step's
    // address and be taken for it. From here on step may be compared as an address but not read
    // through.
    alistFree(first);
    alistCurrentDoc = second;
    // Cleared so that the check below sees what alistItemSetComment() does and not what building
    // the list did.
    second->modified = 0;
    EXPECT_EQ(alistItemComment(step), nullptr);
    alistItemSetComment(step, TEXT("two"));
    EXPECT_EQ(second->modified, 0);
    EXPECT_EQ(alistItemComment(nullptr), nullptr);
    // An item without a comment still gives a pointer; null means that the item is not in the
    // current list.
    EXPECT_NE(alistItemComment(other), nullptr);
}

TEST(AlistRows, NamesAndValuesOfUnknownEntries) {
    alist_testing::Session session;
    sAlist* doc = alistNew();
    // A null name or value_text means that this column is not checked for the entry.
    struct Case {
        int32_t category, id, value;
        const char* name;
        const char* value_text;
    };
    const Case cases[] = {
        {kCatCommon, 237, 64, nullptr, "64"},
        {kCatTone1, 272, 9, nullptr, "9"},  // past the filter mode names
        {kCatTone1, 272, 1, nullptr, "LPF"},
        {kCatTone1, 290, 3, nullptr, "@03"},  // a shape drawn as its picture
        {kCatTone1, 290, 5, nullptr, "RND"},
        {kCatDistortion, 451, 3, "CONTROL1", nullptr},
        {kCatDistortion, 454, 3, "LEVEL", nullptr},
        {kCatDistortion, 311, 3, "XXXX", nullptr},
        {kCatDelay, 370, 3, "XXXX", nullptr},
        {kCatCommon, 545, 0, "TONE COPY", nullptr},
    };
    for (const Case& c : cases) {
        AlistI* step = addStep(doc, c.category, c.id, c.value);
        char name[64], value[64];
        alistRowNameText(step, name, sizeof name);
        alistRowValueText(step, alistNewestValue(step), value, sizeof value);
        if (c.name) {
            EXPECT_STREQ(name, c.name) << c.id;
        }
        if (c.value_text) {
            EXPECT_STREQ(value, c.value_text) << c.id;
        }
    }
    // An effect chosen with the four switches shows the effect left on.
    AlistI* effects = addStep(doc, kCatCommon, 258, 0);
    AlVal* v = alistNewestValue(effects);
    // The step itself is switch 258 and is off; the other three hang on its value as sub entries.
    // Of the four only 260 is on, so its name is what the row shows.
    const int32_t switches[][2] = {{259, 0}, {260, 1}, {261, 0}};
    for (const auto& sw : switches) {
        AItoge* sub = (AItoge*)memCalloc(sizeof(AItoge), "togeAI");
        *sub = {kCatCommon, sw[0], sw[1]};
        v->sub[v->subCount++] = sub;
    }
    char shown[64];
    alistRowValueText(effects, v, shown, sizeof shown);
    EXPECT_STREQ(shown, "DELAY");

    AlistI* odd = addStep(doc, kCatCommon, 237, 1);
    // An item without a label gives five X, unlike the four X of an id its category does not know.
    odd->label = nullptr;
    char name[64];
    alistRowNameText(odd, name, sizeof name);
    EXPECT_STREQ(name, "XXXXX");
    alistFree(doc);
}

TEST_F(AlistScreenTest, WindowPicture) {
    sAlist* doc = alistNew();
    strcpy(doc->title, "LEAD SWEEP");
    strcpy(doc->creator, "STUDIO A");
    open(doc);
    appWindows.alist.win->window->setClientSize(270, 640);
    pump();
    // A session recorded with the REC key: the changes the editor would send, a while apart.
    const block* rec = alistScreen.blocks.rec;
    click(centreOf(rec), middleOf(rec));
    ASSERT_TRUE(alistIsRecording());
    struct Change {
        int32_t category, id, value, previous;
        int waitMs;
    };
    // waitMs is the pause after a change. The first two are 300 ms apart and of one parameter, so
    // they become two values of one step; the later ones are 900 ms apart.
    const Change session[] = {
        {kCatTone1, 277, 40, 30, 300},    {kCatTone1, 277, 52, 40, 900},
        {kCatTone1, 278, 90, 64, 900},    {kCatTone1, 263, 2, 0, 900},
        {kCatTone1, 290, 1, 0, 900},      {kCatTone1, 291, 70, 64, 900},
        {kCatDistortion, 309, 2, 0, 900}, {kCatCommon, 241, 100, 90, 900},
    };
    for (const Change& c : session) {
        alistRecordEvent(c.category, c.id, c.value, c.previous, 0, 0);
        Sleep(c.waitMs);
        pump();
    }
    const char* t = getenv("KZ_TEST_TMP");
    const std::string folder = t ? t : "/tmp";
    ASSERT_TRUE(win32SimWritePng(hwnd(), (folder + "/alist-recording.png").c_str()));
    click(centreOf(rec), middleOf(rec));
    ASSERT_FALSE(alistIsRecording());
    doc = alistCurrentDoc;
    // The last change was common 241, so it is found as the last step of the last part of the last
    // group.
    AlistI* level = alistLast(alistLast(alistLast(doc->items)->children)->children);
    ASSERT_EQ(level->id, 241);
    alistItemSetComment(level, TEXT("louder for the chorus"));
    click(150, rowY(level->row));  // the commented step: its box shows under it
    EXPECT_EQ(doc->current, level);
    EXPECT_NE(alistList.comment.font, nullptr);
    moveTo(150, rowY(level->row + 5));
    alistRedrawAreas();
    pump();
    ASSERT_TRUE(win32SimWritePng(hwnd(), (folder + "/alist-window.png").c_str()));
    // The second part on its way below the last row.
    moveTo(60, rowY(alistFirst(alistFirst(doc->items)->children)->next->row));
    button(true);
    moveTo(60, rowY(12));
    moveTo(62, rowY(19));
    ASSERT_EQ(alistList.drag.dragging, 1);
    ASSERT_TRUE(win32SimWritePng(hwnd(), (folder + "/alist-drag.png").c_str()));
    button(false);
    printf("window pictures: %s/alist-{recording,window,drag}.png\n", folder.c_str());
}

}  // namespace
