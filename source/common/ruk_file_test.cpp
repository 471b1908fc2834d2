/*
 * Tests the path, file, text and list helpers, partly from tables of cases and partly on real
 * files. The file tests build a temporary folder on the host and reach it through its Windows
 * path, so the same file is prepared with host calls and read back through the code under test.
 * Tests that use process-wide state set it up themselves: the node test swaps the base folder and
 * empties the node list, and the strip test does its own split first.
 */
#include "ruk_file.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::u16string text(LPCWSTR s) { return std::u16string(s); }

TEST(RukPathSplitTest, Cases) {
    struct Case {
        std::u16string path;
        int result;
        std::u16string drive, dir, name, ext;
    } cases[] = {
        {u"C:\\a\\b\\file.name.k3e", 0, u"C:\\", u"a\\b\\", u"file.name", u".k3e"},
        {u"D:/x/y", 0, u"D:/", u"x/", u"y", u""},
        {u"Z:\\home\\u\\kz\\editor", 0, u"Z:\\", u"home\\u\\kz\\", u"editor", u""},
        {u"/home/u/p.K3E", 0, u"", u"/home/u/", u"p", u".K3E"},
        {u"abc..", 0, u"", u"", u"abc", u""},
        {u"a.b..", 0, u"", u"", u"a", u".b.."},
        {u"C:\\dir\\", 0, u"C:\\", u"dir\\", u"", u""},
        {u"a:b", -1, u"", u"", u"", u""},
        {u"C:\\it's\\x.k3e", -1, u"", u"", u"", u""},
        {u"C:\\a\\x?.k3e", -1, u"", u"", u"", u""},
        {u"", -1, u"", u"", u"", u""},
        {std::u16string(2048, u'a'), -1, u"", u"", u"", u""},
    };
    for (const Case& c : cases) {
        // The buffers start uninitialised, so the empty parts expected for failed cases show that
        // the split cleared them.
        WCHAR drive[kPathUnits], dir[kPathUnits], name[kPathUnits], ext[kPathUnits];
        EXPECT_EQ(rukPathSplit(drive, dir, name, ext, c.path.c_str()), c.result);
        EXPECT_EQ(text(drive), c.drive);
        EXPECT_EQ(text(dir), c.dir);
        EXPECT_EQ(text(name), c.name);
        EXPECT_EQ(text(ext), c.ext);
    }
    WCHAR ext[kPathUnits];
    // Only the extension is wanted here; the other outputs are null and must be skipped on failure
    // as well as on success.
    EXPECT_EQ(rukPathSplit(nullptr, nullptr, nullptr, ext, nullptr), -1);
    EXPECT_EQ(rukPathSplit(nullptr, nullptr, nullptr, ext, u"x.k3a"), 0);
    EXPECT_EQ(text(ext), u".k3a");
}

TEST(RukNameIsValidTest, ForbiddenCharacters) {
    EXPECT_EQ(rukNameIsValid(u"patch 1.k3e"), 1);
    for (char16_t c : std::u16string(u"\"'*/:<>?\\|")) {
        std::u16string name = u"a";
        name += c;
        EXPECT_EQ(rukNameIsValid(name.c_str()), 0) << (int)c;
    }
    // A name may be one unit longer than a path: 2048 units pass here, while the same length fails
    // in the split, which needs room for a terminator.
    EXPECT_EQ(rukNameIsValid(std::u16string(2048, u'a').c_str()), 1);
    EXPECT_EQ(rukNameIsValid(std::u16string(2049, u'a').c_str()), 0);
}

}  // namespace

// --- Files, lists and text ----------------------------------------------------

#include "mem.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace {

// A fresh host folder for the test, and its Windows form (Z: is the host root).
struct TempFolder {
    std::string host;
    std::u16string win;
    // Builds both forms of one folder: "/tmp/ruk_open_12" on the host becomes
    // "Z:\tmp\ruk_open_12\". The final separator matters, because tests append file names directly
    // to win.
    explicit TempFolder(const char* name) {
        const char* t = getenv("KZ_TEST_TMP");
        // The process id keeps test runs that are active at the same time out of each other's
        // folders.
        host = std::string(t ? t : "/tmp") + "/ruk_" + name + "_" + std::to_string(getpid());
        // Removing first clears what an earlier run with the same process id may have left.
        system(("rm -rf '" + host + "' && mkdir -p '" + host + "'").c_str());
        win = u"Z:";
        for (char c : host) win += c == '/' ? u'\\' : (char16_t)c;
        win += u'\\';
    }
    ~TempFolder() { system(("rm -rf '" + host + "'").c_str()); }
    void write(const std::string& rel, const std::string& bytes) const {
        std::ofstream(host + "/" + rel, std::ios::binary) << bytes;
    }
};

