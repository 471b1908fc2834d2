/*
 * Checks the packet sizes of the simulated audio input and the conversion between MIDI messages
 * and USB-MIDI packets, without a real bus.
 */
#include "usb_midi_link.h"
#include "usb_unit.h"

#include <sim_instrument.h>

#include <gtest/gtest.h>

#include <string.h>

namespace {

TEST(SimUsbUnit, InFramesFollowTheRateWithCarry) {
    simusb::SimUsbController c(u"hcd");
    simusb::SimUsbUnit full(simusb::Speed::Full, &c);
    full.inRate = 44100;
    uint8_t buf[1024];
    int total = 0, longer = 0;
    for (int i = 0; i < 10; ++i) {
        const int n = full.isoIn(buf, sizeof(buf)) / 8;
        total += n;
        longer += n == 45;
    }
    // 44.1 frames are due per packet: nine packets of 44 and one of 45 make 441.
    EXPECT_EQ(total, 441);
    EXPECT_EQ(longer, 1);
    full.emptyInPackets = 1;
    EXPECT_EQ(full.isoIn(buf, sizeof(buf)), 0);
    full.stallIn = true;
    EXPECT_EQ(full.isoIn(buf, sizeof(buf)), -1);
}

TEST(SimUsbMidiLink, MessagesBothWays) {
    // The low byte of a packet is its header: 04 carries F0 01 02 and the message goes on, 06 ends
    // it with the two bytes 03 F7.
    EXPECT_EQ(
        simusb::SimUsbMidiLink::toPackets(std::vector<uint8_t>{0xF0, 1, 2, 3, 0xF7}.data(), 5),
        (std::vector<uint32_t>{0x0201F004u, 0xF70306u}));
    const uint8_t note[] = {0x90, 0x40, 0x7F};
    EXPECT_EQ(simusb::SimUsbMidiLink::toPackets(note, 3), (std::vector<uint32_t>{0x7F409009u}));
    simusb::SimUsbController c(u"hcd");
    simusb::SimUsbUnit unit(simusb::Speed::High, &c);
    KzSimInstrument instrument;
    simusb::SimUsbMidiLink link(&unit, &instrument);
    link.fromHost(0x7F409009u);
    ASSERT_EQ(instrument.log().size(), 1u);
    EXPECT_EQ(instrument.log()[0].bytes, (std::vector<uint8_t>{0x90, 0x40, 0x7F}));
}

}  // namespace
