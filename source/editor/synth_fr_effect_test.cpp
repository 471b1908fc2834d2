/*
 * Drives the effect page through the parameter cells and reads the result back from its widgets.
 * The fixture opens one frame; set writes a cell and runs update, and the tests then look at which
 * sprites are visible, how they are tinted and what the knob texts say. Visibility is compared as
 * a bit mask with one bit per widget index, so a whole page state is a single number. The last
 * test goes the other way, from mouse input to the cells and the queued changes. Tests that go
 * through several states either clear the image between cases or build on the state left before.
 */
#include "synth_fr_effect.h"

#include "panels_test_support.h"
#include "wem_button.h"
#include "wem_slider.h"

using namespace paneltest;

namespace {

class Effects : public Panels {
protected:
    // The base set-up has to run first, since open needs the environment that Panels prepares.
    void SetUp() override {
        Panels::SetUp();
        open(fx, kEffectFrameKind, false);
    }
    void set(int c, int v) {
        cell(c) = v;
        fx.update();
    }
    // Reads the sprite's own flag, so a widget counts as visible whatever its parents' state is.
    int visible(int w) { return fx.widgets[w]->sprite->visible; }
    // Bit n: wn shown.
    uint64_t shown() {
        // 45 widgets need more than 32 bits, hence the 64-bit mask here and the 1ull in the
        // shifts; a plain int 1 could not be shifted to bit 44.
        uint64_t m = 0;
        for (int i = 0; i < fx.widgetCount; ++i)
            if (visible(i)) m |= 1ull << i;
        return m;
    }
    // Both ends are included: range(7, 10) sets bits 7, 8, 9 and 10, which is 0x780, and range(30,
    // 30) sets one bit.
    static uint64_t range(int from, int to) {
        uint64_t m = 0;
        for (int i = from; i <= to; ++i) m |= 1ull << i;
        return m;
    }
    // The cast is unchecked, so w has to be the index of a knob; 0 to 6 are switches and
    // selectors.
    CwemUIVolume* knob(int w) { return static_cast<CwemUIVolume*>(fx.widgets[w]); }
    const char* text(int w) { return knob(w)->edit->text; }
    CwemFrEffect fx;
};

TEST_F(Effects, BuildPlacesAndBindsEveryWidget) {
    ASSERT_EQ(fx.widgetCount, kEffectWidgetCount);
    EXPECT_EQ(fx.sprite->texture, pic(341));
    EXPECT_EQ(fx.sprite->x, 178 + 350);
    EXPECT_EQ(fx.sprite->y, 202 + 240);
    EXPECT_EQ(fx.distLabel, 2);
    EXPECT_EQ(fx.flangerLabel, 4);
    EXPECT_EQ(fx.extra(9)->texture, pic(342));
    EXPECT_EQ(fx.extra(9)->x, 318);
    // A sample of the widgets, with at least one from each group. Rows 43 and 44 share parameter
    // and position but are bound to neighbouring cells, so the two note knobs lie on top of each
    // other and visibility has to choose between them.
    struct {
        int w, param, cell;
        float x, y;
    } cases[] = {
        {0, 255, kCellLowBoost, 317, -145},
        {1, 387, kCellReverbSw, 141, -101},
        {3, 309, kCellDistType, -335, -102},
        {5, 365, kCellDelayType, -17, -102},
        {6, 253, kCellEffectsSw, -300, -215},
        {7, 451, 174, -259, -112},
        {18, 454, 185, -259, 120},
        {20, 456, 188, -100, -36},
        {30, 458, 198, -100, 120},
        {33, 461, 202, 59, 40},
        {38, 462, 207, 59, 120},
        {39, 463, 211, 218, -112},
        {42, 466, 214, 218, 120},
        {43, 368, kCellDelaySync + 1, 59, -112},
        {44, 368, kCellDelaySync + 2, 59, -112},
    };
    for (auto& c : cases) {
        CwemUIObjBase* w = fx.widgets[c.w];
        EXPECT_EQ(w->getParamId(), c.param) << c.w;
        EXPECT_EQ(w->getCell(), &image.cells[c.cell]) << c.w;
        EXPECT_EQ(w->sprite->x, c.x) << c.w;
        EXPECT_EQ(w->sprite->y, c.y) << c.w;
        EXPECT_EQ(w->commandId, c.w);
        // The command id equals the index, but without the command flag.
        EXPECT_FALSE(w->flags & kWidgetCommand);
    }
    EXPECT_EQ(static_cast<CwemUIGroupButton*>(fx.widgets[5])->count, 2);
    EXPECT_EQ(static_cast<CwemUIGroupButton*>(fx.widgets[4])->count, 3);
    EXPECT_EQ(knob(8)->sprite->texture, pic(190));
    EXPECT_EQ(knob(40)->overlay->texture, pic(189));
    // Knob settings of the build.
    struct {
        int w;
        float minimum, maximum, centre, perStep;
    } knobs[] = {{8, 0, 5, 2.5f, 60},
                 {12, 0, 5, 2.5f, 60},
                 {27, 0, 24, 12, 12.5f},
                 {28, 0, 50, 25, 6},
                 {33, -36, 0, -18, 300.0f / 36},
                 {37, -36, 0, -18, 300.0f / 36},
                 {41, 0, 127, 63.5f, 300.0f / 127},
                 {40, 0, 2, 1, 120}};
    // The centre is the middle of the range and most knobs spread 300 degrees over it: 300 / 5
    // gives 60 and 300 / 24 gives 12.5. Knob 40 differs, with two steps of 120 degrees from a
    // start angle of 60.
    for (auto& k : knobs) {
        EXPECT_EQ(knob(k.w)->minimum, k.minimum) << k.w;
        EXPECT_EQ(knob(k.w)->maximum, k.maximum) << k.w;
        EXPECT_EQ(knob(k.w)->centre, k.centre) << k.w;
        // 300 / 36 and 300 / 127 have no exact float value, so this one comparison allows for
        // rounding while the others are exact.
        EXPECT_FLOAT_EQ(knob(k.w)->degreesPerStep, k.perStep) << k.w;
    }
    EXPECT_EQ(knob(40)->startAngle, 60);
    EXPECT_EQ(knob(40)->edit->editable, 0);
    EXPECT_EQ(knob(8)->edit->sprite->width, 50);
    EXPECT_EQ(knob(27)->displayMode, 0);
    EXPECT_EQ(knob(27)->edit->plusSign, 1);
    EXPECT_EQ(knob(41)->displayMode, 1);
    EXPECT_FALSE(knob(41)->flags & kWidget100Step);
    EXPECT_EQ(knob(43)->edit->sprite->width, 30);
    EXPECT_EQ(knob(44)->sprite->texture, nullptr);
}

TEST_F(Effects, SectionsFollowTheirSelectors) {
    // Widgets 0 to 6 stay in every mask of this test; 7 to 10, 19 to 22 and 31 to 34 are the type
    // 1 knobs of distortion, flanger and delay, and 39 to 42 belong to the reverb.
    const uint64_t base = range(0, 10) | range(19, 22) | range(31, 34) | range(39, 42);
    EXPECT_EQ(shown(), base);
    // Types 0 dim the type-1 knobs and the labels.
    EXPECT_EQ(knob(7)->sprite->tintR, 0.5f);
    EXPECT_EQ(fx.extra(2)->tintR, 0.5f);
    EXPECT_EQ(fx.extra(4)->tintR, 0.5f);
    EXPECT_EQ(fx.extra(7)->tintR, 0.5f);
    EXPECT_EQ(fx.extra(8)->tintR, 0.5f);
    EXPECT_EQ(knob(39)->sprite->tintR, 0.5f);
    // Each row changes one selector, so the mask differs from base in that section alone.
    // Distortion 9 is out of range and gives the type 1 page. Flanger type 3 shows 27, 28 and 30
    // but not 29, which is why its mask is put together from two ranges.
    struct {
        int cell, value;
        uint64_t shown;
        int distLabel, flangerLabel;
    } cases[] = {
        {kCellDistType, 1, base, 2, 4},
        {kCellDistType, 2, (base & ~range(7, 10)) | range(11, 14), 2, 4},
        {kCellDistType, 3, (base & ~range(7, 10)) | range(15, 18), 3, 4},
        {kCellDistType, 9, base, 2, 4},
        {kCellFlangerType, 2, (base & ~range(19, 22)) | range(23, 26), 2, 5},
        {kCellFlangerType, 3, (base & ~range(19, 22)) | range(27, 28) | range(30, 30), 2, 6},
        {kCellDelayType, 2, (base & ~range(31, 34)) | range(35, 38), 2, 4},
    };
    for (auto& c : cases) {
        // Clearing the image first makes each row independent of the selector that the row before
        // it set.
        memset(&image, 0, sizeof image);
        set(c.cell, c.value);
        EXPECT_EQ(shown(), c.shown) << c.cell << " " << c.value;
        EXPECT_EQ(fx.distLabel, c.distLabel);
        EXPECT_EQ(fx.flangerLabel, c.flangerLabel);
    }
    memset(&image, 0, sizeof image);
    set(kCellDistType, 3);
    EXPECT_EQ(fx.extra(3)->tintR, 1.0f);
    // Knob 7 is hidden while type 3 is selected, yet its tint is back to full: brightness follows
    // whether the section is on, not which of its knobs show.
    EXPECT_EQ(knob(7)->sprite->tintR, 1.0f);
    set(kCellReverbSw, 1);
    EXPECT_EQ(fx.extra(8)->tintR, 1.0f);
    EXPECT_EQ(knob(42)->sprite->tintR, 1.0f);
}

TEST_F(Effects, TempoSyncSwapsTheDelayTime) {
    // With sync off the delay shows its time knob, 31 or 35 by type; with sync on a note knob, 43
    // or 44, takes the place. Type 0 behaves like type 1 in both states.
    struct {
        int sync, type;
        int w31, w35, w43, w44;
    } cases[] = {{0, 1, 1, 0, 0, 0}, {0, 2, 0, 1, 0, 0}, {1, 1, 0, 0, 1, 0},
                 {1, 2, 0, 0, 0, 1}, {1, 0, 0, 0, 1, 0}, {0, 0, 1, 0, 0, 0}};
    for (auto& c : cases) {
        // Written straight to the cell because the set on the next line runs the one update that
        // both values need.
        cell(kCellTempoSync) = c.sync;
        set(kCellDelayType, c.type);
        EXPECT_EQ(visible(31), c.w31) << c.sync << c.type;
        EXPECT_EQ(visible(35), c.w35) << c.sync << c.type;
        EXPECT_EQ(visible(43), c.w43) << c.sync << c.type;
        EXPECT_EQ(visible(44), c.w44) << c.sync << c.type;
    }
    // Delay off dims the note knob too, and on brightens it again.
    EXPECT_EQ(knob(43)->sprite->tintR, 0.5f);
    set(kCellDelayType, 1);
    // The last row left sync off, so knob 43 is hidden here and its tint is kept up to date all
    // the same.
    EXPECT_EQ(knob(43)->sprite->tintR, 1.0f);
}

TEST_F(Effects, Texts) {
    const char* reverbs[3] = {" ROOM ", " PLATE", " HALL "};
    // The reverb cell counts from 0, as do the type knobs below, whose text adds one: cell value 0
    // reads "TYPE 1" and 4 reads "TYPE 5".
    for (int v = 0; v < 3; ++v) {
        set(kEffectControls[3].base + 4 + 1, v);
        EXPECT_STREQ(text(40), reverbs[v]);
    }
    set(174 + 1, 0);
    EXPECT_STREQ(text(8), "TYPE 1");
    set(178 + 1, 4);
    EXPECT_STREQ(text(12), "TYPE 5");
    struct {
        int value;
        const char* text;
    } notes[] = {{0, "1/32"}, {6, "1/4"}, {12, "1"}, {15, "2"}};
    for (auto& n : notes) {
        set(kCellDelaySync + 1, n.value);
        EXPECT_STREQ(text(43), n.text) << n.value;
    }
    // A value outside the names leaves the text as it was.
    for (int v : {3, -1, 1000}) {
        // The value goes into the knob itself and effectTexts is called directly; an update would
        // refresh the knob from its cell and lose it.
        knob(40)->value = v;
        // The note names cover 0 to 15, so 3 would be a valid note; adding 16 makes it 19 and 1000
        // becomes 1016, while -1 is already outside.
        knob(43)->value = v < 0 ? v : v + 16;
        fx.effectTexts();
        EXPECT_STREQ(text(40), " HALL ") << v;
        EXPECT_STREQ(text(43), "2") << v;
    }
    cell(kCellTempoSync) = 1;
    set(kCellDelayType, 1);
    set(kCellDelaySync + 1, 6);
    EXPECT_EQ(visible(43), 1);
    EXPECT_STREQ(text(43), "1/4");
    EXPECT_TRUE(fx.flags & kFrameRedraw);
}

TEST_F(Effects, FindWidget) {
    struct {
        int dist, flanger, delay, sync;
        int id, widget;  // -1: none
    } cases[] = {
        {1, 1, 1, 0, 451, 7},  {2, 1, 1, 0, 452, 12}, {3, 1, 1, 0, 454, 18}, {0, 1, 1, 0, 453, 9},
        {9, 1, 1, 0, 452, 8},  {-4, 1, 1, 0, 452, 8}, {1, 2, 1, 0, 455, 23}, {1, 3, 1, 0, 458, 30},
        {1, 7, 1, 0, 456, 20}, {1, 1, 2, 0, 459, 35}, {1, 1, 2, 1, 459, 44}, {1, 1, 1, 1, 459, 31},
        {1, 1, 2, 1, 460, 36}, {1, 1, 2, 1, 462, 38}, {1, 1, 0, 0, 368, 43}, {1, 1, 1, 0, 368, 43},
        {1, 1, 2, 0, 368, 44}, {1, 1, 5, 1, 459, 31}, {1, 1, 1, 0, 255, 0},  {1, 1, 1, 0, 466, 42},
        {1, 1, 1, 0, 999, -1},
    };
    // No update runs in this loop, so the answer has to come from the cells and not from what is
    // visible. Distortion 0, 9 and -4 all resolve to the type 1 knobs. Parameter 368 gives knob 44
    // for delay type 2 and 43 otherwise, with sync off too, and an id that no widget has gives
    // null.
    for (auto& c : cases) {
        cell(kCellDistType) = c.dist;
        cell(kCellFlangerType) = c.flanger;
        cell(kCellDelayType) = c.delay;
        cell(kCellTempoSync) = c.sync;
        CwemUIObjBase* w = fx.effectFindWidget(c.id);
        EXPECT_EQ(w, c.widget < 0 ? nullptr : fx.widgets[c.widget])
            << c.id << " " << c.dist << c.delay;
    }
}

TEST_F(Effects, KnobsAndSelectorsPushTheirChange) {
    set(kCellFlangerType, 1);
    const WemPoint c = at(knob(19));
    // The points run from left of the centre over the upper left to above it, a clockwise quarter
    // turn, as y grows downwards.
    turn(fx, {{c.x - 15, c.y}, {c.x - 15, c.y - 15}, {c.x, c.y - 15}});
    auto out = sent();
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back().category, kCatFlanger);
    EXPECT_EQ(out.back().paramId, 455);
    // A drag may queue several values, so only the last one is compared with the cell.
    EXPECT_EQ(out.back().value, cell(183 + 4 + 0));
    // A type selector: the first distortion button.
    auto* g = static_cast<CwemUIGroupButton*>(fx.widgets[3]);
    // Buttons count from 0 and the cell from 1: pressing button 0 stores and sends 1.
    click(fx, wemSpriteAbsPos(g->buttons[0]));
    out = sent();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].paramId, 309);
    EXPECT_EQ(out[0].value, 1);
    EXPECT_EQ(cell(kCellDistType), 1);
    // A hidden knob takes no input.
    fx.update();
    // The click left the distortion at type 1, so knob 7 is shown and knob 11, of type 2, is
    // hidden.
    const WemPoint h = at(knob(11));
    moveTo(fx, h.x - 15, h.y);
    EXPECT_EQ(fx.handleInput(fold(kEvLeftButton, kArgPress)), 1);  // w7 at the same place
    EXPECT_EQ(knob(11)->dragging, 0);
    EXPECT_EQ(knob(7)->dragging, 1);
}

}  // namespace
