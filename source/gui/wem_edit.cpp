/*
 * Runs a one-line edit field and a drop-down choice list, and builds the fonts they write with. In
 * both, handleInput() changes plain state such as text, caret, isOpen and highlight, and draw()
 * reads it later. The edit keeps its value as text and reports the end of editing through entered.
 * The list keeps a row number, stores it in its bound cell and sends a change notice when the
 * choice differs from the one at opening. A create method has to run first, because hit tests and
 * drawing need the sprite.
 */
#include "wem_edit.h"

#include "mem.h"
#include "wem_screen.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// The caller owns the returned font. A null result from wemTexture() becomes a null texture with
// zero sizes, so a font is made even when a picture is missing.
CwemFont* wemNewFont(int sheet, int symbols, int size, int advance, int align, int proportional) {
    CwemFont* f = new CwemFont();
    CwemTexObj* a = wemTexture(sheet);
    CwemTexObj* b = wemTexture(symbols);
    f->setGlyphTextures(a ? a->texture : nullptr, b ? b->texture : nullptr, a ? a->imageWidth : 0,
                        a ? a->imageHeight : 0, b ? b->imageWidth : 0, b ? b->imageHeight : 0);
    f->size = f->glyphWidth = f->glyphHeight = size;
    f->advance = advance;
    f->align = align;
    f->proportional = proportional;
    f->setColor(0, 0, 0, 1);
    return f;
}

namespace {

const int kFirstButton = kEvLeftButton;

bool isKey(int id) { return id >= 48; }

}  // namespace

// --- CwemUIEdit --------------------------------------------------------------------------

CwemUIEdit::CwemUIEdit() { kind = kWidgetEdit; }

CwemUIEdit::~CwemUIEdit() { CwemUIEdit::releaseParts(); }

// The fonts belong to the field and are deleted here, while the sprite pointer is just dropped.
// Clearing the pointers lets the destructor run this again after an earlier call.
void CwemUIEdit::releaseParts() {
    delete font;
    delete glyphFont;
    font = nullptr;
    glyphFont = nullptr;
    sprite = nullptr;
}

void CwemUIEdit::createDefault() {
    if (created) return;
    sprite = wemSpriteNew(kPicEditPlateSmall);
    if (sprite) wemSpriteSetPos(sprite, 0, 0);
    font = wemNewFont(kPicGlyphAscii, kPicGlyphSymbols, 7, 0, kAlignCentre, 0);
    // The advance depends on the font's own factor, so it can be set only once the font exists;
    // until then it is 0.
    font->advance = (int)(font->advanceFactor * 7);
    created = 1;
}

// Makes two fonts: glyphFont draws the text from the chosen glyph set, while font is still needed
// in draw() to measure the text and show the caret.
void CwemUIEdit::createWithFont(int set) {
    if (created) return;
    sprite = wemSpriteNew(kPicEditPlate);
    if (sprite) {
        sprite->width = 50;
        sprite->height = 25;
        wemSpriteSetPos(sprite, 0, 0);
    }
    glyphFont = new CwemFont2();
    if (set >= 0 && set < kGlyphSetCount) {
        CwemTexObj* t = wemTexture(kGlyphSetPictures[set]);
        glyphFont->init(set, t ? t->texture : nullptr, t ? t->imageWidth : 0,
                        t ? t->imageHeight : 0);
    }
    glyphFont->size = glyphFont->glyphWidth = glyphFont->glyphHeight = glyphFont->advance = 15;
    glyphFont->align = kAlignCentre;
    glyphFont->setColor(0, 0, 0, 1);
    font = wemNewFont(kPicGlyphAscii, kPicGlyphSymbols, 15, 0, kAlignCentre, 0);
    font->advance = (int)(font->advanceFactor * 15);
    glyphDraw = 1;
    drawPlate = 1;
    created = 1;
}

int CwemUIEdit::getValue() { return atoi(text); }

void CwemUIEdit::setValue(int v) { wemFormatInt(text, v); }

void CwemUIEdit::showNumber(int v) {
    char buf[kEditTextSize];
    wemFormatInt(buf, v);
    setText(buf);
}

