// The toolkit's test screen drawn full size (1011 x 837) through the display list and the
// GDI renderer, against cairo painting the same sprites' pictures directly.
#include "app_state.h"
#include "bench_window.h"
#include "os_system.h"
#include "os_window.h"
#include "test_screen.h"

#include <win32_sim.h>

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <string>
#include <vector>

namespace {

// The base class is built first, so the pack is loaded and the window is current when
// screen.open() runs. On the way out the order reverses: the screen closes before the base
// destroys the window. A failed open shows only in ok, which users must check before drawing.
struct Rig : BenchWindow {
    Rig() : BenchWindow(KZ_BIN_DIR) { ok = screen.open(); }
    ~Rig() { screen.close(); }
    CwemUIGuiTest screen;
    int ok = 0;
};

void displayList(benchmark::State& state) {
    Rig rig;
    if (!rig.ok) {
        state.SkipWithError("the pack's pictures cannot be loaded");
        return;
    }
    // Setup stays outside the loop; a frame is the screen's draw plus the swap that presents it.
    for (auto _ : state) {
        rig.screen.draw();
        rig.window->swapBuffers();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(displayList)->Unit(benchmark::kMillisecond)->UseRealTime();

// The sprites the screen shows, each painted from its picture at its place, size and angle.
void directCairo(benchmark::State& state) {
    Rig rig;
    if (!rig.ok) {
        state.SkipWithError("the pack's pictures cannot be loaded");
        return;
    }
    // Indexed like the texture pool, so a sprite's texture finds its surface by position; a null
    // entry means that slot had no usable picture.
    std::vector<cairo_surface_t*> pictures(rig.screen.texMng->capacity, nullptr);
    // Cairo does not copy the pixels given to create_for_data, so they are kept here and must
    // outlive the surfaces.
    std::vector<std::vector<uint32_t>> store(pictures.size());
    for (unsigned i = 0; i < pictures.size(); ++i) {
        const CwemTexObj& t = rig.screen.texMng->pool[i];
        if (!t.inUse || !t.pixels) continue;
        const int bpp = t.format == kTexFormatRGBA ? 4 : 3;
        std::vector<uint32_t>& px = store[i];
        px.resize((size_t)t.imageWidth * t.imageHeight);
        for (size_t p = 0; p < px.size(); ++p) {
            const uint8_t* s = t.pixels + p * bpp;
            const uint32_t a = bpp == 4 ? s[3] : 255;
            // Cairo's ARGB32 expects colours already multiplied by alpha: a red of 200 at alpha
            // 128 becomes 200 * 128 / 255 = 100. Pictures without an alpha channel use 255 and
            // keep their values.
            px[p] = a << 24 | (uint32_t)(s[0] * a / 255) << 16 | (uint32_t)(s[1] * a / 255) << 8 |
                    (uint32_t)(s[2] * a / 255);
        }
        pictures[i] = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(px.data()), CAIRO_FORMAT_ARGB32, t.imageWidth,
            t.imageHeight, t.imageWidth * 4);
    }
    // The visible sprites are picked once, before timing starts, so the loop measures painting
    // alone. They are painted in pool order.
    std::vector<const CwemSprite*> shown;
    const CwemSpriteMng* sprites = rig.screen.spriteMng;
    for (unsigned i = 0; i < sprites->capacity; ++i) {
        const CwemSprite& s = sprites->pool[i];
        if (s.inUse && s.texture && wemSpriteVisible(&s)) shown.push_back(&s);
    }
    cairo_surface_t* target =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kDesignWidth, kDesignHeight);
    for (auto _ : state) {
        cairo_t* cr = cairo_create(target);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        for (const CwemSprite* s : shown) {
            // Subtracting the pool's base from the texture pointer gives the slot number used to
            // fill pictures.
            const int index = (int)(s->texture - rig.screen.texMng->pool);
            cairo_surface_t* pic = pictures[(size_t)index];
            if (!pic) continue;
            const WemPoint p = wemSpriteAbsPos(s);
            cairo_save(cr);
            // Cairo applies these to the picture in reverse: it is centred on the origin by the
            // source offset, scaled, rotated about its centre, then moved to the sprite's
            // position. The angle is in degrees and cairo wants radians.
            cairo_translate(cr, p.x, p.y);
            cairo_rotate(cr, s->angle * 3.14159265 / 180);
            // Stretches the picture to the sprite's size: a 60-pixel picture on a sprite 120 wide
            // with scaleX 1 is doubled.
            cairo_scale(cr, s->width * s->scaleX / s->texture->imageWidth,
                        s->height * s->scaleY / s->texture->imageHeight);
            cairo_set_source_surface(cr, pic, -s->texture->imageWidth / 2.0,
                                     -s->texture->imageHeight / 2.0);
            // The filter belongs to the source pattern, and each cairo_set_source_surface makes a
            // new one, so it has to be set again for every sprite.
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
            cairo_paint(cr);
            cairo_restore(cr);
        }
        cairo_destroy(cr);
        cairo_surface_flush(target);
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["sprites"] = (double)shown.size();
    // The surfaces are destroyed here, while store still holds the pixels they point to.
    cairo_surface_destroy(target);
    for (cairo_surface_t* s : pictures)
        if (s) cairo_surface_destroy(s);
}
BENCHMARK(directCairo)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
