#include "sysex.h"

#include "kz_ids.h"

#include <stdio.h>
#include <string.h>

namespace {

enum Block {
    kBlockNone,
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

Block blockOfId(int32_t id) {
    if (id >= 135 && id <= 223) return kBlockSystem;
    if (id >= 225 && id <= 261) return kBlockCommon;
    if (id >= 263 && id <= 307) return kBlockTone;
    if (id >= 309 && id <= 341) return kBlockDistortion;
    if (id >= 343 && id <= 363) return kBlockFlanger;
    if (id >= 365 && id <= 385) return kBlockDelay;
    if (id >= 387 && id <= 407) return kBlockReverb;
    if (id >= 409 && id <= 415) return kBlockArpCommon;
    if (id >= 417 && id <= 449) return kBlockArpPattern;
    return kBlockNone;
}

// Low address byte of an id inside its block, -1 when the block has no entry.
int lowAddress(int32_t id) {
    switch (blockOfId(id)) {
    case kBlockSystem:
        if (id <= 139) return id - 135;
        if (id <= 142) return 0x08 + (id - 140);
        if (id <= 158) return 0x0D + (id - 143);
        return 0x2B + (id - 159);
    case kBlockCommon:
        if (id <= 238) return id - 225;
        if (id == 239) return 0x10;
        if (id <= 245) return 0x12 + (id - 240);
        if (id <= 253) return 0x19 + (id - 246);
        if (id <= 256) return 0x22 + (id - 254);
        return 0x29 + (id - 257);
    case kBlockTone:
        if (id == 263) return 0x00;
        if (id == 264) return 0x01;
        if (id <= 303) return 0x03 + (id - 265);
        return 0x2C + (id - 304);
    case kBlockDistortion: return id == 309 ? 0 : 0x01 + 4 * (id - 310);
    case kBlockFlanger: return id == 343 ? 0 : 0x01 + 4 * (id - 344);
    case kBlockDelay: return id == 365 ? 0 : 0x01 + 4 * (id - 366);
    case kBlockReverb: return id == 387 ? 0 : 0x01 + 4 * (id - 388);
    case kBlockArpCommon: return id - 409;
    case kBlockArpPattern: return id == 417 ? 0 : 0x02 + 2 * (id - 418);
    case kBlockNone: break;
    }
    return -1;
}

Block blockOfAddress(const uint8_t* a) {
    if (a[0] == 0x01) return kBlockSystem;
    if (a[0] != 0x10) return kBlockNone;
    switch (a[2]) {
    case 0x00: return kBlockCommon;
    case 0x01:
    case 0x02:
    case 0x03: return kBlockTone;
    case 0x04: return kBlockDistortion;
    case 0x06: return kBlockFlanger;
    case 0x08: return kBlockDelay;
    case 0x0A: return kBlockReverb;
    case 0x0C: return kBlockArpCommon;
    default: return a[2] >= 0x0D && a[2] <= 0x1C ? kBlockArpPattern : kBlockNone;
    }
}

const char* blockRefusal(Block b) {
    switch (b) {
    case kBlockSystem: return "packetToParameter(): System DATA nothing.\n";
    case kBlockCommon: return "packetToParameter(): Patch Common DATA nothing.\n";
    case kBlockTone: return "packetToParameter(): Patch Tone DATA nothing.\n";
    case kBlockDistortion: return "packetToParameter(): Patch Distortion DATA nothing.\n";
    case kBlockFlanger: return "packetToParameter(): Patch Flanger DATA nothing.\n";
    case kBlockDelay: return "packetToParameter(): Patch Delay DATA nothing.\n";
    case kBlockReverb: return "packetToParameter(): Patch Reverb DATA nothing.\n";
    case kBlockArpCommon: return "packetToParameter(): Patch Arpeggio Common DATA nothing.\n";
    case kBlockArpPattern: return "packetToParameter(): Patch Arpeggio Pattern DATA nothing.\n";
    case kBlockNone: break;
    }
    return nullptr;
}

// Data bytes of an id's single-parameter form.
int valueWidth(int32_t id) {
    switch (id) {
    case 139: return 4;
    case 142:
    case 238: return 3;
    case 415: return 2;
    default: break;
    }
    switch (blockOfId(id)) {
    case kBlockDistortion:
    case kBlockFlanger:
    case kBlockDelay:
    case kBlockReverb: return (id == 309 || id == 343 || id == 365 || id == 387) ? 1 : 4;
    case kBlockArpPattern: return 2;
    default: return 1;
    }
}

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
    out[15] = checksumOf(out + 7, 8);
    out[16] = 0xF7;
    return kRequestLength;
}

struct RequestTableData {
    SysExEntry entries[kRequestTableSize];
};

constexpr RequestTableData makeRequestTable() {
    RequestTableData t{};
    struct Row {
        uint8_t a1, a3, s3, s4;
    };
    constexpr Row rows[10] = {{0x01, 0x00, 0x00, 0x6E}, {0x10, 0x00, 0x00, 0x3D},
                              {0x10, 0x01, 0x00, 0x3E}, {0x10, 0x02, 0x00, 0x3E},
                              {0x10, 0x03, 0x00, 0x3E}, {0x10, 0x04, 0x01, 0x01},
                              {0x10, 0x06, 0x00, 0x51}, {0x10, 0x08, 0x00, 0x51},
                              {0x10, 0x0A, 0x00, 0x51}, {0x10, 0x0C, 0x00, 0x08}};
    for (int e = 0; e < 26; ++e) {
        const Row r =
            e < 10 ? rows[e] : Row{0x10, static_cast<uint8_t>(0x0D + (e - 10)), 0x00, 0x42};
        const uint8_t address[4] = {r.a1, 0x00, r.a3, 0x00};
        const uint8_t size[4] = {0x00, 0x00, r.s3, r.s4};
        t.entries[e].length = buildRequest(t.entries[e].bytes, address, size);
    }
    constexpr uint8_t identity[6] = {0xF0, 0x7E, 0x10, 0x06, 0x01, 0xF7};
    for (int i = 0; i < 6; ++i) t.entries[26].bytes[i] = identity[i];
    t.entries[26].length = 6;
    return t;
}

constexpr RequestTableData kRequestTable = makeRequestTable();

}  // namespace

