// Text drawn by the toolkit's fonts from the real pack, read back from the window: every
// glyph shows its sheet cell as the font cuts it, and no ink of a sheet goes unshown.
#include "app_state.h"
#include "link_manager.h"
#include "dl_context.h"
#include "os_system.h"
#include "os_window.h"
#include "sim_desktop_test_support.h"
#include "test_screen.h"
#include "wem_edit.h"
#include "wem_font.h"
#include "wem_screen.h"
#include "wem_tex.h"

#include <win32_sim.h>
#include <win32_sim_desktop.h>

#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

class FontPixels : public testing::Test {
protected:
    void SetUp() override {
        win32SimResetDesktop();
        ASSERT_EQ(guiDemoLoadPack((LPCWSTR)simtest::zFolder(KZ_BIN_DIR).c_str()), 1);
        system.init();
        appSystem = &system;
        window =
            system.createWindow(TEXT("gui"), 0, 0, kDesignWidth, kDesignHeight, 0, 0, kDesignWidth,
                                kDesignHeight, 0, kContextDisplayList, 0, 0, 0, 0);
        ASSERT_NE(window, nullptr);
        window->makeCurrent();
        tex.create(512);
        sprites.create(16);
        scope = new WemCurrentScope(&tex, &sprites, &objects);
        ASSERT_TRUE(wemTexLoadPack(kPackLastPicture));
        ui.width = kDesignWidth;
        ui.height = kDesignHeight;
        ui.setViewport();
        wemSetDrawState();
        osGDIClearColor(0, 0, 0, 1);
        osGDIClear();
    }
    void TearDown() override {
        delete scope;
        system.destroyWindow(window);
        system.term();
        appSystem = nullptr;
        win32SimResetDesktop();
    }
    void present() {
        window->swapBuffers();
        ASSERT_TRUE(win32SimWindowPixels(window->hwnd, &shown, &shownW, &shownH));
    }
    bool drawnInk(int x, int y) const { return (shown[(size_t)y * shownW + x] & 0xFFFFFF) != 0; }
    // Ink of a sheet pixel, counted from the picture's top-left.
    static bool sheetInk(const CwemTexObj* t, int x, int y) {
        return t->pixels[((size_t)y * t->imageWidth + x) * 4 + 3] > 15;
    }
    static int sheetInkCount(const CwemTexObj* t) {
        int n = 0;
        for (int y = 0; y < t->imageHeight; ++y)
            for (int x = 0; x < t->imageWidth; ++x) n += sheetInk(t, x, y);
        return n;
    }
    // The sheet pixel shown at pixel (x, y) of a quad of qw x qh drawn from the cell whose
    // texture coordinates run from (u0, v0) to (u1, v1); v = 1 is the picture's top.
    static bool cellPixel(const CwemTexObj* t, double u0, double v0, double u1, double v1, int qw,
                          int qh, int x, int y, int* sx, int* sy) {
        const double W = t->imageWidth, H = t->imageHeight;
        *sx = (int)floor(W * u0 + (x + 0.5) * (W * u1 - W * u0) / qw);
        *sy = (int)ceil(H * (1 - v0) + (y + 0.5) * (H * v0 - H * v1) / qh) - 1;
        return *sx >= 0 && *sx < W && *sy >= 0 && *sy < H;
    }
    // Compares the quad at (qx, qy) with its cell; returns the quad's ink.
    int expectQuad(const CwemTexObj* t, const char* what, double u0, double v0, double u1,
                   double v1, int qw, int qh, int qx, int qy) {
        int ink = 0;
        for (int y = 0; y < qh; ++y)
            for (int x = 0; x < qw; ++x) {
                int sx, sy;
                const bool want =
                    cellPixel(t, u0, v0, u1, v1, qw, qh, x, y, &sx, &sy) && sheetInk(t, sx, sy);
                EXPECT_EQ(drawnInk(qx + x, qy + y), want)
                    << what << " at (" << x << ", " << y << ")";
                ink += want;
            }
        return ink;
    }
    // Draws all 96 codes of an ASCII sheet at one pixel a sheet pixel, a row of the sheet
    // per line, and checks every glyph against its cell.
    void expectWholeAsciiSheet(int picture, int size) {
        CwemTexObj* t = wemTexture(picture);
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(t->imageWidth, 16 * size) << "one sheet pixel a screen pixel";
        CwemFont* f = wemNewFont(picture, kPicGlyphSymbols, size, size, kAlignLeft, 0);
        f->setColor(1, 1, 1, 1);
        const int x0 = 20, y0 = 20, line = 3 * size;
        for (int row = 0; row < 6; ++row) {
            char text[17] = {};
            for (int col = 0; col < 16; ++col) {
                const char c = (char)(32 + row * 16 + col);
                text[col] = c == '@' ? ' ' : c;  // the at sign starts a symbol
            }
            f->draw(text, x0, (float)(y0 + row * line));
        }
        delete f;
        present();
        const double t0 = (size == 6 || size == 7) ? 0.98 : 1.0;
        int ink = 0;
        for (int g = 0; g < 96; ++g) {
            if (g == '@' - 32) continue;
            const int col = g % 16, row = g / 16;
            const int lowered = strchr("gjpqy", 32 + g) ? size / 5 : 0;
            const std::string what = "'" + std::string(1, (char)(32 + g)) + "'";
            ink += expectQuad(t, what.c_str(), col / 16.0, t0 - row / 6.0, (col + 1) / 16.0,
                              t0 - row / 6.0 - 0.18181819, size, size + 1, x0 + col * size,
                              y0 + row * line + lowered);
        }
        int atInk = 0;  // the at sign's cell, not drawn
        for (int y = 0; y <= size; ++y)
            for (int x = 0; x < size; ++x) {
                int sx, sy;
                const int g = '@' - 32;
                if (cellPixel(t, g % 16 / 16.0, t0 - g / 16 / 6.0, (g % 16 + 1) / 16.0,
                              t0 - g / 16 / 6.0 - 0.18181819, size, size + 1, x, y, &sx, &sy))
                    atInk += sheetInk(t, sx, sy);
            }
        // Each ink pixel of the sheet is shown by one glyph: none falls between the cuts.
        EXPECT_EQ(ink + atInk, sheetInkCount(t));
    }

