// The application windows: their records, event queues, screens and request flags, and
// the open, close and loop routines that the main loop runs.
#pragma once

#include <windows.h>
#include <stdint.h>

#include "app_state.h"
#include "os_dialog.h"
#include "queues.h"

class CosWinI;
class CwemUI;
struct sWin;

typedef void (*sWinSink)(sWin* record, uint32_t user, uint16_t id, uint16_t arg, uint16_t ch);

const int kWinTitleUnits = 128;

enum : uint32_t {
    kWinModShift = 0x03,
    kWinModAlt = 0x0C,
    kWinModControl = 0x30 | 0x80,
    kWinModSeventh = 0x40,
};
enum : uint32_t { kWinButtonLeft = 0x1, kWinButtonMiddle = 0x2, kWinButtonRight = 0x4 };

struct sWin {
    CosWinI* window;  // its user-data slot points back here
    sWinSink sink;    // null: events are dropped
    uint32_t sinkData;
    WCHAR title[kWinTitleUnits];
    int32_t paintPending;
    int32_t frameX, frameY, frameW, frameH;
    int32_t clientX, clientY, clientW, clientH;
    int32_t tracking;
    int32_t cursorX, cursorY;
    int32_t prevX, prevY;
    int32_t deltaX, deltaY;
    uint32_t modifiers;
    uint32_t buttons;
};

// Window event ids beyond the keys.
enum : uint16_t {
    kWinEvLeft = 1,
    kWinEvRight = 2,
    kWinEvMiddle = 3,
    kWinEvCursorX = 4,
    kWinEvCursorY = 5,
    kWinEvWheelAway = 6,
    kWinEvWheelTowards = 7,
    kWinEvPaint = 18,
    kWinEvResize = 19,
    kWinEvClose = 23,
    kWinEvMove = 24,
    kWinEvMenuBase = 979,  // menu command k arrives as k + 979
    kWinEvViewOption1 = 1016,
    kWinEvAudioDeviceChanged = 1030,
};

// One application window: its record, queue and screen, each null while absent.
struct AppWindowSlot {
    sWin* win;
    EvQue* queue;
    CwemUI* screen;
    uint64_t openedMs;
};

struct AppWindows {
    AppWindowSlot synth, alist, navi, setting, system, title, loading;
};

// Raised by any part of the program, consumed by the window's own loop.
struct AppRequests {
    int synthCloseRequest, synthPrintRequest, synthRefreshRequest, synthTitleRequest,
        synthReloadRequest;
    int alistOpenRequest, alistCloseRequest, alistPrintRequest, alistPrintTextRequest,
        alistNoticeRequest, alistPresented;
    int naviOpenRequest, naviCloseRequest;
    int settingCloseRequest, systemCloseRequest;
    int titleDone;
};

// The action-list window's comment dialog, shared with the action-list screen.
struct AppComment {
    int commentRequest;
    int commentBusy;
    void* commentItem;
    commentData data;
};

// The queued action-list load, run by the main loop; the navigator screen reads the
// result of the last attempt.
struct AppActionListLoad {
    WCHAR loadPath[kPathUnits];
    int loadPending;
    int loadResult;    // 0 success, -2 failure
    int loadFinished;  // raised for the pass in which an attempt ended
    WCHAR lastActionListPath[kPathUnits];
};

extern AppWindows appWindows;
extern AppRequests appRequests;
extern AppComment appComment;
extern AppActionListLoad appActionListLoad;

// Closes every window and clears every request: the state of a program that has just
// started.
void appWindowsReset();

// Null when the record or the OS window cannot be made.
sWin* appCreateWindow(LPCWSTR title, int height, int x, int y, int width, int minWidth,
                      int minHeight, int maxWidth, int maxHeight, int contextType, int menuType,
                      int classIndex, int popup);
// Destroys the OS window and frees the record.
void appDestroyWindow(sWin* record);
void appSetWindowTitle(LPCWSTR documentName, sWin* record);
// The synthesizer window's menu group A (the file items), which recording and playback grey.
void appEnableSynthMenuGroupA(int enable);
// The slot whose record this is, or null.
AppWindowSlot* appWindowSlotOf(const sWin* record);

sWin* appMessageParent();
sWin* appDialogParent();
// Localized string n over the navigator or action-list window; 0 without the latter.
int appMessageBox(int stringIndex, int boxType);

// Window services of a record; with no record a box is seen by nobody (answer 0) and
// every file dialog answers as cancelled.
int appWindowMessageBox(sWin* window, LPCWSTR text, int type);
int appWindowOpenFileDialog(sWin* window, LPWSTR buffer, int capacity, const char* extension,
                            LPCWSTR startFolder);
int appWindowSaveFileDialog(sWin* window, LPWSTR buffer, int capacity, LPCWSTR defaultName,
                            const char* extension, const char* extension2, LPCWSTR startFolder);
int appWindowFolderDialog(sWin* window, LPWSTR buffer, int capacity, LPCWSTR startFolder);

// Placement on a screen of the given size (outer pixels of the synthesizer window).
void appPlaceRightOfSynth(int* x, int* y);
void appPlaceCentredOnSynth(int w, int h, int screenW, int screenH, int* x, int* y);
void appPlaceNearSynthEdge(int w, int h, int screenW, int screenH, int* x, int* y);

void synthWindowOpen();
void synthWindowClose();
void synthWindowLoop();
// Lets the synthesizer window report cursor moves again after a bulk transfer.
void synthWindowSetTracking();
void alistWindowOpen();
void alistWindowClose();
void alistWindowLoop();
void naviWindowOpen();
void naviWindowClose();
void naviWindowLoop();
void settingWindowOpen();
void settingWindowClose();
void settingWindowLoop();
void systemWindowOpen();
void systemWindowClose();
void systemWindowLoop();
void titleWindowOpen();
void titleWindowClose();
void titleWindowLoop();
void loadingWindowOpen();
void loadingWindowClose();
void loadingWindowLoop();

void appRequestActionListWindow();
void appRefreshActionList();
// The comment dialog closed (OS event kind 58).
void appCommentDialogClosed();
// Queues the file for loading at the main loop's next pass that runs no bulk transfer.
void appQueueActionListLoad(LPCWSTR path);
void appLoadQueuedActionList();
// The navigator screen, when it exists, refreshes every frame and redraws.
void naviRefresh();
// An action-list file was loaded or saved: the screens that list the files update.
void appNotifyActionListFile();
// Ends the action-list screen's recording, so that the instrument's state wins.
void appRestoreActionListPatch();
class CosSoundI;
// Starts the start-up sound once without waiting; the caller owns the sound object.
CosSoundI* appPlayStartupSound();
