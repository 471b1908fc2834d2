// A full wave-viewer frame through the OpenGL backend on Mesa's software renderer: the scope
// grid of 10 x 8 divisions with sub-ticks, a 1011-point trace and the panel's textured
// quads, presented to the window each frame.
#include "gl_binding.h"
#include "mem.h"
#include "os_system.h"
#include "os_window.h"

#include <opengl_sim.h>
#include <win32_sim.h>

#include <benchmark/benchmark.h>

#include <math.h>

#include <vector>

namespace {

const int kWidth = 1011, kHeight = 837;
// The grid covers x 40 to 840 and y 40 to 680, which makes each division 80 x 80 pixels and leaves
// the right side of the window for the panel at x 860.
const int kGridLeft = 40, kGridTop = 40, kGridWidth = 800, kGridHeight = 640;
const int kDivX = 10, kDivY = 8, kSubTicks = 5, kPanelQuads = 24;

// A 32-bit TGA button face: a rounded plate with transparent corners.
std::vector<uint8_t> face(int w, int h, int seed) {
    // An 18-byte TGA header followed by four bytes per pixel: a 60 x 40 face takes 18 + 9600 =
    // 9618 bytes.
    std::vector<uint8_t> t(18 + (size_t)w * h * 4);
    // Type 2 is uncompressed true colour. Only the low bytes of width and height are written, so
    // neither may exceed 255. The descriptor byte stays 0, which means the first row stored is the
    // bottom one.
    t[2] = 2;
    t[12] = (uint8_t)w;
    t[14] = (uint8_t)h;
    t[16] = 32;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &t[18 + ((size_t)y * w + x) * 4];
            const bool corner = (x < 3 || x >= w - 3) && (y < 3 || y >= h - 3);
            // TGA stores blue, green, red, alpha. With seeds 0 to 2 blue is 60, 90 or 120, and on
            // a 60 x 40 face green reaches 118 and red 156, so no byte wraps.
            p[0] = (uint8_t)(60 + seed * 30);
            p[1] = (uint8_t)(x * 2);
            p[2] = (uint8_t)(y * 4);
            p[3] = corner ? 0 : 255;
        }
    return t;
}

// Texturing has to be switched off here on every frame, because panel() leaves it on; trace()
// relies on this too, as it sets only its colour.
void grid() {
    osGDIDisable(kDlTexture2D);
    osGDIColor4ub(70, 90, 70, 255);
    osGDIBegin(1);  // lines
    // The <= draws the closing edge as well: 11 vertical lines, and 9 horizontal ones below.
    for (int i = 0; i <= kDivX; ++i) {
        const float x = kGridLeft + (float)kGridWidth * i / kDivX;
        osGDIVertex2f(x, kGridTop);
        osGDIVertex2f(x, kGridTop + kGridHeight);
    }
    for (int i = 0; i <= kDivY; ++i) {
        const float y = kGridTop + (float)kGridHeight * i / kDivY;
        osGDIVertex2f(kGridLeft, y);
        osGDIVertex2f(kGridLeft + kGridWidth, y);
    }
    // Sub-ticks along the two centre lines.
    const float cx = kGridLeft + kGridWidth / 2.0f, cy = kGridTop + kGridHeight / 2.0f;
    // 51 ticks, 800 / 50 = 16 pixels apart, each reaching 3 pixels to either side of the centre
    // line.
    for (int i = 0; i <= kDivX * kSubTicks; ++i) {
        const float x = kGridLeft + (float)kGridWidth * i / (kDivX * kSubTicks);
        osGDIVertex2f(x, cy - 3);
        osGDIVertex2f(x, cy + 3);
    }
    for (int i = 0; i <= kDivY * kSubTicks; ++i) {
        const float y = kGridTop + (float)kGridHeight * i / (kDivY * kSubTicks);
        osGDIVertex2f(cx - 3, y);
        osGDIVertex2f(cx + 3, y);
    }
    osGDIEndPrim();
}

