/*
 * Lays all pictures out in rows on one PNG in three sections: described pictures, text samples
 * with turned pictures, and placeholders. writeContactSheet runs the same layout code twice, first
 * on a throwaway surface to learn the height and then on the real sheet, so both passes must
 * compute identical positions. The sample lines in a picture's body go through parseSample into a
 * Sample, which drawSample turns into glyph quads. cutInk then fills those quads pixel by pixel
 * through the cuts of font_cut.h. A bad line sets the error and ends the layout, but the cairo
 * objects are still released.
 */
#include "contact_sheet.h"

#include "font_cut.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <math.h>

#include <algorithm>

namespace pic {

namespace {

const int kSheetWidth = 1200;
const int kPad = 10;
// Height of the strip kept free under a picture for its caption, whose baseline sits 11 pixels
// down, leaving 3 for descenders.
const int kLabel = 14;

// Returns a new surface that the caller must destroy. Rows are addressed through cairo's stride,
// which may be larger than width * 4.
cairo_surface_t* surfaceOf(const Image& im) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, im.width, im.height);
    uint8_t* d = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < im.height; ++y)
        for (int x = 0; x < im.width; ++x) {
            uint32_t p = im.at(x, y);
            // 24-bit pictures carry no alpha of their own, so they are made opaque here. The next
            // line clears the colour of pixels with zero alpha, because cairo's ARGB32 is
            // premultiplied and a transparent pixel must not keep colour.
            if (im.depth == 24) p |= 0xFF000000u;
            *(uint32_t*)(d + y * stride + x * 4) = (p >> 24) ? p : 0;  // alpha is 0 or 255
        }
    // Cairo has to be told about pixels written directly into its memory before it uses the
    // surface as a source.
    cairo_surface_mark_dirty(s);
    return s;
}

// Two greys in 8-unit squares, so that transparent parts of a picture show up against the drawn
// ones. The squares may overrun the box, and the clip cuts them: a width of 20 takes three
// squares, 24 units, trimmed to 20.
void checker(cairo_t* cr, double x, double y, double w, double h) {
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    for (int j = 0; j * 8 < h; ++j)
        for (int i = 0; i * 8 < w; ++i) {
            double k = (i + j) % 2 ? 0.30 : 0.36;
            cairo_set_source_rgb(cr, k, k, k);
            cairo_rectangle(cr, x + i * 8, y + j * 8, 8, 8);
            cairo_fill(cr);
        }
    cairo_restore(cr);
}

// Draws a glyph quad of qw x qh at (dx, dy) pixel by pixel as the renderer samples it from
// `cut` of the picture, in the ink colour where the picture has ink.
void cutInk(cairo_t* cr, const Image& im, const Cut& cut, int qw, int qh, double dx, double dy,
            const Rgba& ink) {
    cairo_set_source_rgba(cr, ink.r / 255.0, ink.g / 255.0, ink.b / 255.0, 1);
    for (int y = 0; y < qh; ++y)
        for (int x = 0; x < qw; ++x) {
            // Ink means any alpha above zero. Where the cut reaches past the picture, cutPixel
            // returns false and the quad stays empty there.
            int px, py;
            if (cutPixel(cut, im.width, im.height, qw, qh, x, y, &px, &py) && im.at(px, py) >> 24)
                cairo_rectangle(cr, dx + x, dy + y, 1, 1);
        }
    // The rectangles gather in one path and are filled in one go. With no ink found, the path is
    // empty and nothing is drawn.
    cairo_fill(cr);
}

// The defaults stand for whatever a line leaves out. cols, rows and map are read only for "cells",
// and `on` only while plate is negative.
struct Sample {
    std::string kind;  // "font" (ASCII sheet and symbol sheet 3) or "cells"
    int cols = 16, rows = 6, size = 7;
    std::string map = "ascii", text;
    Rgba ink{0, 0, 0, 255}, on{220, 221, 221, 255};
    int plate = -1;  // text centred on this picture, as an edit centres it on its plate
};

