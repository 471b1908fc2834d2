// The headless desktop of the Win32 stand-in (internal; not for the system): per-window
// state, the desktop's input state and the helpers shared by the user32 files.
#pragma once

#include <windows.h>

#include "win32_foreign.h"
#include "win32_window.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

struct Win32Class {
    std::u16string name;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC proc = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    HICON icon = nullptr;
};

struct Win32WindowState {
    HWND hwnd = nullptr;
    Win32Class cls;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect = {};  // outer rectangle: screen pixels, or the parent's client pixels for a child
    HWND parent = nullptr;
    HMENU menu = nullptr;
    LONG_PTR userData = 0;
    LONG_PTR id = 0;
    bool enabled = true;
    bool invalid = false;
    bool destroying = false;
    UINT showCmd = SW_SHOWNORMAL;  // normal, minimized or maximized placement
    RECT normalRect = {};
    POINT maxPosition = {-1, -1};
    HDC dc = nullptr;
    // What the window shows: the client area, top-down 0x00RRGGBB, grown with the client.
    std::vector<uint32_t> pixels;
    int pixelWidth = 0;
    int pixelHeight = 0;
    // Dialog boxes.
    DLGPROC dlgProc = nullptr;
    bool dialogEnded = false;
    INT_PTR dialogResult = 0;
    int dialogTemplate = 0;
    // Controls: list entries and selection, check state, text limit.
    std::vector<std::u16string> items;
    int selection = -1;
    int checked = 0;
    int textLimit = 30000;
    int control = 0;       // Win32ControlKind of the stock controls, 0 for other windows
    HFONT font = nullptr;  // WM_SETFONT; a dialog owns the font of its template
    bool ownsFont = false;
    HICON iconBig = nullptr, iconSmall = nullptr;  // WM_SETICON; STM_SETICON
    // Trackbars.
    int rangeMin = 0, rangeMax = 100, position = 0, lineSize = 1, pageSize = 20, ticFreq = 1;
    std::vector<int> tics;  // sorted, the two ends not included unless set
    // Dialogs: base units of the template's font, for MapDialogRect.
    int baseX = 6, baseY = 13;
};

enum Win32ControlKind {
    kControlNone,
    kControlButton,
    kControlStatic,
    kControlEdit,
    kControlCombo,
    kControlTrackbar
};

struct Win32InputMessage {
    MSG msg;
    int keyVk;  // key whose state changes when the message is taken, or 0
    bool keyDown;
    int sideVk = 0;  // the sided key (VK_LSHIFT...) that changes with it, or 0
    bool sideDown = false;
};

// Desktop-wide state: main-thread use only, as the platform's UI is.
struct Win32Desktop {
    std::vector<RECT> monitors{{0, 0, 1920, 1080}};
    POINT cursor = {0, 0};
    HCURSOR cursorShape = nullptr;
    int cursorCount = 0;
    BYTE keys[256] = {};       // GetKeyState: as of the last message taken
    BYTE asyncKeys[256] = {};  // GetAsyncKeyState: now
    bool sidedModifiers = true;
    HWND capture = nullptr;
    HWND focus = nullptr;
    HWND active = nullptr;
    std::vector<HWND> zorder;  // top-level windows, topmost first
    std::deque<Win32InputMessage> input;
    bool quit = false;
    int quitCode = 0;
    UINT lastClickMessage = 0;
    HWND lastClickWindow = nullptr;
    DWORD lastClickTime = 0;
    POINT lastClickPoint = {};
    std::vector<Win32Class> classes;
};

