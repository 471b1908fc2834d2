// Core Audio's basic data types.
#pragma once

#include <MacTypes.h>

typedef struct SMPTETime {
    SInt16 mSubframes;
    SInt16 mSubframeDivisor;
    UInt32 mCounter;
    UInt32 mType;
    UInt32 mFlags;
    SInt16 mHours;
    SInt16 mMinutes;
    SInt16 mSeconds;
    SInt16 mFrames;
} SMPTETime;

typedef struct AudioTimeStamp {
    Float64 mSampleTime;
    UInt64 mHostTime;
    Float64 mRateScalar;
    UInt64 mWordClockTime;
    SMPTETime mSMPTETime;
    // Holds the bits below that say which fields carry a value. A field whose bit is clear should
    // not be read.
    UInt32 mFlags;
    UInt32 mReserved;
} AudioTimeStamp;

enum {
    kAudioTimeStampSampleTimeValid = (1U << 0),
    kAudioTimeStampHostTimeValid = (1U << 1),
    kAudioTimeStampRateScalarValid = (1U << 2),
};

typedef struct AudioValueRange {
    Float64 mMinimum;
    Float64 mMaximum;
} AudioValueRange;

// The sizes must agree with each other. Interleaved stereo in 32-bit float has 2 channels of 32
// bits, so 8 bytes per frame and, at 1 frame per packet, 8 bytes per packet. With the
// non-interleaved flag the sizes describe one channel, which makes them 4.
typedef struct AudioStreamBasicDescription {
    Float64 mSampleRate;
    UInt32 mFormatID;
    UInt32 mFormatFlags;
    UInt32 mBytesPerPacket;
    UInt32 mFramesPerPacket;
    UInt32 mBytesPerFrame;
    UInt32 mChannelsPerFrame;
    UInt32 mBitsPerChannel;
    UInt32 mReserved;
} AudioStreamBasicDescription;

typedef struct AudioStreamRangedDescription {
    AudioStreamBasicDescription mFormat;
    AudioValueRange mSampleRateRange;
} AudioStreamRangedDescription;

enum { kAudioFormatLinearPCM = 'lpcm' };
enum {
    kAudioFormatFlagIsFloat = (1U << 0),
    kAudioFormatFlagIsBigEndian = (1U << 1),
    kAudioFormatFlagIsSignedInteger = (1U << 2),
    kAudioFormatFlagIsPacked = (1U << 3),
    kAudioFormatFlagIsNonInterleaved = (1U << 5),
    kAudioFormatFlagsNativeFloatPacked = kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked,
};

typedef UInt32 AudioChannelLabel;
typedef UInt32 AudioChannelLayoutTag;
enum {
    kAudioChannelLabel_Left = 1,
    kAudioChannelLabel_Right = 2,
};
// Says that the channel descriptions in the layout define the channels, and neither a predefined
// tag nor the bitmap does.
enum { kAudioChannelLayoutTag_UseChannelDescriptions = (0U << 16) | 0 };

typedef struct AudioChannelDescription {
    AudioChannelLabel mChannelLabel;
    UInt32 mChannelFlags;
    Float32 mCoordinates[3];
} AudioChannelDescription;

typedef struct AudioChannelLayout {
    AudioChannelLayoutTag mChannelLayoutTag;
    UInt32 mChannelBitmap;
    UInt32 mNumberChannelDescriptions;
    // Declared with one entry but used as a variable-length tail. The header takes 12 bytes and an
    // entry 20, so a stereo layout needs 52 bytes while sizeof gives 32.
    AudioChannelDescription mChannelDescriptions[1];
} AudioChannelLayout;
