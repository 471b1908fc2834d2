/*
 * Turns a file image held in memory into an action list document, and a document back into a byte
 * stream. Reading goes in a fixed order: the version picks the block offsets, the counts are
 * checked against the file size, the indices are checked as a tree, and only then does the build
 * follow them without checks of its own. Writing numbers the tree first, because the records
 * express child and value ranges through those numbers and must go out in the same order. The
 * document's date, path and modified mark change only once the stream has taken everything.
 */
#include "alist_file.h"

#include "link_manager.h"
#include "mem.h"
#include "os_system.h"

#include <string.h>

#include <bit>

namespace {

// Where the blocks of each version lie; 0 for a block the version lacks.
struct Layout {
    // Offsets count from the start of the file, and each block starts where the one before it
    // ends. In version 9 block B covers 3164 + 76 = 3240, where C starts, and 3240 + 8 = 3248 is
    // the first item.
    uint32_t blockB, bBytes, blockC, cBytes, items;
};

const uint32_t kBlockA = 8;
// Relative to block A, so the word lies at 8 + 3156 = 3164 in the file. Before version 11 that
// place already belongs to block B or, without one, to the first item.
const uint32_t kLeadInOffset = 3156;  // in block A, version 11 only
const uint32_t kBlockABytes = 3160;
const uint32_t kBlockBBytes = 92;
const uint32_t kTitleOffset = 8;
const uint32_t kImageOffset = 104;
const uint32_t kDateOffset = 64;

// A version above 11 falls through to the last line and is read with the version 11 layout. The
// lead-in word moves block B from 3164 to 3168 there, and the longer block C puts the items at
// 3260 + 12 = 3272.
Layout layoutOf(int32_t version) {
    if (version <= 7) return {0, 0, 0, 0, 3164};
    if (version == 8) return {3164, 76, 0, 0, 3240};
    if (version == 9) return {3164, 76, 3240, 8, 3248};
    if (version == 10) return {3164, 92, 3256, 8, 3264};
    return {3168, 92, 3260, 12, 3272};
}

// Name buffers of the last split: the file layer keeps pointing at the name.
WCHAR splitDrive[kPathUnits], splitDir[kPathUnits], splitName[kPathUnits], splitExt[kPathUnits];

// Both checks come before the first write to the document, so a null, empty or unsplittable path
// leaves its old path and name in place. The split buffers are shared, and the next call
// overwrites them.
void takePath(sAlist* doc, LPCWSTR path) {
    if (!path || !path[0]) return;
    if (rukPathSplit(splitDrive, splitDir, splitName, splitExt, path) != 0) return;
    // wcsncpy writes no terminator when the path fills the whole count, hence the explicit zero in
    // the last unit.
    wcsncpy(doc->path, path, kPathUnits - 1);
    doc->path[kPathUnits - 1] = 0;
    wcscpy(doc->fileName, splitName);
}

// --- Reading -----------------------------------------------------------------

struct Reader {
    // Borrowed from the file record and not freed here. The accessors below check no bounds:
    // alistReadFile has to compare sizes and counts before it uses them.
    const uint8_t* data;
    uint32_t size;
    uint32_t items;  // offset of the item array
    int32_t itemCount;
    int32_t valueCount;
    uint8_t* claimed;  // one byte per item, then one per value

    int32_t word(uint32_t offset) const { return (int32_t)le32(data + offset); }
    // The 32-bit sum cannot wrap for a valid index, because alistReadFile has shown in 64 bits
    // that both arrays end inside the file.
    uint32_t item(int32_t i) const { return items + kAlistItemRecordBytes * (uint32_t)i; }
    uint32_t value(int32_t v) const {
        return items + kAlistItemRecordBytes * (uint32_t)itemCount +
               kAlistValueRecordBytes * (uint32_t)v;
    }
    int32_t level(int32_t i) const { return word(item(i)); }
    int32_t firstChild(int32_t i) const { return word(item(i) + 12); }
    int32_t childCount(int32_t i) const { return word(item(i) + 16); }
    int32_t firstValue(int32_t i) const { return word(item(i) + 20); }
    int32_t valueCountOf(int32_t i) const { return word(item(i) + 24); }
    // The groups are the unbroken run of group records at the front of the array; the first record
    // of another level ends it. The check and the build both take their groups from here, so they
    // cover the same ones.
    int32_t groupCount() const {
        int32_t n = 0;
        while (n < itemCount && level(n) == kAlistGroup) ++n;
        return n;
    }

