/*
 * Exercises the base panel through a small derived class that counts calls. The fixture gives it a
 * sprite and an input record of its own, so a test sets plate size, scroll and flags directly and
 * then calls place(), offerInput() or draw(). Results are read from the clip fields, the flags,
 * the counters and the recorded display list. Drawing tests call place() first, because a new
 * panel has an empty clip rectangle and would paint nothing.
 */
#include "wem_frame.h"

#include "gui_test_support.h"
#include "wem_widget.h"

using namespace guitest;

namespace {

// Stands in for a real panel: result is what handleInput() answers, and drawChildren() records no
// drawing of its own, so recorded primitives belong to the plate.
class TestFrame : public CwemFrame {
public:
    int handleInput(InputState) override {
        ++inputs;
        return result;
    }
    void drawChildren() override { ++draws; }
    void setMode(int) override {}
    int result = 1;
    int inputs = 0;
    int draws = 0;
};

class Frames : public Screen {
protected:
    void SetUp() override {
        Screen::SetUp();
        rec.width = 1011;
        rec.height = 837;
        frame.sprite = wemSpriteNew(-1);
        // The panel keeps the address, so later changes to rec in a test reach it without another
        // call.
        frame.screenInput = &rec;
    }
    // x and y are the plate's centre, from which place() and getRect() subtract half the size.
    void plate(float w, float h, float x, float y) {
        frame.sprite->width = w;
        frame.sprite->height = h;
        wemSpriteSetPos(frame.sprite, x, y);
    }
    InputState at(float x, float y) {
        InputState in = {};
        in.id = kEvLeftButton;
        in.arg = kArgPress;
        // The whole record is copied first; the pointer position must be written after it or it
        // would be overwritten.
        in.rec = rec;
        in.rec.x = x;
        in.rec.y = y;
        return in;
    }
    // Declared before the panel that points to it, so it is destroyed after it.
    WemInputRecord rec = {};
    TestFrame frame;
};

// Each row gives size, centre, scroll and flags, then the expected clip. In the scrolled row the
// left edge is 500 - 50 - 30 = 420 and the top 500 - 50 + 40 = 490; fixing the horizontal
// direction brings the left edge back to 450. Off to the left, 100 - 250 is negative and the width
// stops at 0.
TEST_F(Frames, ClipRectangle) {
    struct {
        float w, h, x, y;
        int scrollX, scrollY;
        unsigned flags;
        WemRect clip;
    } cases[] = {
        {300, 200, 100, 300, 0, 0, 0, {0, 200, 250, 200}},
        {100, 100, 500, 100, 0, 0, 0, {450, 112, 100, 38}},  // under the top band
        {100, 100, 500, 100, 0, 0, kFrameFixedV, {450, 50, 100, 100}},
        {100, 100, 1000, 500, 0, 0, 0, {950, 450, 61, 100}},     // beyond the right edge
        {100, 100, 500, 500, -30, 40, 0, {420, 490, 100, 100}},  // scrolled
        {100, 100, 500, 500, -30, 40, kFrameFixedH, {450, 490, 100, 100}},
        {100, 100, 500, 500, 0, 0, 0, {450, 450, 100, 100}},
        {100, 100, 500, 30, 0, 0, 0, {450, 112, 100, 0}},  // wholly in the band
        {100, 100, -200, 500, 0, 0, 0, {0, 450, 0, 100}},  // off to the left
    };
    for (auto& c : cases) {
        plate(c.w, c.h, c.x, c.y);
        rec.scrollX = c.scrollX;
        rec.scrollY = c.scrollY;
        frame.flags = c.flags;
        // One panel serves all rows, since place() recomputes the four clip values from scratch.
        frame.place(rec);
        EXPECT_EQ(frame.clipX, c.clip.left) << c.x << "," << c.y;
        EXPECT_EQ(frame.clipY, c.clip.top) << c.x << "," << c.y;
        EXPECT_EQ(frame.clipW, c.clip.width) << c.x << "," << c.y;
        EXPECT_EQ(frame.clipH, c.clip.height) << c.x << "," << c.y;
    }
}

TEST_F(Frames, InputIsOfferedOverThePlateOnly) {
    plate(100, 100, 500, 500);
    EXPECT_EQ(frame.offerInput(at(100, 100)), 0);
    EXPECT_EQ(frame.inputs, 0);
    // A result other than 0 or 1 shows that the answer is passed through unchanged.
    frame.result = 2;
    EXPECT_EQ(frame.offerInput(at(500, 500)), 2);
    EXPECT_EQ(frame.flags & kFrameRedraw, 0u);  // only a result of exactly 1 redraws
    frame.result = 1;
    EXPECT_EQ(frame.offerInput(at(500, 500)), 1);
    EXPECT_EQ(frame.flags & kFrameRedraw, kFrameRedraw);
    frame.flags = kFrameHidden;
    EXPECT_EQ(frame.offerInput(at(500, 500)), 0);
    // The hidden panel was not asked: the count stays at the two earlier hits.
    EXPECT_EQ(frame.inputs, 2);
}

TEST_F(Frames, DrawOnlyWhenMarkedAndShown) {
    plate(100, 100, 500, 500);
    frame.place(rec);
    // No redraw mark yet, so nothing is painted although the clip is valid.
    frame.draw();
    EXPECT_EQ(frame.draws, 0);
    frame.flags = kFrameRedraw | kFrameHidden;
    frame.draw();
    EXPECT_EQ(frame.draws, 0);
    frame.flags = kFrameRedraw;
    frame.draw();
    EXPECT_EQ(frame.draws, 1);
    EXPECT_EQ(frame.flags, 0u);
    // With this flag the mark survives drawing, so two calls paint twice and the count goes from 1
    // to 3.
    frame.flags = kFrameRedraw | kFrameKeepRedrawing;
    frame.draw();
    frame.draw();
    EXPECT_EQ(frame.draws, 3);
    frame.flags = kFrameRedraw;
    // Set by hand after place(), since draw() does not recompute the clip.
    frame.clipW = 0;
    frame.draw();
    EXPECT_EQ(frame.draws, 3);
    EXPECT_EQ(frame.flags, 0u);  // cleared also when nothing was drawn
}

TEST_F(Frames, DrawSetsViewportProjectionAndScroll) {
    plate(100, 60, 500, 500);
    rec.scrollX = -7;
    rec.scrollY = 9;
    frame.place(rec);
    frame.flags = kFrameRedraw;
    frame.draw();
    const auto n = recorded();
    const auto vp = only(n, eDL_VIEWPORT);
    ASSERT_EQ(vp.size(), 1u);
    // Left is 500 - 50 - 7 = 443 and top 500 - 30 + 9 = 479, so the next line expects 837 - 479 -
    // 60 = 298.
    EXPECT_EQ(vp[0].i(0), 443);
    EXPECT_EQ(vp[0].i(1), 837 - 479 - 60);  // y counted from the bottom
    EXPECT_EQ(vp[0].i(4), 100);
    EXPECT_EQ(only(n, eDL_CLEAR).size(), 1u);
    const auto ortho = only(n, eDL_ORTHO);
    ASSERT_EQ(ortho.size(), 1u);
    EXPECT_EQ(ortho[0].f(0), 443.0f);
    EXPECT_EQ(ortho[0].f(2), 539.0f);  // bottom = y + height
    const auto mv = only(n, eDL_LOADMATRIX);
    ASSERT_EQ(mv.size(), 1u);
    // Elements 12 and 13 are the translation of a column-major matrix, so the plate moves by the
    // same scroll as its clip.
    EXPECT_EQ(mv[0].f(12), -7.0f);
    EXPECT_EQ(mv[0].f(13), 9.0f);
    // Otherwise the clear recorded by the first draw would be counted below.
    discard();
    frame.flags = kFrameRedraw | kFrameKeepBackground;
    frame.kind = kEffectFrameKind;
    frame.draw();
    EXPECT_EQ(only(recorded(), eDL_CLEAR).size(), 0u);
    EXPECT_EQ(only(recorded(), eDL_VIEWPORT).size(), 2u);  // the effect panel's extra one
}

TEST_F(Frames, PlateIsDrawnUnlessAsked) {
    const int pic = load(tga(4, 4, 32, [](int, int) { return 0xFF0000FFu; }));
    frame.sprite = wemSpriteNew(pic);
    wemSpriteSetPos(frame.sprite, 500, 500);
    // Needed after the sprite is replaced: the clip must come from the new plate's size.
    frame.place(rec);
    frame.flags = kFrameRedraw;
    frame.draw();
    EXPECT_EQ(only(recorded(), eDL_BEGIN).size(), 1u);
    discard();
    frame.flags = kFrameRedraw | kFrameNoPlate;
    frame.draw();
    EXPECT_EQ(only(recorded(), eDL_BEGIN).size(), 0u);
}

// Both widgets share an id to show that the search returns the first one added. They come from new
// because the panel takes them over; after release() a and b point to deleted objects.
TEST_F(Frames, WidgetsAreFoundAndReleased) {
    EXPECT_EQ(frame.findObjByParam(5), nullptr);
    auto* a = new CwemUIObjBase();
    auto* b = new CwemUIObjBase();
    a->paramId = 5;
    b->paramId = 5;
    frame.addWidget(a);
    frame.addWidget(b);
    EXPECT_EQ(a->owner, &frame);
    EXPECT_EQ(frame.findObjByParam(5), a);
    EXPECT_EQ(frame.findObjByParam(6), nullptr);
    // Any value but -1 would do, so that the reset by release() can be seen.
    frame.kind = 3;
    frame.release();
    EXPECT_EQ(frame.widgetCount, 0);
    EXPECT_EQ(frame.kind, -1);
    EXPECT_EQ(frame.sprite, nullptr);
}

TEST_F(Frames, RectangleOfThePlate) {
    plate(300, 200, 100, 300);
    // Half the width is cropped away: 300 x 0.5 = 150, and the left edge is 100 - 75 = 25. The
    // rectangle stays centred on the sprite's position.
    frame.sprite->cropX = 0.5f;
    const WemRect r = frame.getRect();
    EXPECT_EQ(r.left, 25.0f);
    EXPECT_EQ(r.top, 200.0f);
    EXPECT_EQ(r.width, 150.0f);
    EXPECT_EQ(r.height, 200.0f);
}

}  // namespace
