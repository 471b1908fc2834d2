// The registry as the stand-ins keep it: one store of keys and values that the
// user-mode registry calls and the kernel registry calls both work on, so that a
// settings panel and a driver see the same service key. Stand-ins and tests use
// it; the system never includes it.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace win32reg {

// Key paths are full and case-insensitive, their parts joined with '\':
// "HKEY_LOCAL_MACHINE\Software\...", "HKEY_CURRENT_USER\...", "HKEY_CLASSES_ROOT\...".
// Every key that exists has its parents.
struct Value {
    uint32_t type = 0;  // REG_SZ, REG_DWORD, ...
    std::vector<uint8_t> data;
};

bool keyExists(const std::u16string& path);
// Creates the key and its missing parents; false for an empty or malformed path.
// *created tells whether the key itself was new.
bool createKey(const std::u16string& path, bool* created = nullptr);
// Removes the key with its values; refuses (false) while it has subkeys.
bool deleteKey(const std::u16string& path);
// Removes the key and everything below it.
bool deleteTree(const std::u16string& path);

bool setValue(const std::u16string& path, const std::u16string& name, const Value& value);
// An empty name is the key's default value.
bool getValue(const std::u16string& path, const std::u16string& name, Value* out);
bool deleteValue(const std::u16string& path, const std::u16string& name);

// Names as they were first written, in creation order; empty for a missing key.
std::vector<std::u16string> subkeyNames(const std::u16string& path);
std::vector<std::u16string> valueNames(const std::u16string& path);

// Tests: forget every key.
void reset();

}  // namespace win32reg
