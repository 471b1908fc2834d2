/*
 * Builds System Exclusive messages in buffers supplied by the caller: single parameters, fixed
 * commands, requests and whole patch sections. Data sets and requests share a seven-byte head,
 * then four address bytes from byte 7 and the data or size from byte 11, closed by a checksum and
 * 0xF7. A single parameter gets its address from the address map, and the packing step reads that
 * address back from the message to decide whether the id belongs there. Section builders arrange
 * image cells in a local array and hand it to buildSection. No builder checks the buffer size, so
 * the caller must provide enough room.
 */
#include "sysex.h"

#include "address_map.h"
#include "kz_ids.h"

#include <stdio.h>
#include <string.h>

namespace {

// The twelve characters of the patch name. They are refused as single parameters and travel in the
// common section.
constexpr int32_t kFirstNameId = 225, kLastNameId = 236;

// Makes the covered bytes plus the checksum a multiple of 128. For 0F 00 06 00 01 the sum is 22
// and the result 106. The outer remainder turns 128 into 0 when the sum is already a multiple.
constexpr uint8_t checksumOf(const uint8_t* p, int n) {
    unsigned sum = 0;
    for (int i = 0; i < n; ++i) sum += p[i];
    return static_cast<uint8_t>((128 - sum % 128) % 128);
}

constexpr int putHead(uint8_t* out, uint8_t command) {
    out[0] = 0xF0;
    out[1] = kzManufacturerId;
    out[2] = kzDeviceId;
    out[3] = kzModelId[0];
    out[4] = kzModelId[1];
    out[5] = kzModelId[2];
    out[6] = command;
    return 7;
}

constexpr int buildRequest(uint8_t* out, const uint8_t* address, const uint8_t* size) {
    putHead(out, kSysExDataRequest);
    for (int i = 0; i < 4; ++i) {
        out[7 + i] = address[i];
        out[11 + i] = size[i];
    }
    // Covers bytes 7 to 14, so address and size must be in place first.
    out[15] = checksumOf(out + 7, 8);
    out[16] = 0xF7;
    return kRequestLength;
}

struct RequestTableData {
    SysExEntry entries[kRequestTableSize];
};

// One request for every instance of every block, in the map's order, then the identity
// request.
constexpr int instancesOfTheMap() {
    int n = 0;
    for (const AddressBlock& block : kAddressMap) n += block.instances;
    return n;
}
// Ties the table size to the map. With fewer instances the identity request would land before
// kIdentityRequestEntry, with more it would need a place past the end.
static_assert(instancesOfTheMap() == kDataRequestEntries);

constexpr RequestTableData makeRequestTable() {
    RequestTableData t{};
    int e = 0;
    for (const AddressBlock& block : kAddressMap) {
        // The index e runs on across blocks while i restarts, so instances of one block are
        // neighbours that differ only in the section byte and the checksum.
        for (int i = 0; i < block.instances; ++i, ++e) {
            const uint8_t address[4] = {block.area, 0x00, static_cast<uint8_t>(block.section + i),
                                        0x00};
            t.entries[e].length = buildRequest(t.entries[e].bytes, address, block.requestSize);
        }
    }
    constexpr uint8_t identity[6] = {0xF0, 0x7E, 0x10, 0x06, 0x01, 0xF7};
    // After the loops e equals kDataRequestEntries, the last entry. The identity request is a
    // universal message with its own layout, without address or checksum.
    for (int i = 0; i < 6; ++i) t.entries[e].bytes[i] = identity[i];
    t.entries[e].length = 6;
    return t;
}

constexpr RequestTableData kRequestTable = makeRequestTable();
static_assert(kRequestTable.entries[kIdentityRequestEntry].length == 6);

}  // namespace

const SysExEntry* const RequestTable = kRequestTable.entries;

uint8_t calcChecksum(const uint8_t* addressAndData, int n) {
    return checksumOf(addressAndData, 4 + n);
}

uint8_t calcChecksumRQ(const uint8_t* bytes) { return checksumOf(bytes, 8); }

