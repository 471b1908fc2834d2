/*
 * Ties the widgets of two small plates to cells of the screen's parameter image. In both panels
 * build() makes the plate first, adds widgets only while the panel has none, and binds them to
 * their cells on each call. After that, updating, input and drawing just run through the widget
 * list in order, with the cells as the state shared with the rest of the screen.
 */
#include "synth_fr_small.h"

#include "param_model.h"

namespace {

// The bend plate is placed by its top left corner, the modulation plate through wemSpriteSetPos(),
// so the two pairs are not comparable.
constexpr float kBendLeft = 72, kBendTop = 647;
constexpr float kModX = 120, kModY = 355;

struct Spin {
    int paramId;
    int cell;
    float x, y;
};
constexpr Spin kBendSpins[2] = {
    {kParamBendRangeUp, kCellBendRangeUp, 55, -20},
    {kParamBendRangeDown, kCellBendRangeDown, -60, -20},
};

// Gives null while the frame has no screen or the screen no image; the callers hand that null on
// to bindCell().
int32_t* imageCell(const CwemFrame* frame, int cell) {
    if (!frame->screenInput || !frame->screenInput->image) return nullptr;
    return &frame->screenInput->image->cells[cell];
}

// Every widget sees the record; a press on the plate between them is the panel's too.
int offerAll(CwemFrame* frame, const InputState& in) {
    int used = 0;
    for (int i = 0; i < frame->widgetCount; ++i)
        if (frame->widgets[i]->handleInput(in) == 1) used = 1;
    if (used) return 1;
    return wemSpriteHitTest(frame->sprite, in.rec.x, in.rec.y) ? 1 : 0;
}

void refreshAll(CwemFrame* frame) {
    for (int i = 0; i < frame->widgetCount; ++i) frame->widgets[i]->refresh();
}

void drawAll(CwemFrame* frame) {
    for (int i = 0; i < frame->widgetCount; ++i) frame->widgets[i]->draw();
}

}  // namespace

// --- Bend pop-up -------------------------------------------------------------------------

void CwemFrBend::build() {
    sprite = wemSpriteNew(kPicBendPlate);
    if (!sprite) return;
    wemSpriteSetTopLeft(sprite, kBendLeft, kBendTop);
    if (widgetCount == 0) {
        for (const Spin& s : kBendSpins) {
            auto* w = new CwemUISpin();
            w->createDefault();
            // The count is the only sign here that addWidget() took the spin, so it is read before
            // and after.
            const int before = widgetCount;
            addWidget(w);
            if (widgetCount == before) continue;  // not taken, and already deleted
            w->setParamId(s.paramId);
            if (w->sprite) {
                w->sprite->parent = sprite;
                wemSpriteSetPos(w->sprite, s.x, s.y);
            }
        }
    }
    // Matched by parameter id and not by index: had the first spin not been taken, widgets[0]
    // would be the one for 245 and must still get cell 8.
    for (int i = 0; i < widgetCount; ++i)
        for (const Spin& s : kBendSpins)
            if (widgets[i]->paramId == s.paramId) widgets[i]->bindCell(imageCell(this, s.cell));
    flags |= kFrameRedraw | kFrameHidden | kFrameKeepBackground;
}

void CwemFrBend::update() { refreshAll(this); }

int CwemFrBend::handleInput(InputState in) { return offerAll(this, in); }

void CwemFrBend::drawChildren() { drawAll(this); }

// --- Modulation panel --------------------------------------------------------------------

void CwemFrMod::build() {
    sprite = wemSpriteNew(kPicModPlate);
    if (!sprite) return;
    wemSpriteSetPos(sprite, kModX, kModY);
    if (widgetCount == 0) {
        auto* w = new CwemUIRadio();
        w->createDefault();
        addWidget(w);
        if (widgetCount > 0) {  // else not taken, and already deleted
            w->setParamId(kParamModSw);
            if (w->sprite) {
                w->sprite->parent = sprite;
                wemSpriteSetPos(w->sprite, -21, -12);
            }
        }
    }
    if (widgetCount > 0) widgets[0]->bindCell(imageCell(this, kCellModSw));
    flags |= kFrameRedraw | kFrameKeepBackground;
}

void CwemFrMod::update() { refreshAll(this); }

int CwemFrMod::handleInput(InputState in) { return offerAll(this, in); }

void CwemFrMod::drawChildren() { drawAll(this); }
