/*
 * Checks the right panel from both ends of its parameter cells. Some tests write a cell and call
 * update, then look at the widgets; others press and turn the widgets, then read the cell and the
 * parameter messages that were queued. The fixture builds a new panel for each test, and the
 * drawing test compares the colour at chosen points with the colour of the picture expected there.
 */
#include "synth_fr_right.h"

#include "testing/synth_panels_testing.h"

#include "wem_button.h"
#include "wem_slider.h"

namespace {

using dispatch_testing::parameter;

class RightPanel : public panels_testing::Panels {
protected:
    void SetUp() override {
        Panels::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // looked for here before the panel is made.
        if (HasFatalFailure()) return;
        right = make<CwemFrRight>(10);
        // The tests index the widgets without a check, so a wrong count must end the test here.
        ASSERT_EQ(right->widgetCount, kRightWidgetCount);
    }
    CwemUIObjBase* w(int i) { return right->widgets[i]; }
    CwemFrRight* right = nullptr;
};

TEST_F(RightPanel, BuildsItsWidgetsAndPictures) {
    const WemPoint c = wemSpriteAbsPos(right->sprite);
    // A sprite's position is its centre; taking off half the size gives the top left corner that
    // build asked for.
    EXPECT_FLOAT_EQ(c.x - right->sprite->width / 2, 949);
    EXPECT_FLOAT_EQ(c.y - right->sprite->height / 2, 112);
    EXPECT_TRUE(right->flags & kFrameRedraw);
    struct {
        int kind, paramId;
        float x, y;
        int32_t* cell;
    } const rows[] = {
        {kWidgetButton, 253, 0, -210, &paramImageCurrent.cells[kCellEffectsSw]},
        {kWidgetKnob, 237, 0, -304, &paramImageCurrent.cells[kCellPatchLevel]},
    };
    for (int i = 0; i < kRightWidgetCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(w(i)->kind, rows[i].kind);
        EXPECT_EQ(w(i)->paramId, rows[i].paramId);
        EXPECT_EQ(w(i)->owner, right);
        EXPECT_EQ(w(i)->sprite->parent, right->sprite);
        EXPECT_FLOAT_EQ(w(i)->sprite->x, rows[i].x);
        EXPECT_FLOAT_EQ(w(i)->sprite->y, rows[i].y);
        EXPECT_EQ(w(i)->getCell(), rows[i].cell);
        EXPECT_TRUE(w(i)->flags & kWidgetNotify);
    }
    // With its cell at 0 the switch shows the first of its four faces.
    EXPECT_EQ(w(kRightEffectsSw)->sprite->texture, pic(277));
    const struct {
        int picture;
        float x, y, angle;
    } extras[2] = {{279, 0, -222, 0}, {177, -1, -185, -90}};
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(right->extras[i], nullptr);
        EXPECT_EQ(right->extras[i]->texture, pic(extras[i].picture));
        EXPECT_EQ(right->extras[i]->parent, right->sprite);
        EXPECT_FLOAT_EQ(right->extras[i]->x, extras[i].x);
        EXPECT_FLOAT_EQ(right->extras[i]->y, extras[i].y);
        EXPECT_FLOAT_EQ(right->extras[i]->angle, extras[i].angle);
    }
    // Built again (a re-open): nothing is made twice.
    CwemSprite* first = right->extras[0];
    // The second build finds widgets and extras in place, so the count and the sprite pointer must
    // stay the same.
    right->build();
    EXPECT_EQ(right->widgetCount, kRightWidgetCount);
    EXPECT_EQ(right->extras[0], first);
}