const SysExEntry* const RequestTable = kRequestTable.entries;

uint8_t calcChecksum(const uint8_t* addressAndData, int n) {
    return checksumOf(addressAndData, 4 + n);
}

uint8_t calcChecksumRQ(const uint8_t* bytes) { return checksumOf(bytes, 8); }

void valueToNibbles(int32_t value, uint8_t* units, int n) {
    const uint32_t v = static_cast<uint32_t>(value);
    if (n == 1) {
        units[0] = static_cast<uint8_t>(v & 0xFF);
        return;
    }
    for (int k = 0; k < n; ++k) units[k] = static_cast<uint8_t>((v >> (4 * (n - 1 - k))) & 0x0F);
}

int parameterToAddress(int32_t id, int32_t category, uint8_t address[4]) {
    const Block b = blockOfId(id);
    if (b == kBlockNone) return 0;
    const int low = lowAddress(id);
    if (low < 0) return -1;
    uint8_t a[4] = {0x10, 0x00, 0x00, static_cast<uint8_t>(low)};
    switch (b) {
    case kBlockSystem: a[0] = 0x01; break;
    case kBlockTone:
    case kBlockArpPattern: a[2] = static_cast<uint8_t>(category - 106); break;
    case kBlockDistortion: a[2] = 0x04; break;
    case kBlockFlanger: a[2] = 0x06; break;
    case kBlockDelay: a[2] = 0x08; break;
    case kBlockReverb: a[2] = 0x0A; break;
    case kBlockArpCommon: a[2] = 0x0C; break;
    default: break;
    }
    memcpy(address, a, 4);
    return 0;
}

