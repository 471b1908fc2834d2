/*
 * Exercises the four tone panels on one parameter image. Most tests write a cell, call update()
 * and compare the widgets, sprites and texts, while others play pointer input and compare the
 * parameter changes and commands that come out. openAll() has to run before a test touches the
 * fixture's panels, since the kind it passes gives each its tone. A direct write to a cell shows
 * in a panel only after its update(), which is why the two go in pairs.
 */
#include "synth_fr_tone.h"

#include "panels_test_support.h"
#include "wem_button.h"
#include "wem_slider.h"

using namespace paneltest;

namespace {

// The order of panels is fixed: openAll() turns the index into the last part of the kind.
class TonePanels : public Panels {
protected:
    CwemFrLFO lfo;
    CwemFrOSC osc;
    CwemFrFilter filter;
    CwemFrAmp amp;
    CwemFrToneSection* panels[4] = {&lfo, &osc, &filter, &amp};
    void openAll(int tone) {
        // Tone 1 gives the kinds 20 to 23, for the LFO, oscillator, filter and amplifier in turn.
        for (int i = 0; i < 4; ++i) open(*panels[i], 16 + 4 * tone + i);
    }
    // The cast is unchecked, so w has to be the index of a knob or a slider.
    CwemUIEdit* edit(CwemFrToneSection& f, int w) {
        return static_cast<CwemUIDragObj*>(f.widgets[w])->edit;
    }
};

TEST_F(TonePanels, BuildPlacesBindsAndMakesTheSwitchACommand) {
    openAll(1);
    // Each row samples one widget, number w, for id, place and cell. The expected command is the
    // panel's base plus the tone, such as 42 + 1 = 43 for the filter, and only the oscillator's
    // switch is not flipped.
    struct {
        CwemFrToneSection* f;
        int plate;
        float plateX;
        int widgets, w;
        int param;
        float x, y;
        int cell, command;
        int flipV;
    } cases[] = {
        {&lfo, 290, -266, 11, 0, 291, 40, -60, toneBase(1) + 3, 34, 1},
        {&osc, 298, -68, 11, 3, 264, -86, -22, toneBase(1) + 13, 40, 0},
        {&filter, 303, 158.5f, 12, 2, 275, 40, -36, toneBase(1) + 25, 43, 1},
        {&amp, 307, 347.5f, 7, 1, 284, 0, -60, toneBase(1) + 33, 46, 1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.plate);
        EXPECT_EQ(c.f->tone, 1);
        EXPECT_EQ(c.f->sprite->texture, pic(c.plate));
        EXPECT_EQ(c.f->sprite->x, c.plateX);
        EXPECT_EQ(c.f->flags & (kFrameRedraw | kFrameKeepBackground),
                  kFrameRedraw | kFrameKeepBackground);
        ASSERT_EQ(c.f->widgetCount, c.widgets);
        CwemUIObjBase* w = c.f->widgets[c.w];
        EXPECT_EQ(w->getParamId(), c.param);
        EXPECT_EQ(w->sprite->parent, c.f->sprite);
        EXPECT_EQ(w->sprite->x, c.x);
        EXPECT_EQ(w->sprite->y, c.y);
        EXPECT_EQ(w->owner, c.f);
        EXPECT_EQ(w->getCell(), &image.cells[c.cell]);
        CwemUIObjBase* sw = c.f->switchWidget();
        EXPECT_TRUE(sw->flags & kWidgetCommand);
        EXPECT_EQ(sw->commandId, c.command);
        EXPECT_EQ(sw->sprite->flipV, c.flipV);
    }
    // The editor switches of tone 2.
    EXPECT_EQ(lfo.switchWidget()->getCell(), &image.cells[kCellLfoSw + 1]);
    EXPECT_EQ(osc.switchWidget()->getCell(), &image.cells[kCellOscSolo + 1]);
    EXPECT_EQ(filter.switchWidget()->getCell(), &image.cells[kCellFilterSw + 1]);
    // The amplifier's switches start at 556, and tone 1 adds one.
    EXPECT_EQ(amp.switchWidget()->getParamId(), 557);
    // Value fields that take no typing, and the small ones.
    EXPECT_EQ(edit(osc, 2)->editable, 0);
    EXPECT_EQ(edit(osc, 1)->editable, 1);
    // The first 30 is the editY of the filter's table row, the second the fixed width of a small
    // field.
    EXPECT_EQ(edit(filter, 2)->sprite->y, 30);
    EXPECT_EQ(edit(filter, 2)->sprite->width, 30);
    EXPECT_EQ(edit(lfo, 1)->sprite->y, 36);
    EXPECT_EQ(edit(lfo, 1)->editable, 0);
    // A second build keeps the widgets.
    CwemUIObjBase* first = amp.widgets[0];
    // The panel already has widgets, so build() skips making them and only binds them again; the
    // same pointer in slot 0 proves it.
    amp.build();
    EXPECT_EQ(amp.widgetCount, 7);
    EXPECT_EQ(amp.widgets[0], first);
}

TEST_F(TonePanels, ToneFollowsTheKind) {
    // 19 and 24 are the edges of their blocks: the last kind of tone 0 and the first of tone 2.
    const int kinds[] = {16, 21, 26, 19, 24};
    const int tones[] = {0, 1, 2, 0, 2};
    for (int i = 0; i < 5; ++i) {
        // A new panel for each kind, because build() has no branch that sets tone back to 0.
        CwemFrAmp a;
        open(a, kinds[i]);
        EXPECT_EQ(a.tone, tones[i]) << kinds[i];
        EXPECT_EQ(a.widgets[0]->getCell(), &image.cells[toneBase(tones[i]) + kToneAmp]);
    }
}

TEST_F(TonePanels, ControlsPushTheirParameterChange) {
    openAll(2);
    // A knob turned from the left over the top to the right pushes CUTOFF of tone 3.
    CwemUIObjBase* cutoff = filter.widgets[0];
    const WemPoint c = at(cutoff);
    // The path runs round the knob's centre at a distance of 15, in small steps from its left to
    // its right.
    turn(filter, {{c.x - 15, c.y},
                  {c.x - 15, c.y - 15},
                  {c.x, c.y - 15},
                  {c.x + 15, c.y - 15},
                  {c.x + 15, c.y}});
    auto out = sent();
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back().category, 109);
    EXPECT_EQ(out.back().paramId, 274);
    // Compared with the cell and not with a fixed number, so the test does not depend on how far a
    // turn moves the value, only on both agreeing.
    EXPECT_EQ(out.back().value, cell(toneBase(2) + toneCellOffset(274)));
    EXPECT_GT(out.back().value, 0);
    // A slider dragged up.
    auto* attack = static_cast<CwemUISlider*>(amp.widgets[2]);
    const WemPoint t = wemSpriteAbsPos(attack->thumb);
    drag(amp, t, {t.x, t.y - 20});
    out = sent();
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back().category, 109);
    EXPECT_EQ(out.back().paramId, 285);
    EXPECT_EQ(out.back().value, cell(toneBase(2) + toneCellOffset(285)));
    // A two-state button: SLOPE.
    click(filter, at(filter.widgets[4]));
    // Only the click is expected here although the drag sent changes before it, so reading sent()
    // also empties it.
    out = sent();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].paramId, 273);
    EXPECT_EQ(out[0].value, 1);
    EXPECT_EQ(out[0].previous, 0);
    // The section switch pushes its command instead.
    cell(kCellAmpSw + 2) = 1;
    // The cell is set to 1 and taken up by the widget first, so that the click switches off: the
    // command then carries the new value 0 in a and the old value 1 in b. Its id is 45 + 2.
    amp.update();
    click(amp, at(amp.switchWidget()));
    EXPECT_TRUE(sent().empty());
    auto cmds = commands();
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].id, 47);
    EXPECT_EQ(cmds[0].a, 0);
    EXPECT_EQ(cmds[0].b, 1);
}

