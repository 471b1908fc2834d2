// DllRegisterServer and DllUnregisterServer: the class entry and the ASIO list entry.
#include "asio_model.h"
#include "com_base.h"

#include <string.h>

#include <string>

namespace {

const std::string kClassKey = std::string("CLSID\\") + kAsioClassIdText;
const std::string kAsioListKey = "SOFTWARE\\ASIO";
const std::string kDriverKey = std::string("SOFTWARE\\ASIO\\") + kAsioDriverName;

LONG deleteTree(HKEY parent, const char* name) {
    HKEY key;
    LONG st = RegOpenKeyExA(parent, name, 0, KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE, &key);
    if (st != ERROR_SUCCESS) return st;
    for (;;) {
        char sub[257];
        DWORD length = sizeof(sub);
        if (RegEnumKeyExA(key, 0, sub, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        st = deleteTree(key, sub);
        if (st != ERROR_SUCCESS) {
            RegCloseKey(key);
            return st;
        }
    }
    RegCloseKey(key);
    return RegDeleteKeyA(parent, name);
}

bool keyExists(HKEY root, const std::string& path) {
    HKEY key;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

bool ensureKey(HKEY root, const std::string& parent, const char* name) {
    if (keyExists(root, parent + "\\" + name)) return true;
    HKEY p, created;
    if (RegOpenKeyExA(root, parent.c_str(), 0, KEY_ALL_ACCESS, &p) != ERROR_SUCCESS) return false;
    const LONG st =
        RegCreateKeyExA(p, name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &created, nullptr);
    RegCloseKey(p);
    if (st != ERROR_SUCCESS) return false;
    RegCloseKey(created);
    return true;
}

void setText(HKEY root, const std::string& path, const char* name, const char* text) {
    HKEY key;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                   static_cast<DWORD>(strlen(text) + 1));
    RegCloseKey(key);
}

// The registered server file, when it can be read and is shorter than 360 bytes.
bool registeredServer(std::string* out) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, (kClassKey + "\\InprocServer32").c_str(), 0, KEY_READ,
                      &key) != ERROR_SUCCESS)
        return false;
    char text[360] = {};
    DWORD size = sizeof(text) - 1;
    DWORD type = 0;
    const LONG st =
        RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    if (st != ERROR_SUCCESS || type != REG_SZ) return false;
    text[size < sizeof(text) ? size : sizeof(text) - 1] = 0;
    *out = text;
    return true;
}

std::string folder(UINT(WINAPI* get)(LPSTR, UINT)) {
    char text[MAX_PATH + 1] = {};
    const UINT n = get(text, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return {};
    std::string s(text, n);
    if (!s.empty() && s.back() == '\\') s.pop_back();
    return s;
}

// The server path this build registers.
std::string ourServerPath() { return folder(GetSystemDirectoryA) + "\\" + kAsioDllName; }

}  // namespace

STDAPI DllRegisterServer() {
    const std::string path = ourServerPath();

    bool ours = true;
    if (keyExists(HKEY_CLASSES_ROOT, kClassKey)) {
        std::string current;
        // Another file owns the class id: its entry stays as it is.
        if (!registeredServer(&current) || _stricmp(current.c_str(), path.c_str()) != 0)
            ours = false;
        else
            deleteTree(HKEY_CLASSES_ROOT, kClassKey.c_str());
    }
    if (ours) {
        if (ensureKey(HKEY_CLASSES_ROOT, "CLSID", kAsioClassIdText)) {
            setText(HKEY_CLASSES_ROOT, kClassKey, nullptr, kAsioDriverName);
            if (ensureKey(HKEY_CLASSES_ROOT, kClassKey, "InprocServer32")) {
                setText(HKEY_CLASSES_ROOT, kClassKey + "\\InprocServer32", nullptr, path.c_str());
                setText(HKEY_CLASSES_ROOT, kClassKey + "\\InprocServer32", "ThreadingModel",
                        "Apartment");
            }
        }
    }

    if (!keyExists(HKEY_LOCAL_MACHINE, kAsioListKey)) {
        ensureKey(HKEY_LOCAL_MACHINE, "SOFTWARE", "ASIO");
    } else if (keyExists(HKEY_LOCAL_MACHINE, kDriverKey)) {
        HKEY list;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kAsioListKey.c_str(), 0, KEY_ALL_ACCESS, &list) ==
            ERROR_SUCCESS) {
            deleteTree(list, kAsioDriverName);
            RegCloseKey(list);
        }
    }
    if (ensureKey(HKEY_LOCAL_MACHINE, kAsioListKey, kAsioDriverName)) {
        setText(HKEY_LOCAL_MACHINE, kDriverKey, "CLSID", kAsioClassIdText);
        setText(HKEY_LOCAL_MACHINE, kDriverKey, "Description", kAsioDriverName);
    }
    return S_OK;
}

STDAPI DllUnregisterServer() {
    std::string current;
    // Only our own class entry goes: one that names another file stays, as registering
    // leaves it.
    if (registeredServer(&current) && _stricmp(current.c_str(), ourServerPath().c_str()) == 0) {
        HKEY clsid;
        if (RegOpenKeyExA(HKEY_CLASSES_ROOT, "CLSID", 0, KEY_ALL_ACCESS, &clsid) == ERROR_SUCCESS) {
            deleteTree(clsid, kAsioClassIdText);
            RegCloseKey(clsid);
        }
    }
    if (keyExists(HKEY_LOCAL_MACHINE, kDriverKey)) {
        HKEY list;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kAsioListKey.c_str(), 0, KEY_ALL_ACCESS, &list) ==
            ERROR_SUCCESS) {
            deleteTree(list, kAsioDriverName);
            RegCloseKey(list);
        }
    }
    return S_OK;
}
