// The one audio engine: an output and an input stream at the unit's rate over the wave I/O,
// the volume and mute controls, the device's names, and streaming and MIDI around sleep.
#pragma once

#include <IOKit/audio/IOAudioEngine.h>

#include "ck_dev_io.h"

// Presents the unit to the audio family as one engine whose streaming is done by a CkWaveIo owned
// by the device. initHardware() must succeed before streaming can work; without a wave I/O, a
// start fails and the clip and convert calls report success without touching the buffers. Gain and
// mute are kept here and applied in software while output is clipped.
class velmoraco_KXUSB0111Dev_AudioEngine : public IOAudioEngine {
    OSDeclareDefaultStructors(velmoraco_KXUSB0111Dev_AudioEngine);

public:
    bool init(OSDictionary* dictionary) override;
    bool initHardware(IOService* provider) override;
    void SetNames(velmoraco_KXUSB0111Dev_AudioDevice* device);
    bool CreateControls();
    static IOReturn CcHandler(OSObject* target, IOAudioControl* control, SInt32 oldValue,
                              SInt32 newValue);
    IOReturn performAudioEngineStart() override;
    IOReturn performAudioEngineStop() override;
    void performErase() override;
    UInt32 getCurrentSampleFrame() override;
    IOReturn performFormatChange(IOAudioStream* stream, const IOAudioStreamFormat* format,
                                 const IOAudioSampleRate* rate) override;
    IOReturn clipOutputSamples(const void* mixBuf, void* sampleBuf, UInt32 firstSampleFrame,
                               UInt32 numSampleFrames, const IOAudioStreamFormat* streamFormat,
                               IOAudioStream* audioStream) override;
    IOReturn convertInputSamples(const void* sampleBuf, void* destBuf, UInt32 firstSampleFrame,
                                 UInt32 numSampleFrames, const IOAudioStreamFormat* streamFormat,
                                 IOAudioStream* audioStream) override;
    void SetEngineValues();
    // Latency settings from a user client: 0 unchanged, 1 applied, 2 deferred, 4 no engine.
    UInt32 SetUserProps(const CkUserPropsRec& props);
    IOReturn powerStateWillChangeTo(IOPMPowerFlags flags, unsigned long state,
                                    IOService* whatDevice) override;
    IOReturn powerStateDidChangeTo(IOPMPowerFlags flags, unsigned long state,
                                   IOService* whatDevice) override;
    bool willTerminate(IOService* provider, IOOptionBits options) override;
    bool didTerminate(IOService* provider, IOOptionBits options, bool* defer) override;
    void stop(IOService* provider) override;
    void CloseWaveIo();

    SInt32 Gain() const { return gain; }
    bool Muted() const { return mute; }

protected:
    void free() override;

private:
    // Runs at most one wave step per interval, and none when waveLock is busy.
    void RunWaveStep();

    // Borrowed from the device's CkDevIo; null before initHardware() and after termination.
    CkWaveIo* wave = nullptr;
    // The last completed power state, 0 for off and 1 for on; comparing it with the new state
    // detects sleep and wake.
    unsigned long powerState = 0;
    IOService* pmObject = nullptr;
    velmoraco_KXUSB0111Dev_AudioDevice* device = nullptr;
    char name[256] = {};
    // Output volume from 0 to 0xffff, where 0xffff leaves samples unscaled.
    SInt32 gain = 0xffff;
    bool mute = false;
};
