/*
 * Compares whole exports, single step names and values, and printed pages with texts spelled out
 * in full. The base fixture gives a test a fresh document with a fixed date and afterwards
 * requires the number of live memory blocks to be back where it began; the derived fixture adds a
 * temporary folder for tests that write files or print. Documents are filled either through the
 * recorder, by recordSession, or directly, by step and the helpers it calls. The view flags, the
 * parameter cells and the text buffer are shared state, so the tests set them before use and clear
 * what would disturb a later check.
 */
#include "alist_text.h"

#include "alist_commands.h"
#include "alist_file.h"
#include "alist_recorder.h"
#include "testing/alist_testing.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace alist_testing;

struct AlistTextTest : ::testing::Test {
    // Declared before session, so the count is taken before the session is constructed; TearDown
    // compares while the session still exists.
    int blocksBefore = liveBlocks();
    Session session;
    sAlist* doc = nullptr;

    void SetUp() override {
        appFlags = 0;
        doc = alistNew();
        // The context holds the document from here on. The fixture does not free doc itself, so
        // the block count in TearDown comes out even only if alistContextReset releases it.
        alistCtx.current = doc;
        const int32_t date[kAlistDateWords] = {2026, 3, 4, 5, 6, 7, 0};
        memcpy(doc->date, date, sizeof date);
    }
    void TearDown() override {
        // The text buffer has to go before the blocks are counted, as a test that fails halfway
        // may leave one behind.
        alistFreeText();
        alistContextReset();
        appFlags = 0;
        EXPECT_EQ(liveBlocks(), blocksBefore);
    }
    // Frees first because alistMakeText appends, and copies into a string because the buffer is
    // gone again on return.
    std::string text() {
        alistFreeText();
        EXPECT_EQ(alistMakeText(doc), 0);
        std::string s(alistTextData(), (size_t)alistTextLength());
        alistFreeText();
        return s;
    }
};

// The title and creator a new document starts with, and the date set by the fixture. The blank
// lines come from the extra line feed that ends a header section.
const char* const kHeader =
    "[TITLE]\n    NEW ACTION LIST\n\n"
    "[CREATED BY]\n    NO NAME\n\n"
    "[DATE]\n    2026/03/04 05:06:07\n\n";

// A short session: changes recorded apart, so that each becomes a step.
void recordSession(sAlist* doc) {
    paramImageCurrent.cells[37] = 6;  // tone 1's WAVE, which the recorder takes
    paramImageCurrent.cells[38] = 1;  // and its pair
    alistCtx.state = kAlistRecording;
    auto rec = [](int32_t c, int32_t id, int32_t v, int32_t previous = -1) {
        alistRecordEvent(c, id, v, previous, 0, 0);
        win32SimAdvanceMs(600);
    };
    rec(kCatCommon, 237, 127, 100);
    // The pair value 1, set in cell 38 above, is what prints as the 2 after SUPER SAW.
    rec(kCatTone1, 263, 6);
    rec(kCatTone1, 271, -5);
    alistRecordEvent(kCatTone1, 271, 5, -1, 0, 0);  // a quick repeat: the newest counts
    win32SimAdvanceMs(600);
    // Both tones end up on in one step, so its mask is 1 | 2 = 3 and its name "TONE1&2 SELECT".
    rec(kCatCommon, 247, 1);
    rec(kCatCommon, 249, 1);  // folds into TONE1 SELECT
    rec(kCatDelay, 366, 3);
    alistCtx.state = 0;
    (void)doc;
}

