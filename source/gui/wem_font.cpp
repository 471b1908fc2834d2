/*
 * Turns strings into textured quads, one per character or symbol, for two kinds of bitmap font.
 * CwemFont splits the text with wemFontItems() into plain characters and "@NN" symbols, then run()
 * draws them from two sheets while moving the pen by translating the matrix. CwemFont2 looks up
 * cells of a smaller glyph set with wemGlyphCell(). Textures, extents and colour are stored
 * beforehand and applied at the next draw. Both push the matrix first and pop it at the end, so
 * the pen's travel doesn't reach later drawing.
 */
#include "wem_font.h"

#include "os_draw.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

namespace {

const int kModelView = 5888;

const WemBearing B(int l, int r) { return WemBearing{(int8_t)l, (int8_t)r}; }

// One glyph quad at the pen with its cell's texture coordinates.
void glyph(DlTexture* sheet, float w, float h, float u0, float v0, float u1, float v1) {
    // Callers pass the larger v as v0: the quad starts at y = 0 with the top of the cell, and v
    // falls as y grows.
    osGDIBindTexture(sheet);
    osGDIBegin(7);
    osGDITexCoord2f(u0, v0);
    osGDIVertex2f(0, 0);
    osGDITexCoord2f(u1, v0);
    osGDIVertex2f(w, 0);
    osGDITexCoord2f(u1, v1);
    osGDIVertex2f(w, h);
    osGDITexCoord2f(u0, v1);
    osGDIVertex2f(0, h);
    osGDIEndPrim();
}

// Takes the item code, which is the character minus 32, and adds the 32 back before comparing.
bool descends(int code) {
    const char c = (char)(code + 32);
    return c == 'g' || c == 'j' || c == 'p' || c == 'q' || c == 'y';
}

}  // namespace

// Free space left and right of each character in tenths of the font size, indexed by the character
// minus 32. It counts only for proportional text: at size 10 and advance 10, '0' with (0, 1) takes
// 9 and 'I' with (3, 3) takes 4.
const WemBearing wemFontBearings[96] = {
    // 32-47
    B(2, 2),
    B(3, 3),
    B(2, 2),
    B(2, 2),
    B(2, 2),
    B(2, 2),
    B(2, 2),
    B(2, 2),
    B(2, 2),
    B(2, 2),
    B(2, 2),
    B(1, 1),
    B(3, 3),
    B(1, 1),
    B(3, 3),
    B(1, 1),
    // 48-63
    B(0, 1),
    B(2, 2),
    B(0, 0),
    B(0, 0),
    B(0, 0),
    B(0, 0),
    B(0, 0),
    B(0, 0),
    B(0, 0),
    B(0, 0),
    B(0, 0),
    B(0, 0),
    B(0, 0),
    B(2, 2),
    B(2, 2),
    B(2, 2),
    // 64-79
    B(2, 2),
    B(2, 2),
    B(2, 2),
    B(2, 2),
    B(2, 2),
    B(2, 2),
    B(2, 2),
    B(2, 2),
    B(2, 2),
    B(3, 3),
    B(3, 3),
    B(2, 2),
    B(2, 2),
    B(2, 1),
    B(2, 2),
    B(2, 2),
    // 80-95
    B(2, 2),
    B(2, 2),
    B(2, 2),
    B(2, 2),
    B(2, 2),
    B(2, 2),
    B(2, 2),
    B(0, 1),
    B(2, 2),
    B(2, 2),
    B(2, 2),
    B(2, 2),
    B(2, 2),
    B(2, 2),
    B(2, 2),
    B(2, 2),
    // 96-111
    B(2, 2),
    B(2, 2),
    B(2, 2),
    B(2, 2),
    B(2, 2),
    B(2, 2),
    B(2, 2),
    B(2, 2),
    B(2, 2),
    B(3, 3),
    B(3, 3),
    B(2, 2),
    B(3, 3),
    B(1, 0),
    B(2, 2),
    B(2, 2),
    // 112-127
    B(2, 2),
    B(2, 2),
    B(3, 2),
    B(2, 2),
    B(3, 2),
    B(2, 2),
    B(2, 2),
    B(0, 0),
    B(2, 2),
    B(2, 2),
    B(2, 2),
    B(1, 1),
    B(0, 0),
    B(1, 1),
    B(3, 3),
    B(2, 2),
};

// Columns, rows and mapping of each set, the mapping being the case chosen in wemGlyphCell().
// Columns times rows is also the limit for valid cells there.
const WemGlyphSet wemGlyphSets[kGlyphSetCount] = {
    {12, 1, 0}, {12, 1, 0}, {16, 6, 1}, {10, 1, 0}, {8, 1, 2}, {16, 6, 1}, {8, 3, 0},
};

