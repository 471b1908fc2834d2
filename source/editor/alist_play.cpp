/*
 * Sends a recorded list again by moving a cursor of group, part, step and value, kept in
 * alistCtx.play. alistPlayStart puts the cursor on a step, alistPlayTick moves it by the time that
 * has passed and sends the value it lands on, and alistPlayStop makes the last played step the
 * document's current one. The playing flag is set by the caller after a successful start, and
 * ticks do nothing without it. The document's playGroup, playPart and playStep copy the cursor
 * after each value sent and are cleared when playback ends.
 */
#include "alist_play.h"

#include "alist_recorder.h"
#include "alist_replay.h"
#include "app_windows.h"
#include "link_glue.h"
#include "alist_screen.h"
#include "alist_list.h"
#include "alist_screen.h"
#include "synth_screen.h"

#include "app_state.h"
#include "link_send.h"
#include "os_window.h"

namespace {

const int kStringPlayStopped = 57;
// The order is the tone order: the index found here is also the index into the state array of
// playToneSelection.
const int kToneSelectIds[3] = {247, 249, 251};
// Indexed by category - 110, with 0 ending a short row: category 111 sends to 107 and 109,
// category 113 to all three.
constexpr int32_t kCombinationTones[4][3] = {
    {107, 108, 0}, {107, 109, 0}, {108, 109, 0}, {107, 108, 109}};

struct ViewMode {
    int options[4];
};
// Options 0-3 of the synthesizer screen's view for each mode.
constexpr ViewMode kViewModes[6] = {
    {{0, 0, 0, 0}}, {{0, 0, 0, 1}}, {{1, 0, 0, 0}}, {{0, 1, 0, 0}}, {{0, 0, 1, 0}}, {{0, 0, 1, 1}},
};
constexpr int32_t kEffectViewIds[] = {254, 255, 258, 259, 260, 261, 309, 343, 365, 387};
constexpr int32_t kMenuViewIds[] = {139, 237, 241, 243, 256, 257, 276, 284, 289, 295, 299};

bool within(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }
template <size_t N>
bool among(const int32_t (&ids)[N], int32_t id) {
    for (int32_t x : ids)
        if (x == id) return true;
    return false;
}
bool isEffectType(int32_t id) { return id == 309 || id == 343 || id == 365 || id == 387; }
int toneSelectIndex(int32_t id) {
    for (int k = 0; k < 3; ++k)
        if (kToneSelectIds[k] == id) return k;
    return -1;
}

AlistPlayState& play() { return alistCtx.play; }
bool playing() { return (alistCtx.state & kAlistPlaying) != 0; }
bool busy() { return (alistCtx.state & (kAlistPlaying | kAlistRecording)) != 0; }

// How much faster than real time the step must run: 5000 ms of values in a step time of 2000 ms
// give 2.5. A step that already fits gets 1.0, so it is not stretched, and a step time of 0 never
// reaches the division.
double ratioOf(const AlistI* step) {
    const int32_t t = play().stepTime;
    if (t > 0 && step->totalDuration > t) return (double)step->totalDuration / (double)t;
    return 1.0;
}

// The step that follows in play order: the part's next, the next part's first, or the
// first of the next group's first part.
bool followingStep(AlistI*& g, AlistI*& p, AlistI*& s) {
    if (s->next) {
        s = s->next;
        return true;
    }
    // Parts without steps are passed over here, and groups without any step in the loop below. The
    // three references are written only on success.
    for (AlistI* part = p->next; part; part = part->next)
        if (AlistI* first = alistFirst(part->children)) {
            p = part, s = first;
            return true;
        }
    for (AlistI* group = g->next; group; group = group->next)
        for (AlistI* part = alistFirst(group->children); part; part = part->next)
            if (AlistI* first = alistFirst(part->children)) {
                g = group, p = part, s = first;
                return true;
            }
    return false;
}

// The next step that has something to play; the cursor moves only when there is one.
bool nextStep(AlistI*& g, AlistI*& p, AlistI*& s) {
    // The search runs on copies because followingStep moves its arguments even to a step without
    // values, which may turn out to be the last one.
    AlistI *ng = g, *np = p, *ns = s;
    do {
        if (!followingStep(ng, np, ns)) return false;
    } while (!alistFirstValue(ns));
    g = ng, p = np, s = ns;
    return true;
}

// A tone selection with folded changes: the final states of the three tones, switched
// off first and on after, in tone order, so that one tone stays selected throughout.
void playToneSelection(const AlistI* s, const AlVal* v) {
    if (v->subCount == 0) {
        alistSendValue(106, v->value, s->id, 0);
        return;
    }
    // A tone without a record counts as off. Later records overwrite earlier ones: own value 1 for
    // 247, then 249 on and 247 off, end as {0, 1, 0}, so 247 and 251 are switched off and then 249
    // on.
    int state[3] = {0, 0, 0};
    state[toneSelectIndex(s->id)] = v->value;
    for (int k = 0; k < v->subCount && k < kAlistMaxSubRecords; ++k) {
        const AItoge* t = v->sub[k];
        const int n = t ? toneSelectIndex(t->id) : -1;
        if (n >= 0) state[n] = t->value;
    }
    // A final state with no tone selected is not sent at all.
    if (!state[0] && !state[1] && !state[2]) return;
    for (int k = 0; k < 3; ++k)
        if (!state[k]) alistSendValue(106, 0, kToneSelectIds[k], 0);
    for (int k = 0; k < 3; ++k)
        if (state[k]) alistSendValue(106, 1, kToneSelectIds[k], 0);
}

void applyCursorValue() {
    AlistPlayState& ps = play();
    AlistI* s = ps.step;
    AlistI* p = ps.part;
    const AlVal* v = ps.value;
    p->flags |= kAlistRecent;
    alistListRefresh();
    alistRefresh();
    if (toneSelectIndex(s->id) >= 0) {
        playToneSelection(s, v);
    } else {
        const int32_t c = s->category;
        if (within(c, 110, 113)) {
            const int32_t* tones = kCombinationTones[c - 110];
            // The paired parameter goes out before the main value, to each tone of the combination
            // in turn.
            if (v->pairId)
                for (int k = 0; k < 3 && tones[k]; ++k)
                    alistSendValue(tones[k], v->pairValue, v->pairId, 2);
            for (int k = 0; k < 3 && tones[k]; ++k) alistSendValue(tones[k], v->value, s->id, 0);
        } else {
            if (v->pairId) alistSendValue(c, v->pairValue, v->pairId, 2);
            alistSendValue(c, v->value, s->id, 0);
        }
        // Values folded into an effect type step are applied with origin 2, all others with origin
        // 0.
        const int origin = isEffectType(s->id) ? 2 : 0;
        for (int k = 0; k < v->subCount && k < kAlistMaxSubRecords; ++k)
            if (const AItoge* t = v->sub[k]) alistSendValue(t->category, t->value, t->id, origin);
    }
    s->currentValue = (AlVal*)v;
    alistFollowView(p, s);
    flushParameterSends();
    // Copied after sending, so the document shows the position of the value just played.
    if (sAlist* doc = alistCtx.current) {
        doc->playGroup = ps.group;
        doc->playPart = ps.part;
        doc->playStep = ps.step;
    }
}

void clearPlayPosition(sAlist* doc) {
    if (doc) doc->playGroup = doc->playPart = doc->playStep = nullptr;
}

}  // namespace

