// Any bytes as an .ico file.
#include "icon.h"

#include <cstddef>
#include <cstdint>

// Traps when a successful read leaves a pixel count other than width times height; a refusal
// counts as a normal outcome.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RcIcon icon;
    std::string error;
    if (rcReadIcon(std::string(reinterpret_cast<const char*>(data), size), &icon, &error) &&
        icon.pixels.size() != static_cast<size_t>(icon.width) * icon.height)
        __builtin_trap();
    return 0;
}
