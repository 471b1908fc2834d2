// The user-mode registry calls over the registry store.
#include <windows.h>

#include "win32_registry_store.h"

#include <string.h>

#include <map>
#include <mutex>
#include <string>

namespace {

// A handle remembers a path, not a pointer into the store. If the key is deleted meanwhile, the
// handle stays open and later value calls report ERROR_FILE_NOT_FOUND. The rights are fixed when
// the handle is made.
struct OpenKey {
    std::u16string path;
    REGSAM access;
};

// Guards openKeys and nextKey. It is not held during calls into the store, which has a lock of its
// own, so the two locks never nest.
std::mutex keysLock;
std::map<uintptr_t, OpenKey> openKeys;
// Only counts up, by 4 for each handle, so the number of a closed handle is not given to the next
// key.
uintptr_t nextKey = 0x1000;

// What RegOpenKeyExW grants when the caller asks for no rights at all.
const REGSAM kReadRights = KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY;

// The full store path of a key handle, or false for a handle that is not open.
bool keyPath(HKEY key, std::u16string* path, REGSAM* access) {
    // Compares the low 32 bits only, because the predefined roots are sign-extended on 64-bit
    // builds: 0xFFFFFFFF80000001 must match 0x80000001.
    switch (static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key))) {
    case 0x80000000u:
        *path = u"HKEY_CLASSES_ROOT";
        *access = KEY_ALL_ACCESS;
        return true;
    case 0x80000001u:
        *path = u"HKEY_CURRENT_USER";
        *access = KEY_ALL_ACCESS;
        return true;
    case 0x80000002u:
        *path = u"HKEY_LOCAL_MACHINE";
        *access = KEY_ALL_ACCESS;
        return true;
    case 0x80000003u:
        *path = u"HKEY_USERS";
        *access = KEY_ALL_ACCESS;
        return true;
    default: break;
    }
    // Path and rights are copied out under the lock, so the caller can go on with them even if
    // another thread closes the handle.
    std::lock_guard<std::mutex> g(keysLock);
    auto it = openKeys.find(reinterpret_cast<uintptr_t>(key));
    if (it == openKeys.end()) return false;
    *path = it->second.path;
    *access = it->second.access;
    return true;
}

// Joins a sub-key; "" and NULL name the key itself. Empty parts are malformed.
bool subPath(const std::u16string& base, LPCWSTR sub, std::u16string* out) {
    *out = base;
    if (!sub || !sub[0]) return true;
    std::u16string s(sub);
    // A leading separator is refused while trailing ones are dropped: under HKEY_CURRENT_USER,
    // "A\B\" gives "HKEY_CURRENT_USER\A\B" and "\A" fails.
    if (s.front() == u'\\') return false;
    while (!s.empty() && s.back() == u'\\') s.pop_back();
    *out += u"\\" + s;
    return out->find(u"\\\\") == std::u16string::npos;
}

// The entry stays in openKeys until RegCloseKey removes it.
HKEY newHandle(const std::u16string& path, REGSAM access) {
    std::lock_guard<std::mutex> g(keysLock);
    uintptr_t h = nextKey;
    nextKey += 4;
    openKeys[h] = {path, access};
    return reinterpret_cast<HKEY>(h);
}

// The store keeps the root names; a bare root is not a store key of its own.
bool exists(const std::u16string& path) {
    // A path without a separator is a bare root and counts as present, even while the store holds
    // nothing under it.
    return path.find(u'\\') == std::u16string::npos || win32reg::keyExists(path);
}

}  // namespace

extern "C" {

LSTATUS WINAPI RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, REGSAM samDesired,
                             PHKEY phkResult) {
    // The result is set to null before anything can fail, so a caller never sees an old handle
    // after an error.
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    std::u16string base, path;
    REGSAM access;
    if (!keyPath(hKey, &base, &access)) return ERROR_INVALID_HANDLE;
    // A malformed sub-key reads as a missing one here, whereas RegCreateKeyExW calls it an invalid
    // parameter.
    if (!subPath(base, lpSubKey, &path)) return ERROR_FILE_NOT_FOUND;
    if (!exists(path)) return ERROR_FILE_NOT_FOUND;
    *phkResult = newHandle(path, samDesired ? samDesired : kReadRights);
    return ERROR_SUCCESS;
}

LSTATUS WINAPI RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, LPWSTR, DWORD, REGSAM samDesired,
                               const LPSECURITY_ATTRIBUTES, PHKEY phkResult,
                               LPDWORD lpdwDisposition) {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    std::u16string base, path;
    REGSAM access;
    if (!keyPath(hKey, &base, &access)) return ERROR_INVALID_HANDLE;
    // NULL is refused, but an empty sub-key passes and opens the key of the handle itself.
    if (!lpSubKey || !subPath(base, lpSubKey, &path)) return ERROR_INVALID_PARAMETER;
    bool created = false;
    // A bare root skips the store, so it is always reported as an existing key.
    if (path.find(u'\\') != std::u16string::npos) {
        // The right to create is asked for only when the key is missing; opening an existing key
        // through this call does not need it.
        if (!win32reg::keyExists(path) && !(access & KEY_CREATE_SUB_KEY))
            return ERROR_ACCESS_DENIED;
        if (!win32reg::createKey(path, &created)) return ERROR_INVALID_PARAMETER;
    }
    if (lpdwDisposition) *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *phkResult = newHandle(path, samDesired);
    return ERROR_SUCCESS;
}

