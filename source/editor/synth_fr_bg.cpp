// The background frame.
#include "synth_fr_bg.h"

namespace {
const int kPicBackground = 171;
}

void CwemFrBG::build() {
    if (!sprite) {
        const int at = wemSpriteAlloc(wemTexture(kPicBackground));
        // On a negative index sprite stays null, so nothing is positioned and a later build() can
        // try again.
        if (at < 0) return;
        sprite = &wemCurSpriteMng->pool[at];
        sprite->visible = 1;
    }
    wemSpriteSetTopLeft(sprite, 0, 834);
    flags |= kFrameRedraw;
}