// sample font SIZE "text" [ink C] [on C]
// sample cells COLS ROWS SIZE ascii|digits|letters "text" [ink C] [on C]
bool parseSample(const Description& desc, const Line& l, Sample* s, std::string* error) {
    // i is the next unread word. Each kind leaves it on the quoted text, from where the optional
    // pairs are read alike for both kinds.
    size_t i = 1;
    double v[3];
    auto bad = [&](const std::string& what) {
        *error = l.where + ": " + what;
        return false;
    };
    if (l.words.size() < 4) return bad("expected: sample font SIZE \"text\" | sample cells ...");
    s->kind = l.words[i++];
    if (s->kind == "cells") {
        if (l.words.size() < 7 || !parseNumber(l.words[2], &v[0]) ||
            !parseNumber(l.words[3], &v[1]) || !parseNumber(l.words[4], &v[2]))
            return bad("expected: sample cells COLS ROWS SIZE MAP \"text\"");
        s->cols = (int)v[0];
        s->rows = (int)v[1];
        s->size = (int)v[2];
        s->map = l.words[5];
        if (s->map != "ascii" && s->map != "digits" && s->map != "letters")
            return bad("a cell map is ascii, digits or letters");
        i = 6;
    } else if (s->kind == "font") {
        if (!parseNumber(l.words[2], &v[0])) return bad("bad size");
        s->size = (int)v[0];
        i = 3;
    } else {
        return bad("a sample is 'font' or 'cells'");
    }
    // Positive cols and rows keep gridCut from dividing by zero. The numbers were cut to whole
    // ones before this test, so a size of 0.5 has become 0 and is refused.
    if (s->cols < 1 || s->rows < 1 || s->size < 1 || s->size > 64) return bad("bad sample grid");
    s->text = l.words[i++];
    // Options come in pairs. A last word without a partner leaves i short of the end, so `sample
    // font 7 "AB" ink` stops with i = 4 of 5 words and is reported as unexpected below.
    for (; i + 1 < l.words.size(); i += 2) {
        double n;
        // "on" takes either a picture number or a colour. A word that is not a number, such as
        // "#ffffff", falls through to the colour test below.
        if (l.words[i] == "on" && parseNumber(l.words[i + 1], &n)) {
            if (n < 0 || n >= kPictureCount || !desc.pictures.count((int)n))
                return bad("no picture " + l.words[i + 1] + " to write on");
            s->plate = (int)n;
            continue;
        }
        Rgba* c = l.words[i] == "ink" ? &s->ink : l.words[i] == "on" ? &s->on : nullptr;
        if (!c || !parseColour(desc, l.words[i + 1], c)) return bad("bad '" + l.words[i] + "'");
    }
    if (i != l.words.size()) return bad("unexpected '" + l.words[i] + "'");
    return true;
}

