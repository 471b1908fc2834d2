/*
 * Turns parameter changes into a tree of groups, parts and steps, each step holding its values in
 * time order. alistRecordEvent filters a change and settles its tone category, then tries to fold
 * it into the last selector step, to merge it into an open record or to append it to the last
 * step, and places a new step only when all of these decline. New steps are entered in doc->open,
 * which alistPurgeOpenRecords clears as they age. alistRecToggle starts and ends recording, and
 * alistRecStop ends it with a notice.
 */
#include "alist_recorder.h"

#include "app_windows.h"
#include "alist_replay.h"
#include "alist_screen.h"
#include "link_glue.h"

#include "mem.h"
#include "queues.h"

#include <stdio.h>
#include <string.h>

namespace {

// Cells of the parameter image in tone order; a nonzero cell means that the tone is selected.
const int kToneSelectCells[3] = {25, 72, 119};
const int kWaveCells[3] = {37, 84, 131};

bool within(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }
bool isToneSelect(int32_t id) { return id == 247 || id == 249 || id == 251; }
bool isEffectSwitch(int32_t id) { return within(id, 258, 261); }

// The ids an effect type step takes into its value: the switches and its own controls.
bool foldsIntoEffect(int32_t selector, int32_t id) {
    if (isEffectSwitch(id)) return true;
    switch (selector) {
    case 309: return within(id, 310, 313) || within(id, 451, 454);
    case 343: return within(id, 344, 347) || within(id, 455, 458);
    case 365: return within(id, 366, 370) || within(id, 459, 462);
    case 387: return within(id, 388, 391) || within(id, 463, 466);
    default: return false;
    }
}

void raiseRefresh(sAlist* doc, AlistI* step) { alistCtx.refresh = {1, doc, step}; }

// Adds nothing and returns false when the value is full or memory runs out. On success the value
// owns the new record.
bool addSub(AlVal* v, int32_t category, int32_t id, int32_t value) {
    if (v->subCount >= kAlistMaxSubRecords) return false;
    AItoge* t = (AItoge*)memCalloc(sizeof(AItoge), "AItoge");
    if (!t) return false;
    *t = {category, id, value};
    v->sub[v->subCount++] = t;
    return true;
}

bool subHasId(const AlVal* v, int32_t id) {
    for (int k = 0; k < v->subCount; ++k)
        if (v->sub[k]->id == id) return true;
    return false;
}

// The two folded results are kept apart because alistRecordEvent answers 0 for a tone and -1 for
// an effect.
enum Fold { kNotFolded, kFoldedTone, kFoldedEffect };

Fold fold(sAlist* doc, int32_t category, int32_t id, int32_t value) {
    AlistI* s = doc->lastSelector;
    AlVal* v = s ? alistNewestValue(s) : nullptr;
    if (!v) return kNotFolded;
    if (isToneSelect(s->id) && isToneSelect(id)) {
        // Repeats of one tone are stored too, in order; playback takes the last record of each
        // tone as its final state.
        if (v->subCount < kAlistMaxSubRecords && addSub(v, category, id, value)) {
            raiseRefresh(doc, nullptr);
            return kFoldedTone;
        }
        return kNotFolded;
    }
    if (isEffectSwitch(s->id) && isEffectSwitch(id)) {
        // One switch value holds four folded switches at most; a fifth change is recorded in the
        // ordinary way.
        if (v->subCount >= 4) return kNotFolded;
        addSub(v, category, id, value);
        if (v->subCount == 4) alistInvalidateAll();
        return kFoldedEffect;
    }
    // Each control is folded once. A second change of the same id is left to merging or to a step
    // of its own, so the folded value stays the first one.
    if (foldsIntoEffect(s->id, id) && !subHasId(v, id)) {
        addSub(v, category, id, value);
        return kFoldedEffect;
    }
    return kNotFolded;
}

// A quick repeat of an open record's parameter becomes one more value of its step.
bool merge(sAlist* doc, int32_t category, int32_t id, int32_t value) {
    const int64_t now = alistNow();
    // Every open record is tried, not just the last step, so a value can join an earlier step when
    // two parameters are moved in turn.
    for (AlistI* r : doc->open) {
        if (!r || r->category != category || r->id != id) continue;
        AlVal* n = alistNewestValue(r);
        // A newest value that lies in the future or is older than the window does not match.
        if (!n || now - n->time < 0 || now - n->time >= kAlistMergeWindowMs) continue;
        AlVal* v = (AlVal*)memCalloc(sizeof(AlVal), "AlVal");
        // Nothing has been changed yet, so the caller can go on and record the value another way.
        if (!v) return false;
        const int64_t d = now - n->time;
        // Only the difference is added: if 30 ms were already counted for this value and 40 have
        // now passed, the total grows by 10.
        r->totalDuration += d - n->duration;  // counted once, however often it is set
        n->duration = d;
        v->value = value;
        v->time = now;
        alistFillPair(v, category, id);
        rukListAddTail(v, &r->values);
        doc->modified = 1;
        r->flags |= kAlistRecent;
        alistListRefresh();
        return true;
    }
    return false;
}

// A step takes the section of its part and a group that of its first part; -1 means there is none
// to ask.
int32_t sectionOf(const AlistI* l) {
    if (l->level == kAlistStep) return l->part ? l->part->section : -1;
    if (l->level == kAlistPart) return l->section;
    const AlistI* first = alistFirst(l->children);
    return first ? first->section : -1;
}

AlistI* newPartIn(AlistI* group, AlistI* before, AlistI* after, int32_t category, int32_t id) {
    return alistNewChild(group, kAlistPart, id, before, after, category, 0, -1);
}

AlistI* newStepIn(AlistI* part, AlistI* before, AlistI* after, int32_t category, int32_t id,
                  int32_t value, int32_t previous) {
    return alistNewChild(part, kAlistStep, id, before, after, category, value, previous);
}

// A new group right after `after` (or before `before`), with its part and step.
AlistI* newGroupWithStep(sAlist* doc, AlistI* before, AlistI* after, int32_t category, int32_t id,
                         int32_t value, int32_t previous) {
    // A failure at any level gives null and may leave an empty group or part behind, which
    // alistRecordEvent clears up.
    AlistI* g = alistNewGroup(doc, category, id, before, after);
    AlistI* p = g ? newPartIn(g, nullptr, nullptr, category, id) : nullptr;
    return p ? newStepIn(p, nullptr, nullptr, category, id, value, previous) : nullptr;
}

// Places a new step relative to the last step L so that tree order is recording order.
AlistI* place(sAlist* doc, AlistI* l, int32_t category, int32_t id, int32_t value,
              int32_t previous) {
    // The same category stays in the group, and the same section also stays in the part. Another
    // section needs a new part, another category a new group.
    if (l->category == category) {
        const int32_t section = paramListSection(category, id);
        if (sectionOf(l) == section) {
            if (l->level == kAlistStep)
                return newStepIn(l->part, nullptr, l, category, id, value, previous);
            AlistI* part = l->level == kAlistPart ? l : alistFirst(l->children);
            if (!part) return nullptr;
            // A part or group comes before its own children in the order, so what follows it goes
            // in front of the first child.
            return newStepIn(part, alistFirst(part->children), nullptr, category, id, value,
                             previous);
        }
        AlistI* p = nullptr;
        if (l->level == kAlistStep) {
            // With steps A, L, B in one part, the split leaves A and L together and gives B a part
            // of its own; the new part then goes between the two.
            if (alistSplitPartAfter(l) != 0) return nullptr;
            p = newPartIn(l->group, nullptr, l->part, category, id);
        } else if (l->level == kAlistPart) {
            p = newPartIn(l->group, l, nullptr, category, id);
        } else {
            p = newPartIn(l, alistFirst(l->children), nullptr, category, id);
        }
        return p ? newStepIn(p, nullptr, nullptr, category, id, value, previous) : nullptr;
    }
    if (l->level == kAlistStep) {
        // The part must be split first: its later steps then form a part that the group split can
        // move behind the new group.
        if (alistSplitPartAfter(l) != 0 || alistSplitGroupAfter(l->part) != 0) return nullptr;
        return newGroupWithStep(doc, nullptr, l->group, category, id, value, previous);
    }
    if (l->level == kAlistPart) {
        AlistI* g = l->group;
        // Nothing in this group comes before L, so the new group goes in front of it and no split
        // is needed.
        if (l == alistFirst(g->children))
            return newGroupWithStep(doc, g, nullptr, category, id, value, previous);
        // Splitting after the part before L leaves the earlier parts in g and moves L behind the
        // new group.
        if (alistSplitGroupAfter(l->prev) != 0) return nullptr;
        return newGroupWithStep(doc, nullptr, g, category, id, value, previous);
    }
    return newGroupWithStep(doc, l, nullptr, category, id, value, previous);
}

void replaceQueue(midiQ** queue) {
    midiQ* fresh = (midiQ*)memCalloc(sizeof(midiQ), "midiQ");
    if (!fresh) return;  // the old one stays: it still works
    if (*queue) memFree(*queue);
    *queue = fresh;
}

}  // namespace

