// The synthesizer screen's left panel: the patch-wide performance controls (octave shift,
// portamento, tempo, mono, arpeggio), the buttons of the tone-copy and bend pop-ups and
// of the LFO page, and the text that names an outside tempo source.
#pragma once

#include <stdint.h>

#include "wem_frame.h"

const int kPicLeftPlate = 243;

// Bits of panelFlags.
enum : unsigned {
    kLeftMonoForced = 0x100,
    kLeftBendOn = 0x200,
    kLeftToneCopyOn = 0x400,
    kLeftLfoPageOn = 0x800,
};

// Widgets by index.
enum : int {
    kLeftOctaveShift = 0,
    kLeftPortaTime = 1,
    kLeftPatchTempo = 2,
    kLeftSystemTempo = 3,
    kLeftMonoSw = 4,
    kLeftPortaSw = 5,
    kLeftArpeggioSw = 6,
    kLeftToneCopy = 7,
    kLeftLfoPage = 8,
    kLeftBend = 9,
    kLeftTempoSource = 10,
    kLeftWidgetCount = 11,
};

class CwemFrLeft : public CwemFrame {
public:
    ~CwemFrLeft() override { CwemFrLeft::release(); }
    void build() override;
    void release() override { init(); }
    void update() override;
    void init() override;
    int handleInput(InputState in) override;
    void drawChildren() override;
    void setMode(int) override {}

    // What the screen tells the panel; none of them sends anything.
    void setMonoSwitch(int v);
    void setBendButton(int v);
    void setToneCopyButton(int v);
    void setLfoPageButton(int v);

    unsigned panelFlags = 0;
    int32_t bendOpen = 0;

private:
    void bindCells();
    void applyTempoSource();
    void setButton(int widget, unsigned bit, int v);
};