// One line of text as the editor's fonts would draw it, starting at (x, y), one sheet
// pixel a drawn pixel where the font's size is the sheet's.
double drawSample(cairo_t* cr, const Sample& s, const Image& im, const Image& sym, double x,
                  double y) {
    const int n = s.size;
    double pen = x;
    if (s.kind == "cells") {
        for (char ch : s.text) {
            int cell = -1;
            if (s.map == "ascii")
                cell = ch - 32;
            else if (s.map == "letters")
                cell = ch - 65;
            else if (ch >= '0' && ch <= '9')
                cell = ch - '0';
            else if (ch == '+')
                cell = 10;
            else if (ch == '-')
                cell = 11;
            // A character outside the map or the grid draws nothing but still takes its width, so
            // the rest of the text keeps its place. With "letters", 'a' gives 97 - 65 = 32, which
            // is off any grid of 32 cells or fewer.
            if (cell >= 0 && cell < s.cols * s.rows)
                cutInk(cr, im, gridCut(im.width, im.height, s.cols, s.rows, cell), n, n, pen, y,
                       s.ink);
            pen += n;
        }
        return pen;
    }
    // The ASCII font's cut, with '@' and two digits a symbol of picture 3.
    bool low = false;
    for (size_t k = 0; k < s.text.size(); ++k) {
        unsigned char ch = (unsigned char)s.text[k];
        // An '@' without two digits after it is drawn as an ordinary character of the ASCII sheet.
        if (ch == '@' && k + 2 < s.text.size() && isdigit((unsigned char)s.text[k + 1]) &&
            isdigit((unsigned char)s.text[k + 2])) {
            const int sn = (s.text[k + 1] - '0') * 10 + (s.text[k + 2] - '0');
            // Symbols 0 to 7 are cut from half-height cells, so their quads are twice as wide as
            // high. At size 7, "@05" takes 14 units and "@12" takes 7. The two digits are then
            // skipped, and the loop itself steps over the '@'.
            const int w = sn < 8 ? 2 * n : n;
            cutInk(cr, sym, symbolCut(sym.width, sym.height, sn), w, n, pen, y, s.ink);
            pen += w;
            k += 2;
            continue;
        }
        const bool descender = ch == 'g' || ch == 'j' || ch == 'p' || ch == 'q' || ch == 'y';
        // Letters with a descender sit size / 5 lower, rounded down: 1 at size 7, 2 at size 10, 0
        // below 5. `low` remembers the shift, so that a run such as "gy" moves down once and the
        // next other letter moves back up. A symbol in between leaves the shift as it is.
        if (descender != low) {
            y += (descender ? 1 : -1) * (int)(s.size / 5);
            low = descender;
        }
        // The sheet holds 96 glyphs from the space on, 16 x 6. The quad is one pixel taller than
        // it is wide.
        const int g = ch - 32;
        if (g >= 0 && g < 96)
            cutInk(cr, im, asciiCut(im.width, im.height, n, g), n, n + 1, pen, y, s.ink);
        pen += n;
    }
    return pen;
}

}  // namespace

