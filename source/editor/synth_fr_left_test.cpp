/*
 * Checks the left panel against a real screen record, the current patch image and the system
 * values. The fixture builds the panel once per test; the tests then either change a cell and call
 * update, call the setters as the screen would, or send mouse input and look at the queues.
 * Parameter changes and screen commands are read separately, which is how the tests tell a button
 * that edits a parameter from one that asks the screen for something. The last test follows one
 * click through to the receiving side.
 */
#include "synth_fr_left.h"

#include "testing/synth_panels_testing.h"

#include "wem_button.h"
#include "wem_edit.h"
#include "wem_slider.h"

#include <string.h>

namespace {

using dispatch_testing::parameter;

// Returned by reference so that tests can assign to it; 141 - 135 makes it entry 6.
int32_t& clockSource() { return paramSystemValues[141 - 135]; }

class LeftPanel : public panels_testing::Panels {
protected:
    void SetUp() override {
        Panels::SetUp();
        // A fatal failure inside the base set-up only returns from that function, so it has to be
        // asked for here before the panel is made.
        if (HasFatalFailure()) return;
        left = make<CwemFrLeft>(9);
        // The tests index widgets directly, so a short panel has to stop them here.
        ASSERT_EQ(left->widgetCount, kLeftWidgetCount);
    }
    CwemUIObjBase* w(int i) { return left->widgets[i]; }
    int visible(int i) { return w(i)->sprite->visible; }
    CwemFrLeft* left = nullptr;
};

TEST_F(LeftPanel, BuildsTheTableOfWidgets) {
    EXPECT_EQ(left->sprite->texture, pic(kPicLeftPlate));
    const WemPoint c = wemSpriteAbsPos(left->sprite);
    // The absolute position is the sprite's centre; taking off half the size gives the top left
    // corner.
    EXPECT_FLOAT_EQ(c.x - left->sprite->width / 2, 0);
    EXPECT_FLOAT_EQ(c.y - left->sprite->height / 2, 112);
    struct {
        int kind, paramId;
        float left, top;
        int32_t* cell;
        int commandId;
    } const rows[kLeftWidgetCount] = {
        {kWidgetSpin, 243, 24, 407, &paramImageCurrent.cells[7], -1},
        {kWidgetKnob, 241, 12, 284, &paramImageCurrent.cells[5], -1},
        {kWidgetKnob, 238, 12, 550, &paramImageCurrent.cells[2], -1},
        {kWidgetKnob, 142, 12, 550, &paramSystemValues[142 - 135], -1},
        {kWidgetButton, 242, 14, 185, &paramImageCurrent.cells[6], -1},
        {kWidgetButton, 240, 14, 241, &paramImageCurrent.cells[4], -1},
        {kWidgetButton, 239, 14, 488, &paramImageCurrent.cells[3], -1},
        {kWidgetButton, 0, 14, 130, &screen.input.screen[17 - 14], 13},
        {kWidgetButton, 0, 14, 664, &screen.input.screen[18 - 14], -1},
        {kWidgetButton, 0, 14, 747, &left->bendOpen, 12},
        {kWidgetEdit, 0, 12, 597, nullptr, -1},
    };
    for (int i = 0; i < kLeftWidgetCount; ++i) {
        SCOPED_TRACE(i);
        const auto& r = rows[i];
        EXPECT_EQ(w(i)->kind, r.kind);
        EXPECT_EQ(w(i)->paramId, r.paramId);
        EXPECT_EQ(w(i)->owner, left);
        EXPECT_EQ(w(i)->sprite->parent, left->sprite);
        EXPECT_FLOAT_EQ(topLeft(w(i)).x, r.left);
        EXPECT_FLOAT_EQ(topLeft(w(i)).y, r.top);
        EXPECT_EQ(w(i)->getCell(), r.cell);
        EXPECT_EQ((w(i)->flags & kWidgetCommand) != 0, r.commandId >= 0);
        // The id is compared just for command widgets; for the others the table holds -1, which
        // build does not store.
        if (r.commandId >= 0) {
            EXPECT_EQ(w(i)->commandId, r.commandId);
        }
    }
    // The source text is a read-only label in the plain 12-point font.
    auto* label = static_cast<CwemUIEdit*>(w(kLeftTempoSource));
    EXPECT_EQ(label->drawPlate, 1);
    EXPECT_EQ(label->editable, 0);
    EXPECT_EQ(label->glyphDraw, 0);
    EXPECT_EQ(label->font->size, 12);
    EXPECT_EQ(label->font->glyphWidth, 12);
    EXPECT_EQ(label->font->glyphHeight, 12);
    EXPECT_EQ(label->font->advance, (int)(12 * label->font->advanceFactor));
    EXPECT_TRUE(left->flags & kFrameRedraw);
}

TEST_F(LeftPanel, DrawsWhereItWasBuilt) {
    // The points are relative to the plate. x = 3 is left of every widget, as the leftmost starts
    // at 12, so the plate itself shows.
    EXPECT_EQ(drawnAt(left, 3, 500), colourOf(kPicLeftPlate));
    // This point is 16 right of and 10 below the button's corner at 14, 185. Of its four pictures
    // the first is the off face and the third the on face, hence 254 here and 252 after the
    // switch.
    EXPECT_EQ(drawnAt(left, 30, 195), colourOf(254));  // MONO SW, off
    left->setMonoSwitch(1);
    EXPECT_EQ(drawnAt(left, 30, 195), colourOf(252));
    EXPECT_EQ(drawnAt(left, 30, 760), colourOf(270));  // the bend button
}

TEST_F(LeftPanel, NoPlateNoWidgets) {
    // With no sprite pool the plate cannot be created. The pool is put back straight after build,
    // before any check and before the panel is destroyed.
    CwemSpriteMng* pool = wemCurSpriteMng;
    wemCurSpriteMng = nullptr;
    CwemFrLeft bare;
    bare.screenInput = &screen.input;
    bare.build();
    wemCurSpriteMng = pool;
    EXPECT_EQ(bare.sprite, nullptr);
    EXPECT_EQ(bare.widgets, nullptr);
    EXPECT_EQ(bare.widgetCount, 0);
    EXPECT_EQ(bare.flags & kFrameRedraw, 0u);
}

TEST_F(LeftPanel, TheClockSourceChoosesTheTempoControl) {
    struct Step {
        int source;
        int patchShown, systemShown, textShown;
        bool disabled;
        const char* text;
    };
    // In order: each step starts from the one before.
    const Step steps[] = {
        {0, 1, 0, 0, false, nullptr}, {1, 0, 1, 0, false, nullptr},
        {2, 0, 1, 1, true, "MIDI"},  // the system knob stays shown, disabled, under "MIDI"
        {3, 0, 1, 1, true, "USB"},    {0, 1, 0, 0, false, nullptr},
        {3, 1, 0, 1, true, "USB"},    {9, 1, 0, 1, false, "USB"},  // only re-enabled
        {-1, 1, 0, 1, false, "USB"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.source);
        clockSource() = s.source;
        left->update();
        EXPECT_EQ(visible(kLeftPatchTempo), s.patchShown);
        EXPECT_EQ(visible(kLeftSystemTempo), s.systemShown);
        EXPECT_EQ(visible(kLeftTempoSource), s.textShown);
        EXPECT_EQ((w(kLeftPatchTempo)->flags & kWidgetDisabled) != 0, s.disabled);
        EXPECT_EQ((w(kLeftSystemTempo)->flags & kWidgetDisabled) != 0, s.disabled);
        // Steps without a text hide the label, and what it then holds is not checked.
        if (s.text) {
            EXPECT_STREQ(static_cast<CwemUIEdit*>(w(kLeftTempoSource))->text, s.text);
        }
    }
}

// The three setters share one rule, so one loop tests them all through member pointers, each with
// its widget, panel bit and cell.
TEST_F(LeftPanel, PopupButtonsFollowTheScreen) {
    struct {
        void (CwemFrLeft::*set)(int);
        int widget;
        unsigned bit;
        int32_t* cell;
    } const buttons[] = {
        {&CwemFrLeft::setBendButton, kLeftBend, kLeftBendOn, &left->bendOpen},
        {&CwemFrLeft::setToneCopyButton, kLeftToneCopy, kLeftToneCopyOn, &screen.input.screen[3]},
        {&CwemFrLeft::setLfoPageButton, kLeftLfoPage, kLeftLfoPageOn, &screen.input.screen[4]},
    };
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.widget);
        // Cleared before each call so that a redraw flag found afterwards must come from that
        // call.
        left->flags = 0;
        (left->*b.set)(1);
        EXPECT_EQ(*b.cell, 1);
        EXPECT_EQ(static_cast<CwemUIButton*>(w(b.widget))->value, 1);
        EXPECT_EQ(left->panelFlags & b.bit, b.bit);
        EXPECT_TRUE(left->flags & kFrameRedraw);
        // Already on: a second 1 changes nothing.
        left->flags = 0;
        *b.cell = 7;
        (left->*b.set)(1);
        // The 7 was put in behind the setter's back; finding it still there proves that nothing
        // was written.
        EXPECT_EQ(*b.cell, 7);
        EXPECT_EQ(left->flags, 0u);
        // Off always clears and redraws, even while the bit is clear.
        for (int v : {0, 0, 5}) {
            // The cell is set to 1 again each round, so the second 0 has something to clear
            // although the bit is already down. The 5 shows that any value but 1 means off.
            left->flags = 0;
            *b.cell = 1;
            (left->*b.set)(v);
            EXPECT_EQ(*b.cell, 0);
            EXPECT_EQ(left->panelFlags & b.bit, 0u);
            EXPECT_TRUE(left->flags & kFrameRedraw);
        }
    }
    // The setters report the screen's state to the panel, so neither queue may hold anything.
    EXPECT_TRUE(commands().empty());
    EXPECT_TRUE(params().empty());
}

