#include "os_window.h"

#include "app_state.h"
#include "os_draw.h"
#include "lang_strings.h"
#include "os_event.h"

#include <string.h>

namespace {

// Menus by type: pop-ups of {command, caption string} items.
struct MenuItemDef {
    UINT id;
    int caption;
};
struct MenuPopupDef {
    int caption;
    const MenuItemDef* items;
    int count;
};
constexpr MenuItemDef kSynthFile[] = {{kMenuOpenPatch, 16},
                                      {kMenuSavePatch, 17},
                                      {kMenuOpenActionList, 18},
                                      {kMenuSaveActionList, 19},
                                      {kMenuExportActionListText, 20},
                                      {kMenuPrintSynth, 21},
                                      {kMenuPrintActionList, 22},
                                      {kMenuPrintActionListText, 23},
                                      {kMenuExit, 24}};
constexpr MenuItemDef kSynthView[] = {{kMenuViewOption1, 28}, {kMenuViewOption2, 29}};
constexpr MenuItemDef kSynthTools[] = {
    {kMenuMidiSetting, 32}, {kMenuSystem, 33}, {kMenuSetting, 34}};
constexpr MenuItemDef kSynthHelp[] = {{kMenuHelpDocument, 35}, {kMenuAbout, 36}};
constexpr MenuPopupDef kSynthMenu[] = {
    {10, kSynthFile, 9}, {13, kSynthView, 2}, {14, kSynthTools, 3}, {15, kSynthHelp, 2}};
constexpr MenuItemDef kWaveFile[] = {{kMenuWaveClose, 48}, {kMenuCloseWaveViewer, 24}};
constexpr MenuItemDef kWaveSetting[] = {{kMenuAudioSetting, 43}};
constexpr MenuItemDef kWaveHelp[] = {{kMenuWaveHelpDocument, 45}, {kMenuWaveAbout, 46}};
constexpr MenuPopupDef kWaveMenu[] = {
    {10, kWaveFile, 2}, {41, kWaveSetting, 1}, {42, kWaveHelp, 2}};
constexpr UINT kGroupA[] = {kMenuOpenPatch, kMenuSavePatch, kMenuOpenActionList,
                            kMenuSaveActionList, kMenuExportActionListText};
constexpr UINT kGroupB[] = {kMenuPrintActionList, kMenuPrintActionListText};

}  // namespace

LPCWSTR osCursorForShape(int shape) {
    switch (shape) {
    case 0:
    case 1:
    case 2:
    case 23: return IDC_ARROW;
    case 3:
    case 7: return IDC_SIZEALL;
    case 4:
    case 6: return IDC_NO;
    case 5: return IDC_HELP;
    case 8: return IDC_WAIT;
    case 9: return IDC_IBEAM;
    case 10: return IDC_CROSS;
    case 11:
    case 14: return IDC_SIZENS;
    case 12:
    case 15: return IDC_SIZEWE;
    case 13: return IDC_UPARROW;
    case 17:
    case 19: return IDC_SIZENWSE;
    case 18:
    case 20: return IDC_SIZENESW;
    default: return nullptr;  // 16, 21 (its custom cursor is gone by now), 22, above 23
    }
}

CosWinI::~CosWinI() {
    delete textPrinter;
    textPrinter = nullptr;
    delete bitmapPrinter;
    bitmapPrinter = nullptr;
}

