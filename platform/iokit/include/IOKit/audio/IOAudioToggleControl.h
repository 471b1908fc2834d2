/*
 * Builds a mute switch as an audio control whose value is 1 for true and 0 for false.
 */
#pragma once

#include <IOKit/audio/IOAudioControl.h>

class IOAudioToggleControl : public IOAudioControl {
    OSDeclareDefaultStructors(IOAudioToggleControl);

public:
    static IOAudioToggleControl* createMuteControl(bool initialValue, UInt32 channelID,
                                                   const char* channelName, UInt32 cntrlID,
                                                   UInt32 usage);
};
