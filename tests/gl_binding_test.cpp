// The OpenGL build's drawing backend: texture upload, font extents and the window's four
// context operations, on Mesa through the OpenGL stand-in.
#include "app_state.h"
#include "gl_binding.h"
#include "mem.h"
#include "os_system.h"
#include "os_window.h"

#include <opengl_sim.h>
#include <win32_sim_desktop.h>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>
#include <dirent.h>
#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

// An 18-byte TGA header and pixels whose bytes count up from each pixel's row and column.
std::vector<uint8_t> tga(int width, int height, int depth) {
    const int bpp = depth / 8;
    std::vector<uint8_t> t(18 + (size_t)width * height * bpp);
    // Type 2 is uncompressed true colour. The sizes that follow are stored low byte first: 32769
    // (0x8001) becomes 1, then 128.
    t[2] = 2;
    t[12] = (uint8_t)width;
    t[13] = (uint8_t)(width >> 8);
    t[14] = (uint8_t)height;
    t[15] = (uint8_t)(height >> 8);
    t[16] = (uint8_t)depth;
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            for (int b = 0; b < bpp; ++b)
                t[18 + ((size_t)r * width + c) * bpp + b] = (uint8_t)(r + 2 * c + 50 * b);
    return t;
}

TEST(GlTextureImage, PadsToPowersOfTwoWithRowsInStoredOrder) {
    // The sizes cover both sides of the rounding: 64 and 1 are powers of two already and must
    // stay, while 65 is one past 64 and must go to 128.
    const struct {
        int width, height, depth, paddedW, paddedH, format;
    } cases[] = {
        {100, 30, 24, 128, 32, GL_RGB},
        {64, 64, 32, 64, 64, GL_RGBA},
        {1, 1, 32, 1, 1, GL_RGBA},
        {65, 3, 24, 128, 4, GL_RGB},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const std::vector<uint8_t> picture = tga(c.width, c.height, c.depth);
        OsTexImage image;
        ASSERT_EQ(glTextureImage(picture.data(), &image), 1);
        EXPECT_EQ(image.imageWidth, c.width);
        EXPECT_EQ(image.imageHeight, c.height);
        EXPECT_EQ(image.texWidth, c.paddedW);
        EXPECT_EQ(image.texHeight, c.paddedH);
        EXPECT_EQ(image.format, c.format);
        EXPECT_EQ(image.internalFormat, c.format);
        // The record points at the caller's picture and holds no copy of it, so the picture has to
        // outlive the record's use of it.
        EXPECT_EQ(image.picture, picture.data());
        const int bpp = c.depth / 8;
        int wrong = 0, padding = 0;
        for (int r = 0; r < c.paddedH; ++r)
            for (int col = 0; col < c.paddedW; ++col)
                for (int b = 0; b < bpp; ++b) {
                    // A row of the buffer is paddedW pixels long, not width. Row r is compared
                    // with the picture's row r, so an upside-down copy would be counted as wrong.
                    const uint8_t got = image.pixels[((size_t)r * c.paddedW + col) * bpp + b];
                    if (r >= c.height || col >= c.width) {
                        padding += got != 0;
                        continue;
                    }
                    // Blue-green-red in the picture, red first in the buffer.
                    const int from = b == 0 ? 2 : b == 2 ? 0 : b;
                    wrong += got != (uint8_t)(r + 2 * col + 50 * from);
                }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(padding, 0);
        // The padded buffer belongs to the caller after a successful call and goes back through
        // memFree.
        memFree(image.pixels);
    }
}

