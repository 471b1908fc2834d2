/*
 * Builds a volume control on top of the generic audio control and keeps its integer range beside
 * the matching decibel range.
 */
#pragma once

#include <IOKit/audio/IOAudioControl.h>

class IOAudioLevelControl : public IOAudioControl {
    OSDeclareDefaultStructors(IOAudioLevelControl);

public:
    static IOAudioLevelControl* createVolumeControl(SInt32 initialValue, SInt32 minValue,
                                                    SInt32 maxValue, IOFixed minDB, IOFixed maxDB,
                                                    UInt32 channelID, const char* channelName,
                                                    UInt32 cntrlID, UInt32 usage);
    /* Kept as given; setValue does not clamp to this range. */
    SInt32 minValue_ = 0, maxValue_ = 0;
    IOFixed minDB_ = 0, maxDB_ = 0;
};