// Copying to buf first allows s to point into text itself. Outside text mode a positive number
// gets a plus when the range reaches below zero or plusSign is 1: with minimum -64, "5" becomes
// "+5", while "0", "-3" and "+5" stay as they are.
void CwemUIEdit::setText(const char* s) {
    if (!s) return;
    // The text holds 63 bytes and its terminator; longer strings are cut.
    char buf[kEditTextSize];
    snprintf(buf, sizeof buf, "%s", s);
    if (textMode == 0 && (minimum < 0 || plusSign == 1) && !editing && buf[0] != '+' &&
        atoi(buf) > 0) {
        // A plus, 62 bytes and the terminator fill the 64 bytes exactly.
        snprintf(text, sizeof text, "+%.62s", buf);
        return;
    }
    memcpy(text, buf, sizeof text);
}

// Overwrites the character under the caret instead of inserting: '5' typed into "12" at caret 0
// gives "52". The text grows only when the caret is at its end, and there the new terminator is
// written before the character replaces the old one.
void CwemUIEdit::type(char c) {
    const int len = (int)strlen(text);
    if (caret < 0) caret = 0;
    if (caret > len) caret = len;
    if (caret == len) {
        if (len >= kEditTextSize - 1) return;
        text[len + 1] = 0;
    }
    text[caret++] = c;
}

// Both tests use the number read at the start, and text inside the range stays exactly as typed.
// With the default range "200" becomes "127" and "-5" becomes "0".
void CwemUIEdit::enter() {
    editing = 0;
    entered = 1;
    if (textMode == 0) {
        const int v = atoi(text);
        if (v < minimum) wemFormatInt(text, minimum);
        if (v > maximum) wemFormatInt(text, maximum);
    }
}

// Returns 1 when the event was used. entered is cleared on every call, so the owner has to read it
// before passing the next event.
int CwemUIEdit::handleInput(InputState in) {
    entered = 0;
    if (wemIsPress(in, kFirstButton) && editable) {
        if (sprite && wemSpriteHitTest(sprite, in.rec.x, in.rec.y)) {
            editing = 1;
            caret = (int)strlen(text);
            return 1;
        }
        if (editing) {
            editing = 0;
            entered = 1;
            return 1;
        }
        return 0;
    }
    if (!editing || !isKey(in.id)) return 0;
    if (in.arg == 0) return 0;  // key up
    const int id = in.id;
    const int len = (int)strlen(text);
    // At the limit no character is accepted, not even to overwrite: with the default of 3, "125"
    // can't be changed by a digit at any caret. Such a key goes on to the switch, matches nothing
    // there and is still used up.
    if (len < lengthLimit) {
        if (textMode && id >= 97 && id <= 122) {
            type((char)id);
            return 1;
        }
        if (textMode && id == kEvSemicolon) {
            type(';');
            return 1;
        }
        if (id >= '0' && id <= '9') {
            type((char)id);
            return 1;
        }
        // Subtracting 102 turns the keypad ids into the characters '0' to '9', so kEvKeypad0 + 4
        // types a '4'.
        if (id >= kEvKeypad0 && id <= kEvKeypad0 + 9) {
            type((char)(id - 102));
            return 1;
        }
        if (id == kEvMinus || id == kEvKeypadMinus) {
            if (len == 0) type('-');
            return 1;
        }
    }
    switch (id) {
    case kEvEnter:
    case kEvKeypadEnter: enter(); break;
    case kEvArrowLeft:
        if (caret > 0) --caret;
        break;
    case kEvArrowRight:
        if (caret < len) ++caret;
        break;
    case kEvBackspace:
        if (len > 0 && caret > 0 && caret <= len) {
            // The count includes the terminator: for "12" with the caret at 2, one byte moves and
            // "1" is left.
            memmove(text + caret - 1, text + caret, (size_t)(len - caret + 1));
            --caret;
        }
        break;
    case kEvDelete:
        // Only a character before the end: the terminator stays where it is.
        if (len > 0 && caret >= 0 && caret < len)
            memmove(text + caret, text + caret + 1, (size_t)(len - caret));
        break;
    default: break;
    }
    return 1;
}

