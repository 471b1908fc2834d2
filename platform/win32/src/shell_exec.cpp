// ShellExecuteW records each call for the test-control API; nothing is started yet.
// GetLocalTime and GetModuleHandleW live here too, as small kernel32 companions.
#include "win32_resources.h"
#include <windows.h>
#include <win32_sim.h>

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
    Calls& c = calls();
    std::lock_guard<std::mutex> guard(c.lock);
    c.calls.push_back({hwnd, text(operation), text(file), text(parameters), text(directory), show});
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
