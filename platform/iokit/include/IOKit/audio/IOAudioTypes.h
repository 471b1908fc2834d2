// Types and constants of the audio family.
#pragma once

#include <IOKit/IOTypes.h>

// Frames per second; the I/O cycle computes its length from the whole part alone.
struct IOAudioSampleRate {
    UInt32 whole;
    UInt32 fraction;
};

// Samples are interleaved: channel k of frame i sits at index i * fNumChannels + k in the mix.
struct IOAudioStreamFormat {
    UInt32 fNumChannels;
    UInt32 fSampleFormat;
    UInt32 fNumericRepresentation;
    UInt8 fBitDepth;
    UInt8 fBitWidth;
    UInt8 fAlignment;
    UInt8 fByteOrder;
    UInt8 fIsMixable;
    UInt32 fDriverTag;
};

enum IOAudioStreamDirection { kIOAudioStreamDirectionOutput = 0, kIOAudioStreamDirectionInput = 1 };

#define kIOAudioStreamSampleFormatLinearPCM 0x6c70636d           // 'lpcm'
#define kIOAudioStreamNumericRepresentationSignedInt 0x73696e74  // 'sint'
#define kIOAudioStreamAlignmentLowByte 0
#define kIOAudioStreamAlignmentHighByte 1
#define kIOAudioStreamByteOrderBigEndian 0
#define kIOAudioStreamByteOrderLittleEndian 1

#define kIOAudioControlChannelIDAll 0
#define kIOAudioControlChannelNameAll "All Channels"
#define kIOAudioControlUsageOutput 0x6f757470         // 'outp'
#define kIOAudioControlUsageInput 0x696e7074          // 'inpt'
#define kIOAudioLevelControlSubTypeVolume 0x766c6d65  // 'vlme'
#define kIOAudioToggleControlSubTypeMute 0x6d757465   // 'mute'

// Signed 16.16 fixed point: 0x00010000 is 1.0, and -6.5 dB is -425984 (0xFFF98000).
typedef SInt32 IOFixed;

// The I/O cycle runs only in the Running state; startAudioEngine enters it and stopAudioEngine
// goes back to Stopped.
enum IOAudioEngineState {
    kIOAudioEngineStopped = 0,
    kIOAudioEngineRunning = 1,
    kIOAudioEnginePaused = 2,
    kIOAudioEngineResumed = 3,
};
