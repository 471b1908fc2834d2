/*
 * Turns a parsed picture description into pixels with cairo and FreeType. Painter keeps the fonts
 * across pictures, while a Run holds the state of one picture: its cairo context, its surface and
 * the first error. Painter::draw first lets frameOf settle size, depth and matte, because the
 * surface cannot be created without them, then has execute carry out the lines in order, recursing
 * for `like` and `use`. At the end it converts cairo's premultiplied pixels into ones that are
 * either opaque or fully transparent. A failing step stores its message in Run::error and returns
 * false, which every caller passes up.
 */
#include "picture_draw.h"

#include "font_cut.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <math.h>

#include <algorithm>
#include <map>
#include <set>

namespace pic {

struct Painter::Impl {
    std::string fonts;
    FT_Library library = nullptr;
    std::map<std::string, FT_Face> faces;
    std::map<std::string, cairo_font_face_t*> cairoFaces;
};

Painter::Painter(std::string fontFolder) : impl_(new Impl) {
    impl_->fonts = std::move(fontFolder);
    // A failed start leaves library null. Nothing is reported here; face then returns null for
    // each font, and the user sees "cannot open font" at the first line that needs one.
    if (FT_Init_FreeType(&impl_->library)) impl_->library = nullptr;
}

Painter::~Painter() {
    for (auto& f : impl_->cairoFaces) cairo_font_face_destroy(f.second);
    // Faces must go before the library: FT_Done_FreeType frees the faces it still owns, so closing
    // them afterwards would touch freed memory.
    for (auto& f : impl_->faces) FT_Done_Face(f.second);
    if (impl_->library) FT_Done_FreeType(impl_->library);
    delete impl_;
}

// Returns an FT_Face as void*, or null on failure. The face is cached and stays owned by the
// painter, so callers cast it back but must not close it. Failures are not cached, so a later call
// tries the file again.
void* Painter::face(const std::string& file) {
    auto it = impl_->faces.find(file);
    if (it != impl_->faces.end()) return it->second;
    // Only plain names of the font folder: a description names a font, not a path.
    if (!impl_->library || file.empty() || file.find('/') != std::string::npos) return nullptr;
    FT_Face f = nullptr;
    if (FT_New_Face(impl_->library, (impl_->fonts + "/" + file).c_str(), 0, &f)) return nullptr;
    impl_->faces[file] = f;
    return f;
}

Image Painter::placeholder() {
    Image im;
    im.width = im.height = 16;
    im.pixels.assign(256, 0xFF5A5C60u);
    // Draws a one-pixel darker border: row 0 and row 15 (from index 240), then columns 0 and 15.
    // For i = 3 that is pixels 3, 243, 48 and 63.
    for (int i = 0; i < 16; ++i) {
        im.pixels[(size_t)i] = im.pixels[(size_t)(240 + i)] = 0xFF3A3C40u;
        im.pixels[(size_t)(16 * i)] = im.pixels[(size_t)(16 * i + 15)] = 0xFF3A3C40u;
    }
    return im;
}

namespace {

// Shared limit of frameOf and execute. Levels 0 to 16 are allowed; level 17 fails, which turns a
// picture or drawing that refers to itself into an error instead of a stack overflow.
const int kMaxNesting = 16;

// What a picture's settings lines add up to. A width of 0 means that no size has been found yet,
// and frameOf relies on that.
struct Frame {
    int width = 0, height = 0, depth = 32;
    bool hasMatte = false;
    bool upturned = false;
    Rgba matte;
};

enum class PaintKind { Solid, VGrad, HGrad, Radial };

// A parsed colour or gradient. When paintWords succeeds, stops holds exactly one colour for Solid
// and at least two for a gradient; setSource depends on both.
struct Paint {
    bool set = false;
    PaintKind kind = PaintKind::Solid;
    std::vector<Rgba> stops;
};

struct Style {
    Paint fill, stroke;
    double width = 1.0;
    bool crisp = false;
};

// Interpreter for one picture. cr and surface are null until draw has called frameOf, so frameOf
// must not use them; draw also destroys them. The painter and the description are only referred to
// and must outlive the Run.
class Run {
public:
    Run(Painter* painter, const Description& desc) : painter_(painter), desc_(desc) {}

    bool frameOf(const PictureDesc& p, Frame* f, int nesting);
    bool execute(const std::vector<Line>& body, int nesting);
    std::string error;
    cairo_t* cr = nullptr;
    cairo_surface_t* surface = nullptr;

private:
    // Returns false so that a caller can record the error and leave in one statement.
    bool fail(const Line& l, const std::string& what) {
        error = l.where + ": " + what;
        return false;
    }
    bool numbers(const Line& l, size_t from, size_t count, double* out);
    bool style(const Line& l, size_t from, Style* s);
    bool paintWords(const Line& l, size_t* i, Paint* p);
    void setSource(const Paint& p, double x0, double y0, double x1, double y1);
    void finish(const Style& s);
    bool glyphs(const Line& l);
    bool text(const Line& l);
    bool use(const Line& l, int nesting);

