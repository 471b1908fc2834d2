/*
 * Keeps a recorded action list as a three-level tree: groups hold parts, parts hold steps, and
 * steps hold time-stamped values. Recording adds items and values at the clock's current time, and
 * a new value closes the duration of the newest value in the document's lastStep. Deleting and
 * moving first change the links, then prune empty items, merge equal neighbours, renumber the
 * visible rows and put the cursors on the final step, in that order. The current document,
 * playback and refresh request sit in one shared context, so freeing an item also clears the
 * cursors there that point at it.
 */
#include "alist_doc.h"

#include "link_glue.h"

#include "mem.h"
#include "os_system.h"

#include <string.h>

// Empty braces still apply the member defaults of the playback state, so stepTime starts at 2000
// and viewMode at -1 while the rest is zero.
sAlistContext alistCtx = {};
// A reference to the slot and not a second pointer: assigning through either name changes both.
sAlist*& alistCurrentDoc = alistCtx.current;

namespace {

// Part labels start at this index of the name table and are offset by the section, so section 4
// uses entry 576.
const int kPartLabelBase = 572;

// Both ends are included. An id that falls in a gap between ranges, such as 272, has kind 0.
struct KindRange {
    int16_t first, last;
    int8_t kind;
};

// Value kinds of the tone categories (107-113), by id.
constexpr KindRange kToneKinds[] = {
    {267, 270, 1}, {271, 271, 2}, {274, 274, 1}, {276, 276, 3}, {277, 281, 1},
    {282, 282, 2}, {283, 283, 1}, {284, 284, 3}, {285, 288, 1}, {289, 289, 2},
    {291, 291, 1}, {294, 294, 1}, {296, 299, 2}, {301, 301, 1}, {304, 307, 2},
};

struct CategoryKind {
    int16_t category;
    int16_t first, last;
};

// The other categories whose ids show as 0-100.
constexpr CategoryKind kOtherKinds[] = {
    {106, 237, 237}, {106, 241, 241}, {114, 451, 454},
    {115, 458, 458}, {116, 462, 462}, {117, 465, 466},
};

constexpr int32_t kSelectorIds[] = {247, 249, 251, 258, 259, 260, 261, 309, 343, 365, 387};

// Effect parameters whose value goes with the effect's type: ids, the type's id and cell.
struct EffectPair {
    int16_t first, last, first2, last2;
    int16_t category, typeId, typeCell;
};
// Two id ranges share one row. Id 452 lies in 451-454, so its pair is category 114, id 309 and the
// value in cell 186.
constexpr EffectPair kEffectPairs[] = {
    {310, 313, 451, 454, 114, 309, 186},
    {344, 347, 455, 458, 115, 343, 199},
    {366, 370, 459, 462, 116, 365, 210},
    {388, 391, 463, 466, 117, 387, 215},
};

bool within(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }

// Clears every cursor of the document that points at the item, so that no
// pointer survives its record.
void forget(sAlist* doc, const AlistI* item) {
    // An item made without a document cannot be one of a document's cursors.
    if (!doc) return;
    AlistI** cursors[] = {&doc->current,   &doc->lastStep, &doc->lastSelector,
                          &doc->playGroup, &doc->playPart, &doc->playStep};
    for (AlistI** c : cursors)
        if (*c == item) *c = nullptr;
    for (AlistI*& r : doc->open)
        if (r == item) r = nullptr;
    if (alistCtx.refresh.step == item) alistCtx.refresh.step = nullptr;
    // The playback pointers describe one position together, and value belongs to the step's own
    // list, so all four are dropped when one of the three items goes.
    AlistPlayState& play = alistCtx.play;
    if (doc == alistCtx.current && (play.group == item || play.part == item || play.step == item))
        play.group = play.part = play.step = nullptr, play.value = nullptr;
}

void freeValue(AlVal* v) {
    // The second bound keeps the loop inside the array of 16 slots even if subCount holds a larger
    // number.
    for (int k = 0; k < v->subCount && k < kAlistMaxSubRecords; ++k) memFree(v->sub[k]);
    memFree(v);
}

// `before` wins when both neighbours are given, and with neither the item goes to the end. The
// list is stored as the item's owner, which is how it is unlinked later without searching for its
// parent.
void insertItem(AlistI* item, rukList* list, AlistI* before, AlistI* after) {
    item->owner = list;
    if (before)
        rukListInsertBefore(item, before, list);
    else if (after)
        rukListInsertAfter(item, after, list);
    else
        rukListAddTail(item, list);
}

// Moves every child of `from` to the end of `to`.
void moveChildren(AlistI* from, AlistI* to) {
    while (AlistI* c = alistFirst(from->children)) {
        rukListUnlink(c, &from->children);
        rukListAddTail(c, &to->children);
        c->owner = &to->children;
        // Steps carry a group pointer of their own, so parts that change group must pass the new
        // one down to their steps.
        if (to->level == kAlistGroup) {
            c->group = to;
            for (AlistI* s = alistFirst(c->children); s; s = s->next) s->group = to;
        } else {
            c->part = to;
            c->group = to->group;
        }
    }
}

// Moves `first` and every sibling after it to the end of `to`.
void moveFrom(AlistI* first, AlistI* from, AlistI* to) {
    while (first) {
        // The next sibling is read before unlinking, because adding the item to the other list
        // rewrites its links.
        AlistI* next = first->next;
        rukListUnlink(first, &from->children);
        rukListAddTail(first, &to->children);
        first->owner = &to->children;
        // Only the moved item itself is updated. When parts move, their steps still name the old
        // group until alistFixGroups runs, so callers that move parts must call it afterwards.
        if (to->level == kAlistGroup)
            first->group = to;
        else
            first->part = to, first->group = to->group;
        first = next;
    }
}

void unlinkAndFree(AlistI* item) {
    if (item->owner) rukListUnlink(item, item->owner);
    alistFreeItem(item);
}

// Appends a value record that is already allocated.
void appendPrepared(AlistI* step, AlVal* v, int32_t value) {
    sAlist* doc = step->doc;
    const int64_t now = alistNow();
    AlistI* last = doc ? doc->lastStep : nullptr;
    if (last && last->level == kAlistStep) {
        if (AlVal* n = alistNewestValue(last)) {
            // The old duration is taken off before the new one is added, so closing a value twice
            // does not count it twice. A value closed at 40 ms and closed again at 100 ms adds 60
            // to the total.
            const int64_t d = now - n->time;
            last->totalDuration += d - n->duration;
            n->duration = d;
        }
    }
    v->value = value;
    v->time = now;
    // The new value is linked after the closing above, because lastStep may be this same step and
    // its tail must still be the previous value.
    rukListAddTail(v, &step->values);
    if (doc) {
        doc->lastStep = step;
        doc->modified = 1;
    }
    alistFillPair(v, step->category, step->id);
}

}  // namespace

