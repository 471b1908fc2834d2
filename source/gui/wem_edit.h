// Edit fields and choice lists.
#pragma once

#include "wem_font.h"
#include "wem_widget.h"

// Pictures of the current pool.
enum : int {
    kPicEditPlate = 140,
    kPicEditPlateSmall = 141,
    kPicListClosed = 41,
    kPicListOpen = 42,
};

const int kEditTextSize = 64;
// Picture of each glyph set of createWithFont.
constexpr int kGlyphSetPictures[kGlyphSetCount] = {172, 174, 1, 175, 176, 2, 3};

class CwemUIEdit : public CwemUIObjBase {
public:
    CwemUIEdit();
    ~CwemUIEdit() override;
    void createDefault() override;
    void releaseParts() override;
    int handleInput(InputState in) override;
    void draw() override;
    int getValue() override;
    void setValue(int value) override;

    void createWithFont(int glyphSet);
    // Takes at most 63 bytes of the string; numbers may get their "+" (not while editing).
    void setText(const char* text);
    // The value as "%d", through setText.
    void showNumber(int value);

    CwemFont* font = nullptr;
    CwemFont2* glyphFont = nullptr;
    int editable = 0;
    int editing = 0;
    char text[kEditTextSize] = "0";
    int textMode = 0;
    int lengthLimit = 3;
    int drawPlate = 0;
    int entered = 0;
    int minimum = 0;
    int maximum = 127;
    int caret = 0;
    int glyphDraw = 0;
    int plusSign = 0;

private:
    void type(char c);
    void enter();
};

const int kListItems = 21;

class CwemUIListEdit : public CwemUIValueObj {
public:
    CwemUIListEdit();
    ~CwemUIListEdit() override;
    void createDefault() override;
    void releaseParts() override;
    int handleInput(InputState in) override;
    void draw() override;
    void refresh() override;
    void setParamId(int id) override;

    void setRowCount(int n);

    CwemFont* font = nullptr;
    const char* item[kListItems] = {};
    int isOpen = 0;
    int highlight = 0;
    int textureCount = 0;
    CwemTexObj* textures[2] = {};
    int valueAtOpen = 0;
    int rowCount = 4;
    int rowHeight = 10;
    int listWidth = 50;
    int listOffset = 12;
    int extraY = 0;
    int extraX = 0;
    CwemSprite* listPlate = nullptr;
    CwemSprite* highlightBar = nullptr;
    int whiteText = 0;

private:
    void placePlate();
    void placeBar();
    void commit();
    int rowAt(float y, float x) const;
};

// A font on the two glyph sheets of the current pool.
CwemFont* wemNewFont(int sheet, int symbols, int size, int advance, int align, int proportional);
