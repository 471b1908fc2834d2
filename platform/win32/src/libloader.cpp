// LoadLibrary, GetProcAddress and FreeLibrary over dlopen, with a table of the loaded
// modules so that GetModuleFileNameA can name them.
#include <win32_libloader.h>
#include <windows.h>

#include "win32_path.h"
#include "win32_text.h"

#include <dlfcn.h>

#include <map>
#include <mutex>
#include <string>

namespace {

// One entry per loaded library. loads counts LoadLibrary calls not yet matched by FreeLibrary; the
// entry is erased when it falls to 0.
struct Module {
    void* host = nullptr;
    std::string hostPath;
    int loads = 0;
};

// Allocated once and not destroyed, like the map below, so libraries can still be freed while the
// process exits.
std::mutex& modulesLock() {
    static std::mutex* m = new std::mutex;
    return *m;
}
std::map<HMODULE, Module>& modules() {
    static auto* m = new std::map<HMODULE, Module>;
    return *m;
}

typedef BOOL(WINAPI* DllMainProc)(HINSTANCE, DWORD, LPVOID);

// "C:\x.dll" passes; "C:x.dll" has no separator after the colon and "\\server\x.dll" has no colon,
// so both fail. The first character is not checked.
bool isAbsoluteWindowsPath(std::u16string_view p) {
    return p.size() >= 3 && p[1] == u':' && (p[2] == u'\\' || p[2] == u'/');
}

}  // namespace

// Host path of a module loaded here; empty when the handle names none.
std::string win32ModuleHostPath(HMODULE module) {
    std::lock_guard<std::mutex> g(modulesLock());
    auto it = modules().find(module);
    return it == modules().end() ? std::string() : it->second.hostPath;
}

extern "C" {

HMODULE WINAPI LoadLibraryW(LPCWSTR name) {
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    // No search order: only full paths load, so no other folder can supply the library.
    if (!isAbsoluteWindowsPath(name)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return NULL;
    }
    const std::string host = win32PathToHost(name);
    if (host.empty()) return NULL;
    void* h = dlopen(host.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return NULL;
    }
    // dlopen returns the same pointer for a library that is already loaded, so the pointer can
    // serve as the table key.
    HMODULE module = reinterpret_cast<HMODULE>(h);
    bool first;
    {
        std::lock_guard<std::mutex> g(modulesLock());
        Module& m = modules()[module];
        // operator[] creates a missing entry with loads at 0, which marks the first load.
        first = m.loads == 0;
        m.host = h;
        m.hostPath = host;
        ++m.loads;
    }
    if (first) {
        // DllMain is optional. It runs with the table unlocked, because it may itself call
        // functions here that take this non-recursive mutex.
        auto entry = reinterpret_cast<DllMainProc>(dlsym(h, "DllMain"));
        // A refusal undoes the load: first the table entry goes, then the library is closed.
        if (entry && !entry(reinterpret_cast<HINSTANCE>(module), DLL_PROCESS_ATTACH, nullptr)) {
            {
                std::lock_guard<std::mutex> g(modulesLock());
                modules().erase(module);
            }
            dlclose(h);
            SetLastError(ERROR_DLL_INIT_FAILED);
            return NULL;
        }
    } else {
        dlclose(h);  // dlopen counted it once more; the table counts instead
    }
    return module;
}

// Only converts the UTF-8 name; the full path rule is applied by LoadLibraryW.
HMODULE WINAPI LoadLibraryA(LPCSTR name) {
    std::u16string wide;
    if (!name || !win32Utf8ToUtf16(name, &wide)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    return LoadLibraryW(wide.c_str());
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name) {
    void* host = nullptr;
    {
        std::lock_guard<std::mutex> g(modulesLock());
        auto it = modules().find(module);
        if (it != modules().end()) host = it->second.host;
    }
    // An unknown module is reported as ERROR_INVALID_HANDLE even when the name is null too.
    if (!host || !name) {
        SetLastError(host ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return NULL;
    }
    void* p = dlsym(host, name);
    if (!p) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return NULL;
    }
    return reinterpret_cast<FARPROC>(p);
}

// After two loads, loads goes 2, 1, 0 over two calls, and just the second one runs DllMain and
// dlclose.
BOOL WINAPI FreeLibrary(HMODULE module) {
    void* host = nullptr;
    {
        std::lock_guard<std::mutex> g(modulesLock());
        auto it = modules().find(module);
        if (it == modules().end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        // The entry is gone before DLL_PROCESS_DETACH is sent, so GetProcAddress on this module
        // fails from inside that call.
        if (--it->second.loads == 0) {
            host = it->second.host;
            modules().erase(it);
        }
    }
    if (host) {
        auto entry = reinterpret_cast<DllMainProc>(dlsym(host, "DllMain"));
        if (entry) entry(reinterpret_cast<HINSTANCE>(module), DLL_PROCESS_DETACH, nullptr);
        // Comes after DllMain, whose code is unmapped once the last reference is closed.
        dlclose(host);
    }
    return TRUE;
}

// Does nothing but check that the module is known.
BOOL WINAPI DisableThreadLibraryCalls(HMODULE module) {
    std::lock_guard<std::mutex> g(modulesLock());
    if (modules().find(module) == modules().end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;  // thread notifications are never sent here
}

}  // extern "C"
