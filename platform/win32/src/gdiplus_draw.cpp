// GDI+ flat API of the stand-in, drawn with cairo. As in GDI+, a bitmap made from a GDI
// DIB is a copy of its pixels in the 32bppRGB format (the alpha byte is not used: it reads
// as opaque), so what GDI+ then draws into it never reaches the DIB; a bitmap made over
// caller memory (Scan0) shares it, so with a DIB section's bits GDI+ and GDI see each
// other's pixels (32bppPARGB: the alpha byte is premultiplied alpha).
#include <gdiplus.h>

#include "win32_gdi.h"

#include <cairo.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

namespace Gdiplus {
namespace {

// A source region with image attributes applied, kept until the pixels it came from are
// written: sprites are drawn with the same tint frame after frame.
struct Adjusted {
    // Half-open region, x0 up to x1 and y0 up to y1, with rows counted from the top of the image.
    // One row of pixels holds x1 - x0 entries.
    int x0, y0, x1, y1;
    ARGB low, high;
    bool key;
    // Factors for red, green, blue and alpha, where 255 leaves a channel as it is.
    uint32_t scale[4];
    uint64_t generation;  // of the bitmap's pixels when adjusted
    std::vector<uint32_t> pixels;
    // Reads pixels in place. No destructor releases it, so code that drops an entry must destroy
    // it by hand. Moving an entry is fine, since a moved vector keeps its buffer and the address
    // stays valid.
    cairo_surface_t* surface = nullptr;
};

// Image rows may run up or down through memory; rowOf turns a row counted from the top into its
// place. The pixels lie either in owned or in memory lent by the caller, which then has to stay
// valid while the bitmap is in use.
struct Bitmap : GpBitmap {
    ~Bitmap() override {
        // The surfaces point into the vectors, which are freed only after this body has run, so
        // the surfaces go first.
        for (Adjusted& a : cache) cairo_surface_destroy(a.surface);
        cairo_surface_destroy(surface);
        // Lent memory is left out here, because it can go on being used after the bitmap is gone.
        if (!owned.empty()) win32PixelsForget(pixels);
    }
    std::vector<Adjusted> cache;
    std::vector<uint32_t> owned;  // the pixels of a copy
    uint32_t* pixels = nullptr;   // the first row in memory
    int width = 0;
    int height = 0;
    int rowPixels = 0;  // memory stride
    bool bottomUp = false;
    bool opaque = false;                 // 32bppRGB
    cairo_surface_t* surface = nullptr;  // over the pixels in memory row order
};

// Drawing state for one target. The target is a plain pointer and not owned, so the bitmap must
// stay alive while anything is drawn through this object. The setters only store values; each
// drawing call reads them afresh.
struct Graphics : GpGraphics {
    Bitmap* target = nullptr;
    cairo_t* cr = nullptr;
    // Has no initial value of its own; GdipGetImageGraphicsContext sets it to identity before the
    // object is handed out.
    cairo_matrix_t world;
    SmoothingMode smoothing = SmoothingModeDefault;
    InterpolationMode interpolation = InterpolationModeDefault;
};

struct Pen : GpPen {
    ARGB color;
    REAL width;
};

struct Fill : GpSolidFill {
    ARGB color;
};

struct Matrix : GpMatrix {
    cairo_matrix_t m;
};

// The flags key and matrix say which values count. With both false an image is drawn as if no
// attributes were given, and the all-zero default of colors is never applied.
struct Attributes : GpImageAttributes {
    bool key = false;
    ARGB low = 0, high = 0;
    bool matrix = false;
    ColorMatrix colors = {};
};

// Cairo takes straight colour here, not premultiplied: 0x80FF0000 gives red 1.0 with alpha
// 128/255, about 0.5.
void setColor(cairo_t* cr, ARGB c) {
    cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                          (c & 0xFF) / 255.0, (c >> 24) / 255.0);
}

// Starts a drawing call: the world transform, then the flip of a bottom-up target.
cairo_t* begin(Graphics* g) {
    // The pixels may have been written directly since the last call, by GDI or overPixels, so
    // cairo is told not to rely on what it knew of them.
    cairo_surface_mark_dirty(g->target->surface);
    cairo_t* cr = g->cr;
    // Undone by the restore in end. Each begin therefore needs one end, on early returns too, or
    // the saved states pile up.
    cairo_save(cr);
    cairo_matrix_t flip;
    // In a bottom-up bitmap of height 10 the user row from y 0 to 1 lands between 10 and 9, which
    // is memory row 9.
    if (g->target->bottomUp)
        cairo_matrix_init(&flip, 1, 0, 0, -1, 0, g->target->height);
    else
        cairo_matrix_init_identity(&flip);
    cairo_matrix_t all;
    // The first operand acts on points first, so the flip works on the finished target coordinates
    // and the world transform never sees the memory order.
    cairo_matrix_multiply(&all, &g->world, &flip);
    cairo_set_matrix(cr, &all);
    const bool smooth =
        g->smoothing == SmoothingModeAntiAlias || g->smoothing == SmoothingModeHighQuality;
    cairo_set_antialias(cr, smooth ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    return cr;
}

// Closes what begin opened. The restore also drops the source pattern set in between, the flush
// completes the pixels in memory, and only then is the write reported, which makes adjustments
// cached from this memory out of date.
void end(Graphics* g) {
    cairo_restore(g->cr);
    cairo_surface_flush(g->target->surface);
    win32PixelsWritten(g->target->pixels);
}

// Only an explicit nearest-neighbour mode gives hard pixels; the default and the bicubic modes all
// end up bilinear.
cairo_filter_t filterOf(Graphics* g) {
    return g->interpolation == InterpolationModeNearestNeighbor ? CAIRO_FILTER_NEAREST
                                                                : CAIRO_FILTER_BILINEAR;
}

// Takes y from the top of the image: with height 10 and bottom-up rows, y 0 is memory row 9. The
// caller keeps y within 0 to height - 1, as nothing is checked here.
const uint32_t* rowOf(const Bitmap* b, int y) {
    return b->pixels + static_cast<size_t>(b->bottomUp ? b->height - 1 - y : y) * b->rowPixels;
}

uint32_t argbAt(const Bitmap* b, int x, int y) {
    return b->opaque ? rowOf(b, y)[x] | 0xFF000000u : rowOf(b, y)[x];
}

// A bitmap over pixels in memory, rows <rowPixels> apart; 32bppRGB ones through cairo's
// format that ignores the top byte.
GpStatus makeBitmap(uint32_t* pixels, int width, int height, int rowPixels, bool bottomUp,
                    bool opaque, std::vector<uint32_t> owned, GpBitmap** out) {
    auto* b = new Bitmap;
    // Taking the vector over comes before reading its address, so that pixels points into the
    // bitmap's own copy. A non-empty vector wins over the pixels argument.
    b->owned = std::move(owned);
    b->pixels = b->owned.empty() ? pixels : b->owned.data();
    b->width = width;
    b->height = height;
    b->rowPixels = rowPixels;
    b->bottomUp = bottomUp;
    b->opaque = opaque;
    b->surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(b->pixels),
        opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, width, height, rowPixels * 4);
    // Cairo returns an error surface rather than null. The destructor releases that surface and
    // the copy, and out is left untouched.
    if (cairo_surface_status(b->surface) != CAIRO_STATUS_SUCCESS) {
        delete b;
        return OutOfMemory;
    }
    *out = b;
    return Ok;
}

// Divides by 255 with rounding and without a division, for products of two bytes: 200 * 128 =
// 25600 gives 100, and 255 * 255 gives exactly 255.
inline uint32_t div255(uint32_t x) { return (x + 128 + ((x + 128) >> 8)) >> 8; }

// Both bounds are inclusive and red, green and blue must all lie within them. The alpha bytes of
// the pixel and of the bounds play no part.
bool inKey(uint32_t p, const Attributes* a) {
    for (int shift = 16; shift >= 0; shift -= 8) {
        const uint32_t c = (p >> shift) & 0xFF;
        if (c < ((a->low >> shift) & 0xFF) || c > ((a->high >> shift) & 0xFF)) return false;
    }
    return true;
}

// A colour matrix that only scales each channel (a tint) runs in integers.
bool diagonal(const ColorMatrix& m) {
    // Row 4 holds the offsets added to the channels, so a matrix with an offset is not diagonal
    // either.
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            if (i != j && m.m[i][j] != 0) return false;
    return m.m[4][4] == 1;
}

// The source region with the colour key and the colour matrix applied, premultiplied.
std::vector<uint32_t> adjusted(const Bitmap* b, int x0, int y0, int x1, int y1,
                               const Attributes* a) {
    std::vector<uint32_t> out(static_cast<size_t>(x1 - x0) * (y1 - y0));
    // Without a matrix the factors stay at 255, so a colour key alone also takes the integer path.
    const bool fast = !a->matrix || diagonal(a->colors);
    uint32_t scale[4] = {255, 255, 255, 255};  // red, green, blue, alpha
    // Each factor is clamped to 0..1 and rounded to a byte, so 0.5 becomes 128. adjustedSurface
    // computes the same values as its cache key, and the two must stay in step or a cached region
    // would be returned for another tint.
    if (a->matrix && fast)
        for (int k = 0; k < 4; ++k)
            scale[k] = static_cast<uint32_t>(
                lroundf(std::min(1.0f, std::max(0.0f, a->colors.m[k][k])) * 255));
    for (int y = y0; y < y1; ++y) {
        uint32_t* dst = &out[static_cast<size_t>(y - y0) * (x1 - x0)];
        for (int x = x0; x < x1; ++x, ++dst) {
            const uint32_t p = argbAt(b, x, y);
            // The key is compared with the pixel as stored, before alpha is divided out or the
            // matrix applied.
            if (a->key && inKey(p, a)) {
                *dst = 0;
                continue;
            }
            uint32_t c[4] = {(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF, p >> 24};
            // Leaves before the division by alpha below. A fully transparent pixel thus stays
            // transparent even if the matrix adds offsets.
            if (c[3] == 0) {
                *dst = 0;
                continue;
            }
            // Back to straight colour, since the factors and the matrix work on that: 64 at alpha
            // 128 becomes 127. The limit of 255 catches stored colours larger than their alpha.
            if (c[3] < 255)
                for (int k = 0; k < 3; ++k) c[k] = std::min<uint32_t>(255, c[k] * 255 / c[3]);
            if (fast) {
                // The colour is scaled first and then premultiplied with the new alpha. An opaque
                // red of 200 with red and alpha factors of 128 goes to 100, and then to 50 at
                // alpha 128.
                const uint32_t alpha = div255(c[3] * scale[3]);
                *dst = (alpha << 24) | (div255(div255(c[0] * scale[0]) * alpha) << 16) |
                       (div255(div255(c[1] * scale[1]) * alpha) << 8) |
                       div255(div255(c[2] * scale[2]) * alpha);
                continue;
            }
            float v[4] = {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f}, r[4];
            for (int j = 0; j < 4; ++j) {
                // The pixel is a row vector: output channel j sums the inputs down column j and
                // starts from the offset in row 4. Clamping each result keeps the conversion to
                // bytes in range.
                r[j] = a->colors.m[4][j];
                for (int i = 0; i < 4; ++i) r[j] += v[i] * a->colors.m[i][j];
                r[j] = std::min(1.0f, std::max(0.0f, r[j]));
            }
            const uint32_t alpha = static_cast<uint32_t>(lroundf(r[3] * 255));
            uint32_t px = alpha << 24;
            // Red, green and blue go to shifts 16, 8 and 0. As each r is at most 1, a
            // premultiplied colour never exceeds its alpha.
            for (int k = 0; k < 3; ++k)
                px |= static_cast<uint32_t>(lroundf(r[k] * r[3] * 255)) << (16 - 8 * k);
            *dst = px;
        }
    }
    return out;
}

// The adjusted region as a cairo surface (a new reference), from the cache when the
// same pixels were adjusted the same way before.
cairo_surface_t* adjustedSurface(Bitmap* b, int x0, int y0, int x1, int y1, const Attributes* a,
                                 std::vector<uint32_t>* scratch) {
    // Only adjustments that four byte factors describe completely can be looked up again; a
    // general matrix is worked out for each call.
    const bool cacheable = !a->matrix || diagonal(a->colors);
    // The surface reads scratch in place, so the caller must keep that vector alive and unchanged
    // until it has finished drawing.
    if (!cacheable) {
        *scratch = adjusted(b, x0, y0, x1, y1, a);
        return cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(scratch->data()), CAIRO_FORMAT_ARGB32, x1 - x0,
            y1 - y0, (x1 - x0) * 4);
    }
    uint32_t scale[4] = {255, 255, 255, 255};
    if (a->matrix)
        for (int k = 0; k < 4; ++k)
            scale[k] = static_cast<uint32_t>(
                lroundf(std::min(1.0f, std::max(0.0f, a->colors.m[k][k])) * 255));
    // Changes once the pixels are reported as written, so an entry from an earlier generation no
    // longer matches.
    const uint64_t generation = win32PixelsGeneration(b->pixels);
    for (Adjusted& e : b->cache)
        if (e.x0 == x0 && e.y0 == y0 && e.x1 == x1 && e.y1 == y1 && e.key == a->key &&
            e.low == a->low && e.high == a->high && memcmp(e.scale, scale, sizeof scale) == 0 &&
            e.generation == generation)
            return cairo_surface_reference(e.surface);
    // Entries of an older generation cannot match again, so they are dropped before a new one is
    // added. The predicate destroys each surface itself, as erasing an entry would not.
    b->cache.erase(std::remove_if(b->cache.begin(), b->cache.end(),
                                  [&](Adjusted& e) {
                                      if (e.generation == generation) return false;
                                      cairo_surface_destroy(e.surface);
                                      return true;
                                  }),
                   b->cache.end());
    // At most 16 entries are kept. The front one is the oldest added, not the least recently used.
    // A surface returned earlier loses its pixels when its entry goes, so callers must finish with
    // it before asking for another.
    if (b->cache.size() >= 16) {
        cairo_surface_destroy(b->cache.front().surface);
        b->cache.erase(b->cache.begin());
    }
    // Filled by position, so the order of the fields in Adjusted matters here.
    Adjusted e = {x0,         y0,      x1,     y1,
                  a->low,     a->high, a->key, {scale[0], scale[1], scale[2], scale[3]},
                  generation, {},      nullptr};
    e.pixels = adjusted(b, x0, y0, x1, y1, a);
    b->cache.push_back(std::move(e));
    Adjusted& added = b->cache.back();
    // The surface is made once the entry sits in the cache, over the buffer that entry owns. The
    // cache keeps one reference and the caller receives another to destroy.
    added.surface =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(added.pixels.data()),
                                            CAIRO_FORMAT_ARGB32, x1 - x0, y1 - y0, (x1 - x0) * 4);
    return cairo_surface_reference(added.surface);
}