void parameterBlockSize(int32_t id, uint8_t size[4]) {
    uint8_t s4 = 0;
    switch (blockOfId(id)) {
    case kBlockSystem: s4 = 0x6E; break;
    case kBlockCommon: s4 = 0x3D; break;
    case kBlockTone: s4 = 0x3E; break;
    case kBlockDistortion:
        size[0] = 0;
        size[1] = 0;
        size[2] = 1;
        size[3] = 1;
        return;
    case kBlockFlanger:
    case kBlockDelay:
    case kBlockReverb: s4 = 0x51; break;
    case kBlockArpCommon: s4 = 0x08; break;
    case kBlockArpPattern: s4 = 0x42; break;
    case kBlockNone: return;
    }
    size[0] = 0;
    size[1] = 0;
    size[2] = 0;
    size[3] = s4;
}

int parameterToPacketData(uint8_t* message, int32_t value, int32_t id) {
    const uint8_t* a = message + 7;
    if (a[0] == 0x20 && a[1] <= 0x3F) {
        printf("packetToParameter(): User Patch(A-1 ～ H-8)\n");
        return 0;
    }
    const Block b = blockOfAddress(a);
    if (b == kBlockNone) return 0;
    if (blockOfId(id) != b) {
        printf("%s", blockRefusal(b));
        return 0;
    }
    if (id >= 225 && id <= 236) {
        printf("packetToParameter(): Patch Name\n");
        return 0;
    }
    const int n = valueWidth(id);
    valueToNibbles(value, message + 11, n);
    return n;
}

int sysexBuildDataSet(uint8_t* out, const uint8_t address[4], const uint8_t* data, int n) {
    putHead(out, kSysExDataSet);
    memcpy(out + 7, address, 4);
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
    if (blockOfId(id) == kBlockNone || parameterToAddress(id, category, address) != 0) return 0;
    putHead(out, kSysExDataSet);
    memcpy(out + 7, address, 4);
    const int n = parameterToPacketData(out, value, id);
    if (n == 0) return 0;
    out[11 + n] = calcChecksum(out + 7, n);
    out[12 + n] = 0xF7;
    return kDataSetOverhead + n;
}

