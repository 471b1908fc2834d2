#include "audio_signal.h"
#include "usb_unit.h"

#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

namespace {

using simusb::audioSample;

// Zero crossings upward in one second: the channel's frequency, whatever the rate.
int cycles(int channel, uint32_t rate) {
    int n = 0;
    for (uint64_t i = 1; i <= rate; ++i)
        n += audioSample(i - 1, channel, rate) < 0 && audioSample(i, channel, rate) >= 0;
    return n;
}

}  // namespace

TEST(AudioSignal, SinePerChannelAtHalfScale) {
    for (uint32_t rate : {11025u, 44100u, 48000u}) {
        EXPECT_EQ(cycles(0, rate), 440) << rate;
        EXPECT_EQ(cycles(1, rate), 660) << rate;
    }
    EXPECT_EQ(audioSample(0, 0, 44100), 0.0);
    EXPECT_NEAR(audioSample(25, 0, 44000), 0.5, 1e-12);  // a quarter of a 440 Hz cycle
    // A day in, the phase is as exact as at the start.
    const uint64_t day = 86400ull * 48000;
    EXPECT_NEAR(audioSample(day + 27, 1, 48000), audioSample(27, 1, 48000), 1e-12);
    EXPECT_EQ(audioSample(5, 0, 0), 0.0);
}

TEST(AudioSignal, DrivesTheUnitsInStream) {
    simusb::SimUsbController c(u"hcd");
    simusb::SimUsbUnit unit(simusb::Speed::Full, &c);
    unit.inRate = 48000;
    unit.signal = simusb::audioUnitSignal(48000);
    uint8_t buf[1024];
    const int n = unit.isoIn(buf, sizeof buf) / 8;  // one millisecond: 48 frames
    ASSERT_EQ(n, 48);
    for (int f = 0; f < n; ++f) {
        for (int ch = 0; ch < 2; ++ch) {
            int32_t slot;
            memcpy(&slot, buf + f * 8 + ch * 4, 4);
            EXPECT_EQ(slot >> 8, lround(audioSample(f, ch, 48000) * 8388607.0)) << f;
        }
    }
}