// A one-to-one draw at whole pixels without a world transform (the source possibly upside
// down) samples each source pixel at its centre: source-over of whole pixels, with the
// general path's rounding, done without building a pattern per call: a sprite's own cost.
const REAL kDirectPixels = 4096;

bool plainPlacement(const Graphics* g, REAL dstx, REAL dsty, REAL dstw, REAL dsth, REAL srcx,
                    REAL srcy, REAL srcw, REAL srch) {
    const cairo_matrix_t& m = g->world;
    // Even a shift by whole pixels counts as a world transform and goes through the pattern.
    if (m.xx != 1 || m.yx != 0 || m.xy != 0 || m.yy != 1 || m.x0 != 0 || m.y0 != 0) return false;
    // Equal sizes mean no scaling. Only the source height may be negative, which reads the rows
    // upwards; mirrored columns are left to the pattern.
    if (dstw <= 0 || dsth <= 0 || srcw != dstw || (srch != dsth && srch != -dsth)) return false;
    // Past a few thousand pixels the pattern's set-up is paid back by its vector blend.
    if (dstw * dsth > kDirectPixels) return false;
    // Fractions fail the test, and so does NaN, which equals nothing. The limit keeps the later
    // casts and sums within int. The source size needs no check of its own, as it matches the
    // target size apart from sign.
    const REAL values[] = {dstx, dsty, dstw, dsth, srcx, srcy};
    for (REAL v : values)
        if (!(v == floorf(v)) || v < -1e7f || v > 1e7f) return false;
    return true;
}

