// The unit's configuration descriptor as a host reads it, in the variants tests need: audio
// streaming interfaces numbered from 0 (output, then input), then the MIDI interface.
#pragma once

#include <stdint.h>

#include <vector>

#include "usb_unit.h"

namespace simusb {

struct DescriptorLayout {
    bool output = true, input = true;
    uint32_t rate = 48000;
    uint8_t formatLength = 11;          // bLength of the format type descriptors
    bool zeroLengthDescriptor = false;  // a descriptor of bLength 0 before the first interface
    bool endpointlessOutput = false;    // the output's streaming setting lists no endpoint
    uint16_t inMaxPacket = 0, outMaxPacket = 0;  // 0: room for one frame more than the rate needs
    // Streaming alternate settings 1, 2, ... one for each rate; empty: setting 1 at `rate`.
    std::vector<uint32_t> rates;
};

std::vector<uint8_t> buildConfiguration(const DescriptorLayout& layout, Speed speed);

}  // namespace simusb