void valueToNibbles(int32_t value, uint8_t* units, int n) {
    // Shifting the unsigned copy keeps negative values well defined. With n = 4, 32868 = 0x8064
    // gives 8 0 6 4. Bits above the n units are dropped: 300 = 0x12C with n = 2 gives 2 and 12.
    const uint32_t v = static_cast<uint32_t>(value);
    if (n == 1) {
        units[0] = static_cast<uint8_t>(v & 0xFF);
        return;
    }
    for (int k = 0; k < n; ++k) units[k] = static_cast<uint8_t>((v >> (4 * (n - 1 - k))) & 0x0F);
}

int parameterToAddress(int32_t id, int32_t category, uint8_t address[4]) {
    const AddressBlock* block = addressBlockOfId(id);
    if (!block) return 0;
    const ParseRecord* r = addressRecordOf(block, id);
    if (!r) return -1;
    // The instance of a block that has several comes from the category, unchecked: the
    // packing refuses an id whose address then lies in another block.
    const uint8_t section =
        block->instances > 1 ? static_cast<uint8_t>(category - kCatCommon) : block->section;
    // For a tone id in category 109 the section is 109 - 106 = 3.
    const uint8_t a[4] = {block->area, 0x00, section, r->low};
    memcpy(address, a, 4);
    return 0;
}

void parameterBlockSize(int32_t id, uint8_t size[4]) {
    if (const AddressBlock* block = addressBlockOfId(id)) memcpy(size, block->requestSize, 4);
}

// The address must already be in the message. The record is looked up in the block that this
// address falls in, not in the id's own block, which is how a category that does not suit the id
// is refused.
int parameterToPacketData(uint8_t* message, int32_t value, int32_t id) {
    const uint8_t* a = message + 7;
    // Addresses in the user patch area take no single parameters.
    if (a[0] == 0x20 && a[1] <= 0x3F) {
        printf("packetToParameter(): User Patch(A-1 ～ H-8)\n");
        return 0;
    }
    const AddressBlock* block = addressBlockOfAddress(a, nullptr);
    if (!block) return 0;
    const ParseRecord* r = addressRecordOf(block, id);
    if (!r) {
        printf("packetToParameter(): %s DATA nothing.\n", block->name);
        return 0;
    }
    if (id >= kFirstNameId && id <= kLastNameId) {
        printf("packetToParameter(): Patch Name\n");
        return 0;
    }
    valueToNibbles(value, message + 11, r->size);
    return r->size;
}

int sysexBuildDataSet(uint8_t* out, const uint8_t address[4], const uint8_t* data, int n) {
    putHead(out, kSysExDataSet);
    memcpy(out + 7, address, 4);
    // With n = 0 the data pointer is not read. The checksum comes after the copy because it is
    // computed from the finished bytes in out.
    if (n > 0) memcpy(out + 11, data, n);
    out[11 + n] = calcChecksum(out + 7, n);
    out[12 + n] = 0xF7;
    return kDataSetOverhead + n;
}

int sysexBuildRequest(uint8_t* out, const uint8_t address[4], const uint8_t size[4]) {
    return buildRequest(out, address, size);
}

int sysexBuildParameter(uint8_t* out, int32_t id, int32_t category, int32_t value) {
    uint8_t address[4] = {};
    // The block is tested separately because parameterToAddress also returns 0 for an id outside
    // every block, which would leave an all-zero address here.
    if (!addressBlockOfId(id) || parameterToAddress(id, category, address) != 0) return 0;
    putHead(out, kSysExDataSet);
    memcpy(out + 7, address, 4);
    const int n = parameterToPacketData(out, value, id);
    // By now the head and address are written, so on refusal the buffer is changed and only the
    // returned 0 tells the caller not to send it.
    if (n == 0) return 0;
    out[11 + n] = calcChecksum(out + 7, n);
    out[12 + n] = 0xF7;
    return kDataSetOverhead + n;
}