TEST_F(RightPanel, AValueFromTheInstrumentMovesTheWidgets) {
    paramImageCurrent.cells[kCellPatchLevel] = 100;
    paramImageCurrent.cells[kCellEffectsSw] = 1;
    right->update();
    auto* level = static_cast<CwemUIVolume*>(w(kRightPatchLevel));
    EXPECT_EQ(level->value, 100);
    EXPECT_FLOAT_EQ(level->sprite->angle, level->startAngle + 100 * level->degreesPerStep);
    // A cell of 1 picks the third face, 275, where 0 gave 277.
    EXPECT_EQ(w(kRightEffectsSw)->sprite->texture, pic(275));
    // Refreshing from a cell must not queue the value again, or each value that came in would be
    // sent back.
    EXPECT_TRUE(params().empty());
}

TEST_F(RightPanel, TheWidgetsSendTheirChanges) {
    click(right, w(kRightEffectsSw));
    EXPECT_EQ(paramImageCurrent.cells[kCellEffectsSw], 1);
    const WemPoint c = centre(w(kRightPatchLevel));
    // The drag starts 15 to the right of the knob's centre and ends 16 above it, so it is the
    // angle around the centre that sets the value.
    right->offerInput(press(c.x + 15, c.y));  // a quarter turn from the bottom
    right->offerInput(move(c.x, c.y - 15));   // the first move takes the press angle
    right->offerInput(move(c.x, c.y - 16));   // up: the middle of the sweep
    right->offerInput(release(c.x, c.y - 16));
    const auto p = params();
    // One message comes from the switch and at least one from the knob; the moves may queue more,
    // so only the last knob value is compared with the cell.
    ASSERT_GE(p.size(), 2u);
    EXPECT_EQ(p[0].category, kCatCommon);
    EXPECT_EQ(p[0].paramId, 253);
    EXPECT_EQ(p[0].value, 1);
    for (size_t i = 1; i < p.size(); ++i) {
        EXPECT_EQ(p[i].category, kCatCommon);
        EXPECT_EQ(p[i].paramId, 237);
    }
    EXPECT_NEAR(p.back().value, 63, 1);
    EXPECT_EQ(p.back().value, paramImageCurrent.cells[kCellPatchLevel]);
}

TEST_F(RightPanel, OnTheEffectPageOnlyTheWidgetsDraw) {
    // A point of the first extra picture beside the switch, which covers its middle.
    const int x = 949 + 31 + 22, y = 112 + 361 - 222;
    EXPECT_EQ(drawnAt(right, x, y), colourOf(279));
    EXPECT_EQ(drawnAt(right, 949 + 31, 112 + 361 - 210), colourOf(277));
    right->rightFlags |= kRightEffectPage;
    // With the extras left out the bare plate shows at this point, while the switch is still drawn
    // at its own place.
    EXPECT_EQ(drawnAt(right, x, y), colourOf(kPicRightPlate));
    EXPECT_EQ(drawnAt(right, 949 + 31, 112 + 361 - 210), colourOf(277));
    // The screen hides the switch there: a hidden switch takes no press.
    w(kRightEffectsSw)->sprite->visible = 0;
    const WemPoint c = centre(w(kRightEffectsSw));
    EXPECT_EQ(right->offerInput(press(c.x, c.y)), 0);
    wemObjDispatch(release(c.x, c.y));
    EXPECT_EQ(paramImageCurrent.cells[kCellEffectsSw], 0);
    EXPECT_TRUE(params().empty());
    right->init();
    EXPECT_EQ(right->rightFlags, 0u);
}

TEST_F(RightPanel, PatchLevelReachesTheInstrument) {
    connect();
    paramImageCurrent.cells[kCellPatchLevel] = 90;
    right->update();
    const WemPoint c = centre(w(kRightPatchLevel));
    right->offerInput(press(c.x, c.y));
    // One arrow step on the pressed knob takes 90 to 91, the value the instrument must then
    // receive.
    right->offerInput(screen.foldEvent(kEvArrowUp, 1, 0));
    wemObjClear();
    settle();
    EXPECT_EQ(synthDrainParams(), 0);
    EXPECT_EQ(received(), parameter(237, kCatCommon, 91));
}

}  // namespace
