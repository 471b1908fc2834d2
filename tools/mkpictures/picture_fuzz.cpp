// The description reader and the pack's TGA check on arbitrary bytes.
#include "picture_desc.h"
#include "tga_file.h"

#include <stddef.h>
#include <stdint.h>

#include <algorithm>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    pic::Image im;
    std::string error;
    if (pic::tgaDecode(bytes, &im, &error)) {
        if (im.pixels.size() != (size_t)im.width * im.height) __builtin_trap();
        const std::vector<uint8_t> again = pic::tgaEncode(im);
        if (!std::equal(again.begin() + 18, again.end(), bytes.begin() + 18))
            __builtin_trap();  // the pixels it accepts are the pixels it writes back
    }
    pic::Description desc;
    if (!pic::parseDescription(std::string(data, data + size), "fuzz.pic", &desc, &error) &&
        error.empty())
        __builtin_trap();
    return 0;
}
