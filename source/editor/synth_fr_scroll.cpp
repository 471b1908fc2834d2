// Scroll bars.
#include "synth_fr_scroll.h"

#include "wem_button.h"
#include "wem_label.h"
#include "wem_slider.h"
#include "wem_widget.h"

namespace {

// Both the length of an arrow button and the thickness of the whole bar.
const float kArrow = 10.0f;
const int kStepPixels = 10;
// Track and thumb, lower or right arrow, upper or left arrow; vertical then horizontal.
constexpr int kThumbPictures[2][2] = {{146, 152}, {149, 155}};
constexpr int kLowArrow[2][2] = {{159, 160}, {163, 164}};
constexpr int kHighArrow[2][2] = {{157, 158}, {161, 162}};

// Drops the fraction, so that a travel of 36.7 has 36 as its highest whole value.
int truncated(float v) { return (int)v; }

// Keeps the thumb's value in its range, with its sprite where the value puts it.
void setThumb(CwemUISlider2* t, int v) {
    const int top = truncated(t->maximum), bottom = truncated(t->minimum);
    // The lower limit is tested last and so wins: when the content is shorter than the bar,
    // maximum is negative and the value still ends at 0.
    if (v > top) v = top;
    if (v < bottom) v = bottom;
    t->setValue(v);
    t->refresh();
}

CwemUIButton* arrow(const int* faces, CwemFrame* owner) {
    auto* b = new CwemUIButton();
    b->createFromTextures(faces, 2);
    b->setSize(kArrow, kArrow);
    if (b->sprite) {
        b->sprite->parent = owner->sprite;
        b->sprite->width = kArrow;
        b->sprite->height = kArrow;
    }
    owner->addWidget(b);
    return b;
}

void layout(CwemFrScrollbar* b) {
    CwemUISlider2* t = b->thumb();
    if (!b->sprite || !t) return;
    const float T = b->contentLength, V = b->shownLength;
    const float x = (float)b->barX, y = (float)b->barY;
    // The arrows take 10 at each end and the thumb gets the shown share of what is left. With 400
    // of content and 200 shown, c is 180, L is 200 * 180 / 400 = 90 and the travel is 90. Without
    // content the thumb fills the track, which also avoids dividing by zero.
    const float c = V - 2 * kArrow;
    const float L = T > 0 ? V * c / T : c;
    const bool v = b->orientation == 0;
    if (v) {
        wemSpriteSetPos(b->sprite, x + 5, y + kArrow + c / 2);
        b->sprite->width = kArrow;
        b->sprite->height = V;
        t->setSize(kArrow, c);
        if (t->thumb) t->thumb->width = kArrow, t->thumb->height = L;
    } else {
        wemSpriteSetPos(b->sprite, x + kArrow + c / 2, y + 5);
        b->sprite->width = V;
        b->sprite->height = kArrow;
        t->setSize(c, kArrow);
        if (t->thumb) t->thumb->width = L, t->thumb->height = kArrow;
    }
    t->minimum = 0;
    t->maximum = c - L;
    // Value 0 puts the thumb at the lower or right end of its travel.
    t->centre = t->maximum / 2;
    if (b->widgetCount >= 4) {
        // Places are relative to the bar's centre: with c at 180 an arrow's centre is 95 away, so
        // it covers 90 to 100, the last 10 of a bar 200 long.
        wemWidgetSetPos(b->widgets[2], v ? 0 : c / 2 + 5, v ? c / 2 + 5 : 0);
        wemWidgetSetPos(b->widgets[3], v ? 0 : -c / 2 - 5, v ? -c / 2 - 5 : 0);
    }
    b->flags |= kFrameFixedV | kFrameFixedH;
}

}  // namespace

void CwemFrScrollbar::init() {
    orientation = 0;
    contentLength = shownLength = 100.0f;
    barX = barY = 0;
}

