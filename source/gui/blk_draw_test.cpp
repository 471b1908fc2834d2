/*
 * Checks the block drawing by comparing the display-list nodes it records with expected
 * operations, vertices and textures, and finally by reading rendered pixels. The tests build areas
 * and blocks, lay them out where positions matter, discard what has been recorded so far, draw,
 * and then inspect the new recording. The helpers at the top turn nodes into polygons and texture
 * pointers for the comparisons. Two tests cover the freeing of an area's blocks, one of them from
 * inside a click callback.
 */
#include "blk_draw.h"

#include "blk_test_support.h"
#include "fix_font.h"

#include <win32_sim_desktop.h>

#include <stdlib.h>

using namespace blktest;
using guitest::Node;
using guitest::only;
using guitest::recorded;

namespace {

using Polygon = std::vector<std::pair<int, int>>;

// Vertices of the recorded polygons, one list per polygon.
std::vector<Polygon> polygons(const std::vector<Node>& nodes) {
    std::vector<Polygon> out;
    for (const Node& n : nodes) {
        // A begin node opens a new list and later vertices go to the newest one, so a vertex ahead
        // of the first begin is dropped.
        if (n.op == eDL_BEGIN) out.emplace_back();
        if (n.op == eDL_VERTEX && !out.empty()) out.back().push_back({n.i(0), n.i(1)});
    }
    return out;
}

DlTexture* boundTexture(const Node& n) {
    DlTexture* t;
    // The node's data bytes hold the texture pointer itself; copying them out avoids assumptions
    // about their alignment.
    memcpy(&t, n.data, sizeof t);
    return t;
}

class Drawing : public Toolkit {};

TEST_F(Drawing, TheInitialStateIsRecordedInOrder) {
    // The checks below index nodes from 0, so the recording has to start empty.
    discard();
    wemInitDrawState();
    const std::vector<Node> n = recorded();
    // Five disables, two enables and one colour make the eight nodes.
    ASSERT_EQ(n.size(), 8u);
    // Written as plain numbers rather than the header's constants, so a wrong constant fails the
    // test as well.
    const int disabled[] = {3042, 2929, 3008, 2848, 2896};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(n[k].op, eDL_DISABLE);
        EXPECT_EQ(n[k].i(0), disabled[k]);
    }
    EXPECT_EQ(n[5].op, eDL_ENABLE);
    EXPECT_EQ(n[5].i(0), 3553);
    EXPECT_EQ(n[6].i(0), 3089);
    EXPECT_EQ(n[7].op, eDL_COLOR);
    // The colour is recorded as bytes, so alpha 1 becomes 255.
    EXPECT_EQ(n[7].data[3], 255);
}

TEST_F(Drawing, AnAreaViewportCountsFromTheWindowsBottom) {
    discard();
    blkWindowHeight = 600;
    // A rectangle 380 wide and 378 high, with its lower edge 600 - 472 = 128 pixels above the
    // window's bottom.
    blkAreaViewport(10, 94, 390, 472);
    const std::vector<Node> n = recorded();
    ASSERT_FALSE(n.empty());
    EXPECT_EQ(n[0].op, eDL_VIEWPORT);
    EXPECT_EQ(n[0].i(0), 10);
    EXPECT_EQ(n[0].i(1), 600 - 472);
    // The viewport node keeps width and height in slots 4 and 5, after x and y in slots 0 and 1.
    EXPECT_EQ(n[0].i(4), 380);
    EXPECT_EQ(n[0].i(5), 378);
    const std::vector<Node> ortho = only(n, eDL_ORTHO);
    ASSERT_EQ(ortho.size(), 1u);
    EXPECT_EQ(ortho[0].f(1), 380.0f);
    EXPECT_EQ(ortho[0].f(2), 378.0f);  // bottom = height, top 0: y grows downward
    EXPECT_EQ(ortho[0].f(3), 0.0f);
    // The matrix is also loaded explicitly after the ortho step; the checks read the copy that
    // wemOrthoMatrix handed back.
    const std::vector<Node> load = only(n, eDL_LOADMATRIX);
    ASSERT_EQ(load.size(), 1u);
    EXPECT_FLOAT_EQ(load[0].f(0), 2.0f / 380);
    EXPECT_FLOAT_EQ(load[0].f(5), -2.0f / 378);
    // Element 13 is -(0 + 378) / (0 - 378) = 1, which puts y = 0 at the top edge.
    EXPECT_FLOAT_EQ(load[0].f(13), 1.0f);
    EXPECT_EQ(n.back().op, eDL_LOADIDENTITY);  // model-view back to identity
}