// The font face is borrowed from the painter and not released here, so the painter must outlive
// the call. `pictures` is indexed by picture number and has to reach every number described in
// `desc`, and also picture 3, which drawSample receives as the symbol sheet.
bool writeContactSheet(const Description& desc, const std::vector<Image>& pictures,
                       Painter* painter, const std::string& labelFont, const std::string& path,
                       std::string* error) {
    FT_Face face = (FT_Face)painter->face(labelFont);
    if (!face) {
        *error = "cannot open font '" + labelFont + "'";
        return false;
    }
    std::vector<cairo_surface_t*> surfaces;
    for (const Image& im : pictures) surfaces.push_back(surfaceOf(im));

    // Two passes: the first measures the height, the second draws.
    cairo_surface_t* sheet = nullptr;
    cairo_font_face_t* cf = cairo_ft_font_face_create_for_ft_face(face, 0);
    bool ok = true;
    int height = 0;
    // `sheet` is still null in the first pass, whose drawing lands on a 1 x 1 surface and is lost;
    // only the height matters. The label font is set in both passes because label widths take part
    // in the layout.
    for (int pass = 0; pass < 2 && ok; ++pass) {
        if (pass == 1) sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSheetWidth, height);
        cairo_t* cr =
            cairo_create(sheet ? sheet : cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1));
        // The context holds its own reference, so the small surface lives on until cairo_destroy
        // below.
        if (!sheet) cairo_surface_destroy(cairo_get_target(cr));
        cairo_set_source_rgb(cr, 0.16, 0.17, 0.18);
        cairo_paint(cr);
        cairo_set_font_face(cr, cf);
        cairo_set_font_size(cr, 11);
        // y is the top of the current row and rowH its tallest item so far. Starting at -2, the
        // first section adds 32, writes its title at 26 and puts its first row at 34.
        double x = kPad, y = kPad - 12, rowH = 0;
        auto section = [&](const char* title) {
            x = kPad;
            y += rowH + 2 * kPad + 12;
            rowH = 0;
            cairo_set_source_rgb(cr, 0.96, 0.68, 0.23);
            cairo_move_to(cr, kPad, y - 4);
            cairo_show_text(cr, title);
            y += 4;
        };
        section("KZ-03 picture set: drawn pictures (at 2x below 100 pixels)");
        // Call this before drawing an item: it may move x and y to a new row. It does not advance
        // x, which each caller does after drawing. An item wider than the sheet still goes in, at
        // the left margin.
        auto place = [&](double w, double h) {
            if (x + w > kSheetWidth - kPad) {
                x = kPad;
                y += rowH + kPad;
                rowH = 0;
            }
            rowH = std::max(rowH, h);
        };
        for (const auto& kv : desc.pictures) {
            const int n = kv.first;
            const Image& im = pictures[(size_t)n];
            // The longer side decides: a 99 x 20 picture is shown at 198 x 40, a 100 x 20 one at
            // its own size.
            const int scale = std::max(im.width, im.height) < 100 ? 2 : 1;
            const double w = std::max(im.width * scale, 90), h = im.height * scale + kLabel;
            place(w, h);
            checker(cr, x, y, im.width * scale, im.height * scale);
            cairo_save(cr);
            cairo_translate(cr, x, y);
            cairo_scale(cr, scale, scale);
            cairo_set_source_surface(cr, surfaces[(size_t)n], 0, 0);
            // Nearest keeps the enlarged pixels sharp. The filter belongs to the source pattern,
            // so it has to be set again after each new source.
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
            cairo_paint(cr);
            cairo_restore(cr);
            std::string label = std::to_string(n) + " " + kv.second.name + " " +
                                std::to_string(im.width) + "x" + std::to_string(im.height);
            cairo_set_source_rgb(cr, 0.85, 0.86, 0.86);
            cairo_move_to(cr, x, y + im.height * scale + 11);
            cairo_show_text(cr, label.c_str());
            cairo_text_extents_t e;
            cairo_text_extents(cr, label.c_str(), &e);
            // A caption can be wider than its picture, so the next item starts after the wider of
            // the two.
            x += std::max(w, e.x_advance) + kPad;
        }
        // Text cut from the glyph sheets as the widgets cut it.
        section(
            "Text as the editor's fonts cut it from the sheets, and faces as they turn (at 2x)");
        for (const auto& kv : desc.pictures) {
            for (const Line& l : kv.second.body) {
                if (l.words[0] != "sample") continue;
                Sample s;
                if (!parseSample(desc, l, &s, error)) {
                    ok = false;
                    break;
                }
                // Text on the symbol sheet takes its letters from the ASCII sheet 2.
                const size_t letters = kv.first == 3 && s.kind == "font" ? 2 : (size_t)kv.first;
                // Half a glyph is left free at either end of the text. An odd size gives a half
                // unit, 3.5 at size 7, which the 2x scale turns into 7 whole sheet pixels. Symbols
                // are narrower than the three characters that name them, so the width is enough
                // for them too.
                double bw = (s.text.size() + 1) * s.size, bh = s.size + 6, tx = s.size / 2.0,
                       ty = 2;
                if (s.plate >= 0) {
                    const Image& p = pictures[(size_t)s.plate];
                    bw = p.width;
                    bh = p.height;
                    // Halves are rounded down to keep whole units. On a 60 x 20 plate, four
                    // characters of size 7 start at 30 - 14 = 16 across and 10 - 3 = 7 down.
                    tx = (int)(bw / 2) - (int)(s.text.size() * s.size / 2);
                    ty = (int)(bh / 2) - s.size / 2;
                }
                // The 60 extra pixels hold the caption to the right of the sample, outside the 2x
                // scale.
                const double w = bw * 2 + 60, h = bh * 2;
                place(w, h);
                cairo_save(cr);
                cairo_translate(cr, x, y);
                cairo_scale(cr, 2, 2);
                if (s.plate >= 0) {
                    cairo_set_source_surface(cr, surfaces[(size_t)s.plate], 0, 0);
                    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
                } else {
                    cairo_set_source_rgb(cr, s.on.r / 255.0, s.on.g / 255.0, s.on.b / 255.0);
                }
                cairo_rectangle(cr, 0, 0, bw, bh);
                cairo_fill(cr);
                drawSample(cr, s, pictures[letters], pictures[3], tx, ty);
                cairo_restore(cr);
                cairo_set_source_rgb(cr, 0.85, 0.86, 0.86);
                cairo_move_to(cr, x + w - 56, y + 12);
                cairo_show_text(cr,
                                (std::to_string(kv.first) + " @" + std::to_string(s.size)).c_str());
                x += w + kPad;
            }
            if (!ok) break;
            // turns A B ...: the picture turned as a sprite turns it (a knob by its value).
            for (const Line& l : kv.second.body) {
                if (l.words[0] != "turns") continue;
                const Image& im = pictures[(size_t)kv.first];
                // One line may list several angles in degrees, and each gets its own item.
                for (size_t k = 1; k < l.words.size(); ++k) {
                    double a;
                    if (!parseNumber(l.words[k], &a)) {
                        *error = l.where + ": not an angle: '" + l.words[k] + "'";
                        ok = false;
                        break;
                    }
                    place(im.width * 2 + 40, im.height * 2);
                    cairo_save(cr);
                    cairo_set_source_rgb(cr, 0.16, 0.17, 0.19);
                    cairo_rectangle(cr, x, y, im.width * 2, im.height * 2);
                    cairo_fill(cr);
                    // The origin moves to the middle of the doubled picture, which is x +
                    // im.width, and the source is shifted back by half its size, so the turn is
                    // about the centre. With y pointing down, a positive angle turns clockwise.
                    cairo_translate(cr, x + im.width, y + im.height);
                    cairo_rotate(cr, a * M_PI / 180);
                    cairo_scale(cr, 2, 2);
                    cairo_set_source_surface(cr, surfaces[(size_t)kv.first], -im.width / 2.0,
                                             -im.height / 2.0);
                    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
                    cairo_paint(cr);
                    cairo_restore(cr);
                    cairo_set_source_rgb(cr, 0.85, 0.86, 0.86);
                    cairo_move_to(cr, x + im.width * 2 + 4, y + 12);
                    cairo_show_text(cr, (std::to_string(kv.first) + " " + l.words[k]).c_str());
                    x += im.width * 2 + 40 + kPad;
                }
                if (!ok) break;
            }
            if (!ok) break;
        }
        // Pictures still waiting for their screens.
        section("Placeholders (drawn by the issues of their screens)");
        for (size_t n = 0; n < pictures.size(); ++n) {
            if (desc.pictures.count((int)n)) continue;
            place(30, 16 + kLabel);
            cairo_set_source_surface(cr, surfaces[n], x + 7, y);
            cairo_paint(cr);
            cairo_set_source_rgb(cr, 0.7, 0.7, 0.7);
            cairo_move_to(cr, x + 3, y + 16 + 11);
            cairo_show_text(cr, std::to_string(n).c_str());
            x += 30 + 4;
        }
        // The bottom of the last row plus the margin. The value from the first pass sizes the
        // sheet that the second creates.
        height = (int)(y + rowH + kPad);
        cairo_destroy(cr);
    }
    cairo_font_face_destroy(cf);
    for (cairo_surface_t* s : surfaces) cairo_surface_destroy(s);
    // `ok` is tested first because the sheet exists only if the first pass succeeded.
    if (ok && cairo_surface_write_to_png(sheet, path.c_str()) != CAIRO_STATUS_SUCCESS) {
        *error = "cannot write " + path;
        ok = false;
    }
    if (sheet) cairo_surface_destroy(sheet);
    return ok;
}

}  // namespace pic
