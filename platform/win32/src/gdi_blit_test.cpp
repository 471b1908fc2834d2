// Whole-surface paths of the stand-in's drawing: layer compositing, rectangle fills and
// GDI+ drawing with image attributes of pixels that change between draws.
#include <gdiplus.h>
#include <windows.h>
#include <win32_sim.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

// A memory DC with a 32-bit DIB selected; rows top first when height < 0.
struct Dib {
    Dib(int w, int h) {
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits),
                                  nullptr, 0);
        old = SelectObject(dc, bitmap);
    }
    ~Dib() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    BITMAPINFO info = {};
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    uint32_t* bits = nullptr;
};

TEST(GdiBlit, LayerCompositeCopiesOpaqueRunsKeepsEmptyAndBlendsTheRest) {
    const int w = 41;
    Dib layer(w, -2), back(w + 6, -2);
    // Opaque runs of 1, 9 and 17 pixels (shorter and longer than a block of eight), empty
    // pixels between them, one half-covered pixel and one opaque run up to the row's end.
    std::vector<char> kind(w, '.');
    kind[2] = 'o';
    for (int i = 4; i < 13; ++i) kind[i] = 'o';
    for (int i = 14; i < 31; ++i) kind[i] = 'o';
    kind[32] = 'h';
    for (int i = 34; i < w; ++i) kind[i] = 'o';
    for (int y = 0; y < 2; ++y)
        for (int i = 0; i < w; ++i) {
            const uint32_t o = 0xFF000000u | (y * 64 + i) * 0x010203u;
            layer.bits[y * w + i] = kind[i] == 'o' ? o : kind[i] == 'h' ? 0x80400000u : 0;
        }
    for (int i = 0; i < (w + 6) * 2; ++i) back.bits[i] = 0x000000FFu + (i << 8);
    std::vector<uint32_t> under(back.bits, back.bits + (w + 6) * 2);
    BLENDFUNCTION f = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ASSERT_TRUE(AlphaBlend(back.dc, 3, 0, w, 2, layer.dc, 0, 0, w, 2, f));
    for (int y = 0; y < 2; ++y) {
        for (int i = 0; i < w; ++i) {
            const uint32_t d = back.bits[y * (w + 6) + 3 + i], u = under[y * (w + 6) + 3 + i];
            if (kind[i] == 'o') {
                EXPECT_EQ(d, layer.bits[y * w + i]) << y << "," << i;
            } else if (kind[i] == '.') {
                EXPECT_EQ(d, u) << y << "," << i;
            }
        }
        const uint32_t half = back.bits[y * (w + 6) + 3 + 32], u = under[y * (w + 6) + 3 + 32];
        EXPECT_EQ(half >> 24, 0x80u);
        EXPECT_EQ((half >> 16) & 0xFF, 0x40u + (((u >> 16) & 0xFF) * 127 + 127) / 255);
        EXPECT_EQ(half & 0xFF, (0xFFu * 127 + 127) / 255);
        for (int x : {0, 1, 2, w + 3, w + 4, w + 5})  // outside the destination rectangle
            EXPECT_EQ(back.bits[y * (w + 6) + x], under[y * (w + 6) + x]);
    }
}

TEST(GdiBlit, StretchBltMapsColumnsAndClipsToBothBitmaps) {
    struct Case {
        int xd, wd, xs, ws;
        std::vector<uint32_t> row;
    };
    const Case cases[] = {
        {1, 3, 2, 3, {0, 3, 4, 5, 0}},   // one to one
        {-1, 4, 0, 4, {2, 3, 4, 0, 0}},  // the target's left edge cuts it
        {0, 4, 4, 4, {5, 6, 0, 0, 0}},   // the source ends first
        {4, -3, 0, 3, {0, 3, 2, 1, 0}},  // mirrored
        {0, 4, 0, 2, {1, 1, 2, 2, 0}},   // stretched
        {0, 2, 1, 4, {2, 4, 0, 0, 0}},   // shrunk
        {9, 2, 0, 2, {0, 0, 0, 0, 0}},   // wholly outside the target
    };
    for (const Case& c : cases) {
        Dib src(6, -2), dst(5, -2);
        for (int i = 0; i < 12; ++i) src.bits[i] = i < 6 ? i + 1 : 100 + i - 5;
        for (int flip : {0, 1}) {
            for (int i = 0; i < 10; ++i) dst.bits[i] = 0;
            // The second pass turns the rows over as well.
            ASSERT_TRUE(StretchBlt(dst.dc, c.xd, flip ? 2 : 0, c.wd, flip ? -2 : 2, src.dc, c.xs, 0,
                                   c.ws, 2, SRCCOPY));
            for (int x = 0; x < 5; ++x) {
                const uint32_t top = c.row[x], bottom = top ? top + 100 : 0;
                EXPECT_EQ(dst.bits[x], flip ? bottom : top) << c.xd << "," << c.wd << ":" << x;
                EXPECT_EQ(dst.bits[5 + x], flip ? top : bottom) << c.xd << "," << c.wd << ":" << x;
            }
        }
    }
}

