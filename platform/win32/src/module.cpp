// GetModuleFileNameW, the Windows <-> host path mapping, and ExitProcess.
#include "win32_path.h"

#include "win32_resources.h"
#include "win32_text.h"

#include <win32_sim.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>

namespace {

bool isSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

bool isDriveLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// Swaps separators after the conversion, which is sound because in UTF-8 a backslash byte never
// occurs inside a longer character. Text that is not valid UTF-16 gives an empty string and sets
// the last error.
std::string hostFromWide(std::u16string_view path) {
    std::string host;
    if (!win32Utf16ToUtf8(path, &host)) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return {};
    }
    std::replace(host.begin(), host.end(), '\\', '/');
    return host;
}

bool programPath(std::string* out) {
    std::string buf(256, '\0');
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0) return false;
        // readlink cuts a long target without saying so and adds no terminator. A result that
        // fills the buffer may therefore be cut, so the read is repeated with 512, 1024 and so on
        // until there is room to spare.
        if (static_cast<size_t>(n) < buf.size()) {
            buf.resize(static_cast<size_t>(n));
            *out = std::move(buf);
            return true;
        }
        buf.resize(buf.size() * 2);
    }
}

// Allocated once and not freed, so it still works in code that runs while the program exits.
std::mutex& modulePathLock() {
    static std::mutex* m = new std::mutex;
    return *m;
}

// Set by the test control: the program as if started from elsewhere.
std::u16string& modulePath() {
    static std::u16string* p = new std::u16string;
    return *p;
}

}  // namespace

// An empty path puts the real program path back in force, since GetModuleFileNameW falls back to
// it.
void win32SimSetModulePath(const std::u16string& windowsPath) {
    std::lock_guard<std::mutex> guard(modulePathLock());
    modulePath() = windowsPath;
}

// An empty result means failure, with the reason in the last error. Relative paths stay relative
// to the host's current folder.
std::string win32PathToHost(LPCWSTR windowsPath) {
    if (!windowsPath) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return {};
    }
    std::u16string_view path(windowsPath);
    // The long-path prefix is dropped before any other check, else its two leading backslashes
    // would be taken for a network path: "\\?\Z:\long" becomes "Z:\long" and then "/long".
    if (path.rfind(u"\\\\?\\", 0) == 0) path.remove_prefix(4);
    if (path.empty() || (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1]))) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return {};
    }
    if (path.size() >= 2 && path[1] == u':' && isDriveLetter(path[0])) {
        if (path[0] != u'Z' && path[0] != u'z') {
            SetLastError(ERROR_PATH_NOT_FOUND);
            return {};
        }
        path.remove_prefix(2);
        // "Z:" alone is the current folder of drive Z:, which is the host's current folder.
        if (path.empty()) return ".";
    }
    return hostFromWide(path);
}

std::u16string win32PathFromHost(std::string_view hostPath) {
    if (hostPath.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return {};
    }
    std::u16string path;
    if (!win32Utf8ToUtf16(hostPath, &path)) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return {};
    }
    std::replace(path.begin(), path.end(), u'/', u'\\');
    if (hostPath[0] == '/') path.insert(0, u"Z:");
    return path;
}

DWORD WINAPI GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize) {
    // Only the program itself is a module until libraries are loaded by name.
    if (hModule && hModule != WIN32_PROGRAM_MODULE) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    if (!lpFilename && nSize > 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string path;
    {
        std::lock_guard<std::mutex> guard(modulePathLock());
        path = modulePath();
    }
    if (path.empty()) {
        std::string host;
        if (!programPath(&host)) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return 0;
        }
        path = win32PathFromHost(host);
    }
    // win32PathFromHost has already set the last error here.
    if (path.empty()) return 0;
    // Strictly less, because the terminator needs a unit too: a path of 10 units needs nSize 11.
    if (path.size() < nSize) {
        std::copy(path.begin(), path.end(), lpFilename);
        lpFilename[path.size()] = 0;
        return static_cast<DWORD>(path.size());
    }
    if (nSize > 0) {
        std::copy_n(path.begin(), nSize - 1, lpFilename);
        lpFilename[nSize - 1] = 0;
    }
    // A cut path reports nSize itself: with nSize 5 the caller gets four units, a terminator and
    // the return value 5. With nSize 0 nothing is written.
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return nSize;
}

// Goes through exit, so atexit handlers and static destructors run first.
[[noreturn]] void WINAPI ExitProcess(UINT uExitCode) { exit(static_cast<int>(uExitCode)); }