TEST_F(LeftPanel, MonoSwitchOnlyOneMeansOn) {
    // The 2 comes right after a 1, so the cell must visibly drop to 0 and cannot merely have
    // stayed there. Unlike the pop-up buttons, each call asks for a redraw.
    for (auto [v, cell] : {std::pair{1, 1}, {2, 0}, {1, 1}, {0, 0}, {-1, 0}}) {
        left->flags = 0;
        left->setMonoSwitch(v);
        EXPECT_EQ(paramImageCurrent.cells[6], cell) << v;
        EXPECT_EQ(static_cast<CwemUIButton*>(w(kLeftMonoSw))->value, cell);
        EXPECT_TRUE(left->flags & kFrameRedraw);
    }
    EXPECT_TRUE(params().empty());
}

TEST_F(LeftPanel, ClicksQueueTheirChangesAndCommands) {
    click(left, w(kLeftMonoSw));
    click(left, w(kLeftArpeggioSw));
    click(left, w(kLeftToneCopy));
    click(left, w(kLeftBend));
    click(left, w(kLeftLfoPage));
    const auto p = params();
    // Five clicks but two parameter changes: the other three buttons have parameter id 0 and act
    // on the screen instead.
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].category, kCatCommon);
    EXPECT_EQ(p[0].paramId, 242);
    EXPECT_EQ(p[0].value, 1);
    EXPECT_EQ(p[1].paramId, 239);
    EXPECT_EQ(paramImageCurrent.cells[6], 1);
    EXPECT_EQ(paramImageCurrent.cells[3], 1);
    // The pop-up buttons ask the screen; the LFO page button only sets its word.
    const std::vector<Cmd> want = {{13, 1, 0}, {12, 1, 0}};
    EXPECT_EQ(commands(), want);
    EXPECT_EQ(screen.input.screen[4], 1);
}

