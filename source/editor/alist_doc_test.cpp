/*
 * Checks the action-list tree through its public functions: recording values, pair lookups,
 * deleting, moving and row numbering. The fixture makes one document current and, after resetting
 * the context, compares the number of live memory blocks with the count from before. Trees are
 * compared as text, where 107(s4[271=10,20]) is a group of category 107 with a part of section 4
 * and a step 271 holding 10 and then 20. Time comes from a simulated clock that the tests advance
 * by hand, so durations can be checked exactly.
 */
#include "alist_doc.h"

#include "testing/alist_testing.h"

#include <gtest/gtest.h>

namespace {

using namespace alist_testing;

struct AlistDocTest : ::testing::Test {
    // Members are initialised in order of declaration, so this count is taken before the session
    // and the document exist.
    int blocksBefore = liveBlocks();
    Session session;
    sAlist* doc = nullptr;

    void SetUp() override {
        doc = alistNew();
        ASSERT_NE(doc, nullptr);
        alistCtx.current = doc;
    }
    void TearDown() override {
        // The reset has to come before the count, since it is what frees the current document.
        alistContextReset();
        EXPECT_EQ(liveBlocks(), blocksBefore);  // the document freed everything it owned
    }
    std::u16string title() {
        WCHAR t[kPathUnits];
        alistTitleText(t);
        return t;
    }
};

TEST_F(AlistDocTest, NewDocumentAndTitleText) {
    EXPECT_EQ(std::u16string(doc->fileName), u"Untitle");
    EXPECT_STREQ(doc->title, "NEW ACTION LIST");
    EXPECT_STREQ(doc->creator, "NO NAME");
    EXPECT_EQ(doc->items.head, nullptr);
    EXPECT_EQ(doc->notes.head, nullptr);
    EXPECT_EQ(doc->modified, 0);
    EXPECT_EQ(title(), u"Untitle");
    doc->modified = 1;
    EXPECT_EQ(title(), u"Untitle *");
    doc->fileName[0] = 0;
    EXPECT_EQ(title(), u"");
    // The document is put back below, because TearDown frees only what the context's current slot
    // holds.
    alistCtx.current = nullptr;
    EXPECT_EQ(title(), u"");
    alistCtx.current = doc;
}

TEST_F(AlistDocTest, StepsTakeTheirValuesAndDurations) {
    AlistI* t = addStep(doc, kCatTone1, 271, 20, 10);  // previous first, then the value
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(shape(doc), "107(s4[271=10,20])");
    EXPECT_EQ(t->valueKind, 2);
    EXPECT_STREQ(t->group->label, ParamNameTable[107]);
    EXPECT_EQ(doc->lastSelector, nullptr);
    EXPECT_EQ(doc->modified, 1);
    EXPECT_EQ(doc->leadIn, 1000);  // the first group, from a recording start of 0

    // The clock goes from 1000 to 1250, and adding the next step closes the value 20 with 250 ms.
    // The value 10 keeps a duration of 0, as both were recorded at the same time.
    win32SimAdvanceMs(250);
    AlistI* s = addStepTo(t->part, 247, 1);  // a selector, one value
    EXPECT_EQ(doc->lastSelector, s);
    EXPECT_EQ(alistNewestValue(t)->duration, 250);
    EXPECT_EQ(t->totalDuration, 250);
    EXPECT_EQ(doc->lastStep, s);
    win32SimAdvanceMs(40);
    // Appending to the same step closes its own earlier value, 40 ms after it was made.
    alistAppendValue(s, 0);
    EXPECT_EQ(alistFirstValue(s)->duration, 40);
    EXPECT_EQ(s->totalDuration, 40);
    addStepTo(t->part, 272, 3);
    EXPECT_EQ(doc->lastSelector, nullptr);  // any other step clears it

    // The text is 128 units long, one more than fits beside the terminator, so 127 remain.
    const std::u16string full(kAlistCommentUnits, u'c');
    alistSetComment(s, full.c_str());
    EXPECT_EQ(std::u16string(s->comment), full.substr(0, kAlistCommentUnits - 1));
    alistSetComment(s, u"two\nlines");
    EXPECT_EQ(std::u16string(s->comment), u"two\nlines");
    EXPECT_EQ(s->comment[kAlistCommentUnits - 1], 0);
}

TEST_F(AlistDocTest, PairedFieldsAndTables) {
    int32_t* cells = paramImageCurrent.cells;
    // With 47 cells per tone, 38 + 47 is the cell read for category 108, while 131 and 132 are 37
    // and 38 plus two blocks of 47, read for category 112.
    cells[12] = 5, cells[38 + 47] = 2, cells[131] = 7, cells[132] = 8, cells[186] = 3,
    cells[215] = 1;
    struct Case {
        int32_t category, id, pairCategory, pairId, pairValue;
    } cases[] = {
        {kCatCommon, 256, 106, 257, 5}, {108, 263, 108, 264, 2}, {112, 263, 112, 264, 8},
        {112, 264, 112, 263, 7},        {114, 452, 114, 309, 3}, {117, 388, 117, 387, 1},
        {kCatCommon, 237, 0, 0, 0},
    };
    for (const Case& c : cases) {
        AlVal v = {};
        alistFillPair(&v, c.category, c.id);
        EXPECT_EQ(v.pairCategory, c.pairCategory) << c.id;
        EXPECT_EQ(v.pairId, c.pairId) << c.id;
        EXPECT_EQ(v.pairValue, c.pairValue) << c.id;
    }
    EXPECT_EQ(alistValueKind(106, 241), 1);
    EXPECT_EQ(alistValueKind(113, 284), 3);
    EXPECT_EQ(alistValueKind(117, 466), 1);
    // Id 458 counts only in category 115, so the right id under the wrong category gives 0.
    EXPECT_EQ(alistValueKind(114, 458), 0);
    EXPECT_STREQ(alistLabel(-1), "XXXXX");
    EXPECT_STREQ(alistLabel(kParamNameCount), "XXXXX");
}

TEST_F(AlistDocTest, DeletingRepairsTheTree) {
    AlistI* a = addStep(doc, kCatCommon, 237, 1);
    AlistI* b = addStep(doc, kCatTone1, 247, 1);  // the last selector step
    AlistI* c = addStep(doc, kCatCommon, 241, 2);
    // These cursors point at the step about to be deleted, so a pointer left behind would show up
    // in the checks below.
    doc->open[3] = b;
    doc->current = b;
    alistDeleteItem(b, doc);
    // The neighbours of one category join; the cursors go to the new final step.
    EXPECT_EQ(shape(doc), "106(s2[237=1 241=2])");
    EXPECT_EQ(doc->current, c);
    EXPECT_EQ(doc->lastStep, c);
    EXPECT_EQ(doc->lastSelector, nullptr);
    EXPECT_EQ(doc->open[3], nullptr);
    // One group, one part and two steps are left after the merge.
    EXPECT_EQ(doc->rowCount, 4);

    alistDeleteItem(a, doc);
    alistDeleteItem(c, doc);  // the only step: part and group go with it
    EXPECT_EQ(doc->items.head, nullptr);
    EXPECT_EQ(doc->current, nullptr);
    EXPECT_EQ(doc->rowCount, 0);
}

TEST_F(AlistDocTest, MovingSplitsAndMerges) {
    AlistI* a = addStep(doc, kCatTone1, 263, 1);
    AlistI* b = addStepTo(a->part, 264, 2);
    addStep(doc, kCatCommon, 237, 3);
    AlistI* d = addStep(doc, kCatTone1, 265, 4);
    AlistI* e = addStepTo(d->part, 266, 5);
    const std::string before = shape(doc);
    EXPECT_EQ(before, "107(s4[263=1 264=2])106(s2[237=3])107(s4[265=4 266=5])");

    // Refused moves change nothing.
    EXPECT_EQ(alistMoveItem(a, doc, b), 0);
    EXPECT_EQ(alistMoveItem(a->group, doc, a), 0);
    EXPECT_EQ(alistMoveItem(a->part, doc, b), 0);
    EXPECT_EQ(alistMoveItem(a, doc, a), 0);
    EXPECT_EQ(shape(doc), before);

    // A step before the first step of a group of its own category merges into it.
    EXPECT_EQ(alistMoveItem(b, doc, d), 1);
    EXPECT_EQ(shape(doc), "107(s4[263=1])106(s2[237=3])107(s4[264=2 265=4 266=5])");
    // The merge frees one of the two joined headers, so this checks that moved and resident steps
    // name the same surviving parent.
    EXPECT_EQ(b->group, d->group);
    EXPECT_EQ(b->part, d->part);
    // Into the middle of a part: the part is split around the moved step.
    EXPECT_EQ(alistMoveItem(a, doc, e), 1);
    EXPECT_EQ(shape(doc), "106(s2[237=3])107(s4[264=2 265=4 263=1 266=5])");
    // A group to the end.
    EXPECT_EQ(alistMoveItem(alistFirst(doc->items), doc, nullptr), 1);
    EXPECT_EQ(shape(doc), "107(s4[264=2 265=4 263=1 266=5])106(s2[237=3])");
    EXPECT_EQ(doc->modified, 1);
    // Follows the group pointer of each part and step left after the moves, so a pointer to
    // something that is not a group is noticed.
    for (AlistI* i = alistFirst(doc->items); i; i = alistNextInTree(i))
        if (i->level != kAlistGroup) {
            EXPECT_EQ(i->group->level, kAlistGroup);
        }
}

TEST_F(AlistDocTest, MovingAPartSplitsTheTargetGroup) {
    AlistI* osc = addStep(doc, kCatTone1, 263, 1);
    AlistI* filt = alistNewChild(osc->group, kAlistPart, 272, nullptr, nullptr, kCatTone1, 0, -1);
    addStepTo(filt, 272, 2);
    AlistI* lfo = addStep(doc, kCatCommon, 237, 3)->part;
    // The part lands between the two parts of group 107, which is cut there. The categories on
    // both sides differ from 106, so the halves stay apart, and the emptied old group 106 is
    // pruned.
    EXPECT_EQ(alistMoveItem(lfo, doc, filt), 1);
    EXPECT_EQ(shape(doc), "107(s4[263=1])106(s2[237=3])107(s5[272=2])");
}

TEST_F(AlistDocTest, RowsSkipCollapsedChildren) {
    AlistI* a = addStep(doc, kCatCommon, 237, 1);
    addStepTo(a->part, 241, 2);
    AlistI* c = addStep(doc, kCatTone1, 263, 3);
    // Hides the part and both steps of the first group. The visible rows are then group, group,
    // part and step, numbered 0 to 3.
    a->group->flags |= kAlistCollapsed;
    alistRenumber(doc);
    EXPECT_EQ(doc->rowCount, 4);
    EXPECT_EQ(alistFindRow(doc, 0), a->group);
    EXPECT_EQ(alistFindRow(doc, 1), c->group);
    EXPECT_EQ(alistFindRow(doc, 3), c);
    EXPECT_EQ(alistFindRow(doc, 4), nullptr);
    EXPECT_EQ(c->row, 3);
    EXPECT_EQ(c->rowKind, kAlistStep);

    // Zero selects the newest value; this step has a single one, so first and newest are the same
    // record.
    alistSetValueCursors(0);
    EXPECT_EQ(a->currentValue->value, 1);
    alistResetCursor(doc);
    EXPECT_EQ(doc->current, c);
    // The clock moves from 1000 to 6000, and resuming must stamp both the newest value and the
    // recording start with the new time.
    win32SimAdvanceMs(5000);
    alistResumeAt();
    EXPECT_EQ(doc->lastStep, c);
    EXPECT_EQ(alistNewestValue(c)->time, 6000);
    EXPECT_EQ(doc->recordingStart, 6000);
}

}  // namespace
