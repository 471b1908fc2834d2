/*
 * Tests block creation, anchor layout, natural sizes and redraw requests of the toolkit with small
 * areas whose coordinates can be worked out by hand. The Toolkit fixture supplies areas, pictures
 * and counted host calls. A layout test builds blocks, gives them kind data, because without it
 * their size is 0, runs the layout and compares the edges, which are relative to the area and not
 * to the window.
 */
#include "blk_block.h"

#include "blk_test_support.h"

using namespace blktest;

namespace {

class Layout : public Toolkit {};

// x2 and y2 count only when both opposite edges of their axis are anchored.
struct AnchorCase {
    int anchor, x, y, x2, y2;
    int left, top, right, bottom;
};

TEST_F(Layout, AnchorsPlaceABlockInItsArea) {
    // An area of 200 x 100 and a 20 x 10 picture.
    area* a = addArea(kAreaPlain, 30, 40, 230, 140);
    tex* p = picture(20, 10);
    // The toolbar row works out as 100 - 10 - 118 = -28: a block may lie outside its area, nothing
    // clamps it. The last row is stretched across by its two side bits but has only the bottom bit
    // downwards, so it keeps its height of 10 and starts at 100 - 10 = 90.
    const AnchorCase cases[] = {
        {0, 5, 6, 0, 0, 5, 6, 25, 16},
        {0x0C, 5, 6, 0, 0, 5, 6, 25, 16},       // left and top edges: the same
        {0x14, 5, 6, -10, 0, 5, 6, 190, 16},    // stretched to 10 short of the right edge
        {0x28, 5, 6, 0, -4, 5, 6, 25, 96},      // stretched down
        {0x01, 3, 0, 0, 0, 93, 0, 113, 10},     // centred across, x an offset
        {0x02, 0, -1, 0, 0, 0, 44, 20, 54},     // centred down
        {0x03, 0, 0, 0, 0, 90, 45, 110, 55},    //
        {0x10, -2, 0, 0, 0, 178, 0, 198, 10},   // from the right edge
        {0x20, 0, -3, 0, 0, 0, 87, 20, 97},     // from the bottom edge
        {0x09, -118, 2, 0, 0, -28, 2, -8, 12},  // the toolbar's first button
        {0x34, 0, 0, 0, 0, 0, 90, 200, 100},    // left, right and bottom
    };
    for (const AnchorCase& c : cases) {
        block* b = blkBlockCreate(a, kBlockPicture, "P", c.x, c.y, c.anchor, nullptr);
        ASSERT_EQ(blkSetTexDat(b, p), 1);
        b->x2 = c.x2;
        b->y2 = c.y2;
        blkLayout(b);
        EXPECT_EQ(b->left, c.left) << "anchor " << c.anchor;
        EXPECT_EQ(b->top, c.top) << "anchor " << c.anchor;
        EXPECT_EQ(b->right, c.right) << "anchor " << c.anchor;
        EXPECT_EQ(b->bottom, c.bottom) << "anchor " << c.anchor;
    }
}

TEST_F(Layout, ARowIsAChainOfRelativeBlocks) {
    area* a = addArea(kAreaPlain, 0, 0, 400, 94);
    tex* p = picture(30, 20);
    // The first block is centred with an offset, 200 - 15 - 118 = 67; the others add up from it:
    // 99 and 133 across, 2 and 7 down.
    block* first = blkBlockCreate(a, kBlockButton, "NEW", -118, 2, 0x09, nullptr);
    block* second = blkBlockCreate(a, kBlockButton, "OPEN", 32, 0, kAnchorAfter, first);
    block* third = blkBlockCreate(a, kBlockButton, "SAVE", 34, 5, kAnchorAfter, second);
    for (block* b : {first, second, third}) blkSetButDat(b, p, p, nullptr);
    blkAreaLayout(a);
    EXPECT_EQ(first->left, 200 - 15 - 118);
    EXPECT_EQ(second->left, first->left + 32);
    EXPECT_EQ(second->top, first->top);
    EXPECT_EQ(third->left, second->left + 34);
    EXPECT_EQ(third->top, 7);
    EXPECT_EQ(third->right - third->left, 30);
    EXPECT_EQ(a->firstBlock, first);
    EXPECT_EQ(a->lastBlock, third);
    EXPECT_EQ(third->prev, second);
}

TEST_F(Layout, NaturalSizeComesFromTheKindData) {
    area* a = addArea(kAreaPlain, 0, 0, 300, 300);
    // One button has no record and one has a record without a picture; both have to give a size of
    // 0 by 0.
    block* bare = blkBlockCreate(a, kBlockButton, "BARE", 4, 4, 0, nullptr);
    block* noPicture = blkBlockCreate(a, kBlockButton, "NONE", 4, 4, 0, nullptr);
    blkSetButDat(noPicture, nullptr, nullptr, nullptr);
    block* combo = blkBlockCreate(a, kBlockCombo, "CMB1", 0, 0, 0, nullptr);
    blkSetCmbDat(combo, 230);
    block* slider = blkBlockCreate(a, kBlockSlider, "SLIDER", 0, 0, 0, nullptr);
    blkSetSliDat(slider, picture(12, 18), 8000, 2000, 800, nullptr);
    const BlkPoint zero = blkNaturalSize(bare), none = blkNaturalSize(noPicture);
    EXPECT_EQ(zero.x + zero.y + none.x + none.y, 0);
    EXPECT_EQ(blkNaturalSize(combo).x, 230);
    EXPECT_EQ(blkNaturalSize(combo).y, 24);
    EXPECT_EQ(blkNaturalSize(slider).x, 12);
    EXPECT_EQ(blkNaturalSize(slider).y, 18);
    blkLayout(bare);
    EXPECT_EQ(bare->right, 4);  // inert: no size
}

TEST_F(Layout, NamesAreCutToFifteenCharacters) {
    area* a = addArea(kAreaPlain, 0, 0, 10, 10);
    block* b = blkBlockCreate(a, kBlockPicture, "ABCDEFGHIJKLMNOPQRS", 0, 0, 0, nullptr);
    EXPECT_STREQ(b->name, "ABCDEFGHIJKLMNO");
    EXPECT_EQ(b->flags, kBlockCreated);
    EXPECT_EQ(a->flags, kAreaCreated);
    EXPECT_EQ(b->owner, a);
}

TEST_F(Layout, ABlockWithoutAnAreaStaysWhereItIs) {
    block* b = blkBlockCreate(nullptr, kBlockPicture, "LOOSE", 3, 4, 0, nullptr);
    blkSetTexDat(b, picture(5, 5));
    // A marker that the layout would replace by x = 3 if it ran.
    b->left = 99;
    blkLayout(b);
    EXPECT_EQ(b->left, 99);
    // No area owns the block, so the test frees it; the data goes first, while the block still
    // holds its pointer.
    memFree(b->data);
    memFree(b);
}

TEST_F(Layout, NewKindDataReplacesTheOld) {
    area* a = addArea(kAreaPlain, 0, 0, 10, 10);
    block* b = blkBlockCreate(a, kBlockButton, "B", 0, 0, 0, nullptr);
    tex* p = picture(4, 4);
    blkSetButDat(b, p, p, nullptr);
    blkSetButDat(b, p, p, p);  // the first record is freed (the fixture checks for leaks)
    EXPECT_EQ(static_cast<butDat*>(b->data)->picture[2], p);
}

TEST_F(Layout, ContainmentIsStrictOnEverySide) {
    for (int x : {10, 20})
        for (int y : {10, 15, 20}) EXPECT_FALSE(blkInside(10, 10, 20, 20, x, y));
    EXPECT_FALSE(blkInside(10, 10, 20, 20, 15, 10));
    EXPECT_FALSE(blkInside(10, 10, 20, 20, 15, 20));
    EXPECT_TRUE(blkInside(10, 10, 20, 20, 11, 19));
}

TEST_F(Layout, AFullWindowAreaFollowsTheWindowsSize) {
    area* whole = addArea(kAreaWindow, 0, 0, 100, 100);
    area* bar = addArea(kAreaPlain, 0, 0, 100, 20);
    // 0x3C is all four edges, so with x2 and y2 at 0 the picture is stretched over the area, 640
    // by 480 instead of 4 by 4.
    block* bg = blkBlockCreate(whole, kBlockPicture, "BG", 0, 0, 0x3C, nullptr);
    bg->x2 = bg->y2 = 0;
    blkSetTexDat(bg, picture(4, 4));
    // Creation already sets the dirty bit (3 includes 2), so the flags are cleared to show which
    // area the resize marks.
    whole->flags = bar->flags = 0;
    blkWindowResized(&areas, 640, 480);
    EXPECT_EQ(whole->width, 640);
    EXPECT_EQ(whole->height, 480);
    EXPECT_EQ(bg->right, 640);
    EXPECT_EQ(bg->bottom, 480);
    EXPECT_TRUE(whole->flags & kAreaDirty);
    EXPECT_EQ(bar->width, 100);
    EXPECT_EQ(bar->flags, 0);
}

TEST_F(Layout, InvalidatingMarksDirtyAndAsksForARedraw) {
    area* a = addArea(kAreaPlain, 0, 0, 10, 10);
    a->flags = 0;
    // Static because a lambda used as a plain function pointer cannot capture a local; set to 0
    // anew for a repeated run.
    static int redraws;
    redraws = 0;
    a->onRedraw = [](area*) { ++redraws; };
    blkAreaInvalidate(a);
    blkAreaInvalidate(nullptr);
    EXPECT_EQ(a->flags, kAreaDirty);
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(count("refresh"), 1);
}

}  // namespace
