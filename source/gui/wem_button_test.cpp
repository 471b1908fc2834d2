/*
 * Drives the click widgets on a headless desktop with made-up presses, moves and releases, then
 * checks the bound cell, the pictures shown and the messages queued. The fixture loads picture n
 * into slot n, so a texture can be compared by its number. Widgets are created once the pools are
 * current, since they draw their sprites and textures from them. Reading the sent messages empties
 * the queue, so each count covers what came since the last reading.
 */
#include "wem_button.h"

#include "gui_test_support.h"

using namespace guitest;

namespace {

// Holds no widget, because the tests need buttons created in different ways.
class Buttons : public WidgetScreen {};

TEST_F(Buttons, MomentaryButtonShowsOnlyThePressedLook) {
    CwemUIButton b;
    const int pics[2] = {10, 11};
    b.createFromTextures(pics, 2);
    b.setParamId(20);
    int32_t cell = 0;
    b.bindCell(&cell);
    wemSpriteSetPos(b.sprite, 100, 100);
    // Two states, so three clicks store 1, 0 and 1 while the resting picture stays the same.
    for (int expected : {1, 0, 1}) {
        EXPECT_EQ(b.handleInput(press(100, 100)), 1);
        EXPECT_EQ(b.sprite->texture, pic(11));
        EXPECT_TRUE(b.flags & kWidgetCaptured);
        EXPECT_EQ(b.handleInput(release(100, 100)), 1);
        EXPECT_EQ(b.sprite->texture, pic(10));
        EXPECT_EQ(cell, expected);
        EXPECT_EQ(b.flags & (kWidgetRedraw | kWidgetReleased), kWidgetRedraw | kWidgetReleased);
        wemObjClear();
        // Cleared so that the next round cannot pass on flags left over from this one.
        b.flags &= ~(kWidgetRedraw | kWidgetReleased);
    }
    EXPECT_EQ(sent().size(), 3u);
}

TEST_F(Buttons, ThreeStateButtonStepsThroughItsStates) {
    CwemUIButton b;
    const int pics[6] = {20, 21, 22, 23, 24, 25};
    b.createFromTextures(pics, 6);
    b.setParamId(264);
    EXPECT_EQ(b.states, 3);
    int32_t cell = 0;
    b.bindCell(&cell);
    wemSpriteSetPos(b.sprite, 100, 100);
    // The resting pictures after each release, for values 1, 2 and 0. While held, the picture
    // still belongs to the state before the step.
    const int normal[] = {22, 24, 20};
    for (int k = 0; k < 3; ++k) {
        b.handleInput(press(100, 100));
        EXPECT_EQ(b.sprite->texture, pic(20 + 2 * k + 1));  // the state's pressed look
        b.handleInput(release(100, 100));
        EXPECT_EQ(cell, (k + 1) % 3);
        EXPECT_EQ(b.sprite->texture, pic(normal[k]));
    }
}

// Leaving and coming back changes the look alone; what counts is where the release happens.
TEST_F(Buttons, ReleaseOutsideChangesNothingButEndsTheCapture) {
    CwemUIButton b;
    b.createDefault();
    b.setParamId(20);
    wemSpriteSetPos(b.sprite, 100, 100);
    b.handleInput(press(100, 100));
    b.handleInput(move(300, 300));
    EXPECT_EQ(b.look, 0);  // follows the pointer while held
    b.handleInput(move(100, 100));
    EXPECT_EQ(b.look, 1);
    // Still reported as handled, because this button had taken the press.
    EXPECT_EQ(b.handleInput(release(300, 300)), 1);
    EXPECT_EQ(b.value, 0);
    EXPECT_TRUE(b.flags & kWidgetReleased);
    EXPECT_TRUE(sent().empty());
}

TEST_F(Buttons, DisabledRightButtonAndDoubleClick) {
    CwemUIButton b;
    b.createDefault();
    wemSpriteSetPos(b.sprite, 100, 100);
    b.flags |= kWidgetDisabled;
    EXPECT_EQ(b.handleInput(press(100, 100)), 0);
    // Assigning the flags also lifts the disabled state set above.
    b.flags = kWidgetNotify | kWidgetRightButton;
    EXPECT_EQ(b.handleInput(press(100, 100)), 0);  // the left button is not its button
    move(100, 100);
    // A double click counts as a press, so the release after it steps the value as usual. No cell
    // is bound, and the button keeps the value itself.
    EXPECT_EQ(b.handleInput(ev(kEvRightButton, kArgDoubleClick)), 1);
    EXPECT_TRUE(b.flags & kWidgetDoubleClick);
    EXPECT_EQ(b.handleInput(ev(kEvRightButton, kArgRelease)), 1);
    EXPECT_EQ(b.value, 1);
}

// A command button's change goes to the command queue with the new value, and no parameter message
// is sent.
TEST_F(Buttons, CommandButtonPushesItsCommand) {
    CwemUIButton b;
    b.createDefault();
    b.flags |= kWidgetCommand;
    b.commandId = 273;
    wemSpriteSetPos(b.sprite, 100, 100);
    b.handleInput(press(100, 100));
    b.handleInput(release(100, 100));
    WemQueCmd cmd;
    ASSERT_EQ(wemQuePop(commandQueue, &cmd), 1);
    EXPECT_EQ(cmd.id, 273);
    EXPECT_EQ(cmd.a, 1);
    EXPECT_TRUE(sent().empty());
}

TEST_F(Buttons, LabelButtonCarriesAnEdit) {
    CwemUIButton b;
    // Set before creation, since that is when the edit gets built; the later setParamId call makes
    // it show.
    b.paramId = 2;
    b.createDefault();
    b.setParamId(2);
    ASSERT_NE(b.edit, nullptr);
    EXPECT_EQ(b.showEdit, 1);
    EXPECT_EQ(b.edit->sprite->parent, b.sprite);
    EXPECT_EQ(b.edit->editable, 0);
    b.edit->setText("INIT");
    b.draw();
    // One for the button's sprite and one for each of the four letters.
    EXPECT_EQ(only(recorded(), eDL_BEGIN).size(), 1u + 4u);
}

class Radios : public WidgetScreen {
protected:
    void SetUp() override {
        WidgetScreen::SetUp();
        // Created before a test sets the id, because the plate is laid out by setParamId and must
        // exist by then.
        r.createDefault();
        r.bindCell(&cell);
        wemSpriteSetPos(r.sprite, 200, 200);
    }
    // Centre of a row of the plate.
    float rowY(int row) {
        // The sprite's position is its centre, so the top lies half a height above.
        const float top = wemSpriteAbsPos(r.plate).y - r.plate->height / 2;
        return top + r.rowHeight * row + r.rowHeight / 2;
    }
    CwemUIRadio r;
    int32_t cell = 0;
};

TEST_F(Radios, FaceClickStepsAndWraps) {
    r.setParamId(99999);  // absent: three rows
    EXPECT_EQ(r.rows, 3);
    EXPECT_EQ(r.plate->height, 33.0f);
    for (int expected : {1, 2, 0}) {
        r.handleInput(press(200, 200));
        EXPECT_EQ(r.sprite->texture, pic(185));
        r.handleInput(release(200, 200));
        EXPECT_EQ(cell, expected);
        // The marker goes to -15, then -4, then back to -26.
        EXPECT_EQ(r.marker->y, expected * 11.0f - 26);
    }
    EXPECT_EQ(sent().size(), 3u);
}

TEST_F(Radios, RowPickOnThePlate) {
    r.setParamId(99999);
    const WemPoint p = wemSpriteAbsPos(r.plate);
    EXPECT_EQ(r.handleInput(press(p.x, rowY(2))), 1);
    EXPECT_EQ(r.listPick, 1);
    EXPECT_EQ(r.pickedRow, 2);
    // Pressed on row 2 but released on row 1, so the pick is dropped.
    r.handleInput(release(p.x, rowY(1)));  // another row: nothing
    EXPECT_EQ(cell, 0);
    r.handleInput(press(p.x, rowY(2)));
    r.handleInput(release(p.x, rowY(2)));
    EXPECT_EQ(cell, 2);
    const auto s = sent();
    // The dropped pick sent nothing; the one message is from the second try.
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].value, 2);
}

