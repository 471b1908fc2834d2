// A multimedia wave input as an audio input device: captures in two buffers of a tenth of a
// second each and queues every filled buffer as one block of frames (tag kWaveTagFrames).
#pragma once

#include "tav_wave.h"

#include <windows.h>
#include <mmsystem.h>

#include <atomic>

// The capture format chosen from the capabilities' format bits: first match wins.
struct MmeFormatChoice {
    DWORD formats;  // either bit of the pair (mono, stereo)
    int sampleRate;
    int bitsPerSample;
};

constexpr MmeFormatChoice kMmeFormatChoices[] = {
    {WAVE_FORMAT_4M16 | WAVE_FORMAT_4S16, 44100, 16},
    {WAVE_FORMAT_4M08 | WAVE_FORMAT_4S08, 44100, 8},
    {WAVE_FORMAT_2M16 | WAVE_FORMAT_2S16, 22050, 16},
    {WAVE_FORMAT_2M08 | WAVE_FORMAT_2S08, 22050, 8},
    {WAVE_FORMAT_1M16 | WAVE_FORMAT_1S16, 11025, 16},
    {WAVE_FORMAT_1M08 | WAVE_FORMAT_1S08, 11025, 8},
};

const int kMmeCaptureBuffers = 2;

class CtavWDeviceMME : public CtavWDeviceI {
public:
    explicit CtavWDeviceMME(UINT deviceIndex);
    ~CtavWDeviceMME() override;
    int open() override;
    int close() override;
    int start() override;
    int stop() override;
    int copyName(WCHAR* dst) override;
    int getSampleRate() override { return sampleRate; }
    int getBitsPerSample() override { return bitsPerSample; }
    int isUsable() override { return caps.wChannels != 0 ? 1 : 0; }
    // Makes this device the device system's current audio input; 0 without a system.
    virtual int makeCurrent();
    // Clears the current audio input when it is this device; 0 otherwise.
    virtual int clearCurrent();

    // Bytes of one capture buffer: a tenth of a second of frames.
    int captureBufferBytes() const { return sampleRate / 10 * format.nBlockAlign; }

    UINT deviceIndex;
    WCHAR name[kWaveNameUnits];
    WAVEINCAPSW caps;
    HWAVEIN handle = nullptr;
    WAVEHDR headers[kMmeCaptureBuffers];
    int sampleRate = 0;
    int bitsPerSample = 0;
    WAVEFORMATEX format;
    // Set while stop hands the buffers back, so that the callback neither queues nor
    // re-adds them.
    std::atomic<int> stopping{0};
};

// The wave input's callback (multimedia callback thread).
void CALLBACK mmeInputCallback(HWAVEIN hwi, UINT uMsg, DWORD_PTR dwInstance, DWORD_PTR dwParam1,
                               DWORD_PTR dwParam2);
