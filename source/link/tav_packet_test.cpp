/*
 * Checks the receive path from raw MIDI bytes up to the registered callbacks. Most tests run
 * literal messages through parse(), which flattens the resulting packets into (type, paramId,
 * value) tuples, so an expectation fixes the number of packets as well as their order. The
 * malformed cases damage copies of one valid message. Only the last test creates the device
 * system: it queues messages with receiveMessage, drains them with dispatchAllPackets and compares
 * what two callbacks recorded in a shared vector.
 */
#include "tav_packet.h"

#include "link_testing.h"
#include "tav_system.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

using Packet = std::tuple<int32_t, int32_t, int32_t>;

// Fields are copied out before packetListFree releases the list, so the returned tuples stay
// valid. Empty slots are skipped, which means a size expectation counts packets, not slots. A
// result of -1 needs no branch of its own: the list is then empty and is freed the same way.
std::vector<Packet> parse(const Bytes& m, int* result = nullptr) {
    PacketList list;
    const int r = packetToParameter(static_cast<int>(m.size()), m.data(), &list);
    if (result) *result = r;
    std::vector<Packet> out;
    for (int i = 0; i < list.count; ++i)
        if (list.packets[i])
            out.emplace_back(list.packets[i]->type, list.packets[i]->paramId,
                             list.packets[i]->value);
    packetListFree(&list);
    return out;
}

// A whole tone block, indexed by offset from the block's start address. Two of the non-zero bytes
// are picked to decode to 0: pitch 64 loses its offset of 64, and key follow 54 is the bottom of
// its range.
Bytes toneBlock() {
    Bytes d(62, 0);
    d[0x03] = 64;     // pitch
    d[0x0D] = 54;     // key follow, lowest
    d[0x2A - 1] = 5;  // 303 synchronised mod LFO rate
    return d;
}

}  // namespace

// Type depends on more than the status byte: a note on with velocity 0 counts as a note off, and a
// note without its third byte is 0. For tone copies the data byte is added to 13, so 0x05 gives
// 18.
TEST(Receive, Classification) {
    struct Case {
        Bytes m;
        int type;
    } cases[] = {
        {{0x93, 60, 1}, 1},
        {{0x90, 60, 0}, 2},
        {{0x85, 60, 9}, 2},
        {{0x90, 60}, 0},
        {{0xB2, 7, 1}, 3},
        {{0xC0, 1}, 4},
        {{0xE0, 0, 64}, 5},
        {{0xA0, 1, 1}, 0},
        {{0xD0, 1}, 0},
        {{0x40}, 0},
        {{0xFE}, 0},
        {{}, 0},
        {{0xF0, 0x7E, 0x10, 0x06, 0x02, kzManufacturerId, 0x41, 0x02, 0, 0, 0, 0x03, 0, 0x09, 0xF7},
         7},
        {dataSet({0x0F, 0, 0x06, 0x03}, {0x01}), 8},
        {dataSet({0x0F, 0, 0x06, 0x04}, {0x01}), 9},
        {dataSet({0x0F, 0, 0x06, 0x05}, {0x00}), 13},
        {dataSet({0x0F, 0, 0x06, 0x05}, {0x05}), 18},
        {dataSet({0x10, 0, 0x01, 0x00}, {0x01}), 6},
        {{0xF0, 0x41, 0x10, 0x00, 0x00, 0x41, 0x12, 0x10, 0, 0, 0, 1, 0x6F, 0xF7},
         0},  // other maker
        {{0xF0, kzManufacturerId, 0x10, 0x00, 0x00, 0x42, 0x12, 0x10, 0, 0, 0, 1, 0x6F, 0xF7},
         0},  // other model
    };
    for (const Case& c : cases)
        EXPECT_EQ(getPacketType(c.m.data(), static_cast<int>(c.m.size())), c.type)
            << testing::PrintToString(c.m);
}

TEST(Receive, ShortMessages) {
    EXPECT_EQ(parse({0x91, 60, 100}), (std::vector<Packet>{{1, 60, 100}}));
    // Controller 71 is centred, so raw 64 arrives as 0; controllers 5, 32 and 92 below keep their
    // raw value.
    EXPECT_EQ(parse({0xB0, 71, 64}), (std::vector<Packet>{{108, 265, 0}}));
    EXPECT_EQ(parse({0xB0, 73, 0}), (std::vector<Packet>{{107, 266, 14}}));
    EXPECT_EQ(parse({0xB0, 5, 9}), (std::vector<Packet>{{106, 241, 9}}));
    EXPECT_EQ(parse({0xB0, 32, 2}), (std::vector<Packet>{{40, 542, 2}}));
    EXPECT_EQ(parse({0xB0, 92, 3}), (std::vector<Packet>{{116, 462, 3}}));
    // Controller 64 still produces a packet, with type and id 0 and the raw value kept.
    EXPECT_EQ(parse({0xB0, 64, 127}), (std::vector<Packet>{{0, 0, 127}}));
    EXPECT_TRUE(parse({0xB0, 71}).empty());  // a control change needs its value byte
    // Program change and pitch bend have types of their own in getPacketType, yet parsing them
    // yields no packets.
    for (const Bytes& m : {Bytes{0xFE}, Bytes{0xD0, 5, 0}, Bytes{0xC0, 5, 0}, Bytes{0xE0, 0, 64}})
        EXPECT_TRUE(parse(m).empty());
}

