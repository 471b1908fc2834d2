// Audio input through an ASIO driver: the device object over the ASIO host library, the
// program's one ASIO host state, and the driver's callbacks that queue each input channel's
// buffer half as 16-bit samples.
#pragma once

#include "tav_wave.h"

#include <asio.h>

const int kAsioMaxBuffers = 32;  // of each direction

// The program's one ASIO host state (the host library drives one loaded driver at a time).
struct AsioHostState {
    ASIODriverInfo driverInfo;
    long inputChannels;
    long outputChannels;
    long minSize;
    long maxSize;
    long preferredSize;
    long granularity;
    ASIOSampleRate sampleRate;
    bool postOutput;  // the driver answered ASIOOutputReady with success
    long inputLatency;
    long outputLatency;
    long inputBuffers;
    long outputBuffers;
    ASIOBufferInfo bufferInfos[2 * kAsioMaxBuffers];    // inputs first, then outputs
    ASIOChannelInfo channelInfos[2 * kAsioMaxBuffers];  // one per buffer record
    ASIOCallbacks callbacks;
    // Serialises asioOnBufferSwitch; made by start, deleted by stop.
    CRITICAL_SECTION asioLock;
    bool lockMade;
};

extern AsioHostState asioHostState;

// Clears everything but the lock, which start and stop own.
void asioHostStateClear();

class CtavWDeviceASIO : public CtavWDeviceI {
public:
    // From the driver's registered name; an empty or null name leaves a device that cannot open.
    explicit CtavWDeviceASIO(const char* driverName);
    ~CtavWDeviceASIO() override;
    CtavWDeviceASIO(const CtavWDeviceASIO&) = delete;
    CtavWDeviceASIO& operator=(const CtavWDeviceASIO&) = delete;

    int open() override;
    int close() override;
    int start() override;
    int stop() override;
    int copyName(WCHAR* dst) override;
    int getSampleRate() override { return sampleRate; }
    // The queued blocks are 16-bit samples whatever the driver's format.
    int getBitsPerSample() override { return 16; }
    int isUsable() override { return 1; }
    // An ASIO input never becomes the device system's current input.
    virtual int makeCurrent() { return 0; }
    virtual int clearCurrent() { return 0; }

    char* driverName = nullptr;  // owned; null without a name
    WCHAR name[kWaveNameUnits] = {};
    int sampleRate = 0;
};

// Reads the channels, buffer sizes and rate (setting 44100 Hz when the rate is unusable);
// 0, or -1, -2, -3, -5, -6 for the step that failed.
int asioReadDriverSetup();
// Creates the buffers of up to 32 inputs and 32 outputs and reads their channels; an ASIO
// error code, 0 on success.
ASIOError asioMakeBuffers();

void asioOnBufferSwitch(long index, ASIOBool processNow);
ASIOTime* asioOnBufferSwitchTimeInfo(ASIOTime* time, long index, ASIOBool processNow);
long asioOnMessage(long selector, long value, void* message, double* opt);

// n samples of one channel in its sample type to signed 16-bit samples; false for a type
// that cannot be read (dst is then left as it was).
bool asioConvertTo16(ASIOSampleType type, const void* src, long n, short* dst);

// Makes the program's driver list when there is none; false when it cannot be made.
bool asioWaveDriversCreate();
// Appends a device for every registered driver to the manager's ASIO list.
void asioWaveEnumerate(CtavWDeviceMgr* mgr);
// Stops a running driver and releases it and the driver list.
void asioWaveRelease();