void CwemUIEdit::draw() {
    if (!sprite || !wemSpriteVisible(sprite)) return;
    if (drawPlate == 1) wemSpriteDraw(sprite);
    const WemPoint c = wemSpriteAbsPos(sprite);
    const float pw = sprite->cropX * sprite->width;
    const bool left =
        (glyphDraw ? (glyphFont ? glyphFont->align : 0) : (font ? font->align : 0)) == kAlignLeft;
    const float x = left ? c.x - pw / 2 : c.x;
    float y;
    int g, advance;
    if (glyphDraw == 1 && glyphFont) {
        g = glyphFont->size + glyphFont->spacing;
        y = c.y - (float)(g / 2);
        advance = glyphFont->advance;
        glyphFont->draw((int)x, (int)y, text);
    } else if (font) {
        g = (int)(font->size * font->advanceFactor);
        y = c.y - (float)g / 2;
        advance = font->advance;
        font->drawText(text, x, y);
    } else {
        return;
    }
    if (!(editing && editable && font)) return;
    const int len = (int)strlen(text);
    const int at = caret < 0 ? 0 : caret > len ? len : caret;
    const int keep = font->advance;
    // The text may have been drawn by glyphFont, so font measures it with that font's advance and
    // gets its own back straight after.
    font->advance = advance;
    const int w = font->textWidth("%.*s", at, text);
    font->advance = keep;
    const int align = font->align;
    font->align = kAlignLeft;
    // The bar is placed by hand, hence the left alignment above. For centred "125" with advance
    // and g both 7, caret 3 gives w = 21 and centre + 10, the right end; caret 1 gives 3.5 - 7 =
    // -3.5, cut to -3, just behind the first character.
    const float cx = left ? c.x - pw / 2 + (float)w - (float)g / 2
                          : c.x + (float)(int)((float)w / 2 - (float)(len - at) * g / 2);
    font->draw("|", cx, y);
    font->align = align;
}

// --- CwemUIListEdit ----------------------------------------------------------------------

CwemUIListEdit::CwemUIListEdit() { kind = kWidgetList; }

CwemUIListEdit::~CwemUIListEdit() { CwemUIListEdit::releaseParts(); }

void CwemUIListEdit::releaseParts() {
    delete font;
    font = nullptr;
    sprite = nullptr;
}

void CwemUIListEdit::createDefault() {
    if (created) return;
    textures[0] = wemTexture(kPicListClosed);
    textures[1] = wemTexture(kPicListOpen);
    textureCount = 2;
    sprite = wemSpriteNew(kPicListClosed);
    listPlate = wemSpriteNew(-1);
    highlightBar = wemSpriteNew(-1);
    // Leaving created unset here lets a later call try again.
    if (!sprite || !listPlate || !highlightBar) return;
    listPlate->parent = sprite;
    listPlate->tintR = 0.8627451f;
    listPlate->tintG = 0.8666667f;
    listPlate->tintB = 0.8666667f;
    highlightBar->parent = sprite;
    highlightBar->tintR = 0;
    highlightBar->tintG = 0;
    placePlate();
    highlightBar->width = (float)listWidth;
    highlightBar->height = (float)rowHeight;
    wemSpriteSetPos(highlightBar, (float)(listOffset - listWidth / 2 + extraX),
                    (float)(rowHeight / 2 + listOffset + extraY));
    font = wemNewFont(kPicGlyphSmall, kPicGlyphSymbols, 6, 6, kAlignRight, 0);
    created = 1;
}

// Positions are relative to the box, which is the plate's parent. The defaults give a plate 55 by
// 45 centred at (-13, 32). Whatever changes the row count or the offsets has to call this again.
void CwemUIListEdit::placePlate() {
    if (!listPlate) return;
    listPlate->width = (float)(listWidth + 5);
    listPlate->height = (float)(rowCount * rowHeight + 5);
    wemSpriteSetPos(listPlate, (float)(listOffset - listWidth / 2 + extraX),
                    (float)(rowCount * rowHeight / 2 + listOffset + extraY));
}

void CwemUIListEdit::placeBar() {
    if (!highlightBar) return;
    wemSpriteSetPos(highlightBar, (float)(listOffset - listWidth / 2 + extraX),
                    (float)(rowHeight * highlight + rowHeight / 2 + listOffset + extraY));
}

void CwemUIListEdit::setRowCount(int n) {
    rowCount = n < 0 ? 0 : n > kListItems ? kListItems : n;
    placePlate();
}

