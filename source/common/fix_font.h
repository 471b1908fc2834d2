// The two built-in fixed fonts the block toolkit and the list widgets draw
// byte strings with, and their width and hit functions.
#pragma once

#include <stdint.h>

struct FixGlyph {
    int8_t width, height;  // pixels
    int8_t xOrigin, yOrigin;
    int8_t advance;        // pixels the pen moves
    int16_t bitmapOffset;  // into the font's bitmap data; -1: no bitmap
};

struct FixFont {
    const FixGlyph* glyphs;  // 256, by byte value
    const uint8_t* bitmaps;  // 1 bit a pixel, rows padded to whole bytes
};

extern const FixFont fixFont1;  // about 11 pixels high
extern const FixFont fixFont2;  // about 8 pixels high

// Draw a byte string in font 1 (fixFontDrawText) or font 2 at the raster
// position (x, y) into the current display list.
void fixFontDrawText(const char* text, float x, float y);
void fixFontDrawText2(const char* text, float x, float y);

// The sum of the advances of the bytes whose glyphs have a bitmap (font 1).
int fixFontTextWidth(const char* text);
// The same for the first n bytes.
int fixFontTextWidthN(const char* text, int n);
// The index of the byte whose glyph covers x (font 1); the text's length when
// none does; 0 for a negative x.
int fixFontCharAtX(const char* text, int x);
