/*
 * Checks the reader and writer against each other and against fixed byte offsets. The tests build
 * a list with the simulated clock, write it to a temporary file, change single words of the bytes
 * where needed, and read them back. Older layouts are cut from a version 11 file, so no sample
 * files are needed. The fixture compares the number of live memory blocks before and after each
 * test, so a document read back has to be freed by the test, and a refused file must leave nothing
 * behind.
 */
#include "alist_file.h"

#include "link_manager.h"
#include "testing/alist_testing.h"

#include <gtest/gtest.h>

#include <stdio.h>

#include <functional>
#include <vector>

namespace {

using namespace alist_testing;
using Bytes = std::vector<uint8_t>;

// The items of a version 11 file start right behind its header, so record i lies at kItems + 552 *
// i.
const uint32_t kItems = kAlistHeaderBytes;

// The stream stands at its end after a save, so ftell gives the file size. Pass result to get the
// return code, as a failed save is not reported here otherwise.
Bytes write(sAlist* doc, LPWSTR path = nullptr, int* result = nullptr) {
    rukFile f = {};
    f.path = path;
    f.stream = tmpfile();
    int r = alistWriteFile(doc, &f);
    if (result) *result = r;
    Bytes b((size_t)ftell(f.stream));
    rewind(f.stream);
    EXPECT_EQ(fread(b.data(), 1, b.size(), f.stream), b.size());
    fclose(f.stream);
    return b;
}

// Takes the bytes by value because the file record wants a pointer that is not const. The copy is
// gone on return, so the document must not point into it.
sAlist* read(Bytes b, LPWSTR path = nullptr) {
    rukFile f = {};
    f.path = path;
    f.data = b.data();
    f.size = (uint32_t)b.size();
    return alistReadFile(&f);
}

int32_t word(const Bytes& b, size_t at) { return (int32_t)le32(b.data() + at); }
// Little-endian like the file. at() throws for an offset past the end, so a wrong offset fails the
// test and does not write outside the vector.
void setWord(Bytes& b, size_t at, int32_t v) {
    for (int k = 0; k < 4; ++k) b.at(at + k) = (uint8_t)((uint32_t)v >> 8 * k);
}

// The same list in an older layout: blocks cut down and moved as that version had them.
Bytes toVersion(const Bytes& v11, int version) {
    // The first 3164 bytes are the same in all these layouts apart from the version word, set
    // next.
    Bytes out(v11.begin(), v11.begin() + 8 + 3156);  // head and block A without the lead-in
    setWord(out, 4, version);
    const auto blockB = v11.begin() + 3168;
    if (version >= 10) out.insert(out.end(), blockB, blockB + 92);
    if (version == 8 || version == 9) out.insert(out.end(), blockB, blockB + 76);
    if (version >= 9) out.insert(out.end(), v11.begin() + 3260, v11.begin() + 3268);
    // Taken before the items are added, while out holds just the header: 3264 bytes in version 10
    // make a shift of 8, and 3248 in version 9 make 24.
    const int32_t shift = (int32_t)(kItems - out.size());
    // The last 8 header bytes are block C, whose first word is the note offset. It counts from the
    // start of the file, so it moves with the header; 0 means no notes and must stay 0.
    if (version >= 9 && word(out, out.size() - 8))
        setWord(out, out.size() - 8, word(out, out.size() - 8) - shift);
    out.insert(out.end(), v11.begin() + kItems, v11.end());
    return out;
}

struct AlistFileTest : ::testing::Test {
    // Declared first, because members are initialised in order and the count has to be taken
    // before doc is allocated.
    int blocksBefore = liveBlocks();
    Session session;
    sAlist* doc = alistNew();

    // The list and the context go before the blocks are counted. A test that forgets to free what
    // it read fails here.
    void TearDown() override {
        alistFree(doc);
        alistContextReset();
        EXPECT_EQ(liveBlocks(), blocksBefore);
    }

