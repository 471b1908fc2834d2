/*
 * Feeds made-up presses, moves and keys to the fader, the knob and the scroll thumb, then checks
 * the value they store, the thumb offset or knob angle, the text of the value field, the messages
 * sent and the primitives drawn. A test that sets the bound integer by hand calls refresh to make
 * the control take it up; in the other direction handleInput writes it. A result of 1 from
 * handleInput means that the event was used. appFlags is global, so the fader and knob fixtures
 * clear it before and after each test.
 */
#include "wem_slider.h"

#include "app_state.h"
#include "gui_test_support.h"
#include "wem_frame.h"

#include <math.h>

using namespace guitest;

namespace {

// 128 values share 101 display numbers, so some values show the same number and a trip from value
// to number and back cannot restore each of them. The loops start from the number, where the trip
// has to be exact.
TEST(Display, TablesAndInverses) {
    struct {
        int value, maximum, shown;
    } shown[] = {{0, 127, 0},    {64, 127, 50}, {127, 127, 100}, {200, 127, 100},
                 {-64, 63, -50}, {-1, 63, -1},  {0, 63, 0},      {63, 63, 50},
                 {1, 63, 1},     {40, 63, 32},  {12, 24, 12},    {-5, 24, -5}};
    for (auto c : shown) EXPECT_EQ(wemDisplay100(c.value, c.maximum), c.shown) << c.value;
    struct {
        int number, maximum, value;
    } back[] = {{50, 127, 64},  {100, 127, 127}, {150, 127, 127}, {-3, 127, 0},
                {-50, 63, -64}, {50, 63, 63},    {0, 63, 0},      {-1, 63, -1},
                {90, 63, 63},   {30, 24, 24},    {-30, 24, -30}};
    // Typed numbers past the scale are limited: 150 gives 127, -3 gives 0 and 90 gives 63. With a
    // maximum of 24 the number stands for itself and is limited at the top, so 30 gives 24 while
    // -30 stays.
    for (auto c : back) EXPECT_EQ(wemDisplayInverse(c.number, c.maximum), c.value) << c.number;
    // Every display value maps back to a value that shows it.
    for (int n = 0; n <= 100; ++n) EXPECT_EQ(wemDisplay100(wemDisplayInverse(n, 127), 127), n);
    for (int n = -50; n <= 50; ++n) EXPECT_EQ(wemDisplayBipolar(wemDisplayInverse(n, 63)), n);
    // This scale begins at 1, so 1 leads back to value 0 and a typed 0 finds no match.
    EXPECT_EQ(wemDisplayThird(0), 1);
    EXPECT_EQ(wemDisplayThird(64), 50);
    EXPECT_EQ(wemDisplayThirdInverse(1), 0);
    EXPECT_EQ(wemDisplayThirdInverse(0), -1);
}

class Faders : public WidgetScreen {
protected:
    void SetUp() override {
        WidgetScreen::SetUp();
        appFlags = 0;
        f.createDefault();
        f.bindCell(&cell);
        // The centre lies at y 300, so a pointer's y less 300 is its offset along the travel; 265
        // and 335 are the two ends, -35 and 35.
        wemSpriteSetPos(f.sprite, 200, 300);
        f.refresh();
    }
    void TearDown() override {
        appFlags = 0;
        WidgetScreen::TearDown();
    }
    CwemUISlider f;
    int32_t cell = 0;
};

TEST_F(Faders, TrackPressAndDragFollowThePointer) {
    f.paramId = 20;
    EXPECT_EQ(f.sprite->texture, pic(0));
    EXPECT_EQ(f.thumb->texture, pic(187));
    EXPECT_EQ(f.thumbY, 0 / -1.814f + 35 - 34);  // value 0 sits at offset 1
    f.handleInput(press(200, 266));
    EXPECT_EQ(f.dragging, 1);
    EXPECT_EQ(f.trackMode, 1);
    f.handleInput(move(200, 265));
    EXPECT_EQ(cell, 63);  // the top of the travel: trunc(-70 x -1.814 - 63)
    f.handleInput(move(200, 335));
    EXPECT_EQ(cell, -63);
    f.handleInput(move(200, 400));  // beyond: clamped
    EXPECT_EQ(cell, -63);
    EXPECT_EQ(f.thumbY, 35.0f);
    f.handleInput(release(200, 400));
    EXPECT_EQ(f.dragging, 1);  // stays captured for the arrow keys
    EXPECT_FALSE(f.flags & kWidgetReleased);
    EXPECT_GE(sent().size(), 2u);
}

TEST_F(Faders, ThumbDragMovesByThePointer) {
    const WemPoint t = wemSpriteAbsPos(f.thumb);
    f.thumb->width = f.thumb->height = 10;
    f.handleInput(press(t.x, t.y));
    EXPECT_EQ(f.trackMode, 0);
    f.handleInput(move(t.x, t.y - 10));
    // The thumb goes from offset 1 to -9, which is 44 above the lower end: 44 x 1.814 - 63 = 16.8,
    // cut to 16.
    EXPECT_EQ(cell, (int)((1 - 10 - 35) * -1.814f - 63));
}

TEST_F(Faders, ArrowsWheelAndDoubleClick) {
    f.setParamId(271);  // absent from the table here: 0..127, resets on a double-click
    cell = 10;
    f.refresh();
    EXPECT_TRUE(f.flags & kWidgetResetOnDouble);
    EXPECT_TRUE(f.flags & kWidget100Step);
    f.handleInput(press(200, 300));
    f.handleInput(release(200, 300));
    // Reading the messages also empties the list, so the count below covers the arrow keys alone.
    sent();
    const int before = cell;
    f.handleInput(key(kEvWheelForward));
    f.handleInput(key(kEvWheelBack));
    EXPECT_EQ(cell, before);
    f.handleInput(key(kEvArrowUp));
    EXPECT_EQ(cell, before + 1);
    f.handleInput(key(kEvArrowUp, 0));  // key up: nothing
    f.handleInput(key(kEvArrowDown));
    f.handleInput(key(kEvArrowLeft));
    EXPECT_EQ(cell, before - 1);
    EXPECT_EQ(sent().size(), 3u);
    f.handleInput(press(200, 300, kArgDoubleClick));
    EXPECT_EQ(cell, (int)f.centre);
    EXPECT_EQ(f.reset, 1);
    // 63 / -1.814 is -34.7, cut to -34, so the thumb rests at offset 1, where value 0 sits on the
    // -63..63 scale.
    EXPECT_EQ(f.thumbY, (float)((int)((63 - 0) / -1.814f) + 35));
}

// The capture outlives the button, so arrow keys keep reaching the fader. Two things end it here:
// letting go of the control key, or a press elsewhere with no control key held. Both set
// kWidgetReleased and return 1.
TEST_F(Faders, CaptureEndsOnAPressOutsideOrControlRelease) {
    f.handleInput(press(200, 300));
    f.handleInput(release(200, 300));
    screen.input.controlHeld = 1;
    f.handleInput(press(600, 600));
    EXPECT_EQ(f.dragging, 1);  // a control key keeps it
    screen.input.controlHeld = 0;
    EXPECT_EQ(f.handleInput(key(kEvControl1, 0)), 1);  // used: the manager lets it go
    EXPECT_EQ(f.dragging, 0);
    EXPECT_TRUE(f.flags & kWidgetReleased);
    // Cleared by hand, or the last check would pass on the flag left by the first release.
    f.flags &= ~kWidgetReleased;
    f.handleInput(press(200, 300));
    EXPECT_EQ(f.handleInput(press(600, 600)), 1);
    EXPECT_EQ(f.dragging, 0);
    EXPECT_TRUE(f.flags & kWidgetReleased);
}

TEST_F(Faders, ValueFieldShowsAndTakesTheDisplay) {
    f.minimum = -64;
    f.maximum = 63;
    f.flags |= kWidget100Step;
    appFlags = kView100Step | kViewValueFields;
    cell = -64;
    f.refresh();
    EXPECT_STREQ(f.edit->text, "-50");
    const WemPoint e = wemSpriteAbsPos(f.edit->sprite);
    f.edit->sprite->width = 30;
    f.edit->sprite->height = 10;
    f.handleInput(press(e.x, e.y));
    f.edit->setText("");
    f.edit->caret = 0;
    f.handleInput(key(kEvMinus));
    f.handleInput(key('5'));
    f.handleInput(key('0'));
    f.handleInput(key(kEvEnter));
    EXPECT_EQ(cell, -64);
    f.edit->editing = 1;
    f.edit->setText("25");
    f.edit->caret = 2;
    f.handleInput(key(kEvEnter));
    EXPECT_EQ(cell, wemDisplayInverse(25, 63));
    f.draw();
    EXPECT_GT(only(recorded(), eDL_BEGIN).size(), 1u);  // thumb and value field
    discard();
    appFlags = 0;
    f.draw();
    EXPECT_EQ(only(recorded(), eDL_BEGIN).size(), 1u);
}

class Knobs : public WidgetScreen {
protected:
    class Panel : public CwemFrame {
    public:
        int handleInput(InputState) override { return 0; }
        void drawChildren() override {}
        void setMode(int) override {}
    };
    void SetUp() override {
        WidgetScreen::SetUp();
        appFlags = 0;
        k.createDefault();
        k.setParamId(99999);  // 0..127
        k.bindCell(&cell);
        k.owner = &panel;
        // handleInput gets a copy of the input, so writing the knob's centre back for others to
        // read takes a pointer to the live record.
        panel.screenInput = &screen.input;
        wemSpriteSetPos(k.sprite, 300, 300);
        k.sprite->width = k.sprite->height = 60;
        k.setValue(cell);
        k.refresh();
    }
    void TearDown() override {
        appFlags = 0;
        WidgetScreen::TearDown();
    }
    // A point at the angle (0 down, clockwise) around the knob's centre.
    WemPoint around(float degrees) {
        // Screen y grows downward, so 0 gives (300, 320), 90 gives (280, 300) on the left and 180
        // gives (300, 280) at the top. The radius of 20 stays inside the 60 by 60 knob.
        const float r = degrees * 3.14159265f / 180;
        return {300 - 20 * sinf(r), 300 + 20 * cosf(r)};
    }
    void turnTo(float degrees) {
        const WemPoint p = around(degrees);
        k.handleInput(move(p.x, p.y));
    }
    Panel panel;
    CwemUIVolume k;
    int32_t cell = 0;
};

TEST_F(Knobs, AnglesAroundTheCentre) {
    struct {
        float dx, dy, angle;
    } cases[] = {{0, 1, 0}, {-1, 0, 90}, {0, -1, 180}, {1, 0, 270}, {-1, 1, 45}, {1, 1, 315}};
    for (auto c : cases) EXPECT_NEAR(CwemUIVolume::pointAngle(c.dx, c.dy), c.angle, 1e-3);
}

TEST_F(Knobs, PressAndTurn) {
    EXPECT_EQ(k.sprite->texture, pic(143));
    EXPECT_EQ(k.angle, 30.0f);
    const WemPoint p = around(180);
    k.handleInput(press(p.x, p.y));
    EXPECT_EQ(k.pressPending, 1);
    EXPECT_EQ(screen.input.knobX, 300.0f);  // the knob's centre, into the live record
    EXPECT_EQ(screen.input.knobY, 300.0f);
    turnTo(180);  // the first move takes the press angle
    EXPECT_EQ(cell, (int)((k.pressAngle - 30) / (300.0f / 127)));
    EXPECT_NEAR(cell, 63, 1);
    turnTo(300);
    // At an angle of 300 this is 270 x 127 / 300 = 114.3, cut to 114.
    EXPECT_EQ(cell, (int)((k.angle - 30) / (300.0f / 127)));
    EXPECT_EQ(k.sprite->angle, k.angle);
    const auto s = sent();
    ASSERT_GE(s.size(), 2u);
    EXPECT_EQ(s.back().value, cell);
}

// Values cover 30 to 330 degrees, which leaves 60 degrees at the bottom without a value. A pointer
// at 15 is nearer to the low end, yet the knob has to hold 127: crossing over would throw the
// parameter from full to 0 in one move.
TEST_F(Knobs, TheGapAtTheBottomIsNotCrossed) {
    const WemPoint p = around(300);
    k.handleInput(press(p.x, p.y));
    turnTo(300);
    turnTo(329);
    turnTo(345);  // beyond the top end, into the gap
    EXPECT_EQ(cell, 127);
    turnTo(15);  // across the bottom
    EXPECT_EQ(cell, 127);
    EXPECT_GE(k.angle, 270.0f);
    turnTo(200);
    EXPECT_LT(cell, 127);
}

// On the exact centre the pointer has no direction, so there is no angle to take. The drag still
// starts, but with nothing pending, and neither the value nor the list of sent messages may
// change.
TEST_F(Knobs, PressOnTheExactCentreKeepsAngleAndValue) {
    cell = 40;
    k.setValue(40);
    k.refresh();
    const float angle = k.angle;
    k.handleInput(press(300, 300));
    EXPECT_EQ(k.dragging, 1);
    EXPECT_EQ(k.pressPending, 0);
    k.handleInput(move(300, 300));
    k.handleInput(press(300, 300, kArgDoubleClick));
    EXPECT_EQ(k.angle, angle);
    EXPECT_EQ(cell, 40);
    EXPECT_TRUE(sent().empty());
}

TEST_F(Knobs, ArrowKeysAfterTheRelease) {
    cell = 20;
    k.setValue(20);
    const WemPoint p = around(100);
    k.handleInput(press(p.x, p.y));
    k.handleInput(release(p.x, p.y));
    sent();
    const int before = cell;
    k.handleInput(key(kEvArrowRight));
    EXPECT_EQ(cell, before + 1);
    const auto s = sent();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].value, before + 1);
    k.handleInput(key(kEvWheelForward));
    EXPECT_EQ(cell, before + 1);
}

