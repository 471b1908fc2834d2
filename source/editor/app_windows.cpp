/*
 * Keeps the editor's windows: each is an sWin record paired with an OS window and, once its owner
 * stores it, held in a slot of appWindows. Events go from a record's sink to the queue of the slot
 * that holds the record. The caption, dialog and placement helpers read the same slots and give a
 * fallback result when the window they need is absent. Creation and reset depend on appSystem, so
 * it has to exist for both.
 */
#include "app_windows.h"

#include "app_main.h"

#include "lang_strings.h"
#include "mem.h"
#include "os_system.h"
#include "os_window.h"
#include "wem_screen.h"

#include <stdio.h>
#include <string.h>

AppWindows appWindows;
AppRequests appRequests;
AppComment appComment;
AppActionListLoad appActionListLoad;

namespace {

// The slot is looked up at each event, so a record that is in no slot yet, or whose slot has no
// queue, loses its events silently. The channel is cut to 8 bits: 0x102 arrives as 0x02.
void pushToOwnQueue(sWin* record, uint32_t, uint16_t id, uint16_t arg, uint16_t ch) {
    AppWindowSlot* slot = appWindowSlotOf(record);
    if (slot && slot->queue) evQuePush(slot->queue, id, arg, (uint8_t)ch);
}

}  // namespace

AppWindowSlot* appWindowSlotOf(const sWin* record) {
    // Empty slots hold a null win, so without this check a null record would match the first of
    // them.
    if (!record) return nullptr;
    for (AppWindowSlot* s :
         {&appWindows.synth, &appWindows.alist, &appWindows.navi, &appWindows.setting,
          &appWindows.system, &appWindows.title, &appWindows.loading})
        if (s->win == record) return s;
    return nullptr;
}

// Each slot is emptied after its parts are released, so a second call finds nothing left to free.
void appWindowsReset() {
    for (AppWindowSlot* s :
         {&appWindows.synth, &appWindows.alist, &appWindows.navi, &appWindows.setting,
          &appWindows.system, &appWindows.title, &appWindows.loading}) {
        // The screen is closed and deleted while its queue and window still exist.
        if (s->screen) {
            s->screen->close();
            delete s->screen;
        }
        if (s->queue) memFree(s->queue);
        appDestroyWindow(s->win);
        *s = {};
    }
    appRequests = {};
    appComment = {};
    appActionListLoad = {};
}

// Height comes second here, ahead of x and y, while createWindow takes width and height together.
// Returns null, with nothing left allocated, when there is no system object or either allocation
// step fails. The caller owns the record and must put it in a slot before its events can arrive.
sWin* appCreateWindow(LPCWSTR title, int height, int x, int y, int width, int minWidth,
                      int minHeight, int maxWidth, int maxHeight, int contextType, int menuType,
                      int classIndex, int popup) {
    if (!appSystem) return nullptr;
    sWin* record = (sWin*)memCalloc(sizeof(sWin), "sWin");
    if (!record) return nullptr;
    CosWinI* window =
        appSystem->createWindow(title, x, y, width, height, minWidth, minHeight, maxWidth,
                                maxHeight, 0, contextType, 0, menuType, classIndex, popup);
    if (!window) {
        memFree(record);
        return nullptr;
    }
    record->window = window;
    // The OS window leads back to its record through this value; appDestroyWindow clears it again.
    window->setUserData((intptr_t)record);
    if (title) {
        wcsncpy(record->title, title, kWinTitleUnits - 1);
        // wcsncpy adds no terminator when the title fills the whole count.
        record->title[kWinTitleUnits - 1] = 0;
    }
    record->clientX = x;
    record->clientY = y;
    record->clientW = width;
    record->clientH = height;
    record->cursorX = x + width / 2;
    record->cursorY = y + height / 2;
    record->tracking = 1;
    record->sink = pushToOwnQueue;
    return record;
}

// The user data is cleared first, so the OS window no longer points at the record while it is
// being destroyed. A slot that holds the record is not touched: the caller has to clear it.
void appDestroyWindow(sWin* record) {
    if (!record) return;
    if (record->window && appSystem) {
        record->window->setUserData(0);
        appSystem->destroyWindow(record->window);
    }
    memFree(record);
}

void appSetWindowTitle(LPCWSTR documentName, sWin* record) {
    if (!record || !record->window) return;
    // Without a document name the caption is the window's own title, not "TITLE - ".
    if (!documentName || !documentName[0]) {
        record->window->setTitle(record->title);
        return;
    }
    // The 4 extra units hold " - " and the terminator.
    WCHAR caption[kWinTitleUnits + kPathUnits + 4];
    swprintf(caption, sizeof caption / sizeof caption[0], TEXT("%ls - %ls"), record->title,
             documentName);
    record->window->setTitle(caption);
}

void appEnableSynthMenuGroupA(int enable) {
    if (appWindows.synth.win && appWindows.synth.win->window)
        appWindows.synth.win->window->enableMenuGroupA(enable);
}

