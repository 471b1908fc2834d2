// State the class library keeps for the program and for each thread (internal).
#pragma once

#include <afxwin.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Text of TCHAR, as CString keeps it.
using AfxString = std::basic_string<TCHAR>;
using AfxStringView = std::basic_string_view<TCHAR>;

// One message being handled, innermost last.
struct AfxRouteFrame {
    CWnd* wnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool dialog;       // routed by the dialog procedure
    bool wantDefault;  // the handler asked for the default handling
};

struct AfxThreadState {
    std::unordered_map<HWND, CWnd*> permanent;  // not owned
    std::unordered_map<HWND, CWnd*> temporary;  // owned
    std::vector<AfxRouteFrame*> frames;
    ~AfxThreadState();
};

struct AfxModuleState {
    HINSTANCE instance = nullptr;
    HINSTANCE resources = nullptr;
    CWinApp* app = nullptr;
    std::vector<AfxString> arguments;  // argument 0 is the program
};

// The application object's parts the library's own sources reach.
struct AfxAppAccess {
    static void start(CWinApp* app);
    static void forgetNames(CWinApp* app);
};

AfxThreadState& afxThreadState();
AfxModuleState& afxModuleState();
// Deletes the temporary window objects unless a message is being handled.
void afxFreeTemporaries();
// Forgets (and detaches) the objects whose windows no longer exist.
void afxDropDeadWindows();
// The whole text of the window, without a window object in between.
void afxGetWindowText(HWND hWnd, CString& rString);
// The program's file name without folder and extension.
AfxString afxExeName();
