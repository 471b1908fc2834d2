// Tone headers and the tone strip.
#include "synth_fr_header.h"

#include "param_model.h"
#include "wem_button.h"
#include "wem_label.h"
#include "wem_widget.h"

namespace {

enum : int { kPicPlate = 285, kPicBody = 284, kPicJack = 177, kPicStrip = 352 };
constexpr int kSelectFaces[4] = {184, 185, 178, 179};
constexpr int kSwFaces[4] = {184, 185, 180, 181};
constexpr int kLinkedSwFaces[4] = {184, 185, 182, 183};
// Offsets from the centre of the plate: half of its 877 width is 438.5, so x = 434 lies close to
// the right edge.
constexpr WemPoint kExtraAt[4] = {{0, 0}, {50, 90}, {271, 90}, {434, 90}};
constexpr float kStripY[3] = {-205, -115, -25};
// The row's plate: the stacking and fold formulas of the screen take this size.
const float kPlateWidth = 877, kPlateHeight = 238;
// A double click left of this x folds an unfolded row.
const float kFoldZone = 160.0f;

// Gives null when the pool has no free slot, which callers have to test. The pointer goes into the
// pool's own array, so it must not be deleted.
CwemSprite* takeSprite(int picture) {
    const int at = wemSpriteAlloc(wemTexture(picture));
    if (at < 0) return nullptr;
    CwemSprite* s = &wemCurSpriteMng->pool[at];
    s->visible = 1;
    return s;
}

// Alpha stays at 1, so 0.5 darkens a sprite without making it transparent.
void tint(CwemSprite* s, float v) {
    if (!s) return;
    s->tintR = s->tintG = s->tintB = v;
    s->tintA = 1.0f;
}

void showWidget(CwemUIObjBase* w, bool on) {
    if (w && w->sprite) w->sprite->visible = on ? 1 : 0;
}

CwemUIButton* makeButton(const int* faces, int paramId, int32_t* cell, CwemFrame* owner,
                         CwemSprite* plate) {
    auto* b = new CwemUIButton();
    b->createFromTextures(faces, 4);
    b->setParamId(paramId);
    b->bindCell(cell);
    // With the flag down the button stays out of the notify path; toneSetSelect and toneSetSwitch
    // raise it just around their own call.
    b->flags &= ~kWidgetNotify;
    if (b->sprite) {
        b->sprite->parent = plate;
        // update dims the plate to 0.5 while the tone is off; without this the buttons would
        // darken with it.
        b->sprite->inheritTint = 0;
    }
    owner->addWidget(b);
    return b;
}

}  // namespace

// Resets the state but leaves the sprite, widget and extras pointers alone, so a build after
// release finds them set and does not create them twice.
void CwemFrTone::init() {
    toneFlags = 0;
    tone = 0;
    rowFraction = 1.0f;
}

void CwemFrTone::build() {
    // Kinds 14 and 15 are tones 1 and 2; every other kind counts as tone 0.
    tone = kind == 14 ? 1 : kind == 15 ? 2 : 0;
    if (!sprite) sprite = takeSprite(kPicPlate);
    if (!sprite) return;
    sprite->width = kPlateWidth;
    sprite->height = kPlateHeight;
    // The step of 239 is the plate height plus one, which leaves a gap of one between rows: the
    // tops are 113, 352 and 591.
    wemSpriteSetTopLeft(sprite, 72, 113 + 239.0f * (float)tone);
    ParamImage* image = screenInput ? screenInput->image : nullptr;
    selectCell = image ? &image->cells[toneBase(tone) + kToneSelect] : nullptr;
    swCell = image ? &image->cells[toneBase(tone) + kToneSw] : nullptr;
    // The order of creation is the index the other functions rely on: 0 SELECT, 1 the switch, 2
    // its linked face, 3 the label. The parameter ids go up by two per tone, so tone 2 has 251 for
    // SELECT and 250 for the switch.
    if (!widgets) {
        makeButton(kSelectFaces, 247 + 2 * tone, selectCell, this, sprite);
        makeButton(kSwFaces, 246 + 2 * tone, swCell, this, sprite);
        // Same parameter, cell and position as the button before it, so just one of the two may be
        // visible; this one starts hidden.
        showWidget(makeButton(kLinkedSwFaces, 246 + 2 * tone, swCell, this, sprite), false);
        auto* label = new CwemUIToneLabel();
        label->create(tone);
        if (label->sprite) {
            label->sprite->parent = sprite;
            label->sprite->inheritTint = 0;
        }
        addWidget(label);
        wemWidgetSetPos(widgets[0], -403, 0);
        wemWidgetSetPos(widgets[1], -373, 0);
        wemWidgetSetPos(widgets[2], -373, 0);
        wemWidgetSetPos(widgets[3], -387, -29);
    }
    for (int i = 0; i < 4; ++i) {
        // Tested one by one, so an extra that found no free sprite earlier is tried again at the
        // next build.
        if (extras[i]) continue;
        extras[i] = takeSprite(i == 0 ? kPicBody : kPicJack);
        if (!extras[i]) continue;
        extras[i]->parent = sprite;
        wemSpriteSetPos(extras[i], kExtraAt[i].x, kExtraAt[i].y);
    }
    flags |= kFrameRedraw;
}

