// The driver list reads entries that installers wrote: any value types, lengths and texts
// under HKLM\SOFTWARE\ASIO must give a list of terminated names and no more.
#include <asiodrivers.h>
#include <win32_ansi.h>
#include <win32_registry_store.h>
#include <win32_sim.h>

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>

namespace {

// Takes a length-prefixed piece of the input.
std::string take(const uint8_t*& p, size_t& left) {
    if (left == 0) return {};
    size_t n = *p++;
    --left;
    // A length beyond the input is cut to what is left. With the bytes 9, 'a', 'b', n drops from 9
    // to 2, the result is "ab" and left ends at 0.
    if (n > left) n = left;
    std::string s(reinterpret_cast<const char*>(p), n);
    p += n;
    left -= n;
    return s;
}

}  // namespace

// Turns the input into at most four registry entries, then lists them and traps on any broken
// promise, which the fuzzer reports as a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Starts from an empty store each time, so a failing input fails again on its own.
    win32SimRegistryUseFile(nullptr);
    win32reg::reset();
    const uint8_t* p = data;
    size_t left = size;
    for (int entry = 0; entry < 4 && left > 0; ++entry) {
        const std::string name = take(p, left);
        // Gives types 0 to 11, from REG_NONE to REG_QWORD; both values of the entry share it.
        const DWORD type = left ? *p++ % 12 : REG_SZ;
        if (left) --left;
        const std::string clsid = take(p, left);
        const std::string description = take(p, left);
        const std::string key = "SOFTWARE\\ASIO\\" + std::string(name.c_str());
        HKEY h;
        if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &h, nullptr) != ERROR_SUCCESS)
            continue;
        // The size is passed without adding a terminator, so the stored text may lack one.
        RegSetValueExA(h, "CLSID", 0, type, reinterpret_cast<const BYTE*>(clsid.data()),
                       static_cast<DWORD>(clsid.size()));
        RegSetValueExA(h, "Description", 0, type, reinterpret_cast<const BYTE*>(description.data()),
                       static_cast<DWORD>(description.size()));
        RegCloseKey(h);
    }
    AsioDrivers list;
    char text[1024];
    for (int i = 0; i < list.asioGetNumDev(); ++i) {
        // Every index below the count must answer.
        if (list.asioGetDriverName(i, text, sizeof(text)) != 0) __builtin_trap();
        // Staying below the limit means the text and its terminator fit in MAXDRVNAMELEN bytes.
        if (strlen(text) >= MAXDRVNAMELEN) __builtin_trap();
        if (list.asioGetDriverDescription(i, text, sizeof(text)) != 0) __builtin_trap();
        if (strlen(text) >= MAXDRVNAMELEN) __builtin_trap();
    }
    return 0;
}
