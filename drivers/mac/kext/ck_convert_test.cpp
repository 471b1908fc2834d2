/*
 * Checks both converters against fixed values, covering limits, NaN, infinity, offsets and
 * rejected arguments. Output buffers mostly start with a marker value, so a sample that was not
 * written shows up. The 32-bit branch is also run on longer buffers, because it handles blocks of
 * eight apart from the remainder.
 */
#include "ck_convert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {
// The width decides the layout the converters use, so a depth of 24 with width 32 exercises the
// 32-bit branch.
IOAudioStreamFormat format(UInt8 depth, UInt8 width, UInt32 channels = 1) {
    return IOAudioStreamFormat{channels,
                               kIOAudioStreamSampleFormatLinearPCM,
                               kIOAudioStreamNumericRepresentationSignedInt,
                               depth,
                               width,
                               1,
                               1,
                               1,
                               0};
}

// One input with its expected result in each width. s24 is s32 without its low byte: 0x00007FFF
// becomes 0x00007F.
struct Vector {
    float x;
    UInt32 volume;
    SInt32 s16;
    UInt32 s32;
    UInt32 s24;  // the three stored bytes
};
}  // namespace

TEST(KextConvert, ClipOutVectors) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Vector table[] = {
        {1.0f, 65535, 32767, 0x7FFFFFFFu, 0x7FFFFF},
        {-1.0f, 65535, -32768, 0x80000000u, 0x800000},
        {2.5f, 65535, 32767, 0x7FFFFFFFu, 0x7FFFFF},
        {-7.0f, 65535, -32768, 0x80000000u, 0x800000},
        {0.49999f / 32768.0f, 65535, 0, 0x00007FFFu, 0x00007F},
        {0.5f, 0, 0, 0, 0},
        {nan, 65535, 0, 0, 0},
        {0.5f, 65535, 16384, 0x40000000u, 0x400000},
        {std::numeric_limits<float>::infinity(), 65535, 32767, 0x7FFFFFFFu, 0x7FFFFF},
    };
    for (const Vector& v : table) {
        SInt16 s16 = 99;
        UInt32 s32 = 99;
        UInt8 s24[3] = {9, 9, 9};
        auto f16 = format(16, 16), f24 = format(24, 24), f32 = format(32, 32);
        EXPECT_EQ(ClipOut(&v.x, &s16, 0, 1, &f16, v.volume), kIOReturnSuccess);
        EXPECT_EQ(ClipOut(&v.x, s24, 0, 1, &f24, v.volume), kIOReturnSuccess);
        EXPECT_EQ(ClipOut(&v.x, &s32, 0, 1, &f32, v.volume), kIOReturnSuccess);
        EXPECT_EQ(s16, v.s16) << v.x;
        EXPECT_EQ(s32, v.s32) << v.x;
        // Rebuilds the number from the stored bytes, lowest first.
        EXPECT_EQ(UInt32(s24[0] | s24[1] << 8 | s24[2] << 16), v.s24) << v.x;
    }
    // The same values in blocks of eight, as the engine's cycles hand them over.
    std::vector<float> mix;
    std::vector<UInt32> want;
    // Eight table rows have full volume, so three rounds give 24 samples: three whole blocks and
    // no remainder. The row with volume 0 is left out because one call applies one volume to all
    // its samples.
    for (int round = 0; round < 3; ++round)
        for (const Vector& v : table)
            if (v.volume == 65535) {
                mix.push_back(v.x);
                want.push_back(v.s32);
            }
    std::vector<UInt32> got(mix.size(), 99);
    auto f32 = format(24, 32);
    ASSERT_EQ(ClipOut(mix.data(), got.data(), 0, static_cast<UInt32>(mix.size()), &f32, 65535),
              kIOReturnSuccess);
    EXPECT_EQ(got, want);
}

TEST(KextConvert, DeviceContainersAreThirtyTwoBitWords) {
    const float x[2] = {1.0f, -0.5f};
    SInt32 out[2] = {};
    auto f = format(24, 32, 2);
    ASSERT_EQ(ClipOut(x, out, 0, 1, &f, 65535), kIOReturnSuccess);
    EXPECT_EQ(out[0], 0x7FFFFFFF);
    // -0.5 times 2^31 is -0x40000000, and it converts back without loss.
    EXPECT_EQ(out[1], -0x40000000);
    float back[2] = {};
    ASSERT_EQ(ConvertIn(out, back, 0, 1, &f), kIOReturnSuccess);
    EXPECT_FLOAT_EQ(back[1], -0.5f);
}

TEST(KextConvert, BatchesOfFourMatchOneByOneAndOffsetsApplyToBothBuffers) {
    // Eleven stereo frames make 22 samples.
    std::vector<float> mix(2 * 11);
    for (size_t i = 0; i < mix.size(); ++i) mix[i] = static_cast<float>(i) / 20.0f - 0.5f;
    auto f = format(32, 32, 2);
    std::vector<SInt32> whole(mix.size(), -1), single(mix.size(), -1);
    // Frames 3 to 9 are samples 6 to 19. These 14 samples run as one block of eight and six
    // singles, while the frame-by-frame calls below use only the single path.
    ASSERT_EQ(ClipOut(mix.data(), whole.data(), 3, 7, &f, 40000), kIOReturnSuccess);
    for (UInt32 frame = 3; frame < 10; ++frame)
        ClipOut(mix.data(), single.data(), frame, 1, &f, 40000);
    EXPECT_EQ(whole, single);
    // Samples 5 and 20 lie just outside the range and must keep their -1.
    EXPECT_EQ(whole[5], -1);
    EXPECT_NE(whole[6], -1);
    EXPECT_EQ(whole[20], -1);
}

TEST(KextConvert, ConvertInVectors) {
    // The lowest 24-bit value, stored low byte first, reads as exactly -1.0.
    const UInt8 b24[3] = {0x00, 0x00, 0x80};
    const SInt16 b16 = 0x7FFF;
    float x = 0;
    auto f24 = format(24, 24), f16 = format(16, 16);
    ASSERT_EQ(ConvertIn(b24, &x, 0, 1, &f24), kIOReturnSuccess);
    EXPECT_EQ(x, -1.0f);
    ASSERT_EQ(ConvertIn(&b16, &x, 0, 1, &f16), kIOReturnSuccess);
    // The highest 16-bit value stays just below 1.0; exact comparison works because the divisor is
    // a power of two.
    EXPECT_EQ(x, 32767.0f / 32768.0f);
}

TEST(KextConvert, MissingFormatTouchesNothingAndOtherDepthsWriteNothing) {
    float x = 0.5f;
    SInt32 out = 7;
    EXPECT_EQ(ClipOut(&x, &out, 0, 1, nullptr, 65535), kIOReturnBadArgument);
    EXPECT_EQ(ConvertIn(&out, &x, 0, 1, nullptr), kIOReturnBadArgument);
    // No branch handles 8-bit containers, so the call succeeds and out keeps the 7 it has had
    // since the start.
    auto f8 = format(8, 8);
    EXPECT_EQ(ClipOut(&x, &out, 0, 1, &f8, 65535), kIOReturnSuccess);
    EXPECT_EQ(out, 7);
    EXPECT_EQ(x, 0.5f);
}
