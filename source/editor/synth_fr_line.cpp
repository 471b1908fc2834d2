// Cords.
#include "synth_fr_line.h"

#include "synth_fr_header.h"

#include "wem_widget.h"

#include <math.h>

namespace {

// Below this height a cord turns along it; from it on, along its own row.
const float kTurnY = 322;

// count tells how many of the eight places are used; the straight middle cord below needs only
// five.
struct Cord {
    int count;
    WemPoint points[8];
};
// The three cords start 90 apart, at y 177, 267 and 357, and share one path from (975, 267) on.
// Corners are cut by 4 units.
constexpr Cord kEffectCords[kCords] = {
    {8,
     {{152, 177},
      {161, 177},
      {165, 181},
      {165, 263},
      {169, 267},
      {975, 267},
      {979, 263},
      {979, 217}}},
    {5, {{152, 267}, {165, 267}, {975, 267}, {979, 263}, {979, 217}}},
    {8,
     {{152, 357},
      {161, 357},
      {165, 353},
      {165, 271},
      {169, 267},
      {975, 267},
      {979, 263},
      {979, 217}}},
};

// Copies count points without checking them against kCordPoints, so callers must stay within it.
// The redraw flag is left to the caller.
void setCord(CwemFrLine* l, int i, const WemPoint* points, int count) {
    l->cordCounts[i] = count;
    for (int k = 0; k < count; ++k) l->cordPoints[i][k] = points[k];
}

}  // namespace

void CwemFrLine::init() {
    for (int& c : cordCounts) c = 0;
}

void CwemFrLine::build() {
    // A sprite from an earlier build is used again, so the pool gives up no second slot.
    if (!sprite) {
        const int at = wemSpriteAlloc(nullptr);
        if (at >= 0) {
            sprite = &wemCurSpriteMng->pool[at];
            sprite->visible = 1;
        }
    }
    if (sprite) {
        sprite->width = 939;
        sprite->height = 898;
        wemSpriteSetTopLeft(sprite, 72, 113);
    }
    // Only the cords are drawn: the sprite without picture just gives the frame its area.
    flags |= kFrameRedraw | kFrameKeepBackground | kFrameNoPlate;
}

void CwemFrLine::drawChildren() {
    for (int i = 0; i < kCords; ++i) {
        const int n = cordCounts[i];
        // A count of 0 is how layoutToneCords() leaves out a cord; a strip needs at least two
        // points.
        if (n < 2 || n > kCordPoints) continue;
        WemPoint whole[kCordPoints];
        for (int k = 0; k < n; ++k)
            whole[k] = {truncf(cordPoints[i][k].x), truncf(cordPoints[i][k].y)};
        wemDrawPolyline(whole, n);
    }
}

void layoutToneCords(CwemFrLine* l, CwemFrTone* h1, CwemFrTone* h2, CwemFrTone* h3) {
    CwemFrTone* headers[kCords] = {h1, h2, h3};
    for (int i = 0; i < kCords; ++i) {
        l->cordCounts[i] = 0;
        CwemFrTone* h = headers[i];
        if (!h || !h->sprite) continue;
        const WemPoint c = wemSpriteAbsPos(h->sprite);
        // The position is the sprite's centre, so a cropX of 1 puts the cord's start on the right
        // edge.
        const float X = c.x + h->sprite->cropX * h->sprite->width / 2;
        const float Y = c.y + ((h->toneFlags & 0x10) ? 0.0f : 90.0f);
        if (Y >= kTurnY) {
            // With Y = 400 the cord runs to (975, 400), cuts the corner to (979, 396) and goes
            // straight up to y 292.
            const WemPoint p[4] = {{X, Y}, {975, Y}, {979, Y - 4}, {979, 292}};
            setCord(l, i, p, 4);
        } else {
            // With Y = 200 it drops at x 952 from 204 to 318 and joins the shared row at 322.
            const WemPoint p[8] = {{X, Y},     {948, Y},   {952, Y + 4}, {952, 318},
                                   {956, 322}, {975, 322}, {979, 318},   {979, 292}};
            setCord(l, i, p, 8);
        }
    }
    l->flags |= kFrameRedraw;
}

void layoutEffectCords(CwemFrLine* l) {
    for (int i = 0; i < kCords; ++i) setCord(l, i, kEffectCords[i].points, kEffectCords[i].count);
    l->flags |= kFrameRedraw;
}
