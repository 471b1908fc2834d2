/*
 * Checks the outgoing SysEx builders byte by byte: single parameter writes, fixed commands, the
 * request table and whole sections built from a ParamImage. Expected messages come from dataSet()
 * or from literal bytes at fixed offsets: the address starts at index 7, the data of a data set at
 * 11, and a checksum and F7 close the message. Refusals count as much as contents, so several
 * tests expect length 0 or an untouched output buffer.
 */
#include "sysex.h"

#include "link_testing.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A refused parameter builds 0 bytes and comes back as an empty vector, which is what
// RefusedParameters looks for.
Bytes parameter(int32_t id, int32_t category, int32_t value) {
    uint8_t m[32] = {};
    const int n = sysexBuildParameter(m, id, category, value);
    return Bytes(m, m + n);
}

}  // namespace

// Wide values travel as nibbles, the high one first: 300 is 0x12C and becomes 01 02 0C. Negative
// values are cut to 16-bit two's complement, so -20000 is 0xB1E0 and becomes 0B 01 0E 00. The
// category selects the address block: id 266 in category 108 lands at 10 00 02 04.
TEST(SysEx, ParameterMessages) {
    struct Case {
        int32_t id, category, value;
        Bytes address, data;
    } cases[] = {
        {139, 40, 1024, {0x01, 0, 0, 0x04}, {0x00, 0x04, 0x00, 0x00}},
        {142, 40, 120, {0x01, 0, 0, 0x0A}, {0x00, 0x07, 0x08}},
        {135, 40, 200, {0x01, 0, 0, 0x00}, {0xC8}},
        {223, 40, 7, {0x01, 0, 0, 0x6B}, {0x07}},
        {238, 106, 300, {0x10, 0, 0, 0x0D}, {0x01, 0x02, 0x0C}},
        {241, 106, 5, {0x10, 0, 0, 0x13}, {0x05}},
        {241, 107, 5, {0x10, 0, 0, 0x13}, {0x05}},  // PORTA TIME is patch common in any category
        {261, 106, 1, {0x10, 0, 0, 0x2D}, {0x01}},
        {266, 108, 64, {0x10, 0, 0x02, 0x04}, {0x40}},
        {307, 109, 1, {0x10, 0, 0x03, 0x2F}, {0x01}},
        {341, 114, -1, {0x10, 0, 0x04, 0x7D}, {0x0F, 0x0F, 0x0F, 0x0F}},
        {367, 116, 32868, {0x10, 0, 0x08, 0x05}, {0x08, 0x00, 0x06, 0x04}},
        {388, 117, -20000, {0x10, 0, 0x0A, 0x01}, {0x0B, 0x01, 0x0E, 0x00}},
        {409, 118, 3, {0x10, 0, 0x0C, 0x00}, {0x03}},
        {415, 118, 16, {0x10, 0, 0x0C, 0x06}, {0x01, 0x00}},
        {418, 119, 60, {0x10, 0, 0x0D, 0x02}, {0x03, 0x0C}},
        {449, 134, 1, {0x10, 0, 0x1C, 0x40}, {0x00, 0x01}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parameter(c.id, c.category, c.value), dataSet(c.address, c.data)) << c.id;
}

TEST(SysEx, RefusedParameters) {
    // Patch names travel only in the block; a tone id in the common category is refused.
    for (int32_t id = 225; id <= 236; ++id) EXPECT_TRUE(parameter(id, 106, 65).empty()) << id;
    EXPECT_TRUE(parameter(265, 106, 0).empty());
    EXPECT_TRUE(parameter(263, 110, 0).empty());  // multi-tone categories are split by the sender
    for (int32_t id : {0, 134, 224, 262, 308, 342, 450, 451, 467, 538})
        EXPECT_TRUE(parameter(id, 40, 0).empty()) << id;
    // An address in the user patch area refuses any id.
    uint8_t m[32] = {0xF0, kzManufacturerId, 0x10, 0, 0, 0x41, 0x12, 0x20, 0x05, 0, 0};
    EXPECT_EQ(parameterToPacketData(m, 1, 135), 0);
}

TEST(SysEx, AddressOutsideEveryBlockStaysUntouched) {
    // The 9s are markers. parameterToAddress() returns 0 here although it writes nothing, so only
    // the buffer shows that no address was found.
    uint8_t a[4] = {9, 9, 9, 9};
    EXPECT_EQ(parameterToAddress(224, 40, a), 0);
    EXPECT_EQ(parameterToAddress(500, 40, a), 0);
    EXPECT_EQ(a[0], 9);
    uint8_t s[4] = {9, 9, 9, 9};
    parameterBlockSize(450, s);
    EXPECT_EQ(s[3], 9);
    parameterBlockSize(320, s);
    EXPECT_EQ(Bytes(s, s + 4), (Bytes{0, 0, 1, 1}));
}

TEST(SysEx, Checksums) {
    // The address and size bytes sum to 0x0F + 0x01 = 16, and 128 - 16 = 112 = 0x70.
    const uint8_t connect[8] = {0x0F, 0, 0, 0, 0, 0, 0, 0x01};
    EXPECT_EQ(calcChecksumRQ(connect), 0x70);
    const uint8_t zero[5] = {0x7F, 0x01, 0, 0, 0};
    // 0x7F + 0x01 = 128. Without a final modulo the result would be 0x80, which is not a legal
    // SysEx data byte.
    EXPECT_EQ(calcChecksum(zero, 1), 0);  // sum already a multiple of 128
}

TEST(SysEx, RequestTable) {
    const uint8_t sums[26] = {0x11, 0x33, 0x31, 0x30, 0x2F, 0x6A, 0x19, 0x17, 0x15,
                              0x5C, 0x21, 0x20, 0x1F, 0x1E, 0x1D, 0x1C, 0x1B, 0x1A,
                              0x19, 0x18, 0x17, 0x16, 0x15, 0x14, 0x13, 0x12};
    for (int e = 0; e < 26; ++e) {
        EXPECT_EQ(RequestTable[e].length, 17);
        EXPECT_EQ(RequestTable[e].bytes[6], 0x11);
        EXPECT_EQ(RequestTable[e].bytes[15], sums[e]) << e;
        EXPECT_EQ(RequestTable[e].bytes[16], 0xF7);
    }
    EXPECT_EQ(RequestTable[5].bytes[13], 0x01);
    EXPECT_EQ(RequestTable[5].bytes[14], 0x01);
    EXPECT_EQ(RequestTable[25].bytes[9], 0x1C);
    // The identity request has no address, size or checksum, so it stays outside the loop above.
    EXPECT_EQ(Bytes(RequestTable[26].bytes, RequestTable[26].bytes + RequestTable[26].length),
              (Bytes{0xF0, 0x7E, 0x10, 0x06, 0x01, 0xF7}));
}

TEST(SysEx, FixedCommands) {
    uint8_t m[32];
    ASSERT_EQ(sysexBuildCommand(m, 467, 0), 14);
    // 0x0F + 0x06 + 0x01 = 22, and 128 - 22 = 106 = 0x6A, the checksum expected next.
    EXPECT_EQ(Bytes(m, m + 14), dataSet({0x0F, 0, 0x06, 0x00}, {0x01}));
    EXPECT_EQ(m[12], 0x6A);
    ASSERT_EQ(sysexBuildCommand(m, 468, 0), 14);
    EXPECT_EQ(m[12], 0x69);
    ASSERT_EQ(sysexBuildCommand(m, 538, 0), 17);
    EXPECT_EQ(m[15], 0x70);
    struct Case {
        int32_t id, destination;
        uint8_t dd, ss;
    } writes[] = {{469, 533, 0x00, 0x00},
                  {532, 533, 0x00, 0x3F},
                  {469, 534, 0x20, 0x00},
                  {532, 534, 0x20, 0x3F}};
    // The ss byte counts up from command 469, so 532 gives 63 = 0x3F.
    for (const Case& w : writes) {
        ASSERT_EQ(sysexBuildCommand(m, w.id, w.destination), 17);
        EXPECT_EQ(Bytes(m + 7, m + 15), (Bytes{0x0F, 0, 0x05, 0, 0x57, w.dd, w.ss, 0x7F}));
        EXPECT_EQ(m[15], calcChecksumRQ(m + 7));
    }
    EXPECT_EQ(sysexBuildCommand(m, 469, 0), 0);  // no destination
    EXPECT_EQ(sysexBuildCommand(m, 466, 533), 0);
}

TEST(SysEx, SectionMessages) {
    ParamImage image = {};
    uint8_t m[kSysExArea];
    for (int i = 0; i < 12; ++i) image.cells[kCellName + i] = 'A' + i;
    image.cells[kCellPatchTempo] = 300;
    image.cells[7] = -3;  // octave shift
    // 46 data bytes plus 13 of framing: seven header bytes, four address bytes, the checksum and
    // F7.
    ASSERT_EQ(sysexBuildPatchCommon(m, &image), 59);
    EXPECT_EQ(m[11], 'A');
    EXPECT_EQ(Bytes(m + 24, m + 27), (Bytes{0x01, 0x02, 0x0C}));
    EXPECT_EQ(m[11 + 21], 61);
    // toneBase() counts tones from 0 but the builders take tone numbers from 1, so this is the
    // tone addressed as 2 below.
    int32_t* T2 = image.cells + toneBase(1);
    T2[20] = -63;  // osc env depth: bipolar-1
    T2[14] = 12;   // pitch +64
    T2[38] = -63;  // pan: bipolar
    ASSERT_EQ(sysexBuildToneOsc(m, &image, 2), 23);
    EXPECT_EQ(Bytes(m + 7, m + 11), (Bytes{0x10, 0, 0x02, 0x00}));
    EXPECT_EQ(m[11 + 3], 76);
    // The same -63 becomes 1 here and 0 as pan below, so the two fields cannot share one
    // conversion.
    EXPECT_EQ(m[11 + 9], 1);
    ASSERT_EQ(sysexBuildToneAmp(m, &image, 2, 0), 20);
    EXPECT_EQ(m[10], 0x15);
    EXPECT_EQ(m[11 + 6], 0);
    // With the default flag the values are tone 1's, addressed to the given tone.
    image.cells[toneBase(0) + 32] = 99;
    ASSERT_EQ(sysexBuildToneAmp(m, &image, 3, 1), 20);
    EXPECT_EQ(m[9], 0x03);
    EXPECT_EQ(m[11], 99);
    EXPECT_EQ(sysexBuildToneFilter(m, &image, 1, 0), 24);
    EXPECT_EQ(sysexBuildToneLfo(m, &image, 1, 0), 23);
    EXPECT_EQ(sysexBuildToneModLfo(m, &image, 1), 23);
    EXPECT_EQ(sysexBuildArpCommon(m, &image), 21);
    // A pattern's 33 cells go out as two nibbles each, 66 data bytes in all. The last cell
    // therefore sits at data offset 64, and 128 = 0x80 becomes 08 00.
    image.cells[kCellArpPattern + 33 * 15 + 32] = 128;
    ASSERT_EQ(sysexBuildArpPattern(m, &image, 15), 79);
    EXPECT_EQ(m[9], 0x1C);
    EXPECT_EQ(Bytes(m + 11 + 64, m + 11 + 66), (Bytes{0x08, 0x00}));
    unsigned sum = 0;
    // The range includes the checksum at index 77 and stops before F7 at 78.
    for (int i = 7; i < 78; ++i) sum += m[i];
    EXPECT_EQ(sum % 128, 0u);
}
