/*
 * Draws byte strings as one bitmap call per byte from a raster position, and measures them from
 * the glyph table of font 1. Drawing moves the pen by every byte's advance, whereas the width and
 * hit functions skip glyphs without a bitmap. A tab therefore shifts the drawn text but adds
 * nothing to the measured width.
 */
#include "fix_font.h"

#include "os_draw.h"

namespace {

// The cast keeps bytes above 127 from becoming negative indices where char is signed.
const FixGlyph& glyph(char c) { return fixFont1.glyphs[(uint8_t)c]; }

const uint8_t kBlank[1] = {0};

void drawText(const FixFont& font, const char* text, float x, float y) {
    if (!text) return;
    osGDIRasterPos2f(x, y);
    // Bitmaps are 1-bit rows; the format in force before comes back afterwards.
    const int previous = osGDIUploadFormat();
    osGDISetUploadFormat(1);
    for (const char* p = text; *p; ++p) {
        const FixGlyph& g = font.glyphs[(uint8_t)*p];
        if (g.bitmapOffset >= 0)
            osGDIBitmap(g.width, g.height, g.xOrigin, g.yOrigin, g.advance, 0,
                        font.bitmaps + g.bitmapOffset);
        else
            osGDIBitmap(1, 1, 0, 0, g.advance, 0, kBlank);
    }
    if (osGDIHasContext()) osGDISetUploadFormat(previous);
}

}  // namespace

void fixFontDrawText(const char* text, float x, float y) { drawText(fixFont1, text, x, y); }
void fixFontDrawText2(const char* text, float x, float y) { drawText(fixFont2, text, x, y); }

int fixFontTextWidthN(const char* text, int n) {
    int w = 0;
    for (int i = 0; text && i < n && text[i]; ++i)
        if (glyph(text[i]).bitmapOffset >= 0) w += glyph(text[i]).advance;
    return w;
}

int fixFontTextWidth(const char* text) { return fixFontTextWidthN(text, 0x7FFFFFFF); }

int fixFontCharAtX(const char* text, int x) {
    if (x < 0 || !text) return 0;
    int start = 0, i = 0;
    for (; text[i]; ++i) {
        const FixGlyph& g = glyph(text[i]);
        if (g.bitmapOffset < 0) continue;
        // Each glyph covers a half-open span. If 'a' advances 7 in "a\tb", x = 6 gives index 0 and
        // x = 7 gives index 2, because the tab was skipped.
        if (x >= start && x < start + g.advance) return i;
        start += g.advance;
    }
    return i;
}
