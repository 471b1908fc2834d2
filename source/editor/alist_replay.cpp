/*
 * Rebuilds the editor's parameters for a chosen row by starting from the document's image and
 * applying the newest value of the steps up to it, then sends the patch as a whole. The two step
 * calls find the neighbouring visible row and hand it to alistReplay. alistSetCurrent uses the
 * same replay to bring a new document to its final state, then clears the selection. The work goes
 * through the global paramImageCurrent and lastAppliedChange, so a replay discards edits that are
 * not in the document.
 */
#include "alist_replay.h"

#include "alist_play.h"
#include "alist_recorder.h"
#include "app_windows.h"
#include "link_glue.h"
#include "alist_screen.h"
#include "alist_list.h"
#include "alist_screen.h"
#include "synth_screen.h"

#include "app_state.h"
#include "blk_block.h"
#include "link_send.h"
#include "queues.h"

namespace {

const int kRowPixels = 16;
const int32_t kCatToneOps = 543;

// Tone copies by id 544-549: from, to.
constexpr int kToneCopies[6][2] = {{1, 2}, {1, 3}, {2, 1}, {2, 3}, {3, 1}, {3, 2}};
// Tones of the combination categories 110-113, as tone categories.
constexpr int32_t kCombinationTones[4][3] = {
    {107, 108, 0}, {107, 109, 0}, {108, 109, 0}, {107, 108, 109}};

bool within(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }

// Applies a step's newest value to the editor; nothing is sent one by one.
void applyNewest(const AlistI* step, int queue) {
    const AlVal* v = alistNewestValue(step);
    if (!v) return;
    const int32_t c = step->category, id = step->id;
    if (c == kCatToneOps) {
        // The range check keeps id - 544 within the six table rows: id 546 gives row 2, {2, 1}, a
        // copy of tone 2 onto tone 1.
        if (within(id, 544, 549))
            toneCopy(kToneCopies[id - 544][0], kToneCopies[id - 544][1], 1);
        else if (within(id, 550, 561))
            applyParameter(v->value, c, id, 0, queue);
        return;
    }
    if (within(c, 110, 113)) {
        // Category 112 gives row 2, {108, 109, 0}; the 0 ends the loops early for two tones. The
        // pair goes to the tones before the value does.
        const int32_t* tones = kCombinationTones[c - 110];
        if (v->pairId)
            for (int k = 0; k < 3 && tones[k]; ++k)
                applyParameter(v->pairValue, tones[k], v->pairId, 0, queue);
        for (int k = 0; k < 3 && tones[k]; ++k) applyParameter(v->value, tones[k], id, 0, queue);
    } else {
        if (v->pairCategory != 0)
            applyParameter(v->pairValue, v->pairCategory, v->pairId, 0, queue);
        applyParameter(v->value, c, id, 0, queue);
    }
    // The folded changes follow the selector's own value, in the order they were stored.
    for (int k = 0; k < v->subCount && k < kAlistMaxSubRecords; ++k)
        if (const AItoge* t = v->sub[k]) applyParameter(t->value, t->category, t->id, 0, queue);
}

// Accepts null, so finalStep can chain it through a group without parts.
AlistI* lastChild(AlistI* item) { return item ? alistLast(item->children) : nullptr; }
AlistI* firstChild(AlistI* item) { return item ? alistFirst(item->children) : nullptr; }
bool expanded(const AlistI* item) { return !(item->flags & kAlistCollapsed); }

// The visible row above the item; null when there is none.
AlistI* rowAbove(AlistI* c) {
    switch (c->level) {
    case kAlistStep: return c->prev ? c->prev : c->part;
    case kAlistPart:
        if (AlistI* p = c->prev) return expanded(p) && lastChild(p) ? lastChild(p) : p;
        return c->group;
    default: {
        // The row above a group is the deepest visible one under the group before it, so both that
        // group and its last part must be expanded.
        AlistI* g = c->prev;
        if (!g || !expanded(g) || !lastChild(g)) return g;
        AlistI* p = lastChild(g);
        return expanded(p) && lastChild(p) ? lastChild(p) : p;
    }
    }
}

// The visible row below the item; null when there is none.
AlistI* rowBelow(AlistI* c) {
    switch (c->level) {
    case kAlistStep:
        if (c->next) return c->next;
        // A part's last step is followed by the next part's heading, and in the last part by the
        // next group.
        if (c->part && c->part->next) return c->part->next;
        return c->group ? c->group->next : nullptr;
    case kAlistPart:
        if (expanded(c) && firstChild(c)) return firstChild(c);
        if (c->next) return c->next;
        return c->group ? c->group->next : nullptr;
    default: return expanded(c) && firstChild(c) ? firstChild(c) : c->next;
    }
}

int step(AlistI* (*move)(AlistI*)) {
    sAlist* doc = alistCtx.current;
    if (!doc) return -1;
    // With nothing current both directions start at the first group.
    AlistI* target = doc->current ? move(doc->current) : alistFirst(doc->items);
    // At either end of the list move returns null. It is not passed on, because alistReplay would
    // then clear the current item.
    if (target) alistReplay(0, doc, target, 0, 1);
    return 0;
}

AlistI* finalStep(sAlist* doc) { return lastChild(lastChild(alistLast(doc->items))); }

}  // namespace