TEST_F(AlistTextTest, DocumentsAsText) {
    struct Case {
        const char* name;
        std::function<void(sAlist*)> build;
        uint32_t flags;
        std::string expected;
    };
    // %1 and %2 stand for the two numbers that depend on the view: 127 and 5 in 128 steps, 100 and
    // 4 in 100 steps.
    const std::string session =
        "COMMON\n"
        " +--- PATCH_COMMON\n"
        "       +--- PATCH LEVEL      : %1\n"
        "TONE1\n"
        " +--- OSC\n"
        "       +--- WAVE             : SUPER SAW   2\n"
        "       +--- ENV DEPTH        : +%2\n"
        "COMMON\n"
        " +--- PATCH_COMMON\n"
        "       +--- TONE1&2 SELECT  : ON\n"
        "EFFECTS\n"
        " +--- DELAY\n"
        "       +--- DELAY PARAMETER 1: 3\n";
    // Works on a copy, so the same session text serves both views.
    auto fill = [&](const char* a, const char* b) {
        std::string s = session;
        s.replace(s.find("%1"), 2, a);
        s.replace(s.find("%2"), 2, b);
        return s;
    };
    const Case cases[] = {
        {"empty", [](sAlist*) {}, 0,
         std::string(kHeader) + "[ACTION LIST]  (Show Parameters in 128 Steps)\n"},
        {"empty in 100 steps", [](sAlist*) {}, kAppViewOption4,
         std::string(kHeader) + "[ACTION LIST]  (Show Parameters in 100 Steps)\n"},
        {"session", recordSession, 0,
         std::string(kHeader) + "[ACTION LIST]  (Show Parameters in 128 Steps)\n" +
             fill("127", "5")},
        {"session in 100 steps", recordSession, kAppViewOption4,
         std::string(kHeader) + "[ACTION LIST]  (Show Parameters in 100 Steps)\n" +
             fill("100", "4")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case starts on a document of its own. The reset comes first, and doc is replaced right
        // after it because the old pointer must not be used any more.
        alistContextReset();
        doc = alistNew();
        alistCtx.current = doc;
        const int32_t date[kAlistDateWords] = {2026, 3, 4, 5, 6, 7, 0};
        c.build(doc);
        // Set after build, so the date in the header is the expected one whatever building did to
        // it.
        memcpy(doc->date, date, sizeof date);
        // The view is read while the text is made, from the same stored values, so both session
        // cases use the same recording.
        appFlags = c.flags;
        EXPECT_EQ(text(), c.expected);
    }
}

// Goes past the recorder, so a test can plant values that have no name or lie outside a conversion
// table. The step belongs to the document.
AlistI* step(sAlist* doc, int32_t category, int32_t id, int32_t value, int32_t pair = 0) {
    AlistI* s = addStep(doc, category, id, value);
    alistNewestValue(s)->pairValue = pair;
    return s;
}

// Uses the newest value, as the export does.
std::string valueOf(const AlistI* s) {
    char out[128];
    alistStepValueText(s, alistNewestValue(s), out, sizeof out);
    return out;
}

TEST_F(AlistTextTest, ValueTexts) {
    struct Case {
        int32_t category, id, value, pair;
        uint32_t flags;
        const char* expected;
    };
    // Rows come in groups around a limit or a pair value: id 303 has twenty rates, so 19 is the
    // last with a name and 20 gives an empty text; id 312 shows 4 as 5 with pair 2 and as 4 with
    // pair 3.
    const Case cases[] = {
        {kCatCommon, 239, 3, 0, 0, "ON"},
        {kCatCommon, 555, 0, 0, 0, "OFF"},
        {kCatCommon, 243, 0, 0, 0, "0"},
        {kCatCommon, 243, 2, 0, 0, "+2"},
        {kCatCommon, 252, 2, 0, 0, "RING"},
        {kCatCommon, 252, 3, 0, 0, ""},  // outside the list
        {kCatCommon, 256, 5, 0, 0, ""},
        {kCatTone1, 263, 9, 0, 0, ""},
        {kCatTone1, 264, 2, 0, 0, "3"},
        {kCatTone1, 271, 0, 0, 0, "0"},
        {kCatTone1, 271, -5, 0, 0, "-5"},
        {kCatTone1, 271, 63, 0, kAppViewOption4, "+50"},
        {kCatTone1, 271, -64, 0, kAppViewOption4, "-50"},
        {kCatTone1, 271, -90, 0, kAppViewOption4, "-90"},  // outside the bipolar table
        {kCatTone1, 267, 127, 0, kAppViewOption4, "100"},
        {kCatTone1, 267, 300, 0, kAppViewOption4, "300"},  // outside the 100-step table
        {kCatTone1, 272, 4, 0, 0, "PKG"},
        {kCatTone1, 273, 1, 0, 0, "-24dB/oct"},
        {kCatTone1, 275, 3, 0, 0, "+30"},
        {kCatTone1, 275, -2, 0, 0, "-20"},
        {kCatTone1, 290, 4, 0, 0, "S&H"},
        {kCatTone1, 303, 19, 0, 0, "1/32"},
        {kCatTone1, 303, 20, 0, 0, ""},
        {kCatDistortion, 309, 3, 0, 0, "BIT CRASH"},
        {kCatDistortion, 312, 4, 2, 0, "5"},
        {kCatDistortion, 312, 4, 3, 0, "4"},
        {kCatFlanger, 343, 3, 0, 0, "P-SHIFT"},
        {kCatFlanger, 345, 13, 3, 0, "+1"},
        {kCatFlanger, 345, 12, 3, 0, "0"},
        {kCatFlanger, 345, 2, 3, 0, "-10"},
        {kCatFlanger, 345, 2, 1, 0, "2"},
        {kCatDelay, 365, 2, 0, 0, "P-DELAY"},
        {kCatDelay, 368, 15, 0, 0, "2"},
        {kCatReverb, 390, 2, 1, 0, "HALL"},
        {kCatReverb, 464, 2, 0, 0, "2"},
        {kCatFlanger, 455, 14, 3, kAppViewOption4, "+2"},
        {kCatFlanger, 455, 127, 0, kAppViewOption4, "100"},
        {kCatFlanger, 456, 127, 3, kAppViewOption4, "127"},
        {kCatDelay, 459, 64, 0, kAppViewOption4, "50"},
        {kCatDelay, 461, 127, 0, kAppViewOption4, "127"},
        {kCatReverb, 465, 0, 0, 0, "1"},  // the third table
        {kCatReverb, 465, 200, 0, 0, "200"},
        {kCatCommon, 547, 0, 0, 0, "2>3"},
        {kCatCommon, 237, 64, 0, 0, "64"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + "=" + std::to_string(c.value));
        appFlags = c.flags;
        // The steps pile up in one document, but valueOf reads just the one made here, so the rows
        // do not influence each other.
        EXPECT_EQ(valueOf(step(doc, c.category, c.id, c.value, c.pair)), c.expected);
    }
    appFlags = 0;
    // One step read under changing conditions: a plain 5 at first, "TYPE 6" once cell 186 is 2,
    // and nothing for value 6, which is past the six type names.
    AlistI* type = step(doc, kCatDistortion, 452, 5);
    EXPECT_EQ(valueOf(type), "5");
    paramImageCurrent.cells[186] = 2;
    EXPECT_EQ(valueOf(type), "TYPE 6");
    alistNewestValue(type)->value = 6;
    EXPECT_EQ(valueOf(type), "");
    // The parameter image outlives this test, so the cell goes back to 0, which selects the plain
    // number again.
    paramImageCurrent.cells[186] = 0;
}

// Adds a folded record the way a tone select step carries one. The record goes to the value and is
// not freed by the test, so the block count also covers its release with the document.
void addSub(AlVal* v, int32_t id, int32_t value) {
    AItoge* t = (AItoge*)memCalloc(sizeof(AItoge), "AItoge");
    *t = {kCatCommon, id, value};
    v->sub[v->subCount++] = t;
}

// The padding is part of the result, so the expected names below end in blanks.
std::string nameOf(const AlistI* s) {
    char out[64];
    alistStepNameText(s, out, sizeof out);
    return out;
}

TEST_F(AlistTextTest, StepNames) {
    AlistI* sel = step(doc, kCatCommon, 249, 0);
    EXPECT_EQ(nameOf(sel), "TONE2 SELECT    ");  // all off: its own name
    EXPECT_EQ(valueOf(sel), "OFF");
    // Tones 1 and 3 are now on through folded records while the step's own value for tone 2 is
    // still 0: mask 1 | 4 = 5.
    addSub(alistNewestValue(sel), 247, 1);
    addSub(alistNewestValue(sel), 251, 1);
    EXPECT_EQ(nameOf(sel), "TONE1&3 SELECT  ");
    EXPECT_EQ(valueOf(sel), "ON");
    // This record is for the step's own id and replaces its 0, so the mask becomes 7.
    addSub(alistNewestValue(sel), 249, 1);
    EXPECT_EQ(nameOf(sel), "TONE1&2&3 SELECT");

    // The name follows the current value, the value text the newest.
    AlVal* older = alistNewestValue(sel);
    // The new value has no folded records, so its mask is 0: it reads OFF and, once it is the
    // current value, the name falls back to TONE2.
    AlVal* newer = alistAppendValue(sel, 0);
    sel->currentValue = older;
    EXPECT_EQ(nameOf(sel), "TONE1&2&3 SELECT");
    EXPECT_EQ(valueOf(sel), "OFF");
    sel->currentValue = newer;
    EXPECT_EQ(nameOf(sel), "TONE2 SELECT    ");

    // TONE COPY is filled to 16 columns and the labels to 17, while a label of 23 characters stays
    // whole.
    EXPECT_EQ(nameOf(step(doc, kCatCommon, 545, 0)), "TONE COPY       ");
    EXPECT_EQ(nameOf(step(doc, kCatTone1, 263, 0)), "WAVE             ");
    EXPECT_EQ(nameOf(step(doc, kCatCommon, 262, 0)), "PATCH COMMON TOTAL SIZE");  // not cut
    EXPECT_EQ(nameOf(step(doc, kCatCommon, 9999, 0)), "XXXXX            ");
}

TEST_F(AlistTextTest, CommentsNotesAndTextsFromAFile) {
    AlistI* s = step(doc, kCatCommon, 237, 1);
    // Mixes CR LF, repeated line feeds and a closing CR, none of which may give an empty line. The
    // accented letters take two bytes in UTF-8, and the last character, a surrogate pair, takes
    // four.
    alistSetComment(s, u"first\r\nsecond\n\n\r\nd\u00e9j\u00e0 \U0001F3B9\r");
    step(doc, kCatCommon, 241, 2);  // no comment, no block
    // A note is not a step: the expected text has no line for it.
    AlNote* n = (AlNote*)memCalloc(sizeof(AlNote), "AlNote");
    *n = {nullptr, nullptr, 10, 1, 60, 100};
    rukListAddTail(n, &doc->notes);
    // Used as a format, these texts would fetch arguments that were never passed, and %n would
    // write to memory; they have to come out as typed.
    strcpy(doc->title, "%s%n%x 100%");
    strcpy(doc->creator, "%ls");
    const std::string expected =
        "[TITLE]\n    %s%n%x 100%\n\n"
        "[CREATED BY]\n    %ls\n\n"
        "[DATE]\n    2026/03/04 05:06:07\n\n"
        "[ACTION LIST]  (Show Parameters in 128 Steps)\n"
        "COMMON\n"
        " +--- PATCH_COMMON\n"
        "       +--- PATCH LEVEL      : 1\n"
        "             [COMMENT]\n"
        "               first\n"
        "               second\n"
        "               d\xc3\xa9j\xc3\xa0 \xf0\x9f\x8e\xb9\n"
        "COMMON\n"
        " +--- PATCH_COMMON\n"
        "       +--- PORTA TIME       : 2\n";
    EXPECT_EQ(text(), expected);

    // A full comment, as a file may hold it, ends at its last unit.
    for (int k = 0; k < kAlistCommentUnits; ++k) s->comment[k] = u'a';
    // No zero is left in the array, so the line can only come from the extra step of the loop in
    // commentBlock. The line feed in the search makes sure that nothing follows the last unit.
    const std::string t = text();
    EXPECT_NE(t.find("               " + std::string(kAlistCommentUnits, 'a') + "\n"),
              std::string::npos);
}

TEST_F(AlistTextTest, UndatedDocumentsShowTheTimeOfTheExport) {
    memset(doc->date, 0, sizeof doc->date);
    const std::string t = text();
    sosLocalTime now = {};
    appSystem->getLocalTime(&now);
    char year[8];
    snprintf(year, sizeof year, "%04d/", now.year);
    // Equal positions mean that the year stands directly below the heading. Only the year is
    // compared, so time passing between the two clock readings rarely matters.
    EXPECT_EQ(t.find(std::string("[DATE]\n    ") + year), t.find("[DATE]"));
    EXPECT_EQ(doc->date[0], 0);  // building alone stamps nothing
}

TEST_F(AlistTextTest, TextPastTheBufferGrows) {
    AlistI* first = step(doc, kCatCommon, 237, 1);
    // A step line takes 32 bytes and the digits of its value, about 1.47 million bytes in all. The
    // first build therefore doubles the buffer once, to 2097152, and the second build, which
    // appends as much again, doubles it to 4194304.
    for (int k = 0; k < 40000; ++k) addStepTo(first->part, 237, k);
    ASSERT_EQ(alistMakeText(doc), 0);
    const int once = alistTextLength();
    EXPECT_GT(once, kAlistTextBytes);
    ASSERT_EQ(alistMakeText(doc), 0);  // building appends
    EXPECT_EQ(alistTextLength(), 2 * once);
    // Built up to the first zero byte, so an equal size shows that no terminator was left between
    // the two texts.
    const std::string t(alistTextData());
    EXPECT_EQ((int)t.size(), 2 * once);
    EXPECT_EQ(t.substr(t.size() - 25), "PATCH LEVEL      : 39999\n");
    alistFreeText();
    EXPECT_EQ(alistTextData(), nullptr);
}

// A file that cannot be opened gives an empty string, the same as an empty file, so callers check
// for that where it matters.
std::string readAll(const std::string& path) {
    std::string s;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return s;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;) s.append(buffer, n);
    fclose(f);
    return s;
}

