/*
 * Checks the display list from recording to pixels on a simulated Win32 desktop. The fixture opens
 * a window with a display list context and makes it current; a test then records osGDI calls, and
 * swapBuffers replays them so that at() can read the window's pixels. Other tests look at the
 * nodes, the texture bits or the node heap directly. Since drawing happens only at replay,
 * expectations on pixels and printed messages have to follow swapBuffers.
 */
#include "dl_context.h"

#include "app_state.h"
#include "os_system.h"
#include "os_window.h"
#include "sim_desktop_test_support.h"

#include <win32_sim.h>

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

// frame() sets a viewport of this same size, so coordinates in the tests can be read as window
// pixels.
const int kW = 200, kH = 150;

class DlRender : public simtest::Desktop {
protected:
    void SetUp() override {
        freshDesktop();
        startSystem();
        window = system.createWindow(TEXT("scene"), 10, 10, kW, kH, 50, 50, kW, kH, 0,
                                     kContextDisplayList, 0, 0, 0, 0);
        ASSERT_NE(window, nullptr);
        ASSERT_NE(window->context, nullptr);
        window->makeCurrent();
        // Taken once the window and its context exist, so a later difference comes from what the
        // test itself recorded or created.
        heapAtStart = zliHeapInUse();
    }
    void TearDown() override {
        closeAllWindows();
        endSystem();
    }
    // Alpha is 1, so each frame begins with an opaque layer, the case in which the back buffer's
    // own fill can be left out.
    void frame(uint8_t r, uint8_t g, uint8_t b) {
        osGDIViewport(0, 0, kW, kH);
        osGDIClearColor(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f);
        osGDIClear();
    }
    // Corners run clockwise from the top left, with texture coordinates 0 to 1 across the box.
    void quad(int x, int y, int w, int h) {
        osGDIBegin(kDlQuads);
        osGDITexCoord2f(0, 0);
        osGDIVertex2i(x, y);
        osGDITexCoord2f(1, 0);
        osGDIVertex2i(x + w, y);
        osGDITexCoord2f(1, 1);
        osGDIVertex2i(x + w, y + h);
        osGDITexCoord2f(0, 1);
        osGDIVertex2i(x, y + h);
        osGDIEndPrim();
    }
    uint32_t at(int x, int y) {
        std::vector<uint32_t> px;
        int w = 0, h = 0;
        win32SimWindowPixels(window->hwnd, &px, &w, &h);
        // Expected colours are 0xRRGGBB, so this value cannot match one by accident.
        if (x < 0 || y < 0 || x >= w || y >= h) return 0xDEADBEEF;
        return px[(size_t)y * w + x];
    }
    DlTexture* texture(int format, int w, int h, const std::vector<uint8_t>& pixels) {
        DlTexture* t = nullptr;
        osGDIGenTexture(&t);
        // Binding comes before the upload, which names no texture of its own. The texture is still
        // bound on return.
        osGDIBindTexture(t);
        osGDISetUploadFormat(format);
        osGDITexImage(w, h, pixels.data());
        keep.push_back(pixels);
        return t;
    }
    CosWinWin32* window = nullptr;
    uint32_t heapAtStart = 0;
    std::vector<std::vector<uint8_t>> keep;
};

TEST_F(DlRender, ClearFillsTheViewport) {
    frame(255, 0, 0);
    window->swapBuffers();
    EXPECT_EQ(at(0, 0), 0xFF0000u);
    EXPECT_EQ(at(kW - 1, kH - 1), 0xFF0000u);
    EXPECT_EQ(zliHeapInUse(), heapAtStart);  // every node went back
}

TEST_F(DlRender, EachViewportStartsTransparent) {
    frame(255, 0, 0);
    // Bottom left, not the width of the window: its clear colours only the back buffer.
    osGDIViewport(0, 0, 60, 50);
    // With alpha 0 the layer stays clear, yet the back buffer turns blue in this region: 60 wide,
    // rows 100 to 149. So (30, 125) is blue and (30, 25) stays red.
    osGDIClearColor(0, 0, 1, 0);
    osGDIClear();
    // The whole window again, with nothing cleared: only the quad shows.
    osGDIViewport(0, 0, kW, kH);
    osGDIColor4ub(0, 255, 0, 255);
    quad(150, 10, 10, 10);
    window->swapBuffers();
    EXPECT_EQ(at(30, 125), 0x0000FFu);
    EXPECT_EQ(at(30, 25), 0xFF0000u);
    EXPECT_EQ(at(155, 15), 0x00FF00u);
    EXPECT_EQ(at(100, 75), 0xFF0000u);
}

