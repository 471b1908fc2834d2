#include "audio_signal.h"

#include <math.h>

namespace simusb {

double audioSample(uint64_t index, int channel, uint32_t rate) {
    if (rate == 0) return 0.0;
    const uint64_t hz = channel == 0 ? kAudioLeftHz : kAudioRightHz;
    // The phase from whole cycles in integers, so that long runs keep their precision.
    const double phase = static_cast<double>((index * hz) % rate) / rate;
    return kAudioLevel * sin(2.0 * M_PI * phase);
}

std::function<int32_t(uint64_t index, int channel)> audioUnitSignal(uint32_t rate) {
    return [rate](uint64_t index, int channel) {
        return static_cast<int32_t>(lround(audioSample(index, channel, rate) * 8388607.0));
    };
}

}  // namespace simusb
