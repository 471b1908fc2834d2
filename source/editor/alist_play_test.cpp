/*
 * Plays small lists on a simulated clock and checks which values go out, when, and in what state
 * playback leaves the document. The fixture builds a list through stepWith, whose clock advances
 * become the recorded durations, and run then ticks until endFlag is raised or a time limit
 * passes. Wiring records what was applied to the editor and what went to the port. State shared
 * through alistCtx is reset after each test, with a count of live blocks to catch leaks.
 */
#include "alist_play.h"

#include "alist_replay.h"
#include "link_glue.h"
#include "testing/alist_port.h"
#include "testing/alist_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using namespace alist_testing;

struct Played {
    int64_t at;  // ms after the start
    int32_t id;
    int32_t value;
    bool operator==(const Played&) const = default;
};

struct AlistPlayTest : ::testing::Test {
    Session session;
    Wiring wiring;
    // Member order matters: the count is taken after the session and wiring exist but before the
    // document, so the document must be freed again for the counts to match.
    int blocksBefore = liveBlocks();
    sAlist* doc = alistNew();

    void SetUp() override { alistCtx.current = doc; }
    void TearDown() override {
        alistContextReset();
        EXPECT_EQ(liveBlocks(), blocksBefore);
    }
    // A step whose values follow each other by the given gaps; the clock ends after them.
    AlistI* stepWith(AlistI* part, int32_t id, std::vector<int32_t> values, std::vector<int> gaps) {
        // Without a part the step is added through addStep on the document; with one it joins that
        // part.
        AlistI* s = part ? addStepTo(part, id, values[0]) : addStep(doc, kCatCommon, id, values[0]);
        for (size_t k = 1; k < values.size(); ++k) {
            win32SimAdvanceMs(gaps[k - 1]);
            alistAppendValue(s, values[k]);
        }
        // One more gap than there are further values lets time pass after the last value, which
        // gives it a duration once the next step is recorded.
        if (gaps.size() >= values.size()) win32SimAdvanceMs(gaps.back());
        return s;
    }
    // Ticks every `every` ms until the end is reached or `limit` ms have passed; what was
    // sent, by the playing step and value, with its time.
    std::vector<Played> run(int every, int64_t limit) {
        std::vector<Played> out;
        const int64_t start = alistNow();
        // The first tick only takes the clock, so playback time and `at` both start from here.
        alistPlayTick();
        while (!alistCtx.play.endFlag && alistNow() - start < limit) {
            win32SimAdvanceMs(every);
            const int64_t at = alistNow() - start;
            // After a tick that returned 1 the cursor stands on the value just sent, so it can be
            // read from there.
            if (alistPlayTick())
                out.push_back({at, alistCtx.play.step->id, alistCtx.play.value->value});
        }
        return out;
    }
};

TEST_F(AlistPlayTest, ShortStepPlaysInRealTimeThenWaitsForTheStepTime) {
    AlistI* a = stepWith(nullptr, 237, {1, 2, 3}, {250, 250, 100});
    stepWith(a->part, 241, {7}, {});
    // The gaps add up: 250 + 250 + 100.
    ASSERT_EQ(a->totalDuration, 600);
    alistPlayToggle();
    ASSERT_NE(alistCtx.state & kAlistPlaying, 0u);
    const std::vector<Played> got = run(10, 5000);
    // Value 1 is missing because the cursor starts on it and ticks send only what the cursor moves
    // to.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].value, 2);
    // The tick at 260 ms sees position 250, which is not yet more than the duration, so the value
    // goes out at 270. The tolerances cover such late ticks.
    EXPECT_NEAR(got[0].at, 250, 20);
    EXPECT_EQ(got[1].value, 3);
    EXPECT_NEAR(got[1].at, 500, 30);
    EXPECT_EQ(got[2].id, 241);
    // The first step has only 600 ms of values, so the next step waits for the step time of 2000
    // ms.
    EXPECT_NEAR(got[2].at, 2000, 30);
    EXPECT_EQ(alistCtx.play.step->id, 241);  // stays on the last step
    EXPECT_NE(alistCtx.state & kAlistPlayedToEnd, 0u);
}

TEST_F(AlistPlayTest, LongStepIsSqueezedByTheWholePartOfItsRatio) {
    AlistI* a = stepWith(nullptr, 237, {1, 2}, {2500, 2500});
    stepWith(a->part, 241, {7}, {});
    alistPlayStart();
    // alistPlayStart leaves the flag to its caller; without it the ticks below would do nothing.
    alistCtx.state |= kAlistPlaying;
    EXPECT_DOUBLE_EQ(alistCtx.play.ratio, 2.5);
    alistPlayTick();
    win32SimAdvanceMs(10);
    alistPlayTick();
    // 10 ms times the whole part 2 of the ratio 2.5 gives 20; timeInStep stays in real time.
    EXPECT_EQ(alistCtx.play.position, 20);
    EXPECT_EQ(alistCtx.play.timeInStep, 10);
}

