// The synthesizer screen's own frames: tone headers, tone strip and scroll bars.
#include "testing/synth_testing.h"

#include <windows.h>

namespace {

using synthtest::SynthScreen;

// Opens a real screen for each test and keeps its texture, sprite and object managers current
// while the test body runs.
class SynthFrames : public SynthScreen {
protected:
    void SetUp() override {
        SynthScreen::SetUp();
        openScreen();
        // Built last, because it takes the managers of the screen that openScreen() has just
        // provided.
        scope = new WemCurrentScope(screen->texMng, screen->spriteMng, screen->objMng);
    }
    void TearDown() override {
        // Goes before the base class tears down, in the reverse order of SetUp().
        delete scope;
        SynthScreen::TearDown();
    }
    // Starts from the screen's own input record, so sizes and scroll offsets agree with the screen
    // and only the pointer position is replaced.
    InputState record(int id, int arg, float x, float y) {
        InputState in = {};
        in.id = id;
        in.arg = arg;
        in.rec = screen->input;
        in.rec.x = x;
        in.rec.y = y;
        return in;
    }
    WemCurrentScope* scope = nullptr;
};

// Bit 0x1 of toneFlags is a request that handleInput() sets; toneToggleFold() carries it out and
// returns 1 for folded, 0 for unfolded.
TEST_F(SynthFrames, HeaderFoldsOnADoubleClickAtItsLeftEnd) {
    CwemFrTone* h = screen->header(1);
    EXPECT_EQ(h->tone, 1);
    EXPECT_EQ(h->handleInput(record(kEvLeftButton, kArgDoubleClick, 300, 400)), 0);
    EXPECT_EQ(h->toneFlags & 0x1, 0u);
    EXPECT_EQ(h->handleInput(record(kEvLeftButton, kArgDoubleClick, 150, 400)), 1);
    EXPECT_EQ(h->toneFlags & 0x1, 1u);
    EXPECT_EQ(toneToggleFold(h), 1);
    // The mask covers two bits at once: the request 0x1 is gone and 0x10 now marks the header as
    // folded.
    EXPECT_EQ(h->toneFlags & 0x11, 0x10u);
    EXPECT_FLOAT_EQ(h->sprite->cropY, 0.2f);
    EXPECT_FALSE(wemSpriteVisible(h->widgets[0]->sprite));
    // Folded, a double click anywhere on it asks to unfold.
    EXPECT_EQ(h->handleInput(record(kEvLeftButton, kArgDoubleClick, 300, 400)), 1);
    EXPECT_EQ(toneToggleFold(h), 0);
    EXPECT_FLOAT_EQ(h->sprite->cropY, 1.0f);
    EXPECT_TRUE(wemSpriteVisible(h->widgets[0]->sprite));
}

// Bit 0x40 follows the tone's switch cell, and update() is what brings both the bit and the tint
// in line with it.
TEST_F(SynthFrames, HeaderDimsItsPlateButNotItsButtons) {
    CwemFrTone* h = screen->header(1);
    toneCell(1, kToneSw) = 0;
    h->update();
    EXPECT_FLOAT_EQ(h->sprite->tintR, 0.5f);
    EXPECT_EQ(h->toneFlags & 0x40, 0u);
    EXPECT_FLOAT_EQ(wemSpriteTint(h->widgets[1]->sprite).r, 1.0f);
    toneCell(1, kToneSw) = 1;
    h->update();
    EXPECT_FLOAT_EQ(h->sprite->tintR, 1.0f);
    EXPECT_TRUE(h->toneFlags & 0x40);
}

TEST_F(SynthFrames, HeaderSetsAndSendsOnlyZeroOrOne) {
    CwemFrTone* h = screen->header(2);
    // Empties the queue first, so that the counts below cover only what the setters send.
    drain();
    // A value of 2 is refused before anything is sent.
    toneSetSelect(h, 2, 1);
    EXPECT_TRUE(sent().empty());
    toneSetSelect(h, 1, 1);
    EXPECT_EQ(toneCell(2, kToneSelect), 1);
    auto out = sent();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].category, 106);
    EXPECT_EQ(out[0].paramId, 251);
    toneSetSelect(h, 0, 0);  // written, not sent
    EXPECT_EQ(toneCell(2, kToneSelect), 0);
    EXPECT_TRUE(sent().empty());
    toneSetSwitch(h, 1);
    toneSetSwitch(h, 1);  // the switch is always sent
    out = sent();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].paramId, 250);
    // The buttons themselves send nothing: the screen decides.
    EXPECT_FALSE(h->widgets[0]->flags & kWidgetNotify);
}

TEST_F(SynthFrames, LinkedHeaderShowsItsSecondSwitchFace) {
    CwemFrTone* h = screen->header(0);
    h->toneFlags |= 0x80;
    h->update();
    EXPECT_FALSE(wemSpriteVisible(h->widgets[1]->sprite));
    EXPECT_TRUE(wemSpriteVisible(h->widgets[2]->sprite));
    // Both faces share one cell, so bit 0x80 changes only which of them is seen, not the value
    // behind them.
    EXPECT_EQ(h->widgets[1]->getCell(), h->widgets[2]->getCell());
    h->toneFlags &= ~0x80u;
    h->update();
    EXPECT_TRUE(wemSpriteVisible(h->widgets[1]->sprite));
    EXPECT_FALSE(wemSpriteVisible(h->widgets[2]->sprite));
}

