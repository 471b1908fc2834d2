/*
 * Turns one elapsed time into the tint, place and visibility of a plate and the six pieces over
 * it. An input pass hands the stored mode and time to the animation, which runs the fade-in and
 * then the steps of that mode; drawing then shows the pieces left visible. No clock is read here,
 * so the owner must store the time before each pass. Most steps write only inside their own time
 * window, and what they wrote stays on the sprites between passes.
 */
#include "splash.h"

#include <math.h>

#include <initializer_list>

namespace {

// Indexes into the pieces, in the order of kSplashPieces.
enum : int { kScrollFast = 0, kScrollSlow = 1, kBand = 2, kLogo = 3, kSubtitle = 4, kFooter = 5 };

void setGrey(CwemSprite* s, float v, float alpha) {
    if (!s) return;
    s->tintR = s->tintG = s->tintB = v;
    s->tintA = alpha;
}

void hide(CwemSprite* s) {
    if (s) s->visible = 0;
}

}  // namespace

void CwemFrSplash::build() {
    sprite = wemSpriteNew(kPicSplashPlate);
    if (!sprite) return;
    wemSpriteSetTopLeft(sprite, 0, 0);
    for (int k = 0; k < kSplashSprites; ++k) {
        if (pieces[k]) continue;
        pieces[k] = wemSpriteNew(kSplashPieces[k].picture);
        if (!pieces[k]) continue;
        pieces[k]->parent = sprite;
        wemSpriteSetPos(pieces[k], kSplashPieces[k].x, kSplashPieces[k].y);
    }
    flags |= kFrameRedraw | kFrameFixedV;
}

// This also puts the mode back to 0, so the title's mode has to be set after it.
void CwemFrSplash::init() {
    elapsed = 0;
    mode = 0;
}

int CwemFrSplash::handleInput(InputState) {
    animate(mode, elapsed);
    return 0;
}

void CwemFrSplash::drawChildren() {
    for (CwemSprite* s : pieces)
        if (s && s->visible == 1 && wemSpriteVisible(s)) wemSpriteDraw(s);
}

void CwemFrSplash::fadeIn(float t) {
    // Leaves the tint alone once the fade is over, so that the fade-out alone decides it from then
    // on.
    if (t >= kSplashFadeInMs) return;
    const float f = fminf(t / kSplashFadeInMs, 1.0f);
    setGrey(sprite, f, 1.0f);
}

void CwemFrSplash::fadeOut(float t, float from) {
    if (t <= from) return;
    const float g = fmaxf(1.0f - (t - from) / kSplashFadeMs, 0.0f);
    setGrey(sprite, g, 1.0f);
}

// After its window the piece keeps its last tint.
void CwemFrSplash::showFrom(int k, float t, float from) {
    // The end is excluded, so the final tint depends on the last pass inside the window: from
    // 1500, a pass at 2985 leaves 0.99.
    if (t < from || t >= from + kSplashFadeMs || !pieces[k]) return;
    const float h = fminf((t - from) / kSplashFadeMs, 1.0f);
    setGrey(pieces[k], h, h);
    pieces[k]->visible = 1;
}

void CwemFrSplash::hideWhileBefore(float t, float until) {
    if (t >= until) return;
    hide(pieces[kLogo]);
    hide(pieces[kSubtitle]);
    hide(pieces[kFooter]);
}

void CwemFrSplash::animate(int runMode, uint64_t elapsedMs) {
    if (!sprite) return;
    const float t = (float)elapsedMs;
    fadeIn(t);
    switch (runMode) {
    case 0: fadeOut(t, 3500); break;
    case 1:
        hideWhileBefore(t, 1500);
        for (int k : {kLogo, kSubtitle, kFooter}) showFrom(k, t, 1500);
        fadeOut(t, 4500);
        break;
    case 2:
        hideWhileBefore(t, 2500);
        if (t < 2500 && pieces[kBand])
            pieces[kBand]->y = 220 - 150 * sinf(t * kSplashQuarterTurn / 2500);
        for (int k : {kLogo, kSubtitle, kFooter}) showFrom(k, t, 2500);
        fadeOut(t, 5500);
        break;
    case 3:
        hideWhileBefore(t, 1500);
        showFrom(kLogo, t, 1500);
        showFrom(kSubtitle, t, 2500);
        showFrom(kFooter, t, 3000);
        if (t > 1500 && t < 4000 && pieces[kLogo])
            pieces[kLogo]->y = 70 * sinf((t - 1500) * kSplashQuarterTurn / 2500) - 140;
        fadeOut(t, 6500);
        // The two scrolling pictures climb for the whole run, at different speeds.
        if (elapsedMs > 0) {
            if (pieces[kScrollSlow]) pieces[kScrollSlow]->y = 150 - t * 500 / 6000;
            if (pieces[kScrollFast]) pieces[kScrollFast]->y = 100 - t * 1100 / 6000;
        }
        break;
    default: break;
    }
}
