/*
 * Checks sprites on two levels: most tests draw into the display list and inspect the recorded
 * nodes, while the last one renders a frame and reads pixels back. Sprites come from the fixture's
 * current pool through wemSpriteNew, given either a loaded picture's slot or -1 for no texture.
 * Geometry tests need no picture and set the size by hand. Tests that draw repeatedly call discard
 * in between, so that the recorded nodes belong to the latest draw.
 */
#include "wem_sprite.h"

#include "gui_test_support.h"
#include "wem_widget.h"

using namespace guitest;

namespace {

class Sprites : public Screen {
protected:
    CwemSprite* sprite(float w, float h) {
        CwemSprite* s = wemSpriteNew(-1);
        s->width = w;
        s->height = h;
        return s;
    }
    // Returns the texture object instead of its slot number, because wemSpriteAlloc takes the
    // pointer.
    CwemTexObj* picture(int w, int h) {
        return wemTexture(load(tga(w, h, 32, [](int, int) { return 0xFFFFFFFFu; })));
    }
};

// An odd size gains one unit when drawn: 25 / 2 = 12.5 becomes 13, so the quad runs from -13 to
// 13. Even sizes are exact, with 100 giving 50.
TEST_F(Sprites, PlainExtentsRoundHalfSizesDown) {
    struct {
        int width, half;
    } cases[] = {{25, 13}, {100, 50}, {1, 1}, {2, 1}};
    for (auto c : cases) {
        CwemSprite* s = wemSpriteNew(load(tga(c.width, 4, 32, [](int, int) { return 0xFFu; })));
        wemSpriteDraw(s);
        const auto v = only(recorded(), eDL_VERTEX);
        ASSERT_EQ(v.size(), 4u);
        // Vertices are relative to the sprite's centre and start at the top left: 0 and 1 are the
        // top edge, 2 lies on the bottom edge, and y grows downwards.
        EXPECT_EQ(v[0].i(0), -c.half) << c.width;
        EXPECT_EQ(v[1].i(0), c.half) << c.width;
        EXPECT_EQ(v[0].i(1), -2);
        EXPECT_EQ(v[2].i(1), 2);
        // Without this the next pass would find eight vertices and fail the size check.
        discard();
    }
}

// Unflipped, the top edge samples v 1 and the bottom edge v 0. Setting flipV swaps these two.
TEST_F(Sprites, TextureCoordinatesAndFlip) {
    CwemSprite* s = wemSpriteNew(load(tga(10, 10, 32, [](int, int) { return 0xFFu; })));
    for (int flip : {0, 1}) {
        s->flipV = flip;
        wemSpriteDraw(s);
        const auto t = only(recorded(), eDL_TEXCOORD);
        ASSERT_EQ(t.size(), 4u);
        EXPECT_EQ(t[0].f(1), flip ? 0.0f : 1.0f);  // top left
        EXPECT_EQ(t[1].f(0), 1.0f);
        EXPECT_EQ(t[2].f(1), flip ? 1.0f : 0.0f);
        discard();
    }
}

// A sprite without a texture leaves no node at all, not even a matrix push.
TEST_F(Sprites, NothingRecordedWithoutTexture) {
    wemSpriteDraw(sprite(10, 10));
    EXPECT_TRUE(recorded().empty());
}

// Position is summed over the parent chain, the offset is added, and only the total is truncated:
// vertically 50.2 + 5 = 55.2 gives 55.
TEST_F(Sprites, DrawPlacesRotatesScalesAndTints) {
    CwemSprite* parent = sprite(10, 10);
    parent->x = 100.7f;
    parent->y = 50.2f;
    parent->tintA = 0.5f;
    CwemSprite* s = wemSpriteNew(load(tga(4, 4, 32, [](int, int) { return 0xFFu; })));
    s->parent = parent;
    s->x = 10;
    s->y = 5;
    s->offsetX = 3;
    s->angle = 45;
    s->scaleX = 2;
    wemSpriteDraw(s);
    const auto n = recorded();
    const auto tr = only(n, eDL_TRANSLATE);
    ASSERT_EQ(tr.size(), 1u);
    EXPECT_EQ(tr[0].i(0), 113);  // trunc(110.7 + 3)
    EXPECT_EQ(tr[0].i(1), 55);
    EXPECT_EQ(only(n, eDL_ROTATE)[0].f(0), 45.0f);
    EXPECT_EQ(only(n, eDL_SCALE)[0].f(0), 2.0f);
    // The child's alpha 1 times the parent's 0.5 is stored as a byte: 0.5 x 255 = 127.5 is
    // truncated to 127.
    EXPECT_EQ(only(n, eDL_COLOR)[0].data[3], 127);
    EXPECT_EQ(dlCurrentContext->bound, s->texture->texture);
    // Push and pop must balance, or this sprite's transform would carry over to whatever is drawn
    // next.
    EXPECT_EQ(only(n, eDL_PUSHMATRIX).size(), 1u);
    EXPECT_EQ(only(n, eDL_POPMATRIX).size(), 1u);
}

// Positions are centres relative to the parent's centre, so c ends up at 10 + 100 + 1 = 111 and 5
// + 200 + 1 = 206.
TEST_F(Sprites, AbsolutePositionFollowsAncestors) {
    CwemSprite* a = sprite(1, 1);
    CwemSprite* b = sprite(1, 1);
    CwemSprite* c = sprite(1, 1);
    a->x = a->y = 1;
    b->parent = a;
    b->x = 100;
    b->y = 200;
    c->parent = b;
    // The ancestors have to be placed first: this call stores left and top from the absolute
    // position at that moment, 111 - 1 / 2 = 110.5 for a width of 1.
    wemSpriteSetPos(c, 10, 5);
    const WemPoint p = wemSpriteAbsPos(c);
    EXPECT_EQ(p.x, 111.0f);
    EXPECT_EQ(p.y, 206.0f);
    EXPECT_EQ(c->left, 110.5f);
    EXPECT_EQ(c->top, 205.5f);
    c->width = 20;
    c->height = 10;
    // Works backwards from an absolute corner to a relative centre. The parent stands at 101, 201,
    // so x becomes 200 - 101 + 20 / 2 = 109 and y becomes 300 - 201 + 10 / 2 = 104.
    wemSpriteSetTopLeft(c, 200, 300);
    EXPECT_EQ(c->x, 200 - 101 + 10.0f);
    EXPECT_EQ(c->y, 300 - 201 + 5.0f);
}

// Tints multiply channel by channel: red is 1 x 0.5 from the parent, green 0.5 x 1 from the child.
// With inheritTint off, the parent is left out and the child's own values return.
TEST_F(Sprites, TintInheritance) {
    CwemSprite* parent = sprite(1, 1);
    CwemSprite* child = sprite(1, 1);
    child->parent = parent;
    parent->tintR = 0.5f;
    parent->tintA = 0.5f;
    child->tintG = 0.5f;
    WemColor c = wemSpriteTint(child);
    EXPECT_EQ(c.r, 0.5f);
    EXPECT_EQ(c.g, 0.5f);
    EXPECT_EQ(c.b, 1.0f);
    EXPECT_EQ(c.a, 0.5f);
    child->inheritTint = 0;
    c = wemSpriteTint(child);
    EXPECT_EQ(c.r, 1.0f);
    EXPECT_EQ(c.a, 1.0f);
}

TEST_F(Sprites, HiddenAncestorHidesTheSprite) {
    CwemSprite* a = sprite(1, 1);
    CwemSprite* b = sprite(1, 1);
    CwemSprite* c = sprite(1, 1);
    b->parent = a;
    c->parent = b;
    // The class default for visible is 0, so this also shows that wemSpriteNew switches its
    // sprites on.
    EXPECT_EQ(wemSpriteVisible(c), 1);
    // Visibility is looked up along the chain at each query. The flag of c stays 1 while its
    // grandparent hides it.
    a->visible = 0;
    EXPECT_EQ(wemSpriteVisible(c), 0);
    a->visible = 1;
    c->visible = 0;
    EXPECT_EQ(wemSpriteVisible(c), 0);
}

// The 100 x 50 sprite at 200, 100 covers 150 to 250 by 75 to 125, and a point exactly on an edge
// misses. A crop narrows it about its centre: 100 x 0.2 = 20 leaves 190 to 210.
TEST_F(Sprites, HitTestIsStrictAndCropped) {
    CwemSprite* s = sprite(100, 50);
    wemSpriteSetPos(s, 200, 100);
    struct {
        float x, y, crop;
        int hit;
    } cases[] = {
        {150.5f, 100, 1, 1},    {150, 100, 1, 0},       {249.9f, 124.9f, 1, 1}, {200, 125, 1, 0},
        {189.9f, 100, 0.2f, 0}, {190.1f, 100, 0.2f, 1}, {209.9f, 100, 0.2f, 1}, {210, 100, 0.2f, 0},
    };
    for (auto c : cases) {
        s->cropX = c.crop;
        EXPECT_EQ(wemSpriteHitTest(s, c.x, c.y), c.hit) << c.x << "," << c.y;
    }
    s->cropX = 1;
    s->scaleX = 5;  // scale, offset and visibility do not count
    s->offsetX = 1000;
    s->visible = 0;
    EXPECT_EQ(wemSpriteHitTest(s, 200, 100), 1);
    // A slot that is not in use cannot be hit, even at its centre.
    s->inUse = 0;
    EXPECT_EQ(wemSpriteHitTest(s, 200, 100), 0);
}

// The window margins differ by side. For this 20 x 10 sprite the centre passes at 41 and 980
// across and at 81 and 831 down, and one unit further out fails in each direction.
TEST_F(Sprites, InsideWindowAndRectangle) {
    CwemSprite* s = sprite(20, 10);
    struct {
        float x, y;
        int inside;
    } win[] = {{41, 81, 1}, {40, 81, 0}, {41, 80, 0}, {980, 831, 1}, {981, 831, 0}, {980, 832, 0}};
    for (auto c : win) {
        wemSpriteSetPos(s, c.x, c.y);
        EXPECT_EQ(wemSpriteInWindow(s, 1011, 837), c.inside) << c.x << "," << c.y;
    }
    wemSpriteSetPos(s, 100, 100);
    // Half width (20 + 10) / 2 = 15, half height 5.
    EXPECT_EQ(wemSpriteInRect(s, 31, 11, 84.5f, 94.5f), 1);
    // The sprite's left edge counts as 100 - 15 = 85, so a rectangle starting exactly there fails:
    // touching is not inside. Starting at 84.5 leaves half a unit to spare.
    EXPECT_EQ(wemSpriteInRect(s, 31, 11, 85, 94.5f), 0);
    EXPECT_EQ(wemSpriteInRect(s, 31, 11, 84.5f, 95), 0);
    // Scale counts here, unlike in the hit test, so the same rectangle is now too small.
    s->scaleX = 2;
    EXPECT_EQ(wemSpriteInRect(s, 31, 11, 84.5f, 94.5f), 0);
}

// Corner mode draws four separate quads, 16 vertices in all, whose inner corners meet at the
// centre. A crop below 1 keeps the outer parts of the picture and pulls them together.
TEST_F(Sprites, CornerModeWithFullCropCoversThePlainPicture) {
    CwemSprite* s = wemSpriteNew(load(tga(20, 10, 32, [](int, int) { return 0xFFu; })));
    s->cornerMode = 1;
    wemSpriteDraw(s);
    const auto v = only(recorded(), eDL_VERTEX);
    const auto t = only(recorded(), eDL_TEXCOORD);
    ASSERT_EQ(v.size(), 16u);
    EXPECT_EQ(only(recorded(), eDL_BEGIN).size(), 4u);
    // Starting from 0 is enough because the quads lie around the origin, with extremes on both
    // sides of it.
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (const Node& n : v) {
        minX = std::min(minX, n.i(0));
        maxX = std::max(maxX, n.i(0));
        minY = std::min(minY, n.i(1));
        maxY = std::max(maxY, n.i(1));
    }
    EXPECT_EQ(minX, -10);
    EXPECT_EQ(maxX, 10);
    EXPECT_EQ(minY, -5);
    EXPECT_EQ(maxY, 5);
    // Quad 2's inner corner samples u 0.5 with the full crop: the halves meet.
    EXPECT_EQ(t[4].f(0), 0.5f);
    EXPECT_EQ(t[1].f(0), 0.5f);
    discard();
    // The drawn width shrinks to 20 x 0.2 = 4, from -2 to 2. Each side keeps a tenth of the
    // picture, so quad 2 starts sampling at 1 - 0.2 / 2 = 0.9.
    s->cropX = 0.2f;
    wemSpriteDraw(s);
    const auto folded = only(recorded(), eDL_VERTEX);
    EXPECT_EQ(folded[0].i(0), -2);  // trunc(20 x 0.2 / 2)
    EXPECT_FLOAT_EQ(only(recorded(), eDL_TEXCOORD)[4].f(0), 0.9f);
}

TEST_F(Sprites, PlainDrawIsUntextured) {
    CwemSprite* s = sprite(21, 11);
    s->tintB = 0;
    wemSpriteDrawPlain(s);
    const auto n = recorded();
    // The state switched off for the plain quad has to come back on, or it would stay off for
    // later drawing.
    EXPECT_EQ(only(n, eDL_DISABLE)[0].i(0), 3553);
    EXPECT_EQ(only(n, eDL_ENABLE)[0].i(0), 3553);
    // Half sizes are truncated here, 21 / 2 = 10.5 to 10 and 11 / 2 = 5.5 to 5, whereas the
    // textured draw takes an odd size up.
    EXPECT_EQ(only(n, eDL_VERTEX)[2].i(0), 10);
    EXPECT_EQ(only(n, eDL_VERTEX)[2].i(1), 5);
    EXPECT_EQ(only(n, eDL_COLOR)[0].data[2], 0);
}

// Once all 128 slots are taken, slot 0 is handed out again and the count stays put. Texture and
// parent are reset, but position and size survive, so a caller has to set those itself.
TEST_F(Sprites, TakingFromAFullPoolReusesTheFirst) {
    CwemTexObj* t = picture(7, 3);
    const int first = wemSpriteAlloc(t);
    EXPECT_EQ(spriteMng->pool[first].width, 7.0f);
    EXPECT_EQ(spriteMng->pool[first].height, 3.0f);
    spriteMng->pool[0].parent = &spriteMng->pool[1];
    spriteMng->pool[0].x = 42;
    while (spriteMng->loadedCount < 128) wemSpriteAlloc(nullptr);
    EXPECT_EQ(wemSpriteAlloc(nullptr), 0);
    EXPECT_EQ(spriteMng->loadedCount, 128);
    EXPECT_EQ(spriteMng->pool[0].texture, nullptr);
    EXPECT_EQ(spriteMng->pool[0].parent, nullptr);
    EXPECT_EQ(spriteMng->pool[0].x, 42.0f);  // other fields are kept
    EXPECT_EQ(spriteMng->pool[0].width, 7.0f);
}

TEST_F(Sprites, FullCommandQueueDropsThePush) {
    // The count is forced up without filling any entries, so the test shows just that a push on a
    // full queue leaves the count alone.
    commandQueue->count = kQueueCapacity;
    wemQuePush(commandQueue, 5, 1, 2);
    EXPECT_EQ(commandQueue->count, kQueueCapacity);
}

}  // namespace

