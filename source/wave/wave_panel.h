// The scope's control panel under the trace: Run/Stop, the channels shown, the time base
// and slow mode, the trigger level, and the input, window, help and close buttons.
#pragma once

#include "wem_frame.h"

#include <windows.h>

#include <stdint.h>

class CosFontWin32;
class CwemFrGraph;

// Widget numbers of the panel.
enum : int {
    kWaveWidgetRun = 0,
    kWaveWidgetLeft = 1,
    kWaveWidgetRight = 2,
    kWaveWidgetTimeBase = 3,
    kWaveWidgetSlow = 4,
    kWaveWidgetTrigger = 7,
    kWaveWidgetInput = 13,
    kWaveWidgetWindow = 14,
    kWaveWidgetHelp = 15,
    kWaveWidgetClose = 16,
    kWaveWidgetNumbers = 17,
};

// Pictures of the wave viewer's screen in the pack.
enum : int {
    kPicWaveScreen = 207,
    kPicWavePlate = 208,
    kPicWaveStop = 209,   // stop, stop held, run, run held
    kPicWaveInput = 213,  // each push button: normal, held
    kPicWaveWindow = 215,
    kPicWaveHelp = 217,
    kPicWaveClose = 219,
    kPicWaveLeft = 221,  // each switch: off, on
    kPicWaveRight = 223,
    kPicWaveSlow = 225,
    kPicWaveLast = 226,
};

// The slowest time bases roll; slow mode keeps the time base among them.
const int kWaveFirstSlowBase = 9;
const int kWaveLabelUnits = 128;

class CwemFrWave : public CwemFrame {
public:
    ~CwemFrWave() override;
    void build() override;
    void release() override;
    void update() override;
    int handleInput(InputState in) override;
    void drawChildren() override;
    void setMode(int) override {}

    CwemUIObjBase* widget(int number) const {
        return number >= 0 && number < kWaveWidgetNumbers ? byNumber[number] : nullptr;
    }
    // The time/DIV index the time-base knob and slow mode give.
    int timeDivIndex() const;
    // Slow mode from its switch; the knob is kept among the slow bases while it is on.
    void recomputeSlow();
    // The trace takes the trigger slider's level and the shown channels.
    void applyTo(CwemFrGraph* graph);
    // The labels follow the values (the time base, the input's name).
    void refreshLabels();
    // What the trace does now: stopped, rolling, triggered or running free.
    void showState(int run, const CwemFrGraph* graph);

    int32_t cells[kWaveWidgetNumbers] = {};
    CwemUIObjBase* byNumber[kWaveWidgetNumbers] = {};
    int slow = 0;
    CosFontWin32* timeLabel = nullptr;
    CosFontWin32* nameLabel = nullptr;
    CosFontWin32* levelLabel = nullptr;
    CosFontWin32* stateLabel = nullptr;
    int labelState = -1;
    int labelBase = -1;
    int labelLevel = 1000;
    WCHAR labelName[kWaveLabelUnits] = {};
};
