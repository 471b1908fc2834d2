// SHGetFolderPathW over the XDG folders.
#include <windows.h>
#include <shlobj.h>

#include "win32_path.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <string>

namespace {

// Picks a host folder for one of three folder ids, from an XDG variable or a fallback below HOME,
// makes sure it exists, and returns it as a wide path. An empty string stands for "no folder"
// between the helpers and becomes E_FAIL at the end.
std::string home() {
    const char* h = getenv("HOME");
    return h && h[0] == '/' ? h : "";
}

// An XDG variable must be an absolute path to count.
std::string xdg(const char* name, const char* fallback) {
    const char* v = getenv(name);
    if (v && v[0] == '/') return v;
    std::string h = home();
    return h.empty() ? "" : h + fallback;
}

// Creates the folder and its missing parents.
bool makeFolders(const std::string& path) {
    // Starting at 1 skips the root slash: "/a/b" checks "/a", then "/a/b".
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/') continue;
        std::string part = path.substr(0, i);
        struct stat st;
        if (stat(part.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) return false;
            continue;
        }
        if (mkdir(part.c_str(), 0700) != 0) return false;
    }
    return true;
}

}  // namespace

extern "C" HRESULT WINAPI SHGetFolderPathW(HWND, int csidl, HANDLE, DWORD, LPWSTR pszPath) {
    if (!pszPath) return E_INVALIDARG;
    // Failures after this point leave the caller an empty string.
    pszPath[0] = 0;
    std::string host;
    // The create flag is dropped, since the folder is created with or without it.
    switch (csidl & ~CSIDL_FLAG_CREATE) {
    case CSIDL_LOCAL_APPDATA: host = xdg("XDG_DATA_HOME", "/.local/share"); break;
    case CSIDL_APPDATA: host = xdg("XDG_CONFIG_HOME", "/.config"); break;
    case CSIDL_PERSONAL: host = xdg("XDG_DOCUMENTS_DIR", "/Documents"); break;
    default: return E_INVALIDARG;
    }
    while (host.size() > 1 && host.back() == '/') host.pop_back();
    if (host.empty() || !makeFolders(host)) return E_FAIL;
    const std::u16string path = win32PathFromHost(host);
    // The terminator needs a place too, so the longest path is MAX_PATH - 1 units.
    if (path.empty() || path.size() >= MAX_PATH) return E_FAIL;
    path.copy(pszPath, path.size());
    pszPath[path.size()] = 0;
    return S_OK;
}