    // A range of records that lies inside its array and belongs to nobody else.
    bool claim(int32_t first, int32_t count, int32_t limit, uint8_t* marks) const {
        // The sum is made in 64 bits because first and count come from the file: 2147483647 + 1
        // would overflow an int32_t before the comparison.
        if (first < 0 || count < 0 || (int64_t)first + count > limit) return false;
        for (int32_t k = first; k < first + count; ++k) {
            // A mark already set means two parents name the same record, and building it would
            // make it twice. Marks set before a failure are not taken back, since a false result
            // refuses the whole file.
            if (marks[k]) return false;
            marks[k] = 1;
        }
        return true;
    }

    // Every index the build follows, checked before anything is built.
    bool treeIsSound() {
        uint8_t* itemMarks = claimed;
        // Item and value marks share one block: with 7 items, the mark of value 0 is byte 7.
        uint8_t* valueMarks = claimed + itemCount;
        const int32_t groups = groupCount();
        for (int32_t g = 0; g < groups; ++g) {
            // The count is tested before the first index is looked at, because putItem stores -1
            // as the first child of an item without children and claim would refuse that.
            if (childCount(g) == 0) continue;
            if (!claim(firstChild(g), childCount(g), itemCount, itemMarks)) return false;
            for (int32_t p = firstChild(g); p < firstChild(g) + childCount(g); ++p) {
                // Groups carry no marks, so claim alone would let a group name itself or another
                // group as its child. The level test catches that.
                if (level(p) != kAlistPart) return false;
                if (childCount(p) == 0) continue;
                if (!claim(firstChild(p), childCount(p), itemCount, itemMarks)) return false;
                for (int32_t s = firstChild(p); s < firstChild(p) + childCount(p); ++s) {
                    if (level(s) != kAlistStep) return false;
                    if (valueCountOf(s) == 0) continue;
                    if (!claim(firstValue(s), valueCountOf(s), valueCount, valueMarks))
                        return false;
                    for (int32_t v = firstValue(s); v < firstValue(s) + valueCountOf(s); ++v) {
                        // A value record is 220 bytes: 28 fixed ones and room for 16 entries of
                        // 12. takeValue loops up to this number without testing it again, so a
                        // larger one must not get past here.
                        const int32_t n = word(value(v) + 24);
                        if (n < 0 || n > kAlistMaxSubRecords) return false;
                    }
                }
            }
        }
        return true;
    }

    // The flags word is taken whole, and build reads the collapsed bit from it right afterwards.
    // The index is the record number in this file until numberItems replaces it.
    void takeItemFields(AlistI* it, int32_t i) const {
        it->flags = (uint32_t)word(item(i) + 32);
        it->index = i;
    }

    void takeComment(AlistI* step, int32_t i) const {
        // The last unit stays the terminator, whatever the file holds there.
        for (int k = 0; k < kAlistCommentUnits - 1; ++k)
            step->comment[k] = (WCHAR)(word(item(i) + 36 + 4 * k) & 0xFFFF);
        step->comment[kAlistCommentUnits - 1] = 0;
    }