// Returns 0 for a new step or a folded tone, 1 when an existing step got one more value, and -1
// when the change was refused, failed or was folded into an effect.
int alistRecordEvent(int32_t category, int32_t id, int32_t value, int32_t previous, int32_t,
                     int32_t) {
    sAlist* doc = alistCtx.current;
    if (!doc || !(alistCtx.state & kAlistRecording)) return -1;
    if (category == kCatSystem || within(id, 467, 540) || within(id, 0, 224)) return -1;

    if (id == 264) id = 263;  // the second WAVE parameter is recorded with the first
    const int32_t* cells = paramImageCurrent.cells;
    const bool t1 = cells[kToneSelectCells[0]] != 0, t2 = cells[kToneSelectCells[1]] != 0,
               t3 = cells[kToneSelectCells[2]] != 0;
    int32_t combination = 107;
    // Index of the tone whose wave cell is read for id 263: the first selected tone, or tone 1
    // when none is selected.
    int source = 0;
    if (t1 && t2 && t3)
        combination = 113;
    else if (t1 && t2)
        combination = 110;
    else if (t1 && t3)
        combination = 111;
    else if (t1)
        combination = 107;
    else if (t2 && t3)
        combination = 112, source = 1;
    else if (t2)
        combination = 108, source = 1;
    else if (t3)
        combination = 109, source = 2;
    // A change to a selected tone is recorded for the whole selection: with tones 1 and 3
    // selected, 109 becomes 111. With tone 2 not selected, 108 stays and its own wave cell is
    // read.
    if (within(category, 107, 109)) {
        const int n = category - 107;
        if (cells[kToneSelectCells[n]])
            category = combination;
        else
            source = n;
    }
    // Taken from the image because the value passed in may belong to 264, which was mapped to 263
    // above.
    if (id == 263) value = cells[kWaveCells[source]];

    // Folding comes first, or a change that belongs to a selector would start a step of its own.
    switch (fold(doc, category, id, value)) {
    case kFoldedTone: return 0;
    case kFoldedEffect: return -1;
    case kNotFolded: break;
    }

    AlistI* step = nullptr;
    if (!doc->lastStep) {
        step = newGroupWithStep(doc, nullptr, nullptr, category, id, value, previous);
    } else {
        if (merge(doc, category, id, value)) return 1;
        AlistI* l = doc->lastStep;
        // Beyond the merge window a repeat still joins its step, as long as no other step was
        // recorded in between.
        if (l->category == category && l->level == kAlistStep && l->id == id) {
            if (!alistAppendValue(l, value)) return -1;
            l->flags |= kAlistRecent;
            alistListRefresh();
            return 1;
        }
        step = place(doc, l, category, id, value, previous);
    }
    if (!step) {
        alistMergeGroups(doc);  // whatever was split or begun goes back together
        return -1;
    }
    // With no free slot the step is recorded all the same; it just cannot be merged into later.
    for (AlistI*& slot : doc->open)
        if (!slot) {
            slot = step;
            break;
        }
    raiseRefresh(doc, step);
    return 0;
}