Win32Desktop& win32Desktop();
// The top-level window that holds the window.
HWND win32TopLevel(HWND hwnd);
// The client rectangle in screen pixels.
RECT win32ClientScreenRect(Win32WindowState* w);
// The non-client sizes our rule gives a style: frame, caption and menu bar.
void win32NonClient(DWORD style, bool menu, int* frameX, int* frameY, int* caption, int* menuBar);
// Resizes the window's picture to its client size (keeping what fits).
void win32SyncPixels(Win32WindowState* w);
// Sends a message to the window procedure directly; 0 for an unknown window.
LRESULT win32Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Activation change with WM_NCACTIVATE and WM_ACTIVATE in the platform's order.
void win32Activate(HWND hwnd, WORD how);
// Writes the window's picture to PNG when a folder is named (set or by environment).
void win32PresentWindow(HWND hwnd);
// Runs while a modal loop waits: performs the next scripted step, or reports that the
// test has no answer for the dialog. False when nothing more can happen.
bool win32ModalIdle(HWND dialog);

// The system's window classes (buttons, statics, edit fields, combo boxes, the dialog
// class and, once InitCommonControlsEx asked for them, trackbars); registered again after
// a desktop reset.
void win32EnsureSystemClasses();
// Paints the visible stock controls of a top-level window over its client picture.
void win32DrawControls(HWND top, uint32_t* pixels, int width, int height);
// Draws one line of text in the dialog font onto top-down 0x00RRGGBB pixels.
void win32PaintText(uint32_t* pixels, int width, int height, int x, int y,
                    const std::u16string& text, uint32_t color);
// A stock control's look changed: it is repainted (and the picture presented).
void win32ControlChanged(HWND hwnd);
// The client x (y for a vertical bar) of a trackbar value.
int win32TrackbarPixel(Win32WindowState* w, int value);

// PeekMessageW's window filter: null takes every window, (HWND)-1 only messages without
// one, any other window itself and its child windows.
bool win32WindowFilterAccepts(HWND filter, HWND hwnd);

// Timers (user_timer.cpp). A due timer of the calling thread that the window filter
// accepts (as PeekMessageW's) becomes a WM_TIMER message; remove starts its next interval.
bool win32TimerDue(HWND filter, bool remove, MSG* out);
void win32TimersDropWindow(HWND hwnd);
void win32TimersClear();
// The procedure of a live timer, for DispatchMessageW; null when none.
TIMERPROC win32TimerProc(HWND hwnd, UINT_PTR id, LPARAM claimed);

// The X11 desktop (x11_desktop.cpp). With a display (and not in a test program unless
// KZ_WIN32_X11=1, nor with KZ_WIN32_HEADLESS) each visible top-level window is an X window;
// otherwise every call here does nothing and the desktop stays headless.
bool win32X11Active();
// The display's screen as a monitor rectangle; false when headless.
bool win32X11Screen(RECT* screen);
// The window was shown, hidden, moved, sized or retitled: its X window follows.
void win32X11Sync(HWND hwnd);
// The window is being destroyed: its X window goes with it.
void win32X11Forget(HWND hwnd);
// The window's picture changed; it is put on the display at the next pump.
void win32X11Present(HWND hwnd);
// Reads the display's events into the input path and shows changed pictures.
void win32X11Pump();
// Waits up to ms for the display's next event; false (at once) when headless.
bool win32X11Wait(int ms);
// True when the window has an X window the user can answer (a modal loop waits for them).
bool win32X11Shows(HWND hwnd);
// A message box on the display; false when headless (the scripted answer path applies).
bool win32X11MessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type, int* answer);
// The virtual key of an X keysym (extended: the platform marks the key extended); 0 when unmapped.
int win32X11KeyToVk(unsigned long keysym, bool* extended);

// Windows of other programs on the display: their class, title and state as the
// properties of their X windows; false when headless.
bool win32X11ForeignList(std::vector<Win32ForeignEntry>* out);
// A request for a window of another program, as a client message to its X window.
bool win32X11ForeignSend(uint64_t window, uint32_t kind, uint32_t message, uint64_t wParam,
                         int64_t lParam);
// Raises the window's X window and gives it the focus (another program asked for it).
void win32X11Raise(HWND hwnd);

// The end of the session (session_end.cpp). Arm: the first top-level window was made, on the
// thread that gets the end-session messages. Poll: a message retrieval on any thread; on that
// thread, after SIGINT or SIGTERM, the top-level windows are asked and told, and then the
// process ends.
void win32SessionEndArm();
void win32SessionEndPoll();
