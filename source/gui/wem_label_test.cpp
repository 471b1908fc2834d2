/*
 * Tests the tone label, the plates and the balloon by reading their fields and by counting the
 * display list records that drawing leaves behind. Labels covers the two simple widgets, and
 * Balloons builds a balloon bound to a cell before each test. Where one test draws twice, discard
 * empties the recording in between so that the second count starts from nothing.
 */
#include "wem_label.h"

#include "gui_test_support.h"

using namespace guitest;

namespace {

class Labels : public WidgetScreen {};

TEST_F(Labels, ToneLabelPrintsItsNumberAndToggles) {
    CwemUIToneLabel t;
    t.create(0);
    t.create(5);  // once only
    EXPECT_EQ(t.toneNumber, 0);
    EXPECT_EQ(t.sprite->width, 60.0f);
    EXPECT_EQ(t.sprite->x, -377.0f);
    // Moved to a known spot inside the window, so that the presses at 200, 200 land on its centre.
    wemSpriteSetPos(t.sprite, 200, 200);
    EXPECT_EQ(t.handleInput(press(200, 200)), 1);
    EXPECT_EQ(t.selected, 1);
    t.handleInput(release(200, 200));
    EXPECT_EQ(t.handleInput(press(200, 200)), 1);
    EXPECT_EQ(t.selected, 0);  // two clicks: unselected
    EXPECT_EQ(t.handleInput(press(10, 10)), 0);
    t.draw();
    const auto n = recorded();
    EXPECT_EQ(only(n, eDL_BEGIN).size(), 5u);  // "TONE1", no picture of its own
    const auto c = only(n, eDL_COLOR);
    EXPECT_EQ(c.back().data[0], 0);  // black while unselected
    EXPECT_EQ(only(n, eDL_TRANSLATE)[0].i(0), 200 - 33);
    EXPECT_EQ(t.font->textWidth("TONE%d", 1), t.font->textWidth("TONE1"));
}

TEST_F(Labels, Plates) {
    CwemUIBg black;
    black.createDefault();
    EXPECT_EQ(black.sprite->width, 10.0f);
    EXPECT_EQ(black.sprite->tintR, 0.0f);
    // createDefault blackens the three colour tints and leaves alpha alone, so the plate stays
    // opaque.
    EXPECT_EQ(black.sprite->tintA, 1.0f);
    CwemUIBg picture;
    picture.createFromTexture(pic(60));
    EXPECT_EQ(picture.sprite->texture, pic(60));
    EXPECT_EQ(picture.sprite->width, 46.0f);
    EXPECT_EQ(picture.sprite->x, 50.0f);
    EXPECT_EQ(picture.sprite->y, 116.0f);
    // A plate takes no input, even for a press right on it.
    EXPECT_EQ(picture.handleInput(press(50, 116)), 0);
    black.draw();
    EXPECT_EQ(only(recorded(), eDL_DISABLE).size(), 1u);  // drawn untextured
    discard();
    picture.draw();
    EXPECT_TRUE(only(recorded(), eDL_DISABLE).empty());
    EXPECT_EQ(only(recorded(), eDL_BEGIN).size(), 1u);
}

class Balloons : public WidgetScreen {
protected:
    // The cell holds 9 while the balloon's own value starts at 0, so a test can tell whether the
    // cell was read. The window size feeds the second round of place.
    void SetUp() override {
        WidgetScreen::SetUp();
        b.createDefault();
        b.bindCell(&cell);
        screen.input.width = 1011;
        screen.input.height = 837;
    }
    CwemUIBalloon b;
    int32_t cell = 9;
};

TEST_F(Balloons, PartsAndForms) {
    EXPECT_EQ(b.sprite->texture, pic(170));
    EXPECT_EQ(b.body->texture, pic(166));
    EXPECT_EQ(b.shadow->parent, b.body);
    EXPECT_EQ(b.shadow->tintR, 0.0f);
    EXPECT_EQ(b.leftCap->x, -44.0f);
    EXPECT_STREQ(b.nameEdit->text, "TEST");
    EXPECT_EQ(b.valueEdit->font->size, 18);
    EXPECT_EQ(b.nameEdit->glyphFont->spacing, -2);
    b.setWide(1);
    EXPECT_EQ(b.sprite->texture, pic(169));
    EXPECT_EQ(b.arrow->texture, pic(167));
    EXPECT_EQ(b.body->texture, pic(195));
    EXPECT_EQ(b.body->width, pic(195)->imageWidth);
    EXPECT_EQ(b.body->scaleX, 4.0f);
    EXPECT_EQ(b.valueEdit->sprite->y, -10.0f);
    b.setWide(0);
    EXPECT_EQ(b.body->scaleX, 1.0f);
    EXPECT_EQ(b.valueEdit->sprite->y, 0.0f);
    // Thirteen characters is the first length over the limit of 12; the next name sits exactly on
    // it.
    b.setText("THIRTEEN CHAR");
    EXPECT_EQ(b.nameEdit->glyphFont->size, 8);
    b.setText("TWELVE CHARS");
    EXPECT_EQ(b.nameEdit->glyphFont->advance, 10);
    EXPECT_STREQ(b.nameEdit->text, "TWELVE CHARS");
}

// In the second case the body would stand at y 110 - 28 = 82, over the panel's top at 100, so the
// first three candidates fail and 138 is taken. In the third, x 380 + 20 = 400 meets the right
// edge at 400, and candidate 2 moves the body to 360.
TEST_F(Balloons, PlacementKeepsTheBodyInsideThePanel) {
    struct {
        float x, y;
        float left, top, width, height;
        int candidate;
        float arrowAngle;
    } cases[] = {
        {200, 300, 100, 100, 300, 400, 0, 0},    // room above
        {200, 110, 100, 100, 300, 200, 3, 180},  // near the panel's top: below
        {380, 300, 100, 250, 300, 200, 2, 0},    // near its right edge: above left
        {200, 100, 0, 0, 0, 0, 3, 180},          // no room in the panel: the window's margins
        {10, 10, 0, 0, 0, 0, 0, 0},              // no room anywhere: the first
    };
    for (auto& c : cases) {
        wemSpriteSetPos(b.sprite, c.x, c.y);
        b.place(screen.input, c.left, c.top, c.width, c.height);
        EXPECT_EQ(b.candidate, c.candidate) << c.x << "," << c.y;
        EXPECT_EQ(b.arrow->angle, c.arrowAngle) << c.x << "," << c.y;
        // For the last case this also shows that the body was put back to the first candidate
        // after the failed trials.
        EXPECT_EQ(b.body->x, kBalloonCandidates[c.candidate].narrowX);
    }
    // Read from the bound cell by the refresh at the end of place.
    EXPECT_EQ(b.value, 9);
    b.setWide(1);
    wemSpriteSetPos(b.sprite, 500, 400);
    b.place(screen.input, 0, 0, 1011, 837);
    EXPECT_EQ(b.body->x, kBalloonCandidates[0].wideX);
}

TEST_F(Balloons, DrawsTheFormsParts) {
    wemSpriteSetPos(b.sprite, 300, 300);
    b.valueEdit->setText("64");
    b.draw();
    // Anchor, shadow, arrow and body, then the value's two digits.
    EXPECT_EQ(only(recorded(), eDL_BEGIN).size(), 6u);
    // The narrow form leaves out the name, which would be recorded as bitmaps.
    EXPECT_TRUE(only(recorded(), eDL_BITMAP).empty());
    discard();
    b.setWide(1);
    b.setText("CUTOFF");
    b.draw();
    const auto n = recorded();
    // Seven is the anchor, arrow, body, two caps and the two digits of the value.
    EXPECT_EQ(only(n, eDL_BEGIN).size(), 7u);   // no shadow, two caps
    // One bitmap for each letter of CUTOFF.
    EXPECT_EQ(only(n, eDL_BITMAP).size(), 6u);  // the name in the fixed font
}

}  // namespace
