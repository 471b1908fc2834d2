// The system panel: the instrument's system settings (master level and tune, system
// tempo, clock source, MIDI channel, TX EDIT DATA), with the tune shown as the pitch of A4.
#pragma once

#include <stdint.h>

#include "wem_button.h"
#include "wem_edit.h"
#include "wem_frame.h"
#include "wem_slider.h"

const int kPicSystemPlate = 39;
const int kParamMasterTune = 139;
const int kParamClockSource = 141;
const int kParamSystemTempo = 142;
const int kTuneEntries = 509;
// The MASTER TUNE offset, in tenths of a cent, of an A4 at (4153 + i) / 10 Hz.
extern const int16_t kTuneTable[kTuneEntries];

class CwemFrSystem : public CwemFrame {
public:
    void build() override;
    void update() override;
    void release() override { init(); }
    int handleInput(InputState in) override;
    void drawChildren() override;
    void setMode(int) override {}

    CwemUISlider* level = nullptr;
    CwemUIVolume* tune = nullptr;
    CwemUIVolume* systemTempo = nullptr;
    CwemUIVolume* patchTempo = nullptr;
    CwemUIListEdit* clockSource = nullptr;
    CwemUIListEdit* channel = nullptr;
    CwemUIButton* txEditData = nullptr;
};

// The frequency of A4 that a MASTER TUNE value gives, in tenths of a hertz.
int systemTuneTenths(int tuneValue);
// Shows the tune knob's value as that frequency in its value field.
void systemShowTune(CwemFrSystem* panel);
// The CLOCK SOURCE system value.
int systemClockSource();