namespace {

TEST_F(Sprites, TintAndFoldOnScreen) {
    CwemSprite* parent = sprite(1, 1);
    parent->tintR = 0;
    // A sprite starts at the window's centre, so without this the child would be shifted by 505.5,
    // 418.5.
    wemSpriteSetPos(parent, 0, 0);
    CwemSprite* s = wemSpriteNew(
        load(tga(40, 20, 32, [](int x, int) { return x < 20 ? 0xFFFFFFFFu : 0x808080FFu; })));
    s->parent = parent;
    wemSpriteSetPos(s, 200, 200);
    s->tintB = 0;
    // The green middle is a marker: with a correct fold, only the red and blue bands of four
    // columns each are sampled.
    CwemSprite* folded = wemSpriteNew(load(tga(40, 20, 32, [](int x, int) {
        return x < 4 ? 0xFF0000FFu : x >= 36 ? 0x0000FFFFu : 0x00FF00FFu;
    })));
    wemSpriteSetPos(folded, 400, 200);
    folded->cornerMode = 1;
    folded->cropX = 0.2f;  // only the outer fifth: its two edge bands
    screen.setViewport();
    wemSetDrawState();
    wemSpriteDraw(s);
    wemSpriteDraw(folded);
    present();
    // The child's tint (1, 1, 0) times the parent's (0, 1, 1) leaves green alone. The right half
    // is 0x80 grey, hence 0x80 in green there.
    EXPECT_EQ(at(190, 200), 0x00FF00u);  // white under (0, 1, 0): red from the parent
    EXPECT_EQ(at(210, 200), 0x008000u);
    EXPECT_EQ(at(170, 200), 0u);         // outside the 40-wide picture
    EXPECT_EQ(at(398, 200), 0xFF0000u);  // folded to 4 units: the left band...
    EXPECT_EQ(at(401, 200), 0x0000FFu);  // ...meets the right band
    EXPECT_EQ(at(395, 200), 0u);
    EXPECT_EQ(at(404, 200), 0u);
}

}  // namespace
