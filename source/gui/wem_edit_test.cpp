/*
 * Checks the edit field and the choice list by feeding them presses, moves and keys, then reading
 * their fields, the bound cell, the messages sent and the drawing calls recorded. Two fixtures
 * build a widget with createDefault(), put it at a known place and size, and use (10, 10) as a
 * point outside it. The drawing tests call discard() between steps so that the counts cover a
 * single draw.
 */
#include "wem_edit.h"

#include "gui_test_support.h"

using namespace guitest;

namespace {

class Edits : public WidgetScreen {
protected:
    // The base fixture goes first, since createDefault() already needs the pictures. A new field
    // isn't editable, and without that flag presses would be ignored.
    void SetUp() override {
        WidgetScreen::SetUp();
        edit.createDefault();
        edit.editable = 1;
        wemSpriteSetPos(edit.sprite, 300, 300);
        edit.sprite->width = 40;
        edit.sprite->height = 20;
    }
    void typeKeys(std::initializer_list<int> ids) {
        for (int id : ids) {
            edit.handleInput(key(id, 1));
            edit.handleInput(key(id, 0));
        }
    }
    // The press puts the caret at the end of the text, so the wanted caret is set after it. A
    // failed ASSERT here leaves this helper only, not the test that called it.
    void startEditing(const char* text, int caret) {
        edit.setText(text);
        ASSERT_EQ(edit.handleInput(press(300, 300)), 1);
        edit.caret = caret;
    }
    CwemUIEdit edit;
};

TEST_F(Edits, DefaultsAndFonts) {
    EXPECT_EQ(edit.kind, kWidgetEdit);
    EXPECT_STREQ(edit.text, "0");
    EXPECT_EQ(edit.sprite->texture, pic(141));
    EXPECT_EQ(edit.font->size, 7);
    EXPECT_EQ(edit.font->advance, 7);
    EXPECT_EQ(edit.font->align, kAlignCentre);
    EXPECT_EQ(edit.font->sheet, pic(2)->texture);
    EXPECT_EQ(edit.font->symbolSheet, pic(3)->texture);
    // createWithFont() returns at once on a field that is already created, so a fresh one is used.
    CwemUIEdit g;
    g.createWithFont(0);
    EXPECT_EQ(g.sprite->texture, pic(140));
    EXPECT_EQ(g.sprite->width, 50.0f);
    EXPECT_EQ(g.glyphFont->sheet, pic(172)->texture);
    EXPECT_EQ(g.glyphFont->columns, 12);
    EXPECT_EQ(g.font->size, 15);
    EXPECT_EQ(g.glyphDraw, 1);
    EXPECT_EQ(g.drawPlate, 1);
}

TEST_F(Edits, PressInsideStartsAndOutsideEnds) {
    EXPECT_EQ(edit.handleInput(press(300, 300)), 1);
    EXPECT_EQ(edit.editing, 1);
    // The caret goes behind the one character of the default text "0".
    EXPECT_EQ(edit.caret, 1);
    edit.handleInput(release(300, 300));
    EXPECT_EQ(edit.handleInput(press(10, 10)), 1);
    EXPECT_EQ(edit.editing, 0);
    EXPECT_EQ(edit.entered, 1);
    EXPECT_EQ(edit.handleInput(press(10, 10)), 0);  // not editing: nothing to end
    EXPECT_EQ(edit.entered, 0);                     // cleared on every call
    edit.editable = 0;
    EXPECT_EQ(edit.handleInput(press(300, 300)), 0);
    EXPECT_EQ(edit.handleInput(key('5')), 0);  // keys only while editing
}

TEST_F(Edits, TypingReplacesAtTheCaret) {
    // Each row starts with the default limit of three characters and a minimum of 0, so no plus
    // sign gets in. In the "12" row with caret 0, '5' replaces the 1 and the caret moves on to 1.
    struct {
        const char* before;
        int caret;
        std::vector<int> keys;
        const char* after;
        int caretAfter;
    } cases[] = {
        {"12", 0, {'5'}, "52", 1},
        {"12", 2, {'5'}, "125", 3},
        {"125", 3, {'7'}, "125", 3},  // three characters at most
        {"", 0, {kEvKeypad0 + 4, '2'}, "42", 2},
        {"3", 1, {kEvMinus}, "3", 1},
        {"", 0, {kEvKeypadMinus, '9'}, "-9", 2},
        {"12", 1, {'a', kEvSemicolon}, "12", 1},  // letters only in text mode
        {"12", 2, {kEvBackspace}, "1", 1},
        {"12", 0, {kEvBackspace}, "12", 0},
        {"12", 0, {kEvDelete}, "2", 0},
        {"12", 2, {kEvDelete}, "12", 2},  // at the end nothing goes
        {"12", 1, {kEvArrowLeft, kEvArrowLeft, kEvArrowLeft}, "12", 0},
        {"12", 1, {kEvArrowRight, kEvArrowRight}, "12", 2},
    };
    for (auto& c : cases) {
        startEditing(c.before, c.caret);
        for (int id : c.keys) {
            EXPECT_EQ(edit.handleInput(key(id, 1)), 1) << c.before << " " << id;
            EXPECT_EQ(edit.handleInput(key(id, 0)), 0);
        }
        EXPECT_STREQ(edit.text, c.after) << c.before;
        EXPECT_EQ(edit.caret, c.caretAfter) << c.before;
        // Ended by hand, so that the next setText() runs on a field that isn't being edited.
        edit.editing = 0;
    }
}

// Deleting at the end must not pull the bytes behind the terminator into the text, or the 9s would
// show up after the 7. With the caret at 0 just the terminator moves, which leaves an empty
// string, and a further delete finds nothing to remove.
TEST_F(Edits, DeleteAtTheEndKeepsStaleBytesOut) {
    startEditing("7", 1);
    memcpy(edit.text,
           "7\0"
           "99",
           4);  // stale bytes behind the terminator
    edit.handleInput(key(kEvDelete));
    EXPECT_STREQ(edit.text, "7");
    edit.caret = 0;
    edit.handleInput(key(kEvDelete));
    EXPECT_STREQ(edit.text, "");
    edit.handleInput(key(kEvDelete));
    EXPECT_STREQ(edit.text, "");
}

TEST_F(Edits, TextModeTypesLetters) {
    edit.textMode = 1;
    // The default limit of 3 would refuse the fourth key.
    edit.lengthLimit = 10;
    startEditing("", 0);
    typeKeys({'a', 'z', kEvSemicolon, '1'});
    EXPECT_STREQ(edit.text, "az;1");
    EXPECT_EQ(edit.handleInput(key(kEvShift1)), 1);  // swallowed
    EXPECT_STREQ(edit.text, "az;1");
}

TEST_F(Edits, EnterClampsNumbers) {
    struct {
        const char* typed;
        int minimum, maximum;
        const char* after;
    } cases[] = {
        {"200", 0, 127, "127"}, {"-5", 0, 127, "0"}, {"64", 0, 127, "64"}, {"-70", -64, 63, "-64"}};
    // The typed text comes in through setText(), which doesn't apply lengthLimit. The range is set
    // before it because a negative minimum can add a plus sign.
    for (auto& c : cases) {
        edit.minimum = c.minimum;
        edit.maximum = c.maximum;
        startEditing(c.typed, 0);
        EXPECT_EQ(edit.handleInput(key(kEvKeypadEnter)), 1);
        EXPECT_EQ(edit.editing, 0);
        EXPECT_EQ(edit.entered, 1);
        EXPECT_STREQ(edit.text, c.after) << c.typed;
    }
}

TEST_F(Edits, PlusSignAndBoundedText) {
    edit.minimum = -64;
    edit.setText("5");
    EXPECT_STREQ(edit.text, "+5");
    edit.setText("+5");
    EXPECT_STREQ(edit.text, "+5");
    edit.setText("0");
    EXPECT_STREQ(edit.text, "0");
    edit.setText("-3");
    EXPECT_STREQ(edit.text, "-3");
    edit.editing = 1;
    edit.setText("5");
    EXPECT_STREQ(edit.text, "5");
    edit.editing = 0;
    edit.minimum = 0;
    // With the minimum back at 0, plusSign alone has to bring the plus. setValue() further down
    // writes the text without going through setText().
    edit.plusSign = 1;
    edit.showNumber(12);
    EXPECT_STREQ(edit.text, "+12");
    EXPECT_EQ(edit.getValue(), 12);
    edit.setValue(-8);
    EXPECT_STREQ(edit.text, "-8");
    // Both ways of storing end at 63 characters: a plain copy of 63 bytes, or a plus followed by
    // 62.
    const std::string longText(200, '7');
    edit.setText(longText.c_str());
    EXPECT_EQ(strlen(edit.text), 63u);
    edit.plusSign = 0;
    edit.setText(longText.c_str());
    EXPECT_EQ(strlen(edit.text), 63u);
}

TEST_F(Edits, DrawsTextAndCaret) {
    edit.setText("12");
    edit.draw();
    // Every glyph is one quad with its own begin call, so "12" counts 2 and the caret adds 1.
    EXPECT_EQ(only(recorded(), eDL_BEGIN).size(), 2u);  // no plate by default
    discard();
    edit.handleInput(press(300, 300));
    edit.draw();
    EXPECT_EQ(only(recorded(), eDL_BEGIN).size(), 3u);  // and the caret
    discard();
    // The plate is switched on to show that a hidden sprite stops all drawing, not just the text.
    edit.drawPlate = 1;
    edit.sprite->visible = 0;
    edit.draw();
    EXPECT_TRUE(recorded().empty());
}

class Lists : public WidgetScreen {
protected:
    // Parameter 20 brings neither the offsets nor the white text of 141 and 147, so the default
    // layout holds: 4 rows of 10, starting 12 below the box centre.
    void SetUp() override {
        WidgetScreen::SetUp();
        list.createDefault();
        wemSpriteSetPos(list.sprite, 400, 300);
        list.sprite->width = 60;
        list.sprite->height = 20;
        for (int i = 0; i < 4; ++i) list.item[i] = labels[i];
        list.bindCell(&cell);
        list.setParamId(20);
    }
    const char* labels[4] = {"SAW", "SQR", "TRI", "SIN"};
    // Declared before list, the labels and the cell are destroyed after it, so the pointers the
    // list holds stay valid for its whole life.
    int32_t cell = 1;
    CwemUIListEdit list;
};

TEST_F(Lists, OpensAndWrapsWithArrows) {
    list.refresh();
    EXPECT_EQ(list.sprite->texture, pic(41));
    EXPECT_EQ(list.handleInput(press(400, 300)), 1);
    EXPECT_EQ(list.isOpen, 1);
    EXPECT_EQ(list.highlight, 1);
    EXPECT_EQ(list.sprite->texture, pic(42));
    EXPECT_TRUE(list.flags & kWidgetCaptured);
    // From row 1 this goes 2, 3, 0, 1. The two steps up then give 0 and 3, and the left arrow
    // wraps from 3 to 0.
    for (int i = 0; i < 4; ++i) list.handleInput(key(kEvArrowDown));
    EXPECT_EQ(list.highlight, 1);
    list.handleInput(key(kEvArrowUp));
    list.handleInput(key(kEvArrowUp));
    EXPECT_EQ(list.highlight, 3);
    list.handleInput(key(kEvArrowLeft));
    EXPECT_EQ(list.highlight, 0);
    list.handleInput(key(kEvEnter));
    EXPECT_EQ(list.isOpen, 0);
    EXPECT_EQ(cell, 0);
    // Moving the highlight sends nothing; the one message comes from the commit, because 0 differs
    // from the 1 at opening.
    const auto s = sent();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].category, 106);
    EXPECT_EQ(s[0].value, 0);
    EXPECT_EQ(list.flags & (kWidgetRedraw | kWidgetReleased), kWidgetRedraw | kWidgetReleased);
}

