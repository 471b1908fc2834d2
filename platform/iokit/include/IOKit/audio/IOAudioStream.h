// One direction of an audio engine: its sample buffer and formats.
#pragma once

#include <IOKit/IOService.h>
#include <IOKit/audio/IOAudioTypes.h>

class IOAudioEngine;

class IOAudioStream : public IOService {
    OSDeclareDefaultStructors(IOAudioStream);

public:
    // Keeps only the engine and the direction; the channel ID, description and properties are
    // ignored. Fails on a null engine.
    virtual bool initWithAudioEngine(IOAudioEngine* engine, IOAudioStreamDirection direction,
                                     UInt32 startChannelID, const char* streamDescription = nullptr,
                                     OSDictionary* properties = nullptr);
    // Stores pointer and size without copying, so the caller keeps the memory valid while the
    // engine runs.
    virtual void setSampleBuffer(void* buffer, UInt32 size);
    void* getSampleBuffer() const { return buffer_; }
    UInt32 getSampleBufferSize() const { return size_; }
    virtual void addAvailableFormat(const IOAudioStreamFormat* format,
                                    const IOAudioSampleRate* minRate,
                                    const IOAudioSampleRate* maxRate, void* extension = nullptr);
    virtual IOReturn setFormat(const IOAudioStreamFormat* format, bool callDriver = true);
    // Null until setFormat has succeeded; the I/O cycle skips a stream in that condition.
    const IOAudioStreamFormat* getFormat() const { return hasFormat_ ? &format_ : nullptr; }
    IOAudioStreamDirection getDirection() const { return direction_; }

    // Not retained: the engine holds the reference to the stream.
    IOAudioEngine* engine_ = nullptr;
    IOAudioStreamDirection direction_ = kIOAudioStreamDirectionOutput;
    void* buffer_ = nullptr;
    UInt32 size_ = 0;
    IOAudioStreamFormat format_{};
    bool hasFormat_ = false;
    std::vector<IOAudioStreamFormat> formats_;
    // One range for the whole stream; a later addAvailableFormat with rates overwrites it.
    IOAudioSampleRate minRate_{}, maxRate_{};
};
