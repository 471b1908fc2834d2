// The synthesizer screen's tone rules, folds, pages, view options and widget commands.
#include "testing/synth_testing.h"

#include <windows.h>

namespace {

using synthtest::SynthScreen;

class SynthTones : public SynthScreen {
protected:
    // Opens the screen with the given switches and tone 1 as the only selected tone. The cells are
    // written before opening, and refreshAll then brings widgets and header flags in line with
    // them.
    CwemUISynth* openWithTones(int sw1, int sw2, int sw3) {
        toneCell(0, kToneSw) = sw1;
        toneCell(1, kToneSw) = sw2;
        toneCell(2, kToneSw) = sw3;
        toneCell(0, kToneSelect) = 1;
        toneCell(1, kToneSelect) = 0;
        toneCell(2, kToneSelect) = 0;
        openScreen();
        screen->refreshAll();
        return screen;
    }
    // SELECT has the odd ids 247, 249 and 251, SW the even ones just below, 246, 248 and 250.
    CwemUIObjBase* select(int t) { return widget(kFrTone1 + t, 247 + 2 * t); }
    CwemUIObjBase* sw(int t) { return widget(kFrTone1 + t, 246 + 2 * t); }
    std::vector<int> selects() {
        return {toneCell(0, kToneSelect), toneCell(1, kToneSelect), toneCell(2, kToneSelect)};
    }
    std::vector<int> sws() {
        return {toneCell(0, kToneSw), toneCell(1, kToneSw), toneCell(2, kToneSw)};
    }
    // The key state is kept in two places, the screen's input and the window's modifiers. Both are
    // set so that they agree, the second only if there is a window.
    void control(bool down) {
        screen->input.controlHeld = down;
        if (appWindows.synth.win) appWindows.synth.win->modifiers = down ? 0x80 : 0;
    }
};

TEST_F(SynthTones, SelectIsExclusiveWithoutControl) {
    openWithTones(1, 1, 1);
    release(select(2), 1);
    EXPECT_EQ(selects(), (std::vector<int>{0, 0, 1}));
    // Each change is sent as a patch common value.
    bool sentSelect1Off = false;
    // Tone 1 was not clicked, but it lost its selection, and the instrument has to hear of that as
    // well.
    for (const MidiQEntry& e : sent())
        if (e.category == 106 && e.paramId == 247 && e.value == 0) sentSelect1Off = true;
    EXPECT_TRUE(sentSelect1Off);
    // The click leaves 0 in the cell, and the rule writes the 1 back.
    release(select(2), 0);  // clicking the selected tone keeps it selected
    EXPECT_EQ(selects(), (std::vector<int>{0, 0, 1}));
}

TEST_F(SynthTones, SelectWithControlKeepsOneSelected) {
    openWithTones(1, 1, 1);
    control(true);
    release(select(0), 0);  // the only selected tone stays selected
    EXPECT_EQ(selects(), (std::vector<int>{1, 0, 0}));
    release(select(1), 1);
    EXPECT_EQ(selects(), (std::vector<int>{1, 1, 0}));
    release(select(0), 0);  // with two selected one can go
    EXPECT_EQ(selects(), (std::vector<int>{0, 1, 0}));
}

TEST_F(SynthTones, TheLastSoundingToneStaysOn) {
    openWithTones(1, 0, 0);
    // No other tone is on, so the 0 is not accepted.
    release(sw(0), 0);
    EXPECT_EQ(sws(), (std::vector<int>{1, 0, 0}));
    release(sw(2), 1);  // a tone switched on becomes the only selected one
    EXPECT_EQ(sws(), (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(selects(), (std::vector<int>{0, 0, 1}));
    // The same click as at the start, now allowed because tone 3 is sounding.
    release(sw(0), 0);
    EXPECT_EQ(sws(), (std::vector<int>{0, 0, 1}));
}

TEST_F(SynthTones, SelectedTonesMoveTogether) {
    openWithTones(1, 1, 1);
    // Tones 1 and 2 are selected and tone 3 is not, which gives one tone that must follow and one
    // that must stay.
    toneCell(1, kToneSelect) = 1;
    CwemUIObjBase* cutoff1 = widget(kFrTonePanels + kPanelFilter, 273);
    // The new value and a differing capture value together look like a finished edit, which is
    // then handed to the screen directly.
    cutoff1->writeCell(100);
    cutoff1->lastValue = 0;
    screen->onWidgetReleased(cutoff1);
    // Id 272 is the first filter cell, so 273 is the one after it.
    EXPECT_EQ(toneCell(1, kToneFilter + 1), 100);
    EXPECT_NE(toneCell(2, kToneFilter + 1), 100);
}

TEST_F(SynthTones, ModSwForcesFilterModeAndMono) {
    openWithTones(1, 1, 0);
    // Both shadows differ from the forced values, 3 against 0 and 0 against 1, so a restore cannot
    // be mistaken for a value that simply stayed.
    tone1FilterModeShadow = 3;
    monoSwShadow = 0;
    CwemUIObjBase* mode = widget(kFrTonePanels + kPanelFilter, 272);
    CwemUIObjBase* mono = widget(kFrLeft, 242);
    release(widget(kFrMod, 252), 1);
    EXPECT_EQ(toneCell(0, kToneFilter), 0);
    EXPECT_EQ(cell(6), 1);
    EXPECT_TRUE(mode->flags & kWidgetDisabled);
    EXPECT_TRUE(mono->flags & kWidgetDisabled);
    EXPECT_TRUE(screen->header(0)->toneFlags & 0x80);
    // Forcing changes only what the editor shows. Neither parameter may be queued for the
    // instrument.
    for (const MidiQEntry& e : sent()) EXPECT_TRUE(e.paramId != 272 && e.paramId != 242);
    release(widget(kFrMod, 252), 0);
    EXPECT_EQ(toneCell(0, kToneFilter), 3);
    EXPECT_EQ(cell(6), 0);
    EXPECT_FALSE(mode->flags & kWidgetDisabled);
    EXPECT_FALSE(mono->flags & kWidgetDisabled);
    EXPECT_FALSE(screen->header(0)->toneFlags & 0x80);
}

TEST_F(SynthTones, ModSwTurnsTone2On) {
    openWithTones(1, 0, 0);
    // Tone 2 is off, so the click switches it on and moves the selection from tone 1 to it.
    release(widget(kFrMod, 252), 2);
    EXPECT_EQ(sws(), (std::vector<int>{1, 1, 0}));
    EXPECT_EQ(selects(), (std::vector<int>{0, 1, 0}));
}

TEST_F(SynthTones, OscSoloSilencesTheOtherSections) {
    openWithTones(1, 1, 1);
    // Starts from 0 so that the click below is a real change and sets the remembered state that
    // the end of the solo depends on.
    cell(kCellEffectsSw) = 0;
    release(widget(kFrRight, 253), 1);  // effects remembered as on
    release(widget(kFrTonePanels + kPanelOsc, 559), 1);
    EXPECT_EQ(cell(kCellLfoSw), 0);
    EXPECT_EQ(cell(kCellFilterSw), 0);
    EXPECT_EQ(cell(kCellAmpSw), 0);
    EXPECT_EQ(cell(kCellEffectsSw), 0);
    // All sections come back on, and so do the effects, because they were remembered as on.
    release(widget(kFrTonePanels + kPanelOsc, 559), 0);
    EXPECT_EQ(cell(kCellLfoSw), 1);
    EXPECT_EQ(cell(kCellAmpSw), 1);
    EXPECT_EQ(cell(kCellEffectsSw), 1);
    // Switching a section back on ends the solo without sending it.
    release(widget(kFrTonePanels + kPanelOsc, 559), 1);
    // Empties the queue, so that the check below sees only what the section switch sends.
    drain();
    release(widget(kFrTonePanels + kPanelAmp, 556), 1);
    EXPECT_EQ(cell(kCellOscSolo), 0);
    for (const MidiQEntry& e : sent()) EXPECT_NE(e.paramId, 559);
}

TEST_F(SynthTones, FoldAndUnfoldRestacksTheHeaders) {
    CwemUISynth* s = openWithTones(1, 1, 1);
    CwemFrTone* h1 = s->header(0);
    // Kept as a value, because the header itself moves when the row above it is folded.
    const WemRect before2 = s->header(1)->getRect();
    synthToggleToneFold(s, h1);
    EXPECT_TRUE(h1->toneFlags & 0x10);
    for (int f = 0; f < 4; ++f) EXPECT_TRUE(hidden(kFrTonePanels + f));
    const WemRect r1 = h1->getRect(), r2 = s->header(1)->getRect();
    EXPECT_FLOAT_EQ(r1.top, 113);
    // Uses the folded height of header 1, so the gap of one pixel is tested without a fixed
    // number.
    EXPECT_FLOAT_EQ(r2.top, 113 + r1.height + 1);
    EXPECT_FLOAT_EQ(wemSpriteAbsPos(s->frames[kFrMod]->sprite).y, 165);
    synthToggleToneFold(s, h1);
    for (int f = 0; f < 4; ++f) EXPECT_FALSE(hidden(kFrTonePanels + f));
    // Unfolding must undo the move exactly.
    EXPECT_FLOAT_EQ(s->header(1)->getRect().top, before2.top);
    EXPECT_FLOAT_EQ(wemSpriteAbsPos(s->frames[kFrMod]->sprite).y, 355);
}

TEST_F(SynthTones, DoubleClickOnTheHeaderFoldsExceptOnTheEffectPage) {
    CwemUISynth* s = openWithTones(1, 1, 1);
    const WemRect r = s->header(2)->getRect();
    // Near the lower left corner of the open header, clear of its panels.
    press((int)r.left + 5, (int)(r.top + r.height - 5), kArgDoubleClick);
    EXPECT_TRUE(s->header(2)->toneFlags & 0x10);
    // The folded header is shorter, so its present top is read again. The old spot near the bottom
    // would now miss it.
    press((int)r.left + 5, (int)(s->header(2)->getRect().top + 5), kArgDoubleClick);
    EXPECT_FALSE(s->header(2)->toneFlags & 0x10);
    // On the effect page a fold request is refused.
    s->editPage() = 1;
    press((int)r.left + 5, (int)(r.top + r.height - 5), kArgDoubleClick);
    // Neither the fold bit 0x10 nor the bit 0x1 may be left set, so a refused request does not
    // take effect later.
    EXPECT_FALSE(s->header(2)->toneFlags & 0x11);
    EXPECT_FALSE(hidden(kFrTonePanels + 8));
}

TEST_F(SynthTones, EffectPageAndBackRestoreTheRows) {
    // Only tone 3 is on, which gives the small tone strips something to tell apart.
    CwemUISynth* s = openWithTones(0, 0, 1);
    synthToggleToneFold(s, s->header(1));  // tone 2 folded before
    s->setView(0, 1);
    EXPECT_EQ(s->editPage(), 1);
    EXPECT_FALSE(hidden(kFrEffect));
    EXPECT_FALSE(hidden(kFrToneMini));
    EXPECT_TRUE(hidden(kFrMod));
    for (int t = 0; t < 3; ++t) {
        EXPECT_TRUE(hidden(kFrTone1 + t));
        EXPECT_TRUE(s->header(t)->toneFlags & 0x10);
    }
    // The mask covers the page bit and the three bits for rows folded beforehand. Only tone 2's,
    // 0x1 << 1 = 0x2, may be set.
    EXPECT_EQ(s->screenFlags & 0x17u, kSynthEffectPage | 0x2u);
    EXPECT_FLOAT_EQ(s->toneMini()->strip[0]->tintR, 0.5f);  // tone 1 is off
    EXPECT_FLOAT_EQ(s->toneMini()->strip[2]->tintR, 1.0f);
    EXPECT_EQ(s->cords()->cordCounts[1], 5);  // the effect page's cords
    EXPECT_FLOAT_EQ(s->cords()->cordPoints[1][0].y, 267);
    EXPECT_TRUE(frame<CwemFrRight>(kFrRight)->rightFlags & kRightEffectPage);
    s->setView(0, 0);
    EXPECT_TRUE(hidden(kFrEffect));
    EXPECT_FALSE(hidden(kFrMod));
    // Rows 1 and 3 were folded by the page and open again. Row 2 was folded by the user and stays
    // as it was.
    EXPECT_FALSE(s->header(0)->toneFlags & 0x10);
    EXPECT_TRUE(s->header(1)->toneFlags & 0x10);
    EXPECT_FALSE(s->header(2)->toneFlags & 0x10);
    EXPECT_EQ(s->screenFlags & 0x17u, 0u);
    // The middle of the folded second header: its top is 113 + 239 = 352, and half of its visible
    // height is 0.2 x 238 / 2 = 23.8, together 375.8.
    EXPECT_FLOAT_EQ(s->cords()->cordPoints[1][0].y, 113 + 239 * 1 + 0.2f * 238 / 2);
    // The page already shown changes nothing.
    s->fullRedraw = s->relayoutPending = 0;
    s->setView(0, 0);
    EXPECT_EQ(s->fullRedraw + s->relayoutPending, 0);
}

TEST_F(SynthTones, ViewOptions) {
    CwemUISynth* s = openWithTones(1, 1, 1);
    s->setView(1, 1);  // bend pop-up
    EXPECT_FALSE(hidden(kFrBend));
    // Cleared so that asking for the state already shown can be seen to do nothing.
    s->inputUsed = 0;
    s->setView(1, 1);
    EXPECT_EQ(s->inputUsed, 0);
    s->setView(1, 7);
    EXPECT_TRUE(hidden(kFrBend));

    s->setView(2, 1);  // the modulation LFO
    EXPECT_EQ(s->lfoPage(), 1);
    // The page applies to all three tones at once, whichever is selected.
    for (int t = 0; t < 3; ++t) EXPECT_TRUE(panelFlagsOf(s->panel(t, kPanelLfo)) & kPanelModLfo);
    EXPECT_TRUE(frame<CwemFrLeft>(kFrLeft)->panelFlags & kLeftLfoPageOn);
    s->setView(2, 0);
    EXPECT_FALSE(panelFlagsOf(s->panel(0, kPanelLfo)) & kPanelModLfo);
    EXPECT_FALSE(frame<CwemFrLeft>(kFrLeft)->panelFlags & kLeftLfoPageOn);

    s->setView(3, 1);  // alternate mode
    for (int k = kFrTonePanels; k < kFrEffect; ++k)
        EXPECT_TRUE(s->frames[k]->flags & kFrameAltMode) << k;
    s->setView(3, 0);
    for (int k = kFrTonePanels; k < kFrEffect; ++k)
        EXPECT_FALSE(s->frames[k]->flags & kFrameAltMode) << k;

    // Leaves the queue empty, so that the single command found below is the navigator's.
    drain();
    s->setView(4, 1);  // navigator
    EXPECT_TRUE(s->screenFlags & kSynthNavigator);
    auto cmds = commands();
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].id, 253);
    EXPECT_EQ(cmds[0].a, 1);
    s->setView(4, 0);
    EXPECT_FALSE(s->screenFlags & kSynthNavigator);
}

TEST_F(SynthTones, PopupButtonReleasedInPlaceSpringsBack) {
    CwemUISynth* s = openWithTones(1, 1, 1);
    int32_t bendCell = 0;
    // A button on the stack, tied to a cell of the test, stands in for the one on the panel.
    CwemUIButton button;
    button.commandId = 12;
    button.owner = s->frames[kFrLeft];
    button.bindCell(&bendCell);
    // Cell and capture value are both 1, which means a release without a change. The cell goes
    // back to 0 and the pop-up stays closed.
    bendCell = 1;
    button.lastValue = 1;
    s->onWidgetReleased(&button);
    EXPECT_EQ(bendCell, 0);
    EXPECT_TRUE(hidden(kFrBend));
    // The frame is only borrowed, so the tie is cut before the button is destroyed.
    button.owner = nullptr;
}

TEST_F(SynthTones, PatchWriteSelectsTheSlotUnlessProtected) {
    CwemUISynth* s = openWithTones(1, 1, 1);
    CwemUIButton writeButton;
    writeButton.owner = s->frames[kFrPatchW];
    writeButton.setParamId(2);
    struct Case {
        int userMemory, slot, protect;
        std::vector<int> expected;
    };
    // With userMemory 1 the slot is selected by 112 + slot, so slot 5 gives 117, and a protected
    // slot gets nothing after that. With userMemory 0 the base is 176, slot 63 gives 239, and the
    // protection does not matter. Without a slot no command is queued.
    const Case cases[] = {{1, 5, 0, {112 + 5, 251, 53}},
                          {1, 5, 1, {112 + 5}},
                          {0, 63, 1, {176 + 63, 252, 111}},
                          {1, -1, 0, {}}};
    for (const Case& c : cases) {
        synthShowPatchWrite(s, 1);
        // Set after the pop-up is shown, so that opening it cannot change the case's value again.
        frame<CwemFrPatchW>(kFrPatchW)->userMemory = c.userMemory;
        // The write goes to the lit slot, and without one nothing is written.
        for (int32_t& lit : frame<CwemFrPatchW>(kFrPatchW)->slotCells) lit = 0;
        patchSelectSlot(frame<CwemFrPatchW>(kFrPatchW), c.slot);
        // The protect values follow one another from id 159 in a table that starts at 135, so slot
        // 5 is element 24 + 5 = 29. For slot -1 there is none to write.
        if (c.slot >= 0) paramSystemValues[159 - 135 + c.slot] = c.protect;
        drain();
        synthPatchWriteButton(s, &writeButton);
        // The pop-up closes in every case, even when nothing was written.
        EXPECT_TRUE(hidden(kFrPatchW));
        std::vector<int> ids;
        for (const WemQueCmd& cmd : commands()) ids.push_back(cmd.id);
        EXPECT_EQ(ids, c.expected) << c.userMemory << " " << c.slot;
    }
    writeButton.owner = nullptr;
}

TEST_F(SynthTones, MenuBarOpensTheNavigatorOnlyOnce) {
    CwemUISynth* s = openWithTones(1, 1, 1);
    CwemUIButton navi;
    navi.owner = s->frames[kFrMenuBu];
    navi.commandId = 0;
    int32_t c = 1;
    navi.bindCell(&c);
    navi.lastValue = 0;
    s->onWidgetReleased(&navi);
    EXPECT_TRUE(s->screenFlags & kSynthNavigator);
    EXPECT_EQ(commands().size(), 1u);
    // The second click looks just like the first. What differs is that the navigator is already
    // open, so no further command may be queued.
    navi.lastValue = 0;
    synthWidgetReleased(s, &navi);
    EXPECT_TRUE(commands().empty());
    navi.owner = nullptr;
}

}  // namespace

