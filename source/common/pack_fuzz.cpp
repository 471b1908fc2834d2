// The resource pack reader on arbitrary bytes.
#include "link_manager.h"

#include "fuzz_options.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <vector>

// The limit goes in before the fuzzer starts, and it equals the 4u << 20 (4194304) check below.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzDefaultMaxLen(argc, argv, "-max_len=4194304");  // the shipped pack is 1.5 MB
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4u << 20) return 0;
    // This block holds exactly size bytes, so reading past the input means reading past the
    // allocation.
    std::vector<uint8_t> copy(data, data + size);
    rukFile file{};
    file.data = copy.data();
    file.size = (uint32_t)size;
    rukNode node{nullptr, nullptr, kRukNodeFile, &file};
    rukFileNodes = {nullptr, nullptr};
    rukListAddTail(&node, &rukFileNodes);
    CLinkManager manager;
    appLinkManager = &manager;
    packResolved = 0;
    volatile uint8_t sink = 0;
    int entries = packIsValid(copy.data(), (uint32_t)size) ? (int)le32(copy.data() + 8) : 0;
    // One index below and one above the range are asked for too; an invalid pack has entries 0 and
    // still gets -1 and 0. The cap bounds the work when the count field is huge.
    for (int n = -1; n <= entries && n < 600; ++n) {
        const uint8_t* e = (const uint8_t*)appGetPackEntry(n);
        uint32_t bytes = appGetPackEntrySize(n);
        if (e) {
            if (e < copy.data() || e + bytes > copy.data() + size) __builtin_trap();
            for (uint32_t i = 0; i < bytes; i += 97) sink = sink + e[i];
        }
    }
    appGetFontEntrySize();
    // The list points at node and file on this stack frame, so it must be emptied before
    // returning.
    rukFileNodes = {nullptr, nullptr};
    appLinkManager = nullptr;
    (void)sink;
    return 0;
}