TEST_F(Drawing, DirtyAreasDrawInOrderAndCleanOnesRecordNothing) {
    area* bar = addArea(kAreaPlain, 0, 0, 400, 94);
    area* list = addArea(kAreaList, 10, 94, 390, 300);
    addArea(kAreaOverlay, 0, 0, 400, 300);
    tex* a = picture(10, 10);
    tex* b = picture(12, 12);
    blkSetTexDat(blkBlockCreate(bar, kBlockPicture, "A", 0, 0, 0, nullptr), a);
    block* hidden = blkBlockCreate(bar, kBlockPicture, "H", 5, 5, 0, nullptr);
    blkSetTexDat(hidden, a);
    // Without this flag blkDraw returns before it looks at the picture, although the block stays
    // in the area's list.
    hidden->flags &= ~kBlockDrawn;
    blkSetTexDat(blkBlockCreate(bar, kBlockPicture, "B", 20, 0, 0, nullptr), b);
    blkSetTexDat(blkBlockCreate(list, kBlockPicture, "C", 0, 0, 0, nullptr), b);
    layoutAll();
    discard();
    for (area* x = areas.first; x; x = x->next) blkAreaDraw(x);
    std::vector<Node> n = recorded();
    // The toolbar: viewport, clear, its two shown pictures; the list: viewport, clear, the
    // rows (the host's marker), its picture; the overlay: viewport and the comment box (the
    // host's marker), and the viewport once more as it is dirty.
    std::vector<uint32_t> order;
    // Keeps just the operations that mark a step of the pass; vertices, colours and matrix calls
    // would hide the order.
    for (const Node& x : n)
        if (x.op == eDL_VIEWPORT || x.op == eDL_CLEAR || x.op == eDL_BINDTEXTURE ||
            x.op == eDL_SCALE || x.op == eDL_ROTATE)
            order.push_back(x.op);
    const std::vector<uint32_t> expected = {
        eDL_VIEWPORT, eDL_CLEAR,  eDL_BINDTEXTURE, eDL_BINDTEXTURE,  // toolbar
        eDL_VIEWPORT, eDL_CLEAR,  eDL_SCALE,       eDL_BINDTEXTURE,  // list
        eDL_VIEWPORT, eDL_ROTATE, eDL_VIEWPORT};                     // overlay
    EXPECT_EQ(order, expected);
    // Pointer comparison tells the pictures apart: the first two binds come from A and B, with the
    // hidden block between them in the list.
    const std::vector<Node> binds = only(n, eDL_BINDTEXTURE);
    EXPECT_EQ(boundTexture(binds[0]), a->object->texture);
    EXPECT_EQ(boundTexture(binds[1]), b->object->texture);  // the hidden block drew nothing
    const std::vector<Node> clearColour = only(n, eDL_CLEARCOLOR);
    // The toolbar and the list clear their background; the overlay does not.
    ASSERT_EQ(clearColour.size(), 2u);
    // The float is cut, not rounded: 0.86 * 255 is about 219.3 and is stored as 219.
    EXPECT_EQ(clearColour[0].data[0], (uint8_t)(0.86f * 255));
    EXPECT_FALSE(bar->flags & kAreaDirty);
    discard();

    // A second pass: only the overlay's viewport and comment box.
    for (area* x = areas.first; x; x = x->next) blkAreaDraw(x);
    n = recorded();
    // The first pass cleared the dirty flags, so the remaining viewport is the one the overlay
    // sets for its comment.
    EXPECT_EQ(only(n, eDL_VIEWPORT).size(), 1u);
    EXPECT_EQ(only(n, eDL_BINDTEXTURE).size(), 0u);
    // The counts run over both passes: the comment is drawn in each, the list's rows just in the
    // first.
    EXPECT_EQ(count("commentDraw"), 2);
    EXPECT_EQ(count("viewDraw"), 1);

    // Invalidating the toolbar redraws only the toolbar.
    discard();
    blkAreaInvalidate(bar);
    for (area* x = areas.first; x; x = x->next) blkAreaDraw(x);
    // One clear can only come from the toolbar, as the list stayed clean and the overlay has no
    // clear.
    EXPECT_EQ(only(recorded(), eDL_CLEAR).size(), 1u);
}