TEST_F(Knobs, HundredStepViewAndTypedValues) {
    appFlags = kView100Step;
    for (auto [value, shown] : {std::pair{64, "50"}, std::pair{127, "100"}, std::pair{0, "0"}}) {
        cell = value;
        k.refresh();
        EXPECT_STREQ(k.edit->text, shown) << value;
    }
    k.edit->sprite->width = 30;
    k.edit->sprite->height = 10;
    const WemPoint e = wemSpriteAbsPos(k.edit->sprite);
    k.handleInput(press(e.x, e.y));
    EXPECT_EQ(k.edit->editing, 1);
    k.edit->setText("50");
    k.edit->caret = 2;
    k.handleInput(key(kEvEnter));
    EXPECT_EQ(cell, 64);
    // Mode 1 uses the scale that starts at 1, so value 0 reads 1 although the 100-step view is
    // still on.
    k.displayMode = 1;
    cell = 0;
    k.refresh();
    EXPECT_STREQ(k.edit->text, "1");
    k.displayMode = 0;
    appFlags = 0;
    cell = 76;
    k.refresh();
    EXPECT_STREQ(k.edit->text, "64");  // shown less 12
}

TEST_F(Knobs, DoubleClickReturnsToTheCentre) {
    k.setParamId(265);
    EXPECT_TRUE(k.flags & kWidgetResetOnDouble);
    const WemPoint p = around(60);
    k.handleInput(press(p.x, p.y));
    k.handleInput(release(p.x, p.y));
    k.handleInput(press(p.x, p.y, kArgDoubleClick));
    EXPECT_EQ(cell, (int)k.centre);
}

