// The scope trace: the captured samples of both channels over a time base of ten
// divisions, on a grid, triggered on the rising edge of the first channel.
#pragma once

#include "wem_frame.h"

#include <stdint.h>

struct WaveRing;

const int kWaveTimeBases = 15;
const int kWaveDivisionsX = 10;
const int kWaveDivisionsY = 8;
// The trace's points per channel: two (lowest and highest) for each pixel column.
const int kWaveTracePoints = 2 * 1024;
// The control panel is the window's top strip; the screen fills the rest.
const int kWavePanelHeight = 96;

// Seconds per division of a time-base index; 10 above the table.
double waveSecondsPerDiv(int index);
// The time base as a person reads it ("5 ms"), into 16 units.
void waveTimeBaseText(int index, char* out16);

class CwemFrGraph : public CwemFrame {
public:
    ~CwemFrGraph() override;
    void build() override;
    void release() override;
    void update() override;
    int handleInput(InputState) override { return 0; }
    void drawChildren() override;
    void setMode(int) override {}

    // Frees and makes anew the trace's point arrays, for a new capture.
    void reset();
    // 1 while captured blocks arrive; 0 freezes the trace (Stop).
    void setTiming(int on);

    const WaveRing* ring = nullptr;
    int timeBase = 3;      // index into the time-base table
    int ringTimeBase = 3;  // the time base the ring was sized for
    int timing = 0;
    int wrapMarker = 0;  // set while the ring has not wrapped since the trace last looked
    int showLeft = 1;    // display options
    int showRight = 1;
    int triggerLevel = 0;  // -64..63 of full scale
    int rolling = 0;       // slow mode: the newest samples scroll in, untriggered
    int triggered = 0;     // the last trace found its edge
    // Trace points in the frame's pixels, per channel.
    WemPoint* points[2] = {};
    int pointCount = 0;
    float left = 16, top = kWavePanelHeight + 14, width = 512, height = 312;

private:
    void makeTrace();
};