TEST_F(Drawing, ButtonsDrawTheirStatesPictureStretched) {
    area* bar = addArea(kAreaPlain, 0, 0, 400, 94);
    tex* normal = picture(30, 20);
    tex* pressed = picture(30, 20);
    tex* on = picture(30, 20);
    block* b = blkBlockCreate(bar, kBlockButton, "PLAY", 10, 5, 0, nullptr);
    blkSetButDat(b, normal, pressed, on);
    // Given no pictures, so it must add neither a bind nor a polygon to the counts below.
    block* bare = blkBlockCreate(bar, kBlockButton, "BARE", 0, 0, 0, nullptr);
    blkLayout(b);
    blkLayout(bare);
    const tex* pics[] = {normal, pressed, on};
    for (int state = 0; state < 3; ++state) {
        // Set directly, so the drawing is tested apart from the input handling that would change
        // the state.
        static_cast<butDat*>(b->data)->state = state;
        discard();
        blkDraw(b);
        blkDraw(bare);
        const std::vector<Node> n = recorded();
        const std::vector<Node> bind = only(n, eDL_BINDTEXTURE);
        ASSERT_EQ(bind.size(), 1u);
        EXPECT_EQ(boundTexture(bind[0]), pics[state]->object->texture);
        const std::vector<Polygon> poly = polygons(n);
        ASSERT_EQ(poly.size(), 1u);
        // A 30 by 20 picture at (10, 5) reaches to (40, 25). The corners run from top left down,
        // across and up again.
        const Polygon corners = {{10, 5}, {10, 25}, {40, 25}, {40, 5}};
        EXPECT_EQ(poly[0], corners);
        const std::vector<Node> uv = only(n, eDL_TEXCOORD);
        // The third texture coordinate belongs to the bottom-right corner, where u and v reach
        // their far values.
        EXPECT_EQ(uv[2].f(0), normal->u);
        EXPECT_EQ(uv[2].f(1), normal->v);
    }
}

TEST_F(Drawing, AnEditShowsItsCaretOrSelection) {
    area* bar = addArea(kAreaPlain, 0, 0, 400, 94);
    // Room for 24 characters and the terminator, matching the maximum of 24 passed below.
    char text[25] = "";
    block* b = blkBlockCreate(bar, kBlockEdit, "TITLE", 40, 30, 0, nullptr);
    blkSetEdDat(b, picture(200, 20), text, 24, 0);
    blkLayout(b);
    edDat* d = static_cast<edDat*>(b->data);
    // Switches editing on without a right press, which leaves caret and anchor for the test to
    // set.
    d->editing = 1;
    discard();
    blkEditDraw(b);
    std::vector<Node> n = recorded();
    EXPECT_EQ(only(n, eDL_BITMAP).size(), 0u);  // no characters for an empty text
    std::vector<Polygon> poly = polygons(n);
    ASSERT_EQ(poly.size(), 2u);  // background and caret
    // The block starts at x 40 and takes the 200 pixel width of its background, so its middle is
    // at 140.
    const int centre = 40 + 100;
    const Polygon caret = {
        {centre, 46}, {centre, 38}, {centre + 1, 38}, {centre + 1, 46}};  // 30 + 12 -+ 4
    EXPECT_EQ(poly[1], caret);

    strcpy(text, "ABC");
    // With the caret at the start and the anchor behind the last character, the highlight spans
    // the whole text.
    d->caret = 0;
    d->anchor = 3;
    discard();
    blkEditDraw(b);
    n = recorded();
    // One bitmap is recorded per character.
    EXPECT_EQ(only(n, eDL_BITMAP).size(), 3u);
    poly = polygons(n);
    const int w = fixFontTextWidth("ABC");
    // Vertex 0 lies on the caret's side and vertex 2 on the anchor's.
    EXPECT_EQ(poly[1][0].first, centre - w / 2);
    EXPECT_EQ(poly[1][2].first, centre - w / 2 + w + 1);  // the text plus one pixel
    const std::vector<Node> raster = only(n, eDL_RASTERPOS);
    ASSERT_EQ(raster.size(), 1u);
    EXPECT_EQ(raster[0].i(0), centre - w / 2);
    // The text's y is 30 + 12 + (20 - 12) / 2 = 46, the same as the lower edge of the highlight.
    EXPECT_EQ(raster[0].i(1), 46);

    d->editing = 0;
    discard();
    blkEditDraw(b);
    // Just the background is left; the text still draws, but as bitmaps, which add no polygon.
    EXPECT_EQ(polygons(recorded()).size(), 1u);
}