TEST(Receive, PitchAndDetuneTables) {
    EXPECT_EQ(recvPitchFromController(0), -24);
    EXPECT_EQ(recvPitchFromController(2), -23);
    EXPECT_EQ(recvPitchFromController(65), 0);
    EXPECT_EQ(recvPitchFromController(127), 24);
    EXPECT_EQ(recvDetuneFromController(2), 14);
    EXPECT_EQ(recvDetuneFromController(65), 64);
    EXPECT_EQ(recvDetuneFromController(127), 114);
}

TEST(Receive, BlocksByTable) {
    // A whole tone 2 block: PITCH loses 64, KEY FOLLOW is scaled, 302 comes before 301.
    std::vector<Packet> p = parse(dataSet({0x10, 0, 0x02, 0x00}, toneBlock()));
    // Fatal on mismatch, because the checks below index into p and call back().
    ASSERT_EQ(p.size(), 45u);
    EXPECT_EQ(p[0], Packet(108, 263, 0));
    EXPECT_EQ(p[2], Packet(108, 265, 0));
    EXPECT_EQ(p[12], Packet(108, 275, 0));
    int rate = -1, sync = -1;
    // Finds both ids by position, so the check concerns their relative order and not fixed slots.
    for (size_t i = 0; i < p.size(); ++i) {
        if (std::get<1>(p[i]) == 301) rate = static_cast<int>(i);
        if (std::get<1>(p[i]) == 302) sync = static_cast<int>(i);
    }
    EXPECT_LT(sync, rate);
    EXPECT_EQ(std::get<1>(p.back()), 307);
    // Short body: one packet per complete value, then it stops; multi-byte values need all units.
    EXPECT_EQ(parse(dataSet({0x01, 0, 0, 0x03}, {5, 0, 4, 0})),
              (std::vector<Packet>{{40, 138, 5}}));
    // Four units of four bits each, highest first: 0, 4, 0, 0 is 0x0400, or 1024. In the case
    // above only three units follow id 138, so id 139 is not delivered.
    EXPECT_EQ(parse(dataSet({0x01, 0, 0, 0x04}, {0, 4, 0, 0})),
              (std::vector<Packet>{{40, 139, 1024}}));
    // A body in the middle of a block starts at its record; a reserved start gives nothing for it.
    EXPECT_EQ(parse(dataSet({0x01, 0, 0, 0x1D}, Bytes(14, 0))).size(), 0u);
    EXPECT_EQ(parse(dataSet({0x01, 0, 0, 0x2A}, {0, 1})), (std::vector<Packet>{{40, 159, 1}}));
    // No record at the start byte: nothing.
    EXPECT_TRUE(parse(dataSet({0x01, 0, 0, 0x05}, {1, 2, 3})).empty());
    // Distortion parameter 32 at 7D; delay; arpeggio pattern 16.
    EXPECT_EQ(parse(dataSet({0x10, 0, 0x04, 0x7D}, {0x08, 0, 0, 0x05})),
              (std::vector<Packet>{{114, 341, 32773}}));
    // The same four-unit form with the top bit set: 8, 0, 6, 4 is 0x8064, or 32868, and must not
    // come out negative.
    EXPECT_EQ(parse(dataSet({0x10, 0, 0x08, 0x05}, {0x08, 0, 0x06, 0x04})),
              (std::vector<Packet>{{116, 367, 32868}}));
    // Two units: 1, 0 is 0x10, or 16.
    EXPECT_EQ(parse(dataSet({0x10, 0, 0x1C, 0x40}, {0x01, 0x00})),
              (std::vector<Packet>{{134, 449, 16}}));
}

