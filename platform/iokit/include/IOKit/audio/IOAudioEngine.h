// An audio engine: its streams, sample rate, offsets, controls and the I/O cycle that mixes
// into and reads from the sample buffers at the engine's position.
#pragma once

#include <IOKit/IOService.h>
#include <IOKit/audio/IOAudioControl.h>
#include <IOKit/audio/IOAudioStream.h>
#include <IOKit/audio/IOAudioTypes.h>

// Models an engine as a set of virtual calls that a driver overrides, with the engine's settings
// and streams kept in public fields. Output goes from a mix buffer to the sample buffer through
// clipOutputSamples, and input comes back through convertInputSamples. The device class is only
// named here because its own header includes this one.
class IOAudioDevice;

class IOAudioEngine : public IOService {
    OSDeclareDefaultStructors(IOAudioEngine);

public:
    bool init(OSDictionary* properties) override;
    bool start(IOService* provider) override;
    void stop(IOService* provider) override;
    virtual bool initHardware(IOService* provider);
    virtual IOReturn performAudioEngineStart();
    virtual IOReturn performAudioEngineStop();
    virtual UInt32 getCurrentSampleFrame();
    // Both descriptions come by pointer, so either the format or the rate can be left out of a
    // change.
    virtual IOReturn performFormatChange(IOAudioStream* audioStream,
                                         const IOAudioStreamFormat* newFormat,
                                         const IOAudioSampleRate* newSampleRate);
    virtual void performErase();
    // Reads the const mix buffer and writes the sample buffer. Position and length are in frames,
    // so byte offsets also depend on the channel count and sample width in streamFormat.
    virtual IOReturn clipOutputSamples(const void* mixBuf, void* sampleBuf, UInt32 firstSampleFrame,
                                       UInt32 numSampleFrames,
                                       const IOAudioStreamFormat* streamFormat,
                                       IOAudioStream* audioStream);
    // The reverse direction: here the sample buffer is the const source and destBuf receives the
    // result.
    virtual IOReturn convertInputSamples(const void* sampleBuf, void* destBuf,
                                         UInt32 firstSampleFrame, UInt32 numSampleFrames,
                                         const IOAudioStreamFormat* streamFormat,
                                         IOAudioStream* audioStream);

    virtual IOReturn startAudioEngine();
    virtual IOReturn stopAudioEngine();
    IOAudioEngineState getState() const { return state_; }
    virtual void setSampleRate(const IOAudioSampleRate* newSampleRate);
    // Points at the engine's own field, so it must not outlive the engine, and a later rate change
    // shows through it.
    const IOAudioSampleRate* getSampleRate() const { return &sampleRate_; }
    virtual void setNumSampleFramesPerBuffer(UInt32 numSampleFrames);
    virtual UInt32 getNumSampleFramesPerBuffer() const { return framesPerBuffer_; }
    virtual void setSampleOffset(UInt32 numSamples) { sampleOffset_ = numSamples; }
    virtual void setInputSampleOffset(UInt32 numSamples) { inputOffset_ = numSamples; }
    // Overwrites both latencies, so call it before the single setters: 64 here and then 32 for
    // output leaves output 32 and input 64.
    virtual void setSampleLatency(UInt32 numSamples) {
        outputLatency_ = inputLatency_ = numSamples;
    }
    virtual void setOutputSampleLatency(UInt32 numSamples) { outputLatency_ = numSamples; }
    virtual void setInputSampleLatency(UInt32 numSamples) { inputLatency_ = numSamples; }
    virtual IOReturn addAudioStream(IOAudioStream* stream);
    virtual IOReturn addDefaultAudioControl(IOAudioControl* defaultAudioControl);
    // By default a call counts a loop and passes no time; false is for a stamp that should not
    // count as one.
    virtual void takeTimeStamp(bool incrementLoopCount = true, AbsoluteTime* timestamp = nullptr);
    virtual void beginConfigurationChange();
    virtual void completeConfigurationChange();
    // The base version only stores the value and does not start or stop the engine.
    virtual void setState(IOAudioEngineState newState) { state_ = newState; }

protected:
    void free() override;

public:
    IOAudioDevice* audioDevice = nullptr;
    IOAudioSampleRate sampleRate_{};
    // Zero until set, so check it before using it as a divisor or buffer length.
    UInt32 framesPerBuffer_ = 0;
    UInt32 sampleOffset_ = 0, inputOffset_ = 0, outputLatency_ = 0, inputLatency_ = 0;
    IOAudioEngineState state_ = kIOAudioEngineStopped;
    // Plain pointers: destroying the vector does not release the streams.
    std::vector<IOAudioStream*> streams_;
    std::vector<IOAudioControl*> controls_;
    uint64_t loopCount_ = 0, lastStamp_ = 0;
    int configChanges_ = 0;
    void* cycle_ = nullptr;  // the stand-in's I/O cycle state
};