TEST_F(Drawing, AScrollBarDrawsOnlyWhenTheContentIsTaller) {
    area* list = addArea(kAreaList, 10, 94, 390, 294);
    block* bar = blkBlockCreate(list, kBlockScroll, "SCRL", 0, 0, 0x38, nullptr);
    tex* pics[kScrPictures];
    // Each picture is one pixel taller than the one before, so a position computed from the wrong
    // picture's height shows up. Picture 2 is 6 high, picture 3 is 7 and picture 5 is 9.
    for (int i = 0; i < kScrPictures; ++i) pics[i] = picture(10, 4 + i);
    blkSetScrDat(pics, bar);
    blkAreaLayout(list);
    scrDat* d = static_cast<scrDat*>(bar->data);
    // Equal to the view height of 294 - 94 = 200, the largest content that still needs no bar.
    d->contentHeight = 200;
    discard();
    blkScrollDraw(bar);
    EXPECT_TRUE(recorded().empty());
    d->contentHeight = 800;
    d->thumb = 40;
    blkScrollDraw(bar);
    const std::vector<Polygon> poly = polygons(recorded());
    // The order is track, top cap, bottom cap, thumb middle, thumb top and thumb bottom.
    ASSERT_EQ(poly.size(), 6u);
    EXPECT_EQ(poly[0][0], std::make_pair(370, 0));  // the track, stretched
    EXPECT_EQ(poly[0][2], std::make_pair(380, 200));
    // The bottom cap is placed at y 200 - 6 = 194, and its first vertex is the lower-left corner,
    // so 200 is the bar's own end.
    EXPECT_EQ(poly[2][0], std::make_pair(370, 200));     // the bottom cap, inside the bar
    EXPECT_EQ(poly[3][0], std::make_pair(370, 40 + 7));  // the thumb's middle
    // The thumb is 50 long here and starts at 40, so its middle ends at 90 less the 9 pixels of
    // picture 5.
    EXPECT_EQ(poly[3][2], std::make_pair(380, 40 + 50 - 9));
    // In wemDrawPicture the second vertex is the upper-left corner; it lies one pixel below the
    // thumb's start at 40.
    EXPECT_EQ(poly[4][1], std::make_pair(370, 41));  // the thumb's top at its own size
    EXPECT_EQ(poly[4][0], std::make_pair(370, 41 + 7));
}

TEST_F(Drawing, CombosAndSlidersDrawTheirRectangles) {
    area* bar = addArea(kAreaBar, 0, 0, 400, 94);
    block* combo = blkBlockCreate(bar, kBlockCombo, "CMB1", 5, 5, 0, nullptr);
    blkSetCmbDat(combo, 230);
    block* track = blkBlockCreate(bar, kBlockPicture, "PLAYBACK", 100, 10, 0, nullptr);
    blkSetTexDat(track, picture(200, 20));
    // Its y is relative to the track, so its top comes to 10 + 24 = 34.
    block* slider = blkBlockCreate(bar, kBlockSlider, "SLIDER", 0, 24, kAnchorRelY, track);
    blkSetSliDat(slider, picture(10, 16), 8000, 2000, 800, nullptr);
    blkAreaLayout(bar);
    discard();
    blkDraw(combo);
    blkDraw(slider);
    const std::vector<Node> n = recorded();
    const std::vector<Polygon> poly = polygons(n);
    ASSERT_EQ(poly.size(), 2u);
    // The combo starts at (5, 5), is 230 wide and comes out 24 high.
    EXPECT_EQ(poly[0][2], std::make_pair(235, 29));
    // The x is read from the laid-out block, so this test does not fix how a value maps to a knob
    // position.
    EXPECT_EQ(poly[1][0], std::make_pair(slider->left, 34));
    EXPECT_EQ(only(n, eDL_BINDTEXTURE).size(), 1u);  // the combo changes no texture
}