TEST_F(LeftPanel, OnlyTheShownTempoKnobTurns) {
    clockSource() = 1;
    // Both tempos start at the same value, so whichever one moves shows which knob took the drag.
    paramImageCurrent.cells[2] = 40;
    paramSystemValues[142 - 135] = 40;
    left->update();
    // The patch knob lies at the same place but is hidden, so this drag would reach it if
    // visibility were ignored.
    const WemPoint c = centre(w(kLeftSystemTempo));
    left->offerInput(press(c.x + 15, c.y));
    left->offerInput(move(c.x - 15, c.y));
    left->offerInput(release(c.x - 15, c.y));
    EXPECT_EQ(paramImageCurrent.cells[2], 40);
    EXPECT_NE(paramSystemValues[142 - 135], 40);
    const auto p = params();
    ASSERT_FALSE(p.empty());
    // A drag may queue more than one change; each has to be for the system tempo.
    for (const MidiQEntry& e : p) EXPECT_EQ(e.paramId, 142);
    // An outside clock leaves both knobs still.
    wemObjClear();
    // The system knob is still shown under source 2, so it is the disabled flag and not visibility
    // that has to stop the drag.
    clockSource() = 2;
    left->update();
    const int32_t before = paramSystemValues[142 - 135];
    // Drags the opposite way from before, so a knob left at one end of its range by the first drag
    // would still have room to move.
    left->offerInput(press(c.x - 15, c.y));
    left->offerInput(move(c.x + 15, c.y));
    left->offerInput(release(c.x + 15, c.y));
    EXPECT_EQ(paramSystemValues[142 - 135], before);
    EXPECT_TRUE(params().empty());
}

TEST_F(LeftPanel, TheMonoSwitchReachesTheInstrument) {
    connect();
    click(left, w(kLeftMonoSw));
    settle();
    EXPECT_EQ(synthDrainParams(), 0);
    // Compares everything that arrived, so one click must give exactly one message: parameter 242
    // with value 1.
    EXPECT_EQ(received(), parameter(242, kCatCommon, 1));
}

}  // namespace