void alistContextReset() {
    // The document is freed while the context still points at it; clearing the context first would
    // lose the only pointer used here.
    if (alistCtx.current) alistFree(alistCtx.current);
    alistCtx = {};
}

int64_t alistNow() { return appSystem ? (int64_t)appSystem->getTime() : 0; }

const char* alistLabel(int32_t index) {
    if (index < 0 || index >= kParamNameCount || !ParamNameTable[index]) return "XXXXX";
    return ParamNameTable[index];
}

int32_t alistValueKind(int32_t category, int32_t id) {
    // Tone categories are decided by their own table alone. The other categories need category and
    // id to match in one row: 458 has kind 1 in category 115 but 0 in 114.
    if (within(category, 107, 113)) {
        for (const KindRange& r : kToneKinds)
            if (within(id, r.first, r.last)) return r.kind;
        return 0;
    }
    for (const CategoryKind& k : kOtherKinds)
        if (k.category == category && within(id, k.first, k.last)) return 1;
    return 0;
}

int alistIsSelector(int32_t id) {
    for (int32_t s : kSelectorIds)
        if (s == id) return 1;
    return 0;
}

// Ids that match none of the cases leave the pair fields untouched, so they stay zero in a freshly
// allocated record.
void alistFillPair(AlVal* v, int32_t c, int32_t id) {
    if (!v) return;
    const int32_t* cells = paramImageCurrent.cells;
    auto set = [v](int32_t category, int32_t pairId, int32_t value) {
        v->pairCategory = category;
        v->pairId = pairId;
        v->pairValue = value;
    };
    if (id == 256) {
        set(c, 257, cells[12]);
        return;
    }
    if (id == 263 || id == 264) {
        const int offset = id == 263 ? 38 : 37;  // the other WAVE cell of tone 1
        int cell = -1;
        // Categories 107-109 each have their own block of cells, and 112 uses the third block,
        // like 109. Categories 110, 111 and 113 read the first block. Id 263 in category 108
        // therefore reads cell 38 + kToneCells and is paired with id 264.
        if (within(c, 107, 109))
            cell = offset + kToneCells * (c - 107);
        else if (c == 110 || c == 111 || c == 113)
            cell = offset;
        else if (c == 112)
            cell = offset + kToneCells * 2;
        if (cell >= 0) set(c, id == 263 ? 264 : 263, cells[cell]);
        return;
    }
    for (const EffectPair& e : kEffectPairs)
        if (within(id, e.first, e.last) || within(id, e.first2, e.last2)) {
            set(e.category, e.typeId, cells[e.typeCell]);
            return;
        }
}

