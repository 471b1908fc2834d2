// A full synthesizer-window frame: a few hundred textured quads at 1011 x 837 recorded
// as a display list and rendered through GDI and GDI+, against cairo drawing the same
// scene directly.
#include "dl_context.h"
#include "os_system.h"
#include "os_window.h"

#include <win32_sim.h>

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <vector>

namespace {

// Textures are 64 pixels wide and quads 48, so every quad is drawn scaled to three quarters.
const int kWidth = 1011, kHeight = 837, kQuads = 300, kTextures = 4, kSize = 64, kQuad = 48;

// Makes RGBA bytes of an opaque disc of radius 30 on a transparent ground. Seed 1 gives 90, 128,
// 128, 255 at the centre (32, 32); at the corner (0, 0) the squared distance 2048 is not below
// 900, so alpha is 0.
std::vector<uint8_t> sprite(int seed) {
    std::vector<uint8_t> px;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const bool inside = (x - 32) * (x - 32) + (y - 32) * (y - 32) < 30 * 30;
            px.insert(px.end(), {uint8_t(40 + seed * 50), uint8_t(x * 4), uint8_t(y * 4),
                                 uint8_t(inside ? 255 : 0)});
        }
    return px;
}

// The steps of 37 and 53 scatter the quads the same way in both benchmarks, and the remainder
// keeps each one wholly inside the window. Quad 30 lands at 1110 % 963 = 147 and 1590 % 789 = 12.
int quadX(int i) { return (i * 37) % (kWidth - kQuad); }
int quadY(int i) { return (i * 53) % (kHeight - kQuad); }

void displayList(benchmark::State& state) {
    win32SimResetDesktop();
    CosSystemWin32 system;
    system.init();
    appSystem = &system;
    CosWinWin32* window = system.createWindow(TEXT("bench"), 0, 0, kWidth, kHeight, 100, 100,
                                              kWidth, kHeight, 0, kContextDisplayList, 0, 0, 0, 0);
    // The osGDI calls below name no window, so one has to be current before the first texture is
    // made.
    window->makeCurrent();
    // Lives as long as the textures are in use, so the bytes handed to osGDITexImage() stay valid.
    // Growing the outer vector moves the inner ones without moving their bytes.
    std::vector<std::vector<uint8_t>> pixels;
    DlTexture* textures[kTextures];
    for (int t = 0; t < kTextures; ++t) {
        pixels.push_back(sprite(t));
        osGDIGenTexture(&textures[t]);
        osGDIBindTexture(textures[t]);
        osGDISetUploadFormat(kDlUploadRgba);
        osGDITexImage(kSize, kSize, pixels.back().data());
    }
    osGDIEnd();
    for (auto _ : state) {
        osGDIViewport(0, 0, kWidth, kHeight);
        osGDIClearColor(0.1f, 0.1f, 0.2f, 1.0f);
        osGDIClear();
        osGDIEnable(kDlTexture2D);
        osGDIColor4ub(255, 255, 255, 255);
        for (int i = 0; i < kQuads; ++i) {
            // Neighbouring quads always differ in texture, so the binding changes 300 times a
            // frame.
            osGDIBindTexture(textures[i % kTextures]);
            osGDIBegin(kDlQuads);
            const int x = quadX(i), y = quadY(i);
            // The corners go round from the top left, each texture coordinate given before the
            // vertex it belongs to.
            osGDITexCoord2f(0, 0);
            osGDIVertex2i(x, y);
            osGDITexCoord2f(1, 0);
            osGDIVertex2i(x + kQuad, y);
            osGDITexCoord2f(1, 1);
            osGDIVertex2i(x + kQuad, y + kQuad);
            osGDITexCoord2f(0, 1);
            osGDIVertex2i(x, y + kQuad);
            osGDIEndPrim();
        }
        window->swapBuffers();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // The window goes before the system that made it, and the global pointer is cleared last.
    system.destroyWindow(window);
    system.term();
    appSystem = nullptr;
}
BENCHMARK(displayList)->Unit(benchmark::kMillisecond)->UseRealTime();

void directCairo(benchmark::State& state) {
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    std::vector<cairo_surface_t*> textures;
    for (int t = 0; t < kTextures; ++t) {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
        uint32_t* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s));
        const std::vector<uint8_t> src = sprite(t);
        // Cairo wants one native-endian word per pixel with colour already multiplied by alpha.
        // Alpha here is only 0 or 255, so an opaque pixel keeps its colour (90, 128, 128 becomes
        // 0xFF5A8080) and a transparent one has to be 0 throughout.
        for (int i = 0; i < kSize * kSize; ++i)
            px[i] = src[i * 4 + 3]
                        ? 0xFF000000u | src[i * 4] << 16 | src[i * 4 + 1] << 8 | src[i * 4 + 2]
                        : 0;
        // Cairo has to be told that the pixels were written behind its back.
        cairo_surface_mark_dirty(s);
        textures.push_back(s);
    }
    cairo_t* cr = cairo_create(target);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    for (auto _ : state) {
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.2);
        cairo_paint(cr);
        for (int i = 0; i < kQuads; ++i) {
            // Without the save and restore, each quad's shift and scale would pile up on the last
            // one's.
            cairo_save(cr);
            cairo_translate(cr, quadX(i), quadY(i));
            cairo_scale(cr, static_cast<double>(kQuad) / kSize, static_cast<double>(kQuad) / kSize);
            // The source is set after the transform, because cairo fixes a pattern to the user
            // space in force at that moment. The call makes a new pattern, so the filter has to be
            // set again for each quad.
            cairo_set_source_surface(cr, textures[i % kTextures], 0, 0);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
            cairo_rectangle(cr, 0, 0, kSize, kSize);
            cairo_fill(cr);
            cairo_restore(cr);
        }
        // Completes any pending drawing inside the timed loop, so that it is counted.
        cairo_surface_flush(target);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(target));
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    cairo_destroy(cr);
    for (cairo_surface_t* s : textures) cairo_surface_destroy(s);
    cairo_surface_destroy(target);
}
BENCHMARK(directCairo)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
