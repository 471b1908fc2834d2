/*
 * Looks up the parameter address map by id, by device address and by place in the request table.
 * An index from id to block and record is built at compile time; id lookups reach it through
 * slotOf, which does the range check, while address and request lookups walk kAddressMap in order.
 * The static assertions stop the build when the map breaks what these lookups rely on.
 */
#include "address_map.h"

namespace {

constexpr int kFirstMappedId = 135;
constexpr int kLastMappedId = 450;  // the last end mark

// Where each id of the map sits: its block and record, found once at compile time.
struct IdSlot {
    int8_t block;  // -1: no block
    uint8_t record;
    bool endMark;
};

struct IdIndex {
    IdSlot slots[kLastMappedId - kFirstMappedId + 1];
};

constexpr IdIndex makeIdIndex() {
    IdIndex x{};
    // Block 0 is a real block, so a zeroed slot would count as mapped; -1 marks it empty.
    for (IdSlot& s : x.slots) s = {-1, 0, false};
    for (int b = 0; b < kAddressBlockCount; ++b) {
        const AddressBlock& block = kAddressMap[b];
        int r = 0;
        for (; block.records[r].low != 0xFF; ++r) {
            const int id = block.records[r].id;
            // Reserved bytes carry id 0, which would index before the first slot.
            if (id)
                x.slots[id - kFirstMappedId] = {static_cast<int8_t>(b), static_cast<uint8_t>(r),
                                                false};
        }
        // Only the flag is set: the mark's block stays -1, so addressBlockOfId gives null for it.
        x.slots[block.records[r].id - kFirstMappedId].endMark = true;
    }
    return x;
}

constexpr IdIndex kIdIndex = makeIdIndex();

constexpr bool everyIdOfEveryBlockHasARecord() {
    for (const AddressBlock& block : kAddressMap) {
        if (block.records[0].low != 0x00) return false;
        for (int id = block.firstId; id <= block.lastId; ++id)
            if (kIdIndex.slots[id - kFirstMappedId].block != block.kind) return false;
    }
    return true;
}
static_assert(everyIdOfEveryBlockHasARecord());

// A kind doubles as an index into kAddressMap, and addressRecordOf compares it with a slot's block
// number.
constexpr bool blocksInKindOrder() {
    for (int b = 0; b < kAddressBlockCount; ++b)
        if (kAddressMap[b].kind != b) return false;
    return true;
}
static_assert(blocksInKindOrder());

const IdSlot* slotOf(int32_t id) {
    if (id < kFirstMappedId || id > kLastMappedId) return nullptr;
    return &kIdIndex.slots[id - kFirstMappedId];
}

}  // namespace

const AddressBlock* addressBlockOfId(int32_t id) {
    const IdSlot* s = slotOf(id);
    return s && s->block >= 0 ? &kAddressMap[s->block] : nullptr;
}

const AddressBlock* addressBlockOfAddress(const uint8_t address[4], int* instance) {
    for (const AddressBlock& block : kAddressMap) {
        if (address[0] != block.area) continue;
        // Section 1 with 3 instances takes bytes 1 to 3, and byte 3 is instance 2.
        if (address[2] < block.section || address[2] >= block.section + block.instances) continue;
        if (instance) *instance = address[2] - block.section;
        return &block;
    }
    return nullptr;
}

const ParseRecord* addressRecordOf(const AddressBlock* block, int32_t id) {
    const IdSlot* s = slotOf(id);
    if (!block || !s || s->block != block->kind) return nullptr;
    return &block->records[s->record];
}

bool isAddressEndMark(int32_t id) {
    const IdSlot* s = slotOf(id);
    return s && s->endMark;
}

// Adds up the instances of the blocks before this one: tone instance 2 is 1 + 1 + 2, entry 4. The
// block is matched by pointer, so a copy of a map entry gives -1.
int addressRequestEntry(const AddressBlock* block, int instance) {
    int entry = 0;
    for (const AddressBlock& b : kAddressMap) {
        if (&b == block) return entry + instance;
        entry += b.instances;
    }
    return -1;
}