TEST_F(DlRender, PointsOverAnOpaqueClearAddToTheClearColour) {
    // A green first frame shows whether the second clear reaches the back buffer. Without that
    // fill the point would add to green and give 0xC8FF00 instead of 0xC80064.
    frame(0, 255, 0);
    window->swapBuffers();
    frame(0, 0, 100);
    osGDIColor4ub(200, 0, 0, 255);
    osGDIBegin(kDlPoints);
    osGDIVertex2i(50, 50);
    osGDIEndPrim();
    window->swapBuffers();
    EXPECT_EQ(at(50, 50), 0xC80064u);  // written without alpha, so added to what is below
    EXPECT_EQ(at(51, 50), 0x000064u);
}

TEST_F(DlRender, ManyQuadsInOneBeginAreOneRectangle) {
    frame(0, 0, 0);
    osGDIColor4ub(0, 255, 0, 255);
    osGDIBegin(kDlQuads);
    // The box around both quads runs from 10 to 40 with its far edges left out, so (39, 39) is
    // filled and (40, 40) is not. (35, 12) lies in neither quad.
    for (int i : {10, 30}) {
        osGDIVertex2i(i, i);
        osGDIVertex2i(i + 10, i);
        osGDIVertex2i(i + 10, i + 10);
        osGDIVertex2i(i, i + 10);
    }
    osGDIEndPrim();
    window->swapBuffers();
    EXPECT_EQ(at(10, 10), 0x00FF00u);
    EXPECT_EQ(at(35, 12), 0x00FF00u);  // between the two quads
    EXPECT_EQ(at(39, 39), 0x00FF00u);
    EXPECT_EQ(at(40, 40), 0u);
    EXPECT_EQ(at(9, 9), 0u);
}

TEST_F(DlRender, LineStripIsTranslatedButNotScaled) {
    frame(0, 0, 0);
    osGDIColor4ub(255, 255, 255, 40);  // lines are drawn opaque
    // The strip goes (10, 20), (60, 20), (60, 60). Had the scale counted, its first segment would
    // have reached x = 10 + 2 * 50 = 110, which is why that pixel must be black.
    osGDITranslatef(10, 20, 0);
    osGDIScalef(2, 2, 1);
    osGDIBegin(kDlLineStrip);
    osGDIVertex2i(0, 0);
    osGDIVertex2i(50, 0);
    osGDIVertex2i(50, 40);
    osGDIEndPrim();
    window->swapBuffers();
    EXPECT_EQ(at(35, 20), 0xFFFFFFu);
    EXPECT_EQ(at(60, 40), 0xFFFFFFu);
    EXPECT_EQ(at(110, 20), 0u);
    EXPECT_EQ(at(35, 21), 0u);
}

TEST_F(DlRender, TintedTextureAtHalfOpacityWithBlackKeyedOut) {
    // white, transparent, opaque black
    DlTexture* t = texture(kDlUploadRgba, 3, 1, {255, 255, 255, 255, 9, 9, 9, 15, 0, 0, 0, 255});
    frame(0, 0, 255);
    osGDIEnable(kDlTexture2D);
    osGDIBindTexture(t);
    osGDIColor4ub(255, 255, 255, 128);
    // Three texels over 30 pixels take 10 each, so x 35, 45 and 55 are their middles. White at
    // half over blue gives red 128 and blue 128 + 127 = 255.
    quad(30, 30, 30, 10);
    window->swapBuffers();
    const uint32_t white = at(35, 35), clear = at(45, 35), black = at(55, 35);
    EXPECT_NEAR((int)(white >> 16), 128, 2);
    EXPECT_EQ(white & 0xFF, 0xFFu);
    EXPECT_EQ(clear, 0x0000FFu);
    EXPECT_LE(black >> 16, 1u);  // kept (1, 1, 1) at half over blue
    EXPECT_LE((black >> 8) & 0xFF, 1u);
    EXPECT_NEAR((int)(black & 0xFF), 128, 2);
}