TEST_F(Knobs, DisabledKnobIgnoresPresses) {
    k.flags |= kWidgetDisabled;
    const WemPoint p = around(60);
    EXPECT_EQ(k.handleInput(press(p.x, p.y)), 0);
    EXPECT_EQ(k.dragging, 0);
}

TEST_F(Knobs, DrawsFaceOverlayAndValueField) {
    CwemUIVolume v;
    const int pics[2] = {143, 144};
    v.createFromTextures(pics, 2);
    ASSERT_NE(v.overlay, nullptr);
    EXPECT_EQ(v.overlay->parent, v.sprite);
    appFlags = kViewValueFields;
    v.draw();
    EXPECT_EQ(only(recorded(), eDL_BEGIN).size(), 3u);  // face, overlay, one digit
    discard();
    v.flags |= kWidgetAltFace;
    v.draw();
    EXPECT_EQ(only(recorded(), eDL_BEGIN).size(), 2u);
    CwemUIVolume g;
    g.createWithGlyphEdit();
    EXPECT_EQ(g.edit->glyphFont->glyphSet, 3);
    EXPECT_EQ(g.edit->sprite->y, 35.0f);
}

class ScrollThumbs : public WidgetScreen {};

TEST_F(ScrollThumbs, ArrowsStepByTenAndNothingIsSent) {
    CwemUISlider2 s;
    const int pics[2] = {150, 187};
    s.createFromTextures(pics);
    EXPECT_EQ(s.thumb->x, 50.0f);
    wemSpriteSetPos(s.sprite, 100, 100);
    s.thumb->width = s.thumb->height = 10;
    int32_t cell = 0;
    s.bindCell(nullptr);
    (void)cell;
    s.setValue(0);
    s.refresh();
    const WemPoint t = wemSpriteAbsPos(s.thumb);
    EXPECT_EQ(s.handleInput(press(t.x, t.y)), 0);  // taken, not yet used
    EXPECT_EQ(s.dragging, 1);
    EXPECT_EQ(s.handleInput(release(t.x, t.y)), 1);
    EXPECT_TRUE(s.flags & kWidgetReleased);
    // The release has set kWidgetReleased, unlike on a fader, yet the arrow keys still move this
    // thumb.
    s.handleInput(key(kEvArrowUp));
    EXPECT_EQ(s.value, 10);
    s.handleInput(key(kEvArrowLeft));
    s.handleInput(key(kEvArrowLeft));
    EXPECT_EQ(s.value, -10);
    // Value -10 around a centre of 0 gives +5: lower values push the thumb down, since screen y
    // grows downward.
    EXPECT_EQ(s.thumbY, 5.0f);  // -(value - centre) / 2
    for (int i = 0; i < 10; ++i) s.handleInput(key(kEvArrowDown));
    // Ten steps down from -10 would reach -110; the minimum stops them.
    EXPECT_EQ(s.value, -63);
    EXPECT_TRUE(sent().empty());
    s.draw();
    EXPECT_EQ(only(recorded(), eDL_BEGIN).size(), 1u);  // the track is hidden
}

}  // namespace

