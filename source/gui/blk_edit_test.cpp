/*
 * Drives a title field with simulated presses and keys, and checks text, caret, anchor, capture
 * and the count of modified notices after the steps. Each test first prepares the buffer or the
 * edit data of the field built by SetUp, then calls startEditing. The selection is what lies
 * between caret and anchor; when the two are equal, nothing is selected. Text is compared in the
 * host's own buffer, which the edit changes in place.
 */
#include "blk_input.h"

#include "blk_test_support.h"
#include "fix_font.h"
#include "wem_input.h"

using namespace blktest;

namespace {

// The toolbar's title field: a 200 x 20 edit of at most 8 characters at (40, 30) in an area at
// (0, 0). The buffer has a guard byte past its terminator.
class Editing : public Toolkit {
protected:
    void SetUp() override {
        Toolkit::SetUp();
        bar = addArea(kAreaPlain, 0, 0, 400, 94);
        field = blkBlockCreate(bar, kBlockEdit, "TITLE", 40, 30, 0, nullptr);
        memset(buffer, 0, sizeof buffer);
        // The guard sits at index 9, after eight characters and the terminator at index 8. setText
        // clears only the first nine bytes, so the guard survives it.
        buffer[kMax + 1] = '#';
        blkSetEdDat(field, picture(200, 20), buffer, kMax, 0);
        layoutAll();
    }
    void setText(const char* t) {
        memset(buffer, 0, kMax + 1);
        memcpy(buffer, t, strlen(t));
    }
    edDat* data() { return static_cast<edDat*>(field->data); }
    // The point lies within the field, which spans 40 to 240 across and 30 to 50 down.
    void startEditing() {
        doubleClick(100, 40);
        release();
    }
    void type(char c) { key(c >= 'a' && c <= 'z' ? c : c == ' ' ? 221 : c, c); }
    void typeText(const char* t) {
        for (; *t; ++t) type(*t);
    }

