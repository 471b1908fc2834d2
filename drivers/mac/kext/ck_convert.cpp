/*
 * Converts between the family's float samples and little-endian integers of 16, 24 or 32 bits. The
 * container width selects the branch, and a width without a branch returns success with nothing
 * written. Output is scaled by the volume, limited to the integer range and cut toward zero; input
 * is only scaled back to floats from -1.0 to 1.0. Missing buffers or a missing format are rejected
 * before any access.
 */
#include "ck_convert.h"

#include <string.h>

namespace {
constexpr float kTwo31 = 2147483648.0f;
// Floats this large are 128 apart, and converting 2^31 itself to SInt32 would be undefined.
constexpr float kMaxBelowTwo31 = 2147483520.0f;  // the largest float below 2^31

// NaN fails every comparison and has no integer value: it counts as silence.
inline float clean(float y) { return y == y ? y : 0.0f; }

// The limits are tested before the cast: 1.0 scales to 32768, which does not fit and becomes
// 32767, while 0.5 gives 16384.
inline SInt16 clip16(float x, float g) {
    const float y = clean(x * g * 32768.0f);
    if (y >= 32767.0f) return 32767;
    if (y <= -32768.0f) return -32768;
    return static_cast<SInt16>(y);
}
inline SInt32 clip32(float x, float g) {
    const float y = clean(x * g * kTwo31);
    if (y >= kTwo31) return 0x7FFFFFFF;
    if (y <= -kTwo31) return static_cast<SInt32>(0x80000000u);
    return static_cast<SInt32>(y);
}
// clip32 without branches, of a sample already scaled to 2^31.
inline SInt32 clipScaled32(float y0) {
    const float y = y0 == y0 ? y0 : 0.0f;
    const float lo = y < -kTwo31 ? -kTwo31 : y;
    const float c = lo > kMaxBelowTwo31 ? kMaxBelowTwo31 : lo;
    // The cast value is already limited, so it is defined even when it is not chosen. At or above
    // 2^31 the result must be 0x7FFFFFFF, as the limited float would give only 0x7FFFFF80.
    return y >= kTwo31 ? 0x7FFFFFFF : static_cast<SInt32>(c);
}
inline void store32(UInt8* p, SInt32 v) {
    const UInt32 u = static_cast<UInt32>(v);
    p[0] = static_cast<UInt8>(u);
    p[1] = static_cast<UInt8>(u >> 8);
    p[2] = static_cast<UInt8>(u >> 16);
    p[3] = static_cast<UInt8>(u >> 24);
}
inline SInt32 load32(const UInt8* p) {
    // The top byte is widened to unsigned first, so that shifting it into the sign bit is well
    // defined.
    return static_cast<SInt32>(p[0] | (p[1] << 8) | (p[2] << 16) | (UInt32{p[3]} << 24));
}

// The sample's layout in the buffer: 24-bit samples in 32-bit containers are 32-bit words.
inline UInt8 containerBits(const IOAudioStreamFormat* f) {
    // Depth 24 in width 32 gives 32; depth counts only when the width is 0.
    return f->fBitWidth ? f->fBitWidth : f->fBitDepth;
}

template <typename Put>
void each(const float* in, UInt32 n, Put put) {
    // Four at a time, then the rest: the same results as one by one.
    UInt32 i = 0;
    for (; i + 4 <= n; i += 4) {
        put(i, in[i]);
        put(i + 1, in[i + 1]);
        put(i + 2, in[i + 2]);
        put(i + 3, in[i + 3]);
    }
    for (; i < n; ++i) put(i, in[i]);
}
}  // namespace