    CosSystemWin32 system;
    CosWinWin32* window = nullptr;
    CwemTexMng tex;
    CwemSpriteMng sprites;
    CwemObjectMng objects;
    WemCurrentScope* scope = nullptr;
    CwemUI ui;
    std::vector<uint32_t> shown;
    int shownW = 0, shownH = 0;
};

TEST_F(FontPixels, ValueFieldSheetShowsEveryGlyphWhole) { expectWholeAsciiSheet(2, 7); }
TEST_F(FontPixels, ChoiceListSheetShowsEveryGlyphWhole) { expectWholeAsciiSheet(173, 6); }
TEST_F(FontPixels, ActionListSheetShowsEveryGlyphWhole) { expectWholeAsciiSheet(1, 18); }

TEST_F(FontPixels, GlyphSetDigitsShowTheirCells) {
    CwemTexObj* t = wemTexture(172);
    ASSERT_NE(t, nullptr);
    CwemFont2 f;
    f.init(0, t->texture, t->imageWidth, t->imageHeight);
    f.size = f.glyphWidth = f.glyphHeight = f.advance = 15;
    f.setColor(1, 1, 1, 1);
    const char* text = "+0123456789-";
    f.draw(40, 300, text);
    present();
    int ink = 0;
    for (int k = 0; k < 12; ++k) {
        const int cell = wemGlyphCell(0, text[k]);
        const std::string what = "'" + std::string(1, text[k]) + "'";
        ink += expectQuad(t, what.c_str(), cell / 12.0, 1.0, (cell + 1) / 12.0, 0.0, 15, 15,
                          40 + 15 * k, 300);
    }
    EXPECT_EQ(ink, sheetInkCount(t));
}

}  // namespace
