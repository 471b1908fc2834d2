// A whole session against the simulated instrument: changes are recorded, the list is
// saved and read back, replayed row by row and played back on the virtual clock.
#include "alist_file.h"
#include "alist_play.h"
#include "alist_recorder.h"
#include "alist_replay.h"
#include "link_glue.h"
#include "testing/alist_testing.h"
#include "testing/editor_session_testing.h"
#include "user_settings.h"

#include "queues.h"
#include "tav_packet.h"

#include <win32_midi_sim.h>

#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <map>
#include <vector>

namespace {

using namespace alist_testing;
using Bytes = std::vector<uint8_t>;

struct Change {
    int64_t at;  // ms after the first
    int32_t category, id, value;
};
// Two quick changes of one parameter (one step), a second parameter, a tone parameter
// twice, and the first parameter again in a group of its own.
constexpr Change kSession[] = {
    {0, kCatCommon, 237, 10},   {200, kCatCommon, 237, 20}, {1500, kCatCommon, 243, 5},
    {3200, kCatTone1, 269, 50}, {3500, kCatTone1, 269, 60}, {5000, kCatCommon, 237, 30},
};
constexpr int kChanges = sizeof kSession / sizeof kSession[0];

struct Message {
    int64_t at;
    Bytes bytes;
};

struct AlistSessionTest : ::testing::Test {
    Session session;
    int64_t start = 0;
    std::vector<Message> recorded;    // what each change sent, with its time
    std::vector<Bytes> memory;        // the instrument's patch before and after each change
    std::map<int64_t, int> changeAt;  // a value's time: the change that made it
    ParamImage finalImage = {};

    static KzSimInstrument& sim() { return win32SimMidiInstrument(); }

    void SetUp() override {
        // The MIDI driver thread frees what the main thread allocates.
        memLockCreate();
        win32SimMidiClearFaults();
        editor_testing::resetInstrument();
        userSettings.midiInName[0] = 0;
        userSettings.midiOutName[0] = 0;
        appFlags = 0;
        identityState = -1;
        linkSendFailed = 0;
        outgoingParamQueue = (midiQ*)memCalloc(sizeof(midiQ), "midiQ");
        incomingParamQueue = (midiQ*)memCalloc(sizeof(midiQ), "midiQ");
        ASSERT_EQ(connectDevice(), 0);
        pump();
        ASSERT_EQ(identityState, 1);
        appFlags = 0;
        linkSendFailed = 0;
    }
    void TearDown() override {
        alistContextReset();
        // What is still on its way comes back to the device before the device goes.
        win32SimMidiWaitIdle();
        releaseDevices();
        win32SimMidiWaitIdle();
        memFree(outgoingParamQueue);
        memFree(incomingParamQueue);
        outgoingParamQueue = incomingParamQueue = nullptr;
    }
    static void pump() { editor_testing::pumpLink(); }
    static std::vector<Bytes> logSince(size_t from) {
        std::vector<Bytes> out;
        const auto log = sim().log();
        for (size_t k = from; k < log.size(); ++k) out.push_back(log[k].bytes);
        return out;
    }