CosWinWin32::CosWinWin32(CosSystemWin32* system, LPCWSTR titleText, int x, int y, int width,
                         int height, int minTrackWidth, int minTrackHeight, int maxClientWidth,
                         int maxClientHeight, int showState, int contextType, int pixelFormatOption,
                         int menuType, int classIndex, int popup)
    : system(system),
      x(x),
      y(y),
      width(width),
      height(height),
      minTrackWidth(minTrackWidth),
      minTrackHeight(minTrackHeight),
      maxTrackWidth(maxClientWidth),
      maxTrackHeight(maxClientHeight),
      showState(showState),
      pixelFormatOption(pixelFormatOption),
      classIndex(classIndex) {
    if (titleText) wcsncpy(title, titleText, 127);
    title[127] = 0;
    if (showState == 3) {
        fullScreen = 1;
        savedWidth = width;
        savedHeight = height;
    }
    if (classIndex == kOsTopmostWindowClass) insertAfter = HWND_TOPMOST;
    DWORD style;
    if (showState == 3)
        style = WS_POPUP | WS_MAXIMIZE;
    else if (popup)
        style = WS_POPUP;
    else if (menuType == 2)
        style = WS_OVERLAPPEDWINDOW;
    else
        style = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;
    const int index = classIndex >= 0 && classIndex < kOsWindowClassCount ? classIndex : 0;
    hwnd = CreateWindowExW(0, kOsWindowClassNames[index], title, style, x, y, width, height,
                           nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!hwnd) return;
    buildMenu(menuType);
    if (menuType != 2) {
        resizeClientTo(maxClientWidth, maxClientHeight);
        RECT outer;
        GetWindowRect(hwnd, &outer);
        maxTrackWidth = outer.right - outer.left;
        maxTrackHeight = outer.bottom - outer.top;
    }
    resizeClientTo(width, height);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, (LONG_PTR)this);
    dc = GetDC(hwnd);
    setContextType(contextType);
    ShowWindow(hwnd, showState == 1   ? SW_SHOWMAXIMIZED
                     : showState == 2 ? SW_SHOWMINIMIZED
                                      : SW_SHOWNORMAL);
    UpdateWindow(hwnd);
    if (this->contextType == kContextDisplayList && context) {
        makeCurrent();
        bitmapPrinter = new CosPrinterWin32(hwnd);
        textPrinter = new CosPrinterTextWin32(hwnd);
    }
    OSVERSIONINFOW version = {};
    version.dwOSVersionInfoSize = sizeof(version);
    if (GetVersionExW(&version)) {
        if (version.dwMajorVersion == 6 && version.dwMinorVersion == 0)
            appFlags |= kAppWindowsVista;
        if (version.dwMajorVersion == 5 && version.dwMinorVersion == 1) appFlags |= kAppWindowsXp;
    }
}

CosWinWin32::~CosWinWin32() {
    if (contextType != kContextNone && deleteContext() == 1) contextType = kContextNone;
    if (hwnd) {
        // Messages of the destruction must not make events for an object that is going.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        ReleaseDC(hwnd, dc);
        DestroyWindow(hwnd);
    }
    if (menu) DestroyMenu(menu);
    dc = nullptr;
    hwnd = nullptr;
    menu = nullptr;
}

void CosWinWin32::buildMenu(int menuType) {
    const MenuPopupDef* popups = menuType == 1 ? kSynthMenu : menuType == 2 ? kWaveMenu : nullptr;
    const int count = menuType == 1 ? 4 : menuType == 2 ? 3 : 0;
    if (!popups) return;
    menu = CreateMenu();
    if (!menu) return;
    for (int p = 0; p < count; ++p) {
        HMENU popup = CreatePopupMenu();
        if (!popup) continue;
        for (int i = 0; i < popups[p].count; ++i) {
            const MenuItemDef& item = popups[p].items[i];
            UINT flags = MF_STRING;
            if ((item.id == kMenuViewOption1 && (appFlags & kAppViewOption1)) ||
                (item.id == kMenuViewOption2 && (appFlags & kAppViewOption2)))
                flags |= MF_CHECKED;
            AppendMenuW(popup, flags, item.id, getString(item.caption));
            for (UINT a : kGroupA)
                if (a == item.id && menuGroupACount < 8) menuGroupA[menuGroupACount++] = {popup, a};
            for (UINT b : kGroupB)
                if (b == item.id && menuGroupBCount < 2) menuGroupB[menuGroupBCount++] = {popup, b};
        }
        AppendMenuW(menu, MF_POPUP, (UINT_PTR)popup, getString(popups[p].caption));
    }
    SetMenu(hwnd, menu);
}

int CosWinWin32::resizeClientTo(int clientWidth, int clientHeight) {
    RECT outer, client;
    if (!GetWindowRect(hwnd, &outer) || !GetClientRect(hwnd, &client)) return 0;
    const int w = (outer.right - outer.left) - client.right + clientWidth;
    const int h = (outer.bottom - outer.top) - client.bottom + clientHeight;
    return SetWindowPos(hwnd, insertAfter, 0, 0, w, h,
                        SWP_NOMOVE | (insertAfter ? 0 : SWP_NOZORDER))
               ? 1
               : 0;
}