TEST_F(AlistPlayTest, ATickSkipsValuesWhoseTimeHasPassed) {
    AlistI* a = stepWith(nullptr, 237, {1, 2, 3, 4}, {10, 10, 10, 500});
    stepWith(a->part, 241, {7}, {});
    alistPlayToggle();
    alistPlayTick();
    win32SimAdvanceMs(100);
    // This tick sends nothing: it checks position 0 first and adds the 100 ms afterwards.
    alistPlayTick();  // 100 ms played: three values have passed
    // Read only to empty the record, so that the comparison below sees just the next tick.
    wiring.applied();
    win32SimAdvanceMs(10);
    EXPECT_EQ(alistPlayTick(), 1);
    EXPECT_EQ(alistCtx.play.value->value, 4);
    // Values 2 and 3 were skipped within one tick and never reached the editor.
    EXPECT_EQ(wiring.applied(), (std::vector<Applied>{{kCatCommon, 237, 4}}));
}

TEST_F(AlistPlayTest, PlayWithoutAGroupReleasesAndPlayDuringPlaybackStops) {
    // The document has no items yet, so the toggle starts nothing and the stop finds nothing to
    // end.
    alistPlayToggle();
    EXPECT_EQ(alistCtx.state & kAlistPlaying, 0u);
    EXPECT_EQ(alistPlayStop(0), -1);

    AlistI* a = stepWith(nullptr, 237, {1, 2}, {100, 100});
    AlistI* b = stepWith(a->part, 241, {7}, {});
    // Playback starts at the current item, not at the head of the list.
    doc->current = b;
    alistPlayToggle();
    EXPECT_NE(alistCtx.state & kAlistPlaying, 0u);
    EXPECT_EQ(alistCtx.play.step, b);
    EXPECT_EQ(currentMidiOut->pause, kPauseFastMs);
    alistPlayToggle();
    EXPECT_EQ(alistCtx.state & kAlistPlaying, 0u);
    EXPECT_EQ(doc->current, b);
    EXPECT_EQ(doc->playStep, nullptr);
}

TEST_F(AlistPlayTest, TheEndStopsWithTheLastStepCurrentAndAllNotesOff) {
    AlistI* a = stepWith(nullptr, 237, {1}, {100});
    AlistI* b = stepWith(a->part, 241, {7, 8}, {100});
    alistPlayToggle();
    run(10, 10000);
    ASSERT_EQ(alistCtx.play.endFlag, 1);
    EXPECT_EQ(doc->playStep, b);
    // Emptied so that the search below finds only what the stop itself sends.
    wiring.port.sent.clear();
    EXPECT_EQ(alistPlayStop(0), 0);
    EXPECT_EQ(doc->current, b);
    EXPECT_EQ(b->currentValue, alistNewestValue(b));
    EXPECT_EQ(doc->playStep, nullptr);
    EXPECT_EQ(alistCtx.state & (kAlistPlaying | kAlistPlayedToEnd), 0u);
    const auto notesOff = std::find_if(
        wiring.port.sent.begin(), wiring.port.sent.end(), [](const std::vector<uint8_t>& m) {
            // A control change on any channel, as the mask drops the channel, with controller
            // 0x7B, which is All Notes Off.
            return m.size() >= 3 && (m[0] & 0xF0) == 0xB0 && m[1] == 0x7B;
        });
    EXPECT_NE(notesOff, wiring.port.sent.end());
    EXPECT_EQ(linkSendFailed, 0);
}

TEST_F(AlistPlayTest, WithoutAPortValuesStillReachTheEditor) {
    AlistI* a = stepWith(nullptr, 237, {1, 2}, {50, 50});
    stepWith(a->part, 241, {7}, {});
    currentMidiOut = nullptr;
    alistPlayToggle();
    run(10, 3000);
    EXPECT_EQ(alistCtx.play.step->id, 241);
    // The failed send is noted, yet the value was still applied to the editor.
    EXPECT_EQ(linkSendFailed, 1);
    EXPECT_EQ(lastAppliedChange.id, 241);
}