// host is the temporary folder as the test's own file calls name it, and win is the same folder on
// drive Z: with backslashes, for the editor's calls: /tmp/a becomes Z:\tmp\a\.
struct AlistExportTest : AlistTextTest {
    std::string host;
    std::u16string win;
    void SetUp() override {
        AlistTextTest::SetUp();
        const char* t = getenv("KZ_TEST_TMP");
        // The process id keeps test runs at the same time apart; the folder is still emptied
        // first, as an id can come round again.
        host = std::string(t ? t : "/tmp") + "/alist_text_" + std::to_string(getpid());
        system(("rm -rf '" + host + "' && mkdir -p '" + host + "'").c_str());
        win = u"Z:";
        for (char c : host) win += c == '/' ? u'\\' : (char16_t)c;
        win += u'\\';
        rukFileNodes = {nullptr, nullptr};
        baseFolder[0] = 0;
    }
    // File nodes go first and the base TearDown last, because the base counts the live blocks.
    void TearDown() override {
        while (rukFileNodes.head) rukNodeFree((rukNode*)rukFileNodes.head, &rukFileNodes);
        system(("rm -rf '" + host + "'").c_str());
        AlistTextTest::TearDown();
    }
};

TEST_F(AlistExportTest, ExportCommandWritesUtf8WithAMark) {
    recordSession(doc);
    // An unmodified list keeps its fixed date, which lets the export be compared with a stored
    // file byte for byte.
    doc->modified = 0;
    const std::string expected = readAll(KZ_EDITOR_TESTDATA "/alist_session.txt");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(expected, "\xEF\xBB\xBF" + text());
    ASSERT_EQ(appExportActionListTextAs((win + u"take.txt").c_str()), 0);
    EXPECT_EQ(readAll(host + "/take.txt"), expected);
    EXPECT_EQ(doc->date[0], 2026);  // not modified: its date stays
    EXPECT_EQ(alistTextData(), nullptr);

    // A modified list is stamped with the time of the export, and stays modified.
    doc->modified = 1;
    ASSERT_EQ(appSaveActionListAs((win + u"again.txt").c_str(), 1), 0);
    sosLocalTime now = {};
    appSystem->getLocalTime(&now);
    EXPECT_EQ(doc->date[0], now.year);
    EXPECT_EQ(doc->date[6], 0);
    EXPECT_EQ(doc->modified, 1);
    char stamp[64];
    // Compares up to the day and leaves out the time, which the test cannot know to the second.
    snprintf(stamp, sizeof stamp, "[DATE]\n    %04d/%02d/%02d ", doc->date[0], doc->date[1],
             doc->date[2]);
    EXPECT_NE(readAll(host + "/again.txt").find(stamp), std::string::npos);

    // Without a stream nothing is written, and nothing is left allocated.
    rukFile closed = {};
    EXPECT_EQ(alistWriteText(&closed, doc), 0);
    EXPECT_EQ(alistWriteText(nullptr, nullptr), 0);
    EXPECT_EQ(alistTextData(), nullptr);
}

