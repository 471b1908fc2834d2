// The wave viewer's screen: the scope trace and its control panel over the capture ring
// into which the audio input's blocks are copied.
#pragma once

#include "wave_graph.h"
#include "wave_panel.h"

#include "wem_screen.h"

#include <stdint.h>

// The ring holds 110 one-second blocks of four-byte frames (two 16-bit samples, left
// first), whatever format the device reports.
const int kWaveRingSeconds = 110;
const int kWaveFrameBytes = 4;
const int kWaveRingBytesPerHz = kWaveRingSeconds * kWaveFrameBytes;  // 440
const int kWaveClearBlocks = 5;
const uint64_t kWaveClearAheadMs = 3000;
const uint64_t kWaveRefreshMs = 100;

struct WaveRing {
    uint8_t* buffer;  // owned, zeroed at allocation
    int size;         // bytes
    uint8_t* write;
    int left;  // bytes from the write pointer to the end of the buffer
    int rate;
    int channels;
    int bits;
    int written;  // bytes since the last wrap
    int wrapped;
    uint64_t startMs;
    uint64_t leadMs;
};

class CwemUIWave : public CwemUI {
public:
    ~CwemUIWave() override;
    int open() override;
    void close() override;
    void onEvent(int id, int arg, int ch) override;
    void draw() override;
    void refreshAll() override {}
    void onWidgetReleased(CwemUIObjBase* widget) override;
    void onWidgetRedraw(CwemUIObjBase* widget) override;
    void onWidgetCaptured(CwemUIObjBase*) override {}

    uint64_t lastRefreshMs = 0;
    int run = 0;      // the Run/Stop button: 1 Run, 0 Stop
    int capture = 0;  // 1 while the input is open and the ring is in use
    int firstInput = 1;
    int layout = 0;
    int redrawAll = 0;
    int drawRequest = 0;  // stays until a draw takes it
    CwemFrWave* panel = nullptr;
    CwemFrGraph* graph = nullptr;
    WaveRing ring = {};
    CwemTexMng* texMng = nullptr;
    CwemSpriteMng* spriteMng = nullptr;
    CwemObjectMng* objMng = nullptr;
};

const int kWavePoolSize = 256;

// The ring of the wave screen (the context's); see the window code for the screen.
void waveRingFree(CwemUIWave* screen);
// A new ring sized from the current input's rate; nothing without a screen or a rate.
void waveRingAlloc();
void waveDrainInput(CwemUIWave* screen);
void waveRingCopyBytes(CwemUIWave* screen, const void* data, int byteCount);
void waveRingCopySamples(CwemUIWave* screen, const void* data, int byteCount, int channelTag);
void waveRingClearAhead(CwemUIWave* screen, int blockIndex);
// The block index the clear-ahead starts at for the time now.
int waveRingClearIndex(const WaveRing& ring, uint64_t nowMs);

// Milliseconds of the OS layer's clock, 0 before the system object exists.
uint64_t waveNow();