    void takeValue(AlVal* v, int32_t r) const {
        const uint32_t o = value(r);
        // Going through uint32_t keeps a large time positive: 0xFFFFFFFF becomes 4294967295 and
        // not -1.
        v->time = (int64_t)(uint32_t)word(o + 4);
        v->duration = (int64_t)(uint32_t)word(o + 8);
        v->pairCategory = word(o + 12);
        v->pairId = word(o + 16);
        v->pairValue = word(o + 20);
        const int32_t n = word(o + 24);
        for (int32_t k = 0; k < n; ++k) {
            AItoge* t = (AItoge*)memCalloc(sizeof(AItoge), "togeAI");
            // When memory runs out the value keeps the entries made so far. subCount grows only
            // with a stored pointer, so it still matches the array.
            if (!t) break;
            t->category = word(o + 28 + 12 * k);
            t->id = word(o + 32 + 12 * k);
            t->value = word(o + 36 + 12 * k);
            v->sub[v->subCount++] = t;
        }
    }

    // The recorded times of a step whose values are all in place.
    void takeValues(AlistI* step, int32_t first) const {
        // The record number moves in step with the list. If an append failed and the list is
        // shorter than the record range, the loop ends with the list and the total covers just the
        // values present.
        int32_t r = first;
        step->totalDuration = 0;
        for (AlVal* v = alistFirstValue(step); v; v = v->next, ++r) {
            v->value = word(value(r));
            takeValue(v, r);
            step->totalDuration += v->duration;
        }
    }

    // Rows as the list numbers them: the children of a collapsed item get none.
    struct Rows {
        int next = 0;
        // Call it in document order, parent before children, because an item simply gets the next
        // free number. A hidden item uses up no number, and its row fields stay untouched.
        void number(AlistI* it, bool visible) {
            if (!visible) return;
            it->row = next++;
            it->rowKind = it->level;
        }
    };

    void buildSteps(AlistI* part, int32_t p, Rows& rows, bool visible) const {
        sAlist* doc = part->doc;
        for (int32_t s = firstChild(p); s < firstChild(p) + childCount(p); ++s) {
            const int32_t count = valueCountOf(s);
            if (count == 0) continue;  // a step without values is no step
            const uint32_t o = item(s);
            const int32_t first = firstValue(s);
            // A new step stamps the newest value of the last step: the one before
            // holds its recorded times already.
            AlistI* previous = doc->lastStep;
            // With no last step to be seen, creating the next one has nothing to stamp.
            doc->lastStep = nullptr;
            AlistI* step = alistNewChild(part, kAlistStep, word(o + 8), nullptr, nullptr,
                                         word(o + 4), word(value(first)), -1);
            if (!step) {
                // No step was made, so the earlier one is put back; otherwise the document would
                // be left without a last step.
                doc->lastStep = previous;
                continue;
            }
            takeItemFields(step, s);
            takeComment(step, s);
            // The first value came with the new step, so the loop starts at the second. A failed
            // append ends it, since skipping one value would pair later ones with the wrong
            // records.
            for (int32_t v = first + 1; v < first + count; ++v)
                if (!alistAppendValue(step, word(value(v)))) break;
            // Has to follow the appends, so that the recorded times replace those set while the
            // step was built.
            takeValues(step, first);
            rows.number(step, visible);
        }
    }

