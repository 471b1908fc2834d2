// The instrument's parameter address map: the blocks of its parameter memory, where
// each lies, how big a request for it is, and which id sits at which address with how
// many data bytes. The message builder, the receive parser and the editor's apply path
// all read it from here.
#pragma once

#include <stdint.h>

// One address of a block: its low byte, its data bytes and the id stored there.
struct ParseRecord {
    uint8_t low;   // low address byte; FF in the end record
    uint8_t size;  // 1-4 bytes
    int16_t id;    // 0: reserved byte; the block's end mark in the end record
};

enum AddressBlockKind : uint8_t {
    kBlockSystem,
    kBlockCommon,
    kBlockTone,
    kBlockDistortion,
    kBlockFlanger,
    kBlockDelay,
    kBlockReverb,
    kBlockArpCommon,
    kBlockArpPattern,
};
const int kAddressBlockCount = 9;

struct AddressBlock {
    AddressBlockKind kind;
    uint8_t area;       // address byte 1: 01 system, 10 temporary patch
    uint8_t section;    // address byte 3 of the first instance
    uint8_t instances;  // 3 tones, 16 arpeggio patterns, else 1
    int16_t firstId, lastId;
    int16_t category;            // of the first instance; one more for each further one
    uint8_t requestSize[4];      // of the data request for one instance
    const char* refusal;         // printed when an id of another block is packed for it
    const ParseRecord* records;  // ascending low bytes, closed by {FF, 1, end mark}
};

namespace address_map {

template <int N>
struct Records {
    ParseRecord records[N] = {};
    int count = 0;
    constexpr void add(int low, int size, int id) {
        records[count++] = {static_cast<uint8_t>(low), static_cast<uint8_t>(size),
                            static_cast<int16_t>(id)};
    }
    // n records of one size from low/id on; low steps by step, id by 1 (0 stays 0).
    constexpr void run(int low, int id, int n, int size = 1, int step = 1) {
        for (int i = 0; i < n; ++i) add(low + i * step, size, id ? id + i : 0);
    }
    constexpr void end(int mark) { add(0xFF, 1, mark); }
};

inline constexpr auto kSystemRecords = [] {
    Records<120> t;
    t.run(0x00, 135, 4);
    t.add(0x04, 4, 139);
    t.run(0x08, 140, 2);
    t.add(0x0A, 3, 142);
    t.run(0x0D, 143, 16);
    t.run(0x1D, 0, 14);
    t.run(0x2B, 159, 65);
    t.run(0x6C, 0, 2);
    t.end(224);
    return t;
}();

inline constexpr auto kCommonRecords = [] {
    Records<64> t;
    t.run(0x00, 225, 13);
    t.add(0x0D, 3, 238);
    t.add(0x10, 1, 239);
    t.add(0x11, 1, 0);
    t.run(0x12, 240, 6);
    t.add(0x18, 1, 0);
    t.run(0x19, 246, 8);
    t.add(0x21, 1, 0);
    t.run(0x22, 254, 3);
    t.run(0x25, 0, 4);
    t.run(0x29, 257, 5);
    t.run(0x2E, 0, 15);
    t.end(262);
    return t;
}();

inline constexpr auto kToneRecords = [] {
    Records<64> t;
    t.add(0x00, 1, 263);
    t.add(0x01, 1, 264);
    t.add(0x02, 1, 0);
    t.run(0x03, 265, 39);
    t.run(0x2A, 0, 2);
    t.run(0x2C, 304, 4);
    t.run(0x30, 0, 14);
    t.end(308);
    return t;
}();

// A type or switch byte, then parameters of four 4-bit units each.
template <int N>
constexpr Records<N + 2> effectRecords(int type, int mark) {
    Records<N + 2> t;
    t.add(0x00, 1, type);
    t.run(0x01, type + 1, N, 4, 4);
    t.end(mark);
    return t;
}
inline constexpr auto kDistortionRecords = effectRecords<32>(309, 342);
inline constexpr auto kFlangerRecords = effectRecords<20>(343, 364);
inline constexpr auto kDelayRecords = effectRecords<20>(365, 386);
inline constexpr auto kReverbRecords = effectRecords<20>(387, 408);

inline constexpr auto kArpCommonRecords = [] {
    Records<8> t;
    t.run(0x00, 409, 6);
    t.add(0x06, 2, 415);
    t.end(416);
    return t;
}();

inline constexpr auto kArpPatternRecords = [] {
    Records<34> t;
    t.run(0x00, 417, 33, 2, 2);
    t.end(450);
    return t;
}();

static_assert(kSystemRecords.count == 106 && kCommonRecords.count == 60 &&
              kToneRecords.count == 63);

}  // namespace address_map