int sysexBuildCommand(uint8_t* out, int32_t id, int32_t destination) {
    if (id == 467 || id == 468) {
        const uint8_t address[4] = {0x0F, 0x00, 0x06, static_cast<uint8_t>(id - 467)};
        const uint8_t data = 0x01;
        return sysexBuildDataSet(out, address, &data, 1);
    }
    if (id >= 469 && id <= 532) {
        if (destination != 533 && destination != 534) return 0;
        const uint8_t address[4] = {0x0F, 0x00, 0x05, 0x00};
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

uint8_t byteOf(int32_t v) { return static_cast<uint8_t>(static_cast<uint32_t>(v) & 0xFF); }
uint8_t plus64(int32_t v) { return byteOf(v + 64); }
uint8_t bipolar(int32_t v) { return v == -63 ? 0 : byteOf(v + 64); }
uint8_t bipolar1(int32_t v) { return v == -63 ? 1 : byteOf(v + 64); }

int buildSection(uint8_t* out, uint8_t a3, uint8_t a4, const uint8_t* data, int n) {
    const uint8_t address[4] = {0x10, 0x00, a3, a4};
    return sysexBuildDataSet(out, address, data, n);
}

}  // namespace

int sysexBuildPatchCommon(uint8_t* out, const ParamImage* image) {
    const int32_t* c = image->cells;
    uint8_t d[46] = {};
    for (int i = 0; i < 12; ++i) d[i] = byteOf(c[kCellName + i]);
    d[12] = byteOf(c[0]);
    valueToNibbles(c[2], d + 13, 3);
    d[16] = byteOf(c[3]);
    d[18] = byteOf(c[4]);
    d[19] = byteOf(c[5]);
    d[20] = byteOf(c[6]);
    d[21] = plus64(c[7]);
    d[22] = byteOf(c[9]);
    d[23] = byteOf(c[8]);
    for (int t = 0; t < 3; ++t) {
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
    return buildSection(out, 0x00, 0x00, d, 46);
}

int sysexBuildToneOsc(uint8_t* out, const ParamImage* image, int tone) {
    const int32_t* T = image->cells + toneBase(tone - 1);
    const uint8_t d[10] = {byteOf(T[12]),  byteOf(T[13]), 0,
                           plus64(T[14]),  plus64(T[15]), byteOf(T[16]),
                           byteOf(T[17]),  byteOf(T[18]), byteOf(T[19]),
                           bipolar1(T[20])};
    return buildSection(out, static_cast<uint8_t>(tone), 0x00, d, 10);
}

int sysexBuildToneFilter(uint8_t* out, const ParamImage* image, int tone, int useDefault) {
    const int32_t* T = image->cells + toneBase(useDefault ? 0 : tone - 1);
    const uint8_t d[11] = {byteOf(T[21]),  byteOf(T[22]), byteOf(T[23]),  plus64(T[25]),
                           bipolar(T[24]), byteOf(T[26]), byteOf(T[27]),  byteOf(T[28]),
                           byteOf(T[29]),  byteOf(T[30]), bipolar1(T[31])};
    return buildSection(out, static_cast<uint8_t>(tone), 0x0A, d, 11);
}

int sysexBuildToneAmp(uint8_t* out, const ParamImage* image, int tone, int useDefault) {
    const int32_t* T = image->cells + toneBase(useDefault ? 0 : tone - 1);
    const uint8_t d[7] = {byteOf(T[32]), bipolar(T[33]), byteOf(T[34]), byteOf(T[35]),
                          byteOf(T[36]), byteOf(T[37]),  bipolar(T[38])};
    return buildSection(out, static_cast<uint8_t>(tone), 0x15, d, 7);
}

int sysexBuildToneLfo(uint8_t* out, const ParamImage* image, int tone, int useDefault) {
    const int32_t* T = image->cells + toneBase(useDefault ? 0 : tone - 1);
    const uint8_t d[10] = {byteOf(T[2]),    byteOf(T[3]),   byteOf(T[4]),   byteOf(T[5]),
                           byteOf(T[6]),    byteOf(T[7]),   bipolar1(T[8]), bipolar1(T[9]),
                           bipolar1(T[10]), bipolar1(T[11])};
    return buildSection(out, static_cast<uint8_t>(tone), 0x1C, d, 10);
}

int sysexBuildToneModLfo(uint8_t* out, const ParamImage* image, int tone) {
    const int32_t* T = image->cells + toneBase(tone - 1);
    const uint8_t d[10] = {byteOf(T[39]),   byteOf(T[40]),   byteOf(T[41]),   byteOf(T[42]),  0, 0,
                           bipolar1(T[43]), bipolar1(T[44]), bipolar1(T[45]), bipolar1(T[46])};
    return buildSection(out, static_cast<uint8_t>(tone), 0x26, d, 10);
}

int sysexBuildArpCommon(uint8_t* out, const ParamImage* image) {
    uint8_t d[8];
    for (int i = 0; i < 6; ++i) d[i] = byteOf(image->cells[kCellArpCommon + i]);
    valueToNibbles(image->cells[kCellArpCommon + 6], d + 6, 2);
    return buildSection(out, 0x0C, 0x00, d, 8);
}

int sysexBuildArpPattern(uint8_t* out, const ParamImage* image, int pattern) {
    const int32_t* P = image->cells + kCellArpPattern + kPatternCells * pattern;
    uint8_t d[66];
    for (int i = 0; i < 33; ++i) valueToNibbles(P[i], d + 2 * i, 2);
    return buildSection(out, static_cast<uint8_t>(0x0D + pattern), 0x00, d, 66);
}