int sysexBuildCommand(uint8_t* out, int32_t id, int32_t destination) {
    if (id == 467 || id == 468) {
        // The two commands differ in the last address byte: 0 for 467 and 1 for 468.
        const uint8_t address[4] = {0x0F, 0x00, 0x06, static_cast<uint8_t>(id - 467)};
        const uint8_t data = 0x01;
        return sysexBuildDataSet(out, address, &data, 1);
    }
    if (id >= 469 && id <= 532) {
        if (destination != 533 && destination != 534) return 0;
        const uint8_t address[4] = {0x0F, 0x00, 0x05, 0x00};
        // The size field carries arguments here instead of a length: the destination in the second
        // byte and the id's number, 0-63, in the third. Id 532 to destination 533 gives 57 00 3F
        // 7F.
        const uint8_t size[4] = {0x57, static_cast<uint8_t>(destination == 533 ? 0x00 : 0x20),
                                 static_cast<uint8_t>(id - 469), 0x7F};
        return buildRequest(out, address, size);
    }
    if (id == 538) {
        const uint8_t address[4] = {0x0F, 0x00, 0x00, 0x00};
        const uint8_t size[4] = {0x00, 0x00, 0x00, 0x01};
        return buildRequest(out, address, size);
    }
    return 0;
}

// --- Section messages -----------------------------------------------------------------

namespace {

// The first id of each section message.
constexpr int32_t kIdToneOsc = 263, kIdToneFilter = 272, kIdToneAmp = 283, kIdToneLfo = 290,
                  kIdToneModLfo = 300, kIdArpCommon = 409, kIdArpPattern = 417;

uint8_t byteOf(int32_t v) { return static_cast<uint8_t>(static_cast<uint32_t>(v) & 0xFF); }
uint8_t plus64(int32_t v) { return byteOf(v + 64); }
// The lowest value, -63, becomes 0 where v + 64 would give 1. Other values keep the offset: -62 is
// 2, 0 is 64 and 63 is 127.
uint8_t bipolar(int32_t v) { return v == -63 ? 0 : byteOf(v + 64); }
// Here -63 stays at 1, so the two functions differ for that value alone and must not be exchanged.
uint8_t bipolar1(int32_t v) { return v == -63 ? 1 : byteOf(v + 64); }

// A section starts at the address of its first id, in the given instance of its block.
int buildSection(uint8_t* out, int32_t firstId, int instance, const uint8_t* data, int n) {
    // Both lookups are used without a null check, so a first id needs a block and a record in the
    // map. The instance counts from 0, which is why the tone builders pass tone - 1.
    const AddressBlock* block = addressBlockOfId(firstId);
    const uint8_t address[4] = {block->area, 0x00, static_cast<uint8_t>(block->section + instance),
                                addressRecordOf(block, firstId)->low};
    return sysexBuildDataSet(out, address, data, n);
}

}  // namespace

int sysexBuildPatchCommon(uint8_t* out, const ParamImage* image) {
    const int32_t* c = image->cells;
    // Zeroed because bytes 17, 24, 33 and 37-40 have no cell behind them and go out as 0.
    uint8_t d[46] = {};
    for (int i = 0; i < 12; ++i) d[i] = byteOf(c[kCellName + i]);
    d[12] = byteOf(c[0]);
    // The tempo takes three units, so 120 = 0x078 fills bytes 13-15 with 0, 7 and 8.
    valueToNibbles(c[2], d + 13, 3);
    d[16] = byteOf(c[3]);
    d[18] = byteOf(c[4]);
    d[19] = byteOf(c[5]);
    d[20] = byteOf(c[6]);
    d[21] = plus64(c[7]);
    // Cells 8 and 9 change places in the message.
    d[22] = byteOf(c[9]);
    d[23] = byteOf(c[8]);
    for (int t = 0; t < 3; ++t) {
        // Switch and selection alternate for the three tones in bytes 25-30, although the image
        // keeps them inside each tone's own cells.
        d[25 + 2 * t] = byteOf(c[toneBase(t) + kToneSw]);
        d[26 + 2 * t] = byteOf(c[toneBase(t) + kToneSelect]);
    }
    d[31] = byteOf(c[10]);
    d[32] = byteOf(c[kCellEffectsSw]);
    d[34] = byteOf(c[kCellTempoSync]);
    d[35] = byteOf(c[kCellLowBoost]);
    d[36] = byteOf(c[11]);
    d[41] = byteOf(c[12]);
    for (int i = 0; i < 4; ++i) d[42 + i] = byteOf(c[kCellEffects + i]);
    return buildSection(out, kFirstNameId, 0, d, 46);
}

