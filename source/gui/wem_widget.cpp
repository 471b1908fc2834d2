/*
 * Supplies the default behaviour of widgets, the route by which a change leaves the interface, and
 * shared drawing helpers. wemNotifyChange sends a change either to a command queue or, with a
 * category from wemParamCategory, to the outgoing parameter queue. The base class works without a
 * sprite: it then draws nothing and cannot be hit. The drawing helpers work through the osGDI
 * calls and leave the state they set in place for what is drawn next, apart from the matrix that
 * wemDrawPolyline restores.
 */
#include "wem_widget.h"

#include "os_draw.h"
#include "param_model.h"
#include "queues.h"
#include "wem_frame.h"

#include <stdio.h>
#include <string.h>

CwemUIObjBase::~CwemUIObjBase() { sprite = nullptr; }
void CwemUIObjBase::createFromTextures(const int*, int) {}
void CwemUIObjBase::createFromTexture(CwemTexObj*) {}
void CwemUIObjBase::createDefault() {}
void CwemUIObjBase::releaseParts() { sprite = nullptr; }
int CwemUIObjBase::handleInput(InputState) { return 0; }
void CwemUIObjBase::draw() {
    if (sprite && sprite->visible == 1 && wemSpriteVisible(sprite)) wemSpriteDraw(sprite);
}
void CwemUIObjBase::refresh() {}
void CwemUIObjBase::setParamId(int id) { paramId = id; }
int CwemUIObjBase::getParamId() { return paramId; }
void CwemUIObjBase::bindCell(int32_t* c) { cell = c; }
int32_t* CwemUIObjBase::getCell() { return cell; }
int CwemUIObjBase::getValue() { return 0; }
void CwemUIObjBase::setValue(int) {}
int CwemUIObjBase::hitTest(float x, float y) { return sprite ? wemSpriteHitTest(sprite, x, y) : 0; }
void CwemUIObjBase::setSize(float width, float height) {
    if (!sprite) return;
    sprite->width = width;
    sprite->height = height;
}
// Reports the cropped size, ignoring scale: a width of 40 with cropX 0.5 gives 20. Without a
// sprite the outputs are left untouched, so the caller should preset them.
void CwemUIObjBase::getSize(float* width, float* height) {
    if (!sprite) return;
    *width = sprite->cropX * sprite->width;
    *height = sprite->cropY * sprite->height;
}

namespace {

struct EffectCategory {
    int from, to, category;
};
// Both ends of a range are included, so parameter 452 falls in 451 to 454 and gets 114. No two
// ranges overlap, so their order does not matter.
constexpr EffectCategory kEffectCategories[] = {
    {309, 309, 114}, {451, 454, 114}, {343, 343, 115}, {455, 458, 115},
    {254, 254, 116}, {365, 365, 116}, {368, 368, 116}, {459, 462, 116},
    {387, 387, 117}, {463, 466, 117}, {255, 255, 562},
};

}  // namespace

int wemParamCategory(const CwemUIObjBase* w) {
    const int frame = w->owner ? w->owner->kind : -1;
    if (frame >= 16 && frame <= 19) return 107;
    if (frame >= 20 && frame <= 23) return 108;
    if (frame >= 24 && frame <= 27) return 109;
    if (frame == kEffectFrameKind)
        for (const EffectCategory& e : kEffectCategories)
            if (w->paramId >= e.from && w->paramId <= e.to) return e.category;
    return kDefaultCategory;
}

// Without the notify flag, changed stays as it was. A command widget with id 0 sends nothing but
// still counts as handled, and with id -1 it is treated as a parameter widget.
void wemNotifyChange(int paramId, int defaultCategory, int value, CwemUIObjBase* w) {
    if (!(w->flags & kWidgetNotify)) return;
    if ((w->flags & kWidgetCommand) && w->commandId != -1) {
        if (w->commandId != 0)
            wemQuePush((w->flags & kWidgetWaveQueue) ? waveCommandQueue : commandQueue,
                       w->commandId, value, w->lastValue);
        w->changed = 0;
        return;
    }
    if (paramId != 0) {
        int category = wemParamCategory(w);
        // The lookup's default means that no special category applies, so the caller's choice
        // wins. A resulting category of 0 sends nothing.
        if (category == kDefaultCategory) category = defaultCategory;
        if (category != 0 && outgoingParamQueue)
            midiQPush(outgoingParamQueue, category, paramId, value, w->lastValue, 1, 0);
    }
    w->changed = 0;
}

void wemWidgetSetPos(CwemUIObjBase* w, float x, float y) {
    if (w->sprite) wemSpriteSetPos(w->sprite, x, y);
}

// The buffer must hold 64 bytes, since all of them are cleared first.
void wemFormatInt(char* buffer, int value) {
    memset(buffer, 0, 64);
    snprintf(buffer, 64, "%d", value);
}

void wemDrawPolyline(const WemPoint* points, int count) {
    osGDIMatrixMode(5888);
    osGDIPushMatrix();
    osGDIBindTexture(nullptr);
    osGDIColor4f(kThemeR, kThemeG, kThemeB, 1.0f);
    osGDIBegin(3);
    for (int i = 0; i < count; ++i) osGDIVertex2f((float)(int)points[i].x, (float)(int)points[i].y);
    osGDIEndPrim();
    osGDIPopMatrix();
}

void wemSetDrawState() {
    osGDIDisable(3008);
    osGDIDisable(2848);
    osGDIDisable(2896);
    osGDIDisable(2929);
    osGDIEnable(3553);
    osGDIEnable(3042);
    osGDIEnable(3089);
}

void wemSetViewport(int windowHeight, int clear, float x, float y, float width, float height) {
    // The viewport counts y from the bottom edge while callers count from the top: in a window 837
    // high, y 100 and height 200 give 837 - 100 - 200 = 537.
    osGDIViewport((int)x, (int)(windowHeight - y - height), (int)width, (int)height);
    if (clear == 1) {
        osGDIClearColor(0, 0, 0, 1);
        osGDIClear();
    }
    osGDIMatrixMode(5889);
    osGDILoadIdentity();
    // Passing y + height as the bottom makes y grow downwards and keeps window coordinates valid
    // inside a partial viewport.
    osGDIOrtho(x, x + width, y + height, y, -1, 1);
}

void wemParamRange(int id, int* minimum, int* maximum) {
    int32_t lo, hi;
    if (paramRangeGet(id, &lo, &hi) == 0) {
        *minimum = lo;
        *maximum = hi;
    } else {
        *minimum = 0;
        *maximum = 127;
    }
}
