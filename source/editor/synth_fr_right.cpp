/*
 * Puts a switch and a knob on the plate and ties both to cells of the shared parameter image.
 * build makes widgets and pictures only where they are absent, but binds the cells on each call
 * that gets a plate. After that, update refreshes the widgets from their cells, handleInput offers
 * records to the visible ones, and drawChildren paints the pictures before the widgets that lie
 * over them.
 */
#include "synth_fr_right.h"

#include "param_model.h"
#include "wem_button.h"
#include "wem_slider.h"

namespace {

const int kParamPatchLevel = 237;
const int kParamEffectsSw = 253;
constexpr int kSwitchFaces[4] = {277, 278, 275, 276};

struct Extra {
    int picture;
    float x, y, angle;
};
constexpr Extra kExtras[2] = {{279, 0, -222, 0}, {177, -1, -185, -90}};

}  // namespace

void CwemFrRight::build() {
    sprite = wemSpriteNew(kPicRightPlate);
    if (!sprite) return;
    wemSpriteSetTopLeft(sprite, 949, kTopBand);
    if (!widgets) {
        auto put = [this](CwemUIObjBase* w, int id, float x, float y) {
            w->setParamId(id);
            if (w->sprite) {
                w->sprite->parent = sprite;
                wemSpriteSetPos(w->sprite, x, y);
            }
            // The widget is set up before it is offered, since a frame that cannot take it deletes
            // it and leaves the count as it was.
            const int before = widgetCount;
            addWidget(w);
            return widgetCount != before;
        };
        auto* effects = new CwemUIButton();
        effects->createFromTextures(kSwitchFaces, 4);
        // Cells are bound by index further down, so the knob is added only after the switch is in;
        // alone it would be widget 0 and bound to the switch's cell.
        if (put(effects, kParamEffectsSw, 0, -210)) {
            auto* level = new CwemUIVolume();
            level->createDefault();
            put(level, kParamPatchLevel, 0, -304);
        }
    }
    for (int i = 0; i < 2; ++i) {
        if (extras[i]) continue;
        const Extra& e = kExtras[i];
        extras[i] = wemSpriteNew(e.picture);
        if (!extras[i]) continue;
        extras[i]->parent = sprite;
        wemSpriteSetPos(extras[i], e.x, e.y);
        extras[i]->angle = e.angle;
    }
    ParamImage* image = screenInput ? screenInput->image : nullptr;
    const int cells[kRightWidgetCount] = {kCellEffectsSw, kCellPatchLevel};
    for (int i = 0; i < widgetCount && i < kRightWidgetCount; ++i)
        widgets[i]->bindCell(image ? &image->cells[cells[i]] : nullptr);
    flags |= kFrameRedraw;
}

void CwemFrRight::update() {
    refreshWidgets();
}

int CwemFrRight::handleInput(InputState in) {
    int used = 0;
    for (int i = 0; i < widgetCount; ++i) {
        CwemUIObjBase* w = widgets[i];
        // A hidden widget is passed over, and a record one widget has used still goes to the next.
        if (w->sprite && wemSpriteVisible(w->sprite) && w->handleInput(in) == 1) used = 1;
    }
    return used;
}

void CwemFrRight::drawChildren() {
    if (!(rightFlags & kRightEffectPage))
        for (CwemSprite* s : extras)
            if (s && wemSpriteVisible(s)) wemSpriteDraw(s);
    for (int i = 0; i < widgetCount; ++i) widgets[i]->draw();
}