int sysexBuildToneOsc(uint8_t* out, const ParamImage* image, int tone) {
    const int32_t* T = image->cells + toneBase(tone - 1);
    // The fixed 0 in third place has no cell. Without it the following values would move to the
    // wrong addresses.
    const uint8_t d[10] = {byteOf(T[12]),  byteOf(T[13]), 0,
                           plus64(T[14]),  plus64(T[15]), byteOf(T[16]),
                           byteOf(T[17]),  byteOf(T[18]), byteOf(T[19]),
                           bipolar1(T[20])};
    return buildSection(out, kIdToneOsc, tone - 1, d, 10);
}

int sysexBuildToneFilter(uint8_t* out, const ParamImage* image, int tone, int useDefault) {
    const int32_t* T = image->cells + toneBase(useDefault ? 0 : tone - 1);
    // Cell 25 goes before cell 24 because they hold ids 275 and 276, which puts the message back
    // in id order.
    const uint8_t d[11] = {byteOf(T[21]),  byteOf(T[22]), byteOf(T[23]),  plus64(T[25]),
                           bipolar(T[24]), byteOf(T[26]), byteOf(T[27]),  byteOf(T[28]),
                           byteOf(T[29]),  byteOf(T[30]), bipolar1(T[31])};
    return buildSection(out, kIdToneFilter, tone - 1, d, 11);
}

int sysexBuildToneAmp(uint8_t* out, const ParamImage* image, int tone, int useDefault) {
    const int32_t* T = image->cells + toneBase(useDefault ? 0 : tone - 1);
    // The last byte is id 289, whose -63 goes out as 0, just as when it is sent alone. Section and
    // single change must agree on the conversion.
    const uint8_t d[7] = {byteOf(T[32]), bipolar(T[33]), byteOf(T[34]), byteOf(T[35]),
                          byteOf(T[36]), byteOf(T[37]),  bipolar(T[38])};
    return buildSection(out, kIdToneAmp, tone - 1, d, 7);
}

int sysexBuildToneLfo(uint8_t* out, const ParamImage* image, int tone, int useDefault) {
    const int32_t* T = image->cells + toneBase(useDefault ? 0 : tone - 1);
    const uint8_t d[10] = {byteOf(T[2]),    byteOf(T[3]),   byteOf(T[4]),   byteOf(T[5]),
                           byteOf(T[6]),    byteOf(T[7]),   bipolar1(T[8]), bipolar1(T[9]),
                           bipolar1(T[10]), bipolar1(T[11])};
    return buildSection(out, kIdToneLfo, tone - 1, d, 10);
}

int sysexBuildToneModLfo(uint8_t* out, const ParamImage* image, int tone) {
    const int32_t* T = image->cells + toneBase(tone - 1);
    // Two fixed zeros fill bytes 4 and 5, so cell 43 lands on byte 6.
    const uint8_t d[10] = {byteOf(T[39]),   byteOf(T[40]),   byteOf(T[41]),   byteOf(T[42]),  0, 0,
                           bipolar1(T[43]), bipolar1(T[44]), bipolar1(T[45]), bipolar1(T[46])};
    return buildSection(out, kIdToneModLfo, tone - 1, d, 10);
}

int sysexBuildArpCommon(uint8_t* out, const ParamImage* image) {
    uint8_t d[8];
    for (int i = 0; i < 6; ++i) d[i] = byteOf(image->cells[kCellArpCommon + i]);
    // The seventh cell takes two units, so seven cells fill eight bytes: 32 is sent as 2 and 0.
    valueToNibbles(image->cells[kCellArpCommon + 6], d + 6, 2);
    return buildSection(out, kIdArpCommon, 0, d, 8);
}

int sysexBuildArpPattern(uint8_t* out, const ParamImage* image, int pattern) {
    // The pattern counts from 0, unlike the tone arguments above, which count from 1.
    const int32_t* P = image->cells + kCellArpPattern + kPatternCells * pattern;
    uint8_t d[66];
    // Two units per cell leave room for 128, which needs more than seven bits and goes out as 8
    // and 0. The 33 cells give 66 data bytes and, with the overhead, a message of 79, the longest
    // section.
    for (int i = 0; i < 33; ++i) valueToNibbles(P[i], d + 2 * i, 2);
    return buildSection(out, kIdArpPattern, pattern, d, 66);
}
