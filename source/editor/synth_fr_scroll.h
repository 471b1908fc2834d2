// The synthesizer screen's scroll bars: a plate with a draggable thumb and an arrow at
// each end. The bar keeps and clamps the thumb's value; the screen reads it as a fraction.
#pragma once

#include "wem_frame.h"

class CwemUISlider2;

class CwemFrScrollbar : public CwemFrame {
public:
    CwemFrScrollbar() { init(); }
    void build() override;
    void release() override { init(); }
    void update() override;
    void init() override;
    int handleInput(InputState in) override;
    void drawChildren() override;
    void setMode(int) override {}

    CwemUISlider2* thumb() const;

    int orientation = 0;  // 0 vertical, 1 horizontal
    float contentLength = 100.0f;
    float shownLength = 100.0f;
    int barX = 0, barY = 0;
};

void scrollPlace(CwemFrScrollbar* bar, int contentLength, int shownLength, int x, int y);
float scrollFraction(CwemFrScrollbar* bar);
void scrollStep(CwemFrScrollbar* bar, int delta);