TEST_F(DlRender, RotationStaysForTheFrame) {
    DlTexture* t = texture(kDlUploadRgb, 1, 1, {200, 100, 50});
    frame(0, 0, 0);
    osGDIEnable(kDlTexture2D);
    osGDIBindTexture(t);
    osGDIRotatef(90, 0, 0, 1);
    // Push and pop reset the translation and scale but leave the angle, so the second quad needs
    // no rotate of its own.
    osGDIPushMatrix();
    quad(50, 50, 40, 10);  // centre (70, 55)
    osGDIPopMatrix();
    quad(110, 100, 40, 10);  // no new rotate: still turned, centre (130, 105)
    window->swapBuffers();
    const uint32_t tex = 0xC86432;
    // Turned by 90 degrees about (70, 55), the 40 x 10 quad covers x 65 to 75 and y 35 to 75. (70,
    // 40) is therefore inside, while (52, 55) would be covered only if it had not turned.
    EXPECT_EQ(at(70, 40), tex);
    EXPECT_EQ(at(52, 55), 0u);
    EXPECT_EQ(at(130, 90), tex);
    EXPECT_EQ(at(112, 105), 0u);
}

TEST_F(DlRender, UnrotatedRgbTextureIsCopiedOnePixelLower) {
    DlTexture* t = texture(kDlUploadRgb, 2, 1, {255, 0, 0, 0, 0, 255});
    frame(0, 0, 0);
    osGDIEnable(kDlTexture2D);
    osGDIBindTexture(t);
    quad(20, 20, 20, 10);
    window->swapBuffers();
    // The box starts at row 20 but the copy fills rows 21 to 30, so row 20 stays black. The two
    // texels split the width at x = 30.
    EXPECT_EQ(at(25, 21), 0xFF0000u);
    EXPECT_EQ(at(35, 21), 0x0000FFu);
    EXPECT_EQ(at(25, 20), 0u);
}

TEST_F(DlRender, TooFewVerticesIsReportedAndDrawsNothing) {
    frame(0, 0, 0);
    osGDIColor4ub(255, 255, 255, 255);
    osGDIBegin(kDlQuads);
    osGDIVertex2i(10, 10);
    osGDIVertex2i(20, 10);
    osGDIVertex2i(20, 20);
    osGDIEndPrim();
    // The message is printed during replay, not while recording, so capturing just before
    // swapBuffers is early enough.
    testing::internal::CaptureStdout();
    window->swapBuffers();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "osGDIEnd(): eDL_END = 'nVtx' is less than 4\n");
    EXPECT_EQ(at(15, 12), 0u);
}

TEST_F(DlRender, FixedViewSizeRendersWithoutShowing) {
    frame(0, 255, 0);
    window->swapBuffers();
    // A fixed size makes osGDIEnd skip the copy to the window, so the red frame can be seen only
    // in the back buffer's own memory.
    window->setFixedViewSize(1011, 837);
    window->makeCurrent();
    osGDIViewport(0, 0, 1011, 837);
    osGDIClearColor(1, 0, 0, 1);
    osGDIClear();
    window->swapBuffers();
    EXPECT_EQ(at(5, 5), 0x00FF00u);  // the window still shows the last shown frame
    const DlContext* c = window->context;
    const int dibW = c->backInfo.bmiHeader.biWidth, dibH = c->backInfo.bmiHeader.biHeight;
    // The back buffer's top-left pixel (its last row in memory) is red now.
    EXPECT_EQ(c->backBits[(size_t)(dibH - 1) * dibW] & 0xFFFFFF, 0xFF0000u);
    // The bitmap may be larger than the view, so rows are counted back from dibH: this is row 836
    // from the top at column 1010, the view's bottom right pixel.
    EXPECT_EQ(c->backBits[(size_t)(dibH - 837) * dibW + 1010] & 0xFFFFFF, 0xFF0000u);
}