    // Two groups, a selector step with folded changes, comments, pairs and notes.
    void fill() {
        strcpy(doc->title, "MORNING TAKE");
        strcpy(doc->creator, "KEI");
        // Starts at -100, so that negative cells make the trip through unsigned words too.
        for (int k = 0; k < kParamCells; ++k) doc->image.cells[k] = k * 3 - 100;
        paramImageCurrent.cells[186] = 2;
        AlistI* sel = addStep(doc, kCatTone1, 247, 1, 0);
        win32SimAdvanceMs(120);
        AlistI* wave = addStepTo(sel->part, 263, 4);
        // A character above 0x7F and a line break, which a comment has to keep unchanged.
        wave->comment[0] = 'h', wave->comment[1] = 0x00E9, wave->comment[2] = '\n';
        // The value 4 holds for these 300 ms. The value 6 then holds for 80 ms until the next step
        // is added, which makes the 380 in total that the round trip expects.
        win32SimAdvanceMs(300);
        alistAppendValue(wave, 6);
        win32SimAdvanceMs(80);
        AlistI* fx = addStep(doc, kCatDistortion, 452, 64);
        AlVal* v = alistFirstValue(sel);
        for (int k = 0; k < 3; ++k) {
            v->sub[k] = (AItoge*)memCalloc(sizeof(AItoge), "AItoge");
            *v->sub[k] = {kCatTone1 + k, 249 + 2 * (k % 2), k};
        }
        v->subCount = 3;
        win32SimAdvanceMs(1000);
        // A negative value, to show that the sign survives the file.
        alistAppendValue(fx, -5);
        for (int k = 0; k < 2; ++k) {
            AlNote* n = (AlNote*)memCalloc(sizeof(AlNote), "AlNote");
            *n = {nullptr, nullptr, 40 * k, 1 + k, 60, 100 - k};
            rukListAddTail(n, &doc->notes);
        }
        doc->firstNoteOffset = 77;
        doc->leadIn = 1234;
        // Gives the list its row count, which expectSame compares with the one the reader worked
        // out.
        alistRenumber(doc);
    }
};

// Every field the file keeps, of both documents.
void expectSame(const sAlist* a, const sAlist* b) {
    EXPECT_EQ(shape(a), shape(b));
    EXPECT_STREQ(a->title, b->title);
    EXPECT_STREQ(a->creator, b->creator);
    EXPECT_EQ(memcmp(&a->image, &b->image, sizeof a->image), 0);
    EXPECT_EQ(a->rowCount, b->rowCount);
    // Runs while either list has items left, so a missing or extra item at the end fails the
    // assertion and is not passed over. The value and note loops below work the same way.
    for (AlistI *i = alistFirst(a->items), *j = alistFirst(b->items); i || j;
         i = alistNextInTree(i), j = alistNextInTree(j)) {
        ASSERT_TRUE(i && j);
        EXPECT_EQ(i->category, j->category);
        EXPECT_EQ(i->section, j->section);
        EXPECT_EQ(i->valueKind, j->valueKind);
        EXPECT_STREQ(i->label, j->label);
        EXPECT_EQ(std::u16string(i->comment), std::u16string(j->comment));
        EXPECT_EQ(i->totalDuration, j->totalDuration);
        for (AlVal *v = alistFirstValue(i), *w = alistFirstValue(j); v || w;
             v = v->next, w = w->next) {
            ASSERT_TRUE(v && w);
            EXPECT_EQ(v->value, w->value);
            EXPECT_EQ(v->time, w->time);
            EXPECT_EQ(v->duration, w->duration);
            EXPECT_EQ(v->pairCategory, w->pairCategory);
            EXPECT_EQ(v->pairId, w->pairId);
            EXPECT_EQ(v->pairValue, w->pairValue);
            ASSERT_EQ(v->subCount, w->subCount);
            for (int k = 0; k < v->subCount; ++k) {
                EXPECT_EQ(v->sub[k]->category, w->sub[k]->category);
                EXPECT_EQ(v->sub[k]->id, w->sub[k]->id);
                EXPECT_EQ(v->sub[k]->value, w->sub[k]->value);
            }
        }
    }
    AlNote *n = (AlNote*)a->notes.head, *m = (AlNote*)b->notes.head;
    for (; n || m; n = n->next, m = m->next) {
        ASSERT_TRUE(n && m);
        EXPECT_EQ(n->time, m->time);
        EXPECT_EQ(n->kind, m->kind);
        EXPECT_EQ(n->note, m->note);
        EXPECT_EQ(n->velocity, m->velocity);
    }
}

TEST_F(AlistFileTest, EmptyDocument) {
    // Set by hand, so that the 0 found after the save must come from the save.
    doc->modified = 1;
    Bytes b = write(doc);
    // With no items, values or notes the file is the header alone, 3272 bytes.
    ASSERT_EQ(b.size(), kItems);
    EXPECT_EQ(memcmp(b.data(), "k3a", 3), 0);
    EXPECT_EQ(word(b, 4), 11);
    EXPECT_EQ(word(b, 8), 0);
    EXPECT_EQ(word(b, 12), 0);
    EXPECT_EQ(word(b, 3260), 0);  // no notes
    EXPECT_EQ(doc->modified, 0);
    sAlist* back = read(b);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->items.head, nullptr);
    EXPECT_EQ(back->modified, 0);
    EXPECT_STREQ(back->title, "NEW ACTION LIST");
    alistFree(back);
}

