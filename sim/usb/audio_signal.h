// The KZ-03's audio output as the computer receives it, one model for every way in (the USB
// unit's isochronous IN stream, the multimedia wave input): a sine per channel, left
// 440 Hz, right 660 Hz, at half scale.
#pragma once

#include <stdint.h>

#include <functional>

namespace simusb {

constexpr uint32_t kAudioLeftHz = 440, kAudioRightHz = 660;
constexpr double kAudioLevel = 0.5;

// Sample `index` of `channel` (0 left, any other right) at `rate` Hz, in [-1, 1].
double audioSample(uint64_t index, int channel, uint32_t rate);

// The model as SimUsbUnit::signal at the unit's rate: 24-bit values.
std::function<int32_t(uint64_t index, int channel)> audioUnitSignal(uint32_t rate);

}  // namespace simusb
