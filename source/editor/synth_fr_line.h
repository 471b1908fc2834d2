// The cords of the synthesizer screen: three line strips from the tone rows (or, on the
// effect page, from the tone strip) to one point near the window's right edge.
#pragma once

#include "wem_frame.h"
#include "wem_sprite.h"

class CwemFrTone;

const int kCords = 3;
const int kCordPoints = 10;

class CwemFrLine : public CwemFrame {
public:
    CwemFrLine() { init(); }
    void build() override;
    void release() override { init(); }
    void init() override;
    int handleInput(InputState) override { return 0; }
    void drawChildren() override;
    void setMode(int) override {}

    WemPoint cordPoints[kCords][kCordPoints] = {};
    int cordCounts[kCords] = {};
};

void layoutToneCords(CwemFrLine* cords, CwemFrTone* h1, CwemFrTone* h2, CwemFrTone* h3);
void layoutEffectCords(CwemFrLine* cords);
