// The window lists and requests other processes leave in the runtime folder.
#include "win32_foreign.h"

#include <stddef.h>
#include <stdint.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    uint64_t token = 0;
    std::vector<Win32RegistryWindow> windows;
    if (win32RegistryDecodeWindows(bytes, &token, &windows) &&
        win32RegistryEncodeWindows(token, windows) != bytes)
        __builtin_trap();  // what is read back must be what was written
    Win32RegistryRequest r;
    if (win32RegistryDecodeRequest(bytes, &r) && win32RegistryEncodeRequest(r) != bytes)
        __builtin_trap();
    return 0;
}
