/*
 * Plays the unit's end of the cable: host audio is recorded, audio for the host is generated, and
 * MIDI packets pass through a queue. Packet times come from the controller's clock, which is read
 * here but not advanced. The fault fields are checked on entry to a transfer, before it changes
 * any state.
 */
#include "usb_unit.h"

#include <string.h>

namespace simusb {

// Alternate 0 of an audio interface is valid but has no endpoints, so true can come with an empty
// list.
bool SimUsbUnit::endpoints(uint8_t iface, uint8_t alt, std::vector<Endpoint>* out) const {
    out->clear();
    const uint16_t isoMax = highSpeed() ? 1024 : 1023;
    const uint16_t bulkMax = highSpeed() ? 512 : 64;
    switch (iface) {
    case kAudioOut:
    case kAudioIn:
        if (alt > 1) return false;
        if (alt == 1)
            out->push_back(Endpoint{iface == kAudioOut ? kIsoOutEp : kIsoInEp,
                                    EndpointType::Isochronous, isoMax});
        return true;
    case kMidi:
        if (alt != 0) return false;
        out->push_back(Endpoint{kBulkOutEp, EndpointType::Bulk, bulkMax});
        out->push_back(Endpoint{kBulkInEp, EndpointType::Bulk, bulkMax});
        return true;
    default: return iface == 0 && alt == 0;
    }
}

void SimUsbUnit::isoOut(const uint8_t* data, uint32_t length) {
    if (!recordOut) return;
    IsoOutPacket p;
    const uint64_t micro = controller_->microframe();
    p.frame = static_cast<uint32_t>(micro / 8);
    p.microframe = highSpeed() ? static_cast<uint32_t>(micro % 8) : 0;
    p.bytes = length;
    // Only whole slots are kept, while p.bytes holds the full length: 10 bytes give 2 slots.
    p.slots.resize(length / 4);
    if (length >= 4) memcpy(p.slots.data(), data, p.slots.size() * 4);
    outPackets.push_back(std::move(p));
}

int32_t SimUsbUnit::isoIn(uint8_t* data, uint32_t capacity) {
    if (stallIn) return -1;
    const uint32_t divisor = highSpeed() ? 8000 : 1000;
    uint32_t frames = inRate / divisor;
    // At 44100 and full speed each packet has 44 frames and adds 100 to the carry; the tenth
    // reaches 1000 and gets 45.
    inCarry_ += inRate % divisor;
    if (inCarry_ >= divisor) {
        inCarry_ -= divisor;
        ++frames;
    }
    if (emptyInPackets > 0) {
        --emptyInPackets;
        frames = 0;
    } else if (shortInPackets > 0) {
        --shortInPackets;
        frames /= 4;
    }
    if (frames * 8 > capacity) frames = capacity / 8;
    for (uint32_t f = 0; f < frames; ++f) {
        for (int ch = 0; ch < 2; ++ch) {
            const int32_t sample = signal ? signal(inIndex_, ch) : 0;
            // Shifted as unsigned, so a negative sample keeps its bits: -1 becomes 0xFFFFFF00.
            const uint32_t slot = static_cast<uint32_t>(sample) << 8;
            memcpy(data + f * 8 + ch * 4, &slot, 4);
        }
        // Only frames sent advance the index, so the signal resumes without a gap after a short or
        // empty packet.
        ++inIndex_;
    }
    return static_cast<int32_t>(frames * 8);
}

bool SimUsbUnit::bulkOut(const uint8_t* data, uint32_t length) {
    if (bulkOutFails) return false;
    for (uint32_t i = 0; i + 4 <= length; i += 4) {
        uint32_t packet;
        memcpy(&packet, data + i, 4);
        midiFromHost.push_back(packet);
        // Queued before the callback runs, so the echo precedes a reply the callback sends.
        if (midiEcho) midiToHost_.push_back(packet);
        if (onMidiFromHost) onMidiFromHost(packet);
    }
    return true;
}

uint32_t SimUsbUnit::bulkIn(uint8_t* data, uint32_t capacity) {
    uint32_t n = 0;
    while (!midiToHost_.empty() && n + 4 <= capacity) {
        memcpy(data + n, &midiToHost_.front(), 4);
        midiToHost_.pop_front();
        n += 4;
    }
    return n;
}

}  // namespace simusb
