/*
 * Builds and draws three small widgets from pooled sprites: a label that toggles on a press, a
 * plain or pictured plate, and a balloon that shows a value and a name beside an anchor. Creation
 * runs once, and a failed main sprite leaves created unset so that a later call can try again. For
 * the balloon, createDefault builds the sprite tree, setWide swaps its pictures, place picks a
 * spot for the body and draw paints the parts of the current form. Fonts and edit fields are owned
 * here and deleted, while sprite pointers are just dropped.
 */
#include "wem_label.h"

#include "os_draw.h"
#include "fix_font.h"
#include "wem_frame.h"

#include <string.h>

namespace {

// x and y are offsets from the parent. The result is null when no sprite could be had, so callers
// check it before touching its fields.
CwemSprite* child(int picture, CwemSprite* parent, float x, float y) {
    CwemSprite* s = wemSpriteNew(picture);
    if (s) {
        s->parent = parent;
        wemSpriteSetPos(s, x, y);
    }
    return s;
}

// Does nothing when the sprite or the texture is missing, which lets setWide run on a balloon with
// absent parts. Without resize the sprite keeps its size and the new picture is fitted to it.
void setTexture(CwemSprite* s, int picture, bool resize) {
    CwemTexObj* t = wemTexture(picture);
    if (!s || !t) return;
    s->texture = t;
    if (resize) {
        s->width = t->imageWidth;
        s->height = t->imageHeight;
    }
}

void drawIf(const CwemSprite* s) {
    if (s) wemSpriteDraw(s);
}

}  // namespace

// --- CwemUIToneLabel ---------------------------------------------------------------------

CwemUIToneLabel::~CwemUIToneLabel() { CwemUIToneLabel::releaseParts(); }

void CwemUIToneLabel::releaseParts() {
    delete font;
    font = nullptr;
    sprite = nullptr;
}

void CwemUIToneLabel::create(int tone) {
    if (created) return;
    sprite = wemSpriteNew(-1);
    if (!sprite) return;
    sprite->width = 60;
    sprite->height = 30;
    wemSpriteSetPos(sprite, -377, -29);
    font = wemNewFont(kPicGlyphAscii, kPicGlyphSymbols, 18, 18, kAlignLeft, 1);
    font->setColor(1, 1, 1, 1);
    toneNumber = tone;
    created = 1;
}

// Each press inside the sprite flips selected. Other events return 0, so they count as unused.
int CwemUIToneLabel::handleInput(InputState in) {
    if (wemIsPress(in, kEvLeftButton) && sprite && wemSpriteHitTest(sprite, in.rec.x, in.rec.y)) {
        selected = !selected;
        return 1;
    }
    return 0;
}

void CwemUIToneLabel::draw() {
    if (!font || !sprite) return;
    CwemUIObjBase::draw();
    if (!selected) font->setColor(0, 0, 0, 1);
    const WemPoint c = wemSpriteAbsPos(sprite);
    // toneNumber counts from zero, so tone 0 prints TONE1. With the sprite at x 200 the text
    // starts at 167.
    font->print(c.x - 33, c.y - 10, "TONE%d", toneNumber + 1);
}

// --- CwemUIBg ----------------------------------------------------------------------------

void CwemUIBg::createDefault() {
    if (created) return;
    sprite = wemSpriteNew(-1);
    if (!sprite) return;
    sprite->width = sprite->height = 10;
    wemSpriteSetPos(sprite, 0, 0);
    sprite->tintR = sprite->tintG = sprite->tintB = 0;
    created = 1;
}

void CwemUIBg::createFromTexture(CwemTexObj* texture) {
    if (created) return;
    const int i = wemSpriteAlloc(texture);
    if (i < 0) return;
    // The index refers to the current sprite manager's pool, so that manager has to stay current
    // between the allocation and this line.
    sprite = &wemCurSpriteMng->pool[i];
    sprite->width = 46;
    sprite->height = 25;
    wemSpriteSetPos(sprite, 50, 116);
    created = 1;
}