void alistPlayToggle() {
    if (playing()) {
        if (!(alistCtx.state & kAlistRecording)) alistPlayStop(0);
        appEnableSynthMenuGroupA(1);
        return;
    }
    sAlist* doc = alistCtx.current;
    // The empty list is ruled out first, because alistPlayStart changes the toolbar, the send
    // delay and the cursor once it succeeds.
    if (doc && doc->items.head && alistPlayStart() == 0) {
        alistCtx.state |= kAlistPlaying;
        appEnableSynthMenuGroupA(0);
    } else {
        alistPlayButtonRelease();
    }
}

void alistStopButton() {
    if (alistCtx.state & kAlistRecording) {
        // alistRecStop raises the notice request, so the earlier value is kept and put back after
        // it.
        const int notice = alistCtx.noticeRequest;  // the button needs no telling
        alistRecStop();
        alistCtx.noticeRequest = notice;
    } else {
        alistPlayStop(0);
    }
    appEnableSynthMenuGroupA(1);
}

void alistPrevButton() {
    if (busy()) return;
    alistStepBack();
    alistRefresh();
    alistListRefresh();
    alistFollowCurrent();
}

void alistNextButton() {
    if (busy()) return;
    alistStepForward();
    alistRefresh();
    alistListRefresh();
    alistFollowCurrent();
}

