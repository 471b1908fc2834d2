/*
 * Joins a simulated USB unit to the instrument by translating between 32-bit USB-MIDI event
 * packets and whole MIDI messages. Packets from the host are taken apart into bytes and gathered
 * in message_ until a message is complete; the instrument's answers are cut into packets and sent
 * through the unit.
 */
#include "usb_midi_link.h"

#include <sim_instrument.h>

namespace simusb {

namespace {

// MIDI bytes a packet carries, by its code index number.
int bytesOf(uint32_t cin) {
    // Codes 0 and 1 give 0, so fromHost() takes no bytes from such packets.
    switch (cin) {
    case 0x2:
    case 0x6:
    case 0xC:
    case 0xD: return 2;
    case 0x3:
    case 0x4:
    case 0x7:
    case 0x8:
    case 0x9:
    case 0xA:
    case 0xB:
    case 0xE: return 3;
    case 0x5:
    case 0xF: return 1;
    default: return 0;
    }
}

int messageLength(uint8_t status) {
    if (status >= 0xF8 || status == 0xF6) return 1;
    if (status == 0xF1 || status == 0xF3) return 2;
    if (status == 0xF2) return 3;
    const uint8_t kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 2 : 3;
}

uint32_t packet(uint8_t cin, uint8_t a, uint8_t b, uint8_t c) {
    return uint32_t{cin} | (uint32_t{a} << 8) | (uint32_t{b} << 16) | (uint32_t{c} << 24);
}

}  // namespace

// Both callbacks capture this, and the destructor uses both pointers to unhook them, so the unit
// and the instrument must outlive the link.
SimUsbMidiLink::SimUsbMidiLink(SimUsbUnit* unit, KzSimInstrument* instrument)
    : unit_(unit), instrument_(instrument) {
    unit_->onMidiFromHost = [this](uint32_t p) { fromHost(p); };
    instrument_->setSink([this](const uint8_t* bytes, size_t n) {
        for (uint32_t p : toPackets(bytes, n)) unit_->sendMidi(p);
    });
}

SimUsbMidiLink::~SimUsbMidiLink() {
    unit_->onMidiFromHost = nullptr;
    instrument_->setSink(nullptr);
}

void SimUsbMidiLink::fromHost(uint32_t p) {
    if ((p >> 4 & 0x0F) != 0) return;  // other cables go nowhere
    const uint8_t b[3] = {static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p >> 16),
                          static_cast<uint8_t>(p >> 24)};
    const int n = bytesOf(p & 0x0F);
    for (int i = 0; i < n; ++i) {
        const uint8_t byte = b[i];
        // Real-time bytes may arrive in the middle of another message, so they are passed on at
        // once and message_ stays as it is.
        if (byte >= 0xF8) {
            instrument_->receive(&byte, 1);
            continue;
        }
        if (byte & 0x80) {
            // A new status byte discards an unfinished message. F7 is the exception, because it
            // completes the one being gathered.
            if (byte != 0xF7) message_.clear();
            message_.push_back(byte);
            if (byte == 0xF7) {
                if (!message_.empty() && message_[0] == 0xF0) deliver();
                message_.clear();
            } else if (byte != 0xF0 && messageLength(byte) == 1) {
                deliver();
            }
            continue;
        }
        // Delivery empties message_, so data bytes without a new status byte are dropped.
        if (message_.empty()) continue;
        message_.push_back(byte);
        if (message_[0] != 0xF0 && static_cast<int>(message_.size()) == messageLength(message_[0]))
            deliver();
    }
}

void SimUsbMidiLink::deliver() {
    instrument_->receive(message_.data(), message_.size());
    message_.clear();
}

std::vector<uint32_t> SimUsbMidiLink::toPackets(const uint8_t* m, size_t n) {
    std::vector<uint32_t> out;
    if (n == 0) return out;
    if (m[0] == 0xF0) {
        size_t i = 0;
        // Stops with one to three bytes left, so that F7 always travels in a packet with an end
        // code. Fifteen bytes become four packets with code 4 and a last one with code 7.
        while (n - i > 3) {
            out.push_back(packet(0x4, m[i], m[i + 1], m[i + 2]));
            i += 3;
        }
        const size_t left = n - i;
        out.push_back(left == 1   ? packet(0x5, m[i], 0, 0)
                      : left == 2 ? packet(0x6, m[i], m[i + 1], 0)
                                  : packet(0x7, m[i], m[i + 1], m[i + 2]));
        return out;
    }
    // Channel messages use their upper status digit as the code: B3 gives B. System messages need
    // the explicit cases.
    const uint8_t s = m[0];
    const uint8_t cin = s >= 0xF8                  ? 0xF
                        : s == 0xF2                ? 0x3
                        : (s == 0xF1 || s == 0xF3) ? 0x2
                        : s == 0xF6                ? 0x5
                                                   : s >> 4;
    out.push_back(packet(cin, s, n > 1 ? m[1] : 0, n > 2 ? m[2] : 0));
    return out;
}

}  // namespace simusb