void CwemUIListEdit::setParamId(int id) {
    paramId = id;
    if (id == 147) {
        extraY = -180;
        extraX = -20;
        placePlate();
    }
    if (id == 141 || id == 147) whiteText = 1;
}

void CwemUIListEdit::refresh() {
    value = readCell(value);
    if (sprite && textures[isOpen ? 1 : 0]) sprite->texture = textures[isOpen ? 1 : 0];
}

// Gives -1 off the plate, but the result can also equal rowCount: the plate is 5 higher than its
// rows, so with 4 rows of 10 a pointer 42 below the top gives 4. Users of highlight therefore
// check it against rowCount.
int CwemUIListEdit::rowAt(float y, float x) const {
    if (!listPlate || !wemSpriteHitTest(listPlate, x, y) || rowHeight <= 0) return -1;
    const float top = wemSpriteAbsPos(listPlate).y - listPlate->cropY * listPlate->height / 2;
    return (int)((y - top) / (float)rowHeight);
}

// A highlight outside the rows keeps the old value. isOpen is cleared before refresh() so that the
// closed picture is chosen, and the cell is written before it because refresh() reads value back
// from the cell.
void CwemUIListEdit::commit() {
    isOpen = 0;
    if (highlight >= 0 && highlight < rowCount) value = highlight;
    writeCell(value);
    refresh();
    if (value >= 0 && value < rowCount && value != valueAtOpen) {
        changed = 1;
        wemNotifyChange(paramId, kDefaultCategory, getValue(), this);
    }
    flags |= kWidgetRedraw | kWidgetReleased;
}

int CwemUIListEdit::handleInput(InputState in) {
    if (!sprite) return 0;
    const bool presses = !(flags & (kWidgetDisabled | kWidgetRightButton));
    if (presses && wemIsPress(in, kEvLeftButton)) {
        // While the list is open, a press anywhere commits the highlight left by the last move or
        // arrow key; the press position itself isn't looked at.
        if (isOpen) {
            commit();
            return 1;
        }
        if (wemSpriteHitTest(sprite, in.rec.x, in.rec.y)) {
            flags |= kWidgetRedraw;
            isOpen = 1;
            highlight = valueAtOpen = value;
            wemObjCapture(this);
            writeCell(value);
            refresh();
            placeBar();
            return 1;
        }
        return 0;
    }
    if (!isOpen) return 0;
    const bool down = in.arg != 0;
    // Left and down go to the next row, right and up to the previous one, wrapping at the ends. A
    // highlight of -1 leads to row 0 or to the last row.
    if (rowCount > 0 && down && (in.id == kEvArrowLeft || in.id == kEvArrowDown)) {
        highlight = highlight + 1 >= rowCount ? 0 : highlight + 1;
    } else if (rowCount > 0 && down && (in.id == kEvArrowRight || in.id == kEvArrowUp)) {
        highlight = highlight - 1 < 0 ? rowCount - 1 : highlight - 1;
    } else if (down && (in.id == kEvEnter || in.id == kEvKeypadEnter)) {
        commit();
        return 1;
    } else {
        const int row = rowAt(in.rec.y, in.rec.x);
        if (row != highlight) flags |= kWidgetRedraw;
        highlight = row;
    }
    placeBar();
    return 1;
}

void CwemUIListEdit::draw() {
    if (!sprite || !wemSpriteVisible(sprite)) return;
    wemSpriteDraw(sprite);
    const WemPoint c = wemSpriteAbsPos(sprite);
    if (isOpen) {
        wemSpriteDrawPlain(listPlate);
        if (highlight >= 0 && highlight < rowCount) wemSpriteDrawPlain(highlightBar);
        // Labels are plain pointers kept by the owner, and a null one draws nothing. The font's
        // right alignment makes them end at the given x.
        for (int i = 0; i < rowCount && font; ++i) {
            const float k = i == highlight ? 1.0f : 0.0f;
            font->setColor(k, k, k, 1);
            font->drawText(item[i], c.x + extraX, c.y + i * rowHeight + listOffset + extraY);
        }
    }
    if (font && value >= 0 && value < rowCount && value < kListItems) {
        const float k = whiteText ? 1.0f : 0.0f;
        font->setColor(k, k, k, 1);
        font->drawText(item[value], c.x - listOffset, c.y - 3);
    }
}