// Source pixel (sx, sy) lands on user pixel (dx, dy); each user row further down takes the
// source row rowStep further on.
struct Placement {
    // Target position and size in user rows, counted from the top whichever way the target's
    // memory runs.
    int dx, dy, w, h;
    // Source position relative to the adjusted region. It can be negative when the requested
    // rectangle starts outside the bitmap; overPixels clips that.
    int sx, sy, rowStep;
};

// Premultiplied v over q, two channels at a time, each rounded as div255 and saturated.
inline uint32_t over(uint32_t v, uint32_t q) {
    // Half-transparent red 0x80800000 over white has ia 127: each white channel shrinks to 127,
    // then 128 is added to red and alpha, which gives 0xFFFF7F7F.
    const uint32_t ia = 255 - (v >> 24);
    auto half = [ia](uint32_t d, uint32_t s) {
        // Each channel has 16 bits to itself here. The largest product plus rounding, 255 * 255 +
        // 128, still fits, so nothing spills into the neighbour.
        uint32_t t = (d & 0xFF00FF) * ia + 0x800080;
        t = ((t + ((t >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
        t += s & 0xFF00FF;
        // Saturates without a branch: a sum above 255 sets the bit above its channel, and 0x100 -
        // 1 = 0xFF then fills the channel. Without a carry only that upper bit is set, and the
        // final mask removes it.
        t |= 0x1000100 - ((t >> 8) & 0xFF00FF);
        return t & 0xFF00FF;
    };
    return half(q, v) | (half(q >> 8, v >> 8) << 8);
}

// Blends straight into memory, bypassing cairo. The flush before and the mark afterwards keep the
// target surface in step with those writes. The source rows must be packed, sw pixels each.
void overPixels(Graphics* g, const uint32_t* src, int sw, int sh, const Placement& p) {
    Bitmap* t = g->target;
    cairo_surface_flush(t->surface);
    // Clips to the placement, the source and the target at once. With dx 10 and sx -3 the first
    // three columns have no source, so drawing starts at 13.
    const int ux0 = std::max({p.dx, p.dx - p.sx, 0});
    const int ux1 = std::min({p.dx + p.w, p.dx + sw - p.sx, t->width});
    for (int j = 0; j < p.h && ux1 > ux0; ++j) {
        const int uy = p.dy + j, sy = p.sy + j * p.rowStep;
        const int row = t->bottomUp ? t->height - 1 - uy : uy;
        // Rows are clipped one by one, as the source may run upwards and the target may be
        // bottom-up.
        if (row < 0 || row >= t->height || sy < 0 || sy >= sh) continue;
        // Shifted so that the target column x indexes the source directly.
        const uint32_t* s = src + static_cast<size_t>(sy) * sw + (p.sx - p.dx);
        uint32_t* d = t->pixels + static_cast<size_t>(row) * t->width;
        for (int x = ux0; x < ux1; ++x) {
            const uint32_t v = s[x];
            // Opaque pixels replace the target, so a whole run of them is copied at once.
            if (v >> 24 == 255) {
                int end = x + 1;
                while (end < ux1 && s[end] >> 24 == 255) ++end;
                memcpy(d + x, s + x, static_cast<size_t>(end - x) * 4);
                // Stops on the last copied pixel, because the loop adds one.
                x = end - 1;
            } else if (v != 0) {
                d[x] = over(v, d[x]);
            }
        }
    }
    cairo_surface_mark_dirty(t->surface);
    win32PixelsWritten(t->pixels);
}

}  // namespace

namespace DllExports {
extern "C" {

GpStatus WINGDIPAPI GdipCreateBitmapFromGdiDib(const BITMAPINFO* info, VOID* data, GpBitmap** out) {
    if (!info || !data || !out) return InvalidParameter;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // With 32 bits per pixel the rows need no padding, so the DIB's stride is simply its width.
    if (h.biBitCount != 32 || h.biCompression != BI_RGB || h.biWidth <= 0 || h.biHeight == 0)
        return InvalidParameter;
    const int width = h.biWidth, height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    // The copy is kept top row first, whichever way the DIB runs.
    const uint32_t* bits = static_cast<const uint32_t*>(data);
    // A positive biHeight means the bottom row comes first. At height 3, row 0 of the copy is then
    // read from row 2 of the DIB.
    std::vector<uint32_t> copy(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        memcpy(&copy[static_cast<size_t>(y) * width],
               bits + static_cast<size_t>(h.biHeight > 0 ? height - 1 - y : y) * width,
               static_cast<size_t>(width) * 4);
    return makeBitmap(nullptr, width, height, width, false, true, std::move(copy), out);
}

GpStatus WINGDIPAPI GdipCreateBitmapFromScan0(INT width, INT height, INT stride, PixelFormat format,
                                              BYTE* scan0, GpBitmap** out) {
    if (!out || width <= 0 || height <= 0) return InvalidParameter;
    // Straight alpha and the other formats are not needed by the system code.
    if (format != PixelFormat32bppRGB && format != PixelFormat32bppPARGB) return NotImplemented;
    const bool opaque = format == PixelFormat32bppRGB;
    // Without caller memory the bitmap owns zeroed pixels and stride is ignored. They read as
    // opaque black in the RGB format and as transparent in PARGB.
    if (!scan0)
        return makeBitmap(nullptr, width, height, width, false, opaque,
                          std::vector<uint32_t>(static_cast<size_t>(width) * height), out);
    // Widened before the sign changes, so that the smallest int can be negated too.
    const int64_t rowBytes = stride < 0 ? -static_cast<int64_t>(stride) : stride;
    if (rowBytes % 4 != 0 || rowBytes < static_cast<int64_t>(width) * 4) return InvalidParameter;
    // A negative stride runs up through memory: the last row is the first in memory.
    uint32_t* first = reinterpret_cast<uint32_t*>(
        stride < 0 ? scan0 + static_cast<int64_t>(height - 1) * stride : scan0);
    // With height 3 and stride -40, scan0 is the top row and the first row in memory lies 80 bytes
    // below it. The bitmap then stores a positive stride of 10 pixels together with the bottom-up
    // flag.
    return makeBitmap(first, width, height, static_cast<int>(rowBytes / 4), stride < 0, opaque, {},
                      out);
}

GpStatus WINGDIPAPI GdipDisposeImage(GpImage* image) {
    if (!image) return InvalidParameter;
    // A graphics object made from this image still holds its pointer, so nothing may be drawn
    // through it afterwards.
    delete image;
    return Ok;
}

GpStatus WINGDIPAPI GdipGetImageGraphicsContext(GpImage* image, GpGraphics** out) {
    // The cast also turns a null image into null, so the next check covers null and images of
    // another type alike.
    Bitmap* b = dynamic_cast<Bitmap*>(image);
    if (!b || !out) return InvalidParameter;
    auto* g = new Graphics;
    g->target = b;
    g->cr = cairo_create(b->surface);
    cairo_matrix_init_identity(&g->world);
    *out = g;
    return Ok;
}

GpStatus WINGDIPAPI GdipDeleteGraphics(GpGraphics* graphics) {
    Graphics* g = static_cast<Graphics*>(graphics);
    if (!g) return InvalidParameter;
    // Gives back cairo's reference on the target's surface; the bitmap itself lives on.
    cairo_destroy(g->cr);
    delete g;
    return Ok;
}

GpStatus WINGDIPAPI GdipSetSmoothingMode(GpGraphics* graphics, SmoothingMode mode) {
    if (!graphics || mode < SmoothingModeDefault || mode > SmoothingModeAntiAlias)
        return InvalidParameter;
    static_cast<Graphics*>(graphics)->smoothing = mode;
    return Ok;
}

GpStatus WINGDIPAPI GdipSetInterpolationMode(GpGraphics* graphics, InterpolationMode mode) {
    if (!graphics || mode < InterpolationModeDefault || mode > InterpolationModeHighQualityBicubic)
        return InvalidParameter;
    static_cast<Graphics*>(graphics)->interpolation = mode;
    return Ok;
}

GpStatus WINGDIPAPI GdipCreatePen1(ARGB color, REAL width, GpUnit unit, GpPen** out) {
    if (!out || width < 0 || unit > UnitInch) return InvalidParameter;
    auto* p = new Pen;
    p->color = color;
    p->width = width;
    *out = p;
    return Ok;
}

GpStatus WINGDIPAPI GdipDeletePen(GpPen* pen) {
    if (!pen) return InvalidParameter;
    delete static_cast<Pen*>(pen);
    return Ok;
}

GpStatus WINGDIPAPI GdipDrawLine(GpGraphics* graphics, GpPen* pen, REAL x1, REAL y1, REAL x2,
                                 REAL y2) {
    Graphics* g = static_cast<Graphics*>(graphics);
    Pen* p = static_cast<Pen*>(pen);
    if (!g || !p) return InvalidParameter;
    cairo_t* cr = begin(g);
    setColor(cr, p->color);
    // Widths below 1, including 0, are drawn as 1. The limit applies before the world transform,
    // which still scales the pen.
    cairo_set_line_width(cr, std::max<REAL>(p->width, 1));
    // The square cap adds half a width at both ends, so the end pixels are covered: a line from
    // (2, 3) to (5, 3) of width 1 fills pixels 2 to 5 of row 3.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    // Pixel centres lie on whole coordinates in GDI+ and on halves in cairo.
    cairo_move_to(cr, x1 + 0.5, y1 + 0.5);
    cairo_line_to(cr, x2 + 0.5, y2 + 0.5);
    cairo_stroke(cr);
    end(g);
    return Ok;
}

GpStatus WINGDIPAPI GdipDrawLineI(GpGraphics* graphics, GpPen* pen, INT x1, INT y1, INT x2,
                                  INT y2) {
    return GdipDrawLine(graphics, pen, static_cast<REAL>(x1), static_cast<REAL>(y1),
                        static_cast<REAL>(x2), static_cast<REAL>(y2));
}

GpStatus WINGDIPAPI GdipCreateSolidFill(ARGB color, GpSolidFill** out) {
    if (!out) return InvalidParameter;
    auto* f = new Fill;
    f->color = color;
    *out = f;
    return Ok;
}

GpStatus WINGDIPAPI GdipDeleteBrush(GpBrush* brush) {
    if (!brush) return InvalidParameter;
    delete brush;
    return Ok;
}

GpStatus WINGDIPAPI GdipFillRectangle(GpGraphics* graphics, GpBrush* brush, REAL x, REAL y,
                                      REAL width, REAL height) {
    Graphics* g = static_cast<Graphics*>(graphics);
    // Null and brushes that are not solid both come out as null and are refused below.
    Fill* f = dynamic_cast<Fill*>(brush);
    if (!g || !f) return InvalidParameter;
    // An empty or negative size is not an error; nothing is drawn and the target is not reported
    // as written.
    if (width <= 0 || height <= 0) return Ok;
    cairo_t* cr = begin(g);
    setColor(cr, f->color);
    // Unlike lines, rectangles get no half-pixel shift: their edges lie on pixel borders, so x 2
    // with width 3 covers columns 2 to 4.
    cairo_rectangle(cr, x, y, width, height);
    cairo_fill(cr);
    end(g);
    return Ok;
}

GpStatus WINGDIPAPI GdipFillRectangleI(GpGraphics* graphics, GpBrush* brush, INT x, INT y,
                                       INT width, INT height) {
    return GdipFillRectangle(graphics, brush, static_cast<REAL>(x), static_cast<REAL>(y),
                             static_cast<REAL>(width), static_cast<REAL>(height));
}

GpStatus WINGDIPAPI GdipCreateMatrix(GpMatrix** out) {
    if (!out) return InvalidParameter;
    auto* m = new Matrix;
    cairo_matrix_init_identity(&m->m);
    *out = m;
    return Ok;
}

GpStatus WINGDIPAPI GdipDeleteMatrix(GpMatrix* matrix) {
    if (!matrix) return InvalidParameter;
    delete static_cast<Matrix*>(matrix);
    return Ok;
}

namespace {
// Shared by translate, rotate and scale, which leave the checks of matrix and order to it. With a
// translation by 10 in the matrix and a scale by 2 combined, x = 3 becomes 16 when prepended (6,
// then 16) and 26 when appended (13, then 26).
GpStatus combine(GpMatrix* matrix, const cairo_matrix_t& t, GpMatrixOrder order) {
    Matrix* m = static_cast<Matrix*>(matrix);
    if (!m || (order != MatrixOrderPrepend && order != MatrixOrderAppend)) return InvalidParameter;
    cairo_matrix_t r;
    // Prepend: the new transform acts on points first.
    if (order == MatrixOrderPrepend)
        cairo_matrix_multiply(&r, &t, &m->m);
    else
        cairo_matrix_multiply(&r, &m->m, &t);
    m->m = r;
    return Ok;
}
}  // namespace

GpStatus WINGDIPAPI GdipTranslateMatrix(GpMatrix* matrix, REAL dx, REAL dy, GpMatrixOrder order) {
    cairo_matrix_t t;
    cairo_matrix_init_translate(&t, dx, dy);
    return combine(matrix, t, order);
}

GpStatus WINGDIPAPI GdipRotateMatrix(GpMatrix* matrix, REAL angle, GpMatrixOrder order) {
    cairo_matrix_t t;
    // Degrees to radians. A positive angle turns the x axis towards the y axis, so 90 takes (1, 0)
    // to (0, 1), which is clockwise with y pointing down.
    cairo_matrix_init_rotate(&t, angle * M_PI / 180.0);
    return combine(matrix, t, order);
}

GpStatus WINGDIPAPI GdipScaleMatrix(GpMatrix* matrix, REAL sx, REAL sy, GpMatrixOrder order) {
    cairo_matrix_t t;
    cairo_matrix_init_scale(&t, sx, sy);
    return combine(matrix, t, order);
}

GpStatus WINGDIPAPI GdipSetWorldTransform(GpGraphics* graphics, GpMatrix* matrix) {
    if (!graphics || !matrix) return InvalidParameter;
    // The matrix is copied, so later changes to it, or its deletion, do not affect the graphics
    // object.
    static_cast<Graphics*>(graphics)->world = static_cast<Matrix*>(matrix)->m;
    return Ok;
}

GpStatus WINGDIPAPI GdipResetWorldTransform(GpGraphics* graphics) {
    if (!graphics) return InvalidParameter;
    cairo_matrix_init_identity(&static_cast<Graphics*>(graphics)->world);
    return Ok;
}

GpStatus WINGDIPAPI GdipCreateImageAttributes(GpImageAttributes** out) {
    if (!out) return InvalidParameter;
    *out = new Attributes;
    return Ok;
}

GpStatus WINGDIPAPI GdipDisposeImageAttributes(GpImageAttributes* attributes) {
    if (!attributes) return InvalidParameter;
    delete static_cast<Attributes*>(attributes);
    return Ok;
}

GpStatus WINGDIPAPI GdipSetImageAttributesColorKeys(GpImageAttributes* attributes, ColorAdjustType,
                                                    BOOL enable, ARGB low, ARGB high) {
    Attributes* a = static_cast<Attributes*>(attributes);
    if (!a) return InvalidParameter;
    a->key = enable != FALSE;
    a->low = low;
    a->high = high;
    return Ok;
}

GpStatus WINGDIPAPI GdipSetImageAttributesColorMatrix(GpImageAttributes* attributes,
                                                      ColorAdjustType, BOOL enable,
                                                      const ColorMatrix* colors, const ColorMatrix*,
                                                      ColorMatrixFlags flags) {
    Attributes* a = static_cast<Attributes*>(attributes);
    if (!a || (enable && !colors) || flags > ColorMatrixFlagsAltGray) return InvalidParameter;
    // When disabling, colors may be null. The old matrix is then kept but not applied while the
    // flag is false.
    a->matrix = enable != FALSE;
    if (colors) a->colors = *colors;
    return Ok;
}

GpStatus WINGDIPAPI GdipDrawImageRectRect(GpGraphics* graphics, GpImage* image, REAL dstx,
                                          REAL dsty, REAL dstw, REAL dsth, REAL srcx, REAL srcy,
                                          REAL srcw, REAL srch, GpUnit unit,
                                          const GpImageAttributes* attributes, DrawImageAbort,
                                          VOID*) {
    Graphics* g = static_cast<Graphics*>(graphics);
    Bitmap* b = dynamic_cast<Bitmap*>(image);
    if (!g || !b || unit != UnitPixel) return InvalidParameter;
    // Empty rectangles draw nothing, and leaving here keeps the divisions below away from zero.
    if (dstw == 0 || dsth == 0 || srcw == 0 || srch == 0) return Ok;
    const Attributes* a = static_cast<const Attributes*>(attributes);
    // Source pixels per user unit: 32 source pixels over a width of 64 give 0.5. A negative size
    // on one side makes the factor negative and mirrors the image.
    const double kx = srcw / dstw, ky = srch / dsth;
    cairo_t* cr = begin(g);
    cairo_surface_t* source = nullptr;
    std::vector<uint32_t> region;
    cairo_matrix_t toSource;
    if (a && (a->key || a->matrix)) {
        // Rounds outwards to whole pixels and clips to the bitmap: srcx 1.5 with width 3 needs
        // columns 1 to 4. Taking the minimum and maximum of both edges allows for negative sizes.
        const int x0 = std::max(0, static_cast<int>(floor(std::min(srcx, srcx + srcw))));
        const int y0 = std::max(0, static_cast<int>(floor(std::min(srcy, srcy + srch))));
        const int x1 = std::min(b->width, static_cast<int>(ceil(std::max(srcx, srcx + srcw))));
        const int y1 = std::min(b->height, static_cast<int>(ceil(std::max(srcy, srcy + srch))));
        // The source lies wholly outside the bitmap; begin has already run, so end is still due.
        if (x1 <= x0 || y1 <= y0) {
            end(g);
            return Ok;
        }
        source = adjustedSurface(b, x0, y0, x1, y1, a, &region);
        // An error surface has no pixels to read, so it is left to the pattern path.
        if (plainPlacement(g, dstx, dsty, dstw, dsth, srcx, srcy, srcw, srch) &&
            cairo_surface_status(source) == CAIRO_STATUS_SUCCESS) {
            // Closes the cairo drawing before memory is written directly; overPixels then does its
            // own flush and report.
            end(g);
            const bool upsideDown = srch < 0;
            // Upside down, srcy is the lower edge, so the first row read is the one above it: with
            // srcy 10 and height -10 that is row 9, then 8 and so on.
            const Placement at = {
                static_cast<int>(dstx),      static_cast<int>(dsty),
                static_cast<int>(dstw),      static_cast<int>(dsth),
                static_cast<int>(srcx) - x0, static_cast<int>(srcy) - y0 - (upsideDown ? 1 : 0),
                upsideDown ? -1 : 1};
            overPixels(g, reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(source)),
                       x1 - x0, y1 - y0, at);
            cairo_surface_destroy(source);
            return Ok;
        }
        // Takes a user point to the source, with dstx landing on srcx. The region's surface starts
        // at (x0, y0), so that corner is subtracted.
        cairo_matrix_init(&toSource, kx, 0, 0, ky, srcx - dstx * kx - x0, srcy - dsty * ky - y0);
    } else {
        // The source's memory may have been changed outside cairo as well.
        cairo_surface_mark_dirty(b->surface);
        source = cairo_surface_reference(b->surface);
        // The surface holds the rows in memory order, so a source y from the top is turned into
        // height - y, which also reverses the sign of ky.
        if (b->bottomUp)
            cairo_matrix_init(&toSource, kx, 0, 0, -ky, srcx - dstx * kx,
                              b->height - (srcy - dsty * ky));
        else
            cairo_matrix_init(&toSource, kx, 0, 0, ky, srcx - dstx * kx, srcy - dsty * ky);
    }
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(source);
    cairo_pattern_set_matrix(pattern, &toSource);
    cairo_pattern_set_filter(pattern, filterOf(g));
    // Outside the source the pattern is transparent, so nothing is repeated there.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_NONE);
    cairo_set_source(cr, pattern);
    cairo_rectangle(cr, dstx, dsty, dstw, dsth);
    cairo_fill(cr);
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(source);
    // Has to come before region is freed: the restore inside lets go of the pattern, whose surface
    // may read that vector.
    end(g);
    return Ok;
}

}  // extern "C"
}  // namespace DllExports
}  // namespace Gdiplus