namespace {

TEST_F(Faders, ThumbHeldStillKeepsItsValue) {
    f.paramId = 20;
    f.handleInput(press(200, 266));  // on the track: the thumb comes to the pointer
    f.handleInput(release(200, 266));
    const int value = cell;
    const WemPoint t = wemSpriteAbsPos(f.thumb);
    f.thumb->width = f.thumb->height = 10;
    // Going from offset to value cuts the fraction: value 0 puts the thumb at 1, but (1 - 35) x
    // -1.814 - 63 is -1.3, read as -1. A press that worked out the value anew could shift it
    // without any movement.
    for (int i = 0; i < 3; ++i) {
        f.handleInput(press(t.x, t.y));
        f.handleInput(release(t.x, t.y));
    }
    EXPECT_EQ(cell, value);
    sent();
    f.handleInput(press(t.x, t.y));
    f.handleInput(move(t.x, t.y + 5));
    EXPECT_LT(cell, value);
}

}  // namespace

namespace {

TEST_F(Knobs, PressOutsideEndsTheDragAndIsUsed) {
    const WemPoint p = around(100);
    k.handleInput(press(p.x, p.y));
    k.handleInput(release(p.x, p.y));
    // No control key is held, so a press elsewhere ends the capture and is itself used up.
    EXPECT_EQ(k.handleInput(press(900, 700)), 1);
    EXPECT_EQ(k.dragging, 0);
    EXPECT_TRUE(k.flags & kWidgetReleased);
    EXPECT_EQ(k.handleInput(key(kEvArrowRight)), 0);  // no longer held: keys pass by
}

}  // namespace