int alistPlayStart() {
    sAlist* doc = alistCtx.current;
    if (!doc) return -1;
    // The start: the current item's first step, or the list's first step.
    AlistI* c = doc->current ? doc->current : alistFirst(doc->items);
    AlistI* s = c;
    // A group leads to its first part and a part to its first step. An empty level gives null,
    // which the check below refuses before anything has been changed.
    if (s && s->level == kAlistGroup) s = alistFirst(s->children);
    if (s && s->level == kAlistPart) s = alistFirst(s->children);
    if (!s || s->level != kAlistStep || !s->part || !s->group || !alistFirstValue(s)) return -1;

    AlistPlayState& ps = play();
    alistToolbarEnable(0);
    // A lastTick of 0 means that no tick has run yet; the first tick takes the clock from there
    // and counts no time.
    ps.position = ps.timeInStep = ps.lastTick = 0;
    // No mode has the number -1, so the first alistFollowView call sets the view whatever it was.
    ps.viewMode = -1;
    ps.applied = ps.endFlag = 0;
    alistSetValueCursors(1);
    ps.group = s->group;
    ps.part = s->part;
    ps.step = s;
    // Ticks send only values the cursor moves to, so this first value is never sent by a tick.
    ps.value = alistFirstValue(s);
    setSendDelayFast();
    alistReplay(1, doc, s, 1, 1);
    ps.ratio = ratioOf(s);
    if (appFlags & kAppBulkTransfer) requestMissingData();
    return 0;
}

int alistPlayTick() {
    AlistPlayState& ps = play();
    sAlist* doc = alistCtx.current;
    ps.applied = 0;
    // Step and value are also null when the played item was deleted; the tick then only clears the
    // document's position.
    if (!playing() || !doc || !ps.step || !ps.value) {
        clearPlayPosition(doc);
        return 0;
    }
    const int64_t now = alistNow();
    if (ps.lastTick == 0) ps.lastTick = now;
    const int64_t d = now - ps.lastTick;
    ps.lastTick = now;

    bool moved = false;
    if (ps.position > ps.value->duration) {
        if (ps.value->next) {
            // Values whose time has already passed are skipped, not sent.
            ps.position -= ps.value->duration;
            ps.value = ps.value->next;
            // With durations 10, 10, 10, 500 and position 100, the position falls to 90, 80 and 70
            // while the cursor reaches the fourth value. The last value stops the loop even if its
            // time is over.
            while (ps.position > ps.value->duration && ps.value->next) {
                ps.position -= ps.value->duration;
                ps.value = ps.value->next;
            }
            // The last value is held until the step time is over as well. This test uses
            // timeInStep, which runs in real time, while position runs at the ratio.
            moved = true;
        } else if (ps.timeInStep > ps.stepTime) {
            if (nextStep(ps.group, ps.part, ps.step)) {
                ps.ratio = ratioOf(ps.step);
                ps.value = alistFirstValue(ps.step);
                // Time beyond the end of the old step is dropped, so each step starts at zero.
                ps.timeInStep = ps.position = 0;
                alistScrollToRow(ps.step->row);
                moved = true;
            } else if (!(alistCtx.state & kAlistPlayedToEnd)) {
                // The flag keeps this branch from running again. The cursor stays on the last
                // step, and later ticks send nothing.
                alistCtx.state |= kAlistPlayedToEnd;
                alistRequestOneMoreRefresh();
            }
        }
        if (moved && playing() && !(alistCtx.state & kAlistPlayedToEnd)) {
            applyCursorValue();
            ps.applied = 1;
        }
    }
    // Time is added after the check, so the milliseconds of this tick can move the cursor at the
    // next one at the earliest.
    ps.timeInStep += d;
    // With ratio 2.5 and 10 ms, position grows by 20 and timeInStep by 10.
    ps.position += (int64_t)ps.ratio * d;  // the fraction of the ratio is dropped
    if (alistCtx.state & kAlistPlayedToEnd) ps.endFlag = 1;
    return ps.applied;
}