// Sends a list through its own file format and compares the text before and after, so a name,
// value or comment lost on the way shows up as a difference.
TEST_F(AlistExportTest, ReadBackListExportsTheSame) {
    recordSession(doc);
    AlistI* s = alistFirst(alistFirst(doc->items)->children);
    alistSetComment(alistFirst(s->children), u"kept\nacross");
    baseFolder[0] = 0;
    rukNode* node = rukNodeOpenFile(TEXT("wb"), (win + u"list.k3a").c_str());
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(alistWriteFile(doc, rukNodeFile(node)), 0);
    // Closed before the file is opened again, so that all written data is there to be read.
    rukNodeCloseFile(node);
    const std::string before = text();  // the save stamped the date
    node = rukNodeOpenFile(TEXT("rb"), (win + u"list.k3a").c_str());
    ASSERT_NE(node, nullptr);
    sAlist* loaded = alistReadFile(rukNodeFile(node));
    rukNodeCloseFile(node);
    ASSERT_NE(loaded, nullptr);
    alistFreeText();
    // The text helper builds from doc, so the loaded list needs its own call.
    alistMakeText(loaded);
    EXPECT_EQ(std::string(alistTextData()), before);
    alistFreeText();
    // The loaded list was never handed to the context, so the test frees it here.
    alistFree(loaded);
}

