// Any bytes as a script (and, after a NUL byte, as the header it includes): an error or
// tables, never a crash.
#include "emit.h"
#include "model.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    const std::string script = input.substr(0, split);
    const std::string header = split == std::string::npos ? std::string() : input.substr(split + 1);
    RcOptions options;
    options.defines = {"KZ_FUZZ", "LEVEL=2"};
    options.readFile = [&](const std::string& path, std::string* out) {
        if (path == "main.rc")
            *out = script;
        else if (path == "inc.h" || path == "inc.rc2")
            *out = header;
        else
            return false;
        return true;
    };
    try {
        const RcScript s = rcCompile("main.rc", options);
        (void)rcEmitCpp(s, "main.rc");
    } catch (const RcError&) {}
    return 0;
}