void CwemUIBg::draw() {
    if (!sprite || sprite->visible != 1 || !wemSpriteVisible(sprite)) return;
    if (sprite->texture)
        wemSpriteDraw(sprite);
    else
        wemSpriteDrawPlain(sprite);
}

// --- CwemUIBalloon -----------------------------------------------------------------------

CwemUIBalloon::~CwemUIBalloon() { CwemUIBalloon::releaseParts(); }

void CwemUIBalloon::releaseParts() {
    delete valueEdit;
    delete nameEdit;
    valueEdit = nameEdit = nullptr;
    sprite = nullptr;
}

// The anchor carries the arrow and the body, and the body carries the shadow, the caps and both
// fields. Moving the body therefore takes those along, while the arrow has to be moved by itself.
void CwemUIBalloon::createDefault() {
    if (created) return;
    sprite = wemSpriteNew(kPicBalloonAnchorNarrow);
    if (!sprite) return;
    arrow = child(kPicBalloonArrowNarrow, sprite, 0, -10);
    body = child(kPicBalloonBodyNarrow, sprite, 0, -30);
    shadow = child(kPicBalloonBodyNarrow, body, 5, 5);
    if (shadow) shadow->tintR = shadow->tintG = shadow->tintB = 0;
    leftCap = child(kPicBalloonCapLeft, body, -44, 0);
    rightCap = child(kPicBalloonCapRight, body, 44, 0);

    valueEdit = new CwemUIEdit();
    valueEdit->createDefault();
    if (valueEdit->sprite) {
        valueEdit->sprite->parent = body;
        valueEdit->sprite->width = 80;
        valueEdit->sprite->height = 20;
        wemSpriteSetPos(valueEdit->sprite, 0, 0);
    }
    valueEdit->font->size = valueEdit->font->glyphWidth = valueEdit->font->glyphHeight = 18;
    // The advance is cut to a whole number: a factor of 0.75 would give 13, not 13.5.
    valueEdit->font->advance = (int)(valueEdit->font->advanceFactor * 18);

    nameEdit = new CwemUIEdit();
    nameEdit->createWithFont(2);
    if (nameEdit->sprite) {
        nameEdit->sprite->parent = body;
        nameEdit->sprite->width = 80;
        nameEdit->sprite->height = 20;
        wemSpriteSetPos(nameEdit->sprite, 12, 15);
    }
    CwemFont2* g = nameEdit->glyphFont;
    g->size = g->glyphWidth = g->glyphHeight = g->advance = 10;
    g->spacing = -2;
    g->align = kAlignCentre;
    nameEdit->setText("TEST");
    created = 1;
}

// Swaps pictures without moving the body. Its offsets differ between the two forms, so place has
// to run afterwards to put it right.
void CwemUIBalloon::setWide(int flag) {
    wide = flag;
    if (flag) {
        setTexture(sprite, kPicBalloonAnchorWide, false);
        setTexture(arrow, kPicBalloonArrowWide, false);
        setTexture(body, kPicBalloonBodyWide, true);
        setTexture(shadow, kPicBalloonBodyWide, true);
        if (body) {
            // The wide body takes its picture's own size first and is then stretched to four times
            // that width.
            body->scaleX = 4.0f;
            body->scaleY = 1.0f;
        }
        if (valueEdit && valueEdit->sprite) wemSpriteSetPos(valueEdit->sprite, 0, -10);
    } else {
        setTexture(sprite, kPicBalloonAnchorNarrow, false);
        setTexture(arrow, kPicBalloonArrowNarrow, false);
        setTexture(body, kPicBalloonBodyNarrow, true);
        setTexture(shadow, kPicBalloonBodyNarrow, true);
        if (body) body->scaleX = body->scaleY = 1.0f;
        if (valueEdit && valueEdit->sprite) wemSpriteSetPos(valueEdit->sprite, 0, 0);
    }
}