// The lines of a text, without their line feeds.
std::vector<std::u16string> lines(const std::string& text) {
    std::vector<std::u16string> out;
    std::u16string line;
    for (char c : text) {
        if (c == '\n') {
            out.push_back(line);
            line.clear();
        } else {
            // Widens byte by byte, which is right for ASCII text such as the recorded session. The
            // cast to unsigned char keeps higher bytes from turning negative.
            line += (char16_t)(unsigned char)c;
        }
    }
    return out;
}

// Dark pixels of a page of a PDF, rendered at 30 dots per inch.
int darkPixels(const std::string& pdf, const std::string& out, int page) {
    const std::string cmd = "pdftoppm -r 30 -gray -f " + std::to_string(page) + " -l " +
                            std::to_string(page) + " -singlefile '" + pdf + "' '" + out + "'";
    // A failed rendering gives -1, as does an unreadable header below, and so fails the callers'
    // checks for a number above zero.
    if (system(cmd.c_str()) != 0) return -1;
    const std::string pgm = readAll(out + ".pgm");
    int width = 0, height = 0, maximum = 0, used = 0;
    // %n stores the length of the header and is not counted in sscanf's result, hence 3. One
    // white-space byte separates the header from the pixels, so these start at used + 1.
    if (sscanf(pgm.c_str(), "P5 %d %d %d%n", &width, &height, &maximum, &used) != 3) return -1;
    int dark = 0;
    for (size_t k = (size_t)used + 1; k < pgm.size(); ++k) dark += (unsigned char)pgm[k] < 128;
    return dark;
}