sAlist* alistNew() {
    // Installs the release hook, which takes an untyped pointer, so that code knowing the document
    // only as void* ends up in alistFree.
    rukActionListRelease = [](void* doc) { alistFree((sAlist*)doc); };
    sAlist* doc = (sAlist*)memCalloc(sizeof(sAlist), "sAlist");
    if (!doc) return nullptr;
    wcscpy(doc->fileName, TEXT("Untitle"));
    strcpy(doc->title, "NEW ACTION LIST");
    strcpy(doc->creator, "NO NAME");
    return doc;
}

void alistFree(sAlist* doc) {
    if (!doc) return;
    // The tree goes first, while the document is still in the context, so that freeing its items
    // can clear the playback pointers to them.
    alistClear(doc);
    alistClearNotes(doc);
    if (alistCtx.current == doc) {
        // Playback points into the document: it ends with it.
        alistCtx.current = nullptr;
        alistCtx.state &= ~(kAlistPlaying | kAlistPlayedToEnd);
        // The step time is a user setting and not a position in the document, so it outlives the
        // reset of the playback state.
        const int32_t stepTime = alistCtx.play.stepTime;
        alistCtx.play = {};
        alistCtx.play.stepTime = stepTime;
    }
    if (alistCtx.refresh.doc == doc) alistCtx.refresh = {};
    memFree(doc);
}

void alistClear(sAlist* doc) {
    if (!doc) return;
    while (AlistI* g = alistFirst(doc->items)) {
        rukListUnlink(g, &doc->items);
        alistFreeItem(g);
    }
    doc->items = {nullptr, nullptr};
}

void alistClearNotes(sAlist* doc) {
    if (doc) rukListFreeAll(&doc->notes);
}

// Frees children before values and the record last, calling itself down the levels. The caller
// must have unlinked the item already, since its neighbours are not updated here.
void alistFreeItem(AlistI* item) {
    if (!item) return;
    while (AlistI* c = alistFirst(item->children)) {
        rukListUnlink(c, &item->children);
        alistFreeItem(c);
    }
    while (AlVal* v = alistFirstValue(item)) {
        rukListUnlink(v, &item->values);
        freeValue(v);
    }
    forget(item->doc, item);
    memFree(item);
}

AlistI* alistCopyHeader(const AlistI* item, const char* tag) {
    AlistI* copy = (AlistI*)memAlloc(sizeof(AlistI), tag);
    if (!copy) return nullptr;
    // The copy keeps the source's document, label, flags, comment, group and part. A caller that
    // places it under another parent has to set group and part itself.
    memcpy(copy, item, sizeof(AlistI));
    copy->next = copy->prev = nullptr;
    copy->values = {nullptr, nullptr};
    copy->children = {nullptr, nullptr};
    copy->owner = nullptr;
    copy->currentValue = nullptr;
    // The total is the sum of the value durations, and the copy starts without values.
    copy->totalDuration = 0;
    return copy;
}