TEST(GdiBlit, FillRectIsClippedToTheBitmapInBothRowOrders) {
    for (int rows : {-5, 5}) {
        Dib d(7, rows);
        HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
        RECT r = {-2, 1, 4, 9};
        EXPECT_EQ(FillRect(d.dc, &r, brush), 1);
        RECT none = {3, 2, 3, 4};  // empty: nothing drawn
        EXPECT_EQ(FillRect(d.dc, &none, brush), 1);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) {
                const int row = rows < 0 ? y : 4 - y;
                EXPECT_EQ(d.bits[row * 7 + x], (y >= 1 && x < 4) ? 0x010203u : 0u)
                    << rows << ":" << x << "," << y;
            }
        DeleteObject(brush);
    }
}

// A bitmap made from a DIB is an opaque copy: GDI+ drawing into it never reaches the DIB,
// and an empty pixel of it reads as black. One laid over the DIB's bits shares them.
TEST(GdiBlit, BitmapFromDibIsAnOpaqueCopyAndOneOverTheBitsShares) {
    Dib dib(2, 2);                   // bottom-up: bits[0] is the lower left pixel
    dib.bits[0] = 0x00000000u;       // empty
    dib.bits[1] = 0xFF00FF00u;       // opaque green
    dib.bits[2] = dib.bits[3] = 0u;  // the top row
    GpBitmap* copy = nullptr;
    GpBitmap* shared = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromGdiDib(&dib.info, dib.bits, &copy), Ok);
    ASSERT_EQ(GdipCreateBitmapFromScan0(2, 2, -8, PixelFormat32bppPARGB,
                                        reinterpret_cast<BYTE*>(dib.bits + 2), &shared),
              Ok);
    GpSolidFill* blue = nullptr;
    ASSERT_EQ(GdipCreateSolidFill(0xFF0000FFu, &blue), Ok);
    GpGraphics* onCopy = nullptr;
    ASSERT_EQ(GdipGetImageGraphicsContext(copy, &onCopy), Ok);
    ASSERT_EQ(GdipFillRectangleI(onCopy, blue, 0, 0, 2, 1), Ok);  // the top row
    EXPECT_EQ(dib.bits[2], 0u);
    EXPECT_EQ(dib.bits[3], 0u);
    GpGraphics* onShared = nullptr;
    ASSERT_EQ(GdipGetImageGraphicsContext(shared, &onShared), Ok);
    ASSERT_EQ(GdipFillRectangleI(onShared, blue, 1, 0, 1, 1), Ok);  // top right, through GDI+
    EXPECT_EQ(dib.bits[2], 0u);
    EXPECT_EQ(dib.bits[3], 0xFF0000FFu);

    // Drawn onto a red canvas: the copy's empty pixel is black, the shared one's stays empty;
    // each shows the fill drawn into it.
    Dib target(2, 2);
    GpBitmap* canvas = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromScan0(2, 2, -8, PixelFormat32bppPARGB,
                                        reinterpret_cast<BYTE*>(target.bits + 2), &canvas),
              Ok);
    GpGraphics* g = nullptr;
    ASSERT_EQ(GdipGetImageGraphicsContext(canvas, &g), Ok);
    for (GpBitmap* image : {copy, shared}) {
        for (int i = 0; i < 4; ++i) target.bits[i] = 0xFFFF0000u;
        ASSERT_EQ(GdipDrawImageRectRect(g, image, 0, 0, 2, 2, 0, 0, 2, 2, UnitPixel, nullptr,
                                        nullptr, nullptr),
                  Ok);
        const bool isCopy = image == copy;
        EXPECT_EQ(target.bits[0], isCopy ? 0xFF000000u : 0xFFFF0000u) << isCopy;
        EXPECT_EQ(target.bits[1], 0xFF00FF00u) << isCopy;
        EXPECT_EQ(target.bits[2], isCopy ? 0xFF0000FFu : 0xFFFF0000u) << isCopy;  // its own fill
        EXPECT_EQ(target.bits[3], 0xFF0000FFu) << isCopy;
    }
    GdipDeleteGraphics(g);
    GdipDeleteGraphics(onShared);
    GdipDeleteGraphics(onCopy);
    GdipDeleteBrush(blue);
    GdipDisposeImage(canvas);
    GdipDisposeImage(shared);
    GdipDisposeImage(copy);
}

