/*
 * Checks replay, row navigation, the change of document and the list refresh. The expected image
 * is built by running applyParameter over the document's starting image, so the tests compare
 * whole images rather than single cells. Wiring collects what is sent to the port and which
 * changes are pushed, which shows when a call leaves the instrument alone. AlistNavigationTest
 * reuses the fixture with a larger tree of three groups.
 */
#include "alist_replay.h"

#include "alist_play.h"
#include "alist_recorder.h"
#include "link_glue.h"
#include "testing/alist_port.h"
#include "testing/alist_testing.h"

#include "blk_block.h"

#include <gtest/gtest.h>

#include <string.h>

namespace {

using namespace alist_testing;

struct AlistReplayTest : ::testing::Test {
    Session session;
    Wiring wiring;
    // Members are initialised in this order: the count comes after session and wiring and before
    // doc, so it leaves the document out.
    int blocksBefore = liveBlocks();
    sAlist* doc = alistNew();
    AlistI* a = nullptr;  // 237 = 10, 20
    AlistI* b = nullptr;  // 241 = 5, in a group of its own

    void SetUp() override {
        alistCtx.current = doc;
        doc->image.cells[kCellTone1 + 3] = 77;  // something of its own to restore
        a = addStep(doc, kCatCommon, 237, 20, 10);
        b = addStep(doc, kCatCommon, 241, 5);
    }
    void TearDown() override {
        alistContextReset();
        EXPECT_EQ(liveBlocks(), blocksBefore);
    }
    // The document's starting image with the changes applied, as the editor would.
    ParamImage expected(std::initializer_list<Applied> changes) {
        // applyParameter works on the global image, so the replay's result is set aside and put
        // back. The last argument, 0, keeps these changes out of wiring.applied().
        const ParamImage saved = paramImageCurrent;
        paramImageCurrent = doc->image;
        for (const Applied& c : changes)
            applyParameter(std::get<2>(c), std::get<0>(c), std::get<1>(c), 0, 0);
        const ParamImage out = paramImageCurrent;
        paramImageCurrent = saved;
        return out;
    }
    static bool same(const ParamImage& x, const ParamImage& y) {
        return memcmp(&x, &y, sizeof x) == 0;
    }
};

TEST_F(AlistReplayTest, SelectingAStepAppliesTheNewestValuesUpToIt) {
    EXPECT_EQ(alistReplay(1, doc, a, 0, 1), 0);
    EXPECT_TRUE(same(paramImageCurrent, expected({{kCatCommon, 237, 20}})));
    EXPECT_FALSE(wiring.port.sent.empty());  // the whole patch
    EXPECT_EQ(doc->current, a);
    EXPECT_EQ(a->flags & kAlistSelected, kAlistSelected);
    // a counts as reached and shows its newest value, 20; b lies past the target and goes back to
    // its first.
    EXPECT_EQ(a->currentValue, alistNewestValue(a));
    EXPECT_EQ(b->currentValue, alistFirstValue(b));
    // The change, then the last applied change once more for the synthesizer screen.
    EXPECT_EQ(wiring.applied(),
              (std::vector<Applied>{{kCatCommon, 237, 20}, {kCatCommon, 237, 20}}));

    EXPECT_EQ(alistReplay(1, doc, b, 0, 1), 0);
    EXPECT_TRUE(same(paramImageCurrent, expected({{kCatCommon, 237, 20}, {kCatCommon, 241, 5}})));
    EXPECT_EQ(a->flags & kAlistSelected, 0u);
    EXPECT_EQ(b->flags & kAlistSelected, kAlistSelected);
}

TEST_F(AlistReplayTest, SelectingAGroupAppliesOnlyWhatComesBefore) {
    AlistI* first = alistFirst(doc->items);
    // A stray edit: the replay has to overwrite it even though no step is applied.
    paramImageCurrent.cells[kCellTone1] = 5;
    EXPECT_EQ(alistReplay(1, doc, first, 0, 1), 0);
    EXPECT_TRUE(same(paramImageCurrent, doc->image));
    EXPECT_FALSE(wiring.port.sent.empty());
    EXPECT_TRUE(wiring.applied().empty());  // nothing applied, nothing pushed again
    EXPECT_EQ(lastAppliedChange.category, 0);

    // b's part comes after a and before b, so a is applied and b is not.
    EXPECT_EQ(alistReplay(1, doc, b->part, 0, 1), 0);
    EXPECT_TRUE(same(paramImageCurrent, expected({{kCatCommon, 237, 20}})));
}

TEST_F(AlistReplayTest, ReselectingTheCurrentRowLeavesTheInstrumentAlone) {
    alistReplay(0, doc, a, 0, 1);
    paramImageCurrent.cells[kCellTone1] = 99;  // edited since
    wiring.port.sent.clear();
    EXPECT_EQ(alistReplay(0, doc, a, 0, 1), 0);
    EXPECT_EQ(paramImageCurrent.cells[kCellTone1], 99);
    EXPECT_TRUE(wiring.port.sent.empty());
    EXPECT_EQ(a->flags & kAlistSelected, kAlistSelected);
    EXPECT_EQ(doc->current, a);

    // With force the image is rebuilt although the row is the same, and the edit to 99 is lost.
    EXPECT_EQ(alistReplay(0, doc, a, 1, 1), 0);  // forced
    EXPECT_EQ(paramImageCurrent.cells[kCellTone1], doc->image.cells[kCellTone1]);
    EXPECT_FALSE(wiring.port.sent.empty());
}

TEST_F(AlistReplayTest, NullTargetAndNoDocument) {
    alistReplay(0, doc, a, 0, 1);
    wiring.port.sent.clear();
    // A null target returns before the send, even when forced.
    EXPECT_EQ(alistReplay(0, doc, nullptr, 1, 1), 1);
    EXPECT_EQ(doc->current, nullptr);
    EXPECT_EQ(a->flags & kAlistSelected, 0u);
    EXPECT_TRUE(wiring.port.sent.empty());
    EXPECT_EQ(alistReplay(0, nullptr, a, 1, 1), -1);
}

TEST_F(AlistReplayTest, ToneCombinationAppliesPairThenValueToEachTone) {
    AlistI* s = addStep(doc, kCatTone12 + 1, 263, 2);  // TONE1&3, a wave with its pair
    ASSERT_EQ(alistNewestValue(s)->pairId, 264);
    alistReplay(1, doc, s, 0, 1);
    std::vector<Applied> got = wiring.applied();
    // An assert, because after pop_back the iterator end() - 4 needs at least four entries.
    ASSERT_GE(got.size(), 6u);
    got.pop_back();  // the last change pushed once more
    const std::vector<Applied> tail(got.end() - 4, got.end());
    // The link reports either wave cell under 263; the pair goes first, tone by tone.
    EXPECT_EQ(std::get<0>(tail[0]), 107);
    EXPECT_EQ(std::get<0>(tail[1]), 109);
    EXPECT_EQ(tail[2], Applied(107, 263, 2));
    EXPECT_EQ(tail[3], Applied(109, 263, 2));
    // The reported ids cannot tell the pair's cell from the value's, so the image settles it: 264
    // gets 0 and 263 gets 2 on both tones.
    EXPECT_TRUE(same(paramImageCurrent, expected({{kCatCommon, 237, 20},
                                                  {kCatCommon, 241, 5},
                                                  {107, 264, 0},
                                                  {109, 264, 0},
                                                  {107, 263, 2},
                                                  {109, 263, 2}})));
}

TEST_F(AlistReplayTest, ToneCopyStepCopiesTones) {
    // Tone 2 has base index 1. The values 1, 2, 3 and on differ from cell to cell, so a copy
    // shifted by one cell would show.
    for (int k = 0; k < kToneCells; ++k) doc->image.cells[toneBase(1) + k] = k + 1;
    AlistI* s = addStep(doc, 543, 546, 0);  // tone 2 onto tone 1
    alistReplay(1, doc, s, 0, 1);
    for (int k = 0; k < kToneCells; ++k) {
        if (k == kToneSw || k == kToneSelect) continue;  // the copy switches tone 1 on
        EXPECT_EQ(paramImageCurrent.cells[toneBase(0) + k], k + 1) << k;
    }
    EXPECT_EQ(paramImageCurrent.cells[toneBase(0) + kToneSelect], 1);
}

// Rows: g1 [p1 [s1 s2] p2 [s3]] g2 [p3 [s4]] g3 [p4 [s5]].
struct AlistNavigationTest : AlistReplayTest {
    AlistI *g1, *p1, *s1, *s2, *p2, *s3, *g2, *p3, *s4, *g3, *p4, *s5;
    void SetUp() override {
        alistCtx.current = doc;
        // The base fixture's SetUp is not called here, so a and b stay null and the tree is built
        // from an empty document.
        alistClear(doc);
        s1 = addStep(doc, kCatCommon, 237, 1);
        p1 = s1->part, g1 = s1->group;
        // Added to p1 by name, because addStep would open a new group, as it does for b in the
        // other fixture.
        s2 = addStepTo(p1, 241, 2);
        p2 = alistNewChild(g1, kAlistPart, 243, nullptr, nullptr, kCatCommon, 0, -1);
        s3 = addStepTo(p2, 243, 3);
        s4 = addStep(doc, kCatTone1, 267, 4);
        p3 = s4->part, g2 = s4->group;
        s5 = addStep(doc, kCatDistortion, 310, 5);
        p4 = s5->part, g3 = s5->group;
    }
    AlistI* back(AlistI* from) {
        // Set directly, without a replay, so a case does not depend on where the one before it
        // ended.
        doc->current = from;
        EXPECT_EQ(alistStepBack(), 0);
        return doc->current;
    }
    AlistI* forward(AlistI* from) {
        doc->current = from;
        EXPECT_EQ(alistStepForward(), 0);
        return doc->current;
    }
};

TEST_F(AlistNavigationTest, StepsThroughVisibleRows) {
    struct Case {
        AlistI* from;
        AlistI* backTo;
        AlistI* forwardTo;
    };
    // The two ends are included: back from g1 and forward from s5 stay where they are. Back from
    // g2 goes down to s3, the last step of the group before.
    const Case cases[] = {
        {s1, p1, s2}, {s2, s1, p2}, {p2, s2, s3}, {s3, p2, g2},
        {g2, s3, p3}, {p1, g1, s1}, {g1, g1, p1}, {s5, p4, s5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(back(c.from), c.backTo) << c.from->id;
        EXPECT_EQ(forward(c.from), c.forwardTo) << c.from->id;
    }
}

TEST_F(AlistNavigationTest, CollapsedItemsHideTheirRows) {
    p1->flags |= kAlistCollapsed;
    EXPECT_EQ(back(s3), p2);
    EXPECT_EQ(back(p2), p1);  // the collapsed part itself
    EXPECT_EQ(forward(p1), p2);
    // p1 is still collapsed, but with its group collapsed too that no longer matters: g2 follows
    // g1 directly.
    g1->flags |= kAlistCollapsed;
    EXPECT_EQ(forward(g1), g2);
    EXPECT_EQ(back(g2), g1);
    g1->flags &= ~kAlistCollapsed;
    // g1 is open again, so back from g2 enters it and stops at the collapsed p2 instead of s3.
    p2->flags |= kAlistCollapsed;
    EXPECT_EQ(back(g2), p2);
}

TEST_F(AlistNavigationTest, NothingCurrentSelectsTheFirstGroup) {
    EXPECT_EQ(back(nullptr), g1);
    EXPECT_EQ(forward(nullptr), g1);
    alistCtx.current = nullptr;
    EXPECT_EQ(alistStepBack(), -1);
    EXPECT_EQ(alistStepForward(), -1);
    alistCtx.current = doc;
}

TEST_F(AlistReplayTest, MakingADocumentCurrentReplaysToItsEndAndSelectsNothing) {
    sAlist* next = alistNew();
    next->image.cells[kCellTone1 + 5] = 8;
    AlistI* x = addStep(next, kCatCommon, 237, 40, 30);
    alistAppendValue(x, 50);
    addStep(next, kCatCommon, 241, 6);
    alistSetCurrent(next);  // frees doc
    // The old document is freed, and expected() reads the starting image through this member.
    doc = next;
    EXPECT_EQ(alistCtx.current, next);
    EXPECT_EQ(next->current, nullptr);
    EXPECT_TRUE(same(paramImageCurrent, expected({{kCatCommon, 237, 50}, {kCatCommon, 241, 6}})));
    EXPECT_NE(appFlags & kAppPassChanged, 0u);
    // The closing null replay leaves the cursors where the replay to the end put them, here on 50.
    EXPECT_EQ(x->currentValue, alistNewestValue(x));
    EXPECT_EQ(x->flags & kAlistSelected, 0u);
    appFlags = 0;
}

TEST_F(AlistReplayTest, MakingADocumentCurrentEndsPlaybackAndRecordingFirst) {
    ASSERT_EQ(alistPlayStart(), 0);
    alistCtx.state |= kAlistPlaying | kAlistRecording;
    alistPlayTick();
    sAlist* next = alistNew();
    alistSetCurrent(next);
    doc = next;
    EXPECT_EQ(alistCtx.state & (kAlistPlaying | kAlistRecording), 0u);
    EXPECT_EQ(alistCtx.play.step, nullptr);
    EXPECT_EQ(alistPlayTick(), 0);  // nothing left pointing into the old document
    alistCtx.noticeRequest = 0;
}

TEST_F(AlistReplayTest, RefreshSetsTheListHeight) {
    block bar = {};
    scrDat data = {};
    bar.kind = kBlockScroll;
    bar.data = &data;
    blkHost.listScrollBar = &bar;
    alistRenumber(doc);
    alistRefresh();
    EXPECT_EQ(data.contentHeight, (doc->rowCount + 1) * 16);
    alistCtx.current = nullptr;
    data.contentHeight = 1;
    alistRefresh();
    EXPECT_EQ(data.contentHeight, 1);
    alistCtx.current = doc;
    // bar is local, so the global pointer to it must not outlive the test.
    blkHost.listScrollBar = nullptr;
}

}  // namespace