int alistReplay(int queue, sAlist* doc, AlistI* target, int force, int resetCursors) {
    if (!doc) return -1;
    lastAppliedChange = {};
    if (doc->current) doc->current->flags &= ~kAlistSelected;
    // Returns before the image is touched, so clearing the selection sends nothing.
    if (!target) {
        doc->current = nullptr;
        return 1;
    }
    // The row already reached: mark it again, but leave the instrument alone.
    if (target == doc->current && !force) {
        target->flags |= kAlistSelected;
        return 0;
    }
    paramImageCurrent = doc->image;
    bool applied = false;
    bool past = false;
    for (AlistI* i = alistFirst(doc->items); i; i = alistNextInTree(i)) {
        // A group or part stops the replay ahead of its own steps; a step target is applied first
        // and stops it at the bottom of the loop.
        if (i == target && i->level != kAlistStep) past = true;
        if (i->level != kAlistStep) continue;
        if (past) {
            if (resetCursors) i->currentValue = alistFirstValue(i);
            continue;
        }
        if (resetCursors) i->currentValue = alistNewestValue(i);
        applyNewest(i, queue);
        applied = true;
        if (i == target) past = true;
    }
    sendPatchImage(&paramImageCurrent, force ? 1 : 0);
    appRequests.synthRefreshRequest = 1;
    target->flags |= kAlistSelected;
    doc->current = target;
    if (applied && incomingParamQueue) {
        const LinkAppliedChange& c = lastAppliedChange;
        midiQPush(incomingParamQueue, c.category, c.id, c.value, c.previous, c.argument, 0);
    }
    return 0;
}

int alistStepBack() { return step(rowAbove); }
int alistStepForward() { return step(rowBelow); }

void alistSetCurrent(sAlist* doc) {
    if (!doc) return;
    // Playback and the recorder point into the document that is about to go.
    if (alistCtx.state & kAlistPlaying) alistPlayStop(0);
    alistRecStop();
    // Passing the document that is already current must not free it.
    if (alistCtx.current && alistCtx.current != doc) alistFree(alistCtx.current);
    alistCtx.current = doc;

    if (doc->items.head) {
        paramImageCurrent = doc->image;
        appFlags |= kAppPassChanged;  // no balloons for the replayed values
        alistSetValueCursors(0);
        if (AlistI* last = finalStep(doc)) alistReplay(1, doc, last, 1, 1);
        // The null target drops the mark the replay set, leaving the cursors and the image as they
        // are.
        alistReplay(1, doc, nullptr, 1, 1);
        sendPatchImage(&paramImageCurrent, 1);
        appRequests.synthRefreshRequest = 1;
    }
    if (alistScreenExists()) {
        alistScreenShowDocument(doc);
        alistRefresh();
        alistListRefresh();
    }
}

void alistRefresh() {
    alistRaiseViewDirty();
    sAlist* doc = alistCtx.current;
    if (!doc) return;
    block* b = blkHost.listScrollBar;
    // One spare row is added: 9 rows give 160 pixels.
    if (b && b->kind == kBlockScroll && b->data)
        static_cast<scrDat*>(b->data)->contentHeight = (doc->rowCount + 1) * kRowPixels;
    WCHAR title[kPathUnits];
    alistTitleText(title, kPathUnits);
    if (appWindows.alist.win) appSetWindowTitle(title, appWindows.alist.win);
}

void alistInvalidateAll() {
    alistRedrawAreas();
    alistRefresh();
    alistRequestOneMoreRefresh();
}
