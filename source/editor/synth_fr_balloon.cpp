/*
 * Shows one floating balloon with the name and value of a given control. build() makes the frame's
 * single balloon widget and leaves it hidden, so it must run before showBalloonFor() can display
 * anything. showBalloonFor() picks an anchor and a text by the control's kind, writes them into
 * the widget, then moves the frame to the anchor. Buttons, radios and group buttons get their text
 * from balloonValueText(), while sliders, knobs and spins lend the text of their own edit field.
 */
#include "synth_fr_balloon.h"

#include "app_state.h"
#include "param_model.h"
#include "wem_button.h"
#include "wem_label.h"
#include "wem_slider.h"

#include <stdio.h>
#include <string.h>

namespace {

struct ValueNames {
    int id;
    int count;
    const char* names[7];
};
// Each value indexes names directly, so count must match the filled entries: a listed id with a
// value outside 0 to count - 1 gives empty text and never falls back to ON/OFF.
constexpr ValueNames kValueNames[] = {
    {252, 3, {"OFF", "SYNC", "RING"}},
    {263, 7, {"@02", "@03", "@05", "@00", "@01", "NOISE", "SUPER SAW"}},
    {272, 5, {"LPF", "HPF", "BPF", "PKG", "BYPASS"}},
    {273, 2, {"-12dB/oct", "-24dB/oct"}},
    {290, 6, {"@00", "@01", "@02", "@03", "@04", "RND"}},
    {300, 6, {"@00", "@01", "@02", "@03", "@04", "RND"}},
};
const int kOctaveShift = 243;

void copyText(char* out, const char* text) { snprintf(out, kBalloonTextSize, "%s", text); }

}  // namespace

void balloonValueText(CwemUIObjBase* w, char* out) {
    memset(out, 0, kBalloonTextSize);
    if (!w) return;
    const int id = w->getParamId(), v = w->getValue();
    if (id == kOctaveShift) {
        // The stored value is centred on zero and shown 64 higher: -3 becomes "61" and 0 becomes
        // "64".
        snprintf(out, kBalloonTextSize, "%lld", (long long)v + 64);
        return;
    }
    for (const ValueNames& n : kValueNames) {
        if (n.id != id) continue;
        if (v >= 0 && v < n.count) copyText(out, n.names[v]);
        return;
    }
    copyText(out, v != 0 ? "ON" : "OFF");
}

// Five characters still get 18, so "NOISE" is drawn larger than the four of "RING" (15); "BYPASS"
// with six drops to 10.
int balloonTextSize(const char* text) {
    const size_t n = strlen(text);
    if (n == 4) return 15;
    if (n > 5) return 10;
    return 18;
}

CwemUIBalloon* CwemFrBalloon::balloon() const {
    return widgetCount > 0 ? static_cast<CwemUIBalloon*>(widgets[0]) : nullptr;
}

void CwemFrBalloon::init() {
    balloonValue = 0;
    balloonTarget = nullptr;
}

void CwemFrBalloon::build() {
    if (!sprite) sprite = wemSpriteNew(-1);
    if (!sprite) return;
    sprite->width = 250;
    sprite->height = 250;
    wemSpriteSetPos(sprite, 0, 0);
    if (widgetCount == 0) {
        auto* b = new CwemUIBalloon();
        b->createDefault();
        b->setParamId(0);
        if (b->sprite) {
            b->sprite->parent = sprite;
            wemSpriteSetPos(b->sprite, 0, 0);
        }
        addWidget(b);
    }
    // The widget is bound to a member of this frame, so the frame must stay at its address while
    // the widget uses the cell.
    if (CwemUIBalloon* b = balloon()) b->bindCell(&balloonValue);
    flags |= kFrameHidden | kFrameKeepBackground;
}

void CwemFrBalloon::update() {
    for (int i = 0; i < widgetCount; ++i) widgets[i]->refresh();
}

void CwemFrBalloon::drawChildren() {
    for (int i = 0; i < widgetCount; ++i) widgets[i]->draw();
}

void CwemFrBalloon::showBalloonFor(CwemUIObjBase* w, InputState in) {
    if (!w) return;
    balloonTarget = w;
    // The target is stored before this test, so it follows the edited control even while the
    // option is off.
    if (!(appFlags & kViewBalloons)) {
        flags |= kFrameHidden;
        return;
    }
    flags &= ~kFrameHidden;
    flags |= kFrameRedraw;
    WemPoint anchor = {0, 0};
    const int id = w->getParamId();
    char text[kBalloonTextSize] = "";
    // Slider, spin and group button set 18 themselves; knob, button and radio leave -1.
    int size = -1;  // by the text's length
    auto centre = [](const CwemSprite* s) { return s ? wemSpriteAbsPos(s) : WemPoint{0, 0}; };
    // The kind tells the family; the class is checked, as a foreign widget may share a kind
    // (the scroll thumb is a slider too).
    switch (w->kind) {
    case kWidgetSlider:
        if (auto* s = dynamic_cast<CwemUISlider*>(w)) {
            anchor = centre(s->thumb);
            balloonValue = s->displayValue();
            if (s->edit) copyText(text, s->edit->text);
        } else {
            anchor = centre(w->sprite);
            balloonValue = w->getValue();
            snprintf(text, sizeof text, "%d", balloonValue);
        }
        size = 18;
        break;
    case kWidgetKnob: {
        auto* k = dynamic_cast<CwemUIVolume*>(w);
        if (!k) return;
        anchor = centre(k->sprite);
        balloonValue = k->displayValue();
        if (k->edit) copyText(text, k->edit->text);
        break;
    }
    case kWidgetButton:
    case kWidgetRadio:
        anchor = centre(w->sprite);
        balloonValueText(w, text);
        break;
    case kWidgetSpin: {
        auto* s = dynamic_cast<CwemUISpin*>(w);
        if (!s) return;
        anchor = centre(s->sprite);
        if (s->edit) copyText(text, s->edit->text);
        size = 18;
        break;
    }
    case kWidgetGroup: {
        auto* g = dynamic_cast<CwemUIGroupButton*>(w);
        if (!g) return;
        const int v = g->getValue();
        // Value 0 stands for the last button and others count from 1: with three buttons 0 gives
        // index 2 and 2 gives index 1. Value 7 gives 6, fails the range test and leaves the anchor
        // at the origin.
        const int i = v == 0 ? g->count - 1 : v - 1;
        if (i >= 0 && i < g->count && i < 3 && g->buttons[i]) anchor = centre(g->buttons[i]);
        balloonValueText(w, text);
        size = 18;
        break;
    }
    default: return;
    }
    CwemUIBalloon* b = balloon();
    if (!b) return;
    if (b->valueEdit) {
        b->valueEdit->setText(text);
        if (size < 0) size = balloonTextSize(text);
        if (CwemFont* f = b->valueEdit->font) {
            f->glyphWidth = f->glyphHeight = f->size = size;
            f->advance = (int)(f->advanceFactor * (float)size);
        }
    }
    // An id outside the table, or one without a name, keeps the title of the previous control.
    if (id >= 0 && id < kParamNameCount && ParamNameTable[id]) b->setText(ParamNameTable[id]);
    if (sprite) wemSpriteSetPos(sprite, anchor.x, anchor.y);
    const WemRect r = getRect();
    b->place(in.rec, r.left, r.top, r.width, r.height);
    place(in.rec);
}