CwemUISlider2* CwemFrScrollbar::thumb() const {
    // The cast holds because build adds the slider before the other widgets.
    return widgetCount > 0 ? static_cast<CwemUISlider2*>(widgets[0]) : nullptr;
}

void CwemFrScrollbar::build() {
    if (!sprite) {
        const int at = wemSpriteAlloc(wemTexture(0));
        // With no sprite to be had the bar stays without widgets, and the functions that need the
        // thumb find null and do nothing.
        if (at < 0) return;
        sprite = &wemCurSpriteMng->pool[at];
        sprite->visible = 1;
    }
    const int o = orientation == 1 ? 1 : 0;
    if (!widgets) {
        auto* t = new CwemUISlider2();
        t->createFromTextures(kThumbPictures[o]);
        t->unitsPerPixel = 1.0f;
        t->hideTrack = 0;
        t->horizontal = o;
        if (t->sprite) t->sprite->parent = sprite;
        addWidget(t);
        auto* plate = new CwemUIBg();
        plate->createDefault();
        if (plate->sprite) plate->sprite->parent = sprite;
        // The order of adding matters: layout and handleInput know the arrows as widgets 2 and 3,
        // and thumb() takes widget 0.
        addWidget(plate);
        arrow(kLowArrow[o], this);
        arrow(kHighArrow[o], this);
        for (int i = 0; i < widgetCount; ++i) widgets[i]->setParamId(0);
        t->minimum = 0;
        t->maximum = 0;
        t->centre = 0;
    }
    // Done on each build, so a bar built again takes its present lengths and position.
    layout(this);
    flags |= kFrameHidden;
}

void CwemFrScrollbar::update() {
    for (int i = 0; i < widgetCount; ++i) widgets[i]->refresh();
}

int CwemFrScrollbar::handleInput(InputState in) {
    int used = 0;
    int low = 0, high = 0;
    for (int i = 0; i < widgetCount; ++i) {
        if (widgets[i]->handleInput(in) != 1) continue;
        used = 1;
        if (i == 2) low = 1;
        if (i == 3) high = 1;
    }
    if (CwemUISlider2* t = thumb()) {
        // The arrows act after the loop, once each widget has seen the record. The low arrow
        // lowers the value, which moves the thumb down or to the right.
        if (low) setThumb(t, t->getValue() - kStepPixels);
        if (high) setThumb(t, t->getValue() + kStepPixels);
    }
    return used;
}

void CwemFrScrollbar::drawChildren() {
    for (int i = 0; i < widgetCount; ++i) widgets[i]->draw();
}

void scrollPlace(CwemFrScrollbar* b, int contentLength, int shownLength, int x, int y) {
    b->contentLength = (float)contentLength;
    b->shownLength = (float)shownLength;
    b->barX = x;
    b->barY = y;
    layout(b);
    if (CwemUISlider2* t = b->thumb()) {
        // The value is kept in pixels, not as a share, and cut to the new travel. If the content
        // shrinks from 400 to 250 with 200 shown, the travel falls from 90 to 36 and a thumb at 90
        // goes to 36.
        setThumb(t, t->getValue());
        t->flags |= kWidgetRedraw;
    }
}

float scrollFraction(CwemFrScrollbar* b) {
    CwemUISlider2* t = b->thumb();
    const int top = t ? truncated(t->maximum) : 0;
    // No travel means nothing to scroll, and the division below would be by zero.
    if (top == 0) return 0.0f;
    // Dividing by the truncated travel lets the highest whole value give exactly 1. The result is
    // 0 with the thumb at the lower or right end and 1 at the other.
    const float f = (float)t->getValue() / (float)top;
    return f < 0 ? 0.0f : f > 1 ? 1.0f : f;
}

void scrollStep(CwemFrScrollbar* b, int delta) {
    // A positive delta moves the thumb up or to the left; setThumb stops it at the ends.
    if (CwemUISlider2* t = b->thumb()) setThumb(t, t->getValue() + delta);
}