TEST_F(Radios, RemappedRowsOf272) {
    r.setParamId(272);
    // Fixes the count whatever range the id has, so that a step from row 4 wraps to row 0.
    r.rows = 5;
    cell = 0;
    r.refresh();
    EXPECT_EQ(r.value, 4);  // cell 0 shows on row 4
    r.handleInput(press(200, 200));
    r.handleInput(release(200, 200));  // row 0
    EXPECT_EQ(r.value, 0);
    EXPECT_EQ(cell, 1);
    const auto s = sent();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].value, 1);  // sent as the cell holds it
    cell = 77;                 // outside the table: row 0
    r.refresh();
    EXPECT_EQ(r.value, 0);
}

TEST_F(Radios, NarrowLayoutOf252) {
    r.setParamId(252);
    EXPECT_EQ(r.plate->height, 33.0f);
    EXPECT_EQ(r.plate->y, -5.0f);
    EXPECT_EQ(r.rowOffset, -17.0f);
    // The refresh places the marker again and must keep this id's own x of 29, not the usual 25.
    r.refresh();
    EXPECT_EQ(r.marker->x, 29.0f);
}

class Spins : public WidgetScreen {
protected:
    void SetUp() override {
        WidgetScreen::SetUp();
        s.createDefault();
        // An id without a range, which gives the limits -3 and 3.
        s.setParamId(99999);
        s.bindCell(&cell);
        s.refresh();
    }
    // The up arrow is the spin's main sprite, so its position is that of the spin.
    WemPoint up() { return wemSpriteAbsPos(s.sprite); }
    WemPoint down() { return wemSpriteAbsPos(s.downArrow); }
    CwemUISpin s;
    int32_t cell = 0;
};