void CwemFrTone::update() {
    for (int i = 0; i < widgetCount; ++i) widgets[i]->refresh();
    const bool on = swCell && *swCell;
    tint(sprite, on ? 1.0f : 0.5f);
    toneFlags = on ? (toneFlags | 0x40) : (toneFlags & ~0x40u);
    toneFlags = selectCell && *selectCell ? (toneFlags | 0x20) : (toneFlags & ~0x20u);
    // Folding hides both switches; without the 0x10 test the next update would bring one of them
    // back onto the folded row.
    if (widgetCount >= 3 && !(toneFlags & 0x10)) {
        const bool linked = (toneFlags & 0x80) != 0;
        showWidget(widgets[1], !linked);
        showWidget(widgets[2], linked);
    }
}

// Widgets come first and the first one to use the input ends the search. The visibility test
// matters because the two switch faces overlap. A folded header skips its widgets, so a double
// click reaches the fold test at whatever x it has.
int CwemFrTone::handleInput(InputState in) {
    if (!(toneFlags & 0x10))
        for (int i = 0; i < widgetCount; ++i)
            if (wemSpriteVisible(widgets[i]->sprite) && widgets[i]->handleInput(in) == 1) return 1;
    if (in.arg == kArgDoubleClick && (in.rec.x < kFoldZone || (toneFlags & 0x10))) {
        // Just records the request; the fold itself happens in toneToggleFold, which also clears
        // this bit.
        toneFlags |= 0x1;
        return 1;
    }
    return 0;
}

void CwemFrTone::drawChildren() {
    if (!(toneFlags & 0x10)) {
        for (CwemSprite* s : extras)
            if (s) wemSpriteDraw(s);
        // Indices 0 to 2 are the buttons, left out when folded; the label at 3 is drawn in both
        // states.
        for (int i = 0; i < 3 && i < widgetCount; ++i) widgets[i]->draw();
    }
    if (widgetCount > 3) widgets[3]->draw();
}

int toneToggleFold(CwemFrTone* h) {
    h->toneFlags ^= 0x10;
    const bool folded = (h->toneFlags & 0x10) != 0;
    CwemSprite* plate = h->sprite;
    // Read before cropX is overwritten below, because the label's position on unfolding is worked
    // out from the old crop. With a crop of 1 it is 51 - 877 / 2 = -387.5, about where build puts
    // it.
    const float cropBefore = plate ? plate->cropX : 1.0f;
    if (plate) {
        plate->cornerMode = 1;
        plate->cropX = h->rowFraction;
        // Folded, a fifth of the height remains: 0.2 * 238 = 47.6.
        plate->cropY = folded ? 0.2f : 1.0f;
    }
    if (h->widgetCount >= 4 && plate) {
        if (folded)
            wemWidgetSetPos(h->widgets[3], 0, 0);
        else
            wemWidgetSetPos(h->widgets[3], 51 - plate->width * cropBefore / 2, -29);
        const bool linked = (h->toneFlags & 0x80) != 0;
        showWidget(h->widgets[0], !folded);
        // Shows only the switch face that the linked bit selects; turning on both would stack
        // them.
        showWidget(h->widgets[linked ? 2 : 1], !folded);
    }
    h->toneFlags &= ~0x1u;
    h->flags |= kFrameRedraw;
    return folded ? 1 : 0;
}