TEST(GdiBlit, BitmapOverMemoryChecksItsLayout) {
    uint32_t px[6] = {};
    BYTE* scan0 = reinterpret_cast<BYTE*>(px);
    GpBitmap* b = nullptr;
    const struct {
        INT w, h, stride;
        PixelFormat format;
        GpStatus status;
    } cases[] = {
        {2, 3, 8, PixelFormat32bppPARGB, Ok},
        {2, 3, -8, PixelFormat32bppRGB, Ok},
        {1, 3, 8, PixelFormat32bppPARGB, Ok},                // rows wider than the picture
        {2, 3, 6, PixelFormat32bppPARGB, InvalidParameter},  // not whole pixels
        {2, 3, 4, PixelFormat32bppPARGB, InvalidParameter},  // rows overlap
        {0, 3, 8, PixelFormat32bppPARGB, InvalidParameter},
        {2, -1, 8, PixelFormat32bppPARGB, InvalidParameter},
        {2, 3, 8, PixelFormat32bppARGB, NotImplemented},
    };
    for (const auto& c : cases) {
        b = nullptr;
        const INT stride = c.stride;
        BYTE* start = stride < 0 ? scan0 + 2 * 8 : scan0;
        EXPECT_EQ(GdipCreateBitmapFromScan0(c.w, c.h, stride, c.format, start, &b), c.status)
            << c.w << "x" << c.h << " " << stride;
        EXPECT_EQ(b != nullptr, c.status == Ok);
        if (b) GdipDisposeImage(b);
    }
    EXPECT_EQ(GdipCreateBitmapFromScan0(2, 3, 8, PixelFormat32bppPARGB, scan0, nullptr),
              InvalidParameter);
    // No memory given: the bitmap has its own, cleared.
    ASSERT_EQ(GdipCreateBitmapFromScan0(4, 4, 0, PixelFormat32bppPARGB, nullptr, &b), Ok);
    GdipDisposeImage(b);
}

TEST(GdiBlit, KeyedDrawFollowsSourcePixelsThatChangeBetweenDraws) {
    Dib source(2, 2), target(2, 2);  // both bottom-up
    GpBitmap* image = nullptr;
    GpBitmap* canvas = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromScan0(2, 2, -8, PixelFormat32bppPARGB,
                                        reinterpret_cast<BYTE*>(source.bits + 2), &image),
              Ok);
    ASSERT_EQ(GdipCreateBitmapFromScan0(2, 2, -8, PixelFormat32bppPARGB,
                                        reinterpret_cast<BYTE*>(target.bits + 2), &canvas),
              Ok);
    GpGraphics* g = nullptr;
    ASSERT_EQ(GdipGetImageGraphicsContext(canvas, &g), Ok);
    GpImageAttributes* keyed = nullptr;
    ASSERT_EQ(GdipCreateImageAttributes(&keyed), Ok);
    ASSERT_EQ(GdipSetImageAttributesColorKeys(keyed, ColorAdjustTypeDefault, TRUE, 0xFF000000,
                                              0xFF000000),
              Ok);
    auto draw = [&] {
        for (int i = 0; i < 4; ++i) target.bits[i] = 0xFF0000FFu;
        ASSERT_EQ(GdipDrawImageRectRect(g, image, 0, 0, 2, 2, 0, 0, 2, 2, UnitPixel, keyed, nullptr,
                                        nullptr),
                  Ok);
    };
    const uint32_t red = 0xFFFF0000u, green = 0xFF00FF00u, black = 0xFF000000u;
    auto expectShown = [&](const uint32_t* px, const char* how) {
        draw();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(target.bits[i], px[i] == black ? 0xFF0000FFu : px[i]) << how << " " << i;
    };
    // The program's own writes, after the flush that lets it touch the bits.
    const uint32_t frames[][4] = {
        {red, red, red, black}, {red, red, red, green}, {red, red, red, black}};
    for (const auto& px : frames) {
        GdiFlush();
        for (int i = 0; i < 4; ++i) source.bits[i] = px[i];
        expectShown(px, "own write");
    }
    // Writes through GDI into the DIB section (bits[0] is the lower left pixel). GDI leaves
    // alpha at 0, so a pixel it sets is empty to GDI+; a DIB's own alpha is copied.
    SetPixel(source.dc, 0, 1, RGB(0, 255, 0));
    const uint32_t afterSetPixel[4] = {black, red, red, black};
    expectShown(afterSetPixel, "SetPixel");
    BITMAPINFO one = {};
    one.bmiHeader = {sizeof(BITMAPINFOHEADER), 1, 1, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    ASSERT_EQ(
        StretchDIBits(source.dc, 1, 0, 1, 1, 0, 0, 1, 1, &green, &one, DIB_RGB_COLORS, SRCCOPY), 1);
    const uint32_t afterStretch[4] = {black, red, red, green};
    expectShown(afterStretch, "StretchDIBits");
    // Writes through GDI+ into the bitmap made over it.
    GpGraphics* onSource = nullptr;
    ASSERT_EQ(GdipGetImageGraphicsContext(image, &onSource), Ok);
    GpSolidFill* redFill = nullptr;
    ASSERT_EQ(GdipCreateSolidFill(red, &redFill), Ok);
    ASSERT_EQ(GdipFillRectangleI(onSource, redFill, 0, 0, 2, 2), Ok);
    GdipDeleteBrush(redFill);
    GdipDeleteGraphics(onSource);
    const uint32_t afterGdiplus[4] = {red, red, red, red};
    expectShown(afterGdiplus, "GDI+");
    GdipDisposeImageAttributes(keyed);
    GdipDeleteGraphics(g);
    GdipDisposeImage(canvas);
    GdipDisposeImage(image);
}

