// Bitmap fonts: glyphs cut from picture sheets of the current texture pool.
#pragma once

#include <stdint.h>

struct DlTexture;

enum WemAlign : int { kAlignLeft = 0, kAlignRight = 1, kAlignCentre = 2, kAlignVertical = 3 };

const int kFontTextMax = 127;

// Glyph sheets of the current pool.
enum : int {
    kPicGlyphAscii = 2,
    kPicGlyphSymbols = 3,
    kPicGlyphSmall = 173,
};

// A text as glyph items: kind 0 a character (code - 32), 1 a wide symbol, 2 a symbol.
struct WemGlyphItem {
    uint8_t kind;
    uint8_t code;
};
// Splits a text of at most 127 bytes into items; returns their number.
int wemFontItems(const char* text, WemGlyphItem* items);

struct WemBearing {
    int8_t left, right;  // tenths of the glyph size
};
// Codes 32 to 127.
extern const WemBearing wemFontBearings[96];

// ASCII text with embedded symbols ("@nn") from two sheets.
class CwemFont {
public:
    virtual ~CwemFont() {}

    void setGlyphTextures(DlTexture* sheet, DlTexture* symbols, int sheetW, int sheetH, int symbolW,
                          int symbolH);
    void drawText(const char* text, float x, float y);
    void print(float x, float y, const char* format, ...) __attribute__((format(printf, 4, 5)));
    void draw(const char* text, float x, float y);
    void drawVertical(const char* text, float x, float y);
    int textWidth(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void setColor(float r, float g, float b, float a);

    DlTexture* sheet = nullptr;
    DlTexture* symbolSheet = nullptr;
    float sheetU = 1.0f;
    float symbolU = 1.0f;
    float sheetV = 1.0f;
    float symbolV = 1.0f;
    float advanceFactor = 1.0f;
    int advance = 18;
    int glyphWidth = 18;
    int glyphHeight = 18;
    int size = 18;
    float colorR = 1.0f;
    float colorG = 1.0f;
    float colorB = 1.0f;
    float colorA = 1.0f;
    int align = kAlignLeft;
    int proportional = 1;

private:
    void run(const char* text, float x, float y, bool vertical);
};

struct WemGlyphSet {
    int columns, rows;
    int mapping;  // 0 digits with "+" 10 and "-" 11, 1 code - 32, 2 code - 65
};
const int kGlyphSetCount = 7;
extern const WemGlyphSet wemGlyphSets[kGlyphSetCount];
// Cell of a character in a glyph set; -1 when the set has no such cell.
int wemGlyphCell(int set, char c);

// One sheet laid out as a grid of digits, letters or ASCII.
class CwemFont2 {
public:
    virtual ~CwemFont2() {}

    void init(int glyphSet, DlTexture* sheet, int pictureW, int pictureH);
    void draw(int x, int y, const char* text);
    void setColor(float r, float g, float b, float a);

    DlTexture* sheet = nullptr;
    float sheetU = 1.0f;
    float sheetV = 1.0f;
    int spacing = 0;
    int advance = 18;
    int glyphWidth = 18;
    int glyphHeight = 18;
    int size = 18;
    float colorR = 1.0f;
    float colorG = 1.0f;
    float colorB = 1.0f;
    float colorA = 1.0f;
    int align = kAlignLeft;
    int proportional = 1;
    int columns = 0;
    int rows = 0;
    int glyphSet = -1;
};