// With changed at 0 the cell and button are updated silently; otherwise the change is sent as
// well.
void toneSetSelect(CwemFrTone* h, int value, int changed) {
    if ((value != 0 && value != 1) || h->widgetCount < 1) return;
    CwemUIObjBase* w = h->widgets[0];
    // Has to be read before writeCell, or lastValue would hold the new value.
    const int before = w->readCell(0);
    w->writeCell(value);
    w->refresh();
    w->changed = changed;
    if (changed) {
        w->lastValue = before;
        w->flags |= kWidgetNotify;
        wemNotifyChange(w->getParamId(), kDefaultCategory, value, w);
        w->flags &= ~kWidgetNotify;
    }
}

void toneSetSwitch(CwemFrTone* h, int value) {
    if ((value != 0 && value != 1) || h->widgetCount < 2) return;
    // Writes through the first face even when the linked one shows. Both are bound to the same
    // cell, so the other face picks the value up at the next refresh.
    CwemUIObjBase* w = h->widgets[1];
    w->lastValue = w->readCell(0);
    w->writeCell(value);
    w->refresh();
    w->flags |= kWidgetNotify;
    wemNotifyChange(w->getParamId(), kDefaultCategory, value, w);
    w->flags &= ~kWidgetNotify;
}

// Keeps the spacing that build uses: from x = -403 the switches land on -373 and the label on
// -387.
void tonePlaceControls(CwemFrTone* h, float x, float y) {
    if (h->widgetCount < 4) return;
    wemWidgetSetPos(h->widgets[0], x, y);
    wemWidgetSetPos(h->widgets[1], x + 30, y);
    wemWidgetSetPos(h->widgets[2], x + 30, y);
    wemWidgetSetPos(h->widgets[3], x + 16, y - 29);
}

void CwemFrToneMini::build() {
    if (!sprite) sprite = takeSprite(0);
    if (!sprite) return;
    sprite->width = 80;
    sprite->height = 500;
    wemSpriteSetTopLeft(sprite, 72, 113);
    for (int i = 0; i < 3; ++i) {
        if (strip[i]) continue;
        strip[i] = takeSprite(kPicStrip);
        if (!strip[i]) continue;
        strip[i]->parent = sprite;
        wemSpriteSetPos(strip[i], 0, kStripY[i]);
    }
    if (!widgets)
        for (int i = 0; i < 3; ++i) {
            auto* label = new CwemUIToneLabel();
            label->create(i);
            if (label->sprite) label->sprite->parent = strip[i];
            addWidget(label);
            wemWidgetSetPos(label, 5, -30);
        }
    // The strip is built hidden, and no method of this class clears that flag.
    flags |= kFrameRedraw | kFrameHidden;
}

void CwemFrToneMini::update() {
    for (int i = 0; i < widgetCount; ++i) widgets[i]->refresh();
}

int CwemFrToneMini::handleInput(InputState in) {
    int used = 0;
    // Unlike the tone header, this offers the input to every label even after one has used it.
    for (int i = 0; i < widgetCount; ++i)
        if (widgets[i]->handleInput(in) == 1) used = 1;
    return used;
}

void CwemFrToneMini::drawChildren() {
    for (CwemSprite* s : strip)
        if (s) wemSpriteDraw(s);
    for (int i = 0; i < widgetCount; ++i) widgets[i]->draw();
}

// Any value but 1 dims the strip. An index outside 0 to 2 is ignored, and tint copes with a strip
// that got no sprite.
void toneMiniSetSwitch(CwemFrToneMini* m, int index, int on) {
    if (index < 0 || index > 2) return;
    tint(m->strip[index], on == 1 ? 1.0f : 0.5f);
}