// Builds an item without linking it into the tree. A `previous` of -1 means there is no earlier
// value, so -1 itself cannot be recorded as one. Steps get their label from the id, groups from
// the category and parts from their section.
AlistI* alistNewItem(sAlist* doc, int32_t level, int32_t category, int32_t id, int32_t value,
                     int32_t previous) {
    AlistI* item = (AlistI*)memCalloc(sizeof(AlistI), "AlistI");
    if (!item) return nullptr;
    item->level = level;
    item->category = category;
    item->id = id;
    item->doc = doc;
    if (level == kAlistGroup) {
        item->label = alistLabel(category);
    } else if (level == kAlistPart) {
        item->section = paramListSection(category, id);
        item->label = alistLabel(kPartLabelBase + item->section);
    } else {
        item->label = alistLabel(id);
        // Both values first, so that a failure leaves the document as it was.
        AlVal* first = previous != -1 ? (AlVal*)memCalloc(sizeof(AlVal), "AlVal") : nullptr;
        AlVal* second = (AlVal*)memCalloc(sizeof(AlVal), "AlVal");
        if (!second || (previous != -1 && !first)) {
            if (first) memFree(first);
            if (second) memFree(second);
            memFree(item);
            return nullptr;
        }
        // The earlier value is appended first because the tail counts as the newest: value 20 with
        // previous 10 gives the list 10, 20.
        if (first) appendPrepared(item, first, previous);
        appendPrepared(item, second, value);
        item->valueKind = alistValueKind(category, id);
    }
    if (doc) doc->modified = 1;
    return item;
}

AlistI* alistNewGroup(sAlist* doc, int32_t category, int32_t id, AlistI* before, AlistI* after) {
    if (!doc) return nullptr;
    AlistI* g = alistNewItem(doc, kAlistGroup, category, id, 0, -1);
    if (!g) return nullptr;
    // Must run before the insertion, while the list is still empty. With a recording start of 0
    // and the clock at 1000, the lead-in is 1000 ms.
    if (!doc->items.head) doc->leadIn = alistNow() - doc->recordingStart;
    insertItem(g, &doc->items, before, after);
    return g;
}

AlistI* alistNewChild(AlistI* parent, int32_t level, int32_t id, AlistI* before, AlistI* after,
                      int32_t category, int32_t value, int32_t previous) {
    if (!parent) return nullptr;
    AlistI* item = alistNewItem(parent->doc, level, category, id, value, previous);
    if (!item) return nullptr;
    // A part gets only a group pointer; a step gets its part and takes the group from it. The tree
    // walks climb through these pointers.
    if (parent->level == kAlistGroup) {
        item->group = parent;
    } else {
        item->part = parent;
        item->group = parent->group;
    }
    insertItem(item, &parent->children, before, after);
    // A new step that is not a selector ends the previous selector's role; new parts leave it
    // alone.
    if (level == kAlistStep && parent->doc)
        parent->doc->lastSelector = alistIsSelector(id) ? item : nullptr;
    return item;
}

AlVal* alistAppendValue(AlistI* step, int32_t value) {
    if (!step) return nullptr;
    AlVal* v = (AlVal*)memCalloc(sizeof(AlVal), "AlVal");
    if (!v) return nullptr;
    appendPrepared(step, v, value);
    return v;
}

void alistSetComment(AlistI* item, LPCWSTR text) {
    if (!item) return;
    int n = 0;
    for (; text && text[n] && n < kAlistCommentUnits - 1; ++n) item->comment[n] = text[n];
    // Zeroing the whole remainder removes what a longer earlier comment left behind. Null text
    // clears the comment.
    memset(item->comment + n, 0, sizeof(WCHAR) * (size_t)(kAlistCommentUnits - n));
}

// The item and its contents are gone on return, and so may be its part and group if they became
// empty, or neighbours that were merged. Callers should take their pointers from the document
// again.
void alistDeleteItem(AlistI* item, sAlist* doc) {
    if (!item || !doc) return;
    doc->current = nullptr;
    doc->lastStep = nullptr;
    unlinkAndFree(item);
    alistPrune(doc);
    alistMergeGroups(doc);
    alistRenumber(doc);
    // Merging can free items other than the deleted one, so the open records are all dropped.
    memset(doc->open, 0, sizeof doc->open);
    doc->modified = 1;
    alistResetCursor(doc);
}

// Parts are handled before groups, so a group that loses its last part goes in the same round.
// Rounds repeat until one removes nothing.
void alistPrune(sAlist* doc) {
    if (!doc) return;
    for (bool removed = true; removed;) {
        removed = false;
        for (AlistI* g = alistFirst(doc->items); g; g = g->next)
            for (AlistI* p = alistFirst(g->children); p;) {
                AlistI* next = p->next;
                if (!p->children.head) unlinkAndFree(p), removed = true;
                p = next;
            }
        for (AlistI* g = alistFirst(doc->items); g;) {
            AlistI* next = g->next;
            if (!g->children.head) unlinkAndFree(g), removed = true;
            g = next;
        }
    }
}

