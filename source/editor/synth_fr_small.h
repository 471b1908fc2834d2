// Two small panels of the synthesizer screen: the bend pop-up with the two bend-range
// spins, and the modulation panel with its MOD SW.
#pragma once

#include "wem_button.h"
#include "wem_frame.h"

const int kPicBendPlate = 272;
const int kPicModPlate = 311;
const int kParamBendRangeUp = 244;
const int kParamBendRangeDown = 245;
const int kParamModSw = 252;
// Where the image keeps them.
const int kCellBendRangeUp = 9;
const int kCellBendRangeDown = 8;
const int kCellModSw = 10;

class CwemFrBend : public CwemFrame {
public:
    ~CwemFrBend() override { CwemFrBend::release(); }
    void build() override;
    void init() override {}
    void release() override { init(); }
    void update() override;
    int handleInput(InputState in) override;
    void drawChildren() override;
    void setMode(int) override {}
};

class CwemFrMod : public CwemFrame {
public:
    ~CwemFrMod() override { CwemFrMod::release(); }
    void build() override;
    void init() override {}
    void release() override { init(); }
    void update() override;
    int handleInput(InputState in) override;
    void drawChildren() override;
    void setMode(int) override {}
};