TEST_F(DlRender, GlyphBitmapLandsWhereTheFontRuleSays) {
    frame(0, 0, 0);
    osGDIColor4ub(255, 255, 0, 255);
    // A 32-pixel-wide line picture two rows high, drawn at (40, 10) with line height 12.
    static const uint8_t rows[2 * 4] = {0x80, 0, 0, 0x01, 0xFF, 0, 0, 0};
    // The vertical offset of 25 puts the first row of data at window row 24 and the second above
    // it at 23. Bytes 0x80 and 0x01 set columns 0 and 31, which the offset of -40 moves to x 40
    // and 71. The node keeps a pointer to rows, so the array must live until swapBuffers.
    osGDIRasterPos2f(0, 0);
    osGDIBitmap(32, 2, -40, 10 + 12 + 3, 0, 0, rows);
    window->swapBuffers();
    EXPECT_EQ(at(40, 24), 0xFFFF00u);  // bottom row, leftmost pixel: window row y + height + 2
    EXPECT_EQ(at(71, 24), 0xFFFF00u);
    EXPECT_EQ(at(47, 23), 0xFFFF00u);  // the upper row is full for its first byte
    EXPECT_EQ(at(48, 23), 0u);
    EXPECT_EQ(at(41, 24), 0u);
}

TEST_F(DlRender, RecorderConversions) {
    const uint32_t first = dlCurrentContext->firstNode;
    EXPECT_EQ(first, kZliNone);
    // Conversions cut off the fraction: 0.5 * 255 = 127.5 becomes 127, 0.25 * 255 = 63.75 becomes
    // 63, and -3.7 becomes -3, towards zero.
    osGDIColor4f(1.0f, 0.5f, 0.0f, 0.25f);
    osGDIVertex2f(10.9f, -3.7f);
    DlNode* color = dlNodeAt(dlCurrentContext->firstNode);
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->opcode, (uint32_t)eDL_COLOR);
    const uint8_t* bytes = color->operands();
    EXPECT_EQ(std::vector<int>(bytes, bytes + 4), (std::vector<int>{255, 127, 0, 63}));
    DlNode* vertex = dlNodeAt(color->next);
    int32_t xy[2];
    memcpy(xy, vertex->operands(), sizeof xy);
    EXPECT_EQ(xy[0], 10);
    EXPECT_EQ(xy[1], -3);
    EXPECT_EQ(vertex->prev, dlCurrentContext->firstNode);
    // Replays and frees the nodes that this test recorded but never presented.
    osGDIEnd();
}

TEST_F(DlRender, NodesOfAFrameAllGoBack) {
    frame(0, 0, 0);
    window->swapBuffers();
    // The offset after a finished frame is the mark that a second, much longer frame has to come
    // back to.
    const uint32_t rover = zliHeapRoverOffset();
    osGDIBegin(kDlPoints);
    for (int i = 0; i < 1000; ++i) osGDIVertex2i(i % kW, i / kW);
    osGDIEndPrim();
    const uint32_t firstNode = dlCurrentContext->firstNode;
    window->swapBuffers();
    EXPECT_EQ(zliHeapInUse(), heapAtStart);
    EXPECT_EQ(zliHeapRoverOffset(), rover);
    osGDIClear();
    EXPECT_EQ(dlCurrentContext->firstNode, firstNode);  // the next frame starts where this one did
    osGDIEnd();
}

TEST_F(DlRender, UploadRules) {
    DlTexture* t = texture(kDlUploadRgba, 3, 1, {0, 0, 0, 255, 10, 20, 30, 15, 10, 20, 30, 16});
    ASSERT_NE(t->bits, nullptr);
    // Bottom-up DIB of one row: the pixels in order.
    EXPECT_EQ(t->bits[0], 0xFF010101u);
    EXPECT_EQ(t->bits[1], 0u);
    EXPECT_EQ(t->bits[2], 0xFF0A141Eu);
    EXPECT_EQ(t->hasAlpha, 1);
    DlTexture* rgb = texture(kDlUploadRgb, 1, 1, {1, 2, 3});
    EXPECT_EQ(rgb->bits[0], 0xFF010203u);
    EXPECT_EQ(rgb->hasAlpha, 0);
}