TEST_F(TonePanels, SwitchOffDimsThePlate) {
    openAll(0);
    // The casts give the braced list a single element type, without which the loop would not
    // compile. The oscillator is left out because its switch does not dim the plate.
    for (CwemFrToneSection* f : {(CwemFrToneSection*)&lfo, (CwemFrToneSection*)&filter, (CwemFrToneSection*)&amp}) {
        EXPECT_EQ(f->sprite->tintR, 0.5f);
        EXPECT_TRUE(f->panelFlags & kPanelSwitchedOff);
        // Any nonzero value has to be stored as 1, which the next line checks. The notify of 1 is
        // what produces the three commands below.
        f->setSwitch(1, 5);
        EXPECT_EQ(f->switchWidget()->getValue(), 1);
        EXPECT_EQ(f->sprite->tintR, 1.0f);
        EXPECT_EQ(f->sprite->tintA, 1.0f);
        EXPECT_FALSE(f->panelFlags & kPanelSwitchedOff);
        EXPECT_TRUE(f->flags & kFrameRedraw);
    }
    auto cmds = commands();
    ASSERT_EQ(cmds.size(), 3u);
    // Tone 0 adds nothing, so these are the bare command bases, in the order of the loop.
    EXPECT_EQ(cmds[0].id, 33);
    EXPECT_EQ(cmds[1].id, 42);
    EXPECT_EQ(cmds[2].id, 45);
    for (auto& c : cmds) {
        EXPECT_EQ(c.a, 1);
        EXPECT_EQ(c.b, 0);
    }
    // No update() is called here: setSwitch() does that itself, so the plate must be dim at once.
    amp.setSwitch(1, 0);
    EXPECT_EQ(cell(kCellAmpSw), 0);
    EXPECT_EQ(amp.sprite->tintG, 0.5f);
}

