// The effect page of the synthesizer screen: distortion, flanger, delay and reverb with
// a set of knobs per effect type, the effects switch, the low boost and tempo sync.
#pragma once

#include "wem_frame.h"

class CwemUIObjBase;

const int kEffectWidgetCount = 45;
const int kEffectExtraCount = 10;

class CwemFrEffect : public CwemFrame {
public:
    void build() override;
    void release() override { init(); }
    void init() override;
    void update() override;
    int handleInput(InputState in) override;
    void drawChildren() override;
    void setMode(int) override {}

    void effectSections();
    void effectTempoSync();
    void effectTexts();
    CwemUIObjBase* effectFindWidget(int paramId);

    CwemUIObjBase* widget(int i) const { return i >= 0 && i < widgetCount ? widgets[i] : nullptr; }
    CwemSprite* extra(int i) const;

    unsigned panelFlags = 0;
    int distLabel = 0;
    int flangerLabel = 0;

private:
    // The value of a type or switch cell, type 1 when it lies outside its range.
    int typeOf(int cell, int maximum) const;
    int valueOf(int cell) const;
};

// " ROOM ", " PLATE", " HALL " for 0 to 2, null for any other value.
const char* effectReverbText(int value);
// The delay's note length for 0 to 15, null for any other value.
const char* effectNoteText(int value);