IOReturn ClipOut(const void* mixBuf, void* sampleBuf, UInt32 first, UInt32 frames,
                 const IOAudioStreamFormat* f, UInt32 volume) {
    if (!f) return kIOReturnBadArgument;
    if (!mixBuf || !sampleBuf) return kIOReturnBadArgument;
    const UInt32 ch = f->fNumChannels;
    const UInt32 n = frames * ch;
    // Volume 65535 gives exactly 1.0, and larger values are held there.
    const float g = static_cast<float>(volume > 65535 ? 65535 : volume) / 65535.0f;
    // The offset counts samples: frame 3 of a stereo buffer starts at sample 6. Widening first
    // keeps the product from wrapping at 32 bits.
    const float* in = static_cast<const float*>(mixBuf) + size_t{first} * ch;
    switch (containerBits(f)) {
    case 16: {
        auto* out = static_cast<UInt8*>(sampleBuf) + size_t{first} * ch * 2;
        each(in, n, [&](UInt32 i, float x) {
            const UInt16 v = static_cast<UInt16>(clip16(x, g));
            out[i * 2] = static_cast<UInt8>(v);
            out[i * 2 + 1] = static_cast<UInt8>(v >> 8);
        });
        break;
    }
    case 24: {
        auto* out = static_cast<UInt8*>(sampleBuf) + size_t{first} * ch * 3;
        each(in, n, [&](UInt32 i, float x) {
            const UInt32 v = static_cast<UInt32>(clip32(x, g));
            // Keeps the top three bytes of the 32-bit result, low byte first: 0x40000000 is stored
            // as 00 00 40.
            out[i * 3] = static_cast<UInt8>(v >> 8);
            out[i * 3 + 1] = static_cast<UInt8>(v >> 16);
            out[i * 3 + 2] = static_cast<UInt8>(v >> 24);
        });
        break;
    }
    case 32: {
        // The engine's format, on every cycle: blocks of eight go through a local array so that
        // the compiler runs them on whole vectors; the results are those of clip32.
        auto* out = static_cast<UInt8*>(sampleBuf) + size_t{first} * ch * 4;
        // Multiplying by a power of two adds no rounding, so folding it into the gain once does
        // not change the samples.
        const float scale = g * kTwo31;
        UInt32 i = 0;
        for (; i + 8 <= n; i += 8) {
            SInt32 v[8];
            for (int k = 0; k < 8; ++k) v[k] = clipScaled32(in[i + k] * scale);
            // The words are little-endian, the Mac's own order, as store32 writes them.
            memcpy(out + size_t{i} * 4, v, sizeof(v));
        }
        // Takes what the blocks leave over: of 22 samples, two blocks cover 16 and this loop the
        // last 6.
        for (; i < n; ++i) store32(out + size_t{i} * 4, clipScaled32(in[i] * scale));
        break;
    }
    default: break;
    }
    return kIOReturnSuccess;
}

IOReturn ConvertIn(const void* sampleBuf, void* mixBuf, UInt32 first, UInt32 frames,
                   const IOAudioStreamFormat* f) {
    if (!f) return kIOReturnBadArgument;
    if (!mixBuf || !sampleBuf) return kIOReturnBadArgument;
    const UInt32 ch = f->fNumChannels;
    const UInt32 n = frames * ch;
    float* out = static_cast<float*>(mixBuf) + size_t{first} * ch;
    // Both factors are exact powers of two, so they add no rounding of their own.
    const float s15 = 1.0f / 32768.0f, s31 = 1.0f / kTwo31;
    switch (containerBits(f)) {
    case 16: {
        const auto* in = static_cast<const UInt8*>(sampleBuf) + size_t{first} * ch * 2;
        for (UInt32 i = 0; i < n; ++i)
            out[i] =
                static_cast<float>(static_cast<SInt16>(in[i * 2] | (in[i * 2 + 1] << 8))) * s15;
        break;
    }
    case 24: {
        const auto* in = static_cast<const UInt8*>(sampleBuf) + size_t{first} * ch * 3;
        for (UInt32 i = 0; i < n; ++i) {
            // The three bytes go to the top of the word so that their sign bit becomes bit 31: 00
            // 00 80 reads as 0x80000000, or -1.0.
            const UInt32 v = (UInt32{in[i * 3]} << 8) | (UInt32{in[i * 3 + 1]} << 16) |
                             (UInt32{in[i * 3 + 2]} << 24);
            out[i] = static_cast<float>(static_cast<SInt32>(v)) * s31;
        }
        break;
    }
    case 32: {
        const auto* in = static_cast<const UInt8*>(sampleBuf) + size_t{first} * ch * 4;
        for (UInt32 i = 0; i < n; ++i) out[i] = static_cast<float>(load32(in + i * 4)) * s31;
        break;
    }
    default: break;
    }
    return kIOReturnSuccess;
}