// May return null, when none of the three windows exists.
sWin* appMessageParent() {
    if (appWindows.navi.win) return appWindows.navi.win;
    if (appWindows.alist.win) return appWindows.alist.win;
    return appWindows.synth.win;
}

sWin* appDialogParent() { return appWindows.navi.win ? appWindows.navi.win : appWindows.synth.win; }

// Shows nothing and returns 0 without the alist window, even if the navi window, which is
// preferred as owner, is open.
int appMessageBox(int stringIndex, int boxType) {
    if (!appWindows.alist.win) return 0;
    sWin* over = appWindows.navi.win ? appWindows.navi.win : appWindows.alist.win;
    return appWindowMessageBox(over, getString(stringIndex), boxType);
}

int appWindowMessageBox(sWin* window, LPCWSTR text, int type) {
    if (!window || !window->window) return 0;
    return window->window->messageBox(nullptr, text, type);
}

int appWindowOpenFileDialog(sWin* window, LPWSTR buffer, int capacity, const char* extension,
                            LPCWSTR startFolder) {
    // The buffer is emptied so that a caller reading it finds no path left from an earlier use.
    if (!window || !window->window) {
        if (buffer && capacity > 0) buffer[0] = 0;
        return 0;
    }
    return window->window->openFileDialog(buffer, capacity, extension, startFolder);
}

int appWindowSaveFileDialog(sWin* window, LPWSTR buffer, int capacity, LPCWSTR defaultName,
                            const char* extension, const char* extension2, LPCWSTR startFolder) {
    if (!window || !window->window) {
        if (buffer && capacity > 0) buffer[0] = 0;
        return 0;
    }
    return window->window->saveFileDialog(buffer, capacity, defaultName, extension, extension2,
                                          startFolder);
}

int appWindowFolderDialog(sWin* window, LPWSTR buffer, int capacity, LPCWSTR startFolder) {
    if (!window || !window->window) return 0;
    return window->window->folderDialog(buffer, capacity, startFolder);
}

namespace {

struct SynthMetrics {
    int frame = 0, caption = 0, menu = 0;
};

// Without a synth window the sizes stay 0.
SynthMetrics synthMetrics() {
    SynthMetrics m;
    CosWinI* w = appWindows.synth.win ? appWindows.synth.win->window : nullptr;
    if (w) {
        w->getFrameWidth(&m.frame);
        w->getCaptionHeight(&m.caption);
        w->getMenuHeight(&m.menu);
    }
    return m;
}

void centreOnScreen(int w, int h, int screenW, int screenH, int* x, int* y) {
    *x = (screenW - w) / 2;
    *y = (screenH - h) / 2;
}

}  // namespace

// With frameX 100, clientW 800 and a frame of 8, x is 100 + 800 + 16 = 916, just past the right
// border.
void appPlaceRightOfSynth(int* x, int* y) {
    const sWin* s = appWindows.synth.win;
    if (!s) {
        *x = *y = 0;
        return;
    }
    SynthMetrics m = synthMetrics();
    *x = s->frameX + s->clientW + 2 * m.frame;
    *y = s->frameY + m.menu;
}

// With frameX 100, clientW 800 and a frame of 8 the centre is 100 + 816 / 2 = 508, so a window 400
// wide starts at 308. Only x is then kept on the screen.
void appPlaceCentredOnSynth(int w, int h, int screenW, int screenH, int* x, int* y) {
    const sWin* s = appWindows.synth.win;
    if (!s) {
        centreOnScreen(w, h, screenW, screenH, x, y);
        return;
    }
    SynthMetrics m = synthMetrics();
    const int cx = s->frameX + (s->clientW + 2 * m.frame) / 2;
    const int cy = s->frameY + (m.menu + m.caption + s->clientH) / 2;
    *x = cx - w / 2;
    *y = cy - h / 2;
    // The left limit is applied last, so a window wider than the screen starts at 0 and runs over
    // on the right.
    if (*x + w > screenW) *x = screenW - w;
    if (*x < 0) *x = 0;
}

// With frameX 100, a frame of 8 and w 300, x starts as 100 + 923 - 8 - 300 = 715.
void appPlaceNearSynthEdge(int w, int h, int screenW, int screenH, int* x, int* y) {
    const sWin* s = appWindows.synth.win;
    if (!s) {
        centreOnScreen(w, h, screenW, screenH, x, y);
        return;
    }
    SynthMetrics m = synthMetrics();
    // The synthesizer screen's horizontal scroll offset stays 0 until that screen exists.
    const int scrollX = 0;
    *y = s->frameY + m.caption + m.menu + 38;
    *x = s->frameX + scrollX + 923 - m.frame - w;
    // Both limits only move x to the left, so the second cannot undo the first. With clientW 800,
    // the 715 above would end at 1015, past 900, and becomes 600.
    if (*x + w > s->frameX + s->clientW) *x = s->frameX + s->clientW - w;
    if (*x + w > screenW) *x = screenW - w;
}