// Only empties the slots; the steps belong to the document and stay in the list. A record without
// values is dropped as well.
void alistPurgeOpenRecords() {
    sAlist* doc = alistCtx.current;
    if (!doc) return;
    const int64_t now = alistNow();
    for (AlistI*& slot : doc->open) {
        if (!slot) continue;
        AlVal* n = alistNewestValue(slot);
        if (n && now - n->time < kAlistMergeWindowMs) continue;
        slot = nullptr;
        printf("Delete near record\n");
    }
}

void alistRecToggle() {
    if (alistCtx.state & kAlistPlaying) {
        alistRecButtonRelease();
        return;
    }
    if (alistCtx.state & kAlistRecording) {
        // This way of ending raises no notice, unlike alistRecStop.
        alistCtx.state &= ~kAlistRecording;
        appEnableSynthMenuGroupA(1);
        alistToolbarEnable(1);
        return;
    }
    sAlist* doc = alistCtx.current;
    if (!doc) return;
    alistToolbarEnable(0);
    alistCtx.state |= kAlistRecording;
    // An empty list takes the present parameters as the state it starts from.
    if (!doc->items.head) doc->image = paramImageCurrent;
    alistReplay(1, doc, doc->current ? doc->current : alistFirst(doc->items), 1, 1);
    // Copied after the replay, so both images agree when recording begins.
    paramImagePrevious = paramImageCurrent;
    alistResumeAt();
    if (appFlags & kAppBulkTransfer) requestMissingData();
    appEnableSynthMenuGroupA(0);
    // Fresh queues come last, so entries that were still waiting do not run into the new
    // recording.
    replaceQueue(&outgoingParamQueue);
    replaceQueue(&incomingParamQueue);
}

int alistRecStop() {
    if (!alistCtx.current || !(alistCtx.state & kAlistRecording)) return -1;
    alistRecStopButtons();
    alistCtx.state &= ~kAlistRecording;
    alistToolbarEnable(1);
    alistRedrawAreas();
    appEnableSynthMenuGroupA(1);
    // Asks for the user to be told; alistStopButton takes this back because the user pressed the
    // button.
    alistCtx.noticeRequest = 1;
    return 0;
}
