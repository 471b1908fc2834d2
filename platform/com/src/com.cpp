// CoInitialize, CoCreateInstance for in-process servers, and the GUID text helpers.
#include <objbase.h>

#include <stdio.h>

#include <map>
#include <mutex>
#include <string>

namespace {

// Finds the class object for a class id, first among those the program registered, then in the
// library named in the registry, and creates instances from it. CoCreateInstance gets its factory
// from CoGetClassObject, which asks serverPath for the library. One mutex guards both tables and
// the cookie counter, while this count is kept per thread: lookups and registrations fail on a
// thread that has not called CoInitialize. Loaded libraries stay in their table until
// CoFreeUnusedLibraries finds them idle.
thread_local int tInitCount = 0;

// Allocated once and never freed, like the two tables, so it stays usable while other static
// objects are destroyed at exit.
std::mutex& libsLock() {
    static auto* m = new std::mutex;
    return *m;
}
// Libraries loaded for classes, by their registered path (kept until they may unload).
std::map<std::u16string, HMODULE>& libs() {
    static auto* m = new std::map<std::u16string, HMODULE>;
    return *m;
}

// Class objects registered by the program, by cookie.
struct Registered {
    CLSID clsid;
    // Holds one reference, taken at registration and dropped at revocation.
    IUnknown* object;
    DWORD context;
};
std::map<DWORD, Registered>& registered() {
    static auto* m = new std::map<DWORD, Registered>;
    return *m;
}
// Starts at 1, since a cookie of 0 marks a failed registration.
DWORD gNextCookie = 1;

typedef HRESULT(STDMETHODCALLTYPE* GetClassObjectProc)(REFCLSID, REFIID, LPVOID*);
typedef HRESULT(STDMETHODCALLTYPE* CanUnloadProc)();

int hexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// Reads exactly the given number of digits and writes the result only when all are valid. "1F"
// gives 1 * 16 + 15 = 31. A terminator is no hex digit, so a short text stops the loop there.
bool parseHex(LPCOLESTR s, int digits, unsigned long long* out) {
    unsigned long long v = 0;
    for (int i = 0; i < digits; ++i) {
        const int h = hexValue(s[i]);
        if (h < 0) return false;
        v = v * 16 + static_cast<unsigned>(h);
    }
    *out = v;
    return true;
}

// The registered server path of a class; empty when the class is not registered.
std::u16string serverPath(REFCLSID clsid) {
    WCHAR text[40];
    StringFromGUID2(clsid, text, 40);
    std::u16string key = u"CLSID\\";
    key += text;
    key += u"\\InprocServer32";
    HKEY h;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return {};
    WCHAR path[MAX_PATH + 1] = {};
    // Holds back one character for the terminator set below: a value that fills the offered size
    // ends at index MAX_PATH, the last element.
    DWORD type = 0, size = sizeof(path) - sizeof(WCHAR);
    const LSTATUS st =
        RegQueryValueExW(h, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(path), &size);
    RegCloseKey(h);
    // A path too long for the buffer makes the query fail, and so counts as not registered.
    if (st != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return {};
    path[size / sizeof(WCHAR)] = 0;
    return std::u16string(path);
}

}  // namespace

extern "C" {

HRESULT STDMETHODCALLTYPE CoInitializeEx(LPVOID, DWORD) {
    // The first call on a thread gives S_OK and nested ones S_FALSE. Both are successes and both
    // raise the count, so each needs its own CoUninitialize.
    return tInitCount++ == 0 ? S_OK : S_FALSE;
}
HRESULT STDMETHODCALLTYPE CoInitialize(LPVOID reserved) {
    return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED);
}
void STDMETHODCALLTYPE CoUninitialize(void) {
    // Stops at zero. At -1 the next CoInitialize would only bring the count back to 0, and lookups
    // would still fail.
    if (tInitCount > 0) --tInitCount;
}

HRESULT STDMETHODCALLTYPE CoGetClassObject(REFCLSID clsid, DWORD context, LPVOID, REFIID riid,
                                           LPVOID* ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (tInitCount == 0) return CO_E_NOTINITIALIZED;
    IUnknown* own = nullptr;
    {
        std::lock_guard<std::mutex> g(libsLock());
        // Runs to the end without a break, so among several matches the one with the highest
        // cookie wins.
        for (const auto& [cookie, r] : registered())
            if (IsEqualGUID(r.clsid, clsid) && (r.context & context)) own = r.object;
        // Taken under the lock, so that a revocation on another thread cannot release the object
        // before it is used.
        if (own) own->AddRef();
    }
    if (own) {
        // Called outside the lock, because the object's code may come back into these functions
        // and the mutex is not recursive.
        const HRESULT hr = own->QueryInterface(riid, ppv);
        own->Release();
        return hr;
    }
    if (!(context & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
    const std::u16string path = serverPath(clsid);
    if (path.empty()) return REGDB_E_CLASSNOTREG;
    HMODULE module;
    {
        // Held from the search to the insertion, so two threads cannot both load the same path.
        std::lock_guard<std::mutex> g(libsLock());
        auto it = libs().find(path);
        if (it != libs().end()) {
            module = it->second;
        } else {
            module = LoadLibraryW(path.c_str());
            if (!module) return CO_E_DLLNOTFOUND;
            libs()[path] = module;
        }
    }
    auto get = reinterpret_cast<GetClassObjectProc>(
        reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
    if (!get) return CO_E_ERRORINDLL;
    return get(clsid, riid, ppv);
}

HRESULT STDMETHODCALLTYPE CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context,
                                           REFIID riid, LPVOID* ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    IClassFactory* factory = nullptr;
    HRESULT hr = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory,
                                  reinterpret_cast<LPVOID*>(&factory));
    if (FAILED(hr)) return hr;
    // Covers a server that reports success without handing out a factory.
    if (!factory) return E_UNEXPECTED;
    hr = factory->CreateInstance(outer, riid, ppv);
    // The factory was needed for this one call; the new object carries its own reference.
    factory->Release();
    return hr;
}

HRESULT STDMETHODCALLTYPE CoRegisterClassObject(REFCLSID clsid, LPUNKNOWN object, DWORD context,
                                                DWORD, LPDWORD cookie) {
    if (!object || !cookie) return E_INVALIDARG;
    *cookie = 0;
    if (tInitCount == 0) return CO_E_NOTINITIALIZED;
    object->AddRef();
    std::lock_guard<std::mutex> g(libsLock());
    *cookie = gNextCookie++;
    registered()[*cookie] = Registered{clsid, object, context};
    return S_OK;
}

// Removes the entry under the lock but releases the object after it, since Release may run foreign
// code. An unknown or already revoked cookie gives E_INVALIDARG.
HRESULT STDMETHODCALLTYPE CoRevokeClassObject(DWORD cookie) {
    IUnknown* object = nullptr;
    {
        std::lock_guard<std::mutex> g(libsLock());
        auto it = registered().find(cookie);
        if (it == registered().end()) return E_INVALIDARG;
        object = it->second.object;
        registered().erase(it);
    }
    object->Release();
    return S_OK;
}

void STDMETHODCALLTYPE CoFreeUnusedLibraries(void) {
    std::lock_guard<std::mutex> g(libsLock());
    for (auto it = libs().begin(); it != libs().end();) {
        auto can = reinterpret_cast<CanUnloadProc>(
            reinterpret_cast<void*>(GetProcAddress(it->second, "DllCanUnloadNow")));
        // A library without this export is never unloaded here.
        if (can && can() == S_OK) {
            FreeLibrary(it->second);
            it = libs().erase(it);
        } else {
            ++it;
        }
    }
}

HRESULT STDMETHODCALLTYPE CLSIDFromString(LPCOLESTR s, LPCLSID clsid) {
    if (!s || !clsid) return E_INVALIDARG;
    // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
    std::u16string_view v(s);
    // The length comes first, so the indexing up to 37 stays in range: 32 digits, four dashes and
    // two braces make 38.
    if (v.size() != 38 || v[0] != u'{' || v[37] != u'}' || v[9] != u'-' || v[14] != u'-' ||
        v[19] != u'-' || v[24] != u'-')
        return CO_E_CLASSSTRING;
    unsigned long long a, b, c, d;
    // Filled locally, so the caller's id is unchanged when the text proves bad halfway.
    GUID g{};
    if (!parseHex(s + 1, 8, &a) || !parseHex(s + 10, 4, &b) || !parseHex(s + 15, 4, &c))
        return CO_E_CLASSSTRING;
    g.Data1 = static_cast<ULONG>(a);
    g.Data2 = static_cast<USHORT>(b);
    g.Data3 = static_cast<USHORT>(c);
    // Where each byte's two digits start: 20 and 22 lie before the dash at 24, the other six run
    // from 25 up to the brace at 37.
    static constexpr int kOffsets[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!parseHex(s + kOffsets[i], 2, &d)) return CO_E_CLASSSTRING;
        g.Data4[i] = static_cast<UCHAR>(d);
    }
    *clsid = g;
    return S_OK;
}

int STDMETHODCALLTYPE StringFromGUID2(REFGUID g, LPOLESTR out, int cchMax) {
    // 38 characters and the terminator; a smaller buffer gets nothing and the answer is 0.
    if (!out || cchMax < 39) return 0;
    char text[40];
    snprintf(text, sizeof(text), "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1,
             g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4],
             g.Data4[5], g.Data4[6], g.Data4[7]);
    // Copies the terminator as well, at index 38.
    for (int i = 0; i < 39; ++i) out[i] = static_cast<OLECHAR>(text[i]);
    return 39;
}

}  // extern "C"
