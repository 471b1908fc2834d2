// Basic Mac scalar types.
#pragma once

#include <stdint.h>

// Maps the classic Mac integer names onto fixed-width C types, so their sizes stay the same on
// 32-bit and 64-bit builds.
typedef uint8_t UInt8;
typedef int8_t SInt8;
typedef uint16_t UInt16;
typedef int16_t SInt16;
typedef uint32_t UInt32;
typedef int32_t SInt32;
typedef uint64_t UInt64;
typedef int64_t SInt64;
typedef float Float32;
typedef double Float64;
typedef SInt32 OSStatus;
typedef SInt16 OSErr;
typedef UInt32 FourCharCode;
typedef FourCharCode OSType;
typedef unsigned char Boolean;

// The value is hi * 2^32 + lo, so hi 1 and lo 5 mean 4294967301.
struct UnsignedWide {
    UInt32 lo;
    UInt32 hi;
};
typedef struct UnsignedWide UnsignedWide;
typedef UnsignedWide AbsoluteTime;

enum { noErr = 0 };