TEST(RukFileTest, OpenModes) {
    TempFolder t("open");
    mkdir((t.host + "/resource").c_str(), 0777);
    // The explicit length 9 keeps the zero byte in the middle; a plain literal would end at
    // "pack".
    t.write("resource/pack.bin", std::string("pack\0data", 9));
    t.write("empty", "");

    rukFile* f = rukFileOpen(t.win.c_str(), u"rb", u"resource/pack.bin");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(text(f->path), t.win + u"/resource/pack.bin");  // doubled separator kept
    ASSERT_EQ(f->size, 9u);
    EXPECT_EQ(std::string((char*)f->data, 9), std::string("pack\0data", 9));
    EXPECT_EQ(f->stream, nullptr);
    EXPECT_EQ(rukFileSeek(f, 0), -2);
    // This node lives on the stack and in no list; it only gives rukNodeCloseFile something to
    // release the file through. It must not go to rukNodeFree, which would free the node as well.
    rukNode n = {nullptr, nullptr, kRukNodeFile, f};
    rukNodeCloseFile(&n);
    EXPECT_EQ(n.payload, nullptr);

    f = rukFileOpen(t.win.c_str(), u"rb", u"empty");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->size, 0u);
    n.payload = f;
    rukNodeCloseFile(&n);

    // With a null base the path is opened exactly as given, so it has to be complete.
    std::u16string full = t.win + u"empty";
    f = rukFileOpen(nullptr, u"r+", full.c_str());
    ASSERT_NE(f, nullptr);
    EXPECT_NE(f->stream, nullptr);
    EXPECT_EQ(rukFileSeek(f, 0), 0);
    n.payload = f;
    rukNodeCloseFile(&n);

    f = rukFileOpen(t.win.c_str(), u"wb", u"new");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->data, nullptr);
    // The text is still buffered by the stream; closing the node closes the stream and writes it
    // out.
    fputs("xyz", f->stream);
    n.payload = f;
    rukNodeCloseFile(&n);
    // A missing file would fail here too, since INVALID_FILE_ATTRIBUTES has every bit set, the
    // directory bit included.
    EXPECT_EQ(GetFileAttributesW((t.win + u"new").c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);

    EXPECT_EQ(rukFileOpen(t.win.c_str(), u"rb", u"missing"), nullptr);
    EXPECT_EQ(rukFileOpen(t.win.c_str(), u"rb", u""), nullptr);
    EXPECT_EQ(rukFileOpen(nullptr, u"rb", t.win.c_str()), nullptr);  // a folder
    EXPECT_EQ(rukFileSeek(nullptr, 0), -1);
}

