// The ".k3e" patch file reader on arbitrary bytes.
#include "patch_file.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

// The image starts with a known fill, so a refusal that altered a cell shows in the compare. The
// size is clamped because narrowing 0x100000000 to 32 bits would give 0.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ParamImage image;
    memset(&image, 0x5A, sizeof image);
    ParamImage before = image;
    int r = settingFileRead(&image, data, (uint32_t)(size > 0xFFFFFFFFu ? 0xFFFFFFFFu : size));
    if (r != 0 && memcmp(&image, &before, sizeof image) != 0)
        __builtin_trap();  // refused: untouched
    if (r == 0 && size < kPatchFileBytes) __builtin_trap();
    return 0;
}
