/*
 * Draws text through both font classes and checks the recorded display list: translations for pen
 * moves, texture coordinates for the chosen cell, vertices for the quad size. The recording grows
 * until discard(), so a test that draws in a loop empties it before the next case. Item splitting,
 * text widths and cell lookup are checked directly on return values. The last test instead renders
 * a sheet and reads pixels back, which ties the cell arithmetic to what appears on screen.
 */
#include "wem_font.h"

#include "gui_test_support.h"
#include "wem_widget.h"

using namespace guitest;

namespace {

class Fonts : public Screen {
protected:
    void SetUp() override {
        Screen::SetUp();
        // The textures are null because these tests look at coordinates, which follow from the
        // sheet sizes given here.
        font.setGlyphTextures(nullptr, nullptr, 256, 96, 128, 48);
    }
    // Pen moves (translations) after the first one, which places the text.
    std::vector<std::pair<int, int>> moves() {
        // Index 0 holds the placing translation itself; pen moves start at index 1.
        std::vector<std::pair<int, int>> out;
        for (const Node& n : only(recorded(), eDL_TRANSLATE)) out.push_back({n.i(0), n.i(1)});
        return out;
    }
    CwemFont font;
};

TEST_F(Fonts, TextItems) {
    // Plain text needs one item per byte, so the buffer has room for the longest text accepted.
    WemGlyphItem it[kFontTextMax];
    ASSERT_EQ(wemFontItems("@05", it), 1);
    EXPECT_EQ(it[0].kind, 1);
    EXPECT_EQ(it[0].code, 5);
    ASSERT_EQ(wemFontItems("A@12b", it), 3);
    EXPECT_EQ(it[0].kind, 0);
    EXPECT_EQ(it[0].code, 'A' - 32);
    EXPECT_EQ(it[1].kind, 2);
    EXPECT_EQ(it[1].code, 12);
    EXPECT_EQ(it[2].code, 'b' - 32);
    EXPECT_EQ(wemFontItems("x@1", it), 3);  // an escape cut short is plain text
    std::string longText(300, 'a');
    // 300 characters stop at 127 items, which keeps the writes inside the buffer.
    EXPECT_EQ(wemFontItems(longText.c_str(), it), kFontTextMax);
}

TEST_F(Fonts, SymbolCells) {
    font.proportional = 0;
    font.draw("@12@05", 0, 0);
    const auto t = only(recorded(), eDL_TEXCOORD);
    // A glyph records four texture coordinates, so t[0] starts the first symbol and t[4] the
    // second.
    ASSERT_EQ(t.size(), 8u);
    EXPECT_EQ(t[0].f(0), 4.0f / 8);  // n 12: row 1, column 4
    EXPECT_FLOAT_EQ(t[0].f(1), 1 - 1.0f / 3);
    // Index 2 is the opposite corner. V falls going down the picture: row 1 of three runs from 2/3
    // to 1/3.
    EXPECT_FLOAT_EQ(t[2].f(1), 2.0f / 3 - 1.0f / 3);
    EXPECT_EQ(t[4].f(0), 5.0f / 8);  // n 5: wide, row 0
    EXPECT_FLOAT_EQ(t[4].f(1), 5.0f / 6);
    const auto v = only(recorded(), eDL_VERTEX);
    EXPECT_EQ(v[5].i(0), 36);  // twice the glyph width
    EXPECT_EQ(moves()[1], std::make_pair(18, 0));
    EXPECT_EQ(moves()[2], std::make_pair(36, 0));
}

// The pen drops 3 before the first descender, stays down through a run of them and rises before
// the next ordinary letter. "ga" therefore gives down, advance, up, advance, while "gy" drops once
// and has no closing rise.
TEST_F(Fonts, DescendersShiftThePen) {
    font.proportional = 0;
    struct {
        const char* text;
        std::vector<std::pair<int, int>> pen;  // after the placing translate
    } cases[] = {
        {"gy", {{0, 3}, {18, 0}, {18, 0}}},
        {"ga", {{0, 3}, {18, 0}, {0, -3}, {18, 0}}},
        {"ab", {{18, 0}, {18, 0}}},
    };
    for (auto& c : cases) {
        font.draw(c.text, 5, 6);
        auto m = moves();
        // Stops the test before m[0] would read an empty vector.
        ASSERT_FALSE(m.empty());
        EXPECT_EQ(m[0], std::make_pair(5, 6)) << c.text;
        m.erase(m.begin());
        EXPECT_EQ(m, c.pen) << c.text;
        discard();
    }
}

TEST_F(Fonts, ProportionalBearingsAndWidths) {
    // Bearings are tenths of the glyph size cut to whole pixels: 3 x 18 / 10 gives 5, not 5.4.
    EXPECT_EQ(font.textWidth("i"), 8);   // 18 - 5 - 5
    EXPECT_EQ(font.textWidth("0"), 17);  // 18 - 0 - 1
    EXPECT_EQ(font.textWidth("@05@12"), 36 + 18);
    EXPECT_EQ(font.textWidth(nullptr), 0);
    EXPECT_EQ(font.textWidth("%d", 42), 36);
    font.proportional = 0;
    EXPECT_EQ(font.textWidth("a@05"), 4 * 18);  // the escape counts three characters
    font.proportional = 1;
    // Drawing and measuring must agree: the pen goes back 5 and forward 13, a net 8, the same as
    // textWidth("i").
    font.draw("i", 0, 0);
    const auto m = moves();
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[1], std::make_pair(-5, 0));  // left bearing 3 x 18 / 10
    EXPECT_EQ(m[2], std::make_pair(13, 0));  // 18 - 3 x 18 / 10
}

