// The title's splash: a full-window picture that fades in from black, pictures that
// appear, slide and scroll over it, and the fade back to black. The whole animation is a
// function of the time since the title screen was built.
#pragma once

#include <stdint.h>

#include "wem_frame.h"

const int kSplashSprites = 6;
const int kSplashTitleMode = 3;
const int kPicSplashPlate = 4;
// Fade lengths and the sine step of the slides (a quarter turn over 2500 ms).
const float kSplashFadeInMs = 2500.0f;
const float kSplashFadeMs = 1500.0f;
const float kSplashQuarterTurn = 1.5707964f;

struct SplashPiece {
    int picture;
    float x, y;
};
// s0 to s5: two scrolling pictures, the band, the logo, the subtitle and the footer.
constexpr SplashPiece kSplashPieces[kSplashSprites] = {
    {10, 0, -350}, {9, 0, -350}, {5, 0, 70}, {6, 0, -70}, {7, 0, -5}, {8, 0, 120},
};

class CwemFrSplash : public CwemFrame {
public:
    ~CwemFrSplash() override { CwemFrSplash::release(); }
    void build() override;
    void init() override;
    void release() override { init(); }
    void update() override {}
    // Runs the animation of `mode` at `elapsed`; the record is not read.
    int handleInput(InputState in) override;
    void drawChildren() override;
    void setMode(int) override {}

    // Runs one mode's steps at time t.
    void animate(int runMode, uint64_t t);

    uint64_t elapsed = 0;
    int mode = 0;
    CwemSprite* pieces[kSplashSprites] = {};

private:
    void fadeIn(float t);
    void fadeOut(float t, float from);
    void showFrom(int k, float t, float from);
    void hideWhileBefore(float t, float until);
};
