/*
 * Drives the instrument through receive() with hand-built messages and checks both its memory and
 * what it sends back. The fixture's sink collects each answer in out, so a test reads the answers
 * in the order they were sent. Each test starts with a new instrument in its power-on state.
 */
#include "sim_instrument.h"

#include <kz_ids.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Builds a complete message with literal device and model bytes and its own checksum, so that
// expected answers do not rest on the instrument's framing code. The sum starts at index 7, after
// the command.
Bytes frame(uint8_t command, Bytes body) {
    Bytes m = {0xF0, kzManufacturerId, 0x10, 0x00, 0x00, 0x41, command};
    for (uint8_t b : body) m.push_back(b);
    unsigned sum = 0;
    for (size_t i = 7; i < m.size(); ++i) sum += m[i];
    m.push_back(uint8_t((128 - sum % 128) % 128));
    m.push_back(0xF7);
    return m;
}

class Instrument : public testing::Test {
protected:
    void SetUp() override {
        sim.setSink([this](const uint8_t* b, size_t n) { out.emplace_back(b, b + n); });
    }
    void send(const Bytes& m) { sim.receive(m.data(), m.size()); }
    KzSimInstrument sim;
    std::vector<Bytes> out;
};

}  // namespace

TEST_F(Instrument, AMessageWithAnotherMakersIdGetsNoAnswer) {
    // The link's id is the one the instrument answers to.
    EXPECT_EQ(kzManufacturerId, KzSimInstrument::kManufacturerId);
    Bytes request = frame(0x11, {0x10, 0, 0x02, 0, 0, 0, 0, 0x3E});
    send(request);
    EXPECT_EQ(out.size(), 1u);
    // The checksum does not cover this byte, so the frame stays correct apart from the maker's id.
    request[1] = 0x41;
    send(request);
    EXPECT_EQ(out.size(), 1u);
}

TEST_F(Instrument, IdentityAndConnect) {
    send({0xF0, 0x7E, 0x10, 0x06, 0x01, 0xF7});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].size(), 15u);
    EXPECT_EQ(out[0][5], kzManufacturerId);
    EXPECT_EQ(out[0][13], 1);
    sim.setConnected(0);
    send(frame(0x11, {0x0F, 0, 0, 0, 0, 0, 0, 1}));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1], frame(0x12, {0x0F, 0, 0, 0, 0}));
}

TEST_F(Instrument, BlockRequestsAndDataSets) {
    send(frame(0x12, {0x10, 0, 0x02, 0x03, 70}));  // tone 2 pitch
    EXPECT_EQ(sim.block(0x10, 0x02)[3], 70);
    send(frame(0x11, {0x10, 0, 0x02, 0, 0, 0, 0, 0x3E}));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].size(), 13u + 62u);
    // Data starts at index 11 of an answer, after seven header and four address bytes.
    EXPECT_EQ(out[0][11 + 3], 70);
    // Distortion spans 129 bytes, past the 7-bit boundary of its third address byte.
    send(frame(0x12, {0x10, 0, 0x04, 0x7D, 1, 2, 3, 4}));
    // 7D is offset 125, so the four bytes land on 125 to 128, the last one at address 10 00 05 00.
    EXPECT_EQ(sim.block(0x10, 0x04)[128], 4);
    sim.setSplitBlocks(true);
    send(frame(0x11, {0x01, 0, 0, 0, 0, 0, 0, 0x6E}));
    EXPECT_EQ(out.size(), 3u);
    sim.dropNextRequest(0x01, 0x00);
    send(frame(0x11, {0x01, 0, 0, 0, 0, 0, 0, 0x6E}));
    // The dropped request leaves the count at 3, yet it is logged as valid.
    EXPECT_EQ(out.size(), 3u);
    EXPECT_EQ(sim.invalidCount(), 0);
}

TEST_F(Instrument, RejectsDamagedMessages) {
    Bytes bad = frame(0x12, {0x10, 0, 0x01, 0x03, 70});
    // The last byte but one is the checksum; the data itself is intact.
    bad[bad.size() - 2] ^= 1;
    send(bad);
    EXPECT_NE(sim.block(0x10, 0x01)[3], 70);
    Bytes other = frame(0x12, {0x10, 0, 0x01, 0x03, 70});
    other[1] = 0x41;
    send(other);
    EXPECT_EQ(sim.invalidCount(), 2);
    EXPECT_TRUE(out.empty());
}

TEST_F(Instrument, WriteRespectsProtection) {
    send(frame(0x12, {0x10, 0, 0x00, 0x00, 'Z'}));
    send(frame(0x11, {0x0F, 0, 0x05, 0, 0x57, 0x00, 0x00, 0x7F}));  // user A1
    EXPECT_EQ(sim.slot(0, 0)[0], 'Z');
    // The slot number and the result; the data set before them gets no answer.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1], frame(0x12, {0x0F, 0, 0x05, 0x08, 0x00, 0x00, 0x00, 0x7F}));
    send(frame(0x12, {0x01, 0, 0, 0x2B + 63, 1}));  // protect user H8
    send(frame(0x11, {0x0F, 0, 0x05, 0, 0x57, 0x00, 0x3F, 0x7F}));
    // Slot 63 still holds the power-on patch, whose name starts with 'I'.
    EXPECT_NE(sim.slot(0, 63)[0], 'Z');
    EXPECT_EQ(out.back()[11 + 3], 0x7E);
    send(frame(0x11, {0x0F, 0, 0x05, 0, 0x57, 0x20, 0x3F, 0x7F}));  // USB H8 has no protection
    EXPECT_EQ(sim.slot(1, 63)[0], 'Z');
}

TEST_F(Instrument, InitializeAndManualAnswer) {
    send(frame(0x12, {0x10, 0, 0x00, 0x00, 'Z'}));
    send(frame(0x12, {0x0F, 0, 0x06, 0x00, 0x01}));
    EXPECT_EQ(sim.block(0x10, 0x00)[0], 'I');
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], frame(0x12, {0x0F, 0, 0x06, 0x03, 0x01}));
    send(frame(0x12, {0x0F, 0, 0x06, 0x01, 0x01}));
    EXPECT_EQ(out.back(), frame(0x12, {0x0F, 0, 0x06, 0x04, 0x01}));
    sim.setNoAnswer(true);
    send({0xF0, 0x7E, 0x10, 0x06, 0x01, 0xF7});
    // The silenced identity request adds nothing to the two answers already there.
    EXPECT_EQ(out.size(), 2u);
}
