// A control of an audio engine; value changes reach the driver through its handler.
#pragma once

#include <IOKit/IOService.h>
#include <IOKit/audio/IOAudioTypes.h>

class IOAudioControl : public IOService {
    OSDeclareDefaultStructors(IOAudioControl);

public:
    typedef IOReturn (*IntValueChangeHandler)(OSObject* target, IOAudioControl* audioControl,
                                              SInt32 oldValue, SInt32 newValue);
    virtual IOReturn setValueChangeHandler(IntValueChangeHandler handler, OSObject* target);
    // What a user's change does: the handler, then the stored value on success.
    virtual IOReturn setValue(SInt32 newValue);
    SInt32 getIntValue() const { return value_; }
    UInt32 getControlID() const { return id_; }
    UInt32 getSubType() const { return subType_; }
    UInt32 getUsage() const { return usage_; }
    UInt32 getChannelID() const { return channel_; }
    const char* getChannelName() const { return channelName_.c_str(); }

    SInt32 value_ = 0;
    UInt32 id_ = 0, subType_ = 0, usage_ = 0, channel_ = 0;
    std::string channelName_;
    IntValueChangeHandler handler_ = nullptr;
    OSObject* target_ = nullptr;
};