TEST_F(DlRender, DestroyingAContextReturnsItsNodesAndTextures) {
    // Measured before the second context exists, so its texture and recorded nodes all have to be
    // returned for the counts to match.
    const uint32_t before = zliHeapInUse();
    DlContext* second = osGDICreateContext(window->dc, window);
    ASSERT_NE(second, nullptr);
    dlMakeCurrent(second);
    DlTexture* t = texture(kDlUploadRgb, 1, 1, {1, 2, 3});
    ASSERT_NE(t, nullptr);
    frame(1, 2, 3);
    osGDIDestroyContext(second);
    EXPECT_EQ(dlCurrentContext, nullptr);
    EXPECT_EQ(zliHeapInUse(), before);
}

TEST_F(DlRender, DeletingATextureUnlinksItFromItsOwner) {
    DlTexture* t = texture(kDlUploadRgb, 1, 1, {1, 2, 3});
    DlContext* mine = dlCurrentContext;
    DlContext* other = osGDICreateContext(window->dc, window);
    dlMakeCurrent(other);
    // The texture was made under the first context, while another one is current here. Its owner's
    // list must still lose it, and the caller's pointer is set to null.
    osGDIDeleteTexture(&t);
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(mine->firstTexture, nullptr);
    osGDIDestroyContext(other);
}

TEST_F(DlRender, HeapExhaustionIsReportedPerRequest) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(zliHeapMalloc(kZliHeapSize), nullptr);
    // Eight bytes less than the whole heap still do not fit, and each failed request prints its
    // own line.
    EXPECT_EQ(zliHeapMalloc(kZliHeapSize - 8), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "zliHeapMalloc() = Heap was not able to be secured.\n"
              "zliHeapMalloc() = Heap was not able to be secured.\n");
    zliHeapFree(nullptr);
    int local = 0;
    zliHeapFree(&local);  // not a heap block: ignored
    EXPECT_EQ(zliHeapInUse(), heapAtStart);
}

// A scene of every kind of drawing, written as a PNG for a person to look at.
TEST_F(DlRender, SceneAsPng) {
    std::vector<uint8_t> checker;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // Squares alternate by the parity of x + y: (0, 0) is dark, (1, 0) is light.
            const bool on = (x + y) % 2;
            checker.insert(checker.end(), {uint8_t(on ? 255 : 30), uint8_t(on ? 200 : 30),
                                           uint8_t(on ? 0 : 90), 255});
        }
    DlTexture* t = texture(kDlUploadRgba, 8, 8, checker);
    frame(20, 30, 60);
    osGDIColor4ub(200, 60, 60, 255);
    quad(10, 10, 60, 40);
    osGDIEnable(kDlTexture2D);
    osGDIBindTexture(t);
    osGDIColor4ub(255, 255, 255, 255);
    quad(90, 10, 48, 48);
    osGDIColor4ub(255, 255, 255, 128);
    quad(120, 40, 48, 48);
    osGDIDisable(kDlTexture2D);
    osGDIColor4ub(255, 255, 255, 255);
    osGDIBegin(kDlLineLoop);
    osGDIVertex2i(10, 70);
    osGDIVertex2i(80, 70);
    osGDIVertex2i(80, 130);
    osGDIVertex2i(10, 130);
    osGDIEndPrim();
    window->swapBuffers();
    const char* dir = getenv("KZ_TEST_TMP");
    std::string path = std::string(dir ? dir : "/tmp") + "/dl_scene.png";
    if (dir) mkdir(dir, 0755);
    EXPECT_TRUE(win32SimWritePng(window->hwnd, path.c_str())) << path;
    // (40, 30) lies inside the first quad, x 10 to 69 and y 10 to 49, whose colour 200, 60, 60 is
    // 0xC83C3C.
    EXPECT_EQ(at(40, 30), 0xC83C3Cu);

    // With a picture folder named, every present rewrites the window's file.
    const std::string folder = std::string(dir ? dir : "/tmp") + "/present";
    mkdir(folder.c_str(), 0755);
    win32SimSetPngFolder(folder.c_str());
    frame(0, 0, 0);
    window->swapBuffers();
    // Turned off again so that later presents write no files.
    win32SimSetPngFolder(nullptr);
    char name[64];
    // The handle in hex is part of the file name, so the name has to be built at run time.
    snprintf(name, sizeof name, "/WindowClass1-%lx.png", (unsigned long)(uintptr_t)window->hwnd);
    struct stat st;
    EXPECT_EQ(stat((folder + name).c_str(), &st), 0) << folder + name;
}

}  // namespace