    // The tree in document order, numbered as it grows; only when a group or part
    // ends up empty is it pruned and the list numbered again.
    void build(sAlist* doc) const {
        Rows rows;
        bool whole = true;
        const int32_t groups = groupCount();
        for (int32_t g = 0; g < groups; ++g) {
            // A group without parts is not created at all, so it takes no row and needs no
            // pruning.
            if (childCount(g) == 0) continue;
            AlistI* group =
                alistNewGroup(doc, word(item(g) + 4), word(item(g) + 8), nullptr, nullptr);
            if (!group) continue;
            takeItemFields(group, g);
            rows.number(group, true);
            // Read after takeItemFields, which brings in the flags. A collapsed group still has a
            // row of its own, but its parts and steps get none.
            const bool groupOpen = !(group->flags & kAlistCollapsed);
            for (int32_t p = firstChild(g); p < firstChild(g) + childCount(g); ++p) {
                if (childCount(p) == 0) continue;
                AlistI* part = alistNewChild(group, kAlistPart, word(item(p) + 8), nullptr, nullptr,
                                             word(item(p) + 4), 0, -1);
                if (!part) continue;
                takeItemFields(part, p);
                rows.number(part, groupOpen);
                buildSteps(part, p, rows, groupOpen && !(part->flags & kAlistCollapsed));
                // The part may have taken a row number before its steps turned out to be missing,
                // so the numbers are no longer dense once it is removed. Clearing the flag leads
                // to the prune and a fresh numbering.
                if (!part->children.head) whole = false;
            }
            if (!group->children.head) whole = false;
        }
        if (whole) {
            doc->rowCount = rows.next;
            return;
        }
        alistPrune(doc);  // parts whose steps all lacked values, and their groups
        alistRenumber(doc);
    }
};

// The caller has checked that offset and count fit the file. If an allocation fails, the notes
// read so far stay in the list, in file order.
void readNotes(sAlist* doc, const Reader& r, uint32_t offset, int32_t count) {
    for (int32_t k = 0; k < count; ++k) {
        AlNote* n = (AlNote*)memCalloc(sizeof(AlNote), "AlNote");
        if (!n) break;
        const uint32_t o = offset + kAlistNoteRecordBytes * (uint32_t)k;
        n->time = (int64_t)(uint32_t)r.word(o);
        n->kind = r.word(o + 4);
        n->note = r.word(o + 8);
        n->velocity = r.word(o + 12);
        rukListAddTail(n, &doc->notes);
    }
}

// Each character takes a 32-bit word, sign-extended, so 0xE9 goes out as 0xFFFFFFE9; takeText
// keeps the low byte and gets 0xE9 back. After the first zero only zeros are written, which keeps
// leftovers behind a shorter text out of the file.
void putText(uint8_t* out, const char* text, int chars) {
    bool ended = false;
    for (int k = 0; k < chars; ++k) {
        if (!text[k]) ended = true;
        putLe32(out + 4 * k, ended ? 0 : (uint32_t)(int32_t)(signed char)text[k]);
    }
}

// Writes chars + 1 bytes, so the target needs room for the terminator beyond the count.
void takeText(char* text, const Reader& r, uint32_t offset, int chars) {
    for (int k = 0; k < chars; ++k) text[k] = (char)(r.word(offset + 4 * k) & 0xFF);
    text[chars] = 0;
}

}  // namespace