inline constexpr AddressBlock kAddressMap[kAddressBlockCount] = {
    {kBlockSystem,
     0x01,
     0x00,
     1,
     135,
     223,
     40,
     {0, 0, 0x00, 0x6E},
     "packetToParameter(): System DATA nothing.\n",
     address_map::kSystemRecords.records},
    {kBlockCommon,
     0x10,
     0x00,
     1,
     225,
     261,
     106,
     {0, 0, 0x00, 0x3D},
     "packetToParameter(): Patch Common DATA nothing.\n",
     address_map::kCommonRecords.records},
    {kBlockTone,
     0x10,
     0x01,
     3,
     263,
     307,
     107,
     {0, 0, 0x00, 0x3E},
     "packetToParameter(): Patch Tone DATA nothing.\n",
     address_map::kToneRecords.records},
    {kBlockDistortion,
     0x10,
     0x04,
     1,
     309,
     341,
     114,
     {0, 0, 0x01, 0x01},
     "packetToParameter(): Patch Distortion DATA nothing.\n",
     address_map::kDistortionRecords.records},
    {kBlockFlanger,
     0x10,
     0x06,
     1,
     343,
     363,
     115,
     {0, 0, 0x00, 0x51},
     "packetToParameter(): Patch Flanger DATA nothing.\n",
     address_map::kFlangerRecords.records},
    {kBlockDelay,
     0x10,
     0x08,
     1,
     365,
     385,
     116,
     {0, 0, 0x00, 0x51},
     "packetToParameter(): Patch Delay DATA nothing.\n",
     address_map::kDelayRecords.records},
    {kBlockReverb,
     0x10,
     0x0A,
     1,
     387,
     407,
     117,
     {0, 0, 0x00, 0x51},
     "packetToParameter(): Patch Reverb DATA nothing.\n",
     address_map::kReverbRecords.records},
    {kBlockArpCommon,
     0x10,
     0x0C,
     1,
     409,
     415,
     118,
     {0, 0, 0x00, 0x08},
     "packetToParameter(): Patch Arpeggio Common DATA nothing.\n",
     address_map::kArpCommonRecords.records},
    {kBlockArpPattern,
     0x10,
     0x0D,
     16,
     417,
     449,
     119,
     {0, 0, 0x00, 0x42},
     "packetToParameter(): Patch Arpeggio Pattern DATA nothing.\n",
     address_map::kArpPatternRecords.records},
};

// The block holding the id, or null for an id outside every block (end marks included).
const AddressBlock* addressBlockOfId(int32_t id);
// The block an address lies in, and which instance of it (0 when it has one); null for
// an address outside every block.
const AddressBlock* addressBlockOfAddress(const uint8_t address[4], int* instance);
// The record of an id of the block, null when the block has none.
const ParseRecord* addressRecordOf(const AddressBlock* block, int32_t id);
// An id that closes a block's records and names no cell.
bool isAddressEndMark(int32_t id);
// The request-table entry that asks for the given instance of the block.
int addressRequestEntry(const AddressBlock* block, int instance);
