// The instrument's parameter address map: the blocks of its parameter memory, where
// each lies, how big a request for it is, and which id sits at which address with how
// many data bytes. The message builder, the receive parser and the editor's apply path
// all read it from here.
#pragma once

#include <stddef.h>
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
    const char* name;            // named when an id of another block is packed for it
    const ParseRecord* records;  // ascending low bytes, closed by {FF, 1, end mark}
};

namespace address_map {

// A run of ids at consecutive addresses, each `size` bytes long; id 0 is a run of
// reserved bytes. A block's runs cover it from low byte 00 without a gap.
struct Run {
    int16_t id;
    uint8_t count;
    uint8_t size;
};

inline constexpr Run kSystemRuns[] = {{135, 4, 1},  {139, 1, 4}, {140, 2, 1},  {142, 1, 3},
                                      {143, 16, 1}, {0, 14, 1},  {159, 65, 1}, {0, 2, 1}};
inline constexpr Run kCommonRuns[] = {{225, 13, 1}, {238, 1, 3}, {239, 1, 1}, {0, 1, 1},
                                      {240, 6, 1},  {0, 1, 1},   {246, 8, 1}, {0, 1, 1},
                                      {254, 3, 1},  {0, 4, 1},   {257, 5, 1}, {0, 15, 1}};
inline constexpr Run kToneRuns[] = {{263, 1, 1}, {264, 1, 1}, {0, 1, 1}, {265, 39, 1},
                                    {0, 2, 1},   {304, 4, 1}, {0, 14, 1}};
// The effects: a type or switch byte, then parameters of four 4-bit units each.
inline constexpr Run kDistortionRuns[] = {{309, 1, 1}, {310, 32, 4}};
inline constexpr Run kFlangerRuns[] = {{343, 1, 1}, {344, 20, 4}};
inline constexpr Run kDelayRuns[] = {{365, 1, 1}, {366, 20, 4}};
inline constexpr Run kReverbRuns[] = {{387, 1, 1}, {388, 20, 4}};
inline constexpr Run kArpCommonRuns[] = {{409, 6, 1}, {415, 1, 2}};
inline constexpr Run kArpPatternRuns[] = {{417, 33, 2}};

template <int N>
struct Records {
    ParseRecord records[N] = {};
    int16_t firstId = 0, lastId = 0;
    int bytes = 0;  // the block's size
};

template <size_t R>
constexpr int recordCount(const Run (&runs)[R]) {
    int n = 1;  // the end record
    for (const Run& r : runs) n += r.count;
    return n;
}

// The records of a block, closed by its end mark: the id after its last.
template <const auto& runs>
constexpr auto recordsOf() {
    Records<recordCount(runs)> t;
    int k = 0, low = 0;
    for (const Run& r : runs) {
        for (int i = 0; i < r.count; ++i, ++k, low += r.size) {
            const int id = r.id ? r.id + i : 0;
            t.records[k] = {static_cast<uint8_t>(low), r.size, static_cast<int16_t>(id)};
            if (id && !t.firstId) t.firstId = static_cast<int16_t>(id);
            if (id) t.lastId = static_cast<int16_t>(id);
        }
    }
    t.records[k] = {0xFF, 1, static_cast<int16_t>(t.lastId + 1)};
    t.bytes = low;
    return t;
}

inline constexpr auto kSystemRecords = recordsOf<kSystemRuns>();
inline constexpr auto kCommonRecords = recordsOf<kCommonRuns>();
inline constexpr auto kToneRecords = recordsOf<kToneRuns>();
inline constexpr auto kDistortionRecords = recordsOf<kDistortionRuns>();
inline constexpr auto kFlangerRecords = recordsOf<kFlangerRuns>();
inline constexpr auto kDelayRecords = recordsOf<kDelayRuns>();
inline constexpr auto kReverbRecords = recordsOf<kReverbRuns>();
inline constexpr auto kArpCommonRecords = recordsOf<kArpCommonRuns>();
inline constexpr auto kArpPatternRecords = recordsOf<kArpPatternRuns>();

// A block of the map from its place in the instrument's memory and its records; the
// request asks for the block's size as four 7-bit groups.
template <int N>
constexpr AddressBlock block(AddressBlockKind kind, uint8_t area, uint8_t section,
                             uint8_t instances, int16_t category, const char* name,
                             const Records<N>& r) {
    return {
        kind,      area,
        section,   instances,
        r.firstId, r.lastId,
        category,  {0, 0, static_cast<uint8_t>(r.bytes >> 7), static_cast<uint8_t>(r.bytes & 0x7F)},
        name,      r.records};
}

}  // namespace address_map

namespace address_map {
inline constexpr AddressBlock kAddressMap[kAddressBlockCount] = {
    block(kBlockSystem, 0x01, 0x00, 1, 40, "System", kSystemRecords),
    block(kBlockCommon, 0x10, 0x00, 1, 106, "Patch Common", kCommonRecords),
    block(kBlockTone, 0x10, 0x01, 3, 107, "Patch Tone", kToneRecords),
    block(kBlockDistortion, 0x10, 0x04, 1, 114, "Patch Distortion", kDistortionRecords),
    block(kBlockFlanger, 0x10, 0x06, 1, 115, "Patch Flanger", kFlangerRecords),
    block(kBlockDelay, 0x10, 0x08, 1, 116, "Patch Delay", kDelayRecords),
    block(kBlockReverb, 0x10, 0x0A, 1, 117, "Patch Reverb", kReverbRecords),
    block(kBlockArpCommon, 0x10, 0x0C, 1, 118, "Patch Arpeggio Common", kArpCommonRecords),
    block(kBlockArpPattern, 0x10, 0x0D, 16, 119, "Patch Arpeggio Pattern", kArpPatternRecords),
};
}  // namespace address_map

using address_map::kAddressMap;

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