TEST(GlTextureImage, RefusesOtherDepthsAndDamagedPictures) {
    OsTexImage image;
    std::vector<uint8_t> grey = tga(4, 4, 8);
    EXPECT_EQ(glTextureImage(grey.data(), &image), 0);
    EXPECT_EQ(image.pixels, nullptr);
    // 32769 columns would pad to 65536, past what the record's sizes hold.
    std::vector<uint8_t> wide = tga(32769, 1, 24);
    EXPECT_EQ(glTextureImage(wide.data(), &image), 0);
    EXPECT_EQ(image.pixels, nullptr);
    // A header naming more pixels than the entry holds is refused before any copy.
    std::vector<uint8_t> cut = tga(16, 16, 32);
    // The whole entry is 18 + 16 * 16 * 4 = 1042 bytes, so 1041 is one short of the last pixel.
    // The 10 bytes of the next call do not even hold the 18-byte header.
    EXPECT_EQ(osGDITexPicture(nullptr, cut.data(), cut.size() - 1, &image), 0);
    EXPECT_EQ(osGDITexPicture(nullptr, cut.data(), 10, &image), 0);
    EXPECT_EQ(osGDITexPicture(nullptr, nullptr, 0, &image), 0);
    EXPECT_EQ(image.pixels, nullptr);
    EXPECT_EQ(glTextureUpload(nullptr, &image, nullptr), 0);
}

TEST(GlFontExtents, AreTheShareOfThePaddedTexture) {
    // Each extent is the size divided by its next power of two: 100 / 128 = 0.78125 and 129 / 256
    // is just over a half. A size of 0 has to give 0, not a division by zero.
    const int sizes[4] = {100, 64, 0, 129};
    float extents[4];
    glFontExtents(sizes, extents);
    EXPECT_FLOAT_EQ(extents[0], 100.0f / 128);
    EXPECT_FLOAT_EQ(extents[1], 1.0f);
    EXPECT_FLOAT_EQ(extents[2], 0.0f);
    EXPECT_FLOAT_EQ(extents[3], 129.0f / 256);
}

class GlWindows : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(glSimAvailable());
        win32SimResetDesktop();
        // glBinding is global and remembers the first context and the pixel format request, so
        // each test has to start without those of the test before.
        glBindingReset();
        system.init();
        appSystem = &system;
    }
    void TearDown() override {
        for (CosWinWin32* w : windows) system.destroyWindow(w);
        system.term();
        appSystem = nullptr;
        glSimReset();
        glBindingReset();
        win32SimSetPngFolder(nullptr);
        win32SimResetDesktop();
    }
    CosWinWin32* open(int width, int height, int pixelFormatOption = 0) {
        CosWinWin32* w = static_cast<CosWinWin32*>(
            system.createWindow(TEXT("gl"), 0, 0, width, height, 0, 0, width, height, 0,
                                kContextOpenGL, pixelFormatOption, 0, 0, 0));
        // Recorded so that TearDown destroys the window, even when an ASSERT leaves the test
        // early. A failed creation is not recorded.
        if (w) windows.push_back(w);
        return w;
    }
    void close(CosWinWin32* w) {
        // Taken off the list first, or TearDown would destroy the same window a second time.
        std::erase(windows, w);
        system.destroyWindow(w);
    }
    CosSystemWin32 system;
    std::vector<CosWinWin32*> windows;
};

