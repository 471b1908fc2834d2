// An OS window: one top-level window of the program with its menu, device context and
// drawing context, and every per-window service the application needs.
#pragma once

#include "os_print.h"
#include "os_system.h"

#include <windows.h>
#include <stdint.h>

struct DlContext;
class CosFontWin32;

enum : int { kContextNone = 0, kContextOpenGL = 1, kContextDisplayList = 3 };

class CosWinI {
public:
    virtual ~CosWinI();
    virtual int swapBuffers() = 0;
    virtual int makeCurrent() = 0;
    virtual int setShowState(int state) = 0;
    virtual int screenToClient(int* x, int* y, int screenX, int screenY) = 0;
    virtual int clientToScreen(int* x, int* y, int clientX, int clientY) = 0;
    virtual int openFileDialog(LPWSTR buffer, int capacity, const char* extension,
                               LPCWSTR startFolder) = 0;
    virtual int saveFileDialog(LPWSTR buffer, int capacity, LPCWSTR defaultName,
                               const char* extension1, const char* extension2,
                               LPCWSTR startFolder) = 0;
    virtual int folderDialog(LPWSTR buffer, int capacity, LPCWSTR startFolder) = 0;
    virtual int messageBox(LPCWSTR caption, LPCWSTR text, int type) = 0;
    virtual int dialogBox(int kind, void* data) = 0;
    virtual CosFontWin32* createFont(LPCWSTR text, float size) = 0;
    virtual int deleteFont(CosFontWin32* font) = 0;
    virtual int printWindow() = 0;
    virtual int printText(const char* text) = 0;
    virtual int setUserData(intptr_t value) = 0;
    virtual int getCaptionHeight(int* value) = 0;
    virtual int getMenuHeight(int* value) = 0;
    virtual int getFrameWidth(int* value) = 0;
    virtual int getFrameHeight(int* value) = 0;
    virtual int moveTo(int x, int y) = 0;
    virtual int setClientWidth(int width) = 0;
    virtual int setClientHeight(int height) = 0;
    virtual int setClientSize(int width, int height) = 0;
    virtual int setCursor(int shape) = 0;
    virtual int setTitle(LPCWSTR text) = 0;
    virtual int setContextType(int type) = 0;
    virtual intptr_t getUserData() = 0;
    virtual int isValid() = 0;
    virtual int getWindowRect(CosRect* rect) = 0;
    virtual int getClientRect(CosRect* rect) = 0;
    virtual int getCursor() = 0;
    virtual int query() = 0;
    virtual int setSpare(int value) = 0;
    virtual int getSpare() = 0;
    virtual int enableMenuGroupA(int enable) = 0;
    virtual int enableMenuGroupB(int enable) = 0;
    virtual int checkMenuItem(int index, int flag) = 0;
    virtual int setFixedViewSize(int width, int height) = 0;
    virtual int show(int flag) = 0;
    virtual int createContext(int type) = 0;
    virtual int deleteContext() = 0;
    virtual int applyCursor(int shape) = 0;

    intptr_t userValue = 0;
    CosPrinterWin32* bitmapPrinter = nullptr;
    CosPrinterTextWin32* textPrinter = nullptr;
};

class CosWinWin32 : public CosWinI {
public:
    CosWinWin32(CosSystemWin32* system, LPCWSTR title, int x, int y, int width, int height,
                int minTrackWidth, int minTrackHeight, int maxClientWidth, int maxClientHeight,
                int showState, int contextType, int pixelFormatOption, int menuType, int classIndex,
                int popup);
    ~CosWinWin32() override;

    int swapBuffers() override;
    int makeCurrent() override;
    int setShowState(int state) override;
    int screenToClient(int* x, int* y, int screenX, int screenY) override;
    int clientToScreen(int* x, int* y, int clientX, int clientY) override;
    int openFileDialog(LPWSTR buffer, int capacity, const char* extension,
                       LPCWSTR startFolder) override;
    int saveFileDialog(LPWSTR buffer, int capacity, LPCWSTR defaultName, const char* extension1,
                       const char* extension2, LPCWSTR startFolder) override;
    int folderDialog(LPWSTR buffer, int capacity, LPCWSTR startFolder) override;
    int messageBox(LPCWSTR caption, LPCWSTR text, int type) override;
    int dialogBox(int kind, void* data) override;
    CosFontWin32* createFont(LPCWSTR text, float size) override;
    int deleteFont(CosFontWin32* font) override;
    int printWindow() override;
    int printText(const char* text) override;
    int setUserData(intptr_t value) override;
    int getCaptionHeight(int* value) override;
    int getMenuHeight(int* value) override;
    int getFrameWidth(int* value) override;
    int getFrameHeight(int* value) override;
    int moveTo(int x, int y) override;
    int setClientWidth(int width) override;
    int setClientHeight(int height) override;
    int setClientSize(int width, int height) override;
    int setCursor(int shape) override;
    int setTitle(LPCWSTR text) override;
    int setContextType(int type) override;
    intptr_t getUserData() override;
    int isValid() override;
    int getWindowRect(CosRect* rect) override;
    int getClientRect(CosRect* rect) override;
    int getCursor() override;
    int query() override;
    int setSpare(int value) override;
    int getSpare() override;
    int enableMenuGroupA(int enable) override;
    int enableMenuGroupB(int enable) override;
    int checkMenuItem(int index, int flag) override;
    int setFixedViewSize(int width, int height) override;
    int show(int flag) override;
    int createContext(int type) override;
    int deleteContext() override;
    int applyCursor(int shape) override;

    // Capture state (window procedure): set by the first button down, cleared by the
    // last button up, a resize or a capture change.
    void captureButtonDown();
    void captureButtonUp();
    void captureReset();

    CosSystemWin32* system;
    WCHAR title[128] = {};
    int x, y, width, height;
    int minTrackWidth, minTrackHeight, maxTrackWidth, maxTrackHeight;
    int showState;
    int fullScreen = 0;
    int savedWidth = 0, savedHeight = 0;
    int contextType = kContextNone;
    int pixelFormatOption;
    int spare = 0;
    HMENU menu = nullptr;
    struct MenuRef {
        HMENU popup;
        UINT id;
    };
    MenuRef menuGroupA[8] = {};
    int menuGroupACount = 0;
    MenuRef menuGroupB[2] = {};
    int menuGroupBCount = 0;
    HWND hwnd = nullptr;
    HDC dc = nullptr;
    int captured = 0;
    int buttonsHeld = 0;
    int cursorShape = 0;
    HCURSOR customCursor = nullptr;
    int classIndex;
    DlContext* context = nullptr;  // the display list's (context type 3)
    HGLRC glContext = nullptr;     // the OpenGL rendering context's (context type 1)
    // The last frame an OpenGL window presented, kept only for a window that prints.
    BITMAPINFO glFrameInfo = {};
    uint32_t* glFrame = nullptr;
    HWND insertAfter = nullptr;
    int fixedViewWidth = 0, fixedViewHeight = 0;

private:
    void buildMenu(int menuType);
    int resizeClientTo(int clientWidth, int clientHeight);
};

// The picture the drawing backend keeps of the window's last frame (for printing): 1 with
// its bitmap header and top-row-last pixels, 0 when the backend keeps none.
int osWindowPicture(CosWinWin32* window, const BITMAPINFO** info, const uint32_t** bits);

// The system cursor for a shape number; null where the current cursor stays.
LPCWSTR osCursorForShape(int shape);