// Four characters at an advance of 15 make 60. Centring moves the start back by half, 100 - 30 =
// 70, and right alignment by the whole, 100 - 60 = 40.
TEST_F(Fonts, AlignmentMovesTheStart) {
    font.advance = 15;
    struct {
        int align;
        int x;
    } cases[] = {{kAlignLeft, 100}, {kAlignCentre, 70}, {kAlignRight, 40}};
    for (auto c : cases) {
        font.align = c.align;
        font.drawText("abcd", 100, 0);
        EXPECT_EQ(moves()[0].first, c.x) << c.align;
        // Without this, moves()[0] would still be the first case's placement.
        discard();
    }
}

TEST_F(Fonts, SmallSizesSampleSlightlyLower) {
    font.proportional = 0;
    // These two sizes sit on either side of the switch: 7 samples from 0.98 down, 8 from 1.0.
    for (int size : {7, 8}) {
        font.size = size;
        font.draw("0", 0, 0);  // code 48: row 1, column 0
        const auto t = only(recorded(), eDL_TEXCOORD);
        const float top = size == 7 ? 0.98f : 1.0f;
        EXPECT_FLOAT_EQ(t[0].f(1), top - 1.0f / 6) << size;
        EXPECT_FLOAT_EQ(t[2].f(1), top - 1.0f / 6 - 0.18181819f) << size;
        // The quad height comes from glyphHeight, still 18 here, and not from the size being
        // varied.
        EXPECT_EQ(only(recorded(), eDL_VERTEX)[2].i(1), 19);  // glyph height + 1
        discard();
    }
}

TEST_F(Fonts, VerticalTextTurnsAndRunsUp) {
    font.align = kAlignVertical;
    font.drawText("ig", 50, 60);
    const auto n = recorded();
    EXPECT_EQ(only(n, eDL_ROTATE)[0].f(0), -90.0f);
    const auto m = moves();
    ASSERT_EQ(m.size(), 6u);
    EXPECT_EQ(m[0], std::make_pair(50, 60));  // no alignment
    // Each horizontal move (dx, dy) becomes (dy, -dx) in vertical text: the bearing (-5, 0) turns
    // into (0, 5), the advance (13, 0) into (0, -13) and the descender drop (0, 3) into (3, 0).
    EXPECT_EQ(m[1], std::make_pair(0, 5));    // left bearing, along -y
    EXPECT_EQ(m[2], std::make_pair(0, -13));
    EXPECT_EQ(m[3], std::make_pair(3, 0));  // descender along x
    EXPECT_EQ(m[4], std::make_pair(0, 3));
    EXPECT_EQ(m[5], std::make_pair(0, -15));
}