TEST_F(GlWindows, LaterContextsShareTexturesWithTheFirst) {
    CosWinWin32* a = open(64, 32);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->glContext, nullptr);
    EXPECT_EQ(glBinding.first, a->glContext);
    EXPECT_EQ(wglGetCurrentContext(), a->glContext);  // creating made it current
    DlTexture* t = nullptr;
    osGDIGenTexture(&t);
    ASSERT_NE(t, nullptr);
    const std::vector<uint8_t> picture = tga(100, 30, 24);
    OsTexImage image;
    // Uploaded while the context of a is current; the checks after b is made current look for this
    // same texture name there.
    ASSERT_EQ(osGDITexPicture(t, picture.data(), picture.size(), &image), 1);

    CosWinWin32* b = open(32, 32);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(glBinding.first, a->glContext);
    ASSERT_EQ(b->makeCurrent(), 1);
    EXPECT_EQ(wglGetCurrentContext(), b->glContext);
    EXPECT_EQ(glIsTexture(t->name), GL_TRUE);
    glBindTexture(GL_TEXTURE_2D, t->name);
    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    // The texture has the padded size: 100 x 30 became 128 x 32.
    EXPECT_EQ(w, 128);
    EXPECT_EQ(h, 32);
    glBindTexture(GL_TEXTURE_2D, 0);
    osGDIDeleteTexture(&t);
    memFree(image.pixels);

    // With the first context gone, the next one made is the first.
    close(a);
    // Window b is still open here, yet its context does not move up to first; the place stays
    // empty until another context is made.
    EXPECT_EQ(glBinding.first, nullptr);
    CosWinWin32* c = open(16, 16);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(glBinding.first, c->glContext);
    // Closing a window whose context is not the first must leave the record alone.
    close(b);
    EXPECT_EQ(glBinding.first, c->glContext);
}

TEST_F(GlWindows, OperationsReportTheirResults) {
    CosWinWin32* w = open(16, 16);
    ASSERT_NE(w, nullptr);
    // Asking for no context succeeds, while this build refuses the display list type and the value
    // 7. The window's own context has to survive all three calls, as the next two checks show.
    EXPECT_EQ(w->createContext(kContextNone), 1);
    EXPECT_EQ(w->createContext(kContextDisplayList), 0);
    EXPECT_EQ(w->createContext(7), 0);
    EXPECT_EQ(w->makeCurrent(), 1);
    EXPECT_EQ(w->swapBuffers(), 1);

    EXPECT_EQ(w->createContext(kContextOpenGL), 1);  // the window's format again: a new context
    EXPECT_EQ(w->deleteContext(), 1);
    EXPECT_EQ(w->glContext, nullptr);
    // The window still has the OpenGL type but no context, so making it current and deleting again
    // both report failure, unlike the other types below.
    EXPECT_EQ(w->makeCurrent(), 0);
    EXPECT_EQ(w->deleteContext(), 0);

    // Other context types: make current and present do nothing and succeed.
    w->contextType = kContextNone;
    EXPECT_EQ(w->makeCurrent(), 1);
    EXPECT_EQ(w->swapBuffers(), 1);
    EXPECT_EQ(w->deleteContext(), 1);
    w->contextType = kContextDisplayList;
    EXPECT_EQ(w->deleteContext(), 0);
    EXPECT_EQ(w->makeCurrent(), 1);
    // TearDown still destroys this window, so it is left with the type whose deletion succeeded
    // above without a context.
    w->contextType = kContextNone;
}

TEST_F(GlWindows, TheExtraPixelFormatBitIsSetOnceForAllWindows) {
    ASSERT_NE(open(16, 16, 1), nullptr);
    ASSERT_NE(open(16, 16, 1), nullptr);
    ASSERT_NE(open(16, 16, 0), nullptr);
    // The request is shared, so the bit stays although the third window did not ask for it. It
    // must be set, not added: the base flags are 0x25 and the bit is 2, which gives 0x27 however
    // often it is set, while adding it twice would give 0x29.
    EXPECT_EQ(glBinding.request.dwFlags,
              (DWORD)(PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER | PFD_STEREO));
}

