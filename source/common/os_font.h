// OS fonts: a text at one size turned into 1-bit line pictures with the program's
// TrueType face, drawn through the display list.
#pragma once

#include <windows.h>
#include <stdint.h>

const int kFontMaxLines = 8;

class CosFontI {
public:
    CosFontI(LPCWSTR text, float size);
    virtual ~CosFontI();
    virtual int drawText(float x, float y) = 0;
    virtual int getWidth() = 0;
    virtual int getHeight() = 0;

    WCHAR* text = nullptr;
    float lineHeight;
    int lineCount = 0;
    WCHAR* lines[kFontMaxLines] = {};
};

class CosFontWin32 : public CosFontI {
public:
    CosFontWin32(LPCWSTR text, float size, HDC dc);
    ~CosFontWin32() override;
    int drawText(float x, float y) override;
    int getWidth() override;
    int getHeight() override;

    HDC dc;
    HFONT font = nullptr;
    struct Line {
        uint8_t* bits;  // bottom-up rows padded to 32 bits, set bits = ink
        int paddedWidth;
        int height;
    };
    Line pictures[kFontMaxLines] = {};
};
