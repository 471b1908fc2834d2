/*
 * Keeps a screen's live input record and passes events to the widgets that have captured them.
 * foldEvent turns a raw event into an InputState, wemObjCapture gives a widget one of the slots,
 * and wemObjDispatch offers the event to the widgets in the slots and then acts on the redraw and
 * release flags they raised. The slots belong to whichever manager wemCurObjMng points to, so it
 * has to be set first.
 */
#include "wem_screen.h"

#include "wem_frame.h"
#include "wem_widget.h"

CwemObjectMng* wemCurObjMng = nullptr;

void CwemUI::setViewport() { wemSetViewport(height, 1, 0, 0, (float)width, (float)height); }

InputState CwemUI::foldEvent(int id, int arg, int ch) {
    input.prevX = input.x;
    input.prevY = input.y;
    if (id == kEvPointerX) input.x = (float)arg;
    if (id == kEvPointerY) input.y = (float)arg;
    if (id == kEvLeftButton) {
        // The press point is set when the button goes down, not by a double-click that arrives
        // while it is already held.
        if ((arg == kArgPress || arg == kArgDoubleClick) && !input.buttonHeld) {
            input.pressX = input.x;
            input.pressY = input.y;
        }
        input.buttonHeld = arg != kArgRelease;
    }
    if (wemIsControlKey(id)) input.controlHeld = arg != 0;
    if (id == kEvShift1 || id == kEvShift2) input.shiftHeld = arg != 0;
    input.width = width;
    input.height = height;
    InputState in;
    in.id = id & 0xFFFF;
    in.arg = arg & 0xFFFF;
    in.ch = ch & 0xFF;
    in.rec = input;
    return in;
}

int wemObjCapture(CwemUIObjBase* w) {
    CwemObjectMng* m = wemCurObjMng;
    // A widget already captured is left alone, so handlers may ask again on each event. With the
    // slots full the request is dropped and the flag stays clear.
    if (!m || !w || (w->flags & kWidgetCaptured)) return 0;
    for (int i = 0; i < kObjSlots; ++i) {
        if (m->slots[i]) continue;
        m->slots[i] = w;
        w->flags |= kWidgetCaptured;
        if (int32_t* c = w->getCell()) w->lastValue = *c;
        if (m->screen) m->screen->onWidgetCaptured(w);
        ++m->count;
        return 0;
    }
    return 0;
}

int wemObjDispatch(InputState in) {
    CwemObjectMng* m = wemCurObjMng;
    if (!m || m->count == 0) return 0;
    const int id = in.id;
    if (!(id == 1 || id == 2 || id == 4 || id == 5 || id >= 48)) return 0;
    int redraw = 0;
    for (int i = 0; i < kObjSlots; ++i) {
        CwemUIObjBase* w = m->slots[i];
        if (!w) continue;
        CwemFrame* owner = w->owner;
        // A widget that returns 0 keeps its raised flags, which are acted on the next time it uses
        // an event.
        if (w->handleInput(in) == 0) continue;
        if (w->flags & kWidgetRedraw) {
            w->flags &= ~kWidgetRedraw;
            if (owner) {
                owner->flags |= kFrameRedraw;
                if (m->screen) m->screen->onWidgetRedraw(w);
                redraw = 1;
            }
        }
        if (w->flags & kWidgetReleased) {
            // The screen is told while the widget still carries its flags and its slot.
            if (m->screen) m->screen->onWidgetReleased(w);
            w->flags &= ~(kWidgetReleased | kWidgetCaptured);
            m->slots[i] = nullptr;
            --m->count;
        }
    }
    return redraw;
}

void wemObjClear() {
    CwemObjectMng* m = wemCurObjMng;
    if (!m) return;
    for (CwemUIObjBase*& w : m->slots) {
        if (w) w->flags &= ~(kWidgetReleased | kWidgetCaptured);
        w = nullptr;
    }
    m->count = 0;
}

// The struct holds references, so new pools land in the screen's own pointers; existing ones are
// kept with their sizes.
int wemPoolsOpen(WemScreenPools pools, CwemUI* screen, unsigned textures, unsigned spriteCount) {
    if (!pools.tex) {
        pools.tex = new CwemTexMng();
        pools.tex->create(textures);
    }
    if (!pools.sprites) {
        pools.sprites = new CwemSpriteMng();
        pools.sprites->create(spriteCount);
    }
    if (!pools.objects) {
        pools.objects = new CwemObjectMng();
        pools.objects->screen = screen;
    }
    return pools.tex->created && pools.sprites->created ? 1 : 0;
}

void wemPoolsRelease(WemScreenPools pools) {
    delete pools.objects;
    delete pools.sprites;
    delete pools.tex;
    pools.objects = nullptr;
    pools.sprites = nullptr;
    pools.tex = nullptr;
}
