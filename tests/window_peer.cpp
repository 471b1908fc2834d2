// A small program with one top-level window, for the tests of windows of several programs.
//   window_peer <class> <title> [minimized] [mutex <name>]
// It prints "ready" once its window is up, and when it is asked to close prints what it
// saw of itself ("visible iconic foreground") and the last WM_USER message, then ends.
#include <windows.h>

#include <stdio.h>
#include <string.h>

#include <string>

namespace {

HWND gWindow = nullptr;
WPARAM gUserW = 0;
LPARAM gUserL = 0;
bool gUserSeen = false;

std::u16string wide(const char* s) {
    std::u16string out;
    for (; *s; ++s) out += static_cast<char16_t>(static_cast<unsigned char>(*s));
    return out;
}

LRESULT CALLBACK peerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER + 5) {
        gUserSeen = true;
        gUserW = wParam;
        gUserL = lParam;
        return 0;
    }
    if (message == WM_CLOSE) {
        printf("visible=%d iconic=%d foreground=%d user=%s%llu,%lld\n",
               IsWindowVisible(hwnd) ? 1 : 0, IsIconic(hwnd) ? 1 : 0,
               GetForegroundWindow() == hwnd ? 1 : 0,
               gUserSeen ? "" : "none:", static_cast<unsigned long long>(gUserW),
               static_cast<long long>(gUserL));
        fflush(stdout);
        DestroyWindow(hwnd);
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const std::u16string cls = wide(argv[1]), title = wide(argv[2]);
    bool minimized = false;
    HANDLE mutex = nullptr;
    for (int i = 3; i < argc; ++i) {
        if (strcmp(argv[i], "minimized") == 0) minimized = true;
        if (strcmp(argv[i], "mutex") == 0 && i + 1 < argc) {
            mutex = CreateMutexW(nullptr, TRUE, wide(argv[++i]).c_str());
            if (!mutex || WaitForSingleObject(mutex, 0) == WAIT_TIMEOUT) return 3;
        }
    }
    WNDCLASSW wc = {};
    wc.lpfnWndProc = peerProc;
    wc.lpszClassName = cls.c_str();
    if (!RegisterClassW(&wc)) return 4;
    gWindow = CreateWindowExW(0, cls.c_str(), title.c_str(), WS_OVERLAPPEDWINDOW, 40, 40, 320, 200,
                              nullptr, nullptr, nullptr, nullptr);
    if (!gWindow) return 5;
    // Not in the foreground, as when the user went on to another program.
    ShowWindow(gWindow, minimized ? SW_SHOWMINNOACTIVE : SW_SHOWNOACTIVATE);
    printf("ready\n");
    fflush(stdout);
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    if (mutex) {
        ReleaseMutex(mutex);
        CloseHandle(mutex);
    }
    return 0;
}
