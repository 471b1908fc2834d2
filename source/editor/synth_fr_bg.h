// The synthesizer screen's background: the strip along the window's bottom edge.
#pragma once

#include "wem_frame.h"

class CwemFrBG : public CwemFrame {
public:
    void build() override;
    void release() override {}
    void init() override {}
    int handleInput(InputState) override { return 0; }
    void drawChildren() override {}
    void setMode(int) override {}
};