sAlist* alistReadFile(rukFile* file) {
    // Eight bytes are the tag and the version, the two things read before the layout is known.
    if (!file || !file->data || file->size < 8) return nullptr;
    Reader r{file->data, file->size, 0, 0, 0, nullptr};
    if (memcmp(r.data, "k3a", 3) != 0) return nullptr;  // the fourth byte does not count
    const int32_t version = r.word(4);
    if (version < kAlistOldestVersion) return nullptr;
    const Layout l = layoutOf(version);
    // The items start after the last fixed block, so this one comparison covers the later reads
    // from blocks A, B and C.
    if (r.size < l.items) return nullptr;
    r.items = l.items;
    r.itemCount = r.word(kBlockA);
    r.valueCount = r.word(kBlockA + 4);
    if (r.itemCount < 0 || r.valueCount < 0) return nullptr;
    // Worked out in 64 bits, because 7780738 items of 552 bytes are 4294967376 bytes, which would
    // wrap to 80 in 32 bits and pass the size check.
    const uint64_t arraysEnd = (uint64_t)l.items + (uint64_t)kAlistItemRecordBytes * r.itemCount +
                               (uint64_t)kAlistValueRecordBytes * r.valueCount;
    if (arraysEnd > r.size) return nullptr;
    uint32_t noteOffset = 0;
    int32_t noteCount = 0;
    if (l.blockC) {
        noteOffset = (uint32_t)r.word(l.blockC);
        noteCount = r.word(l.blockC + 4);
        // An offset of 0 means the file has no notes, and the count is then not looked at.
        if (noteOffset &&
            (noteCount < 0 ||
             (uint64_t)noteOffset + (uint64_t)kAlistNoteRecordBytes * noteCount > r.size))
            return nullptr;
    }
    // The extra byte keeps the request above zero for a list without items or values, so that a
    // null result can be taken as a failed allocation.
    r.claimed = (uint8_t*)memCalloc((size_t)r.itemCount + r.valueCount + 1, "fClaim");
    if (!r.claimed) return nullptr;
    // The marks are needed for this check only and are freed before its result is looked at, so
    // neither way out leaks them.
    const bool sound = r.treeIsSound();
    memFree(r.claimed);
    r.claimed = nullptr;
    if (!sound) return nullptr;

    sAlist* doc = alistNew();
    if (!doc) return nullptr;
    takeText(doc->title, r, kBlockA + kTitleOffset, kAlistTitleChars);
    for (int k = 0; k < kParamCells; ++k)
        doc->image.cells[k] = r.word(kBlockA + kImageOffset + 4 * k);
    // Versions 6 and 7 have no block B, and the document then keeps the creator and date that
    // alistNew gave it.
    if (l.blockB) {
        takeText(doc->creator, r, l.blockB, kAlistCreatorChars);
        // Versions 8 and 9 keep the date only: the time of day reads as 0.
        const int words = l.bBytes >= kBlockBBytes ? kAlistDateWords - 1 : 3;
        for (int k = 0; k < words; ++k) doc->date[k] = r.word(l.blockB + kDateOffset + 4 * k);
    }
    r.build(doc);
    // Cleared after the build, so a list that was just read does not count as changed.
    doc->modified = 0;
    takePath(doc, file->path);
    if (noteOffset) {
        readNotes(doc, r, noteOffset, noteCount);
        // Versions 9 and 10 have notes but neither of these words. In version 10 the lead-in
        // offset would hit the first word of the creator, and the third word of block C would be
        // the level of the first item.
        if (version >= kAlistFileVersion) {
            doc->leadIn = r.word(kBlockA + kLeadInOffset);
            doc->firstNoteOffset = r.word(l.blockC + 8);
        } else {
            doc->leadIn = 0;
            doc->firstNoteOffset = 0;
        }
    }
    return doc;
}

// --- Writing -----------------------------------------------------------------

