// ShellExecuteW records each call for the test-control API. Outside a test program, "open"
// of a document or folder hands it to the desktop's opener, xdg-open, when it is installed.
// A program of the caller's own folder (an executable "*.exe" file there) is started as a
// child process, as Wine starts it, in tests too: it is one of ours, not the desktop's.
// GetLocalTime and GetModuleHandleW live here too, as small kernel32 companions.
#include "win32_path.h"
#include "win32_resources.h"
#include <windows.h>
#include <win32_sim.h>

#include <ctype.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <limits.h>

#include <algorithm>
#include <mutex>
#include <time.h>

namespace {

struct Calls {
    std::mutex lock;
    std::vector<Win32SimShellCall> calls;
};

Calls& calls() {
    static Calls* c = new Calls;
    return *c;
}

std::u16string text(LPCWSTR s) { return s ? std::u16string(s) : std::u16string(); }

// xdg-open found on PATH; empty when it is not installed.
std::string findOpener() {
    const char* path = getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string candidate = dirs.substr(start, end - start) + "/xdg-open";
        if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

bool endsWithNoCase(const std::string& s, const char* tail) {
    const size_t n = strlen(tail);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (tolower(static_cast<unsigned char>(s[s.size() - n + i])) != tail[i]) return false;
    return true;
}

// The path goes to the opener as its one argument, never through a shell. The opener runs
// in a grandchild, so that nothing is left to reap.
INT_PTR openOnDesktop(LPCWSTR file) {
    const std::string host = win32PathToHost(file);
    struct stat st;
    if (host.empty() || stat(host.c_str(), &st) != 0) return SE_ERR_FNF;
    // A program is started, not opened: that is not the opener's to do.
    if (endsWithNoCase(host, ".exe")) return SE_ERR_NOASSOC;
    const std::string opener = findOpener();
    if (opener.empty()) return SE_ERR_NOASSOC;
    char* argv[] = {const_cast<char*>(opener.c_str()), const_cast<char*>(host.c_str()), nullptr};
    const pid_t child = fork();
    if (child < 0) return SE_ERR_OOM;
    if (child == 0) {
        if (fork() == 0) {
            execv(argv[0], argv);
            _exit(127);
        }
        _exit(0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    return 42;
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The program file when it is an executable file in the folder of the running program
// (as the program's own GetModuleFileNameW names it).
std::string ownFolderProgram(const std::string& host) {
    if (!endsWithNoCase(host, ".exe")) return {};
    WCHAR module[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, module, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return {};
    char self[PATH_MAX], target[PATH_MAX];
    if (!realpath(win32PathToHost(module).c_str(), self) || !realpath(host.c_str(), target))
        return {};
    struct stat st;
    if (stat(target, &st) != 0 || !S_ISREG(st.st_mode) || access(target, X_OK) != 0) return {};
    if (folderOf(target) != folderOf(self)) return {};
    return target;
}

// Started in a grandchild, so that nothing is left to reap; its folder is its own.
INT_PTR startProgram(const std::string& program) {
    const pid_t child = fork();
    if (child < 0) return SE_ERR_OOM;
    if (child == 0) {
        if (fork() == 0) {
            if (chdir(folderOf(program).c_str()) != 0) _exit(127);
            char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
            execv(argv[0], argv);
            _exit(127);
        }
        _exit(0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    return 42;
}

void fill(const tm& t, long ms, LPSYSTEMTIME out) {
    out->wYear = static_cast<WORD>(t.tm_year + 1900);
    out->wMonth = static_cast<WORD>(t.tm_mon + 1);
    out->wDayOfWeek = static_cast<WORD>(t.tm_wday);
    out->wDay = static_cast<WORD>(t.tm_mday);
    out->wHour = static_cast<WORD>(t.tm_hour);
    out->wMinute = static_cast<WORD>(t.tm_min);
    out->wSecond = static_cast<WORD>(t.tm_sec);
    out->wMilliseconds = static_cast<WORD>(ms);
}

}  // namespace

extern "C" {

HINSTANCE WINAPI ShellExecuteW(HWND hwnd, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters,
                               LPCWSTR directory, INT show) {
    if (!file) return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(SE_ERR_FNF));
    {
        Calls& c = calls();
        std::lock_guard<std::mutex> guard(c.lock);
        c.calls.push_back(
            {hwnd, text(operation), text(file), text(parameters), text(directory), show});
    }
    const std::u16string verb = text(operation);
    if (verb.empty() || verb == u"open") {
        const std::string program = ownFolderProgram(win32PathToHost(file));
        if (!program.empty()) return reinterpret_cast<HINSTANCE>(startProgram(program));
    }
    // Tests only record the call.
    if (!getenv("KZ_TEST_TMP") && (verb.empty() || verb == u"open"))
        return reinterpret_cast<HINSTANCE>(openOnDesktop(file));
    return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(42));  // above 32: success
}

void WINAPI GetLocalTime(LPSYSTEMTIME out) {
    if (!out) return;
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    tm t;
    localtime_r(&ts.tv_sec, &t);
    fill(t, ts.tv_nsec / 1000000, out);
}

HMODULE WINAPI GetModuleHandleW(LPCWSTR name) {
    if (!name) return WIN32_PROGRAM_MODULE;
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

}  // extern "C"

std::vector<Win32SimShellCall> win32SimShellCalls() {
    Calls& c = calls();
    std::lock_guard<std::mutex> guard(c.lock);
    return c.calls;
}

void win32SimClearShellCalls() {
    Calls& c = calls();
    std::lock_guard<std::mutex> guard(c.lock);
    c.calls.clear();
}

namespace {
DWORD simMajor = 10, simMinor = 0;
}

// The stand-in reports the version the test-control API sets (10.0 unless told).
extern "C" BOOL WINAPI GetVersionExW(LPOSVERSIONINFOW info) {
    if (!info || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFOW)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    info->dwMajorVersion = simMajor;
    info->dwMinorVersion = simMinor;
    info->dwBuildNumber = 19045;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    info->szCSDVersion[0] = 0;
    return TRUE;
}

void win32SimSetWindowsVersion(DWORD major, DWORD minor) {
    simMajor = major;
    simMinor = minor;
}
