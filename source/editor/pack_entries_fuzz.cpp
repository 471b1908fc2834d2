// The pack's entries as the editor takes them on arbitrary packs as large as the
// shipped one: the default patch loaded and sent, every patch entry read as a patch
// file, and the font entry registered with the platform.
#include "link_glue.h"
#include "link_manager.h"
#include "patch_file.h"

#include "link_testing.h"

#include <windows.h>

#include "fuzz_options.h"

#include <stddef.h>
#include <stdint.h>

#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzDefaultMaxLen(argc, argv, "-max_len=4194304");  // the shipped pack is 1.5 MB
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4u << 20) return 0;
    std::vector<uint8_t> copy(data, data + size);
    if (!packIsValid(copy.data(), (uint32_t)size)) return 0;
    rukFile file{};
    file.data = copy.data();
    file.size = (uint32_t)size;
    rukNode node{nullptr, nullptr, kRukNodeFile, &file};
    rukFileNodes = {nullptr, nullptr};
    rukListAddTail(&node, &rukFileNodes);
    CLinkManager manager;
    appLinkManager = &manager;
    packResolved = 0;

    NullPort port;
    currentMidiOut = &port;
    loadDefaultPatch();
    sendPatchImage(&paramImageCurrent, 1);
    currentMidiOut = nullptr;

    ParamImage image;
    for (int n = kPackDefaultPatch; n < kPackFirstPreset + kPackPresetCount; ++n) {
        const uint8_t* e = (const uint8_t*)appGetPackEntry(n);
        if (e) settingFileRead(&image, e, appGetPackEntrySize(n));
    }

    if (void* font = const_cast<void*>(appGetPackEntry(kPackFont))) {
        DWORD faces = 0;
        if (HANDLE h = AddFontMemResourceEx(font, appGetPackEntrySize(kPackFont), nullptr, &faces))
            RemoveFontMemResourceEx(h);
    }
    rukFileNodes = {nullptr, nullptr};
    appLinkManager = nullptr;
    return 0;
}
