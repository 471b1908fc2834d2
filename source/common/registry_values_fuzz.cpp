// The registry values the editor reads, with arbitrary type and data: the first byte
// is the value's type, the rest its data.
#include "link_manager.h"
#include "ruk_file.h"

#include <windows.h>

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

namespace {
const WCHAR kKey[] = TEXT("Software\\Velmora\\ORVA SYNTHESIZER TIMBRELUX");
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The registry then lives in memory only, whoever starts the fuzzer.
    setenv("KZ_TEST_TMP", "/tmp", 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 4096) return 0;
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return 0;
    RegSetValueExW(key, TEXT("InstallDir"), 0, data[0], data + 1, (DWORD)(size - 1));
    WCHAR before[kPathUnits];
    wcscpy(before, baseFolder);
    int installed = waveViewerInstalled();
    if (installed != 0 && installed != 1) __builtin_trap();
    if (wcscmp(before, baseFolder) != 0) __builtin_trap();  // the folder is given back
    RegDeleteValueW(key, TEXT("InstallDir"));
    RegCloseKey(key);
    while (rukFileNodes.head) rukNodeFree((rukNode*)rukFileNodes.head, &rukFileNodes);
    return 0;
}