TEST_F(AlistPlayTest, ToneSelectionSwitchesOffBeforeOn) {
    struct Case {
        int32_t own;                            // TONE1 SELECT's own value
        std::vector<std::pair<int, int>> subs;  // folded (id, value)
        std::vector<Applied> sent;
    };
    // Each expected list holds the tones that end switched off, then those that end on, both in
    // tone order. Own value 0 with 251 on ends as {0, 0, 1}: 247 off, 249 off, 251 on. The last
    // case leaves every tone off and sends nothing.
    const Case cases[] = {
        {1, {}, {{106, 247, 1}}},
        {1, {{249, 1}, {247, 0}}, {{106, 247, 0}, {106, 251, 0}, {106, 249, 1}}},
        {1, {{249, 1}}, {{106, 251, 0}, {106, 247, 1}, {106, 249, 1}}},
        {1, {{251, 1}}, {{106, 249, 0}, {106, 247, 1}, {106, 251, 1}}},
        {1, {{249, 1}, {251, 1}}, {{106, 247, 1}, {106, 249, 1}, {106, 251, 1}}},
        {0, {{249, 1}, {251, 1}}, {{106, 247, 0}, {106, 249, 1}, {106, 251, 1}}},
        {0, {{251, 1}}, {{106, 247, 0}, {106, 249, 0}, {106, 251, 1}}},
        {0, {{249, 0}}, {}},
    };
    for (const Case& c : cases) {
        // Frees the document of the round before, in the first round the fixture's own, so the
        // leak check still holds.
        alistContextReset();
        doc = alistNew();
        alistCtx.current = doc;
        AlistI* first = stepWith(nullptr, 237, {1}, {100});
        // The selection has to be the second step, as the value playback starts on is not sent by
        // ticks.
        AlistI* sel = addStepTo(first->part, 247, c.own);
        for (auto [id, value] : c.subs) {
            AItoge* t = (AItoge*)memCalloc(sizeof(AItoge), "AItoge");
            *t = {kCatCommon, id, value};
            AlVal* v = alistNewestValue(sel);
            // The value owns the record from here on, and it is freed with the document.
            v->sub[v->subCount++] = t;
        }
        alistPlayToggle();
        // Drops what starting playback applied, leaving only what the ticks send.
        wiring.applied();
        run(10, 5000);
        EXPECT_EQ(wiring.applied(), c.sent) << c.own << " " << c.subs.size();
        alistPlayStop(0);
    }
}

TEST_F(AlistPlayTest, FollowingTheViewPicksAModeOnce) {
    struct Case {
        int32_t section, partId, stepId;
        int mode;
    };
    // The first case shows the section deciding, the fourth and fifth the part's id, and the last
    // one falls through to mode 0.
    const Case cases[] = {
        {19, 237, 237, 2}, {2, 237, 309, 2}, {2, 258, 258, 2}, {9, 301, 307, 5},
        {9, 300, 301, 4},  {2, 237, 139, 1}, {2, 237, 245, 3}, {2, 237, 240, 0},
    };
    for (const Case& c : cases) {
        // Blank items are enough, since alistFollowView reads only the ids and the part's section.
        AlistI part = {}, step = {};
        part.section = c.section;
        part.id = c.partId;
        step.id = c.stepId;
        alistFollowView(&part, &step);
        EXPECT_EQ(alistCtx.play.viewMode, c.mode) << c.stepId;
    }
}

TEST_F(AlistPlayTest, EmptyRecordsArePassedOverAndAFreedCursorIsForgotten) {
    AlistI* a = stepWith(nullptr, 237, {1}, {100});
    alistNewChild(doc->items.head ? alistFirst(doc->items) : nullptr, kAlistPart, 241, nullptr,
                  nullptr, kCatCommon, 0, -1);  // a part without steps
    AlistI* c = stepWith(nullptr, 243, {3}, {});
    alistPlayToggle();
    run(10, 5000);
    // Reaching this step shows that the search went past the part without steps.
    EXPECT_EQ(alistCtx.play.step, c);

    alistPlayStop(0);
    doc->current = a;
    alistPlayToggle();
    alistDeleteItem(a->group, doc);  // the played step goes with its group
    EXPECT_EQ(alistCtx.play.step, nullptr);
    EXPECT_EQ(alistPlayTick(), 0);
    // The playing flag is still set, so this counts as a stop, but with no step left there is
    // nothing to make current.
    EXPECT_EQ(alistPlayStop(0), 0);
    EXPECT_EQ(alistCtx.state & kAlistPlaying, 0u);
}

TEST_F(AlistPlayTest, TransportIsRefusedWhileBusy) {
    AlistI* a = stepWith(nullptr, 237, {1}, {100});
    stepWith(a->part, 241, {7}, {});
    // Set directly, without alistRecToggle, so that only the flag is tested.
    alistCtx.state = kAlistRecording;
    alistNextButton();
    EXPECT_EQ(doc->current, nullptr);
    alistStopButton();  // ends recording without telling
    EXPECT_EQ(alistCtx.state, 0u);
    // alistRecStop raised the request and the button put the old value back.
    EXPECT_EQ(alistCtx.noticeRequest, 0);
    // With no current item, NEXT picks the first one, and PREV below stays there.
    alistNextButton();
    EXPECT_EQ(doc->current, alistFirst(doc->items));
    alistPrevButton();
    EXPECT_EQ(doc->current, alistFirst(doc->items));
}

}  // namespace