TEST_F(Lists, PointerPicksTheRow) {
    list.refresh();
    list.handleInput(press(400, 300));
    // Rows start at the plate's top: box centre + listOffset + 5 / 2 below... row 2 here.
    const WemPoint p = wemSpriteAbsPos(list.listPlate);
    // The plate is 45 high and centred at 332, so its top is 309.5. A pointer 25 below that is in
    // row 25 / 10 = 2.
    const float top = p.y - list.listPlate->height / 2;
    list.handleInput(move(p.x, top + 25));
    EXPECT_EQ(list.highlight, 2);
    EXPECT_EQ(wemSpriteAbsPos(list.highlightBar).y, 300 + 10 * 2 + 5 + 12.0f);
    list.handleInput(press(p.x, top + 25));
    EXPECT_EQ(cell, 2);
    EXPECT_EQ(sent().size(), 1u);
}

TEST_F(Lists, CommitOutsideKeepsTheValue) {
    list.refresh();
    list.handleInput(press(400, 300));
    // The press commits whatever the last move highlighted, so the move off the plate is what
    // makes the old value stay.
    list.handleInput(move(10, 10));
    EXPECT_EQ(list.highlight, -1);
    list.handleInput(press(10, 10));
    EXPECT_EQ(list.isOpen, 0);
    EXPECT_EQ(cell, 1);
    EXPECT_TRUE(sent().empty());
}

