/*
 * Checks the balloon's texts and sizes first as plain functions, then through showBalloonFor()
 * with real panels. The fixture opens the balloon beside an amp and an oscillator panel, whose
 * widgets serve as the edited controls. The tests set a parameter cell or widget value, bring the
 * widget up to date, show the balloon and compare its position, text and font size.
 */
#include "synth_fr_balloon.h"

#include "panels_test_support.h"
#include "synth_fr_tone.h"
#include "wem_button.h"
#include "wem_label.h"
#include "wem_slider.h"

using namespace paneltest;

namespace {

// The rows cover both ends of the value lists. Index 3 of parameter 252 is one past "RING" and
// gives empty text, which still has size 18. Parameters 292 and 255 have no list, so zero reads
// OFF and anything else, even -4, reads ON.
TEST(BalloonText, ValueNamesAndSizes) {
    struct {
        int id, value;
        const char* text;
        int size;
    } cases[] = {
        {243, -3, "61", 18},       {243, 0, "64", 18},        {252, 0, "OFF", 18},
        {252, 2, "RING", 15},      {252, 3, "", 18},          {263, 0, "@02", 18},
        {263, 5, "NOISE", 18},     {263, 6, "SUPER SAW", 10}, {263, 7, "", 18},
        {263, -1, "", 18},         {272, 0, "LPF", 18},       {272, 4, "BYPASS", 10},
        {273, 0, "-12dB/oct", 10}, {273, 1, "-24dB/oct", 10}, {273, 2, "", 18},
        {290, 5, "RND", 18},       {300, 3, "@03", 18},       {300, 6, "", 18},
        {292, 0, "OFF", 18},       {292, 1, "ON", 18},        {255, -4, "ON", 18},
    };
    for (auto& c : cases) {
        CwemUIButton b;
        b.setParamId(c.id);
        b.value = c.value;
        char text[kBalloonTextSize];
        // Filling the buffer with 'x' shows that the function ends the string itself, also where
        // it finds no name.
        memset(text, 'x', sizeof text);
        balloonValueText(&b, text);
        EXPECT_STREQ(text, c.text) << c.id << " " << c.value;
        EXPECT_EQ(balloonTextSize(text), c.size) << text;
    }
    EXPECT_EQ(balloonTextSize("-100"), 15);
    EXPECT_EQ(balloonTextSize("12345"), 18);
    EXPECT_EQ(balloonTextSize("123456"), 10);
}

class Balloon : public Panels {
protected:
    void SetUp() override {
        Panels::SetUp();
        open(balloon, 30, false);
        open(amp, 19);
        open(osc, 17);
        // Without this bit showBalloonFor() hides the frame and returns before it sets any text,
        // so the tests that compare texts depend on it.
        appFlags = 0x02;
    }
    CwemUIBalloon* widget() { return balloon.balloon(); }
    int fontSize() { return widget()->valueEdit->font->size; }
    InputState rec() { return fold(kEvPointerX, 500); }
    CwemFrBalloon balloon;
    CwemFrAmp amp;
    CwemFrOSC osc;
};

TEST_F(Balloon, BuiltHiddenAroundOneBalloonWidget) {
    EXPECT_TRUE(balloon.flags & kFrameHidden);
    EXPECT_TRUE(balloon.flags & kFrameKeepBackground);
    EXPECT_EQ(balloon.sprite->texture, nullptr);
    EXPECT_EQ(balloon.sprite->width, 250);
    ASSERT_EQ(balloon.widgetCount, 1);
    // The widget must be bound to the frame's own balloonValue, since showBalloonFor() hands over
    // the number by writing that member.
    EXPECT_EQ(widget()->getCell(), &balloon.balloonValue);
    EXPECT_EQ(widget()->sprite->parent, balloon.sprite);
    EXPECT_EQ(balloon.handleInput(rec()), 0);
}

TEST_F(Balloon, WithoutViewOptionTwoItOnlyRemembersTheWidget) {
    appFlags = 0;
    balloon.showBalloonFor(amp.widgets[0], rec());
    EXPECT_EQ(balloon.balloonTarget, amp.widgets[0]);
    EXPECT_TRUE(balloon.flags & kFrameHidden);
    // A null widget returns before the target is stored, so the earlier one is still remembered.
    balloon.showBalloonFor(nullptr, rec());
    EXPECT_EQ(balloon.balloonTarget, amp.widgets[0]);
}

TEST_F(Balloon, KnobSliderButtonAndRadio) {
    // A knob: anchored at its centre, its value field's text, sized by its length.
    cell(toneBase(0) + kToneAmp) = 100;
    // The cell is written directly, so the panel has to update before the balloon copies the text
    // of the knob's edit field.
    amp.update();
    balloon.showBalloonFor(amp.widgets[0], rec());
    EXPECT_FALSE(balloon.flags & kFrameHidden);
    EXPECT_TRUE(balloon.flags & kFrameRedraw);
    EXPECT_EQ(balloon.sprite->x, at(amp.widgets[0]).x);
    EXPECT_EQ(balloon.sprite->y, at(amp.widgets[0]).y);
    EXPECT_EQ(balloon.balloonValue, 100);
    EXPECT_STREQ(widget()->valueEdit->text, "100");
    EXPECT_STREQ(widget()->nameEdit->text, ParamNameTable[283]);
    EXPECT_EQ(fontSize(), 18);
    // Four characters: a sign and three digits.
    auto* k = static_cast<CwemUIVolume*>(osc.widgets[0]);
    // The range is widened in both the knob and its field so that -100 is allowed. The field is
    // then filled by hand, because the balloon copies the field's text and does not format the
    // knob's value.
    k->minimum = -200;
    k->edit->minimum = -200;
    k->value = -100;
    k->edit->showNumber(-100);
    balloon.showBalloonFor(k, rec());
    EXPECT_STREQ(widget()->valueEdit->text, "-100");
    EXPECT_EQ(fontSize(), 15);
    CwemFont* f = widget()->valueEdit->font;
    EXPECT_EQ(f->glyphWidth, 15);
    EXPECT_EQ(f->glyphHeight, 15);
    // The expected advance is cut to an integer in the same way as in showBalloonFor().
    EXPECT_EQ(f->advance, (int)(f->advanceFactor * 15));
    // A slider: anchored at its thumb, always size 18.
    auto* s = static_cast<CwemUISlider*>(amp.widgets[2]);
    cell(toneBase(0) + toneCellOffset(285)) = 1000;
    s->refresh();
    balloon.showBalloonFor(s, rec());
    const WemPoint t = wemSpriteAbsPos(s->thumb);
    EXPECT_EQ(balloon.sprite->x, t.x);
    EXPECT_EQ(balloon.sprite->y, t.y);
    EXPECT_STREQ(widget()->valueEdit->text, "1000");
    EXPECT_EQ(fontSize(), 18);
    // A radio and a switch by their value names.
    cell(toneBase(0) + toneCellOffset(263)) = 6;
    osc.update();
    // Value 6 of parameter 263 is "SUPER SAW", whose nine characters bring the font down to 10.
    balloon.showBalloonFor(osc.widgets[4], rec());
    EXPECT_STREQ(widget()->valueEdit->text, "SUPER SAW");
    EXPECT_EQ(fontSize(), 10);
    EXPECT_EQ(balloon.sprite->x, at(osc.widgets[4]).x);
    balloon.showBalloonFor(amp.switchWidget(), rec());
    EXPECT_STREQ(widget()->valueEdit->text, "OFF");
    EXPECT_EQ(fontSize(), 18);
}

// Parameter 309 has no value names, so the text is OFF for 0 and ON for 2, while the anchor moves
// from button index 2 to index 1.
TEST_F(Balloon, GroupButtonAnchorsAtItsChosenOrLastButton) {
    CwemFrame* f = &amp;
    auto* g = new CwemUIGroupButton();
    g->createDefault();
    g->setParamId(309);
    g->sprite->parent = f->sprite;
    wemSpriteSetPos(g->sprite, 10, -50);
    f->addWidget(g);
    int32_t v = 0;
    g->bindCell(&v);
    // The group button is bound to the local v, so each change of v needs a refresh before the
    // balloon is shown again.
    g->refresh();
    balloon.showBalloonFor(g, rec());
    EXPECT_EQ(balloon.sprite->y, wemSpriteAbsPos(g->buttons[2]).y);
    EXPECT_STREQ(widget()->valueEdit->text, "OFF");
    EXPECT_EQ(fontSize(), 18);
    v = 2;
    g->refresh();
    balloon.showBalloonFor(g, rec());
    EXPECT_EQ(balloon.sprite->y, wemSpriteAbsPos(g->buttons[1]).y);
    EXPECT_STREQ(widget()->valueEdit->text, "ON");
    // A value beyond the buttons keeps the anchor at the origin.
    v = 7;
    g->refresh();
    balloon.showBalloonFor(g, rec());
    EXPECT_EQ(balloon.sprite->x, 0);
    EXPECT_EQ(balloon.sprite->y, 0);
}

TEST_F(Balloon, OtherKindsKeepThePreviousTexts) {
    balloon.showBalloonFor(amp.switchWidget(), rec());
    CwemUIEdit e;
    e.createDefault();
    // An edit field takes the default branch: the target is replaced and the frame unhidden by
    // then, but the return comes before any text is written.
    balloon.showBalloonFor(&e, rec());
    EXPECT_EQ(balloon.balloonTarget, &e);
    EXPECT_FALSE(balloon.flags & kFrameHidden);
    EXPECT_STREQ(widget()->valueEdit->text, "OFF");
    // A scroll thumb is of the slider kind but no fader: its value is shown as a number.
    CwemUISlider2 thumb;
    thumb.createDefault();
    thumb.value = 42;
    balloon.showBalloonFor(&thumb, rec());
    EXPECT_STREQ(widget()->valueEdit->text, "42");
    EXPECT_EQ(balloon.balloonValue, 42);
    // A parameter id outside the name table leaves the title alone.
    CwemUIButton b;
    b.createDefault();
    b.setParamId(5000);
    balloon.showBalloonFor(&b, rec());
    // The text was "42" before this call, so OFF proves that the value is still rewritten when the
    // name is not.
    EXPECT_STREQ(widget()->valueEdit->text, "OFF");
}

}  // namespace