TEST_F(TonePanels, FoldAndUnfold) {
    openAll(0);
    // The widths are those of the plates and serve to check the tables: each fraction times its
    // width has to give the 30 of kFoldWidth, as in 0.2 * 150.
    struct {
        CwemFrToneSection* f;
        float width, fraction, unfoldedY;
    } cases[] = {{&lfo, 157, 0.1910828f, -101},
                 {&osc, 225, 0.13333334f, -102},
                 {&filter, 214, 0.14018692f, -102},
                 {&amp, 150, 0.2f, -102}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_FLOAT_EQ(c.fraction * c.width, kFoldWidth);
        CwemSprite* arrow = c.f->extra(c.f->arrowIndex);
        ASSERT_NE(arrow, nullptr);
        // Set by hand to show that toggleFold() clears the request.
        c.f->panelFlags |= kPanelFoldRequested;
        EXPECT_EQ(c.f->toggleFold(), 1);
        EXPECT_FALSE(c.f->panelFlags & kPanelFoldRequested);
        EXPECT_EQ(c.f->sprite->cornerMode, 1);
        EXPECT_EQ(c.f->sprite->cropX, c.fraction);
        EXPECT_EQ(arrow->angle, 90);
        EXPECT_EQ(arrow->x, 5);
        // The arrow is 14 wide and stands on end when folded, so half its width goes into y: -110
        // + 7 = -103.
        EXPECT_EQ(arrow->y, -110 + 14 / 2.0f);
        // Folding several times shows that the arrow's place is worked out afresh and does not
        // drift from one turn to the next.
        EXPECT_EQ(c.f->toggleFold(), 0);
        EXPECT_EQ(c.f->toggleFold(), 1);
        EXPECT_EQ(c.f->toggleFold(), 0);
        EXPECT_EQ(c.f->sprite->cornerMode, 0);
        EXPECT_EQ(c.f->sprite->cropX, 1.0f);
        EXPECT_EQ(c.f->sprite->cropY, 1.0f);
        EXPECT_EQ(arrow->angle, 0);
        // For the amplifier this is -75 + 7 = -68.
        EXPECT_EQ(arrow->x, -(c.width / 2) + 14 / 2.0f);
        EXPECT_EQ(arrow->y, c.unfoldedY);
    }
    // The LFO's cover follows the plate.
    lfo.toggleFold();
    // This cover is a sprite of its own, so it needs the same corner mode and crop as the plate,
    // or it would stick out over the folded strip.
    EXPECT_EQ(lfo.extra(6)->cornerMode, 1);
    EXPECT_EQ(lfo.extra(6)->cropX, 0.1910828f);
}