TEST_F(Spins, ArrowsStepWithinTheRange) {
    EXPECT_EQ(s.minimum, -3.0f);
    EXPECT_EQ(up().x, -43.0f);
    // The down arrow sits 40 below the up arrow, which is at -20.
    EXPECT_EQ(down().y, 20.0f);
    EXPECT_EQ(s.handleInput(press(up().x, up().y)), 1);
    EXPECT_EQ(s.sprite->texture, pic(263));
    s.handleInput(release(up().x, up().y));
    EXPECT_EQ(cell, 1);
    EXPECT_STREQ(s.edit->text, "+1");  // a signed range shows its plus
    s.handleInput(press(down().x, down().y));
    EXPECT_EQ(s.downArrow->texture, pic(261));
    s.handleInput(release(down().x, down().y));
    EXPECT_EQ(cell, 0);
    EXPECT_EQ(sent().size(), 2u);
}

TEST_F(Spins, AtTheMaximumNothingIsSent) {
    cell = 3;
    s.refresh();
    // The step to 4 is clamped back to 3, so there is no change to tell, but the release is still
    // marked.
    s.handleInput(press(up().x, up().y));
    s.handleInput(release(up().x, up().y));
    EXPECT_EQ(cell, 3);
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(s.flags & kWidgetReleased);
}

TEST_F(Spins, TypedNumberIsClamped) {
    const WemPoint e = wemSpriteAbsPos(s.edit->sprite);
    // Gives the edit a known area for the press to land on.
    s.edit->sprite->width = 30;
    s.edit->sprite->height = 10;
    EXPECT_EQ(s.handleInput(press(e.x, e.y)), 1);
    EXPECT_TRUE(s.flags & kWidgetCaptured);
    // Empties the field so that the key makes the number 9 and does not extend the 0 shown.
    s.edit->setText("");
    s.edit->caret = 0;
    s.handleInput(key('9'));
    s.handleInput(key(kEvEnter));
    // The typed 9 is cut to the maximum of 3 before it is stored and sent.
    EXPECT_EQ(cell, 3);
    const auto sentNow = sent();
    ASSERT_EQ(sentNow.size(), 1u);
    EXPECT_EQ(sentNow[0].value, 3);
}

class Groups : public WidgetScreen {
protected:
    void SetUp() override {
        WidgetScreen::SetUp();
        g.createDefault();
        g.bindCell(&cell);
        wemSpriteSetPos(g.sprite, 100, 100);
        // The loaded picture is just 4 by 2 pixels; 20 makes an easy target and still leaves the
        // buttons, 70 apart, clear of each other.
        for (CwemSprite* b : g.buttons) b->width = b->height = 20;
    }
    // Clicks at the centre of a button: y is 100, 170 or 240.
    void click(int button) {
        g.handleInput(press(100, 100 + 70.0f * button));
        g.handleInput(release(100, 100 + 70.0f * button));
    }
    CwemUIGroupButton g;
    int32_t cell = 0;
};

TEST_F(Groups, AtMostOneButtonIsOn) {
    g.setParamId(20);
    click(1);
    EXPECT_EQ(cell, 2);
    EXPECT_EQ(g.buttons[1]->texture, pic(275));
    EXPECT_EQ(g.buttons[0]->texture, pic(277));
    click(1);  // again: none
    EXPECT_EQ(cell, 0);
    // The value held before the latest click.
    EXPECT_EQ(g.previous, 2);
    click(0);
    EXPECT_EQ(cell, 1);
    // Turning a button off is a change too, so each of the three clicks sends a message.
    EXPECT_EQ(sent().size(), 3u);
}

TEST_F(Groups, PressedLooks) {
    g.setParamId(20);
    g.handleInput(press(100, 170));
    EXPECT_EQ(g.buttons[1]->texture, pic(278));  // none on: off-pressed
    g.handleInput(move(400, 400));
    EXPECT_EQ(g.buttons[1]->texture, pic(277));
    g.handleInput(release(400, 400));
    EXPECT_EQ(cell, 0);
    // The cell is changed from outside the widget, which takes it over at the refresh.
    cell = 2;
    g.refresh();
    g.handleInput(press(100, 170));
    EXPECT_EQ(g.buttons[1]->texture, pic(276));  // the one on: on-pressed
    g.handleInput(release(100, 170));
    // The release just above turned the second button off, so the first is now switched on through
    // the cell.
    cell = 1;
    g.refresh();
    g.handleInput(press(100, 170));
    EXPECT_EQ(g.buttons[0]->texture, pic(275));  // another on: only the pressed one changes
    EXPECT_EQ(g.buttons[1]->texture, pic(278));
}

TEST_F(Groups, TwoButtonsFor365) {
    g.setParamId(365);
    EXPECT_EQ(g.count, 2);
    // This is where the third button would be; it is neither hit nor drawn for this id.
    EXPECT_EQ(g.handleInput(press(100, 240)), 0);
    EXPECT_EQ(cell, 0);
    g.draw();
    // Two buttons and nothing for the anchor they hang from.
    EXPECT_EQ(only(recorded(), eDL_BEGIN).size(), 2u);
}

}  // namespace