TEST_F(Fonts, HorizontalTextIsUpright) {
    font.draw("a", 0, 0);
    const auto r = only(recorded(), eDL_ROTATE);
    // The rotation is recorded for upright text too, with an angle of zero.
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].f(0), 0.0f);
}

TEST_F(Fonts, PrintFormatsAndNullDrawsNothing) {
    font.print(0, 0, nullptr);
    font.draw(nullptr, 0, 0);
    EXPECT_TRUE(recorded().empty());
    font.print(0, 0, "TONE%d", 1);
    // "TONE1" has five characters and each glyph opens its own primitive.
    EXPECT_EQ(only(recorded(), eDL_BEGIN).size(), 5u);
}

TEST_F(Fonts, Font2Cells) {
    CwemFont2 f;
    f.init(0, nullptr, 120, 10);
    EXPECT_EQ(f.columns, 12);
    EXPECT_EQ(f.rows, 1);
    f.spacing = -2;
    // In this set "+" is cell 10 and digits are their own value, so the quads start at columns 10,
    // 1 and 2 of 12.
    f.draw(10, 20, "+12");
    const auto t = only(recorded(), eDL_TEXCOORD);
    ASSERT_EQ(t.size(), 12u);
    EXPECT_FLOAT_EQ(t[0].f(0), 10.0f / 12);
    EXPECT_FLOAT_EQ(t[4].f(0), 1.0f / 12);
    EXPECT_FLOAT_EQ(t[8].f(0), 2.0f / 12);
    EXPECT_EQ(moves()[1], std::make_pair(16, 0));  // advance + spacing
    // Sets map differently: 'A' in set 2 is 65 - 32 = 33, 'C' in set 4 is 67 - 65 = 2. A character
    // outside the set's cells gives -1.
    struct {
        int set;
        char c;
        int cell;
    } cells[] = {{2, 'A', 33}, {4, 'C', 2}, {4, 'a', -1}, {3, '-', -1}, {6, '9', 9}, {0, 'x', -1}};
    for (auto c : cells) EXPECT_EQ(wemGlyphCell(c.set, c.c), c.cell) << c.set << c.c;
    discard();
    f.init(2, nullptr, 256, 96);
    f.align = kAlignCentre;
    f.advance = 10;
    f.draw(100, 0, "abc");
    // Three characters at 10 make 30, and half of that is taken from 100.
    EXPECT_EQ(moves()[0].first, 85);
    const auto t2 = only(recorded(), eDL_TEXCOORD);
    EXPECT_FLOAT_EQ(t2[0].f(1), 1 - 4.0f / 6);  // 'a' is cell 65: row 4
}

}  // namespace

namespace {

// A sheet whose 16 x 6 cells are filled with a colour telling their index: the glyph of a
// character shows its own cell, the ASCII order running from the picture's top left.
TEST_F(Fonts, GlyphsComeFromTheirCellsOnScreen) {
    // Cells are 4 x 4 pixels. Red is twice the index, at most 190, so it fits a byte, and green is
    // 255 minus the index.
    const int slot = load(tga(64, 24, 32, [](int x, int y) {
        const uint32_t index = (uint32_t)(y / 4 * 16 + x / 4);
        return (index * 2) << 24 | (255 - index) << 16 | 0x80FF;
    }));
    ASSERT_GE(slot, 0);
    font.setGlyphTextures(texMng->pool[slot].texture, nullptr, 64, 24, 0, 0);
    // Fixed spacing keeps bearings from shifting the glyphs away from the sampled points.
    font.proportional = 0;
    font.size = font.glyphWidth = font.glyphHeight = 16;
    screen.setViewport();
    wemSetDrawState();
    font.draw("A~", 100, 100);  // cells 33 (row 2) and 94 (row 5)
    present();
    // (108, 108) is the middle of a 16-pixel glyph placed at (100, 100). Red reads 2 x 33 = 66.
    EXPECT_EQ(at(108, 108) >> 16, 66u);
    EXPECT_EQ((at(108, 108) >> 8) & 0xFF, 255u - 33);
    // The advance is still 18 though the glyphs are 16 wide, so the second middle lies 18 further
    // on: 2 x 94 = 188.
    EXPECT_EQ(at(108 + 18, 108) >> 16, 188u);
}

}  // namespace
