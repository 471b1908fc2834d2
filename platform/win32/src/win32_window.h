// Window registry and thread message queues of the Win32 stand-in (internal; not for the
// system). Window creation registers here; FindWindowW and PostMessageW read it.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

struct Win32WindowState;  // the desktop's per-window state (win32_desktop.h)

struct Win32WindowInfo {
    std::u16string className;
    ATOM classAtom = 0;  // set once window classes are registered by atom
    std::u16string title;
    HWND parent = nullptr;  // FindWindowW sees top-level windows only
    DWORD threadId = 0;     // thread whose queue gets posted messages; 0 = the registering one
    Win32WindowState* ui = nullptr;  // set for windows made by CreateWindowExW
};

struct Win32PostedMessage {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

HWND win32WindowRegister(Win32WindowInfo info);
// A handle value no window of this process will have: for windows of other processes.
HWND win32WindowReserveHandle();
bool win32WindowUnregister(HWND hwnd);
bool win32WindowSetTitle(HWND hwnd, std::u16string_view title);
bool win32WindowGetInfo(HWND hwnd, Win32WindowInfo* out);
// Top-level window matching the class (name or atom) and title, case-insensitively; NULL
// for either means any. The newest window is searched first, as it is on top.
HWND win32WindowFind(LPCWSTR className, LPCWSTR title);

// Thread message queues, posted messages only. False (with ERROR_NOT_ENOUGH_QUOTA) when
// the queue is full.
bool win32QueuePost(DWORD threadId, const Win32PostedMessage& message);
// Takes the oldest posted message of the thread; false when there is none.
bool win32QueueTake(DWORD threadId, Win32PostedMessage* out);
// The oldest posted message of the thread that the filter accepts, taken out of the queue
// when remove is set; false when there is none.
bool win32QueueFind(DWORD threadId, bool (*accept)(const Win32PostedMessage&, const void*),
                    const void* context, bool remove, Win32PostedMessage* out);
// Drops every posted message for the window (it is being destroyed).
void win32QueueDropWindow(HWND hwnd);
// The desktop state of a window made by CreateWindowExW; null for other handles.
Win32WindowState* win32WindowState(HWND hwnd);
// Every registered window in creation order.
std::vector<HWND> win32WindowAll();