LSTATUS WINAPI RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD, LPDWORD lpType,
                                LPBYTE lpData, LPDWORD lpcbData) {
    std::u16string path;
    REGSAM access;
    if (!keyPath(hKey, &path, &access)) return ERROR_INVALID_HANDLE;
    if (!(access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
    win32reg::Value v;
    if (!win32reg::getValue(path, lpValueName ? lpValueName : u"", &v)) return ERROR_FILE_NOT_FOUND;
    // Set before the size checks, so a caller whose buffer is too small still learns the type.
    if (lpType) *lpType = v.type;
    const DWORD need = static_cast<DWORD>(v.data.size());
    if (!lpcbData) return ERROR_SUCCESS;
    // For a 10-byte value and a 4-byte buffer, nothing is copied, the size becomes 10 and the call
    // returns ERROR_MORE_DATA. With a null buffer the same size is returned with success, which is
    // how callers ask how much to allocate.
    if (lpData && *lpcbData < need) {
        *lpcbData = need;
        return ERROR_MORE_DATA;
    }
    if (lpData && need) memcpy(lpData, v.data.data(), need);
    *lpcbData = need;
    return ERROR_SUCCESS;
}

LSTATUS WINAPI RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD, DWORD dwType,
                              const BYTE* lpData, DWORD cbData) {
    std::u16string path;
    REGSAM access;
    if (!keyPath(hKey, &path, &access)) return ERROR_INVALID_HANDLE;
    if (!(access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    if (!lpData && cbData) return ERROR_INVALID_PARAMETER;
    if (path.find(u'\\') == std::u16string::npos)
        return ERROR_ACCESS_DENIED;  // no values on a root here
    win32reg::Value v;
    v.type = dwType;
    // With a count of zero the value is stored with empty data; it is not removed.
    if (cbData) v.data.assign(lpData, lpData + cbData);
    // A null name means the unnamed value. The store refuses when the key has gone since the
    // handle was opened.
    return win32reg::setValue(path, lpValueName ? lpValueName : u"", v) ? ERROR_SUCCESS
                                                                        : ERROR_FILE_NOT_FOUND;
}

LSTATUS WINAPI RegCloseKey(HKEY hKey) {
    // Predefined roots have no entry in openKeys, so closing one succeeds and changes nothing. The
    // mask drops the upper half of a sign-extended handle as well as the low four bits.
    if ((reinterpret_cast<uintptr_t>(hKey) & 0xFFFFFFF0u) == 0x80000000u) return ERROR_SUCCESS;
    std::lock_guard<std::mutex> g(keysLock);
    return openKeys.erase(reinterpret_cast<uintptr_t>(hKey)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LSTATUS WINAPI RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) {
    std::u16string base, path;
    REGSAM access;
    if (!keyPath(hKey, &base, &access)) return ERROR_INVALID_HANDLE;
    // An empty name would mean the handle's own key, which this call does not delete.
    if (!lpSubKey || !lpSubKey[0] || !subPath(base, lpSubKey, &path))
        return ERROR_INVALID_PARAMETER;
    // Tested first because deleteKey answers false both for a missing key and for one with
    // sub-keys; after this check a refusal is read as the second.
    if (!win32reg::keyExists(path)) return ERROR_FILE_NOT_FOUND;
    // The platform refuses a key that still has sub-keys.
    return win32reg::deleteKey(path) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

LSTATUS WINAPI RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
    std::u16string path;
    REGSAM access;
    if (!keyPath(hKey, &path, &access)) return ERROR_INVALID_HANDLE;
    if (!(access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    return win32reg::deleteValue(path, lpValueName ? lpValueName : u"") ? ERROR_SUCCESS
                                                                        : ERROR_FILE_NOT_FOUND;
}

LSTATUS WINAPI RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD,
                             LPWSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime) {
    std::u16string path;
    REGSAM access;
    if (!keyPath(hKey, &path, &access)) return ERROR_INVALID_HANDLE;
    if (!(access & KEY_ENUMERATE_SUB_KEYS)) return ERROR_ACCESS_DENIED;
    if (!lpName || !lpcchName) return ERROR_INVALID_PARAMETER;
    // The list is fetched afresh on every call, in creation order. Deleting a key moves the later
    // ones down: once index 0 is gone, the former index 1 answers to 0.
    const std::vector<std::u16string> names = win32reg::subkeyNames(path);
    if (dwIndex >= names.size()) return ERROR_NO_MORE_ITEMS;
    const std::u16string& n = names[dwIndex];
    // The size counts the terminator on the way in but not on the way out: a 4-unit name needs
    // room for 5 and reports 4. When it does not fit, the caller's size is left as it was.
    if (n.size() >= *lpcchName) return ERROR_MORE_DATA;
    memcpy(lpName, n.data(), n.size() * sizeof(WCHAR));
    lpName[n.size()] = 0;
    *lpcchName = static_cast<DWORD>(n.size());
    // The store keeps neither classes nor write times, so both come back blank.
    if (lpClass && lpcchClass && *lpcchClass) lpClass[0] = 0;
    if (lpcchClass) *lpcchClass = 0;
    if (lpftLastWriteTime) *lpftLastWriteTime = FILETIME{0, 0};
    return ERROR_SUCCESS;
}

}  // extern "C"
