// The parameter numbering (ParamId), the patch image and the tables over them.
#pragma once

#include <stdint.h>

const int kParamCells = 763;
const int kSystemValueCount = 89;  // ids 135-223, index id - 135
const int kParamNameCount = 656;
const int kParamRangeCount = 308;  // 307 editable ids and the end record

// One patch as the editor models it: the body of a patch file, byte-exact.
struct ParamImage {
    int32_t cells[kParamCells];
};
static_assert(sizeof(ParamImage) == 3052);

struct ParamRange {
    float minimum;
    float maximum;
    int32_t id;  // -1 closes the table
};

// Categories and the ids the code names.
enum : int32_t {
    kCatSystem = 40,
    kCatCommon = 106,
    kCatTone1 = 107,
    kCatTone3 = 109,
    kCatTone12 = 110,
    kCatToneAll = 113,
    kCatDistortion = 114,
    kCatFlanger = 115,
    kCatDelay = 116,
    kCatReverb = 117,
    kCatArpCommon = 118,
    kCatArpPattern1 = 119,
    kCatArpPattern16 = 134,
    kCatEffects = 562,
};

// Cell map of the image.
enum : int {
    kCellPatchLevel = 0,
    kCellMasterTune = 1,
    kCellPatchTempo = 2,
    kCellName = 13,
    kCellTone1 = 25,  // tone t (0-2) starts at kCellTone1 + kToneCells * t
    kToneCells = 47,
    kCellEffectsSw = 166,
    kCellTempoSync = 167,
    kCellLowBoost = 168,
    kCellEffectsIndex = 169,
    kCellEffects = 170,
    kCellDistType = 186,
    kCellFlangerType = 199,
    kCellDelaySync = 207,  // + delay type 1-2
    kCellDelayType = 210,
    kCellReverbSw = 215,
    kCellArpCommon = 216,
    kCellArpPattern = 223,  // + 33 p
    kPatternCells = 33,
    kCellLfoSw = 751,
    kCellOscSolo = 754,
    kCellFilterSw = 757,
    kCellAmpSw = 760,
};

// Offsets inside a tone's 47 cells.
enum : int {
    kToneSelect = 0,
    kToneSw = 1,
    kToneLfo = 2,      // 290-299 at 2-11
    kToneOsc = 12,     // 263-271 at 12-20
    kToneFilter = 21,  // 272-274 at 21-23, 276 at 24, 275 at 25, 277-282 at 26-31
    kToneAmp = 32,     // 283-289 at 32-38
    kToneModLfo = 39,  // 300-307 at 39-46
};

// Each effect's three controls and level: the ids the editor gives them (451-466), the
// device parameters they stand for, and their cells, base + 4 * type + slot (the
// reverb's by its switch).
struct EffectControls {
    int16_t typeCell;  // the effect's type or switch
    int16_t base;
    int16_t raw[4];           // device parameter of control 1, 2, 3 and level
    int16_t firstAssignment;  // of control 1; the others follow
};

inline constexpr EffectControls kEffectControls[4] = {
    {kCellDistType, 170, {311, 312, 313, 310}, 451},
    {kCellFlangerType, 183, {345, 346, 347, 344}, 455},
    {kCellDelayType, 196, {367, 369, 370, 366}, 459},
    {kCellReverbSw, 207, {389, 390, 391, 388}, 463},
};

// The offset a device effect parameter's value travels with.
constexpr int32_t effectValueBias(int32_t rawId) { return rawId == 370 ? 32804 : 32768; }

inline int toneBase(int tone) { return kCellTone1 + kToneCells * tone; }
// Offset inside a tone block of a tone parameter id 263-307.
int toneCellOffset(int32_t id);

extern const char* const ParamNameTable[kParamNameCount];
extern const ParamRange ParamRangeTable[kParamRangeCount];

// 0 and the truncated bounds when the id has a record, -1 (outputs untouched) otherwise.
int paramRangeGet(int32_t id, int32_t* minimum, int32_t* maximum);
// Label of an effect control source; index = id - 368, 0-98.
const char* ctrlSourceName(int index);
// The effect control defaults; the type and switch cells stay as they are.
void resetEffectControls(ParamImage* image);
// The effect type or switch of a cell, 0 when it lies outside its range (a patch file
// or a received value may carry anything there, and the type indexes other cells).
int effectType(const ParamImage* image, int cell);

// The editor's three images and the system values record.
extern ParamImage paramImageCurrent;
extern ParamImage paramImagePrevious;
extern ParamImage paramImageDefault;
extern int32_t paramSystemValues[kSystemValueCount];
