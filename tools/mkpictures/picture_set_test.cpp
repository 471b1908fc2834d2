// The drawn set as the pack holds it: every picture of the toolkit at the size
// its widget expects, stored bottom row first, and glyphs in the cells the fonts cut.
#include "font_cut.h"
#include "picture_desc.h"
#include "picture_draw.h"
#include "tga_file.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

const pic::Description& theSet() {
    static pic::Description desc;
    static bool loaded = [] {
        std::string error;
        bool ok = pic::parseFolder(KZ_PICTURE_SOURCES, &desc, &error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }();
    (void)loaded;
    return desc;
}

pic::Painter& painter() {
    static pic::Painter p(KZ_PICTURE_FONTS);
    return p;
}

// Draws picture n and sends it through the pack's TGA form.
std::vector<uint8_t> tgaOf(int n) {
    auto it = theSet().pictures.find(n);
    if (it == theSet().pictures.end()) return {};
    pic::Image im;
    std::string error;
    EXPECT_TRUE(painter().draw(theSet(), it->second, &im, &error)) << error;
    return pic::tgaEncode(im);
}

// The picture as the editor's texture code reads it: file row i becomes buffer
// row height - 1 - i, so buffer row 0 is the last stored row; R, G, B, A.
struct Decoded {
    int w = 0, h = 0, bpp = 0;
    std::vector<uint8_t> rgba;
    uint32_t pixel(int x, int row) const {  // row counted in the buffer
        const uint8_t* p = &rgba[((size_t)row * w + x) * bpp];
        return (uint32_t)p[0] << 24 | p[1] << 16 | p[2] << 8 | (bpp == 4 ? p[3] : 255);
    }
    // The picture's top is buffer row 0 (its last stored row) for the sprites.
    uint32_t shown(int x, int y) const { return pixel(x, y); }
    bool ink(int x, int y) const { return (shown(x, y) & 0xFF) != 0; }
};

Decoded editorDecode(const std::vector<uint8_t>& t) {
    Decoded d;
    d.w = t[12] | t[13] << 8;
    d.h = t[14] | t[15] << 8;
    d.bpp = t[16] == 24 ? 3 : 4;
    const size_t row = (size_t)d.w * d.bpp;
    d.rgba.assign(row * d.h, 0);
    for (int i = 0; i < d.h; ++i)
        memcpy(&d.rgba[(size_t)(d.h - 1 - i) * row], &t[18 + (size_t)i * row], row);
    for (size_t k = 0; k + 2 < d.rgba.size(); k += d.bpp) std::swap(d.rgba[k], d.rgba[k + 2]);
    return d;
}

struct Size {
    int first, last, w, h;
};

// The sizes the widgets are built around; the toolkit's layout depends on them.
const Size kSizes[] = {
    {0, 0, 25, 70},      {1, 1, 288, 105},    {2, 2, 112, 44},     {3, 3, 144, 54},
    {41, 42, 20, 16},    {140, 140, 50, 25},  {141, 141, 26, 14},  {143, 143, 46, 46},
    {145, 145, 10, 10},  {146, 146, 10, 32},  {147, 148, 10, 10},  {149, 149, 32, 10},
    {150, 151, 10, 10},  {152, 152, 10, 32},  {153, 154, 10, 10},  {155, 155, 32, 10},
    {156, 164, 10, 10},  {166, 166, 66, 26},  {167, 167, 14, 10},  {168, 168, 12, 10},
    {169, 169, 10, 10},  {170, 170, 8, 8},    {172, 172, 180, 15}, {173, 173, 96, 39},
    {174, 174, 180, 15}, {175, 175, 150, 15}, {176, 176, 120, 15}, {178, 185, 25, 15},
    {186, 186, 6, 6},    {187, 188, 24, 12},  {195, 195, 22, 66},  {196, 197, 18, 66},
    {260, 263, 25, 15},  {275, 278, 26, 16},
};

TEST(PictureSet, EveryToolkitPictureHasItsSizeAndDecodes) {
    for (const Size& s : kSizes) {
        for (int n = s.first; n <= s.last; ++n) {
            SCOPED_TRACE("picture " + std::to_string(n));
            std::vector<uint8_t> t = tgaOf(n);
            ASSERT_FALSE(t.empty()) << "not described";
            ASSERT_EQ(t.size(), 18u + (size_t)s.w * s.h * 4);
            EXPECT_EQ(t[2], 2);  // uncompressed true colour
            EXPECT_EQ(t[16], 32);
            pic::Image back;
            std::string error;
            ASSERT_TRUE(pic::tgaDecode(t, &back, &error)) << error;
            EXPECT_EQ(back.width, s.w);
            EXPECT_EQ(back.height, s.h);
            for (uint32_t p : back.pixels) ASSERT_TRUE(p >> 24 == 0 || p >> 24 == 255);
        }
    }
}

TEST(PictureSet, StoredBottomRowFirst) {
    pic::Description d;
    std::string error;
    ASSERT_TRUE(
        pic::parseDescription("picture 5 \"corner\"\n size 4 3\n"
                              " rect 0 0 1 1 fill #ff0000 crisp\nend\n",
                              "corner.pic", &d, &error))
        << error;
    pic::Image im;
    ASSERT_TRUE(painter().draw(d, d.pictures[5], &im, &error)) << error;
    std::vector<uint8_t> t = pic::tgaEncode(im);
    ASSERT_EQ(t.size(), 18u + 4 * 3 * 4);
    // The top-left pixel is the first of the last stored row, B G R A.
    const size_t last = 18 + 2 * 4 * 4;
    EXPECT_EQ(std::vector<uint8_t>(t.begin() + last, t.begin() + last + 4),
              (std::vector<uint8_t>{0, 0, 255, 255}));
    EXPECT_EQ(t[18 + 3], 0);  // the bottom-left pixel is empty
    // The editor's decoding puts it in buffer row 0, red first.
    EXPECT_EQ(editorDecode(t).pixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(editorDecode(t).pixel(0, 2), 0u);
}

TEST(PictureSet, UpturnedPicturesAreStoredTopRowFirst) {
    pic::Description d;
    std::string error;
    ASSERT_TRUE(
        pic::parseDescription("picture 5 \"corner\"\n size 4 3\n depth 24\n upturned\n"
                              " rect 0 0 1 1 fill #ff0000 crisp\nend\n",
                              "corner.pic", &d, &error))
        << error;
    pic::Image im;
    ASSERT_TRUE(painter().draw(d, d.pictures[5], &im, &error)) << error;
    EXPECT_EQ(im.at(0, 0), 0xFFFF0000u);  // the sheet shows it as drawn
    std::vector<uint8_t> t = pic::tgaEncode(im);
    ASSERT_EQ(t.size(), 18u + 4 * 3 * 3);
    EXPECT_EQ(t[17] & 0x20, 0);  // still a bottom-left origin
    EXPECT_EQ(std::vector<uint8_t>(t.begin() + 18, t.begin() + 21),
              (std::vector<uint8_t>{0, 0, 255}));         // first stored: the top-left pixel
    EXPECT_EQ(editorDecode(t).pixel(0, 2), 0xFF0000FFu);  // the last buffer row
}

// Rows of a cell (x, y, w, h) of the shown picture that hold ink.
std::vector<int> inkRows(const Decoded& d, int x0, int y0, int w, int h) {
    std::vector<int> rows;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (d.ink(x0 + x, y0 + y)) {
                rows.push_back(y);
                break;
            }
    return rows;
}

struct Ascii {
    int picture, size;
};

TEST(PictureSet, AsciiSheetsHoldEachCodeInItsQuadAsTheFontCutsIt) {
    for (const Ascii& a : {Ascii{2, 7}, Ascii{173, 6}, Ascii{1, 18}}) {
        SCOPED_TRACE("picture " + std::to_string(a.picture));
        Decoded d = editorDecode(tgaOf(a.picture));
        ASSERT_EQ(d.w, 16 * a.size);
        const int qh = a.size + 1;
        // Rows of the glyph quad that show ink.
        auto rows = [&](char c) {
            const pic::Cut cut = pic::asciiCut(d.w, d.h, a.size, c - 32);
            std::vector<int> out;
            for (int y = 0; y < qh; ++y)
                for (int x = 0; x < a.size; ++x) {
                    int sx, sy;
                    if (pic::cutPixel(cut, d.w, d.h, a.size, qh, x, y, &sx, &sy) && d.ink(sx, sy)) {
                        out.push_back(y);
                        break;
                    }
                }
            return out;
        };
        for (int c = 33; c < 127; ++c)
            EXPECT_FALSE(rows((char)c).empty()) << "no ink for '" << (char)c << "'";
        EXPECT_TRUE(rows(' ').empty());
        EXPECT_TRUE(rows(127).empty());
        // Where the ink sits tells the glyphs apart: a full stop low, an apostrophe high, a
        // bar over most of the quad, capitals and digits on one baseline.
        const int mid = qh / 2;
        EXPECT_GE(rows('.').front(), mid);
        EXPECT_LT(rows('\'').back(), mid);
        EXPECT_GE((int)rows('|').size(), qh * 2 / 3);
        EXPECT_GT(rows('-').front(), rows('\'').front());
        EXPECT_LT(rows('-').back(), rows('.').back());
        for (char c : std::string("0AHKTZ")) EXPECT_EQ(rows(c).back(), rows('E').back()) << c;
        // Letters with a descender are drawn higher by the font's shift.
        EXPECT_LT(rows('g').front(), rows('a').front());
    }
}

struct Row {
    int picture, cells;
    std::string chars;
};

TEST(PictureSet, OneRowSheetsHoldTheirCharactersInOrder) {
    for (const Row& r : {Row{172, 12, "0123456789+-"}, Row{174, 12, "0123456789+-"},
                         Row{175, 10, "0123456789"}, Row{176, 8, "ABCDEFGH"}}) {
        SCOPED_TRACE("picture " + std::to_string(r.picture));
        Decoded d = editorDecode(tgaOf(r.picture));
        ASSERT_EQ(d.w, 15 * r.cells);
        ASSERT_EQ(d.h, 15);
        std::vector<int> inkCount;
        for (int k = 0; k < r.cells; ++k) {
            int n = 0;
            for (int y = 0; y < 15; ++y)
                for (int x = 0; x < 15; ++x) n += d.ink(15 * k + x, y);
            EXPECT_GT(n, 0) << "cell " << k;
            inkCount.push_back(n);
        }
        if (r.chars[0] == '0') {
            EXPECT_LT(inkCount[1], inkCount[8]);  // "1" is lighter than "8"
            if (r.cells == 12) {
                EXPECT_TRUE(d.ink(10 * 15 + 7, 7) || d.ink(10 * 15 + 7, 8));  // "+" crosses
                EXPECT_FALSE(d.ink(11 * 15 + 7, 2));                          // "-" is flat
            }
        } else {
            // "E" closes its bottom right, "F" leaves it open.
            auto bottomRight = [&](int k) {
                int n = 0;
                for (int y = 10; y < 15; ++y)
                    for (int x = 8; x < 15; ++x) n += d.ink(15 * k + x, y);
                return n;
            };
            EXPECT_GT(bottomRight(4), 0);
            EXPECT_EQ(bottomRight(5), 0);
        }
    }
}

TEST(PictureSet, SymbolSheetKeepsWaveShapesInTheLowerHalfOfItsFirstRow) {
    Decoded d = editorDecode(tgaOf(3));
    ASSERT_EQ(d.w, 144);
    ASSERT_EQ(d.h, 54);
    for (int s = 0; s < 8; ++s) {
        SCOPED_TRACE("symbol " + std::to_string(s));
        EXPECT_TRUE(inkRows(d, 18 * s, 0, 18, 9).empty());   // the unused upper half
        EXPECT_FALSE(inkRows(d, 18 * s, 9, 18, 9).empty());  // the part the font cuts
    }
    for (int s : {8, 9, 10, 11, 12})
        EXPECT_FALSE(inkRows(d, 18 * (s % 8), 18 * (s / 8), 18, 18).empty()) << s;
}

// Pixels of a colour class: how the drawn direction of a picture shows.
int countIf(const Decoded& d, int x0, int y0, int x1, int y1, bool (*f)(uint32_t)) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += f(d.shown(x, y));
    return n;
}

bool bright(uint32_t p) { return (p & 0xFF) && ((p >> 24) + (p >> 16 & 0xFF)) > 300; }
bool amber(uint32_t p) { return (p & 0xFF) && (p >> 24) > 200 && (p >> 8 & 0xFF) < 120; }

TEST(PictureSet, PointersPointTheWayTheirWidgetsTurnThem) {
    // The knob's pointer is down at rotation 0 (its angle 0 points down).
    Decoded knob = editorDecode(tgaOf(143));
    EXPECT_GT(countIf(knob, 20, 30, 26, 46, amber), 8);
    EXPECT_EQ(countIf(knob, 0, 0, 46, 20, amber), 0);
    // Arrows: narrow end toward where they point.
    struct Arrow {
        int picture;
        int nx0, ny0, nx1, ny1, wx0, wy0, wx1, wy1;  // narrow and wide halves
    };
    for (const Arrow& a :
         {Arrow{157, 2, 2, 8, 4, 2, 5, 8, 7}, Arrow{159, 2, 6, 8, 8, 2, 3, 8, 5},
          Arrow{161, 2, 2, 4, 8, 5, 2, 7, 8}, Arrow{163, 6, 2, 8, 8, 3, 2, 5, 8},
          Arrow{262, 6, 2, 19, 7, 6, 8, 19, 12}, Arrow{260, 6, 8, 19, 12, 6, 2, 19, 7}}) {
        SCOPED_TRACE("picture " + std::to_string(a.picture));
        Decoded d = editorDecode(tgaOf(a.picture));
        EXPECT_LT(countIf(d, a.nx0, a.ny0, a.nx1, a.ny1, bright),
                  countIf(d, a.wx0, a.wy0, a.wx1, a.wy1, bright));
    }
    // The balloon's pointer points down at rotation 0, toward the control.
    Decoded p = editorDecode(tgaOf(168));
    EXPECT_TRUE(p.ink(6, 8));
    EXPECT_FALSE(p.ink(0, 8));
    EXPECT_TRUE(p.ink(0, 0));
}

TEST(PictureSet, LitAndHeldFacesDifferFromTheirNormalFace) {
    const std::vector<uint8_t> normal = tgaOf(184);
    for (int n : {185, 180, 181, 182, 183, 178, 179}) EXPECT_NE(tgaOf(n), normal) << n;
    EXPECT_NE(tgaOf(275), tgaOf(277));
    EXPECT_NE(tgaOf(41), tgaOf(42));
    // Stretched pictures vary only across their bar.
    for (int n : {146, 152, 195}) {
        Decoded d = editorDecode(tgaOf(n));
        for (int y = 1; y < d.h - 1; ++y)
            for (int x = 0; x < d.w; ++x)
                if (n == 195) {
                    ASSERT_EQ(d.shown(x, y), d.shown(0, y)) << n;
                } else {
                    ASSERT_EQ(d.shown(x, y), d.shown(x, 0)) << n;
                }
    }
}

// The synthesizer screen's panels are laid out from their pictures' sizes: a
// tone panel folds to a 30-pixel strip by the fraction 30 / width, its title tab
// is flush with its left edge, and the row formula (header 877 wide from x 72,
// panels 94 in and 7 apart) puts the panels back where they were built.
TEST(PictureSet, SynthesizerPanelsFitTheirLayout) {
    struct Panel {
        int plate, firstBody, lastBody, tab;
        double foldFraction, builtX, tabX;
    };
    const Panel panels[] = {
        {290, 286, 289, 292, 0.1910828, -266, -47},    // LFO (291: the modulation plate)
        {298, 300, 302, 299, 0.13333334, -68, -77},    // oscillator
        {303, 305, 306, 304, 0.14018692, 158.5, -65},  // filter
        {307, 309, 310, 308, 0.2, 347.5, -40},         // amplifier
    };
    auto size = [](int n) {
        std::vector<uint8_t> t = tgaOf(n);
        EXPECT_GE(t.size(), 18u) << "picture " << n << " not described";
        return t.size() < 18 ? std::pair<int, int>{0, 0}
                             : std::pair<int, int>{t[12] | t[13] << 8, t[14] | t[15] << 8};
    };
    ASSERT_EQ(size(285), (std::pair<int, int>{877, 238}));
    ASSERT_EQ(size(284), size(285));
    double widths[4], sum = 0;
    for (int i = 0; i < 4; ++i) {
        const Panel& p = panels[i];
        const auto [w, h] = size(p.plate);
        EXPECT_EQ(h, 230) << p.plate;
        EXPECT_NEAR(30.0 / w, p.foldFraction, 1e-6) << p.plate;
        for (int b = p.firstBody; b <= p.lastBody; ++b) EXPECT_EQ(size(b), size(p.plate)) << b;
        EXPECT_DOUBLE_EQ(-w / 2.0 + size(p.tab).first / 2.0, p.tabX) << p.tab;
        EXPECT_EQ(size(p.tab).second, 18) << p.tab;
        widths[i] = w;
        sum += w;
    }
    EXPECT_EQ(size(291), size(290));
    EXPECT_DOUBLE_EQ(-157 / 2.0 + size(293).first / 2.0, -3);  // the modulation LFO's tab
    // The row laid out unfolded, in window x: the header's centre and the panels'.
    const double fraction = (sum + 129) / 877, half = 877 * fraction / 2;
    double f = 72 + 94;
    const double laidOut[4] = {f + 1 + widths[0] / 2, f + widths[0] + 7 + 1 + widths[1] / 2,
                               f + widths[0] + widths[1] + 14 + widths[2] / 2,
                               f + widths[0] + widths[1] + widths[2] + 21 + widths[3] / 2};
    for (int i = 0; i < 4; ++i)  // LFO and oscillator land one pixel right of the build
        EXPECT_NEAR(laidOut[i], 72 + 877 / 2.0 + panels[i].builtX, i < 2 ? 1.0 : 0.0) << i;
    EXPECT_LE(f + sum + 21, 72 + 2 * half);  // the amplifier ends inside the header
}

// Every picture the synthesizer screen puts on its panels is drawn.
TEST(PictureSet, SynthesizerScreenHasNoPlaceholder) {
    std::vector<int> used = {0, 1, 2, 3, 41, 42, 140, 141, 143, 144, 171, 172, 174, 175, 176, 177};
    for (int n = 145; n <= 170; ++n)
        if (n != 165) used.push_back(n);
    for (int n = 178; n <= 197; ++n) used.push_back(n);
    for (int n = 202; n <= 206; ++n) used.push_back(n);
    for (int n = 233; n <= 352; ++n)
        if (n != 235 && n != 236 && n != 319 && n != 320) used.push_back(n);
    for (int n : used) EXPECT_EQ(theSet().pictures.count(n), 1u) << "picture " << n;
}

TEST(PictureSet, PlaceholdersAreSmallValidPictures) {
    pic::Image im = pic::Painter::placeholder();
    std::vector<uint8_t> t = pic::tgaEncode(im);
    pic::Image back;
    std::string error;
    ASSERT_TRUE(pic::tgaDecode(t, &back, &error)) << error;
    EXPECT_EQ(back.width, 16);
    EXPECT_EQ(back.pixels, im.pixels);
}

}  // namespace

