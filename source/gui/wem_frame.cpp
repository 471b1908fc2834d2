/*
 * Runs one panel of a screen: it works out the visible part of the plate, passes input to the
 * derived class and repaints when marked. place() must come before draw(), which uses the clip
 * rectangle it leaves behind. Input answered with 1 sets the redraw flag, and the next draw() of a
 * shown panel consumes it. The panel owns its widgets and frees them in release(), while the
 * sprite and input record are merely pointed to.
 */
#include "wem_frame.h"

#include "os_draw.h"
#include "mem.h"
#include "wem_widget.h"

#include <string.h>

CwemFrame::~CwemFrame() {
    // The base's own release: a derived class is already gone here.
    CwemFrame::release();
}

// Null entries are harmless to delete. On a live object init() is the derived class's version; it
// must clear these pointers too, or the destructor would free them again.
void CwemFrame::release() {
    for (int i = 0; i < widgetCount; ++i) delete widgets[i];
    if (widgets) memFree(widgets);
    if (buffer) memFree(buffer);
    init();
}

void CwemFrame::turnKnobsToCells() {
    for (int i = 0; i < widgetCount; ++i) {
        CwemUIObjBase* w = widgets[i];
        if (w && w->kind == kWidgetKnob && w->getCell()) w->setValue(*w->getCell());
    }
}

void CwemFrame::refreshWidgets() {
    turnKnobsToCells();
    for (int i = 0; i < widgetCount; ++i)
        if (widgets[i]) widgets[i]->refresh();
}

// Frees nothing, so calling it on a panel that still has widgets would lose them.
void CwemFrame::init() {
    sprite = nullptr;
    screenInput = nullptr;
    flags = 0;
    clipX = clipY = clipW = clipH = 0.0f;
    widgets = nullptr;
    widgetCount = 0;
    buffer = nullptr;
    kind = -1;
}

// The array is reallocated one longer on each call. When that fails the widget is deleted, so the
// caller must not use w afterwards without knowing it was added. w must not be null.
void CwemFrame::addWidget(CwemUIObjBase* w) {
    auto** grown = static_cast<CwemUIObjBase**>(
        memCalloc(sizeof(CwemUIObjBase*) * (size_t)(widgetCount + 1), "frWidgets"));
    if (!grown) {
        delete w;
        return;
    }
    if (widgets) {
        memcpy(grown, widgets, sizeof(CwemUIObjBase*) * (size_t)widgetCount);
        memFree(widgets);
    }
    grown[widgetCount++] = w;
    widgets = grown;
    w->owner = this;
}

// The argument is ignored; the size and scroll come from screenInput. Returning early leaves the
// previous clip rectangle in place.
void CwemFrame::place(const WemInputRecord&) {
    if (!sprite || !screenInput) return;
    const float sx = (flags & kFrameFixedH) ? 0.0f : (float)screenInput->scrollX;
    const float sy = (flags & kFrameFixedV) ? 0.0f : (float)screenInput->scrollY;
    const float W = (float)screenInput->width, H = (float)screenInput->height;
    const float w = sprite->cropX * sprite->width, h = sprite->cropY * sprite->height;
    const WemPoint a = wemSpriteAbsPos(sprite);
    const float x = a.x - w / 2 + sx, y = a.y - h / 2 + sy;
    clipW = w;
    clipH = h;
    clipX = x;
    clipY = y;
    // A plate 300 wide centred at 100 starts at -50, so 250 remain visible, and clipX becomes 0
    // below.
    if (x < 0) clipW = w + x;
    if (y < 0) clipH = h + y;
    if (x > W - w) clipW = W - x;
    if (y > H - h) clipH = H - y;
    if (clipW < 0) clipW = 0;
    if (clipH < 0) clipH = 0;
    if (clipX < 0) clipX = 0;
    if (clipY < 0) clipY = 0;
    // A plate wider than the window can pass both edge tests: with x = -5, w = 1020 and W = 1011
    // the second gives 1016, cut to 1011 here.
    if (clipW > W) clipW = W;
    if (clipH > H) clipH = H;
    // Scrolling panels must not paint over the top band: clipY 50 with height 100 becomes 112 with
    // height 38.
    if (!(flags & kFrameFixedV) && clipY < kTopBand) {
        int d = (int)kTopBand - (int)clipY;
        if (d > (int)kTopBand) d = (int)kTopBand;
        clipY += (float)d;
        clipH -= (float)d;
        if (clipH < 0) clipH = 0;
    }
}

int CwemFrame::offerInput(InputState in) {
    if ((flags & kFrameHidden) || !wemSpriteHitTest(sprite, in.rec.x, in.rec.y)) return 0;
    const int r = handleInput(in);
    if (r == 1) flags |= kFrameRedraw;
    return r;
}

void CwemFrame::draw() {
    if ((flags & kFrameHidden) || !(flags & kFrameRedraw)) return;
    if (clipW != 0.0f && clipH != 0.0f && screenInput) {
        const int clear = (flags & kFrameKeepBackground) ? 0 : 1;
        const int H = screenInput->height;
        // The same scroll rule as in place(); if the two differed, the contents would slide
        // against their clip rectangle.
        const float sx = (flags & kFrameFixedH) ? 0.0f : (float)screenInput->scrollX;
        const float sy = (flags & kFrameFixedV) ? 0.0f : (float)screenInput->scrollY;
        // The extra area is set first so that the panel's own viewport is the one in force for
        // drawing.
        if (kind == kEffectFrameKind)
            wemSetViewport(H, clear, (float)screenInput->scrollX + 800, 112, 150, 80);
        wemSetViewport(H, clear, clipX, clipY, clipW, clipH);
        float m[16];
        osMatrixIdentity(m);
        m[12] = sx;
        m[13] = sy;
        osGDIMatrixMode(5888);
        osGDILoadMatrixf(m);
        osGDIClearColor(0, 0, 0, 1);
        if (!(flags & kFrameNoPlate)) wemSpriteDraw(sprite);
        drawChildren();
    }
    // Cleared even when the clip was empty, so a panel scrolled out of view needs a new mark to be
    // painted later.
    if (!(flags & kFrameKeepRedrawing)) flags &= ~kFrameRedraw;
}

// With duplicate ids the widget added first wins.
CwemUIObjBase* CwemFrame::findObjByParam(int paramId) {
    for (int i = 0; i < widgetCount; ++i)
        if (widgets[i] && widgets[i]->getParamId() == paramId) return widgets[i];
    return nullptr;
}

// Neither scrolled nor clipped, unlike the rectangle from place().
WemRect CwemFrame::getRect() const {
    if (!sprite) return WemRect{0, 0, 0, 0};
    const WemPoint a = wemSpriteAbsPos(sprite);
    const float w = sprite->cropX * sprite->width, h = sprite->cropY * sprite->height;
    return WemRect{a.x - w / 2, a.y - h / 2, w, h};
}