TEST_F(SynthFrames, ToneStripDimsAToneThatIsOff) {
    CwemFrToneMini* m = screen->toneMini();
    toneMiniSetSwitch(m, 2, 0);
    EXPECT_FLOAT_EQ(m->strip[2]->tintR, 0.5f);
    toneMiniSetSwitch(m, 2, 1);
    EXPECT_FLOAT_EQ(m->strip[2]->tintR, 1.0f);
    // Index 3 lies past the three tones and must be ignored; the first strip keeps its full tint.
    toneMiniSetSwitch(m, 3, 0);  // no such tone
    EXPECT_FLOAT_EQ(m->strip[0]->tintR, 1.0f);
}

TEST_F(SynthFrames, ScrollBarKeepsItsThumbInRange) {
    CwemFrScrollbar* b = screen->scrollBar(kFrScrollV);
    CwemUISlider2* t = b->thumb();
    // Content of 715 in a view of 715 leaves nothing to scroll: the maximum is 0, and the fraction
    // must come out as 0 in spite of that zero range.
    scrollPlace(b, 715, 715, 1001, 112);
    EXPECT_FLOAT_EQ(t->maximum, 0.0f);
    EXPECT_FLOAT_EQ(scrollFraction(b), 0.0f);
    scrollPlace(b, 715, 400, 1001, 112);
    // The thumb takes the visible share of a track of 380: 400 * 380 / 715 is about 212.6, which
    // leaves 380 - 212.6 = 167.4 as the maximum.
    EXPECT_FLOAT_EQ(t->thumb->height, 400.0f * 380 / 715);
    EXPECT_NEAR(t->maximum, 167.4f, 0.05f);
    EXPECT_TRUE(b->flags & kFrameFixedH);
    EXPECT_TRUE(b->flags & kFrameFixedV);
    // The arrows step by 10 within 0 and the truncated maximum.
    struct Case {
        int from, arrow, to;
    };
    // Widget 3 steps up and widget 2 down: 160 + 10 is cut to 167, 5 - 10 to 0, and 50 - 10 gives
    // 40.
    for (const Case& c : {Case{160, 3, 167}, Case{5, 2, 0}, Case{50, 2, 40}}) {
        t->setValue(c.from);
        const WemPoint a = wemSpriteAbsPos(b->widgets[c.arrow]->sprite);
        // The press reaches the bar; the release goes to the captured arrow alone.
        EXPECT_EQ(b->handleInput(record(kEvLeftButton, kArgPress, a.x, a.y)), 1);
        EXPECT_EQ(t->getValue(), c.to) << c.from;
        // Drops the capture left by the press, so the next case starts without one.
        wemObjClear();
    }
    t->setValue(167);
    scrollStep(b, 10);
    EXPECT_EQ(t->getValue(), 167);
    EXPECT_FLOAT_EQ(scrollFraction(b), 1.0f);
    // A view of 600 leaves a maximum of about 61, well below the 167 set before, so the value has
    // to come down with it.
    scrollPlace(b, 715, 600, 1001, 112);  // a smaller range keeps the value inside it
    EXPECT_LE(t->getValue(), (int)t->maximum);
}

// A knob or slider taken by the pointer gets the balloon; any other widget hides it.
TEST_F(SynthFrames, CapturedWidgetsMoveTheBalloon) {
    CwemUIObjBase* knob = widget(kFrTonePanels + kPanelAmp, 283);
    screen->onWidgetCaptured(knob);
    EXPECT_EQ(frame<CwemFrBalloon>(kFrBalloon)->balloonTarget, knob);
    EXPECT_FALSE(hidden(kFrBalloon));
    screen->onWidgetCaptured(widget(kFrTonePanels + kPanelAmp, 556));
    EXPECT_EQ(frame<CwemFrBalloon>(kFrBalloon)->balloonTarget, nullptr);
    EXPECT_TRUE(hidden(kFrBalloon));
    // A scroll bar's thumb is a slider too, yet it gets no balloon; its redraw asks for a new
    // layout instead.
    screen->onWidgetRedraw(screen->scrollBar(kFrScrollV)->thumb());
    EXPECT_TRUE(hidden(kFrBalloon));
    EXPECT_EQ(screen->relayoutPending, 1);
}

}  // namespace

namespace {

// Four points make the short cord and eight the long one; the header's centre height against 322
// decides which is drawn.
TEST_F(SynthFrames, ToneCordsTurnAtTheirRowOrAlongTheMiddle) {
    CwemFrLine* l = screen->cords();
    layoutToneCords(l, screen->header(0), screen->header(1), screen->header(2));
    // Tone 1 unfolded: its cord 90 below the header's centre, exactly 322: the short cord.
    ASSERT_EQ(l->cordCounts[0], 4);
    EXPECT_FLOAT_EQ(l->cordPoints[0][0].x, 72 + 877);
    EXPECT_FLOAT_EQ(l->cordPoints[0][0].y, 113 + 119 + 90);
    EXPECT_FLOAT_EQ(l->cordPoints[0][3].y, 292);
    // Folding leaves a fifth of the plate's height of 238, so the start moves from y 322 up to 113
    // + 23.8 = 136.8.
    synthToggleToneFold(screen, screen->header(0));
    layoutToneCords(l, screen->header(0), screen->header(1), screen->header(2));
    // Folded: at the header's centre height, above 322: the long cord.
    ASSERT_EQ(l->cordCounts[0], 8);
    EXPECT_FLOAT_EQ(l->cordPoints[0][0].y, 113 + 0.2f * 238 / 2);
    EXPECT_FLOAT_EQ(l->cordPoints[0][4].y, 322);
    for (int c : l->cordCounts) EXPECT_LE(c, 8);
    l->init();
    for (int c : l->cordCounts) EXPECT_EQ(c, 0);
}

}  // namespace