// Through the editor's own upload and renderer: a sprite shows its picture the
// right way up, and a knob turned by 90 degrees points left.
#include "app_state.h"
#include "dl_context.h"
#include "os_system.h"
#include "os_window.h"

namespace {

const int kW = 120, kH = 100;

class OnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        system.init();
        appSystem = &system;
        window = system.createWindow(TEXT("pictures"), 10, 10, kW, kH, 50, 50, kW, kH, 0,
                                     kContextDisplayList, 0, 0, 0, 0);
        ASSERT_NE(window, nullptr);
        ASSERT_NE(window->context, nullptr);
        window->makeCurrent();
    }
    void TearDown() override {
        if (system.windowManager()) {
            const std::vector<CosWinI*> open = system.windowManager()->windows();
            for (CosWinI* w : open) system.destroyWindow(w);
        }
        system.term();
        appSystem = nullptr;
    }
    // Loads the picture as the texture code does and draws it as a plain sprite
    // centred at (cx, cy), rotated by angle.
    void sprite(const std::vector<uint8_t>& tga, float cx, float cy, float angle,
                bool flipV = false) {
        Decoded d = editorDecode(tga);
        keep.push_back(d.rgba);
        DlTexture* t = nullptr;
        osGDIGenTexture(&t);
        osGDIBindTexture(t);
        osGDISetUploadFormat(d.bpp == 4 ? 4 : 1);
        osGDITexImage(d.w, d.h, keep.back().data());
        osGDIBindTexture(nullptr);
        osGDIViewport(0, 0, kW, kH);
        osGDIClearColor(0, 0, 0, 1);
        osGDIClear();
        osGDIEnable(3553);
        osGDIBindTexture(t);
        osGDIPushMatrix();
        osGDITranslatef(cx, cy, 0);
        osGDIRotatef(angle, 0, 0, 1);
        osGDIColor4f(1, 1, 1, 1);
        osGDIBegin(7);
        const int hw = (int)(d.w / 2.0f + 0.5f), hh = (int)(d.h / 2.0f + 0.5f);
        const float corner[4][4] = {{(float)-hw, (float)-hh, 0, 1},
                                    {(float)hw, (float)-hh, 1, 1},
                                    {(float)hw, (float)hh, 1, 0},
                                    {(float)-hw, (float)hh, 0, 0}};
        for (const auto& c : corner) {
            osGDITexCoord2f(c[2], flipV ? 1 - c[3] : c[3]);
            osGDIVertex2f(c[0], c[1]);
        }
        osGDIEndPrim();
        osGDIPopMatrix();
        window->swapBuffers();
    }
    uint32_t at(int x, int y) const {  // window pixel, from the bottom-up back buffer
        const DlContext* c = window->context;
        const int w = c->backInfo.bmiHeader.biWidth, h = c->backInfo.bmiHeader.biHeight;
        return c->backBits[(size_t)(h - 1 - y) * w + x] & 0xFFFFFF;
    }
    CosSystemWin32 system;
    CosWinWin32* window = nullptr;
    std::vector<std::vector<uint8_t>> keep;
};