TEST_F(AlistFileTest, IndicesOfOneStep) {
    addStep(doc, kCatCommon, 237, 20, 10);
    Bytes b = write(doc);
    ASSERT_EQ(b.size(), kItems + 3 * kAlistItemRecordBytes + 2 * kAlistValueRecordBytes);
    // The group is record 0, its part 1 and the step 2. The step has no children, hence -1 and 0,
    // and is the one record with values.
    struct {
        int level, firstChild, children, firstValue, values, parent;
    } expected[] = {{0, 1, 1, 0, 0, -1}, {1, 2, 1, 0, 0, 0}, {2, -1, 0, 0, 2, 1}};
    for (int i = 0; i < 3; ++i) {
        const size_t r = kItems + kAlistItemRecordBytes * i;
        EXPECT_EQ(word(b, r), expected[i].level);
        EXPECT_EQ(word(b, r + 12), expected[i].firstChild);
        EXPECT_EQ(word(b, r + 16), expected[i].children);
        EXPECT_EQ(word(b, r + 20), expected[i].firstValue);
        EXPECT_EQ(word(b, r + 24), expected[i].values);
        EXPECT_EQ(word(b, r + 28), expected[i].parent);
    }
    const size_t values = kItems + 3 * kAlistItemRecordBytes;
    // Values are stored oldest first: the step began at 10 and then went to 20.
    EXPECT_EQ(word(b, values), 10);
    EXPECT_EQ(word(b, values + kAlistValueRecordBytes), 20);
}

TEST_F(AlistFileTest, RoundTripKeepsEverythingDurationsIncluded) {
    fill();
    Bytes first = write(doc);
    sAlist* back = read(first);
    ASSERT_NE(back, nullptr);
    expectSame(doc, back);
    EXPECT_EQ(back->leadIn, 1234);
    EXPECT_EQ(back->firstNoteOffset, 77);
    EXPECT_EQ(back->modified, 0);
    // The second step of the first part, where fill put the wave.
    AlistI* wave = alistFirst(alistFirst(alistFirst(back->items)->children)->children)->next;
    EXPECT_EQ(alistFirstValue(wave)->duration, 300);
    EXPECT_EQ(wave->totalDuration, 380);
    // Saved again, the file is the same but for the date it is stamped with.
    Bytes second = write(back);
    // The six date words start at 3168 + 64 = 3232. They are cleared in both files, because the
    // clock may have moved on between the saves.
    for (int k = 0; k < 6; ++k) setWord(first, 3232 + 4 * k, 0), setWord(second, 3232 + 4 * k, 0);
    EXPECT_EQ(first, second);
    alistFree(back);
}