void alistMergeGroups(sAlist* doc) {
    if (!doc) return;
    alistPrune(doc);  // merging below relies on every group and part holding something
    for (AlistI* g = alistFirst(doc->items); g;) {
        AlistI* n = g->next;
        if (n && n->category == g->category) {
            moveChildren(n, g);
            unlinkAndFree(n);
            alistPrune(doc);
            // Stays on the same group to compare it with its new neighbour, so three equal groups
            // in a row become one. Its parts are looked at only after that, because joined groups
            // can bring equal sections side by side.
            continue;
        }
        for (AlistI* p = alistFirst(g->children); p;) {
            AlistI* q = p->next;
            if (q && q->section == p->section) {
                moveChildren(q, p);
                unlinkAndFree(q);
                alistPrune(doc);
                continue;
            }
            p = q;
        }
        g = g->next;
    }
}

void alistFixGroups(sAlist* doc) {
    if (!doc) return;
    for (AlistI* g = alistFirst(doc->items); g; g = g->next)
        for (AlistI* p = alistFirst(g->children); p; p = p->next) {
            p->group = g;
            for (AlistI* s = alistFirst(p->children); s; s = s->next) s->group = g;
        }
}

// Goes to the first child, else to the next sibling, else climbs until an ancestor has a sibling.
// The climb uses the part and group pointers, so these must be right before walking.
AlistI* alistNextInTree(AlistI* item) {
    if (!item) return nullptr;
    if (item->children.head) return alistFirst(item->children);
    for (AlistI* i = item; i; i = i->level == kAlistStep ? i->part : i->group) {
        if (i->next) return i->next;
        if (i->level == kAlistGroup) break;
    }
    return nullptr;
}

namespace {
// The next visible item: the children of a collapsed item are skipped.
AlistI* nextVisible(AlistI* item) {
    if (item->children.head && !(item->flags & kAlistCollapsed)) return alistFirst(item->children);
    for (AlistI* i = item; i; i = i->level == kAlistStep ? i->part : i->group) {
        if (i->next) return i->next;
        if (i->level == kAlistGroup) break;
    }
    return nullptr;
}
}  // namespace

// Numbers visible items from 0 in tree order. Items under a collapsed parent keep their old row
// value, so row means something only for visible items.
void alistRenumber(sAlist* doc) {
    if (!doc) return;
    int row = 0;
    for (AlistI* i = alistFirst(doc->items); i; i = nextVisible(i)) {
        i->row = row++;
        i->rowKind = i->level;
    }
    doc->rowCount = row;
}

// Counts along the tree instead of reading the stored rows, so it is right even before a
// renumbering. A row past the end gives null.
AlistI* alistFindRow(sAlist* doc, int row) {
    if (!doc || row < 0) return nullptr;
    int n = 0;
    for (AlistI* i = alistFirst(doc->items); i; i = nextVisible(i))
        if (n++ == row) return i;
    return nullptr;
}

void alistSetValueCursors(int first) {
    sAlist* doc = alistCtx.current;
    if (!doc) return;
    // Items without values, such as groups and parts made here, get a null cursor.
    for (AlistI* i = alistFirst(doc->items); i; i = alistNextInTree(i))
        i->currentValue = first ? alistFirstValue(i) : alistNewestValue(i);
}

// Both cursors go to the last step of the last part of the last group, or to null when the tree is
// empty.
void alistResetCursor(sAlist* doc) {
    if (!doc) return;
    AlistI* g = alistLast(doc->items);
    AlistI* p = g ? alistLast(g->children) : nullptr;
    AlistI* s = p ? alistLast(p->children) : nullptr;
    doc->current = s;
    doc->lastStep = s;
}

void alistResumeAt() {
    sAlist* doc = alistCtx.current;
    if (!doc) return;
    const int64_t now = alistNow();
    doc->lastStep = doc->current;
    // Restamping the newest value keeps the pause out of its duration. A value from time 1000,
    // resumed at 6000 and followed by another at 6100, lasts 100 ms and not 5100.
    if (doc->current && doc->current->level == kAlistStep)
        if (AlVal* v = alistNewestValue(doc->current)) v->time = now;
    doc->recordingStart = now;
}

void alistTitleText(LPWSTR buffer, int capacity) {
    if (!buffer || capacity <= 0) return;
    buffer[0] = 0;
    sAlist* doc = alistCtx.current;
    if (!doc || !doc->fileName[0]) return;
    swprintf(buffer, (size_t)capacity, doc->modified ? TEXT("%ls *") : TEXT("%ls"), doc->fileName);
}