void CwemUIBalloon::setText(const char* name) {
    if (!nameEdit || !name) return;
    CwemFont2* g = nameEdit->glyphFont;
    // Twelve characters still get size 10; the thirteenth brings the size down to 8.
    const int k = strlen(name) > 12 ? 8 : 10;
    if (g) g->size = g->glyphWidth = g->glyphHeight = g->advance = k;
    nameEdit->setText(name);
}

// k has to be 0 to 7 and body must exist; place sees to both.
void CwemUIBalloon::putBody(int k) {
    const WemBalloonCandidate& c = kBalloonCandidates[k];
    wemSpriteSetPos(body, wide ? c.wideX : c.narrowX, wide ? c.wideY : c.narrowY);
}

// Tries the candidates against the panel first and against the window only if none fitted. The
// body is really moved for each trial, because the fit tests read the sprite's own position.
void CwemUIBalloon::place(const WemInputRecord& rec, float left, float top, float width,
                          float height) {
    if (!body || !arrow) return;
    candidate = -1;
    for (int k = 0; k < 8 && candidate < 0; ++k) {
        putBody(k);
        if (wemSpriteInRect(body, (int)width, (int)height, left, top)) candidate = k;
    }
    for (int k = 0; k < 8 && candidate < 0; ++k) {
        putBody(k);
        if (wemSpriteInWindow(body, rec.width, rec.height)) candidate = k;
    }
    if (candidate < 0) candidate = 0;
    // The arrow follows the side taken: 0 to 2 lie above the anchor, 3 to 5 below, 6 to its left
    // and 7 to its right.
    if (candidate <= 2) {
        wemSpriteSetPos(arrow, 0, -10);
        arrow->angle = 0;
    } else if (candidate <= 5) {
        wemSpriteSetPos(arrow, 0, 10);
        arrow->angle = 180;
    } else if (candidate == 6) {
        wemSpriteSetPos(arrow, -10, 0);
        arrow->angle = -90;
    } else {
        wemSpriteSetPos(arrow, 10, 0);
        arrow->angle = 90;
    }
    // Needed when nothing fitted: the trials leave the body at candidate 7, while the choice falls
    // back to 0.
    putBody(candidate);
    refresh();
}

void CwemUIBalloon::refresh() { value = readCell(value); }

void CwemUIBalloon::draw() {
    if (!sprite || !wemSpriteVisible(sprite)) return;
    wemSpriteDraw(sprite);
    // Drawn before the body, which then covers all but the shifted edge.
    if (!wide) drawIf(shadow);
    drawIf(arrow);
    drawIf(body);
    if (wide) {
        drawIf(leftCap);
        drawIf(rightCap);
    }
    if (valueEdit) valueEdit->draw();
    if (!wide || !nameEdit || !nameEdit->sprite) return;
    // The name is not drawn as a sprite, so its position is converted by hand: the frame's clip
    // origin is taken off and the screen's scroll added.
    WemPoint p = wemSpriteAbsPos(nameEdit->sprite);
    if (owner) {
        p.x -= owner->clipX;
        p.y -= owner->clipY;
        if (owner->screenInput) {
            p.x += (float)owner->screenInput->scrollX;
            p.y += (float)owner->screenInput->scrollY;
        }
    }
    // Half the text width centres the name, with a further shift to the left. A width of 60 at x
    // 300 starts at 260 for up to 14 characters and at 265 from 15 on.
    const int w = fixFontTextWidth(nameEdit->text);
    osGDIColor4f(0, 0, 0, 1);
    if (strlen(nameEdit->text) < 15)
        fixFontDrawText(nameEdit->text, p.x - (float)w / 2 - 10, p.y + 7);
    else
        fixFontDrawText2(nameEdit->text, p.x - (float)w / 2 - 5, p.y + 7);
}