    Painter* painter_;
    const Description& desc_;
};

// Reads count numbers starting at word from. The length is checked first, so the loop cannot index
// past the line: `rect 0 0 1` has 4 words but needs 1 + 4, and fails with "'rect' needs 4
// numbers". On failure out may be partly filled.
bool Run::numbers(const Line& l, size_t from, size_t count, double* out) {
    if (l.words.size() < from + count)
        return fail(l, "'" + l.words[0] + "' needs " + std::to_string(count) + " numbers");
    for (size_t k = 0; k < count; ++k)
        if (!parseNumber(l.words[from + k], &out[k]))
            return fail(l, "not a number: '" + l.words[from + k] + "'");
    return true;
}

// Reads one paint at word *i and leaves *i on the word after it, where style goes on. Clearing the
// stops lets a second `fill` on a line replace the first.
bool Run::paintWords(const Line& l, size_t* i, Paint* p) {
    if (*i >= l.words.size()) return fail(l, "a paint is missing");
    const std::string& w = l.words[*i];
    p->set = true;
    p->stops.clear();
    Rgba c;
    if (w == "vgrad" || w == "hgrad" || w == "radial") {
        p->kind = w == "vgrad"   ? PaintKind::VGrad
                  : w == "hgrad" ? PaintKind::HGrad
                                 : PaintKind::Radial;
        ++*i;
        // The colour list has no count; it ends at the first word that is not a colour, such as
        // `stroke` or `width`.
        while (*i < l.words.size() && parseColour(desc_, l.words[*i], &c)) {
            p->stops.push_back(c);
            ++*i;
        }
        if (p->stops.size() < 2) return fail(l, "a gradient needs two colours or more");
        return true;
    }
    if (!parseColour(desc_, w, &c)) return fail(l, "unknown colour '" + w + "'");
    p->kind = PaintKind::Solid;
    p->stops.push_back(c);
    ++*i;
    return true;
}

// Consumes the line to its end and rejects any word it does not know. Callers therefore read their
// own arguments first and pass the index after them.
bool Run::style(const Line& l, size_t from, Style* s) {
    size_t i = from;
    while (i < l.words.size()) {
        const std::string& w = l.words[i];
        if (w == "fill" || w == "stroke") {
            ++i;
            if (!paintWords(l, &i, w == "fill" ? &s->fill : &s->stroke)) return false;
        } else if (w == "width") {
            if (!numbers(l, i + 1, 1, &s->width)) return false;
            i += 2;
        } else if (w == "crisp") {
            s->crisp = true;
            ++i;
        } else {
            return fail(l, "unexpected '" + w + "'");
        }
    }
    if (!s->fill.set && !s->stroke.set) return fail(l, "neither fill nor stroke");
    return true;
}

void addStop(cairo_pattern_t* pat, double at, const Rgba& c) {
    cairo_pattern_add_color_stop_rgba(pat, at, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
}

// Sets the source for the box (x0, y0) to (x1, y1), which only gradients use.
void Run::setSource(const Paint& p, double x0, double y0, double x1, double y1) {
    if (p.kind == PaintKind::Solid) {
        const Rgba& c = p.stops[0];
        cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
        return;
    }
    // Linear gradients run from edge to edge of the box. A radial one starts at its centre and
    // ends at half the longer side, so in a 20 x 10 box the last colour is reached at radius 10.
    cairo_pattern_t* pat;
    if (p.kind == PaintKind::VGrad)
        pat = cairo_pattern_create_linear(0, y0, 0, y1);
    else if (p.kind == PaintKind::HGrad)
        pat = cairo_pattern_create_linear(x0, 0, x1, 0);
    else
        pat = cairo_pattern_create_radial((x0 + x1) / 2, (y0 + y1) / 2, 0, (x0 + x1) / 2,
                                          (y0 + y1) / 2, std::max(x1 - x0, y1 - y0) / 2);
    // Stops are spaced evenly: three colours sit at 0, 0.5 and 1. The division needs the two or
    // more stops that paintWords insists on.
    for (size_t k = 0; k < p.stops.size(); ++k)
        addStop(pat, (double)k / (double)(p.stops.size() - 1), p.stops[k]);
    cairo_set_source(cr, pat);
    // The context holds its own reference to the pattern by now, so ours is released.
    cairo_pattern_destroy(pat);
}

// Fills and strokes the current path; gradients span the path's extent.
void Run::finish(const Style& s) {
    cairo_set_antialias(cr, s.crisp ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_DEFAULT);
    cairo_set_line_width(cr, s.width);
    double x0, y0, x1, y1;
    // The extents have to be taken before painting, since cairo_fill clears the path. They ignore
    // the line width, which is why the stroke's box is widened by half of it on each side below.
    cairo_path_extents(cr, &x0, &y0, &x1, &y1);
    if (s.fill.set) {
        setSource(s.fill, x0, y0, x1, y1);
        // The path must survive the fill when a stroke is still to follow.
        s.stroke.set ? cairo_fill_preserve(cr) : cairo_fill(cr);
    }
    if (s.stroke.set) {
        setSource(s.stroke, x0 - s.width / 2, y0 - s.width / 2, x1 + s.width / 2, y1 + s.width / 2);
        cairo_stroke(cr);
    }
    // Leaves no path behind, so the next line's shape is not joined to this one.
    cairo_new_path(cr);
}

// Angles of arcs and ticks: degrees clockwise from twelve o'clock.
void polar(double cx, double cy, double r, double deg, double* x, double* y) {
    // With y growing downwards, 0 degrees gives (cx, cy - r) and 90 degrees gives (cx + r, cy).
    double a = deg * M_PI / 180.0;
    *x = cx + r * sin(a);
    *y = cy - r * cos(a);
}

// Counts the numbers in a row from word from, for shapes with an open number of points: `polygon 0
// 0 4 0 2 3 fill ...` gives 6. The caller then reads them with numbers.
size_t coordinateCount(const Line& l, size_t from) {
    size_t i = from;
    double v;
    while (i < l.words.size() && parseNumber(l.words[i], &v)) ++i;
    return i - from;
}

bool Run::text(const Line& l) {
    // text X Y "words" font FILE size PX [align left|centre|right] STYLE
    double xy[2], px = 0;
    if (!numbers(l, 1, 2, xy)) return false;
    // The length test comes first, as it makes words 3 to 7 exist for everything read below.
    if (l.words.size() < 8 || l.words[4] != "font" || l.words[6] != "size")
        return fail(l, "expected: text X Y \"words\" font FILE size PX ...");
    if (!parseNumber(l.words[7], &px) || px <= 0) return fail(l, "bad size");
    FT_Face f = (FT_Face)painter_->face(l.words[5]);
    if (!f) return fail(l, "cannot open font '" + l.words[5] + "'");
    size_t i = 8;
    double align = 0;
    if (i + 1 < l.words.size() && l.words[i] == "align") {
        const std::string& a = l.words[i + 1];
        if (a == "left")
            align = 0;
        else if (a == "centre")
            align = 0.5;
        else if (a == "right")
            align = 1;
        else
            return fail(l, "align is left, centre or right");
        i += 2;
    }
    Style s;
    // All parsing is finished before the cairo font face is created, so the early returns have
    // nothing to release.
    if (!style(l, i, &s)) return false;
    cairo_font_face_t* cf = cairo_ft_font_face_create_for_ft_face(f, 0);
    cairo_set_font_face(cr, cf);
    cairo_set_font_size(cr, px);
    cairo_text_extents_t e;
    cairo_text_extents(cr, l.words[3].c_str(), &e);
    // X is the anchor chosen by align and Y is the baseline. Centred text with an advance of 20 at
    // X = 100 starts at 90.
    cairo_move_to(cr, xy[0] - align * e.x_advance, xy[1]);
    // Text is added as a path, so finish can fill, stroke and shade it like any other shape.
    cairo_text_path(cr, l.words[3].c_str());
    finish(s);
    // Drops the context's reference to the font face before ours; the FT_Face beneath it stays
    // with the painter.
    cairo_set_font_face(cr, nullptr);
    cairo_font_face_destroy(cf);
    return true;
}

// glyphs SET cols C cell W H font FILE px P [zone Z] [base B] [raise "CHARS" D] [fill COLOUR]
// glyphs ascii|"CHARS" cut SIZE font FILE px P ...
// Renders each character of SET ("ascii" is codes 32 to 127) as 1-bit glyphs into a
// grid of W x H cells, left to right and top to bottom from the current origin: ink
// centred across the cell, the baseline B rows above the cell's bottom, the RAISE
// characters D rows higher (`raise` may be given more than once), and all ink kept inside
// the rows Z to H - 1. With `cut SIZE` the cells are the glyph quads of the ASCII font of that size (SIZE wide,
// SIZE + 1 high), and each quad pixel goes to the sheet pixel the font samples for it;
// `also SIZE...` names the other sizes the sheet is drawn at (see below).
bool Run::glyphs(const Line& l) {
    if (l.words.size() < 2) return fail(l, "expected: glyphs SET ...");
    std::string set = l.words[1];
    if (set == "ascii") {
        set.clear();
        for (int c = 32; c < 128; ++c) set.push_back((char)c);
    }
    double cols = 0, cw = 0, ch = 0, px = 0, zone = 0, base = 0, raise = 0, cut = 0;
    std::string font;
    std::map<char, int> raised;
    std::vector<int> also;
    Rgba ink{255, 255, 255, 255};
    for (size_t i = 2; i < l.words.size();) {
        const std::string& w = l.words[i];
        if (w == "cols" && numbers(l, i + 1, 1, &cols)) {
            i += 2;
        } else if (w == "cut" && numbers(l, i + 1, 1, &cut)) {
            i += 2;
        } else if (w == "also") {
            double v;
            for (++i; i < l.words.size() && parseNumber(l.words[i], &v); ++i) {
                if (v < 1 || v > 64) return fail(l, "bad size after 'also'");
                also.push_back((int)v);
            }
        } else if (w == "cell") {
            double v[2];
            if (!numbers(l, i + 1, 2, v)) return false;
            cw = v[0];
            ch = v[1];
            i += 3;
        } else if (w == "font" && i + 1 < l.words.size()) {
            font = l.words[i + 1];
            i += 2;
        } else if (w == "px" && numbers(l, i + 1, 1, &px)) {
            i += 2;
        } else if (w == "zone" && numbers(l, i + 1, 1, &zone)) {
            i += 2;
        } else if (w == "base" && numbers(l, i + 1, 1, &base)) {
            i += 2;
        } else if (w == "raise" && i + 2 < l.words.size() && numbers(l, i + 2, 1, &raise)) {
            // raise is overwritten by the next `raise`, so its value is stored for each character
            // at once.
            for (char r : l.words[i + 1]) raised[r] = (int)raise;
            i += 3;
        } else if (w == "fill" && i + 1 < l.words.size() &&
                   parseColour(desc_, l.words[i + 1], &ink)) {
            i += 2;
        } else {
            // When a known keyword has a bad number, numbers has already set the error and the
            // condition falls through to here. That more exact message is kept.
            if (!error.empty()) return false;
            return fail(l, "unexpected '" + w + "'");
        }
    }
    // `cut` overrides cols and cell. Size 16 gives 16 columns of cells 16 wide and 17 high.
    if (cut != 0) {
        for (char c : set)
            if ((unsigned char)c < 32 || (unsigned char)c > 127)
                return fail(l, "the font cuts only codes 32 to 127");
        if (cut < 1 || cut > 64) return fail(l, "bad cut size");
        cols = 16;
        cw = cut;
        ch = cut + 1;
    }
    if (cols < 1 || cw < 1 || ch < 1 || px < 1 || cw > 256 || ch > 256)
        return fail(l, "glyphs need cols, cell and px");
    FT_Face f = (FT_Face)painter_->face(font);
    if (!f) return fail(l, "cannot open font '" + font + "'");
    // Width 0 means the same as the height, and a fraction of px is dropped. The size is set on
    // the cached face, which other lines share, so it must be set again for each `glyphs` line.
    if (FT_Set_Pixel_Sizes(f, 0, (FT_UInt)px)) return fail(l, "cannot size the font");
    // Pixels are written straight into the surface, past cairo's transformation. Only the position
    // of the origin is carried over, so `turn` moves glyphs but does not rotate them, and with
    // `cut` the origin is not used at all.
    double ox = 0, oy = 0;
    cairo_user_to_device(cr, &ox, &oy);
    // Cairo must finish its pending drawing before the memory is touched directly; the
    // cairo_surface_mark_dirty at the end is the other half of that contract.
    cairo_surface_flush(surface);
    uint32_t* data = (uint32_t*)cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface) / 4;
    const int sw = cairo_image_surface_get_width(surface),
              sh = cairo_image_surface_get_height(surface);
    // The ink's alpha is ignored. At full alpha, premultiplied and plain colour are the same, so
    // the value fits cairo's format as it is.
    const uint32_t pixel = 0xFF000000u | (uint32_t)ink.r << 16 | (uint32_t)ink.g << 8 | ink.b;
    const int W = (int)cw, H = (int)ch, C = (int)cols;
    // A cut quad's extra bottom row stays empty: the next row's cut starts in it.
    const int inkH = cut != 0 ? H - 1 : H;
    // What each sheet pixel must show, for the cut: -1 nobody's, 0 empty, 1 ink; and whose.
    std::vector<int8_t> claim(cut != 0 ? (size_t)sw * sh : 0, -1);
    // Read only where claim shows that a pixel has been taken.
    std::vector<char> owner(claim.size(), 0);
    std::vector<uint8_t> cell((size_t)W * H);
    for (size_t k = 0; k < set.size(); ++k) {
        unsigned char c = (unsigned char)set[k];
        std::fill(cell.begin(), cell.end(), 0);
        // Space and code 127 have no ink, but their empty cells still go through the copying
        // below; with `cut` that claims and clears their pixels.
        if (c != ' ' && c != 127) {
            if (FT_Load_Char(f, c, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME))
                return fail(l, "cannot render '" + std::string(1, (char)c) + "'");
            FT_Bitmap& bm = f->glyph->bitmap;
            const int gw = (int)bm.width, gh = (int)bm.rows;
            const auto up = raised.find((char)c);
            // Row of the baseline counted from the cell's top. With H = 16, base 3 and no cut it
            // is 13; a glyph with bitmap_top 7 then starts at row 6. If it is 11 rows high it
            // would end at 17, so the next step moves it up to row 5.
            const int baseline = inkH - (int)base - (up != raised.end() ? up->second : 0);
            int top = baseline - f->glyph->bitmap_top;
            if (top + gh > inkH) top = std::max((int)zone, inkH - gh);  // keep descents in
            // The zone wins over the bottom edge: a glyph too tall for both starts at zone and
            // loses its lowest rows in the loop.
            if (top < (int)zone) top = (int)zone;
            // An odd rest goes to the right: 5 columns in a cell of 8 start at column 1. A glyph
            // wider than the cell gets a negative left and is clipped on both sides.
            const int left = (W - gw) / 2;
            for (int y = 0; y < gh; ++y) {
                const int cy = top + y;
                if (cy < (int)zone || cy >= inkH) continue;
                for (int x = 0; x < gw; ++x) {
                    const int cx = left + x;
                    if (cx < 0 || cx >= W) continue;
                    // FreeType packs 8 pixels to a byte with the leftmost in the highest bit, so x
                    // = 10 is mask 0x20 in byte 1. Rows are pitch bytes apart, which can be more
                    // than the width needs.
                    if (bm.buffer[y * bm.pitch + x / 8] & (0x80 >> (x % 8)))
                        cell[(size_t)cy * W + cx] = 1;
                }
            }
        }
        const Cut at = asciiCut(sw, sh, W, c - 32);
        for (int cy = 0; cy < H; ++cy)
            for (int cx = 0; cx < W; ++cx) {
                const uint8_t want = cell[(size_t)cy * W + cx];
                int dx, dy;
                if (cut == 0) {
                    // Character k goes to column k % C and row k / C: with C = 16, k = 18 lands in
                    // column 2 of row 1. Only ink is written in this mode, so what was drawn below
                    // shows through.
                    dx = (int)lround(ox) + (int)(k % (size_t)C) * W + cx;
                    dy = (int)lround(oy) + (int)(k / (size_t)C) * H + cy;
                    if (want && dx >= 0 && dy >= 0 && dx < sw && dy < sh)
                        data[dy * stride + dx] = pixel;
                    continue;
                }
                // The last row's cut reaches past the sheet: what lies there is never shown.
                if (!cutPixel(at, sw, sh, W, H, cx, cy, &dx, &dy)) continue;
                const size_t n = (size_t)dy * sw + dx;
                // Quads may overlap on the sheet as long as they agree on a pixel. If one needs
                // ink where another needs it empty, no sheet can serve both, so the line fails and
                // names both characters.
                if (claim[n] >= 0 && claim[n] != want)
                    return fail(l, "'" + std::string(1, (char)c) + "' and '" +
                                       std::string(1, owner[n]) + "' share the sheet pixel (" +
                                       std::to_string(dx) + ", " + std::to_string(dy) + ")");
                claim[n] = (int8_t)want;
                owner[n] = (char)c;
                // Empty pixels too: a later `glyphs` line may redraw some cells.
                data[dy * stride + dx] = want ? pixel : 0;
            }
    }
    // The other sizes cut the same cells a little higher and taller: ink of a neighbour
    // that such a cut reaches is left out, so that no glyph shows a piece of another.
    for (int size : also)
        for (size_t k = 0; k < set.size(); ++k) {
            const Cut at = asciiCut(sw, sh, size, set[k] - 32);
            for (int cy = 0; cy <= size; ++cy)
                for (int cx = 0; cx < size; ++cx) {
                    int dx, dy;
                    if (!cutPixel(at, sw, sh, size, size + 1, cx, cy, &dx, &dy)) continue;
                    const size_t n = (size_t)dy * sw + dx;
                    // Only another character's ink is removed; a glyph keeps its own. Resetting
                    // the claim to 0 records the pixel as empty for the sizes that follow.
                    if (claim[n] == 1 && owner[n] != set[k]) {
                        claim[n] = 0;
                        data[dy * stride + dx] = 0;
                    }
                }
        }
    cairo_surface_mark_dirty(surface);
    return true;
}

// Expands a macro into a private copy of its body and executes that, so the description itself
// stays unchanged for other uses.
bool Run::use(const Line& l, int nesting) {
    if (l.words.size() < 2) return fail(l, "expected: use NAME [PARAM=VALUE...]");
    auto it = desc_.macros.find(l.words[1]);
    if (it == desc_.macros.end()) return fail(l, "no drawing named '" + l.words[1] + "'");
    const Macro& m = it->second;
    std::map<std::string, std::string> values;
    std::set<std::string> known;
    // A parameter is either `name`, which the caller must give, or `name=default`. For `define dot
    // x y c=base`, known holds c, x and y, while values starts with c alone.
    for (const std::string& p : m.params) {
        size_t eq = p.find('=');
        known.insert(p.substr(0, eq));
        if (eq != std::string::npos) values[p.substr(0, eq)] = p.substr(eq + 1);
    }
    for (size_t i = 2; i < l.words.size(); ++i) {
        size_t eq = l.words[i].find('=');
        std::string key = l.words[i].substr(0, eq);
        if (eq == std::string::npos || !known.count(key))
            return fail(l, "'" + l.words[1] + "' has no parameter '" + key + "'");
        // Replaces a default. Only the first = splits the word, so a value may contain more of
        // them.
        values[key] = l.words[i].substr(eq + 1);
    }
    for (const std::string& k : known)
        if (!values.count(k)) return fail(l, "'" + l.words[1] + "' needs '" + k + "'");
    // Longer names first, so that $x does not eat the start of $xr.
    std::vector<std::pair<std::string, std::string>> order(values.begin(), values.end());
    std::sort(order.begin(), order.end(),
              [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    // A word that is just "$name" takes the value's words (a list of points);
    // elsewhere the value is put in as text ("flag-$n").
    std::vector<Line> body = m.body;
    for (Line& b : body) {
        // Errors name both the use and the step inside the macro, such as "a.pic:8 (a.pic:4)";
        // nested uses lengthen this further.
        b.where = l.where + " (" + b.where + ")";
        std::vector<std::string> words;
        for (std::string w : b.words) {
            auto whole = values.find(w.size() > 1 && w[0] == '$' ? w.substr(1) : std::string());
            if (whole != values.end()) {
                std::vector<std::string> parts;
                // With p="1 2 3 4", the step `polyline $p stroke ...` becomes `polyline 1 2 3 4
                // stroke ...`, which coordinateCount can then count.
                splitWords(whole->second, &parts);
                words.insert(words.end(), parts.begin(), parts.end());
                continue;
            }
            for (const auto& kv : order)
                for (size_t at; (at = w.find("$" + kv.first)) != std::string::npos;)
                    w.replace(at, kv.first.size() + 1, kv.second);
            words.push_back(w);
        }
        b.words = words;
        // execute reads words[0] of each line without a check, so an empty step has to be stopped
        // here.
        if (b.words.empty()) return fail(l, "a step of '" + l.words[1] + "' became empty");
    }
    // Keeps any `origin` or `turn` inside the macro from moving what the caller draws next.
    cairo_save(cr);
    bool ok = execute(body, nesting + 1);
    cairo_restore(cr);
    return ok;
}

// Collects the settings of a picture without drawing. Lines are read in order and later ones win;
// steps that draw are skipped, and settings inside a macro are not looked at.
bool Run::frameOf(const PictureDesc& p, Frame* f, int nesting) {
    if (nesting > kMaxNesting) {
        error = p.where + ": 'like' nests too deep";
        return false;
    }
    for (const Line& l : p.body) {
        const std::string& w = l.words[0];
        // The frame is inherited only while no size is known. A `like` after `size`, or a second
        // `like`, therefore adds drawing but no settings. Inheriting replaces the whole frame, so
        // a depth or matte has to come after the `like` to count.
        if (w == "like" && f->width == 0) {
            double n;
            if (!numbers(l, 1, 1, &n)) return false;
            auto it = desc_.pictures.find((int)n);
            if (it == desc_.pictures.end()) return fail(l, "no picture " + l.words[1]);
            Frame base;
            if (!frameOf(it->second, &base, nesting + 1)) return false;
            *f = base;
        } else if (w == "size") {
            double v[2];
            if (!numbers(l, 1, 2, v)) return false;
            // The range is tested before the casts to int, which then only have to reveal a
            // fraction.
            if (v[0] < 1 || v[1] < 1 || v[0] > 2048 || v[1] > 2048 || v[0] != (int)v[0] ||
                v[1] != (int)v[1])
                return fail(l, "a size is 1 to 2048 whole pixels");
            f->width = (int)v[0];
            f->height = (int)v[1];
        } else if (w == "depth") {
            double d;
            if (!numbers(l, 1, 1, &d)) return false;
            if (d != 24 && d != 32) return fail(l, "depth is 24 or 32");
            f->depth = (int)d;
        } else if (w == "upturned") {
            if (l.words.size() != 1) return fail(l, "expected: upturned");
            f->upturned = true;
        } else if (w == "matte") {
            if (l.words.size() != 2 || !parseColour(desc_, l.words[1], &f->matte))
                return fail(l, "expected: matte COLOUR");
            f->hasMatte = true;
        }
    }
    // In a chain of `like`, the picture that ends it without a size is the one named.
    if (f->width == 0) {
        error = p.where + ": picture " + std::to_string(p.number) + " has no size";
        return false;
    }
    return true;
}

bool Run::execute(const std::vector<Line>& body, int nesting) {
    // Needed besides the check in frameOf: a picture that gives its size first and then uses
    // `like` on itself passes frameOf without recursion and is caught only here.
    if (nesting > kMaxNesting) return fail(body.front(), "drawings nest too deep");
    for (const Line& l : body) {
        const std::string& w = l.words[0];
        // `ticks` reads the most numbers, 7. Both variables are new for each line, so no style
        // carries over to the next.
        double v[8];
        Style s;
        if (w == "size" || w == "depth" || w == "matte" || w == "sample" || w == "turns" ||
            w == "upturned") {
            continue;  // read by frameOf and the contact sheet
        } else if (w == "like") {
            if (!numbers(l, 1, 1, v)) return false;
            auto it = desc_.pictures.find((int)v[0]);
            if (it == desc_.pictures.end()) return fail(l, "no picture " + l.words[1]);
            cairo_save(cr);
            // The other picture's steps are drawn at this point, so later lines paint over them;
            // its moves of the origin end with the restore.
            bool ok = execute(it->second.body, nesting + 1);
            cairo_restore(cr);
            if (!ok) return false;
        } else if (w == "use") {
            if (!use(l, nesting)) return false;
        } else if (w == "origin") {
            if (!numbers(l, 1, 2, v)) return false;
            // Moves add up: `origin 10 0` twice puts the origin at 20, along axes that an earlier
            // `turn` has rotated.
            cairo_translate(cr, v[0], v[1]);
        } else if (w == "turn") {
            if (!numbers(l, 1, 1, v)) return false;
            cairo_rotate(cr, v[0] * M_PI / 180.0);
        } else if (w == "rect") {
            if (!numbers(l, 1, 4, v)) return false;
            size_t from = 5;
            double r = 0;
            if (l.words.size() > 6 && l.words[5] == "radius") {
                if (!numbers(l, 6, 1, &r)) return false;
                from = 7;
            }
            if (!style(l, from, &s)) return false;
            // The radius is held to half the shorter side, so that opposite corners cannot
            // overlap: 8 on a 20 x 10 rectangle becomes 5.
            r = std::min(r, std::min(v[2], v[3]) / 2);
            if (r <= 0) {
                cairo_rectangle(cr, v[0], v[1], v[2], v[3]);
            } else {
                double x = v[0], y = v[1], x1 = v[0] + v[2], y1 = v[1] + v[3];
                cairo_new_sub_path(cr);
                // Corners go clockwise from the top right. cairo_arc joins each arc to the current
                // point with a line, and those lines form the straight sides.
                cairo_arc(cr, x1 - r, y + r, r, -M_PI / 2, 0);
                cairo_arc(cr, x1 - r, y1 - r, r, 0, M_PI / 2);
                cairo_arc(cr, x + r, y1 - r, r, M_PI / 2, M_PI);
                cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
                cairo_close_path(cr);
            }
            finish(s);
        } else if (w == "circle" || w == "ellipse") {
            size_t n = w == "circle" ? 3 : 4;
            if (!numbers(l, 1, n, v) || !style(l, 1 + n, &s)) return false;
            // A circle has read only three numbers, so v[3] is unset and must not be used for it.
            double rx = v[2], ry = n == 3 ? v[2] : v[3];
            if (rx <= 0 || ry <= 0) return fail(l, "a radius must be positive");
            cairo_save(cr);
            cairo_translate(cr, v[0], v[1]);
            cairo_scale(cr, rx, ry);
            cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
            // The scale applies only while the unit circle is added to the path. Restoring before
            // finish keeps the line width even; otherwise it would be stretched by rx and ry.
            cairo_restore(cr);
            finish(s);
        } else if (w == "polygon" || w == "polyline" || w == "line") {
            size_t n = coordinateCount(l, 1);
            if (w == "line" && n != 4) return fail(l, "a line needs 4 numbers");
            if (n < 4 || n % 2) return fail(l, "'" + w + "' needs x y pairs");
            std::vector<double> c(n);
            if (!numbers(l, 1, n, c.data()) || !style(l, 1 + n, &s)) return false;
            cairo_move_to(cr, c[0], c[1]);
            for (size_t k = 2; k < n; k += 2) cairo_line_to(cr, c[k], c[k + 1]);
            if (w == "polygon") cairo_close_path(cr);
            finish(s);
        } else if (w == "arc") {
            if (!numbers(l, 1, 5, v) || !style(l, 6, &s)) return false;
            // Cairo counts from three o'clock, hence the 90 degrees less. If the end is below the
            // start, cairo adds full turns: 270 to 90 runs from nine o'clock over twelve to three.
            cairo_arc(cr, v[0], v[1], v[2], (v[3] - 90) * M_PI / 180, (v[4] - 90) * M_PI / 180);
            finish(s);
        } else if (w == "ticks") {
            if (!numbers(l, 1, 7, v) || !style(l, 8, &s)) return false;
            int count = (int)v[6];
            if (count < 1 || count > 720) return fail(l, "1 to 720 ticks");
            for (int k = 0; k < count; ++k) {
                // Both ends get a tick: 4 ticks from 0 to 90 stand at 0, 30, 60 and 90. Twelve
                // marks around a dial thus need 0 to 330, as 360 would fall on the first. A single
                // tick would divide by zero and takes the start angle.
                double a = count == 1 ? v[4] : v[4] + (v[5] - v[4]) * k / (count - 1), x, y;
                polar(v[0], v[1], v[2], a, &x, &y);
                cairo_move_to(cr, x, y);
                polar(v[0], v[1], v[3], a, &x, &y);
                cairo_line_to(cr, x, y);
            }
            // All ticks form one path, so a gradient spans the whole set and not each tick.
            finish(s);
        } else if (w == "text") {
            if (!text(l)) return false;
        } else if (w == "glyphs") {
            if (!glyphs(l)) return false;
        } else {
            return fail(l, "unknown step '" + w + "'");
        }
    }
    return true;
}

// Blends a premultiplied channel onto an opaque matte, rounding to nearest. White at a fifth of
// coverage (c = a = 51) on matte 100 gives 51 + 80 = 131.
uint8_t over(uint8_t c, uint8_t a, uint8_t matte) {
    // c is premultiplied by a
    return (uint8_t)std::min(255, c + (matte * (255 - a) + 127) / 255);
}

}  // namespace

bool Painter::draw(const Description& desc, const PictureDesc& p, Image* out, std::string* error) {
    Run run(this, desc);
    Frame f;
    if (!run.frameOf(p, &f, 0)) {
        *error = run.error;
        return false;
    }
    run.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, f.width, f.height);
    run.cr = cairo_create(run.surface);
    bool ok = run.execute(p.body, 0);
    // The context is finished with, but the surface lives on until its pixels have been read; each
    // path out of here must destroy it.
    cairo_destroy(run.cr);
    cairo_surface_flush(run.surface);
    if (!ok) {
        cairo_surface_destroy(run.surface);
        *error = run.error;
        return false;
    }
    // out is written only from here on, so a failed draw leaves the caller's image as it was.
    out->width = f.width;
    out->height = f.height;
    out->depth = f.depth;
    out->upturned = f.upturned;
    out->pixels.assign((size_t)f.width * f.height, 0);
    const uint8_t* data = cairo_image_surface_get_data(run.surface);
    const int stride = cairo_image_surface_get_stride(run.surface);
    for (int y = 0; y < f.height; ++y) {
        for (int x = 0; x < f.width; ++x) {
            // Cairo stores ARGB32 as a 32-bit number in the machine's byte order, so shifts pick
            // the channels correctly on any platform. The stride counts bytes and can exceed width
            // * 4.
            uint32_t v = *(const uint32_t*)(data + y * stride + x * 4);
            uint8_t a = (uint8_t)(v >> 24), r = (uint8_t)(v >> 16), g = (uint8_t)(v >> 8),
                    b = (uint8_t)v;
            uint32_t px = 0;
            if (f.depth == 24 || f.hasMatte) {
                // Edges are blended onto the colour the picture sits on, so that
                // they stay smooth although the editor keeps no partial alpha.
                const Rgba m = f.hasMatte ? f.matte : Rgba{0, 0, 0, 255};
                // At depth 24 each pixel is opaque, on black if no matte is given. At depth 32
                // with a matte, an alpha of 47 or less becomes fully transparent and 48 or more
                // becomes opaque, blended with the matte.
                if (f.depth == 24 || a >= 48)
                    px = 0xFF000000u | (uint32_t)over(r, a, m.r) << 16 |
                         (uint32_t)over(g, a, m.g) << 8 | over(b, a, m.b);
            } else if (a >= 128) {
                // Without a matte, the colour is divided by its alpha to undo the
                // premultiplication, so edges do not darken: r = 64 at a = 128 gives 127. The
                // limit of 128 also rules out a division by zero.
                px = 0xFF000000u | (uint32_t)(r * 255 / a) << 16 | (uint32_t)(g * 255 / a) << 8 |
                     (uint32_t)(b * 255 / a);
            }
            out->pixels[(size_t)y * f.width + x] = px;
        }
    }
    cairo_surface_destroy(run.surface);
    return true;
}

}  // namespace pic
