// Fixed-width kernel types.
#pragma once

#include <stddef.h>
#include <stdint.h>

typedef uint8_t UInt8;
typedef int8_t SInt8;
typedef uint16_t UInt16;
typedef int16_t SInt16;
typedef uint32_t UInt32;
typedef int32_t SInt32;
typedef uint64_t UInt64;
typedef int64_t SInt64;
// A plain byte, not a C++ bool: a value such as 2 stays 2.
typedef unsigned char Boolean;
typedef UInt32 OptionBits;