    // The editor sends each change and the recorder takes it, as the window loops do.
    void record() {
        // Only tone 1 selected, so that a tone change stays a tone 1 step.
        paramImageCurrent.cells[toneBase(0) + kToneSelect] = 1;
        paramImageCurrent.cells[toneBase(1) + kToneSelect] = 0;
        paramImageCurrent.cells[toneBase(2) + kToneSelect] = 0;
        sendPatchImage(&paramImageCurrent, 1);
        win32SimMidiWaitIdle();
        memory.push_back(sim().temporaryPatch());

        alistCtx.current = alistNew();
        alistRecToggle();
        ASSERT_NE(alistCtx.state & kAlistRecording, 0u);
        start = alistNow();
        for (int k = 0; k < kChanges; ++k) {
            const Change& c = kSession[k];
            const int64_t wait = start + c.at - alistNow();
            ASSERT_GE(wait, 0) << k;
            win32SimAdvanceMs((int)wait);
            changeAt[alistNow()] = k;
            alistRecordEvent(c.category, c.id, c.value, -1, 0, 0);
            applyParameter(c.value, c.category, c.id, 0, 0);
            const size_t before = sim().log().size();
            sendParameter(c.value, c.category, c.id);
            flushParameterSends();
            win32SimMidiWaitIdle();
            for (Bytes& m : logSince(before)) recorded.push_back({c.at, m});
            memory.push_back(sim().temporaryPatch());
        }
        win32SimAdvanceMs(500);
        alistRecToggle();
        finalImage = paramImageCurrent;
        ASSERT_EQ(linkSendFailed, 0);
    }
};

Bytes save(sAlist* doc) {
    rukFile f = {};
    f.stream = tmpfile();
    EXPECT_EQ(alistWriteFile(doc, &f), 0);
    Bytes b((size_t)ftell(f.stream));
    rewind(f.stream);
    EXPECT_EQ(fread(b.data(), 1, b.size(), f.stream), b.size());
    fclose(f.stream);
    return b;
}

sAlist* load(Bytes b) {
    rukFile f = {};
    f.data = b.data();
    f.size = (uint32_t)b.size();
    return alistReadFile(&f);
}

void expectSameDocument(const sAlist* a, const sAlist* b) {
    EXPECT_EQ(shape(a), shape(b));
    EXPECT_STREQ(a->title, b->title);
    EXPECT_STREQ(a->creator, b->creator);
    EXPECT_EQ(memcmp(&a->image, &b->image, sizeof a->image), 0);
    AlistI* x = alistFirst(a->items);
    AlistI* y = alistFirst(b->items);
    for (; x && y; x = alistNextInTree(x), y = alistNextInTree(y)) {
        EXPECT_EQ(x->level, y->level);
        EXPECT_EQ(x->category, y->category);
        EXPECT_EQ(x->id, y->id);
        EXPECT_EQ(x->section, y->section);
        EXPECT_EQ(x->totalDuration, y->totalDuration) << x->id;
        AlVal* v = alistFirstValue(x);
        AlVal* w = alistFirstValue(y);
        for (; v && w; v = v->next, w = w->next) {
            EXPECT_EQ(v->value, w->value);
            EXPECT_EQ(v->time, w->time);
            EXPECT_EQ(v->duration, w->duration) << x->id;
            EXPECT_EQ(v->pairCategory, w->pairCategory);
            EXPECT_EQ(v->pairId, w->pairId);
            EXPECT_EQ(v->pairValue, w->pairValue);
            EXPECT_EQ(v->subCount, w->subCount);
        }
        EXPECT_EQ(v, nullptr);
        EXPECT_EQ(w, nullptr);
    }
    EXPECT_EQ(x, nullptr);
    EXPECT_EQ(y, nullptr);
}

TEST_F(AlistSessionTest, RecordSaveLoadReplayAndPlayBack) {
    record();
    sAlist* recordedDoc = alistCtx.current;
    ASSERT_EQ(shape(recordedDoc), "106(s2[237=10,20 243=5])107(s4[269=50,60])106(s2[237=30])")
        << "the session's tree";

    // Saved and read back: the same document, durations included.
    sAlist* loaded = load(save(recordedDoc));
    ASSERT_NE(loaded, nullptr);
    expectSameDocument(recordedDoc, loaded);

    // Made current: the editor and the instrument are where the recording ended.
    sim().clearLog();
    alistSetCurrent(loaded);
    win32SimMidiWaitIdle();
    EXPECT_EQ(alistCtx.current, loaded);
    EXPECT_EQ(loaded->current, nullptr);
    EXPECT_EQ(memcmp(&paramImageCurrent, &finalImage, sizeof finalImage), 0);
    EXPECT_EQ(sim().temporaryPatch(), memory.back());

    // Row by row: every row puts the instrument where the recording was at that row.
    std::map<AlistI*, int> expected;  // row: index into memory
    int reached = 0;
    for (AlistI* i = alistFirst(loaded->items); i; i = alistNextInTree(i)) {
        if (i->level == kAlistStep) reached = changeAt.at(alistNewestValue(i)->time) + 1;
        expected[i] = reached;
    }
    int rows = 0;
    for (AlistI* previous = nullptr;; ++rows) {
        ASSERT_EQ(alistStepForward(), 0);
        AlistI* row = loaded->current;
        if (row == previous) break;  // the last row: nothing happens
        win32SimMidiWaitIdle();
        EXPECT_EQ(sim().temporaryPatch(), memory[expected.at(row)]) << "row " << rows;
        previous = row;
    }
    EXPECT_EQ(rows, 10);

    // Played back from the top: the same messages at the recorded times. The first value
    // of the first step is the state playback starts from, so it is not sent again.
    alistReplay(0, loaded, nullptr, 1, 1);
    alistCtx.play.stepTime = 1000;
    alistPlayToggle();
    ASSERT_NE(alistCtx.state & kAlistPlaying, 0u);
    win32SimMidiWaitIdle();
    std::vector<Message> played;
    size_t seen = sim().log().size();
    const int64_t playStart = alistNow();
    while (!alistCtx.play.endFlag && alistNow() - playStart < 20000) {
        const int64_t at = alistNow() - playStart;
        alistPlayTick();
        win32SimMidiWaitIdle();
        for (Bytes& m : logSince(seen)) played.push_back({at, m});
        seen = sim().log().size();
        win32SimAdvanceMs(1);
    }
    ASSERT_EQ(alistCtx.play.endFlag, 1);
    ASSERT_EQ(played.size(), recorded.size() - 1);
    for (size_t k = 0; k < played.size(); ++k) {
        const Message& want = recorded[k + 1];
        EXPECT_EQ(played[k].bytes, want.bytes) << k;
        // A value goes out on the first tick past its time, and a new step starts from
        // that tick: with 1 ms ticks each value may add a little lateness.
        EXPECT_NEAR(played[k].at, want.at, 5 * (int64_t)(k + 1)) << k;
    }

    seen = sim().log().size();
    EXPECT_EQ(alistPlayStop(0), 0);
    win32SimMidiWaitIdle();
    const std::vector<Bytes> after = logSince(seen);
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.back()[1], 0x7B);  // all notes off
    EXPECT_EQ(loaded->current, alistLast(alistLast(alistLast(loaded->items)->children)->children));
    EXPECT_EQ(linkSendFailed, 0);
}

}  // namespace