TEST_F(OnScreen, SpriteShowsThePictureUpright) {
    pic::Description d;
    std::string error;
    ASSERT_TRUE(
        pic::parseDescription("picture 5 \"corners\"\n size 20 10\n"
                              " rect 0 0 20 10 fill #808080 crisp\n"
                              " rect 0 0 4 4 fill #ff0000 crisp\n"
                              " rect 16 6 4 4 fill #0000ff crisp\nend\n",
                              "corners.pic", &d, &error))
        << error;
    pic::Image im;
    ASSERT_TRUE(painter().draw(d, d.pictures[5], &im, &error)) << error;
    sprite(pic::tgaEncode(im), 60, 50, 0);
    // The sprite spans 40..60 across and 45..55 down.
    EXPECT_EQ(at(51, 47), 0xFF0000u);  // top left of the picture, top left on screen
    EXPECT_EQ(at(68, 53), 0x0000FFu);  // bottom right
    EXPECT_EQ(at(68, 47), 0x808080u);
}

// Page tabs and section switches are drawn with flipV: stored upside down, they
// show the right way up, the shown tab's amber line along its lower edge.
TEST_F(OnScreen, FlippedPicturesShowUpright) {
    auto amberRows = [&](int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 30; x < 90; ++x) {
                uint32_t p = at(x, y);
                n += (p >> 16) > 200 && (p & 0xFF) < 120;
            }
        return n;
    };
    sprite(tgaOf(239), 60, 50, 0, true);  // spans y 41 to 59
    EXPECT_GT(amberRows(56, 59), 40);
    EXPECT_EQ(amberRows(41, 46), 0);
    sprite(tgaOf(239), 60, 50, 0, false);
    EXPECT_EQ(amberRows(56, 59), 0);
}

TEST_F(OnScreen, KnobPointerFollowsTheAngle) {
    auto amberAt = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                uint32_t p = at(x, y);
                n += (p >> 16) > 200 && (p & 0xFF) < 120;
            }
        return n;
    };
    sprite(tgaOf(143), 60, 50, 0);
    EXPECT_GT(amberAt(55, 55, 66, 75), 8);  // down at angle 0
    EXPECT_EQ(amberAt(37, 27, 83, 50), 0);
    sprite(tgaOf(143), 60, 50, 90);
    EXPECT_GT(amberAt(37, 45, 57, 56), 8);  // left at 90, as the knob counts its angle
    EXPECT_EQ(amberAt(60, 27, 83, 73), 0);
}

}  // namespace