TEST_F(TonePanels, AFoldedPanelIgnoresItsWidgetsButNotADoubleClick) {
    openAll(0);
    // Taken before folding, so the press lands where the slider was while the panel was open.
    const WemPoint p = at(amp.widgets[2]);
    amp.toggleFold();
    moveTo(amp, p.x, p.y);
    const InputState press = fold(kEvLeftButton, kArgPress);
    EXPECT_EQ(amp.handleInput(press), 0);
    EXPECT_EQ(wemCurObjMng->count, 0);
    // Folding skips only the widgets; the test for a double-click comes after them and applies in
    // both states.
    EXPECT_EQ(amp.handleInput(fold(kEvLeftButton, kArgDoubleClick)), 1);
    amp.toggleFold();
    // Unfolded, a double-click off every widget still asks for a redraw.
    const WemPoint plate = wemSpriteAbsPos(amp.sprite);
    // The plate is 150 wide, so 70 from its centre is still on it, yet beyond the last slider at
    // 50.
    moveTo(amp, plate.x + 70, plate.y);
    fold(kEvLeftButton, kArgRelease);
    // Cleared first, so that finding it set afterwards can only be the work of offerInput().
    amp.flags &= ~kFrameRedraw;
    EXPECT_EQ(amp.offerInput(fold(kEvLeftButton, kArgDoubleClick)), 1);
    EXPECT_TRUE(amp.flags & kFrameRedraw);
    // A pointer record is no button event, so it gives 0 when no widget uses it.
    EXPECT_EQ(amp.handleInput(fold(kEvPointerX, 2)), 0);
}

TEST_F(TonePanels, AlternateSetsAndVelocityText) {
    openAll(0);
    struct {
        CwemFrToneSection* f;
        int normal, alternate;  // the widget shown at one place in each set
        int bodyNormal, bodyAlt;
    } cases[] = {{&osc, 1, 2, 0, 2}, {&filter, 0, 1, 0, 1}, {&amp, 0, 1, 0, 1}};
    // The pair of widgets shares one place, so in each mode exactly one of the two may be visible.
    // The oscillator's alternate body is 2 and not 1, since kView100Step is not set here.
    for (auto& c : cases) {
        c.f->setMode(1);
        EXPECT_TRUE(c.f->flags & kFrameAltMode);
        EXPECT_EQ(c.f->widgets[c.normal]->sprite->visible, 0);
        EXPECT_EQ(c.f->widgets[c.alternate]->sprite->visible, 1);
        EXPECT_EQ(c.f->bodyIndex, c.bodyAlt);
        c.f->setMode(0);
        EXPECT_EQ(c.f->widgets[c.normal]->sprite->visible, 1);
        EXPECT_EQ(c.f->widgets[c.alternate]->sprite->visible, 0);
        EXPECT_EQ(c.f->bodyIndex, c.bodyNormal);
    }
    struct {
        int value;
        const char* text;
    } texts[] = {{23, "+23"}, {0, "0"}, {-5, "-5"}, {63, "+63"}};
    for (auto& t : texts) {
        // Both velocity knobs get the same value, as their texts come from the same helper,
        // panelShowSigned().
        cell(toneBase(0) + toneCellOffset(284)) = t.value;
        cell(toneBase(0) + toneCellOffset(276)) = t.value;
        amp.update();
        filter.update();
        EXPECT_STREQ(edit(amp, 1)->text, t.text);
        EXPECT_STREQ(edit(filter, 1)->text, t.text);
    }
    // KEY FOLLOW shows ten times its value, with no sign added.
    struct {
        int value;
        const char* text;
    } follow[] = {{7, "70"}, {0, "0"}, {-10, "-100"}, {10, "100"}};
    for (auto& k : follow) {
        cell(toneBase(0) + toneCellOffset(275)) = k.value;
        filter.update();
        EXPECT_STREQ(edit(filter, 2)->text, k.text);
    }
}

