// The picture decoder on arbitrary bytes: a picture it takes must fit what it read.
#include "wem_tex.h"

#include <stddef.h>
#include <stdint.h>

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) return 0;
    std::vector<uint8_t> copy(data, data + size);  // exactly the entry's bytes
    CwemTexObj tex;
    if (wemTexDecodeTga(copy.data(), copy.size(), &tex)) {
        const size_t bpp = tex.format == kTexFormatRGB ? 3 : 4;
        const size_t bytes = (size_t)tex.imageWidth * tex.imageHeight * bpp;
        if (!tex.pixels || bytes == 0 || kTgaHeaderSize + bytes > size) __builtin_trap();
        volatile uint8_t sink = tex.pixels[bytes - 1];
        (void)sink;
    } else if (tex.pixels) {
        __builtin_trap();
    }
    return 0;
}