int CosWinWin32::setShowState(int state) {
    if (!hwnd) return 0;
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof(placement);
    if (!GetWindowPlacement(hwnd, &placement)) return 0;
    switch (state) {
    case 1:
        ShowWindow(hwnd, SW_HIDE);
        placement.showCmd = SW_SHOWMAXIMIZED;
        SetWindowLongPtrW(hwnd, GWL_STYLE, WS_OVERLAPPEDWINDOW);
        break;
    case 2: placement.showCmd = SW_SHOWMINIMIZED; break;
    case 3:
        placement.showCmd = SW_SHOWMAXIMIZED;
        placement.ptMaxPosition = {0, 0};
        SetWindowLongPtrW(hwnd, GWL_STYLE, WS_POPUP | WS_MAXIMIZE);
        break;
    default:
        ShowWindow(hwnd, SW_HIDE);
        placement.showCmd = SW_SHOWNORMAL;
        SetWindowLongPtrW(hwnd, GWL_STYLE, WS_OVERLAPPEDWINDOW);
        break;
    }
    return SetWindowPlacement(hwnd, &placement) ? 1 : 0;
}

namespace {

int convertPoint(HWND hwnd, BOOL(WINAPI* convert)(HWND, LPPOINT), int* outX, int* outY, int x,
                 int y) {
    POINT p = {x, y};
    if (!hwnd || !convert(hwnd, &p)) return 0;
    if (outX) *outX = p.x;
    if (outY) *outY = p.y;
    return 1;
}

}  // namespace

int CosWinWin32::screenToClient(int* outX, int* outY, int screenX, int screenY) {
    return convertPoint(hwnd, ScreenToClient, outX, outY, screenX, screenY);
}

int CosWinWin32::clientToScreen(int* outX, int* outY, int clientX, int clientY) {
    return convertPoint(hwnd, ClientToScreen, outX, outY, clientX, clientY);
}

int CosWinWin32::messageBox(LPCWSTR caption, LPCWSTR text, int type) {
    if (!caption) caption = TEXT(" ");
    switch (type) {
    case 0: MessageBoxW(hwnd, text, caption, MB_OK); return 1;
    case 1: return MessageBoxW(hwnd, text, caption, MB_YESNO | MB_ICONQUESTION) == IDYES ? 2 : 3;
    case 2:
        switch (MessageBoxW(hwnd, text, caption, MB_YESNOCANCEL | MB_ICONQUESTION)) {
        case IDYES: return 2;
        case IDNO: return 3;
        case IDCANCEL: return 4;
        default: return 0;
        }
    default: return 0;
    }
}

int CosWinWin32::setUserData(intptr_t value) {
    userValue = value;
    return 1;
}

intptr_t CosWinWin32::getUserData() { return userValue; }

int CosWinWin32::getCaptionHeight(int* value) {
    if (value) *value = GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION);
    return 1;
}

int CosWinWin32::getMenuHeight(int* value) {
    if (value) *value = GetSystemMetrics(SM_CYMENU);
    return 1;
}

int CosWinWin32::getFrameWidth(int* value) {
    if (value) *value = GetSystemMetrics(SM_CXFRAME);
    return 1;
}

int CosWinWin32::getFrameHeight(int* value) {
    if (value) *value = GetSystemMetrics(SM_CYFRAME);
    return 1;
}

int CosWinWin32::moveTo(int newX, int newY) {
    RECT outer;
    if (!hwnd || !GetWindowRect(hwnd, &outer)) return 0;
    if (outer.left == newX && outer.top == newY) return 1;
    return SetWindowPos(hwnd, nullptr, newX, newY, 0, 0, SWP_NOSIZE | SWP_NOZORDER) ? 1 : 0;
}

int CosWinWin32::setClientWidth(int clientWidth) {
    RECT client;
    if (!hwnd || !GetClientRect(hwnd, &client)) return 0;
    return setClientSize(clientWidth, client.bottom);
}

int CosWinWin32::setClientHeight(int clientHeight) {
    RECT client;
    if (!hwnd || !GetClientRect(hwnd, &client)) return 0;
    return setClientSize(client.right, clientHeight);
}