TEST_F(TonePanels, OscillatorFaceSoloAndBody) {
    openAll(0);
    // The solo is no section switch: the oscillator is never dimmed by it.
    EXPECT_EQ(osc.sprite->tintR, 1.0f);
    EXPECT_FALSE(osc.panelFlags & kPanelSwitchedOff);
    auto* wave = static_cast<CwemUIRadio*>(osc.widgets[4]);
    // Parameter 264 belongs to widget 3, and its value must turn up as the style of the radio in
    // widget 4.
    cell(toneBase(0) + toneCellOffset(264)) = 2;
    osc.update();
    EXPECT_EQ(wave->style, 2);
    // With this bit set the alternate body is 1, and without it 2.
    appFlags = 0x08;
    osc.setMode(1);
    EXPECT_EQ(osc.bodyIndex, 1);
    appFlags = 0;
    // The mode is not set again: update() alone has to notice the changed flag and swap the body.
    osc.update();
    EXPECT_EQ(osc.bodyIndex, 2);
    osc.setMode(0);
    // In the normal set an update must leave the body at 0 whatever the flag says.
    osc.update();
    EXPECT_EQ(osc.bodyIndex, 0);
    // The solo is cleared without anything sent.
    cell(kCellOscSolo) = 1;
    // Lets the widget take up the 1, so that clearSolo() has both the cell and the widget's own
    // value to reset.
    osc.update();
    osc.clearSolo();
    EXPECT_EQ(cell(kCellOscSolo), 0);
    EXPECT_EQ(osc.switchWidget()->getValue(), 0);
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(commands().empty());
    // A click on the solo pushes command 39.
    click(osc, at(osc.switchWidget()));
    auto cmds = commands();
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].id, 39);
    // The solo was just cleared, so the click turns it on and the command carries 1.
    EXPECT_EQ(cmds[0].a, 1);
    filter.setFilterModeValue(3);
    EXPECT_EQ(cell(toneBase(0) + toneCellOffset(272)), 3);
}

TEST_F(TonePanels, LfoSyncedRate) {
    openAll(0);
    EXPECT_EQ(lfo.widgets[0]->sprite->visible, 1);
    EXPECT_EQ(lfo.widgets[1]->sprite->visible, 0);
    // With this cell at 1 the panel hides widget 0 and shows widget 1, whose field holds a note
    // length.
    cell(toneBase(0) + toneCellOffset(292)) = 1;
    struct {
        int value;
        const char* text;
    } rates[] = {{0, "16"},    {5, "1"},     {6, "3/4"}, {11, "1/4"},
                 {16, "1/12"}, {19, "1/32"}, {20, ""},   {-1, ""}};
    // 0 and 19 are the ends of the range with a text; 20 and -1 lie just outside it and must give
    // an empty field.
    for (auto& r : rates) {
        cell(toneBase(0) + toneCellOffset(293)) = r.value;
        lfo.update();
        EXPECT_EQ(lfo.widgets[0]->sprite->visible, 0);
        EXPECT_EQ(lfo.widgets[1]->sprite->visible, 1);
        EXPECT_STREQ(edit(lfo, 1)->text, r.text) << r.value;
    }
    // The synced text stays while either TEMPO SYNC is on, here the modulation LFO's.
    cell(toneBase(0) + toneCellOffset(292)) = 0;
    cell(toneBase(0) + toneCellOffset(302)) = 1;
    cell(toneBase(0) + toneCellOffset(293)) = 11;
    lfo.update();
    // Visibility and text follow different rules: widget 0 is back because the page shown is not
    // synced, yet the hidden widget 1 still gets its text.
    EXPECT_EQ(lfo.widgets[0]->sprite->visible, 1);
    EXPECT_STREQ(edit(lfo, 1)->text, "1/4");
}

