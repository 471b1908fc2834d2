// The ".zar" archive and string table reader on arbitrary bytes.
#include "lang_strings.h"
#include "zan_array.h"

#include <stddef.h>
#include <stdint.h>

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) return 0;
    std::vector<uint8_t> copy(data, data + size);
    CzanArray archive(copy.data(), (uint32_t)size);
    bool opened = archive.open() == 1;
    if (!opened && archive.objectCount() != 0) __builtin_trap();  // refused: nothing to read
    // An object's elements may end at the end of the file (none, or of unknown size), so
    // only the addresses are checked: inside the file or at its end.
    const uint8_t* end = copy.data() + size;
    for (uint32_t k = 0; k < 64; ++k) {
        const uint8_t* o = archive.objectData(k);
        if (o && (!opened || o < copy.data() || o > end)) __builtin_trap();
        for (uint32_t e = 0; e < 4; ++e)
            for (uint32_t f = 0; f < 4; ++f) {
                const uint8_t* t = archive.pointerTarget(k, e, f);
                if (t && (!opened || t < copy.data() || t > end)) __builtin_trap();
            }
    }
    int count = 0;
    appStringTable = zanOpenStringTable(copy.data(), (uint32_t)size, &count);
    appStringCount = count;
    for (int n = -1; n <= count && n < 300; ++n)
        if (wcslen(getString(n)) > (size_t)kStringUnits) __builtin_trap();
    appStringTable = nullptr;
    appStringCount = 0;
    return 0;
}
