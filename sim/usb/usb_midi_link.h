// The unit's bulk MIDI pipes wired to the simulated instrument: USB-MIDI packets from
// the host become whole messages for the instrument, its messages become packets.
#pragma once

#include <stdint.h>

#include <vector>

#include "usb_unit.h"

class KzSimInstrument;

namespace simusb {

class SimUsbMidiLink {
public:
    // Cable 0 of the unit to the instrument, both ways.
    SimUsbMidiLink(SimUsbUnit* unit, KzSimInstrument* instrument);
    ~SimUsbMidiLink();
    SimUsbMidiLink(const SimUsbMidiLink&) = delete;
    SimUsbMidiLink& operator=(const SimUsbMidiLink&) = delete;

    // One packet from the host.
    void fromHost(uint32_t packet);
    // One message from the instrument, as packets to the host.
    static std::vector<uint32_t> toPackets(const uint8_t* bytes, size_t n);

private:
    void deliver();

    SimUsbUnit* unit_;
    KzSimInstrument* instrument_;
    std::vector<uint8_t> message_;
};

}  // namespace simusb