int alistSplitPartAfter(AlistI* step) {
    if (!step || !step->next || !step->part) return 0;
    AlistI* part = step->part;
    AlistI* copy = alistCopyHeader(part, "nameAI");
    if (!copy) return -1;
    // The copy stays in the same group, so the group pointer it took from the part is still right.
    // Splitting a, b, c after a leaves a in the old part and b, c in the new one.
    insertItem(copy, part->owner, nullptr, part);
    moveFrom(step->next, part, copy);
    return 0;
}

int alistSplitGroupAfter(AlistI* part) {
    if (!part || !part->next || !part->group || !part->doc) return 0;
    AlistI* group = part->group;
    AlistI* copy = alistCopyHeader(group, "titlAI");
    if (!copy) return -1;
    insertItem(copy, &part->doc->items, nullptr, group);
    moveFrom(part->next, group, copy);
    alistFixGroups(part->doc);
    return 0;
}

// Moves the item in front of `target`, or to the end when it is null. Returns 1 when moved, and 0
// when the move is refused or memory runs out.
int alistMoveItem(AlistI* item, sAlist* doc, AlistI* target) {
    if (!item || !doc || item == target) return 0;
    if (target) {
        // An item cannot go inside itself, and a step already standing right before the target has
        // nowhere to move.
        if (item->level == kAlistGroup && target->group == item) return 0;
        if (item->level == kAlistPart && target->part == item) return 0;
        if (item->level == kAlistStep && target->level == kAlistStep && item->next == target)
            return 0;
    }
    // Every header copy first, so that a failed allocation leaves the tree alone.
    AlistI* g = nullptr;
    AlistI* p = nullptr;
    AlistI* split = nullptr;
    AlistI* splitPart = nullptr;
    bool ok = true;
    if (item->level != kAlistGroup) ok = (g = alistCopyHeader(item->group, "titlAI")) != nullptr;
    if (ok && item->level == kAlistStep)
        ok = (p = alistCopyHeader(item->part, "nameAI")) != nullptr;
    if (ok && target && target->level != kAlistGroup)
        ok = (split = alistCopyHeader(target->group, "titlAI")) != nullptr;
    if (ok && target && target->level == kAlistStep)
        ok = (splitPart = alistCopyHeader(target->part, "nameAI")) != nullptr;
    if (!ok) {
        // The copies are bare headers in no list, so releasing the records is enough.
        for (AlistI* c : {g, p, split, splitPart})
            if (c) memFree(c);
        return 0;
    }

    // Detach the item as a group of its own.
    rukListUnlink(item, item->owner);
    if (item->level == kAlistGroup) {
        g = item;
    } else {
        // A step is wrapped in its part copy first, and then that part, or the moved part itself,
        // goes into the group copy.
        AlistI* leaf = item;
        if (p) {
            insertItem(item, &p->children, nullptr, nullptr);
            item->part = p;
            leaf = p;
        }
        insertItem(leaf, &g->children, nullptr, nullptr);
        leaf->group = g;
        item->group = g;
    }
    g->group = nullptr;

    if (!target) {
        insertItem(g, &doc->items, nullptr, nullptr);
    } else if (target->level == kAlistGroup) {
        insertItem(g, &doc->items, target, nullptr);
    } else {
        AlistI* tg = target->group;
        // Cuts the target's group in two at the target and puts the moved group between the
        // halves. Moving 263 before 266 in 264, 265, 266 gives 264, 265 | 263 | 266, which the
        // merge below joins again as the categories match.
        insertItem(split, &doc->items, nullptr, tg);
        if (target->level == kAlistPart) {
            moveFrom(target, tg, split);
        } else {
            AlistI* tp = target->part;
            AlistI* later = tp->next;
            insertItem(splitPart, &split->children, nullptr, nullptr);
            splitPart->group = split;
            moveFrom(target, tp, splitPart);
            // The parts behind the target's part follow the split part, which is already in place,
            // so their order is kept.
            moveFrom(later, tg, split);
        }
        insertItem(g, &doc->items, split, nullptr);
    }
    // Emptied parts and groups were left in place until now, because the target's own part or
    // group may be among them and was still being used above.
    alistPrune(doc);
    alistMergeGroups(doc);
    alistFixGroups(doc);
    alistRenumber(doc);
    alistResetCursor(doc);
    doc->modified = 1;
    return 1;
}
