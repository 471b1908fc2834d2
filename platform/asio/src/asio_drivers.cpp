// The ASIO driver list: the registered drivers, their creation through COM and the one
// loaded driver.
#include <asiodrivers.h>

#include <string.h>

#include <new>

#include "asio_host_driver.h"

AsioDrivers* asioDrivers = nullptr;

namespace {

const char kAsioKey[] = "SOFTWARE\\ASIO";

// A registry string value of at most size - 1 bytes; false when it is missing, not a
// string or longer.
bool readText(HKEY key, const char* name, char* out, DWORD size) {
    DWORD type = 0, bytes = size;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(out), &bytes) !=
        ERROR_SUCCESS)
        return false;
    if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
    if (bytes >= size && out[size - 1] != 0) return false;
    out[bytes < size ? bytes : size - 1] = 0;
    return true;
}

// The class id written as text, "{...}".
bool readClassId(HKEY key, CLSID* clsid) {
    char text[64];
    if (!readText(key, "CLSID", text, sizeof(text))) return false;
    WCHAR wide[64];
    if (MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 64) <= 0) return false;
    return CLSIDFromString(wide, clsid) == S_OK;
}

void copyCut(char* dst, const char* src, int size) {
    const size_t n = strlen(src);
    const size_t keep = n < static_cast<size_t>(size - 1) ? n : static_cast<size_t>(size - 1);
    memcpy(dst, src, keep);
    dst[keep] = 0;
}

}  // namespace

AsioHostLibrary& asioHostLibrary() {
    static AsioHostLibrary library;
    return library;
}

AsioDriverList::AsioDriverList() {
    HKEY list;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kAsioKey, 0, KEY_READ, &list) != ERROR_SUCCESS) return;
    LPASIODRVSTRUCT* tail = &lpdrvlist;
    for (DWORD i = 0;; ++i) {
        char name[MAXDRVNAMELEN];
        DWORD length = sizeof(name);
        const LSTATUS st =
            RegEnumKeyExA(list, i, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (st == ERROR_NO_MORE_ITEMS) break;
        // A name too long for the list is left out, as is an entry without a valid class id.
        if (st != ERROR_SUCCESS) continue;
        HKEY entry;
        if (RegOpenKeyExA(list, name, 0, KEY_READ, &entry) != ERROR_SUCCESS) continue;
        CLSID clsid;
        char description[MAXDRVNAMELEN];
        const bool usable = readClassId(entry, &clsid);
        if (!readText(entry, "Description", description, sizeof(description)))
            copyCut(description, name, sizeof(description));
        RegCloseKey(entry);
        if (!usable) continue;
        auto* d = new (std::nothrow) ASIODRVSTRUCT{};
        if (!d) break;
        d->drvID = numdrv++;
        d->clsid = clsid;
        copyCut(d->drvname, name, sizeof(d->drvname));
        copyCut(d->description, description, sizeof(d->description));
        *tail = d;
        tail = &d->next;
    }
    RegCloseKey(list);
    if (numdrv > 0) comInitialised = SUCCEEDED(CoInitialize(nullptr));
}

AsioDriverList::~AsioDriverList() {
    for (LPASIODRVSTRUCT d = lpdrvlist; d;) {
        LPASIODRVSTRUCT next = d->next;
        if (d->asiodrv) static_cast<IASIO*>(d->asiodrv)->Release();
        delete d;
        d = next;
    }
    if (comInitialised) CoUninitialize();
}

LPASIODRVSTRUCT AsioDriverList::find(int drvID) const {
    for (LPASIODRVSTRUCT d = lpdrvlist; d; d = d->next)
        if (d->drvID == drvID) return d;
    return nullptr;
}

LONG AsioDriverList::asioOpenDriver(int drvID, LPVOID* asiodrv) {
    if (!asiodrv) return DRVERR_INVALID_PARAM;
    *asiodrv = nullptr;
    LPASIODRVSTRUCT d = find(drvID);
    if (!d) return DRVERR_DEVICE_NOT_FOUND;
    if (d->asiodrv) return DRVERR_DEVICE_ALREADY_OPEN;
    LPVOID object = nullptr;
    if (CoCreateInstance(d->clsid, nullptr, CLSCTX_INPROC_SERVER, d->clsid, &object) != S_OK ||
        !object)
        return DRVERR_DEVICE_NOT_FOUND;
    d->asiodrv = object;
    *asiodrv = object;
    return 0;
}

LONG AsioDriverList::asioCloseDriver(int drvID) {
    LPASIODRVSTRUCT d = find(drvID);
    if (!d) return DRVERR_DEVICE_NOT_FOUND;
    if (d->asiodrv) static_cast<IASIO*>(d->asiodrv)->Release();
    d->asiodrv = nullptr;
    return 0;
}

LONG AsioDriverList::asioGetNumDev(void) { return numdrv; }

LONG AsioDriverList::asioGetDriverName(int drvID, char* drvname, int drvnamesize) {
    if (!drvname || drvnamesize <= 0) return DRVERR_INVALID_PARAM;
    LPASIODRVSTRUCT d = find(drvID);
    if (!d) return DRVERR_DEVICE_NOT_FOUND;
    copyCut(drvname, d->drvname, drvnamesize);
    return 0;
}

LONG AsioDriverList::asioGetDriverDescription(int drvID, char* text, int textsize) {
    if (!text || textsize <= 0) return DRVERR_INVALID_PARAM;
    LPASIODRVSTRUCT d = find(drvID);
    if (!d) return DRVERR_DEVICE_NOT_FOUND;
    copyCut(text, d->description, textsize);
    return 0;
}

LONG AsioDriverList::asioGetDriverCLSID(int drvID, CLSID* clsid) {
    if (!clsid) return DRVERR_INVALID_PARAM;
    LPASIODRVSTRUCT d = find(drvID);
    if (!d) return DRVERR_DEVICE_NOT_FOUND;
    *clsid = d->clsid;
    return 0;
}

AsioDrivers::AsioDrivers() = default;

AsioDrivers::~AsioDrivers() { removeCurrentDriver(); }

bool AsioDrivers::getCurrentDriverName(char* name) {
    if (!name) return false;
    name[0] = 0;
    return curIndex >= 0 && asioGetDriverName(static_cast<int>(curIndex), name, 32) == 0;
}

long AsioDrivers::getDriverNames(char** names, long maxDrivers) {
    for (long i = 0; names && i < maxDrivers && i < numdrv; ++i)
        asioGetDriverName(static_cast<int>(i), names[i], 32);
    return numdrv;
}

bool AsioDrivers::loadDriver(char* name) {
    removeCurrentDriver();
    if (!name) return false;
    for (LPASIODRVSTRUCT d = lpdrvlist; d; d = d->next) {
        if (strcmp(d->drvname, name) != 0) continue;
        LPVOID object = nullptr;
        if (asioOpenDriver(d->drvID, &object) != 0) return false;
        curIndex = d->drvID;
        asioHostLibrary().driver = static_cast<IASIO*>(object);
        return true;
    }
    return false;
}

void AsioDrivers::removeCurrentDriver() {
    if (curIndex < 0) return;
    // Forgotten by the host calls before it goes.
    asioHostLibrary().driver = nullptr;
    asioCloseDriver(static_cast<int>(curIndex));
    curIndex = -1;
}

bool loadAsioDriver(char* name) {
    if (!asioDrivers) asioDrivers = new (std::nothrow) AsioDrivers;
    return asioDrivers && asioDrivers->loadDriver(name);
}
