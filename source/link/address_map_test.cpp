/*
 * Checks the address map against the code that uses it: the message builder, the receive parser
 * and the request table. One test sends ids through a built message and back, one pins the ids and
 * addresses at block borders, one tries addresses that belong to no block, and the last walks the
 * request table in step with the map.
 */
#include "address_map.h"

#include "sysex.h"
#include "tav_packet.h"

#include "link_testing.h"

#include <gtest/gtest.h>

namespace {

// The value as the receive path reports it after a send of `sent`.
int32_t received(int32_t id, int32_t category, int32_t sent, int size) {
    // A one-byte value keeps 8 bits; a longer one carries 4 bits in each byte, so size 2 keeps
    // 0xFF and size 4 keeps 0xFFFF.
    const int32_t kept = size == 1 ? (sent & 0xFF) : (sent & ((1 << (4 * size)) - 1));
    const bool tone = category >= kCatTone1 && category <= kCatTone3;
    // This tone id is reported around zero: 0x5A is 90 and comes back as 26.
    if (tone && id == 265) return kept - 64;
    return kept;
}

TEST(AddressMap, EverySentIdComesBackAsItWent) {
    for (const AddressBlock& block : kAddressMap) {
        for (int instance = 0; instance < block.instances; ++instance) {
            // Each instance has its own category, so the three tones run from 107 to 109.
            const int32_t category = block.category + instance;
            for (int32_t id = block.firstId; id <= block.lastId; ++id) {
                if (id >= 225 && id <= 236) continue;  // names travel in the block message
                if (category >= kCatTone1 && category <= kCatTone3 && id == 275) continue;
                const ParseRecord* r = addressRecordOf(&block, id);
                ASSERT_NE(r, nullptr) << id;
                // Multiplying by the id gives neighbouring parameters different values, so a
                // mix-up of ids shows. Id 417 sends 0x3C45, of which its two bytes keep 0x45.
                const int32_t value = r->size == 1 ? 0x5A : 0x7FFF & (id * 37);
                uint8_t m[32];
                const int n = sysexBuildParameter(m, id, category, value);
                ASSERT_EQ(n, kDataSetOverhead + r->size) << id << " in " << category;
                PacketList list;
                ASSERT_EQ(packetToParameter(n, m, &list), 0) << id;
                ASSERT_EQ(list.count, 1) << id;
                EXPECT_EQ(list.packets[0]->type, category) << id;
                EXPECT_EQ(list.packets[0]->paramId, id);
                EXPECT_EQ(list.packets[0]->value, received(id, category, value, r->size)) << id;
                packetListFree(&list);
            }
        }
    }
}

// Tries the first and last ids of blocks, the ids just past them and the places where a reserved
// gap or a wider record shifts the addresses that follow.
TEST(AddressMap, BlockEdges) {
    struct Case {
        int32_t id, category;
        Bytes address;  // empty: no address
        uint8_t size;
    } cases[] = {
        {134, 40, {}, 0},
        {135, 40, {0x01, 0, 0, 0x00}, 1},
        {139, 40, {0x01, 0, 0, 0x04}, 4},  // four units, then a gap up to 08
        {140, 40, {0x01, 0, 0, 0x08}, 1},
        {158, 40, {0x01, 0, 0, 0x1C}, 1},
        {159, 40, {0x01, 0, 0, 0x2B}, 1},
        {223, 40, {0x01, 0, 0, 0x6B}, 1},
        {224, 40, {}, 0},  // end marks have no address
        {238, 106, {0x10, 0, 0, 0x0D}, 3},
        {239, 106, {0x10, 0, 0, 0x10}, 1},
        {262, 106, {}, 0},
        {263, 107, {0x10, 0, 0x01, 0x00}, 1},
        {307, 109, {0x10, 0, 0x03, 0x2F}, 1},
        {308, 107, {}, 0},
        {309, 114, {0x10, 0, 0x04, 0x00}, 1},
        {341, 114, {0x10, 0, 0x04, 0x7D}, 4},
        {342, 114, {}, 0},
        {363, 115, {0x10, 0, 0x06, 0x4D}, 4},
        {385, 116, {0x10, 0, 0x08, 0x4D}, 4},
        {407, 117, {0x10, 0, 0x0A, 0x4D}, 4},
        {409, 118, {0x10, 0, 0x0C, 0x00}, 1},
        {415, 118, {0x10, 0, 0x0C, 0x06}, 2},
        {416, 118, {}, 0},
        {417, 119, {0x10, 0, 0x0D, 0x00}, 2},
        {449, 134, {0x10, 0, 0x1C, 0x40}, 2},
        {450, 134, {}, 0},
    };
    for (const Case& c : cases) {
        // The filler shows whether the address was written: parameterToAddress returns 0 for
        // mapped and unmapped ids alike.
        uint8_t a[4] = {0xEE, 0xEE, 0xEE, 0xEE};
        EXPECT_EQ(parameterToAddress(c.id, c.category, a), 0) << c.id;
        const AddressBlock* block = addressBlockOfId(c.id);
        if (c.address.empty()) {
            EXPECT_EQ(block, nullptr) << c.id;
            EXPECT_EQ(a[0], 0xEE) << c.id;
            continue;
        }
        ASSERT_NE(block, nullptr) << c.id;
        EXPECT_EQ(Bytes(a, a + 4), c.address) << c.id;
        EXPECT_EQ(addressRecordOf(block, c.id)->size, c.size) << c.id;
        int instance = -1;
        EXPECT_EQ(addressBlockOfAddress(a, &instance), block) << c.id;
        // The instance found from the address must lead back to the category: pattern section 0x1C
        // is instance 15, and 119 + 15 is 134.
        EXPECT_EQ(block->category + instance, c.category) << c.id;
    }
    for (int32_t mark : {224, 262, 308, 342, 364, 386, 408, 416, 450})
        EXPECT_TRUE(isAddressEndMark(mark)) << mark;
    // 134, 451 and 600 lie outside the id index and must be turned away before it is read.
    for (int32_t id : {134, 135, 223, 225, 451, 600}) EXPECT_FALSE(isAddressEndMark(id)) << id;
    // An id of one block has no record in another.
    EXPECT_EQ(addressRecordOf(addressBlockOfId(135), 225), nullptr);
}

TEST(AddressMap, AddressesOutsideTheMap) {
    // 0x05 falls between two effect sections, and 0x1D follows the last of the 16 patterns that
    // start at 0x0D.
    const Bytes outside[] = {{0x10, 0, 0x05, 0}, {0x10, 0, 0x1D, 0}, {0x02, 0, 0, 0},
                             {0x01, 0, 0x01, 0}, {0x0F, 0, 0x06, 0}, {0x20, 0, 0, 0}};
    for (const Bytes& a : outside) {
        int instance = 7;
        EXPECT_EQ(addressBlockOfAddress(a.data(), &instance), nullptr) << int(a[0]) << int(a[2]);
        // A failed lookup leaves the caller's instance as it was.
        EXPECT_EQ(instance, 7);
    }
}

TEST(AddressMap, RequestTableFollowsTheMap) {
    // Counts entries across blocks and instances, in the order addressRequestEntry assumes.
    int e = 0;
    for (const AddressBlock& block : kAddressMap) {
        for (int i = 0; i < block.instances; ++i, ++e) {
            EXPECT_EQ(addressRequestEntry(&block, i), e);
            const uint8_t* rq = RequestTable[e].bytes;
            int instance = -1;
            // In a request the four address bytes start at offset 7 and the four size bytes at
            // offset 11.
            EXPECT_EQ(addressBlockOfAddress(rq + 7, &instance), &block) << e;
            EXPECT_EQ(instance, i) << e;
            EXPECT_EQ(Bytes(rq + 11, rq + 15), Bytes(block.requestSize, block.requestSize + 4));
            // The size covers every record of the block.
            const ParseRecord* r = block.records;
            while (r[1].low != 0xFF) ++r;
            // The size is split into 7-bit groups: the distortion block ends at 0x7D + 4 = 129,
            // stored as 1 and 1.
            EXPECT_EQ(r->low + r->size, (rq[13] << 7) | rq[14]) << e;
        }
    }
    // The table must hold no data request beyond those of the map, 26 in all.
    EXPECT_EQ(e, kDataRequestEntries);
}

}  // namespace
