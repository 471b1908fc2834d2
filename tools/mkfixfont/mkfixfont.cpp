// mkfixfont <font file> <output .cpp>
//
// Renders bytes 32-126 and 160-255 (Latin-1) at two pixel sizes as 1-bit
// glyphs, rows padded to whole bytes, and writes them as the glyph tables of
// fix_font.h: font 1 about 11 pixels high, font 2 about 8. Control codes and
// 127-159 get no bitmap and no advance; the tab gets no bitmap and advance 12.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

namespace {

struct Glyph {
    int width, height, xOrigin, yOrigin, advance, offset;
};

[[noreturn]] void fail(const std::string& what) {
    fprintf(stderr, "mkfixfont: %s\n", what.c_str());
    exit(1);
}

int clamp8(int v) { return v < -128 ? -128 : v > 127 ? 127 : v; }

void render(FT_Face face, int pixels, const char* name, FILE* out) {
    if (FT_Set_Pixel_Sizes(face, 0, (FT_UInt)pixels)) fail("cannot size the font");
    std::vector<Glyph> glyphs(256);
    std::vector<uint8_t> bits;
    for (int c = 0; c < 256; ++c) {
        Glyph& g = glyphs[(size_t)c];
        g = {0, 0, 0, 0, 0, -1};
        if (c == 9) g.advance = 12;
        bool printable = (c >= 32 && c <= 126) || c >= 160;
        if (!printable) continue;
        if (FT_Load_Char(face, (FT_ULong)c,
                         FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME))
            fail("cannot render character " + std::to_string(c));
        FT_GlyphSlot s = face->glyph;
        int w = (int)s->bitmap.width, h = (int)s->bitmap.rows;
        if (w > 16) w = 16;  // two bytes a row at most
        g.advance = clamp8((int)(s->advance.x >> 6));
        g.offset = (int)bits.size();
        if (w == 0 || h == 0) {  // a blank glyph (space) still has a bitmap
            g.width = g.height = 1;
            bits.push_back(0);
            continue;
        }
        g.width = w;
        g.height = h;
        // The raster position is the baseline; the origin is where the
        // bitmap's lower left corner sits relative to it.
        g.xOrigin = clamp8(-s->bitmap_left);
        g.yOrigin = clamp8(h - s->bitmap_top);
        int rowBytes = (w + 7) / 8;
        for (int y = h - 1; y >= 0; --y) {  // bottom row first, as bitmaps are drawn
            const uint8_t* row = s->bitmap.buffer + (long)y * s->bitmap.pitch;
            for (int b = 0; b < rowBytes; ++b) bits.push_back(row[b]);
        }
        if (bits.size() > 32767) fail("bitmap data too large");
    }
    fprintf(out, "constexpr FixGlyph %sGlyphs[256] = {\n", name);
    for (int c = 0; c < 256; ++c) {
        const Glyph& g = glyphs[(size_t)c];
        fprintf(out, "    {%d, %d, %d, %d, %d, %d},  // %d\n", g.width, g.height, g.xOrigin,
                g.yOrigin, g.advance, g.offset, c);
    }
    fprintf(out, "};\n\nconstexpr uint8_t %sBitmaps[%zu] = {", name, bits.size());
    for (size_t i = 0; i < bits.size(); ++i)
        fprintf(out, "%s0x%02x,", i % 16 ? " " : "\n    ", bits[i]);
    fprintf(out, "\n};\n\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) fail("usage: mkfixfont <font file> <output .cpp>");
    FT_Library lib;
    FT_Face face;
    if (FT_Init_FreeType(&lib) || FT_New_Face(lib, argv[1], 0, &face))
        fail(std::string("cannot load ") + argv[1]);
    FILE* out = fopen(argv[2], "w");
    if (!out) fail(std::string("cannot write ") + argv[2]);
    fprintf(out, "// Made by mkfixfont from %s; do not edit.\n", argv[1]);
    fprintf(out, "#include \"fix_font.h\"\n\n");
    render(face, 11, "fixFont1", out);
    render(face, 8, "fixFont2", out);
    fprintf(out, "const FixFont fixFont1 = {fixFont1Glyphs, fixFont1Bitmaps};\n");
    fprintf(out, "const FixFont fixFont2 = {fixFont2Glyphs, fixFont2Bitmaps};\n");
    if (fclose(out) != 0) fail(std::string("cannot write ") + argv[2]);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return 0;
}