// The array needs room for kFontTextMax items, the case of a text without symbols. "@05" becomes
// one item of kind 1 with code 5 and "@12" one of kind 2 with code 12. An '@' with fewer than two
// characters behind it stays a plain character.
int wemFontItems(const char* text, WemGlyphItem* items) {
    int n = 0;
    const size_t len = strnlen(text, kFontTextMax);
    for (size_t i = 0; i < len;) {
        const uint8_t c = (uint8_t)text[i];
        if (c == '@' && i + 2 < len) {
            const int number = (text[i + 1] - '0') * 10 + (text[i + 2] - '0');
            items[n].kind = number < 8 ? 1 : 2;
            items[n].code = (uint8_t)number;
            i += 3;
        } else {
            items[n].kind = 0;
            items[n].code = (uint8_t)(c - 32);
            ++i;
        }
        ++n;
    }
    return n;
}

void CwemFont::setGlyphTextures(DlTexture* s, DlTexture* symbols, int sheetW, int sheetH,
                                int symbolW, int symbolH) {
    sheet = s;
    symbolSheet = symbols;
    // Width and height of the sheet, then of the symbols; the extents come back in the same order
    // and scale the texture coordinates in run().
    const int sizes[4] = {sheetW, sheetH, symbolW, symbolH};
    float extents[4];
    osGDIFontExtents(sizes, extents);
    sheetU = extents[0];
    sheetV = extents[1];
    symbolU = extents[2];
    symbolV = extents[3];
}

void CwemFont::setColor(float r, float g, float b, float a) {
    colorR = r;
    colorG = g;
    colorB = b;
    colorA = a;
}

void CwemFont::drawText(const char* text, float x, float y) {
    if (align == kAlignVertical)
        drawVertical(text, x, y);
    else
        draw(text, x, y);
}

void CwemFont::print(float x, float y, const char* format, ...) {
    if (!format) return;
    char text[kFontTextMax + 1];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    drawText(text, x, y);
}

int CwemFont::textWidth(const char* format, ...) {
    if (!format) return 0;
    char text[kFontTextMax + 1];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // With fixed spacing the width is the advance times the number of bytes, without looking at
    // the items.
    if (proportional == 0) return (int)(advance * (int)strlen(text));
    WemGlyphItem items[kFontTextMax];
    const int n = wemFontItems(text, items);
    int width = 0;
    for (int i = 0; i < n; ++i) {
        if (items[i].kind == 0) {
            // Codes wrap below character 32: a newline gives 10 - 32 = 234 as a byte. The
            // remainder keeps the index inside the 96 entries, here at 42.
            const WemBearing b = wemFontBearings[items[i].code % 96];
            width += advance - b.left * size / 10 - b.right * size / 10;
        } else {
            width += items[i].kind == 1 ? 2 * advance : advance;
        }
    }
    return width;
}

void CwemFont::draw(const char* text, float x, float y) {
    if (text) run(text, x, y, false);
}

void CwemFont::drawVertical(const char* text, float x, float y) {
    if (text) run(text, x, y, true);
}

void CwemFont::run(const char* text, float x, float y, bool vertical) {
    osGDIMatrixMode(kModelView);
    osGDIPushMatrix();
    WemGlyphItem items[kFontTextMax];
    const int n = wemFontItems(text, items);
    // Horizontal text is moved left by half or all of its length, counted as one advance per item.
    // Vertical text starts at the given point whatever the alignment.
    if (!vertical && align == kAlignCentre)
        x -= (float)(n * advance) / 2;
    else if (!vertical && align == kAlignRight)
        x -= (float)(n * advance);
    osGDITranslatef(x, y, 0);
    // The renderer keeps the last rotation and scale of the frame: a glyph drawn after a
    // turned knob face would turn with it.
    osGDIRotatef(vertical ? -90.0f : 0.0f, 0, 0, 1);
    osGDIScalef(1, 1, 1);
    osGDIColor4f(colorR, colorG, colorB, colorA);
    const float shift = (float)size / 5;
    // Remembers whether the pen is lowered, so a row of letters such as "gy" is shifted once and
    // the next letter without a descender brings it back up.
    int low = 0;
    // Pen moves along x for horizontal text and along -y for vertical text.
    auto move = [&](float along, float across) {
        if (vertical)
            osGDITranslatef(across, -along, 0);
        else
            osGDITranslatef(along, across, 0);
    };
    const float t = (size == 6 || size == 7) ? 0.98f : 1.0f;
    for (int i = 0; i < n; ++i) {
        const WemGlyphItem it = items[i];
        if (it.kind == 0) {
            if (descends(it.code)) {
                if (low == 0) move(0, shift);
                low = 1;
            } else {
                if (low == 1) move(0, -shift);
                low = 0;
            }
            // The sheet has 16 columns and 6 rows, counted from the top. 'A' has code 33 and so
            // column 1, row 2. The slice taken is a little higher than a sixth of the sheet, and
            // the quad is one unit higher to match.
            const int col = it.code % 16, row = it.code / 16;
            const float u0 = sheetU * col / 16, u1 = sheetU * (col + 1) / 16;
            const float v0 = sheetV * (t - row / 6.0f),
                        v1 = sheetV * (t - row / 6.0f - 0.18181819f);
            const WemBearing b = wemFontBearings[it.code % 96];
            // The left bearing is taken off before the quad and the right one after it, so a
            // character takes the same room as in textWidth(), apart from rounding.
            if (proportional == 1) move(-(float)(b.left * size) / 10, 0);
            glyph(sheet, (float)glyphWidth, (float)(glyphHeight + 1), u0, v0, u1, v1);
            move(proportional == 1 ? (float)(advance - b.right * size / 10) : (float)advance, 0);
        } else {
            const int col = it.code % 8, row = it.code / 8;
            const float u0 = symbolU * col / 8, u1 = symbolU * (col + 1) / 8;
            // Kind 1 covers codes 0 to 7, the top row of the symbol sheet. It shows the lower half
            // of the cell, from 5/6 down to 2/3, at double width, and so also moves the pen by two
            // advances.
            if (it.kind == 1) {
                glyph(symbolSheet, 2.0f * glyphWidth, (float)glyphHeight, u0,
                      symbolV * (5.0f / 6 - row / 3.0f), u1, symbolV * (2.0f / 3 - row / 3.0f));
                move(2.0f * advance, 0);
            } else {
                glyph(symbolSheet, (float)glyphWidth, (float)glyphHeight, u0,
                      symbolV * (1 - row / 3.0f), u1, symbolV * (2.0f / 3 - row / 3.0f));
                move((float)advance, 0);
            }
        }
    }
    osGDIMatrixMode(kModelView);
    osGDIPopMatrix();
}