TEST_F(TonePanels, ModulationLfoPage) {
    openAll(1);
    // The switch stays off through the whole test. The plate must be bright on the modulation page
    // regardless, and dim again as soon as the tone's page returns.
    cell(kCellLfoSw + 1) = 0;
    lfo.update();
    EXPECT_EQ(lfo.sprite->tintR, 0.5f);
    lfo.setLfoPage(1);
    EXPECT_TRUE(lfo.panelFlags & kPanelModLfo);
    EXPECT_EQ(lfo.sprite->tintR, 1.0f);
    EXPECT_EQ(lfo.arrowIndex, 5);
    EXPECT_EQ(lfo.switchWidget()->sprite->x, 52);
    // The modulation page has bodies of its own, 2 and 3 for the normal and alternate sets. The
    // update() in each pass shows that a refresh neither dims the plate nor brings back the hidden
    // switch.
    for (int mode : {0, 1}) {
        lfo.setMode(mode);
        lfo.update();
        EXPECT_EQ(lfo.bodyIndex, 2 + mode);
        EXPECT_EQ(lfo.switchWidget()->sprite->visible, 0);
        EXPECT_EQ(lfo.widgets[5]->sprite->visible, 0);
        EXPECT_EQ(lfo.sprite->tintR, 1.0f);
    }
    // The loop ended in the alternate set, so of this pair it is widget 9 that shows.
    EXPECT_EQ(lfo.widgets[8]->sprite->visible, 0);
    EXPECT_EQ(lfo.widgets[9]->sprite->visible, 1);
    // Rebound: the modulation ids and cells, KEY TRIGGER and FADE TIME the tone's.
    EXPECT_EQ(lfo.widgets[0]->getParamId(), 301);
    EXPECT_EQ(lfo.widgets[0]->getCell(), &image.cells[toneBase(1) + toneCellOffset(301)]);
    EXPECT_EQ(lfo.widgets[3]->getParamId(), 295);
    // Widget 5 is hidden on this page but still has to be bound to the tone's own cell.
    EXPECT_EQ(lfo.widgets[5]->getCell(), &image.cells[toneBase(1) + toneCellOffset(294)]);
    lfo.setMode(0);
    click(lfo, at(lfo.widgets[2]));
    auto out = sent();
    ASSERT_EQ(out.size(), 1u);
    // The modulation LFO's parameters go out under category 108, where the tone parameters tested
    // earlier use 109.
    EXPECT_EQ(out[0].category, 108);
    EXPECT_EQ(out[0].paramId, 302);
    EXPECT_EQ(cell(toneBase(1) + toneCellOffset(302)), 1);
    lfo.update();
    // The click turned the modulation LFO's sync on, so this page now shows the synced knob.
    EXPECT_EQ(lfo.widgets[1]->sprite->visible, 1);
    // Back on the tone's page: dimmed by its switch again.
    lfo.setLfoPage(0);
    EXPECT_FALSE(lfo.panelFlags & kPanelModLfo);
    EXPECT_EQ(lfo.sprite->tintR, 0.5f);
    EXPECT_EQ(lfo.switchWidget()->sprite->visible, 1);
    EXPECT_EQ(lfo.switchWidget()->sprite->x, -35);
    EXPECT_EQ(lfo.widgets[0]->getParamId(), 291);
    // Leaving the page must restore the body and the arrow too, not only the bindings.
    EXPECT_EQ(lfo.bodyIndex, 0);
    EXPECT_EQ(lfo.arrowIndex, 4);
}

TEST_F(TonePanels, DrawingAFoldedPanel) {
    openAll(0);
    cell(kCellAmpSw) = 1;
    amp.update();
    amp.place(screen.input);
    // Drops what was recorded so far, so that the count below covers this one draw() alone.
    discard();
    // The flag is raised before each draw(), so that both runs are asked for a full redraw.
    amp.flags |= kFrameRedraw;
    amp.draw();
    const size_t unfolded = guitest::only(guitest::recorded(), eDL_BEGIN).size();
    discard();
    amp.toggleFold();
    amp.flags |= kFrameRedraw;
    amp.draw();
    const size_t foldedCount = guitest::only(guitest::recorded(), eDL_BEGIN).size();
    // Only the relation is checked, not exact counts: folding leaves out the body and the widgets,
    // but the arrow and the plate still have to be drawn.
    EXPECT_LT(foldedCount, unfolded);
    EXPECT_GT(foldedCount, 0u);
}

}  // namespace