namespace {

struct Counts {
    int32_t items = 0, values = 0;
};

// Groups, then parts, then steps, each level in document order; values in step order.
Counts numberItems(sAlist* doc) {
    Counts c;
    for (AlistI* g = alistFirst(doc->items); g; g = g->next) g->index = c.items++;
    // Finishing one level before starting the next gives siblings consecutive numbers. Two groups
    // with one part each get 0 and 1, their parts 2 and 3, and the steps go on from 4.
    for (AlistI* g = alistFirst(doc->items); g; g = g->next)
        for (AlistI* p = alistFirst(g->children); p; p = p->next) p->index = c.items++;
    for (AlistI* g = alistFirst(doc->items); g; g = g->next)
        for (AlistI* p = alistFirst(g->children); p; p = p->next)
            for (AlistI* s = alistFirst(p->children); s; s = s->next) {
                s->index = c.items++;
                for (AlVal* v = alistFirstValue(s); v; v = v->next) v->index = c.values++;
            }
    return c;
}

// The comment's units as words: one copy of the whole block on a little-endian host.
void putComment(uint8_t* out, const WCHAR* comment) {
    // Both branches write the same bytes: each 16-bit unit widened with zeros to a little-endian
    // word.
    if constexpr (std::endian::native == std::endian::little) {
        uint32_t words[kAlistCommentUnits];
        for (int k = 0; k < kAlistCommentUnits; ++k) words[k] = (uint16_t)comment[k];
        memcpy(out, words, sizeof words);
    } else {
        for (int k = 0; k < kAlistCommentUnits; ++k) putLe32(out + 4 * k, (uint16_t)comment[k]);
    }
}

// Siblings are numbered in a row, so the first and last give the count without a walk.
void putItem(uint8_t* out, const AlistI* it) {
    putLe32(out, (uint32_t)it->level);
    putLe32(out + 4, (uint32_t)it->category);
    putLe32(out + 8, (uint32_t)it->id);
    // What an item without children or values stores: -1 as first child, 0 for the rest.
    int32_t firstChild = -1, children = 0, firstValue = 0, values = 0;
    if (it->level == kAlistStep) {
        if (const AlVal* v = alistFirstValue(it)) {
            firstValue = v->index;
            // Relies on numberItems having just run. With steps 4 and 5 under one part, the same
            // sum below gives 5 - 4 + 1 = 2 children.
            values = alistNewestValue(it)->index - v->index + 1;
        }
    } else if (const AlistI* c = alistFirst(it->children)) {
        firstChild = c->index;
        children = alistLast(it->children)->index - c->index + 1;
    }
    putLe32(out + 12, (uint32_t)firstChild);
    putLe32(out + 16, (uint32_t)children);
    putLe32(out + 20, (uint32_t)firstValue);
    putLe32(out + 24, (uint32_t)values);
    const AlistI* parent = it->level == kAlistStep ? it->part : it->group;
    // A group stores -1 as its parent, a part the number of its group, a step the number of its
    // part.
    putLe32(out + 28, it->level == kAlistGroup || !parent ? 0xFFFFFFFFu : (uint32_t)parent->index);
    // The flags word goes out as 0, so an item that is collapsed now reads back open.
    putLe32(out + 32, 0);
    putComment(out + 36, it->comment);
}

void putValue(uint8_t* out, const AlVal* v) {
    putLe32(out, (uint32_t)v->value);
    putLe32(out + 4, (uint32_t)v->time);
    putLe32(out + 8, (uint32_t)v->duration);
    putLe32(out + 12, (uint32_t)v->pairCategory);
    putLe32(out + 16, (uint32_t)v->pairId);
    putLe32(out + 20, (uint32_t)v->pairValue);
    // The limit keeps the entries inside the 220 bytes of the record, and treeIsSound refuses a
    // larger number on reading.
    const int n = v->subCount < kAlistMaxSubRecords ? v->subCount : kAlistMaxSubRecords;
    putLe32(out + 24, (uint32_t)n);
    for (int k = 0; k < n; ++k) {
        putLe32(out + 28 + 12 * k, (uint32_t)v->sub[k]->category);
        putLe32(out + 32 + 12 * k, (uint32_t)v->sub[k]->id);
        putLe32(out + 36 + 12 * k, (uint32_t)v->sub[k]->value);
    }
}

// The records go out through one small buffer rather than arrays of the whole file.
struct Out {
    FILE* stream;
    uint8_t* buffer;
    size_t used;
    // Once false it stays false: later flushes drop their bytes, and the failure shows in the
    // result of alistWriteFile.
    bool ok;
    static const size_t kBytes = 64 * 1024;

    // The buffer counts as empty even after a failed write, so record can go on handing out space
    // while the tree is walked to its end.
    void flush() {
        if (ok && used) ok = fwrite(buffer, 1, used, stream) == used;
        used = 0;
    }
    // A cleared record of n bytes to fill.
    uint8_t* record(size_t n) {
        // A record is not split between two writes: 118 item records fill 65136 bytes, and the
        // 119th would pass 65536, so the buffer goes out first. n must not exceed kBytes, and the
        // returned pointer is good until the next call.
        if (used + n > kBytes) flush();
        uint8_t* r = buffer + used;
        memset(r, 0, n);
        used += n;
        return r;
    }
};

// Has to visit the tree exactly as numberItems does. A record does not store its own number, so
// its place in the file is what the indices refer to.
void putTree(sAlist* doc, Out& out) {
    for (AlistI* g = alistFirst(doc->items); g; g = g->next)
        putItem(out.record(kAlistItemRecordBytes), g);
    for (AlistI* g = alistFirst(doc->items); g; g = g->next)
        for (AlistI* p = alistFirst(g->children); p; p = p->next)
            putItem(out.record(kAlistItemRecordBytes), p);
    for (AlistI* g = alistFirst(doc->items); g; g = g->next)
        for (AlistI* p = alistFirst(g->children); p; p = p->next)
            for (AlistI* st = alistFirst(p->children); st; st = st->next)
                putItem(out.record(kAlistItemRecordBytes), st);
    for (AlistI* g = alistFirst(doc->items); g; g = g->next)
        for (AlistI* p = alistFirst(g->children); p; p = p->next)
            for (AlistI* st = alistFirst(p->children); st; st = st->next)
                for (AlVal* v = alistFirstValue(st); v; v = v->next)
                    putValue(out.record(kAlistValueRecordBytes), v);
    for (AlNote* m = (AlNote*)doc->notes.head; m; m = m->next) {
        uint8_t* o = out.record(kAlistNoteRecordBytes);
        putLe32(o, (uint32_t)m->time);
        putLe32(o + 4, (uint32_t)m->kind);
        putLe32(o + 8, (uint32_t)m->note);
        putLe32(o + 12, (uint32_t)m->velocity);
    }
}

}  // namespace

