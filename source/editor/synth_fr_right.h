// The synthesizer screen's right panel: the patch's EFFECTS SW button and PATCH LEVEL
// knob, both ordinary parameter widgets, on a strip at the right edge of the tone rows.
#pragma once

#include "wem_frame.h"

const int kPicRightPlate = 274;

// Bits of rightFlags, kept by the screen.
enum : unsigned {
    kRightEffectPage = 0x10,  // the effect page is shown: the panel's pictures are not drawn
    kRightEffectsOn = 0x20,   // the effects switch is remembered as on
};

enum : int { kRightEffectsSw = 0, kRightPatchLevel = 1, kRightWidgetCount = 2 };

class CwemFrRight : public CwemFrame {
public:
    ~CwemFrRight() override { CwemFrRight::release(); }
    void build() override;
    void release() override { init(); }
    void update() override;
    void init() override { rightFlags = 0; }
    int handleInput(InputState in) override;
    void drawChildren() override;
    void setMode(int) override {}

    unsigned rightFlags = 0;
    CwemSprite* extras[2] = {};
};