    static constexpr int kMax = 8;
    area* bar = nullptr;
    block* field = nullptr;
    char buffer[kMax + 2];
};

// The double click leaves the caret at 0 and the anchor at 6, so k replaces all six letters. Enter
// ends editing, gives up the capture and reports one more modification.
TEST_F(Editing, ARightPressSelectsEverythingAndTypingReplacesIt) {
    setText("ACTION");
    key('x', 'x');  // not editing: ignored
    EXPECT_STREQ(buffer, "ACTION");
    startEditing();
    EXPECT_EQ(data()->editing, 1);
    EXPECT_EQ(data()->caret, 0);
    EXPECT_EQ(data()->anchor, 6);
    EXPECT_EQ(captureCount(), 1);
    type('k');
    EXPECT_STREQ(buffer, "k");
    EXPECT_EQ(data()->caret, 1);
    EXPECT_EQ(data()->anchor, 1);
    EXPECT_EQ(count("modified"), 1);
    key(kEvEnter, 0);
    EXPECT_EQ(data()->editing, 0);
    EXPECT_EQ(captureCount(), 0);
    EXPECT_EQ(count("modified"), 2);
}

// A full text refuses z although replacing the selection would make room. Once Backspace has
// emptied the text, ten letters are typed and the last two, i and j, are dropped.
TEST_F(Editing, AFullTextRefusesTypingEvenOverASelection) {
    setText("ABCDEFGH");
    startEditing();
    type('z');
    EXPECT_STREQ(buffer, "ABCDEFGH");
    EXPECT_EQ(buffer[kMax + 1], '#');
    key(kEvBackspace);  // the selection goes
    EXPECT_STREQ(buffer, "");
    typeText("abcdefghij");
    EXPECT_STREQ(buffer, "abcdefgh");
    EXPECT_EQ(buffer[kMax], 0);
    EXPECT_EQ(buffer[kMax + 1], '#');
}

TEST_F(Editing, TypingOverASelectionAtTheEndLeavesTheCharacterThere) {
    setText("ABCD");
    startEditing();
    for (int k = 0; k < 4; ++k) key(kEvArrowRight);  // caret to the end, no selection
    key(kEvArrowLeft, 0, 1, kBlkShiftAlone);         // Shift+Left selects the last character
    EXPECT_EQ(data()->caret, 3);
    EXPECT_EQ(data()->anchor, 4);
    key(kEvArrowLeft, 0, 1, kBlkShiftAlone);
    // The selection now runs from 2 to 4, so q replaces C and D and the caret ends behind it at 3.
    type('q');
    EXPECT_STREQ(buffer, "ABq");
    EXPECT_EQ(data()->caret, 3);
}

TEST_F(Editing, LeftAloneCollapsesASelection) {
    setText("ABCD");
    startEditing();
    for (int k = 0; k < 4; ++k) key(kEvArrowRight);
    key(kEvArrowLeft, 0, 1, kBlkShiftAlone);
    // Plain Left steps on from the caret, 3 to 2, and takes the anchor along.
    key(kEvArrowLeft);
    EXPECT_EQ(data()->caret, 2);
    EXPECT_EQ(data()->anchor, 2);
    key(kEvArrowLeft, 0, 1, 1);  // another modifier does not extend
    EXPECT_EQ(data()->anchor, 1);
    key(kEvArrowLeft, 0, 0);  // key up: ignored
    EXPECT_EQ(data()->caret, 1);
    for (int k = 0; k < 3; ++k) key(kEvArrowLeft);
    EXPECT_EQ(data()->caret, 0);
}

TEST_F(Editing, BackspaceAndDeleteAtTheEndsChangeNothing) {
    setText("AB");
    startEditing();
    key(kEvArrowLeft);  // collapse at 0
    key(kEvBackspace);
    EXPECT_STREQ(buffer, "AB");
    EXPECT_EQ(data()->caret, 0);
    // With the caret at 0, Delete takes the A. Right then moves to 1, the end of "B", where Delete
    // finds nothing.
    key(kEvDelete);
    EXPECT_STREQ(buffer, "B");
    key(kEvArrowRight);
    key(kEvDelete);
    EXPECT_STREQ(buffer, "B");
    key(kEvBackspace);
    EXPECT_STREQ(buffer, "");
    key(kEvBackspace);
    EXPECT_EQ(data()->caret, 0);
}

TEST_F(Editing, OnlyTypingKeysInsertAndNeverANul) {
    setText("");
    startEditing();
    // Key code and character must both fit: Up and 200 insert nothing despite their characters,
    // and the a key inserts nothing with character 0.
    key(kEvArrowUp, 'u');
    key(200, 'v');
    key('a', 0);
    key(kEvKeypad0, '0');
    key(225, ';');
    key(221, ' ');
    EXPECT_STREQ(buffer, "0; ");
}

TEST_F(Editing, ALeftPressPlacesTheCaretAndOneOutsideEndsEditing) {
    setText("ABCD");
    startEditing();
    // The text is centred in the 200-pixel picture, hence the 100. A press one pixel past the
    // second character gives caret 2.
    const int textLeft = field->left + 100 - fixFontTextWidth("ABCD") / 2;
    const int x = textLeft + fixFontTextWidthN("ABCD", 2) + 1;
    press(x, 40);
    release();
    EXPECT_EQ(data()->caret, 2);
    EXPECT_EQ(data()->anchor, 2);
    EXPECT_EQ(data()->editing, 1);
    EXPECT_EQ(captureCount(), 1);
    press(5, 5);
    release();
    EXPECT_EQ(data()->editing, 0);
    EXPECT_EQ(captureCount(), 0);
    key('a', 'a');
    EXPECT_STREQ(buffer, "ABCD");
}

TEST_F(Editing, AnUnterminatedBufferIsReadNoFurtherThanItsLength) {
    memset(buffer, 'X', sizeof buffer);  // no terminator anywhere
    EXPECT_EQ(blkEditTextLength(data()), kMax);
    startEditing();
    EXPECT_EQ(data()->anchor, kMax);
    key(kEvDelete);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[kMax], 'X');  // never written
    data()->caret = 40;            // a caret the host left past the end
    key(kEvArrowLeft);
    EXPECT_EQ(data()->caret, 0);
}

// Without a buffer even Enter leaves editing on; a press outside still gives up the capture.
TEST_F(Editing, AnEditWithoutTextStartsButTypesNothing) {
    data()->text = nullptr;
    startEditing();
    EXPECT_EQ(data()->anchor, 0);
    key('a', 'a');
    key(kEvEnter);
    EXPECT_EQ(data()->editing, 1);
    press(5, 5);
    release();
    EXPECT_EQ(captureCount(), 0);
}

}  // namespace