TEST_F(GlWindows, ThePixelFormatIsTheClosestDoubleBufferedOne) {
    CosWinWin32* w = open(16, 16);
    ASSERT_NE(w, nullptr);
    const struct {
        DWORD flags;
        BYTE colour, depth;
    } cases[] = {
        {PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER, 32, 24},
        {PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER, 24, 24},
        {PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER, 32, 16},
        {PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER | PFD_STEREO, 32, 24},
        {PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL, 32, 24},  // double buffering all the same
    };
    for (const auto& c : cases) {
        PIXELFORMATDESCRIPTOR r = {};
        r.nSize = sizeof r;
        r.dwFlags = c.flags;
        r.cColorBits = c.colour;
        r.cDepthBits = c.depth;
        // Format numbers start at 1 and 0 means failure, hence the check before the format is
        // described. The depths must match exactly, also where stereo was asked for; whether the
        // format found is stereo is not checked.
        const int format = osChoosePixelFormat(w->dc, &r);
        ASSERT_GT(format, 0);
        PIXELFORMATDESCRIPTOR got;
        DescribePixelFormat(w->dc, format, sizeof got, &got);
        EXPECT_TRUE(got.dwFlags & PFD_DOUBLEBUFFER);
        EXPECT_EQ(got.cColorBits, c.colour);
        EXPECT_EQ(got.cDepthBits, c.depth);
    }
    EXPECT_EQ(osChoosePixelFormat(nullptr, &glBinding.request), 0);
}

TEST_F(GlWindows, TheHeadlessDesktopShowsWhatWasDrawn) {
    const std::string folder =
        std::string(getenv("KZ_TEST_TMP") ? getenv("KZ_TEST_TMP") : "/tmp") + "/gl_png";
    // The result is ignored because the folder may be left from an earlier run.
    mkdir(folder.c_str(), 0755);
    // Set before the window is opened and presented, since the picture is written when the window
    // is shown.
    win32SimSetPngFolder(folder.c_str());
    CosWinWin32* w = open(40, 20);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->makeCurrent(), 1);
    osGDIViewport(0, 0, 40, 20);
    osGDIClearColor(0, 0, 0, 1);
    osGDIClear();
    osGDIMatrixMode(kDlProjection);
    osGDILoadIdentity();
    osGDIOrtho(0, 40, 20, 0, -1, 1);  // y down, as the toolkit draws
    osGDIMatrixMode(kDlModelView);
    osGDILoadIdentity();
    osGDIColor3f(1, 1, 0);
    // The quad covers columns 0 to 9 and rows 0 to 4. Had y run upwards, it would fill rows 15 to
    // 19 instead and the top left pixel would stay black.
    osGDIBegin(kDlQuads);
    osGDIVertex2f(0, 0);
    osGDIVertex2f(10, 0);
    osGDIVertex2f(10, 5);
    osGDIVertex2f(0, 5);
    osGDIEndPrim();
    ASSERT_EQ(w->swapBuffers(), 1);
    std::vector<uint32_t> px;
    int width = 0, height = 0;
    ASSERT_TRUE(win32SimWindowPixels(w->hwnd, &px, &width, &height));
    ASSERT_EQ(width, 40);
    // Pixels are indexed as row * 40 + column. The mask drops the top byte, which is no part of
    // the colour.
    EXPECT_EQ(px[0] & 0xFFFFFF, 0xFFFF00u);           // top left
    EXPECT_EQ(px[4 * 40 + 9] & 0xFFFFFF, 0xFFFF00u);  // inside the quad's last row
    EXPECT_EQ(px[5 * 40 + 0] & 0xFFFFFF, 0u);         // below it
    EXPECT_EQ(px[19 * 40 + 39] & 0xFFFFFF, 0u);
    // The window's PNG was written as it was shown.
    char name[64];
    // File names end in the window's handle in hexadecimal, so a handle of 0x2a is looked for as
    // "-2a.png". This keeps pictures of windows with other handles from counting.
    snprintf(name, sizeof name, "-%lx.png", (unsigned long)(uintptr_t)w->hwnd);
    bool found = false;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string file = e->d_name;
            struct stat st;
            // Something must precede the handle in the name, and an empty file does not count as a
            // picture.
            if (file.size() > strlen(name) && file.ends_with(name) &&
                stat((folder + "/" + file).c_str(), &st) == 0 && st.st_size > 0)
                found = true;
        }
        closedir(d);
    }
    EXPECT_TRUE(found) << "no PNG of the window in " << folder;
}

}  // namespace
