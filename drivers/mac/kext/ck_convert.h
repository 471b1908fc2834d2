// Sample clipping (float mix to the unit's integers) and conversion (integers to float).
#pragma once

#include <IOKit/audio/IOAudioTypes.h>

IOReturn ClipOut(const void* mixBuf, void* sampleBuf, UInt32 firstSampleFrame,
                 UInt32 numSampleFrames, const IOAudioStreamFormat* streamFormat, UInt32 volume);
IOReturn ConvertIn(const void* sampleBuf, void* mixBuf, UInt32 firstSampleFrame,
                   UInt32 numSampleFrames, const IOAudioStreamFormat* streamFormat);
