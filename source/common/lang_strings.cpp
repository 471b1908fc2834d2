/*
 * Fetches localized strings from a table of fixed-size records and turns shown numbers back into
 * raw values. A string number selects a record, whose units are assembled into one shared buffer;
 * the copying variant goes through that same buffer. Shown numbers are looked up in the display
 * tables themselves, so there is no separate inverse table to keep in step.
 */
#include "lang_strings.h"

#include "zan_array.h"

const uint8_t* appStringTable = nullptr;
int appStringCount = 0;

namespace {

// Twice a record's length, so a record that uses all 256 units is still followed by zeros.
WCHAR stringBuffer[2 * kStringUnits];
const WCHAR kDummy[] = TEXT("DUMMY");

// Records are read unit by unit as little-endian, so no host swap is needed and
// an odd record address is harmless.
bool haveRecord(int n) { return appStringTable && n >= 0 && n < appStringCount; }

// The caller checks n with haveRecord first. The bytes 0x41 0x01 give the unit 0x0141.
WCHAR recordUnit(int n, int i) {
    const uint8_t* p = appStringTable + (size_t)n * kZanRecordBytes + 2 * (size_t)i;
    return (WCHAR)(p[0] | p[1] << 8);
}

}  // namespace

LPCWSTR getString(int n) {
    // The placeholder is a constant of its own, so a miss leaves the previous string in the
    // buffer.
    if (!haveRecord(n)) return kDummy;
    for (int i = 0; i < 2 * kStringUnits; ++i) stringBuffer[i] = 0;
    for (int i = 0; i < kStringUnits; ++i) stringBuffer[i] = recordUnit(n, i);
    return stringBuffer;
}

void getStringCopy(int n, LPWSTR destination, int capacity) {
    if (!destination || capacity <= 0) return;
    // This overwrites the shared buffer, so a pointer from an earlier getString now shows record
    // n.
    LPCWSTR s = getString(n);
    int i = 0;
    for (; i < capacity - 1 && s[i]; ++i) destination[i] = s[i];
    // Writes the terminator and clears the rest. With capacity 4, "DUMMY" becomes "DUM" and one
    // zero.
    for (; i < capacity; ++i) destination[i] = 0;
}

constexpr int32_t percentTable[128] = {
    0,  1,  2,  2,  3,  4,  5,  5,  6,  7,  8,  9,  9,  10, 11, 12, 13, 13, 14, 15, 16, 16,
    17, 18, 19, 20, 20, 21, 22, 23, 23, 24, 25, 26, 27, 27, 28, 29, 30, 30, 31, 32, 33, 34,
    34, 35, 36, 37, 38, 38, 39, 40, 41, 41, 42, 43, 44, 45, 45, 46, 47, 48, 48, 49, 50, 51,
    52, 52, 53, 54, 55, 56, 56, 57, 58, 59, 60, 60, 61, 62, 63, 63, 64, 65, 66, 67, 67, 68,
    69, 70, 71, 71, 72, 73, 74, 75, 75, 76, 77, 78, 79, 79, 80, 81, 82, 83, 83, 84, 85, 86,
    87, 87, 88, 89, 90, 90, 91, 92, 93, 94, 94, 95, 96, 97, 98, 98, 99, 100};

constexpr int32_t bipolarTable[128] = {
    -50, -50, -49, -48, -48, -47, -46, -45, -44, -44, -43, -42, -41, -40, -40, -39, -38, -37, -37,
    -36, -35, -34, -33, -33, -32, -31, -30, -29, -29, -28, -27, -26, -25, -25, -24, -23, -22, -21,
    -21, -20, -19, -18, -17, -17, -16, -15, -14, -13, -13, -12, -11, -10, -10, -9,  -8,  -7,  -6,
    -6,  -5,  -4,  -3,  -2,  -2,  -1,  0,   1,   2,   2,   3,   4,   5,   6,   6,   7,   8,   9,
    10,  10,  11,  12,  13,  13,  14,  15,  16,  17,  17,  18,  19,  20,  21,  21,  22,  23,  24,
    25,  25,  26,  27,  28,  29,  29,  30,  31,  32,  33,  33,  34,  35,  36,  37,  37,  38,  39,
    40,  40,  41,  42,  43,  44,  44,  45,  46,  47,  48,  48,  49,  50};

// A lost entry would be filled up with a zero at the end, and the check of entry 127 would stop
// the build.
static_assert(percentTable[0] == 0 && percentTable[127] == 100);
static_assert(bipolarTable[0] == -50 && bipolarTable[64] == 0 && bipolarTable[127] == 50);

namespace {
int firstValue(const int32_t* table, int number) {
    // Several raw values can show the same number and the lowest wins: 2 and 3 both show 2, so
    // percentToValue(2) gives 2, and bipolarToValue(-50) gives 0, not 1.
    for (int v = 0; v < 128; ++v)
        if (table[v] == number) return v;
    return -1;
}
}  // namespace

int percentToValue(int number) { return firstValue(percentTable, number); }
int bipolarToValue(int number) { return firstValue(bipolarTable, number); }
