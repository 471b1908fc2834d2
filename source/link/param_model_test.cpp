/*
 * Pins the lookups of the parameter model to known ids: ranges, labels, effect defaults, effect
 * types and tone offsets. Most cases sit at the edge of a run or just outside it, where a shifted
 * table or a changed bound shows first.
 */
#include "param_model.h"

#include <gtest/gtest.h>

#include <string.h>

TEST(ParamModel, RangeLookupFindsRecordsAndRefusesEndMarks) {
    // The 7s are markers: a refused id must leave both outputs as they were.
    int32_t lo = 7, hi = 7;
    for (int32_t id : {224, 262, 308, 342, 364, 386, 408, 416, 450, 451, 562, -1, 0}) {
        EXPECT_EQ(paramRangeGet(id, &lo, &hi), -1) << id;
        EXPECT_EQ(lo, 7);
        EXPECT_EQ(hi, 7);
    }
    // Bounds are compared as stored, without ordering them: 273 has -12 as minimum and -24 as
    // maximum.
    struct Case {
        int32_t id, lo, hi;
    } cases[] = {{135, 0, 127},        {139, 24, 2024}, {273, -12, -24}, {266, -50, 50},
                 {310, -20000, 20000}, {368, 0, 15},    {415, 1, 32},    {449, 0, 128}};
    for (const Case& c : cases) {
        ASSERT_EQ(paramRangeGet(c.id, &lo, &hi), 0) << c.id;
        EXPECT_EQ(lo, c.lo) << c.id;
        EXPECT_EQ(hi, c.hi) << c.id;
    }
    EXPECT_EQ(ParamRangeTable[kParamRangeCount - 1].id, -1);
    // Stops before the end record, whose -1 would break the ascending order.
    for (int i = 1; i < kParamRangeCount - 1; ++i)
        EXPECT_LT(ParamRangeTable[i - 1].id, ParamRangeTable[i].id);
}

TEST(ParamModel, LabelsCoverEveryIndex) {
    // The assertion ends the test at a null label, before strlen below could read one.
    for (int i = 0; i < kParamNameCount; ++i) ASSERT_NE(ParamNameTable[i], nullptr) << i;
    for (int i : {114, 115, 116, 117, 258, 259, 260, 261, 562})
        EXPECT_STREQ(ParamNameTable[i], "EFFECTS");
    for (int i = 543; i <= 549; ++i) EXPECT_STREQ(ParamNameTable[i], "SYSTEM");
    EXPECT_STREQ(ParamNameTable[3], "NOTE 01");
    EXPECT_STREQ(ParamNameTable[105], "USERPATCH H8");
    EXPECT_STREQ(ParamNameTable[222], "WRITE PROTECT H8");
    EXPECT_STREQ(ParamNameTable[368], "CONTROL1");
    EXPECT_STREQ(ParamNameTable[532], "WRITE_H8");
    EXPECT_STREQ(ParamNameTable[572 + 11], "AMP");
    EXPECT_STREQ(ParamNameTable[655], "PHRASE");
    for (int i = 563; i <= 571; ++i) EXPECT_EQ(strlen(ParamNameTable[i]), 9u);
}

TEST(ParamModel, ControlSourceNames) {
    EXPECT_STREQ(ctrlSourceName(0), "CONTROL1");
    EXPECT_STREQ(ctrlSourceName(1), "CONTROL2");
    // Index 2 is id 370, which belongs to neither named group and gets the filler.
    EXPECT_STREQ(ctrlSourceName(2), "XXXX");
    EXPECT_STREQ(ctrlSourceName(451 - 368), "CONTROL1");
    EXPECT_STREQ(ctrlSourceName(461 - 368), "CONTROL3");
    EXPECT_STREQ(ctrlSourceName(466 - 368), "LEVEL");
}

TEST(ParamModel, EffectDefaultsKeepTypeCells) {
    ParamImage image;
    for (int32_t& c : image.cells) c = 9;
    resetEffectControls(&image);
    EXPECT_EQ(image.cells[174], 110);
    EXPECT_EQ(image.cells[185], 127);
    EXPECT_EQ(image.cells[202], -4);
    EXPECT_EQ(image.cells[214], 40);
    // The filler 9 must survive in the four type and switch cells between the runs, and in 173 and
    // 216 just outside them.
    for (int cell : {186, 199, 210, 215, 173, 216}) EXPECT_EQ(image.cells[cell], 9) << cell;
}

TEST(ParamModel, EffectTypeOutsideItsRangeIsOff) {
    ParamImage image = {};
    // Each limit is tried from both sides: 3 passes and 4 gives 0 for cell 186, likewise 2 and 3
    // for 210, and 1 and 2 for 215.
    struct Case {
        int cell;
        int32_t stored, type;
    } cases[] = {{186, 3, 3}, {186, 4, 0}, {186, -1, 0}, {199, 1000000, 0},
                 {210, 2, 2}, {210, 3, 0}, {215, 1, 1},  {215, 2, 0}};
    for (const Case& c : cases) {
        image.cells[c.cell] = c.stored;
        EXPECT_EQ(effectType(&image, c.cell), c.type) << c.cell << " " << c.stored;
    }
}

TEST(ParamModel, ToneCellOffsets) {
    EXPECT_EQ(toneCellOffset(263), 12);
    EXPECT_EQ(toneCellOffset(274), 23);
    // 275 and 276 cross over: the higher id has the lower cell.
    EXPECT_EQ(toneCellOffset(275), 25);
    EXPECT_EQ(toneCellOffset(276), 24);
    EXPECT_EQ(toneCellOffset(289), 38);
    EXPECT_EQ(toneCellOffset(290), 2);
    EXPECT_EQ(toneCellOffset(307), 46);
    EXPECT_EQ(toneCellOffset(262), -1);
}
