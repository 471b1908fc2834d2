// User32 calls the class-library stand-in needs beyond the others.
#include "win32_window.h"

#include <algorithm>

extern "C" {

// Cuts the name to fit and returns the count without the terminator: "Button" with max 4 gives
// "But" and 3.
int WINAPI GetClassNameW(HWND hwnd, LPWSTR out, int max) {
    Win32WindowInfo info;
    if (!hwnd || !win32WindowGetInfo(hwnd, &info)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (!out || max <= 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // max is at least 1 here, so the subtraction cannot wrap in the cast.
    const size_t n = std::min(info.className.size(), static_cast<size_t>(max - 1));
    std::copy(info.className.begin(), info.className.begin() + static_cast<ptrdiff_t>(n), out);
    out[n] = 0;
    return static_cast<int>(n);
}

}  // extern "C"