int alistPlayStop(int notify) {
    // Done before the check, so the toolbar comes back even when the call returns -1.
    alistToolbarEnable(1);
    if (!playing()) return -1;
    alistCtx.state &= ~(kAlistPlaying | kAlistPlayedToEnd);
    alistPlayButtonRelease();
    AlistPlayState& ps = play();
    sAlist* doc = alistCtx.current;
    // The selection mark moves from the old current item to the played step. The step is null if
    // it was deleted during playback; then the current item is left alone.
    if (doc && ps.step) {
        alistScrollToRow(ps.step->row);
        if (doc->current) doc->current->flags &= ~kAlistSelected;
        doc->current = ps.step;
        ps.step->flags |= kAlistSelected;
        // During playback currentValue followed the cursor; at rest it is the step's newest value.
        ps.step->currentValue = alistNewestValue(ps.step);
    }
    clearPlayPosition(doc);
    alistSetValueCursors(0);
    ps.endFlag = 0;
    alistRedrawAreas();
    alistRefresh();
    if (sWin* w = appWindows.alist.win) {
        if (w->window) w->window->makeCurrent();
        if (notify) appMessageBox(kStringPlayStopped, 0);
    }
    appEnableSynthMenuGroupA(1);
    sendAllNotesOff();
    // Flushed while the fast delay set by alistPlayStart is still in force.
    flushParameterSends();
    setSendDelayNormal();
    if (appWindows.synth.screen) synthSetFramesMode(appWindows.synth.screen, 0);
    return 0;
}

void alistSendValue(int32_t category, int32_t value, int32_t id, int32_t origin) {
    // The two calls are independent: the editor takes the value even when the send fails. Both
    // take the value first, unlike this function.
    sendParameter(value, category, id);
    applyParameter(value, category, id, origin, 1);
}

void alistFollowView(const AlistI* part, const AlistI* step) {
    if (!part || !step) return;
    // The order of the tests decides: a part in section 18 to 21 gives mode 2 whatever the step
    // is, and step 307 gives 5 only inside a part with id 300 to 307.
    int mode = 0;
    if (within(part->section, 18, 21) || among(kEffectViewIds, step->id))
        mode = 2;
    else if (within(part->id, 300, 307))
        mode = step->id == 307 ? 5 : 4;
    else if (among(kMenuViewIds, step->id))
        mode = 1;
    else if (step->id == 244 || step->id == 245)
        mode = 3;
    AlistPlayState& ps = play();
    // The options are set only when the mode changes, so steps that share a mode leave the view as
    // it is.
    if (mode == ps.viewMode) return;
    ps.viewMode = mode;
    if (CwemUI* screen = appWindows.synth.screen)
        for (int option = 0; option < 4; ++option)
            synthSetView(screen, option, kViewModes[mode].options[option]);
}

void alistFollowCurrent() {
    sAlist* doc = alistCtx.current;
    if (!doc || !doc->current || !alistScreenExists()) return;
    AlistI* c = doc->current;
    if (c->level == kAlistStep) {
        alistFollowView(c->part, c);
    } else {
        // A group stands for its first part, and a part for its first step. If either is missing,
        // alistFollowView gets null and returns.
        AlistI* part = c->level == kAlistPart ? c : alistFirst(c->children);
        alistFollowView(part, part ? alistFirst(part->children) : nullptr);
    }
}