TEST_F(AlistFileTest, OlderVersions) {
    fill();
    Bytes v11 = write(doc);
    for (int version : {6, 7, 8, 9, 10, 12}) {
        SCOPED_TRACE(version);
        Bytes b = version == 12 ? v11 : toVersion(v11, version);
        // Only the version word changes, since a later version is read with the version 11 layout.
        if (version == 12) setWord(b, 4, 12);  // a later version reads as the current one
        sAlist* back = read(b);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(shape(back), shape(doc));
        EXPECT_STREQ(back->title, "MORNING TAKE");
        EXPECT_STREQ(back->creator, version >= 8 ? "KEI" : "NO NAME");
        // Versions 8 and 9 bring the year, month and day. The hour in word 3 comes with version
        // 10.
        EXPECT_EQ(back->date[0], version >= 8 ? doc->date[0] : 0);
        EXPECT_EQ(back->date[3], version >= 10 ? doc->date[3] : 0);
        const bool notes = version >= 9;
        EXPECT_EQ(back->notes.head != nullptr, notes);
        if (notes) {
            // Checked just for files with notes, because the reader leaves the lead-in of a new
            // document alone otherwise.
            EXPECT_EQ(back->leadIn, version >= 11 ? 1234 : 0);
        }
        EXPECT_EQ(back->firstNoteOffset, version >= 11 ? 77 : 0);
        alistFree(back);
    }
}

TEST_F(AlistFileTest, DamagedFilesAreRefused) {
    fill();
    const Bytes good = write(doc);
    // fill gives 2 groups, 2 parts and 3 steps, so the parts start at record 2, the steps at 4 and
    // the values behind record 6.
    const size_t group = kItems, part = kItems + 2 * kAlistItemRecordBytes,
                 step = kItems + 4 * kAlistItemRecordBytes,
                 value = kItems + 7 * kAlistItemRecordBytes;
    struct Damage {
        const char* what;
        std::function<void(Bytes&)> apply;
    } cases[] = {
        {"tag", [](Bytes& b) { b[1] = 'x'; }},
        {"version 5", [](Bytes& b) { setWord(b, 4, 5); }},
        {"shorter than the head", [](Bytes& b) { b.resize(3000); }},
        {"shorter than the arrays", [](Bytes& b) { b.resize(b.size() - 40); }},
        {"negative count", [](Bytes& b) { setWord(b, 8, -1); }},
        {"child past the array", [=](Bytes& b) { setWord(b, group + 12, 7); }},
        {"negative child index", [=](Bytes& b) { setWord(b, part + 12, -3); }},
        {"value past the array", [=](Bytes& b) { setWord(b, step + 20, 5); }},
        {"child of the wrong level", [=](Bytes& b) { setWord(b, group + 12, 0); }},
        {"a part claimed twice",
         [=](Bytes& b) { setWord(b, group + kAlistItemRecordBytes + 12, 2); }},
        {"17 sub-records", [=](Bytes& b) { setWord(b, value + 24, 17); }},
        {"notes past the end", [](Bytes& b) { setWord(b, 3264, 1000000); }},
    };
    // Each case starts from a fresh copy of the good file, so a refusal is down to that one
    // change. Cutting 40 bytes takes the 32 of the two notes and 8 of the last value; index 7 is
    // the first past the 7 items; and pointing the second group at part 2 claims a part the first
    // group already has.
    for (const Damage& d : cases) {
        Bytes b = good;
        d.apply(b);
        EXPECT_EQ(read(b), nullptr) << d.what;
    }
    Bytes b = good;
    // Tag and version are intact here, but the fixed blocks behind them are gone.
    b.resize(8);
    EXPECT_EQ(read(b), nullptr);
    EXPECT_EQ(alistReadFile(nullptr), nullptr);
}

TEST_F(AlistFileTest, EmptyRecordsAreDroppedAndLabelsChecked) {
    addStep(doc, kCatCommon, 237, 1);
    AlistI* s = addStep(doc, kCatTone1, 263, 2);
    addStepTo(s->part, 264, 3);
    Bytes b = write(doc);
    // items: groups 0 1, parts 2 3, steps 4 5 6
    setWord(b, kItems + 2 * kAlistItemRecordBytes + 16, 0);    // the first part loses its step
    // The record of step 6 stays in the file and is just not built. Its part still has step 5, so
    // the part remains.
    setWord(b, kItems + 6 * kAlistItemRecordBytes + 24, 0);    // the last step its values
    setWord(b, kItems + 1 * kAlistItemRecordBytes + 4, 9999);  // a category past the names
    for (int k = 0; k < kAlistCommentUnits; ++k)
        setWord(b, kItems + 5 * kAlistItemRecordBytes + 36 + 4 * k, 'a');
    sAlist* back = read(b);
    ASSERT_NE(back, nullptr);
    // The first group lost its only part and was pruned away. What is left is one group, one part
    // and one step, which are the 3 rows expected below.
    EXPECT_EQ(shape(back), "9999(s4[263=2])");
    AlistI* g = alistFirst(back->items);
    EXPECT_STREQ(g->label, "XXXXX");
    AlistI* step = alistFirst(alistFirst(g->children)->children);
    // All 128 units in the file are letters, yet 127 arrive: the last one is kept for the
    // terminator.
    EXPECT_EQ(std::u16string(step->comment), std::u16string(127, u'a'));
    EXPECT_EQ(back->rowCount, 3);
    alistFree(back);
}