// Separates two kinds of empty outcome: -1 means the address is not taken, while 0 with no packets
// means it is taken but the body is short or holds no known reply. At 05 08 the fourth byte picks
// the id (7F gives 536, 7E gives 537) and the first byte is the value.
TEST(Receive, FixedReplies) {
    struct Case {
        Bytes m;
        std::vector<Packet> packets;
        int result;
    } cases[] = {
        {dataSet({0x0F, 0, 0x05, 0x04}, {0x3F}), {{535, 535, 0x3F}}, 0},
        {dataSet({0x0F, 0, 0x05, 0x08}, {0x03, 0, 0, 0x7F}), {{536, 536, 3}}, 0},
        {dataSet({0x0F, 0, 0x05, 0x08}, {0x03, 0, 0, 0x7E}), {{537, 537, 3}}, 0},
        {dataSet({0x0F, 0, 0x05, 0x08}, {0x03, 0, 0, 0x7D}), {}, 0},
        {dataSet({0x0F, 0, 0x05, 0x08}, {0x03, 0, 0x7F}),
         {},
         0},  // short: the fourth byte is missing
        {dataSet({0x0F, 0, 0x05, 0x04}, {}), {}, 0},
        {dataSet({0x0F, 0, 0x00, 0x00}, {}), {}, 0},
        {dataSet({0x0F, 0, 0x00, 0x00}, {0x01}), {{538, 538, 1}}, 0},
        {dataSet({0x0F, 0, 0x00, 0x01}, {0x01}), {{540, 540, 1}}, 0},
        {dataSet({0x0F, 0, 0x05, 0x02}, {0x01}), {}, -1},
        {dataSet({0x0F, 0, 0x07, 0x00}, {0x01}), {}, -1},
        {dataSet({0x20, 0x05, 0, 0}, {0x01}), {}, -1},
        {dataSet({0x10, 0, 0x05, 0}, {0x01}), {}, -1},
        {{0xF0, 0x7E, 0x10, 0x06, 0x02, kzManufacturerId, 0x41, 0x02, 0, 0, 0, 0x03, 0, 0xAB, 0xF7},
         {{539, 539, 0xAB}},
         0},
        {dataSet({0x0F, 0, 0x06, 0x03}, {0x01}), {{467, 467, 0}}, 0},
        {dataSet({0x0F, 0, 0x06, 0x05}, {0x02}), {{546, 546, 0}}, 0},
    };
    for (const Case& c : cases) {
        // 99 is neither valid result, and parse() must run before r is compared.
        int r = 99;
        EXPECT_EQ(parse(c.m, &r), c.packets) << testing::PrintToString(c.m);
        EXPECT_EQ(r, c.result) << testing::PrintToString(c.m);
    }
}

TEST(Receive, MalformedInputGivesNoValues) {
    const Bytes good = dataSet({0x10, 0, 0x01, 0x00}, toneBlock());
    Bytes badSum = good;
    // The checksum is the byte just before the closing F7.
    badSum[good.size() - 2] ^= 1;
    Bytes flipped = good;
    // The body starts at index 11, after F0, the maker, device, three model bytes, command and
    // four address bytes. Index 20 is therefore a data byte, and changing it breaks the checksum.
    flipped[20] ^= 0x01;
    Bytes truncated(good.begin(), good.begin() + 30);
    Bytes stray = good;
    // A byte with its high bit set cannot be data inside a system exclusive body.
    stray[25] = 0xF8;
    Bytes first(good.begin(), good.begin() + good.size() / 2),
        second(good.begin() + good.size() / 2, good.end());
    for (const Bytes& m :
         {badSum, flipped, truncated, stray, first, second, Bytes(good.begin(), good.begin() + 12)})
        EXPECT_TRUE(parse(m).empty()) << testing::PrintToString(m);
    // The undamaged message still parses, so the empty results above come from the damage alone.
    EXPECT_EQ(parse(good).size(), 45u);
}

namespace {

std::vector<std::pair<char, Packet>> seen;
int consumerA(int32_t t, int32_t id, int32_t v, uint32_t, uint32_t) {
    seen.push_back({'A', {t, id, v}});
    return 0;
}
int consumerB(int32_t t, int32_t id, int32_t v, uint32_t, uint32_t) {
    seen.push_back({'B', {t, id, v}});
    return 0;
}

}  // namespace

TEST(Receive, PacketsReachConsumersInOrder) {
    ASSERT_EQ(tavSystemCreate(), 1);
    // The system takes ownership: deleting it runs clear(1), which deletes both consumers.
    ASSERT_TRUE(tavAddConsumer(new CtavPacketConsumer(consumerA)));
    ASSERT_TRUE(tavAddConsumer(new CtavPacketConsumer(consumerB)));
    const Bytes m = dataSet({0x01, 0, 0, 0x00}, {1, 2});
    EXPECT_EQ(receiveMessage(tavSystem, m.data(), static_cast<int>(m.size())), 1);
    const Bytes user = dataSet({0x20, 0, 0, 0}, {1});
    // An address that is not taken returns 0 and queues nothing; the empty message below returns 1
    // and queues nothing either.
    EXPECT_EQ(receiveMessage(tavSystem, user.data(), static_cast<int>(user.size())), 0);
    EXPECT_EQ(receiveMessage(tavSystem, nullptr, 0), 1);
    dispatchAllPackets();
    // Each packet goes to the consumers in registration order before the next packet is taken.
    const std::vector<std::pair<char, Packet>> expected = {
        {'A', {40, 135, 1}}, {'B', {40, 135, 1}}, {'A', {40, 136, 2}}, {'B', {40, 136, 2}}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(receiveMessage(nullptr, m.data(), static_cast<int>(m.size())), 0);
    // The destructor resets the global itself, which the next line relies on.
    delete tavSystem;
    EXPECT_EQ(tavSystem, nullptr);
}