TEST_F(AlistExportTest, PrintsTheCurrentListAsText) {
    win32SimResetDesktop();
    win32SimSetPrintFolder(host.c_str());
    CosSystemWin32& system = session.system;
    system.init();
    CosWinWin32* window = system.createWindow(TEXT("ACTION LIST"), 10, 10, 320, 240, 50, 50, 1011,
                                              837, 0, kContextDisplayList, 0, 0, 0, 0);
    ASSERT_NE(window, nullptr);
    win32SimClearPrintJobs();

    // Nothing to print: no job, and nothing left allocated.
    EXPECT_EQ(alistPrintText(window), -1);
    // Tries the request with no document at all, then puts doc back, since the recording below and
    // TearDown need it in the context.
    alistCtx.current = nullptr;
    EXPECT_EQ(alistPrintText(window), -1);
    alistCtx.current = doc;
    EXPECT_TRUE(win32SimPrintJobs().empty());

    recordSession(doc);
    AlistI* last = doc->lastStep;
    // The header and heading take 10 lines and the session 13; 60 more make 83, which is 68 on the
    // first page and 15 on the second.
    for (int k = 0; k < 60; ++k) addStepTo(last->part, 366, k);
    const std::string expected = text();
    const std::vector<std::u16string> want = lines(expected);
    ASSERT_GT(want.size(), 68u);  // more than a page at 300 dots per inch

    win32SimScriptPrintDialog(true);
    EXPECT_EQ(alistPrintText(window), 1);
    EXPECT_EQ(alistTextData(), nullptr);
    const auto jobs = win32SimPrintJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].document, u"ORVA PRINT");
    ASSERT_EQ(jobs[0].pages.size(), 2u);
    // 300 dots per inch: lines of 50 dots, 68 to a page; empty lines draw nothing.
    size_t printed = 0;
    for (size_t p = 0; p < jobs[0].pages.size(); ++p) {
        for (const auto& t : jobs[0].pages[p].texts) {
            const size_t index = p * 68 + (size_t)t.y / 50;
            ASSERT_LT(index, want.size());
            EXPECT_EQ(t.text, want[index]);
            EXPECT_EQ(t.x, 50);
            ++printed;
        }
    }
    // The loop checks the texts that were drawn; this count catches a line that was left out.
    EXPECT_EQ(printed, want.size() - std::count(want.begin(), want.end(), u""));
    EXPECT_EQ(jobs[0].pages[1].texts.at(0).y, 0);
    // Looks at the rendered file itself, as the job's list of texts does not show that anything
    // became visible.
    EXPECT_GT(darkPixels(jobs[0].path, host + "/page1", 1), 100);
    EXPECT_GT(darkPixels(jobs[0].path, host + "/page2", 2), 0);

    // A cancelled dialog prints nothing and frees the text too.
    win32SimScriptPrintDialog(false);
    // Standard output is captured because the cancelled print reports there, and the message is
    // part of what is checked.
    testing::internal::CaptureStdout();
    EXPECT_EQ(alistPrintText(window), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Print Handle is NULL\n");
    // The one job is the earlier print; the cancelled request added none.
    EXPECT_EQ(win32SimPrintJobs().size(), 1u);
    EXPECT_EQ(alistTextData(), nullptr);

    // Window and system are taken down here, before TearDown counts the live blocks.
    system.destroyWindow(window);
    system.term();
    win32SimResetDesktop();
}

}  // namespace
