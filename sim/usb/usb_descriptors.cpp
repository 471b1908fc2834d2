/*
 * Builds a configuration descriptor as a byte list, in the order a host walks it. The header goes
 * in first with a total length of 0, the enabled streaming interfaces and the MIDI interface are
 * appended, and the length is filled in last.
 */
#include "usb_descriptors.h"

namespace simusb {
namespace {

void put(std::vector<uint8_t>& d, std::initializer_list<uint8_t> bytes) {
    d.insert(d.end(), bytes);
}

// Rounds the frames per packet interval up and adds one, at 8 bytes a frame (two channels of 4
// bytes). At full speed 44100 Hz gives 46 frames or 368 bytes; at high speed 48000 Hz gives 7
// frames or 56 bytes.
uint16_t roomFor(uint32_t rate, Speed speed) {
    const uint32_t unit = speed == Speed::High ? 8000 : 1000;
    return static_cast<uint16_t>(((rate + unit - 1) / unit + 1) * 8);
}

void streaming(std::vector<uint8_t>& d, uint8_t number, uint8_t ep, uint16_t maxPacket,
               const DescriptorLayout& l, bool withEndpoint, Speed speed) {
    // Alternate setting 0 has no endpoint, so an idle stream reserves no bandwidth.
    put(d, {9, 4, number, 0, 0, 1, 2, 0, 0});
    const std::vector<uint32_t> rates = l.rates.empty() ? std::vector<uint32_t>{l.rate} : l.rates;
    for (size_t k = 0; k < rates.size(); ++k) {
        const uint32_t rate = rates[k];
        const uint16_t packet = maxPacket ? maxPacket : roomFor(rate, speed);
        put(d, {9, 4, number, static_cast<uint8_t>(k + 1),
                static_cast<uint8_t>(withEndpoint ? 1 : 0), 1, 2, 0, 0});
        put(d, {7, 0x24, 1, 1, 1, 1, 0});
        std::vector<uint8_t> format = {l.formatLength,
                                       0x24,
                                       2,
                                       1,
                                       2,
                                       4,
                                       24,
                                       1,
                                       static_cast<uint8_t>(rate),
                                       static_cast<uint8_t>(rate >> 8),
                                       static_cast<uint8_t>(rate >> 16)};
        // Cuts or zero-fills the descriptor to the length asked for: 8 loses the three rate bytes.
        // At least 3 bytes are written, even when the length byte says less.
        format.resize(l.formatLength < 3 ? 3 : l.formatLength, 0);
        d.insert(d.end(), format.begin(), format.end());
        if (withEndpoint)
            put(d, {7, 5, ep, 0x05, static_cast<uint8_t>(packet), static_cast<uint8_t>(packet >> 8),
                    1});
    }
}

}  // namespace

std::vector<uint8_t> buildConfiguration(const DescriptorLayout& l, Speed speed) {
    std::vector<uint8_t> d;
    // The 1 stands for the MIDI interface, which is present in every layout.
    uint8_t count = static_cast<uint8_t>((l.output ? 1 : 0) + (l.input ? 1 : 0) + 1);
    put(d, {9, 2, 0, 0, count, 1, 0, 0x80, 50});
    if (l.zeroLengthDescriptor) put(d, {0, 0x24, 0, 0});
    uint8_t number = 0;
    if (l.output)
        streaming(d, number++, SimUsbUnit::kIsoOutEp, l.outMaxPacket, l, !l.endpointlessOutput,
                  speed);
    if (l.input) streaming(d, number++, SimUsbUnit::kIsoInEp, l.inMaxPacket, l, true, speed);
    // High byte of the bulk packet size: 512 at high speed, 64 at full speed.
    const uint8_t bulk = speed == Speed::High ? 2 : 0;
    const uint8_t bulkLow = speed == Speed::High ? 0 : 64;
    put(d, {9, 4, number, 0, 2, 1, 3, 0, 0});
    put(d, {7, 5, SimUsbUnit::kBulkOutEp, 0x02, bulkLow, bulk, 0});
    put(d, {7, 5, SimUsbUnit::kBulkInEp, 0x02, bulkLow, bulk, 0});
    // Low byte first, and only now that every descriptor is in place.
    d[2] = static_cast<uint8_t>(d.size());
    d[3] = static_cast<uint8_t>(d.size() >> 8);
    return d;
}

}  // namespace simusb