TEST_F(Drawing, FreeingAnAreasBlocksDropsTheirCaptures) {
    area* list = addArea(kAreaList, 10, 94, 390, 294);
    block* bar = blkBlockCreate(list, kBlockScroll, "SCRL", 0, 0, 0x38, nullptr);
    tex* pics[kScrPictures] = {};
    blkSetScrDat(pics, bar);
    // Created without an area, so freeing the list must leave both the block and its capture
    // alone.
    block* other = blkBlockCreate(nullptr, kBlockButton, "KEEP", 0, 0, 0, nullptr);
    blkHost.listScrollBar = bar;
    blkRegCapture(bar);
    blkRegCapture(other);
    // After a capture and a release, the freed bar may remain in neither of the two lists.
    blkRegRelease(bar);
    blkFreeTreeData(list);
    EXPECT_EQ(list->firstBlock, nullptr);
    EXPECT_EQ(list->lastBlock, nullptr);
    EXPECT_EQ(captureCount(), 1);
    EXPECT_EQ(blkCaptureList.head->owner, other);
    EXPECT_EQ(blkReleaseList.head, nullptr);
    EXPECT_EQ(blkHost.listScrollBar, nullptr);
    blkRegClear();
    EXPECT_EQ(blkCaptureList.head, nullptr);
    // No area owns this block, so the test frees it itself.
    memFree(other);
}

TEST_F(Drawing, ACallbackMayFreeTheBlocksWhileTheEventIsDelivered) {
    area* bar = addArea(kAreaPlain, 0, 0, 400, 94);
    block* b = blkBlockCreate(bar, kBlockButton, "CLOSE", 10, 10, 0, nullptr);
    blkSetButDat(b, picture(30, 20), picture(30, 20), nullptr);
    // The callback has no captures, so it reaches the area through a static variable.
    static area* owner;
    owner = bar;
    b->onClick = [](block*) { blkFreeTreeData(owner); };
    blkLayout(b);
    // The point lies inside the button, which covers x 10 to 40 and y 10 to 30. From here on b may
    // point at freed memory, so only the area is examined.
    click(20, 20);
    EXPECT_EQ(bar->firstBlock, nullptr);
    EXPECT_EQ(captureCount(), 0);
}