int CosWinWin32::setClientSize(int clientWidth, int clientHeight) {
    RECT outer, client;
    if (!hwnd || !GetWindowRect(hwnd, &outer) || !GetClientRect(hwnd, &client)) return 0;
    if (client.right == clientWidth && client.bottom == clientHeight) return 1;
    const int w = (outer.right - outer.left) + (clientWidth - client.right);
    const int h = (outer.bottom - outer.top) + (clientHeight - client.bottom);
    return SetWindowPos(hwnd, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER) ? 1 : 0;
}

int CosWinWin32::setCursor(int shape) {
    if (!applyCursor(shape)) return 0;
    cursorShape = shape;
    return 1;
}

int CosWinWin32::setTitle(LPCWSTR text) {
    if (!hwnd) return 0;
    return SetWindowTextW(hwnd, text) ? 1 : 0;
}

int CosWinWin32::setContextType(int type) {
    if (type == contextType) return 1;
    const int deleted = deleteContext();
    if (deleted != 1) {
        contextType = kContextNone;
        return deleted;
    }
    const int created = createContext(type);
    contextType = type;
    return created;
}

int CosWinWin32::isValid() { return 1; }

int CosWinWin32::getWindowRect(CosRect* rect) {
    RECT r;
    if (!rect || !hwnd || !GetWindowRect(hwnd, &r)) return 0;
    rect->set(r.left, r.top, r.right, r.bottom);
    return 1;
}

int CosWinWin32::getClientRect(CosRect* rect) {
    RECT r;
    if (!rect || !hwnd || !GetClientRect(hwnd, &r)) return 0;
    rect->set(r.left, r.top, r.right, r.bottom);
    return 1;
}

int CosWinWin32::getCursor() { return cursorShape; }
int CosWinWin32::query() { return 0; }

int CosWinWin32::setSpare(int value) {
    spare = value;
    return 1;
}

int CosWinWin32::getSpare() { return spare; }

int CosWinWin32::enableMenuGroupA(int enable) {
    for (int i = 0; i < menuGroupACount; ++i)
        EnableMenuItem(menuGroupA[i].popup, menuGroupA[i].id,
                       MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED | MF_DISABLED));
    return 1;
}

int CosWinWin32::enableMenuGroupB(int enable) {
    for (int i = 0; i < menuGroupBCount; ++i)
        EnableMenuItem(menuGroupB[i].popup, menuGroupB[i].id,
                       MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED | MF_DISABLED));
    return 1;
}

int CosWinWin32::checkMenuItem(int index, int flag) {
    static constexpr UINT ids[3] = {kMenuViewOption1, kMenuViewOption2, kMenuViewOption4};
    if (index < 0 || index > 2 || !menu) return 0;
    return CheckMenuItem(menu, ids[index], MF_BYCOMMAND | (flag ? MF_CHECKED : MF_UNCHECKED)) !=
                   (DWORD)-1
               ? 1
               : 0;
}

int CosWinWin32::setFixedViewSize(int w, int h) {
    fixedViewWidth = w;
    fixedViewHeight = h;
    return 1;
}

int CosWinWin32::show(int flag) {
    if (!hwnd) return 0;
    ShowWindow(hwnd, flag ? SW_SHOW : SW_HIDE);
    return 1;
}

int CosWinWin32::applyCursor(int shape) {
    if (customCursor) {
        DestroyCursor(customCursor);
        customCursor = nullptr;
    }
    if (hwnd && GetForegroundWindow() == hwnd) {
        LPCWSTR id = osCursorForShape(shape);
        if (id) {
            while (ShowCursor(TRUE) < 0) {}
            SetCursor(LoadCursorW(nullptr, id));
        }
    }
    return 1;
}

void CosWinWin32::captureButtonDown() {
    if (!captured) {
        SetCapture(hwnd);
        captured = 1;
    }
    ++buttonsHeld;
}

void CosWinWin32::captureButtonUp() {
    if (buttonsHeld > 0) --buttonsHeld;
    if (buttonsHeld == 0 && captured) {
        captured = 0;
        ReleaseCapture();
    }
}

void CosWinWin32::captureReset() {
    captured = 0;
    buttonsHeld = 0;
}
