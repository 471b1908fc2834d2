/*
 * Checks alistRecordEvent and the start and stop calls by feeding in parameter changes and
 * comparing the resulting tree. SetUp creates a document, makes it current and sets the recording
 * state, so a test can begin mid-recording without the REC button. Time is moved with
 * win32SimAdvanceMs, which makes durations and the 500 ms limit exact. The shape string gives the
 * category, then the section as s and a number, then id=values: 106(s2[237=10,20]) is one step
 * with two values.
 */
#include "alist_recorder.h"

#include "app_main.h"
#include "queues.h"
#include "testing/alist_testing.h"

#include <gtest/gtest.h>

namespace {

using namespace alist_testing;

struct AlistRecorderTest : ::testing::Test {
    // Counted before SetUp allocates the document, so the comparison in TearDown fails if the
    // reset leaves the document or its steps behind.
    int blocksBefore = liveBlocks();
    Session session;
    sAlist* doc = nullptr;

    void SetUp() override {
        doc = alistNew();
        alistCtx.current = doc;
        alistCtx.state = kAlistRecording;
    }
    void TearDown() override {
        alistContextReset();
        EXPECT_EQ(liveBlocks(), blocksBefore);
    }
    // With the default previous of -1 the step starts with the new value alone; a previous of 10
    // and a value of 20 give 237=10,20.
    int rec(int32_t category, int32_t id, int32_t value, int32_t previous = -1) {
        return alistRecordEvent(category, id, value, previous, 0, 0);
    }
};

TEST_F(AlistRecorderTest, WhatIsNotRecorded) {
    EXPECT_EQ(rec(kCatSystem, 240, 1), -1);
    EXPECT_EQ(rec(kCatCommon, 224, 1), -1);
    EXPECT_EQ(rec(kCatCommon, 467, 1), -1);
    EXPECT_EQ(rec(kCatCommon, 540, 1), -1);
    alistCtx.state = 0;
    EXPECT_EQ(rec(kCatCommon, 237, 1), -1);
    alistCtx.state = kAlistRecording;
    alistCtx.current = nullptr;
    EXPECT_EQ(rec(kCatCommon, 237, 1), -1);
    // alistContextReset takes no argument, so the document has to be back in the context for
    // TearDown to release it.
    alistCtx.current = doc;
    EXPECT_EQ(doc->items.head, nullptr);
    EXPECT_EQ(doc->modified, 0);
}

TEST_F(AlistRecorderTest, FirstChangeAndQuickRepeats) {
    EXPECT_EQ(rec(kCatCommon, 237, 20, 10), 0);
    EXPECT_EQ(shape(doc), "106(s2[237=10,20])");
    AlistI* step = doc->lastStep;
    EXPECT_EQ(doc->open[0], step);
    EXPECT_EQ(alistCtx.refresh.raised, 1);
    EXPECT_EQ(alistCtx.refresh.step, step);
    win32SimAdvanceMs(300);
    EXPECT_EQ(rec(kCatCommon, 237, 30), 1);  // merged
    // At 900 ms the newest value, recorded at 300, is 600 ms old, so the purge empties the open
    // record. The next change still merges, through the last step, and totalDuration becomes 300 +
    // 600.
    win32SimAdvanceMs(600);
    alistPurgeOpenRecords();
    EXPECT_EQ(doc->open[0], nullptr);
    EXPECT_EQ(rec(kCatCommon, 237, 40), 1);  // the last step's own parameter
    EXPECT_EQ(shape(doc), "106(s2[237=10,20,30,40])");
    EXPECT_EQ(step->totalDuration, 900);
    EXPECT_NE(step->flags & kAlistRecent, 0u);
}

TEST_F(AlistRecorderTest, MergeGoesToTheOpenRecordAndCountsOnce) {
    rec(kCatCommon, 237, 1);
    AlistI* a = doc->lastStep;
    win32SimAdvanceMs(100);
    rec(kCatCommon, 241, 2);
    AlistI* b = doc->lastStep;
    win32SimAdvanceMs(100);
    // The changes come at 0, 100 and 200 ms. The third finds a's open record although b is the
    // last step, and the 200 ms are counted once.
    EXPECT_EQ(rec(kCatCommon, 237, 3), 1);
    EXPECT_EQ(shape(doc), "106(s2[237=1,3 241=2])");
    EXPECT_EQ(doc->lastStep, b);
    EXPECT_EQ(a->totalDuration, 200);
    EXPECT_EQ(alistFirstValue(a)->duration, 200);
}

TEST_F(AlistRecorderTest, PlacementFollowsTheLastStep) {
    rec(kCatTone1, 265, 1);
    AlistI* a = doc->lastStep;
    rec(kCatTone1, 266, 2);
    rec(kCatTone1, 290, 3);  // another section: a part after
    EXPECT_EQ(shape(doc), "107(s4[265=1 266=2]s3[290=3])");
    rec(kCatCommon, 237, 4);  // another category: a group after
    EXPECT_EQ(shape(doc), "107(s4[265=1 266=2]s3[290=3])106(s2[237=4])");

    // Resumed in the middle of a part: the part and its group are split.
    doc->lastStep = a;
    // 266 followed a in the same part, so part s4 and group 107 both end after 265 and continue
    // after the new group 117.
    rec(kCatReverb, 388, 5);
    EXPECT_EQ(shape(doc), "107(s4[265=1])117(s21[388=5])107(s4[266=2]s3[290=3])106(s2[237=4])");
    doc->lastStep = a;
    // 272 has a's category, so its part s5 stays in a's group, ahead of group 117.
    rec(kCatTone1, 272, 6);
    EXPECT_EQ(shape(doc),
              "107(s4[265=1]s5[272=6])117(s21[388=5])107(s4[266=2]s3[290=3])106(s2[237=4])");
    // After a split, a step's own group pointer must agree with its part's.
    for (AlistI* i = alistFirst(doc->items); i; i = alistNextInTree(i)) {
        if (i->level == kAlistStep) {
            EXPECT_EQ(i->part->group, i->group);
        }
    }
}

TEST_F(AlistRecorderTest, TonesAndTheWaveParameter) {
    // The tone cells repeat 47 apart: 25 and 72 select tones 1 and 2, 84 and 131 hold the waves of
    // tones 2 and 3.
    int32_t* cells = paramImageCurrent.cells;
    cells[25] = cells[72] = 1;  // tones 1 and 2 selected
    cells[84] = 5;              // tone 2's wave
    cells[131] = 3;             // tone 3's wave
    rec(kCatTone1, 266, 7);
    EXPECT_EQ(doc->lastStep->category, 110);
    rec(kCatTone3, 264, 0);  // tone 3 is not selected: its own wave, as WAVE
    EXPECT_EQ(doc->lastStep->category, 109);
    EXPECT_EQ(doc->lastStep->id, 263);
    // The value sent was 0; the recorded 3 comes from cells[131].
    EXPECT_EQ(alistNewestValue(doc->lastStep)->value, 3);
    cells[25] = 0;
    rec(kCatTone1 + 1, 263, 0);  // tone 2 alone selected
    EXPECT_EQ(doc->lastStep->category, 108);
    EXPECT_EQ(alistNewestValue(doc->lastStep)->value, 5);
}

TEST_F(AlistRecorderTest, SelectorsFoldTheirChanges) {
    EXPECT_EQ(rec(kCatTone1, 247, 1), 0);
    AlistI* sel = doc->lastStep;
    // Folding into a tone selection returns 0, the same as a new step, so lastStep and subCount
    // tell the two apart.
    for (int k = 0; k < kAlistMaxSubRecords; ++k) EXPECT_EQ(rec(kCatTone1, 249, k & 1), 0);
    EXPECT_EQ(alistNewestValue(sel)->subCount, kAlistMaxSubRecords);
    EXPECT_EQ(rec(kCatTone1, 251, 1), 0);  // the seventeenth: a step of its own
    EXPECT_NE(doc->lastStep, sel);
    EXPECT_EQ(alistNewestValue(sel)->subCount, kAlistMaxSubRecords);

    EXPECT_EQ(rec(kCatDistortion, 309, 2), 0);
    AlistI* dist = doc->lastStep;
    EXPECT_EQ(rec(kCatDistortion, 451, 40), -1);  // folded once
    EXPECT_EQ(alistNewestValue(dist)->subCount, 1);
    EXPECT_EQ(rec(kCatDistortion, 451, 41), 0);  // then an ordinary step
    EXPECT_NE(doc->lastStep, dist);

    EXPECT_EQ(rec(kCatEffects, 258, 1), 0);
    AlistI* sw = doc->lastStep;
    // The ids run 259, 260, 261, 259. The repeated 259 takes a place of its own, and the fifth
    // change becomes a step.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(rec(kCatEffects, 259 + k % 3, 1), -1);
    EXPECT_EQ(alistNewestValue(sw)->subCount, 4);
    EXPECT_EQ(rec(kCatEffects, 260, 0), 0);
}

TEST_F(AlistRecorderTest, StartAndStop) {
    EXPECT_EQ(alistRecStop(), 0);
    EXPECT_EQ(alistCtx.state, 0u);
    EXPECT_EQ(alistCtx.noticeRequest, 1);
    EXPECT_EQ(alistRecStop(), -1);

    alistCtx.state = kAlistPlaying;
    alistRecToggle();
    EXPECT_EQ(alistCtx.state, kAlistPlaying);  // refused while playing
    alistCtx.state = 0;

    ASSERT_EQ(appCreateQueues(), 0);
    // A change left waiting from before the start, which has to empty the queue.
    midiQPush(outgoingParamQueue, kCatCommon, 237, 1, 0, 1, 0);
    paramImageCurrent.cells[5] = 77;
    win32SimAdvanceMs(2000);
    alistRecToggle();
    EXPECT_EQ(alistCtx.state, kAlistRecording);
    EXPECT_EQ(doc->image.cells[5], 77);  // an empty list starts from the editor's image
    EXPECT_EQ(paramImagePrevious.cells[5], 77);
    EXPECT_EQ(outgoingParamQueue->count, 0u);
    EXPECT_EQ(doc->recordingStart, 3000);
    rec(kCatCommon, 237, 1);
    // No time passed between the start and the first change.
    EXPECT_EQ(doc->leadIn, 0);
    alistRecToggle();
    EXPECT_EQ(alistCtx.state, 0u);
    appReleaseQueues();
}

}  // namespace
