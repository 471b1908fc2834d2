// The tone headers of the synthesizer screen's rows (SELECT, SW, the tone label and the
// fold) and the tone strip the effect page shows in their place.
#pragma once

#include "wem_frame.h"

class CwemFrTone : public CwemFrame {
public:
    CwemFrTone() { init(); }
    void build() override;
    void release() override { init(); }
    void update() override;
    void init() override;
    int handleInput(InputState in) override;
    void drawChildren() override;
    void setMode(int) override {}

    // 0x1 fold requested, 0x10 folded, 0x20 SELECT on, 0x40 SW on, 0x80 linked by the
    // modulation (the second switch face shows).
    unsigned toneFlags = 0;
    int tone = 0;
    float rowFraction = 1.0f;
    CwemSprite* extras[4] = {};
    int32_t* selectCell = nullptr;
    int32_t* swCell = nullptr;
};

class CwemFrToneMini : public CwemFrame {
public:
    void build() override;
    void release() override {}
    void update() override;
    void init() override {}
    int handleInput(InputState in) override;
    void drawChildren() override;
    void setMode(int) override {}

    CwemSprite* strip[3] = {};
};

// Folds or unfolds the header: 1 when it is now folded.
int toneToggleFold(CwemFrTone* header);
// Only for 0 and 1: writes the cell, refreshes the button and sends the change when told.
void toneSetSelect(CwemFrTone* header, int value, int changed);
void toneSetSwitch(CwemFrTone* header, int value);
void tonePlaceControls(CwemFrTone* header, float x, float y);
void toneMiniSetSwitch(CwemFrToneMini* strip, int index, int on);
