// The value balloon of the synthesizer screen: the name and value of the control being
// edited, anchored at that control.
#pragma once

#include "wem_frame.h"

class CwemUIObjBase;
class CwemUIBalloon;

const int kBalloonTextSize = 64;
// The view option of appFlags that shows the balloon.
const uint32_t kViewBalloons = 0x02;

class CwemFrBalloon : public CwemFrame {
public:
    void build() override;
    void release() override { init(); }
    void init() override;
    void update() override;
    int handleInput(InputState) override { return 0; }
    void drawChildren() override;
    void setMode(int) override {}

    void showBalloonFor(CwemUIObjBase* widget, InputState in);
    CwemUIBalloon* balloon() const;

    int balloonValue = 0;
    CwemUIObjBase* balloonTarget = nullptr;
};

// The text of a button, radio list or group button by its parameter and index; empty for
// an index its parameter does not list.
void balloonValueText(CwemUIObjBase* widget, char* buffer64);
// The value field's text size for a text of that length.
int balloonTextSize(const char* text);
