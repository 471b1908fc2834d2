/*
 * Checks the packetizer and the depacketizer against tables of literal bytes and packets, using
 * in-memory sinks. Ring collects packets and can be made small to force a stop in the middle of a
 * buffer; Bytes collects what the depacketizer puts out. The byte-stream cases go through feed,
 * which starts from an empty parser state each time, while the other packetizer tests handle the
 * state themselves to check what is carried from call to call.
 */
#include "usb_midi.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Silently drops packets beyond its capacity, so a packetizer that sent without asking for room
// would show up as missing packets. Capacity may change between calls but must not fall below the
// number stored, or the subtraction in room wraps around.
struct Ring : UsbMidiPacketSink {
    std::vector<ULONG> packets;
    size_t capacity = 1000;
    void emit(ULONG p) override {
        if (packets.size() < capacity) packets.push_back(p);
    }
    bool room() override { return capacity - packets.size() > 4; }
};

struct Bytes : UsbMidiByteSink {
    std::vector<UCHAR> bytes;
    void put(UCHAR b) override { bytes.push_back(b); }
};

// Expects the whole input to be taken in one call, so it suits only inputs that leave the default
// ring with room.
std::vector<ULONG> feed(const std::vector<UCHAR>& in, ULONG cable = 0) {
    Ring ring;
    UsbMidiPacketizer p(&ring, cable);
    const UCHAR* cursor = in.data();
    ULONG left = static_cast<ULONG>(in.size());
    UsbMidiParserState s = p.feedBuffer(UsbMidiParserState{}, &cursor, &left);
    EXPECT_EQ(s.result, kUsbMidiTaken);
    EXPECT_EQ(left, 0u);
    return ring.packets;
}

ULONG pk(UCHAR b0, UCHAR b1, UCHAR b2, UCHAR b3) { return usbMidiPacket(b0, b1, b2, b3); }

TEST(UsbMidiPacketizer, ByteStreamCases) {
    struct Case {
        std::vector<UCHAR> in;
        std::vector<ULONG> out;
    } cases[] = {
        {{0x90, 0x3C, 0x64, 0x3E, 0x64}, {pk(0x09, 0x90, 0x3C, 0x64), pk(0x09, 0x90, 0x3E, 0x64)}},
        {{0xF0, 1, 2, 3, 4, 0xF7}, {pk(0x04, 0xF0, 1, 2), pk(0x07, 3, 4, 0xF7)}},
        {{0xF0, 1, 0xF7}, {pk(0x07, 0xF0, 1, 0xF7)}},
        {{0xF0, 0xF7}, {pk(0x06, 0xF0, 0xF7, 0)}},
        {{0xF0, 1, 0xF8, 2, 0xF7},
         {pk(0x0F, 0xF8, 0, 0), pk(0x04, 0xF0, 1, 2), pk(0x05, 0xF7, 0, 0)}},
        // A channel status inside System Exclusive closes it first.
        {{0xF0, 1, 2, 3, 0x90, 0x40, 0x7F},
         {pk(0x04, 0xF0, 1, 2), pk(0x06, 3, 0xF7, 0), pk(0x09, 0x90, 0x40, 0x7F)}},
        {{0x40, 0x41}, {}},
        {{0xF7}, {}},
        {{0xC3, 0x05, 0x06}, {pk(0x0C, 0xC3, 5, 0), pk(0x0C, 0xC3, 6, 0)}},
        {{0xF2, 0x10, 0x20}, {pk(0x03, 0xF2, 0x10, 0x20)}},
        {{0xF1, 0x10, 0x11}, {pk(0x02, 0xF1, 0x10, 0)}},  // status cleared after
        {{0xF6}, {pk(0x05, 0xF6, 0, 0)}},
        {{0xF4, 0x10}, {}},
    };
    // The message on failure gives only the input's length, which several cases share; the printed
    // packets tell them apart.
    for (const Case& c : cases) EXPECT_EQ(feed(c.in), c.out) << "case of " << c.in.size();
    // Cable 3 appears in the high nibble, turning index 0x8 into 0x38.
    EXPECT_EQ(feed({0x80, 1, 2}, 3), (std::vector<ULONG>{pk(0x38, 0x80, 1, 2)}));
}

TEST(UsbMidiPacketizer, ShortMessages) {
    // Each case sets the running status beforehand and checks the one left behind. In 0x0510C0 the
    // status C0 takes a single data byte, so 10 is sent and 05 is ignored. F8 must leave the 0x90
    // in place, while F5 sends nothing and clears it.
    struct Case {
        ULONG msg;
        UCHAR runningBefore;
        std::vector<ULONG> out;
        UCHAR statusAfter;
    } cases[] = {
        {0x7F3C90, 0, {pk(0x09, 0x90, 0x3C, 0x7F)}, 0x90},
        {0x00803C90, 0, {}, 0},  // data byte with bit 7: nothing, status cleared
        {0x7F3C, 0x90, {pk(0x09, 0x90, 0x3C, 0x7F)}, 0x90},  // running status
        {0x7F3C, 0, {}, 0},
        {0xF8, 0x90, {pk(0x0F, 0xF8, 0, 0)}, 0x90},
        {0x0510C0, 0, {pk(0x0C, 0xC0, 0x10, 0)}, 0xC0},
        {0xF0, 0, {}, 0xF0},
        {0xF5, 0x90, {}, 0},
    };
    for (const Case& c : cases) {
        Ring ring;
        UsbMidiPacketizer p(&ring, 0);
        UsbMidiParserState s{};
        s.status = c.runningBefore;
        s = p.feedShort(s, c.msg);
        EXPECT_EQ(ring.packets, c.out) << std::hex << c.msg;
        EXPECT_EQ(s.status, c.statusAfter) << std::hex << c.msg;
        EXPECT_EQ(s.result, kUsbMidiTaken);
    }
}

