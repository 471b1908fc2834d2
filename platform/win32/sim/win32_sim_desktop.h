// Test control of the headless desktop (part of win32_sim.h): monitors, injected input,
// menus, scripted dialog answers and pictures of what windows show.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// Destroys every top-level window and returns the desktop to one 1920x1080 monitor,
// no input, no capture, no classes.
void win32SimResetDesktop();
bool win32SimSetMonitors(const RECT* rects, int count);
// Top-level windows, topmost first.
std::vector<HWND> win32SimTopLevelWindows();

// Input, delivered through the message queue like a user's. Mouse positions are screen
// pixels; buttons are 0 left, 1 middle, 2 right. Keys take VK_ codes; the sided codes
// (VK_LSHIFT, VK_RCONTROL, ...) press that side.
void win32SimMouseMoveTo(int x, int y);
void win32SimMouseButton(int button, bool down);
void win32SimMouseWheel(int delta);
void win32SimKey(int vk, bool down);
void win32SimKeyExtended(int vk, bool down);  // the extended-key flag set (keypad Enter)
// False: the keyboard reports only the generic Shift, Ctrl and Alt states.
void win32SimSetSidedModifiers(bool reported);
size_t win32SimInputPending();
// Picks a menu item as a user would; false when the window has no such enabled item.
bool win32SimMenuCommand(HWND hwnd, UINT id);
bool win32SimMenuItem(HWND hwnd, UINT id, std::u16string* text, UINT* flags);
// The close box of the window's caption.
void win32SimCloseBox(HWND hwnd);

// Scripted answers. A modal dialog with no answer left counts as unscripted: in a test
// program (KZ_TEST_TMP set) or in strict mode that aborts the test, else it is answered
// as cancelled.
struct Win32SimMessageBox {
    HWND owner;
    std::u16string text;
    std::u16string caption;
    UINT type;
};
void win32SimScriptMessageBox(int answer);
Win32SimMessageBox win32SimLastMessageBox();
int win32SimUnscriptedCount();
void win32SimSetStrictDialogs(bool strict);
void win32SimUnscripted(const char* what);

// What a window shows: its client area as top-down 0x00RRGGBB pixels.
bool win32SimWindowPixels(HWND hwnd, std::vector<uint32_t>* pixels, int* width, int* height);
// Writes the client area to a PNG file; false on failure.
bool win32SimWritePng(HWND hwnd, const char* path);
// Writes top-down 0x00RRGGBB pixels to a PNG file.
bool win32SimWritePngPixels(const uint32_t* pixels, int width, int height, const char* path);
// Every present of a top-level window rewrites <folder>/<class>-<handle>.png. The
// environment variable KZ_WIN32_PNG_DIR names the folder at start; null stops it.
void win32SimSetPngFolder(const char* folder);

// ShellExecuteW calls, oldest first.
struct Win32SimShellCall {
    HWND owner;
    std::u16string operation;
    std::u16string file;
    std::u16string parameters;
    std::u16string directory;
    int show;
};
std::vector<Win32SimShellCall> win32SimShellCalls();
void win32SimClearShellCalls();

// Print jobs: each StartDocW writes a PDF file into the print folder (KZ_WIN32_PRINT_DIR,
// else KZ_TEST_TMP, else /tmp) named after the document and a counter.
struct Win32SimPrintPage {
    struct Image {
        int x, y, width, height;  // device units
        int sourceWidth, sourceHeight;
    };
    struct Text {
        int x, y;
        std::u16string text;
    };
    std::vector<Image> images;
    std::vector<Text> texts;
};
struct Win32SimPrintJob {
    std::u16string document;
    std::string path;
    int physicalWidth = 0, physicalHeight = 0;
    std::vector<Win32SimPrintPage> pages;
};
void win32SimSetPrintFolder(const char* folder);
std::vector<Win32SimPrintJob> win32SimPrintJobs();
void win32SimClearPrintJobs();

// Common dialogs: each call takes the next scripted answer of its kind.
enum class Win32SimDialogKind { Open, Save, Folder, Print };
void win32SimScriptFileDialog(Win32SimDialogKind kind, bool ok, const std::u16string& path = u"");
void win32SimScriptPrintDialog(bool ok, bool landscape = false);
struct Win32SimFileDialogCall {
    Win32SimDialogKind kind;
    DWORD flags;
    std::vector<std::u16string> filter;  // the pairs, in order
    std::u16string defaultExtension;
    std::u16string initialFolder;
    std::u16string initialName;
};
Win32SimFileDialogCall win32SimLastFileDialog();

// PlaySoundW calls, oldest first; a file that is missing or not a WAVE file plays nothing.
struct Win32SimSoundCall {
    std::u16string sound;
    DWORD flags;
    bool played;
};
std::vector<Win32SimSoundCall> win32SimSoundCalls();
// The sound playing now (a looping one until stopped); empty when none.
std::u16string win32SimSoundPlaying();

// Modal dialog boxes from the program's templates. A script is taken by the next dialog
// of its template; its steps run one by one while the modal loop has nothing to do.
// Slide sets a trackbar to `index` as a user's drag does (WM_HSCROLL or WM_VSCROLL to
// the dialog); Wait advances the clock by `index` ms (due timers then fire); Call runs
// `call` inside the modal loop.
struct Win32SimDialogStep {
    enum Action { Select, Click, Type, CloseBox, Slide, Wait, Call } action;
    int control;
    int index;            // Select: the list entry; Slide: the position; Wait: ms
    std::u16string text;  // Type: replaces the field's text, limited as typing is
    std::function<void()> call = {};
};
void win32SimScriptDialog(int templateId, const std::vector<Win32SimDialogStep>& steps);
struct Win32SimDialogControl {
    int id;
    std::u16string className;
    std::u16string text;
    std::vector<std::u16string> items;
    int selection;
    int checked;
    int textLimit;
    DWORD style = 0;   // WS_VISIBLE and WS_DISABLED as the control has them now
    int position = 0;  // trackbars
};
struct Win32SimDialogState {
    int templateId;
    std::u16string caption;
    RECT rect;
    std::vector<Win32SimDialogControl> controls;
    const Win32SimDialogControl* control(int id) const {
        for (const auto& c : controls)
            if (c.id == id) return &c;
        return nullptr;
    }
};
// The last dialog as its procedure left it after initialising (one that ended there was
// never shown and does not count), and the last one as it closed.
Win32SimDialogState win32SimDialogOpened();
Win32SimDialogState win32SimDialogClosed();

// The X11 desktop: true when windows are shown on a display (connecting on first use),
// and the X window (XID) that shows a top-level window, 0 when none.
bool win32SimX11Active();
unsigned long win32SimX11Window(HWND hwnd);

// The version GetVersionExW reports (10.0 by default).
void win32SimSetWindowsVersion(DWORD major, DWORD minor);