TEST(RukFileTest, NodeListKeepsClosedNodes) {
    TempFolder t("nodes");
    t.write("a", "A");
    WCHAR savedBase[kPathUnits];
    // rukNodeOpenFile takes its base from the global folder, so the old value is kept and copied
    // back at the end.
    wcscpy(savedBase, baseFolder);
    wcscpy(baseFolder, t.win.c_str());
    // Starting from an empty list makes the node opened below index 0.
    rukFileNodes = {nullptr, nullptr};

    rukNode* a = rukNodeOpenFile(u"rb", u"a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(rukNodeOpenFile(u"rb", u"b"), nullptr);  // removed again on failure
    EXPECT_EQ(rukFileNodes.head, (rukLink*)a);
    EXPECT_EQ(rukFileNodes.tail, (rukLink*)a);
    EXPECT_EQ(rukNodeFile(rukFileNodeAt(0))->data[0], 'A');
    EXPECT_EQ(rukFileNodeAt(1), nullptr);
    // Closing drops the file but keeps the node in its place; only rukNodeFree below takes it off
    // the list.
    rukNodeCloseFile(a);
    EXPECT_EQ(rukFileNodeAt(0), a);
    rukNodeFree(a, &rukFileNodes);
    EXPECT_EQ(rukFileNodes.head, nullptr);
    wcscpy(baseFolder, savedBase);
}

TEST(RukFileTest, ReadOnlyAndFolderTests) {
    TempFolder t("attr");
    t.write("rw", "x");
    t.write("ro", "x");
    chmod((t.host + "/ro").c_str(), 0444);  // root writes it anyway: the mode bits count
    EXPECT_EQ(rukFileIsReadOnly((t.win + u"ro").c_str()), 0);
    EXPECT_EQ(rukFileIsReadOnly((t.win + u"rw").c_str()), -1);
    EXPECT_EQ(rukFileIsReadOnly((t.win + u"missing").c_str()), -1);
    EXPECT_EQ(rukFileIsReadOnly(u""), -1);

    // The last component need not exist, as only the folder in front of it is looked up.
    EXPECT_EQ(rukFolderExists((t.win + u"anything.k3e").c_str()), 0);
    EXPECT_EQ(rukFolderExists(t.win.c_str()), 0);
    EXPECT_EQ(rukFolderExists((t.win + u"nope\\x.k3e").c_str()), -1);
    EXPECT_EQ(rukFolderExists(u"name-only.k3e"), -1);
    EXPECT_EQ(rukFolderExists(u""), -1);
}

TEST(RukFileTest, StripExtensionCutsLastSplitName) {
    WCHAR drive[kPathUnits], dir[kPathUnits], name[kPathUnits], ext[kPathUnits];
    // Only the last extension is split off, so the name still ends in ".k3e" and gives the strip
    // something to cut.
    ASSERT_EQ(rukPathSplit(drive, dir, name, ext, u"C:\\a\\song.k3e.k3e"), 0);
    EXPECT_EQ(text(name), u"song.k3e");
    rukStripExtension(u".k3e");
    EXPECT_EQ(text(name), u"song");
    // Compares pointers, not text: the split remembers this very buffer, which is why the strip
    // above changed name.
    EXPECT_EQ(rukLastSplitName(), name);
    // Text that does not occur in the name leaves it unchanged.
    rukStripExtension(u".txt");
    EXPECT_EQ(text(name), u"song");
}

TEST(RukWideToUtf8Test, Cases) {
    struct Case {
        std::u16string in;
        std::string out;
    } cases[] = {
        {u"", ""},
        {u"A\u00e9\u3042", "A\xc3\xa9\xe3\x81\x82"},
        {u"\U0001F3B9", "\xf0\x9f\x8e\xb9"},  // a valid pair: one character
        {std::u16string(1, (char16_t)0xD83C) + u"x", "\xef\xbf\xbdx"},  // lone high half
        {std::u16string(1, (char16_t)0xDF39), "\xef\xbf\xbd"},          // lone low half
    };
    for (const Case& c : cases) {
        char buf[64];
        // Starts at -1 so that the empty case shows the count is really written as 0.
        int n = -1;
        rukWideToUtf8(c.in.c_str(), buf, &n);
        EXPECT_EQ(std::string(buf), c.out);
        EXPECT_EQ(n, (int)c.out.size());
    }
}

// The link has to stay the first member, because the list code and order() cast between Item and
// rukLink pointers.
struct Item {
    rukLink link;
    int v;
};

// Reads the list forwards through next and backwards through prev, so a wrong link in either
// direction shows up. Each value becomes one digit, so v must stay within 0 to 9.
std::string order(const rukList& l) {
    std::string s;
    for (rukLink* p = l.head; p; p = p->next) s += (char)('0' + ((Item*)p)->v);
    std::string r;
    for (rukLink* p = l.tail; p; p = p->prev) r = (char)('0' + ((Item*)p)->v) + r;
    EXPECT_EQ(s, r);  // both directions agree
    return s;
}

TEST(RukListTest, InsertAndRemove) {
    rukList l = {nullptr, nullptr};
    Item* it[5];
    for (int i = 0; i < 5; ++i) {
        it[i] = (Item*)memCalloc(sizeof(Item), "test");
        it[i]->v = i;
    }
    // it[0] is not in any list yet; since this list is empty, the call ignores it and makes it[1]
    // the only element.
    rukListInsertAfter(it[1], it[0], &l);  // empty list: head and tail
    EXPECT_EQ(order(l), "1");
    rukListInsertAfter(it[2], it[1], &l);   // after the tail: new tail
    rukListInsertBefore(it[0], it[1], &l);  // before the head: new head
    EXPECT_EQ(order(l), "012");
    rukListAddHead(it[3], &l);
    rukListInsertBefore(it[4], nullptr, &l);  // no other: at the tail
    EXPECT_EQ(order(l), "30124");
    // Removes the head and then the tail of "30124", then unlinks the middle of "012", so both
    // ends and an inner node are covered.
    rukListRemove(it[3], &l);
    rukListRemove(it[4], &l);
    rukListUnlink(it[1], &l);
    EXPECT_EQ(order(l), "02");
    // Unlinking does not free, and rukListFreeAll can no longer reach this item, so it is freed by
    // hand.
    memFree(it[1]);
    // Null nodes must be ignored; otherwise the list freed below would be damaged.
    rukListAddTail(nullptr, &l);
    rukListInsertAfter(nullptr, nullptr, &l);
    rukListFreeAll(&l);
    EXPECT_EQ(l.head, nullptr);
    EXPECT_EQ(l.tail, nullptr);
}

}  // namespace