namespace {

// A click with the pointer on tone 3's SELECT: the header takes the press, the release
// reaches the captured button, and the screen's rule selects tone 3 alone and sends it.
TEST_F(SynthTones, PointerClickOnSelect) {
    openWithTones(1, 1, 1);
    // The button's position is relative to its header, but a press needs window coordinates.
    const WemPoint at = wemSpriteAbsPos(select(2)->sprite);
    press((int)at.x, (int)at.y);
    EXPECT_EQ(selects(), (std::vector<int>{0, 0, 1}));
    std::vector<std::pair<int, int>> out;
    // Only the patch common values are compared, so entries of other categories cannot disturb the
    // order.
    for (const MidiQEntry& e : sent())
        if (e.category == 106) out.push_back({e.paramId, e.value});
    // Sent in tone order: tone 1 lost its selection and tone 3 gained it. Tone 2 did not change
    // and is missing.
    EXPECT_EQ(out, (std::vector<std::pair<int, int>>{{247, 0}, {251, 1}}));
    // No widget may stay captured after the release, or it would go on receiving the pointer.
    EXPECT_EQ(screen->objMng->count, 0);
}

}  // namespace

namespace {

// A folded LFO panel shrinks its row: the header shows (w1 + w2 + w3 + w4 + 129) / 877 of
// itself and the panels close up, 7 pixels apart.
TEST_F(SynthTones, RowLayoutAfterAPanelFold) {
    CwemUISynth* s = openWithTones(1, 1, 1);
    CwemFrame* lfo = s->panel(0, kPanelLfo);
    panelToggleFold(lfo);
    // The fold changes only the panel's own crop. The row is closed up by this separate call.
    synthLayoutToneRow(s, s->header(0));
    const float w1 = lfo->sprite->cropX * lfo->sprite->width;
    EXPECT_FLOAT_EQ(w1, 30);
    // Fixed numbers, so that the expected values do not rest on the sprites that the layout itself
    // reads.
    const float w2 = 225, w3 = 214, w4 = 150;  // the other plates of the row
    const float fraction = (w1 + w2 + w3 + w4 + 129) / 877;
    CwemFrTone* h = s->header(0);
    EXPECT_FLOAT_EQ(h->rowFraction, fraction);
    EXPECT_FLOAT_EQ(h->sprite->cropX, fraction);
    EXPECT_FLOAT_EQ(h->sprite->x, 877 * fraction / 2 + 72);
    const float E = 877 * fraction / 2;
    // Repeats the running edge of the layout in the header's own coordinates: each step adds the
    // width of a panel and the gap of 7.
    float F = 94 - E;
    EXPECT_FLOAT_EQ(lfo->sprite->x, F + 1 + w1 / 2);
    F += w1 + 7;
    EXPECT_FLOAT_EQ(s->panel(0, kPanelOsc)->sprite->x, F + 1 + w2 / 2);
    F += w2 + 7;
    EXPECT_FLOAT_EQ(s->panel(0, kPanelFilter)->sprite->x, F + w3 / 2);
    F += w3 + 7;
    EXPECT_FLOAT_EQ(s->panel(0, kPanelAmp)->sprite->x, F + w4 / 2);
    EXPECT_FLOAT_EQ(s->panel(0, kPanelAmp)->sprite->y, 0);
    // The header's SELECT goes to 35.5 - E from its centre.
    EXPECT_FLOAT_EQ(h->widgets[0]->sprite->x, 35.5f - E);
}

}  // namespace