TEST(UsbMidiPacketizer, ResetSendsAllNotesOffOnEveryChannel) {
    Ring ring;
    UsbMidiPacketizer p(&ring, 0);
    UsbMidiParserState s{};
    s.status = 0x90;
    s = p.reset(s);
    // Two packets for each of 16 channels make 32, so index 31 is the second packet of channel 15.
    ASSERT_EQ(ring.packets.size(), 32u);
    EXPECT_EQ(ring.packets[0], pk(0x0B, 0xB0, 0x40, 0));
    EXPECT_EQ(ring.packets[1], pk(0x0B, 0xB0, 0x7B, 0));
    EXPECT_EQ(ring.packets[2], pk(0x0B, 0xB1, 0x40, 0));
    EXPECT_EQ(ring.packets[31], pk(0x0B, 0xBF, 0x7B, 0));
    EXPECT_EQ(s.status, 0);
}

TEST(UsbMidiPacketizer, FullRingStopsAndResumesWithNothingLostOrRepeated) {
    Ring ring;
    // With 3 packets stored, 7 - 3 = 4 is no longer more than 4, and room turns false.
    ring.capacity = 7;  // room while fewer than 3 packets wait
    UsbMidiPacketizer p(&ring, 0);
    std::vector<UCHAR> in = {0x90, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5};
    const UCHAR* cursor = in.data();
    ULONG left = static_cast<ULONG>(in.size());
    // Seven bytes, the status and three pairs, fill three packets; the call then stops with 4
    // bytes left.
    UsbMidiParserState s = p.feedBuffer(UsbMidiParserState{}, &cursor, &left);
    ASSERT_EQ(s.result, kUsbMidiPartial);
    EXPECT_EQ(ring.packets.size(), 3u);
    // The cursor must have advanced by exactly the amount that left went down, or the next call
    // would skip or repeat bytes.
    EXPECT_EQ(cursor, in.data() + (in.size() - left));
    // A fresh call without room is refused; one that continues with no room waits.
    UsbMidiParserState refused = p.feedBuffer(UsbMidiParserState{}, &cursor, &left);
    EXPECT_EQ(refused.result, kUsbMidiRefused);
    // The returned state is not stored, so s stays the one from the stop and can be used to
    // continue below.
    EXPECT_EQ(p.feedBuffer(s, &cursor, &left).result, kUsbMidiPartial);
    // The first three packets are copied out before the ring is emptied, so that both halves can
    // be compared as one sequence.
    std::vector<ULONG> all = ring.packets;
    ring.packets.clear();
    ring.capacity = 1000;
    // The remaining bytes 4 4 5 5 hold no status; they become notes only because s carries the
    // running status 0x90 across the stop.
    s = p.feedBuffer(s, &cursor, &left);
    EXPECT_EQ(s.result, kUsbMidiTaken);
    EXPECT_EQ(left, 0u);
    all.insert(all.end(), ring.packets.begin(), ring.packets.end());
    ASSERT_EQ(all.size(), 5u);
    for (UCHAR i = 0; i < 5; ++i) EXPECT_EQ(all[i], pk(0x09, 0x90, i + 1, i + 1));
}

TEST(UsbMidiDepacketizer, Cases) {
    // An empty out means the packet must be rejected whole, with no part of it passed on. The
    // pairs differ in one detail: index 0x9 accepts status 90 but not 80, and index 0xF accepts F6
    // and F9 but not F7.
    struct Case {
        ULONG packet;
        std::vector<UCHAR> out;
    } cases[] = {
        {pk(0x09, 0x90, 0x3C, 0x64), {0x90, 0x3C, 0x64}},
        {pk(0x09, 0x80, 0x3C, 0x64), {}},
        {pk(0x19, 0x90, 0x3C, 0x64), {0x90, 0x3C, 0x64}},  // cable ignored
        {pk(0x0F, 0xF9, 0, 0), {0xF9}},
        {pk(0x0F, 0xF7, 0, 0), {}},
        {pk(0x0F, 0xF6, 0, 0), {0xF6}},
        {pk(0x00, 0x90, 1, 1), {}},
        {pk(0x01, 0x90, 1, 1), {}},
        {pk(0x02, 0xF1, 0x10, 0), {0xF1, 0x10}},
        {pk(0x02, 0xF2, 0x10, 0), {}},
        {pk(0x03, 0xF2, 0x10, 0x80), {}},
        {pk(0x04, 0xF0, 1, 2), {0xF0, 1, 2}},
        {pk(0x05, 0xF7, 0, 0), {0xF7}},
        {pk(0x06, 3, 0xF7, 0), {3, 0xF7}},
        {pk(0x07, 3, 4, 0xF7), {3, 4, 0xF7}},
        {pk(0x0C, 0xC0, 5, 0), {0xC0, 5}},
        {pk(0x0D, 0xC0, 5, 0), {}},
    };
    for (const Case& c : cases) {
        Bytes b;
        usbMidiDepacketize(c.packet, &b);
        EXPECT_EQ(b.bytes, c.out) << std::hex << c.packet;
    }
}

}  // namespace