TEST_F(AlistFileTest, SavingNamesTheListAndAFailedSaveKeepsItsState) {
    fill();
    WCHAR path[] = TEXT("Z:\\lists\\morning take.k3a");
    // Starts as 1, so the 0 checked below can only come from the save.
    int r = 1;
    write(doc, path, &r);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(std::u16string(doc->fileName), u"morning take");
    EXPECT_EQ(std::u16string(doc->path), std::u16string(path));
    EXPECT_EQ(doc->modified, 0);

    doc->modified = 1;
    rukFile full = {};
    WCHAR other[] = TEXT("Z:\\dev\\full");
    full.path = other;
    // On Linux a write to this device fails for lack of space, while opening it works. The save
    // therefore gets as far as the stream and fails there.
    full.stream = fopen("/dev/full", "wb");
    ASSERT_NE(full.stream, nullptr);
    EXPECT_EQ(alistWriteFile(doc, &full), -1);
    fclose(full.stream);
    EXPECT_EQ(doc->modified, 1);
    EXPECT_EQ(std::u16string(doc->fileName), u"morning take");
    rukFile closed = {};
    // No stream at all: the save gives up before it touches the document.
    EXPECT_EQ(alistWriteFile(doc, &closed), -1);

    // The name comes from the path given to the reader, as the bytes hold neither.
    sAlist* back = read(write(doc), path);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::u16string(back->fileName), u"morning take");
    alistFree(back);
}

// Rows of a list read back equal what numbering the list afresh gives, with the
// collapsed marks a file may carry hiding children.
TEST_F(AlistFileTest, RowsOfAReadListFollowItsCollapsedItems) {
    // The category changes each time, so every round opens a new group with one part and two
    // steps: 3 + 3 + 6 = 12 rows when all are open.
    for (int32_t category : {kCatCommon, kCatTone1, kCatCommon}) {
        AlistI* s = addStep(doc, category, category == kCatCommon ? 237 : 265, 1);
        addStepTo(s->part, s->id, 2);
    }
    const Bytes plain = write(doc);
    // items: groups 0 1 2, parts 3 4 5, steps 6 to 11
    struct {
        std::vector<int> collapsed;
        // Collapsing group 0 hides its part and two steps, 12 - 3 = 9, and part 4 hides two steps,
        // which gives 10. With both, 7 rows remain; item 8 is a step under part 4 and has no
        // children to hide.
        int rows;
    } cases[] = {{{}, 12}, {{0}, 9}, {{4}, 10}, {{0, 4, 8}, 7}, {{0, 1, 2}, 3}};
    for (const auto& c : cases) {
        Bytes b = plain;
        for (int i : c.collapsed)
            setWord(b, kItems + kAlistItemRecordBytes * (size_t)i + 32, (int32_t)kAlistCollapsed);
        sAlist* back = read(b);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->rowCount, c.rows);
        std::vector<int> rows;
        // Row and kind are packed into one number, which works because the kind is a level from 0
        // to 2. They are noted before alistRenumber overwrites them, and then compared item by
        // item.
        for (AlistI* i = alistFirst(back->items); i; i = alistNextInTree(i))
            rows.push_back(i->row * 4 + i->rowKind);
        alistRenumber(back);
        EXPECT_EQ(back->rowCount, c.rows);
        size_t k = 0;
        for (AlistI* i = alistFirst(back->items); i; i = alistNextInTree(i), ++k)
            EXPECT_EQ(rows.at(k), i->row * 4 + i->rowKind) << "item " << k;
        alistFree(back);
    }
}

}  // namespace
