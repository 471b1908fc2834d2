// Top-level windows of other processes on the same desktop (internal; not for the system).
// On X11 they are found through the display, on the headless desktop through a registry in
// the runtime folder. Each one gets a handle of ours that names no memory of this process.
#pragma once

#include <windows.h>

#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

// A window as its own process published it. The key names it for its back end: on X11 the
// X window; in the registry the process, its start token and its own handle value.
struct Win32ForeignEntry {
    int backEnd = 0;  // 1 display, 2 registry
    uint64_t key[3] = {};
    std::u16string className;
    std::u16string title;
    bool visible = false;
    bool minimized = false;
};

// What one process asks of another's window.
enum Win32ForeignRequest : uint32_t { kForeignPost = 1, kForeignShow = 2, kForeignForeground = 3 };

// True for a handle that names a window of another process (live or gone).
bool win32ForeignIs(HWND hwnd);
// The first window of another process matching the class and title (as FindWindowW).
HWND win32ForeignFind(LPCWSTR className, LPCWSTR title);
// Every window of other processes, topmost first as each process has them.
std::vector<HWND> win32ForeignAll();
// The window's published state; false when it is gone (or the handle is not foreign).
bool win32ForeignInfo(HWND hwnd, Win32ForeignEntry* out);
// Hands the request to the window's process; false with the last error set.
bool win32ForeignRequest(HWND hwnd, uint32_t kind, uint32_t message, uint64_t wParam,
                         int64_t lParam);
// A message below WM_USER whose parameters carry pointers: it cannot be posted to another
// process, and one arriving from outside is dropped.
bool win32MessageCarriesPointer(UINT message);

// Our own top-level windows changed (made, retitled, shown, hidden, destroyed).
void win32ForeignChanged();
// Takes the requests other processes sent; part of every message retrieval.
void win32ForeignPump();
// A request from another process for one of our windows (the back ends call it). Checked
// here: the target must be a live top-level window of ours.
void win32ForeignDeliver(HWND target, uint32_t kind, uint32_t message, uint64_t wParam,
                         int64_t lParam);

// The registry back end (foreign_registry.cpp).
bool win32RegistryDesktopOn();
void win32RegistryPublish();
bool win32RegistryList(std::vector<Win32ForeignEntry>* out);
bool win32RegistrySend(const uint64_t key[3], uint32_t kind, uint32_t message, uint64_t wParam,
                       int64_t lParam);
void win32RegistryPump();

// The registry's two records, encoded and checked (outside data: every length is checked).
struct Win32RegistryWindow {
    uint64_t handle = 0;
    uint32_t flags = 0;  // 1 visible, 2 minimized
    std::u16string className;
    std::u16string title;
};
std::string win32RegistryEncodeWindows(uint64_t token, const std::vector<Win32RegistryWindow>& w);
bool win32RegistryDecodeWindows(std::string_view bytes, uint64_t* token,
                                std::vector<Win32RegistryWindow>* out);
struct Win32RegistryRequest {
    uint64_t token = 0;
    uint64_t target = 0;
    uint32_t kind = 0;
    uint32_t message = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;
};
std::string win32RegistryEncodeRequest(const Win32RegistryRequest& r);
bool win32RegistryDecodeRequest(std::string_view bytes, Win32RegistryRequest* out);