int alistWriteFile(sAlist* doc, rukFile* file) {
    if (!doc || !file || !file->stream) return -1;
    uint8_t head[kAlistHeaderBytes] = {};
    // Four bytes, so the terminator of the literal becomes the fourth byte of the tag.
    memcpy(head, "k3a", 4);
    putLe32(head + 4, (uint32_t)kAlistFileVersion);
    uint8_t* a = head + kBlockA;
    uint8_t* b = a + kBlockABytes;
    uint8_t* c = b + kBlockBBytes;

    putText(a + kTitleOffset, doc->title, kAlistTitleChars);
    for (int k = 0; k < kParamCells; ++k)
        putLe32(a + kImageOffset + 4 * k, (uint32_t)doc->image.cells[k]);
    putLe32(a + kLeadInOffset, (uint32_t)doc->leadIn);
    // Must come before putTree, since putItem reads the index numbers set here.
    const Counts n = numberItems(doc);
    putLe32(a, (uint32_t)n.items);
    putLe32(a + 4, (uint32_t)n.values);

    // Kept apart from doc->date until the save has succeeded. It stays all zeros when the local
    // time cannot be had.
    int32_t date[kAlistDateWords] = {};
    sosLocalTime t;
    if (appSystem && appSystem->getLocalTime(&t)) {
        const int32_t now[6] = {t.year, t.month, t.day, t.hour, t.minute, t.second};
        memcpy(date, now, sizeof now);
    }
    putText(b, doc->creator, kAlistCreatorChars);
    for (int k = 0; k < kAlistDateWords; ++k) putLe32(b + kDateOffset + 4 * k, (uint32_t)date[k]);

    int32_t notes = 0;
    for (AlNote* m = (AlNote*)doc->notes.head; m; m = m->next) ++notes;
    // The notes follow the values directly. With 3 items and 2 values that is 3272 + 1656 + 440 =
    // 5368.
    const uint64_t noteOffset = kAlistHeaderBytes + (uint64_t)kAlistItemRecordBytes * n.items +
                                (uint64_t)kAlistValueRecordBytes * n.values;
    putLe32(c, notes ? (uint32_t)noteOffset : 0);
    putLe32(c + 4, (uint32_t)notes);
    putLe32(c + 8, (uint32_t)doc->firstNoteOffset);

    Out out = {file->stream, (uint8_t*)memAlloc(Out::kBytes, "fItem"), 0, true};
    if (!out.buffer) return -1;
    // The head goes straight to the stream and so has to precede the first flush of the buffer. If
    // it fails, ok starts out false and no record is written.
    out.ok = fwrite(head, 1, sizeof head, file->stream) == sizeof head;
    putTree(doc, out);
    out.flush();
    memFree(out.buffer);
    // The stream has a buffer of its own, so a full disk may show up only when that is flushed.
    // Without this call a lost file could be reported as saved.
    const bool written = out.ok && fflush(file->stream) == 0 && !ferror(file->stream);
    if (!written) return -1;
    // From here on the save has succeeded, so the document may take over the new date, path and
    // name.
    memcpy(doc->date, date, sizeof date);
    doc->modified = 0;
    takePath(doc, file->path);
    return 0;
}