// One block of each kind, rendered on the headless desktop; the picture is left in the test's
// folder (or KZ_BLK_DEMO_DIR) as blk_demo.png for a look.
TEST_F(Drawing, ADemoAreaShowsEveryKind) {
    blkWindowHeight = kH;
    area* back = addArea(kAreaWindow, 0, 0, 420, 200);
    area* bar = addArea(kAreaWindow, 0, 0, 420, 200);  // not cleared: the plate shows
    blkSetTexDat(blkBlockCreate(back, kBlockPicture, "BG", 0, 0, 0x3C, nullptr),
                 picture(420, 200, 0x2B3A4AFF));
    block* button = blkBlockCreate(bar, kBlockButton, "PLAY", 20, 20, 0, nullptr);
    blkSetButDat(button, picture(48, 28, 0x3C8CDCFF), picture(48, 28, 0x1E5A9AFF),
                 picture(48, 28, 0x3CDC64FF));
    // State 2 selects the third picture, whose colour is checked in the pixels below.
    static_cast<butDat*>(button->data)->state = 2;
    block* pic = blkBlockCreate(bar, kBlockPicture, "LOGO", 80, 0, kAnchorAfter, button);
    blkSetTexDat(pic, picture(40, 28, 0xE0A030FF));
    static char title[25] = "NEW ACTION LIST";
    block* edit = blkBlockCreate(bar, kBlockEdit, "TITLE", 20, 70, 0, nullptr);
    blkSetEdDat(edit, picture(220, 22, 0x101820FF), title, 24, 0);
    block* combo = blkBlockCreate(bar, kBlockCombo, "CMB1", 20, 110, 0, nullptr);
    blkSetCmbDat(combo, 230);
    block* track = blkBlockCreate(bar, kBlockPicture, "PLAYBACK", 20, 150, 0, nullptr);
    blkSetTexDat(track, picture(240, 12, 0x607080FF));
    // The knob is 18 high and the track 12, so an offset of -3 lets it stand out by 3 pixels above
    // and below.
    block* slider = blkBlockCreate(bar, kBlockSlider, "SLIDER", 0, -3, kAnchorRelY, track);
    blkSetSliDat(slider, picture(10, 18, 0xF0F0F0FF), 8000, 2000, 800, nullptr);
    block* scroll = blkBlockCreate(bar, kBlockScroll, "SCRL", 0, 0, 0x38, nullptr);
    tex* parts[kScrPictures];
    const uint32_t colours[] = {0x404850FF, 0x303840FF, 0x404850FF, 0xA0B0C0FF, 0x8090A0FF,
                                0xA0B0C0FF, 0,          0,          0,          0};
    // The OR makes the entries with colour 0 opaque as well.
    for (int i = 0; i < kScrPictures; ++i) parts[i] = picture(10, 4, colours[i] | 0xFF);
    blkSetScrDat(parts, scroll);
    blkAreaLayout(back);
    blkAreaLayout(bar);
    // Taller than the view, otherwise blkScrollDraw would leave the bar out.
    static_cast<scrDat*>(scroll->data)->contentHeight = 500;
    static_cast<scrDat*>(scroll->data)->thumb = 30;
    static_cast<edDat*>(edit->data)->editing = 1;
    static_cast<edDat*>(edit->data)->anchor = 3;
    blkHost.commentDraw = nullptr;
    discard();
    wemInitDrawState();
    osGDIViewSpace(0);
    // Hidden during the area pass, because blkDraw gives a combo no colour of its own and would
    // use whatever is current.
    combo->flags &= ~kBlockDrawn;
    blkAreaDraw(back);
    blkAreaDraw(bar);
    // The combo's box in a colour of its own, without a texture.
    combo->flags |= kBlockDrawn;
    osGDIDisable(kGlTexture2D);
    osGDIColor3f(0.9f, 0.9f, 0.2f);
    // Drawn on its own, it still relies on the viewport that the pass over bar set last.
    blkDraw(combo);
    osGDIEnable(kGlTexture2D);
    osGDIViewSpace(1);
    present();
    // The middle of the 48 by 28 button at (20, 20).
    EXPECT_EQ(at(44, 34), 0x3CDC64u);   // the button in its on state
    EXPECT_EQ(at(120, 34), 0xE0A030u);  // the picture
    EXPECT_EQ(at(415, 60), 0x8090A0u);  // the scroll thumb's middle
    EXPECT_EQ(at(30, 156), 0x607080u);  // the slider's track
    // The colour components are cut to bytes: 0.9 * 255 gives 229, or E5, and 0.2 * 255 gives 51,
    // or 33.
    EXPECT_EQ(at(30, 120), 0xE5E533u);  // the combo's box
    EXPECT_EQ(at(300, 20), 0x2B3A4Au);  // the plate
    const char* folder = getenv("KZ_BLK_DEMO_DIR");
    const std::string path = std::string(folder ? folder : ".") + "/blk_demo.png";
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    // Fatal on failure, since the loop below indexes the pixels with the width returned here.
    ASSERT_TRUE(win32SimWindowPixels(window->hwnd, &px, &w, &h));
    std::vector<uint32_t> demo;
    // Copies out the upper-left 420 by 200 pixels; rows in the source are w pixels apart.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 420; ++x) demo.push_back(px[(size_t)y * w + x]);
    EXPECT_TRUE(win32SimWritePngPixels(demo.data(), 420, 200, path.c_str()));
}

}  // namespace