// Gives -1 for a character the set has no cell for. The final check matters for small sets: with
// 10 cells '+' would be cell 10 and is refused, and with 8 cells the letter mapping ends at 'H'.
int wemGlyphCell(int set, char c) {
    if (set < 0 || set >= kGlyphSetCount) return -1;
    const WemGlyphSet& g = wemGlyphSets[set];
    int cell;
    switch (g.mapping) {
    case 0: cell = c == '+' ? 10 : c == '-' ? 11 : (c >= '0' && c <= '9') ? c - '0' : -1; break;
    case 1: cell = (uint8_t)c - 32; break;
    default: cell = c - 'A'; break;
    }
    return cell >= 0 && cell < g.columns * g.rows ? cell : -1;
}

void CwemFont2::init(int set, DlTexture* s, int pictureW, int pictureH) {
    sheet = s;
    // The extents call takes two pictures, so the same size goes in twice and the second pair of
    // results isn't used.
    const int sizes[4] = {pictureW, pictureH, pictureW, pictureH};
    float extents[4];
    osGDIFontExtents(sizes, extents);
    sheetU = extents[0];
    sheetV = extents[1];
    glyphSet = set;
    if (set >= 0 && set < kGlyphSetCount) {
        columns = wemGlyphSets[set].columns;
        rows = wemGlyphSets[set].rows;
    }
}

void CwemFont2::setColor(float r, float g, float b, float a) {
    colorR = r;
    colorG = g;
    colorB = b;
    colorA = a;
}

void CwemFont2::draw(int x, int y, const char* text) {
    // Columns and rows are divisors below, so a font without a glyph set draws nothing.
    if (!text || columns <= 0 || rows <= 0) return;
    const int len = (int)strnlen(text, kFontTextMax);
    osGDIMatrixMode(kModelView);
    osGDIPushMatrix();
    if (align == kAlignCentre)
        x -= len * advance / 2;
    else if (align == kAlignRight)
        x -= len * advance;
    osGDITranslatef((float)x, (float)y, 0);
    osGDIRotatef(0, 0, 0, 1);
    osGDIScalef(1, 1, 1);
    osGDIColor4f(colorR, colorG, colorB, colorA);
    for (int i = 0; i < len; ++i) {
        const int cell = wemGlyphCell(glyphSet, text[i]);
        if (cell >= 0) {
            // Cells count from the top left. In a set of 8 columns and 3 rows, '9' is cell 9, so
            // column 1 and row 1, with v running from 2/3 to 1/3.
            const int col = cell % columns, row = cell / columns;
            glyph(sheet, (float)glyphWidth, (float)glyphHeight, sheetU * col / columns,
                  sheetV * (1 - (float)row / rows), sheetU * (col + 1) / columns,
                  sheetV * (1 - (float)(row + 1) / rows));
        }
        // The pen moves on even without a cell, so an unknown character leaves a gap and the ones
        // after it keep their places.
        osGDITranslatef((float)(int)(advance + spacing), 0, 0);
    }
    osGDIMatrixMode(kModelView);
    osGDIPopMatrix();
}