// A whole-pixel draw takes a short way; it must show what the sampled way shows for the same
// placement reached through a world transform, clipped at the target's edges, in both row orders.
TEST(GdiBlit, WholePixelDrawMatchesTheTransformedDraw) {
    for (int rows : {7, -7}) {
        Dib source(5, 4);
        for (int i = 0; i < 20; ++i) {
            const uint32_t alpha = i % 5 == 0 ? 0 : i % 5 == 1 ? 255 : 40u * (uint32_t)i;
            source.bits[i] = ((alpha & 0xFF) << 24) | (uint32_t)(i * 37 % 256) << 16 |
                             (uint32_t)(i * 91 % 256) << 8 | (uint32_t)(i * 13 % 256);
        }
        source.bits[7] = 0xFF000000u;  // the colour key
        GpBitmap* image = nullptr;
        ASSERT_EQ(GdipCreateBitmapFromGdiDib(&source.info, source.bits, &image), Ok);
        GpImageAttributes* tint = nullptr;
        ASSERT_EQ(GdipCreateImageAttributes(&tint), Ok);
        GdipSetImageAttributesColorKeys(tint, ColorAdjustTypeDefault, TRUE, 0xFF000000, 0xFF000000);
        ColorMatrix m = {};
        const float scale[4] = {0.8f, 0.5f, 1.0f, 0.7f};
        for (int i = 0; i < 4; ++i) m.m[i][i] = scale[i];
        m.m[4][4] = 1;
        GdipSetImageAttributesColorMatrix(tint, ColorAdjustTypeDefault, TRUE, &m, nullptr,
                                          ColorMatrixFlagsDefault);
        auto draw = [&](bool transformed, std::vector<uint32_t>* out) {
            Dib target(9, rows);
            for (int i = 0; i < 63; ++i) target.bits[i] = 0xFF000000u | (uint32_t)i * 0x030507u;
            GpBitmap* canvas = nullptr;
            ASSERT_EQ(GdipCreateBitmapFromGdiDib(&target.info, target.bits, &canvas), Ok);
            GpGraphics* g = nullptr;
            ASSERT_EQ(GdipGetImageGraphicsContext(canvas, &g), Ok);
            const REAL shift = transformed ? 1.0f : 0.0f;
            if (transformed) {
                GpMatrix* world = nullptr;
                ASSERT_EQ(GdipCreateMatrix(&world), Ok);
                GdipTranslateMatrix(world, shift, shift, MatrixOrderPrepend);
                GdipSetWorldTransform(g, world);
                GdipDeleteMatrix(world);
            }
            // At, and the source rows from, upright and upside down.
            const REAL places[][4] = {{2, 1, 0, 3}, {6, 5, 0, 3}, {-2, -1, 4, -3}, {3, 2, 3, -3}};
            for (const auto& at : places)
                ASSERT_EQ(GdipDrawImageRectRect(g, image, at[0] - shift, at[1] - shift, 4, 3, 1,
                                                at[2], 4, at[3], UnitPixel, tint, nullptr, nullptr),
                          Ok);
            GdipDeleteGraphics(g);
            GdipDisposeImage(canvas);
            out->assign(target.bits, target.bits + 63);
        };
        std::vector<uint32_t> plain, sampled;
        draw(false, &plain);
        draw(true, &sampled);
        EXPECT_EQ(plain, sampled) << "rows " << rows;
        GdipDisposeImageAttributes(tint);
        GdipDisposeImage(image);
    }
}

}  // namespace