TEST_F(Lists, DisabledListsTakeNoPress) {
    // Either flag has to block the press by itself, so each is taken off again before the next
    // turn.
    for (unsigned f : {kWidgetDisabled, kWidgetRightButton}) {
        list.flags |= f;
        EXPECT_EQ(list.handleInput(press(400, 300)), 0);
        EXPECT_EQ(list.isOpen, 0);
        list.flags &= ~f;
    }
}

TEST_F(Lists, PlacementByParameter) {
    CwemUIListEdit l;
    l.createDefault();
    l.setParamId(147);
    EXPECT_EQ(l.extraY, -180);
    EXPECT_EQ(l.extraX, -20);
    EXPECT_EQ(l.whiteText, 1);
    EXPECT_EQ(l.listPlate->x, 12 - 25 - 20.0f);
    // Six rows give 6 * 10 + 5 = 65, and the centre moves to 30 + 12 - 180 = -138; the offsets of
    // parameter 147 must survive the new row count.
    l.setRowCount(6);
    EXPECT_EQ(l.listPlate->height, 65.0f);
    EXPECT_EQ(l.listPlate->y, 30 + 12 - 180.0f);
    EXPECT_EQ(l.font->align, kAlignRight);
    EXPECT_EQ(l.font->sheet, pic(173)->texture);
}

TEST_F(Lists, DrawShowsTheOpenList) {
    list.refresh();
    list.draw();
    EXPECT_EQ(only(recorded(), eDL_BEGIN).size(), 4u);  // the box and "SQR"
    discard();
    list.handleInput(press(400, 300));
    list.draw();
    const auto n = recorded();
    EXPECT_EQ(only(n, eDL_DISABLE).size(), 2u);  // plate and highlight bar, untextured
    // The box, then the plate and the bar, four labels of three letters, and the chosen label once
    // more in the box.
    EXPECT_EQ(only(n, eDL_BEGIN).size(), 1u + 2u + 12u + 3u);
}

}  // namespace
