/*
 * Holds the shared patch images and system values, and translates parameter ids into image cells,
 * ranges and labels. The lookups only read tables; resetEffectControls is the one function here
 * that writes to an image, and it writes to the one it is given.
 */
#include "param_model.h"

ParamImage paramImageCurrent;
ParamImage paramImagePrevious;
ParamImage paramImageDefault;
int32_t paramSystemValues[kSystemValueCount];

int toneCellOffset(int32_t id) {
    if (id >= 263 && id <= 274) return kToneOsc + (id - 263);  // filter MODE-CUTOFF follow on
    // Ids 275 and 276 are stored in swapped order, so they cannot join the runs around them.
    if (id == 275) return 25;
    if (id == 276) return 24;
    if (id >= 277 && id <= 289) return 26 + (id - 277);
    if (id >= 290 && id <= 299) return kToneLfo + (id - 290);
    if (id >= 300 && id <= 307) return kToneModLfo + (id - 300);
    return -1;
}

int paramRangeGet(int32_t id, int32_t* minimum, int32_t* maximum) {
    for (const ParamRange* r = ParamRangeTable; r->id != -1; ++r) {
        // The loop stops at the end record before comparing it, so looking up -1 fails too.
        if (r->id != id) continue;
        *minimum = static_cast<int32_t>(r->minimum);
        *maximum = static_cast<int32_t>(r->maximum);
        return 0;
    }
    return -1;
}

const char* ctrlSourceName(int index) {
    const int id = index + 368;
    if (id == 368) return "CONTROL1";
    if (id == 369) return "CONTROL2";
    if (id >= 451 && id <= 466) {
        static const char* const names[4] = {"CONTROL1", "CONTROL2", "CONTROL3", "LEVEL"};
        // The ids come in groups of four, one per effect: 461 gives 10 % 4 = 2, CONTROL3.
        return names[(id - 451) % 4];
    }
    return "XXXX";
}

namespace {

struct ControlDefaults {
    int first;
    int count;
    int32_t values[12];
};

// The runs leave out cells 186, 199 and 210, which hold effect types.
constexpr ControlDefaults kControlDefaults[] = {
    {174, 12, {110, 2, 127, 100, 100, 3, 127, 90, 75, 70, 85, 127}},
    {187, 12, {80, 100, 25, 127, 40, 40, 35, 100, 7, 1, 0, 127}},
    {200, 10, {64, 20, -4, 80, 64, 20, -4, 80, 6, 6}},
    {211, 4, {32, 2, 64, 40}},
};

}  // namespace

void resetEffectControls(ParamImage* image) {
    for (const ControlDefaults& d : kControlDefaults)
        for (int i = 0; i < d.count; ++i) image->cells[d.first + i] = d.values[i];
}

int effectType(const ParamImage* image, int cell) {
    int32_t maximum = 0;
    switch (cell) {
    case kCellDistType:
    case kCellFlangerType: maximum = 3; break;
    case kCellDelayType: maximum = 2; break;
    case kCellReverbSw: maximum = 1; break;
    default: return 0;
    }
    const int32_t v = image->cells[cell];
    return v >= 0 && v <= maximum ? v : 0;
}