// Draws one point per pixel column across the whole window, not just the grid. Adding the frame
// number to the phase moves the curve one pixel left per frame, so successive frames differ. It
// swings 250 around y 360, from 110 to 610, and so stays within the grid's height.
void trace(int frame) {
    osGDIColor4ub(120, 255, 120, 255);
    osGDIBegin(kDlLineStrip);
    for (int i = 0; i < kWidth; ++i) {
        const float phase = (float)(i + frame) * 0.031f;
        osGDIVertex2f((float)i, kGridTop + kGridHeight / 2.0f + 250.0f * sinf(phase));
    }
    osGDIEndPrim();
}

// Lays the quads out in two columns of twelve, cycling through the textures so that neighbouring
// quads need a new bind. The last one spans x 930 to 990 and y 744 to 784, still inside the
// window.
void panel(DlTexture* const* textures, const OsTexImage* images, int count) {
    osGDIEnable(kDlTexture2D);
    osGDIEnable(kDlBlend);
    osGDIColor4ub(255, 255, 255, 255);
    for (int i = 0; i < kPanelQuads; ++i) {
        const int t = i % count;
        // A texture may be larger than its picture, so the coordinates stop at the picture's edge:
        // 60 pixels in a texture 64 wide would give u = 0.9375.
        const float u = (float)images[t].imageWidth / images[t].texWidth;
        const float v = (float)images[t].imageHeight / images[t].texHeight;
        const float x = 860.0f + (i % 2) * 70, y = 40.0f + (i / 2) * 64;
        osGDIBindTexture(textures[t]);
        osGDIBegin(kDlQuads);
        // The top edge takes v and the bottom edge 0, because y grows downwards on screen while
        // the picture's rows run from the bottom up.
        osGDITexCoord2f(0, v);
        osGDIVertex2f(x, y);
        osGDITexCoord2f(u, v);
        osGDIVertex2f(x + 60, y);
        osGDITexCoord2f(u, 0);
        osGDIVertex2f(x + 60, y + 40);
        osGDITexCoord2f(0, 0);
        osGDIVertex2f(x, y + 40);
        osGDIEndPrim();
    }
    osGDIDisable(kDlBlend);
}

void scopeFrame(benchmark::State& state) {
    win32SimResetDesktop();
    CosSystemWin32 system;
    system.init();
    appSystem = &system;
    CosWinWin32* window = system.createWindow(TEXT("bench"), 0, 0, kWidth, kHeight, 100, 100,
                                              kWidth, kHeight, 0, kContextOpenGL, 0, 0, 0, 0);
    if (!window || window->makeCurrent() != 1) {
        state.SkipWithError("no OpenGL window");
        return;
    }
    const int kTextures = 3;
    std::vector<uint8_t> pictures[kTextures];
    DlTexture* textures[kTextures] = {};
    OsTexImage images[kTextures];
    for (int t = 0; t < kTextures; ++t) {
        pictures[t] = face(60, 40, t);
        osGDIGenTexture(&textures[t]);
        osGDITexPicture(textures[t], pictures[t].data(), pictures[t].size(), &images[t]);
    }
    int frame = 0;
    for (auto _ : state) {
        osGDIViewport(0, 0, kWidth, kHeight);
        osGDIMatrixMode(kDlProjection);
        osGDILoadIdentity();
        // Passing the height as the bottom puts the origin at the top left with y downwards, one
        // unit per pixel, which the coordinates in grid(), trace() and panel() assume.
        osGDIOrtho(0, kWidth, kHeight, 0, -1, 1);
        osGDIMatrixMode(kDlModelView);
        osGDILoadIdentity();
        osGDIClearColor(0, 0, 0, 1);
        osGDIClear();
        grid();
        trace(frame++);
        panel(textures, images, kTextures);
        window->swapBuffers();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // The textures go while the window and its context still exist; the decoded pixels belong to
    // this function and are freed separately.
    for (int t = 0; t < kTextures; ++t) {
        osGDIDeleteTexture(&textures[t]);
        memFree(images[t].pixels);
    }
    system.destroyWindow(window);
    system.term();
    // The system object is local, so the global pointer is cleared before it goes out of scope.
    appSystem = nullptr;
    glSimReset();
}
// With UseRealTime the fps counter divides by wall time, so drawing done on other threads counts
// as well.
BENCHMARK(scopeFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
