#include "app_windows.h"

#include "mem.h"
#include "os_system.h"

// The windows have no OS window or screen yet: the title window is only its
// event queue, so that the main loop idles in its message pump as it will with
// real windows, and every other window stays closed.

EvQue* titleQueue = nullptr;
int titleDone = 0;

namespace {
const uint16_t kEventClose = 23;
}

void synthWindowOpen() {}
void synthWindowClose() {}
void synthWindowLoop() {}
void synthWindowSetTracking() {}

void alistWindowClose() {}
void alistWindowLoop() {}
void systemWindowClose() {}
void systemWindowLoop() {}
void naviWindowClose() {}
void naviWindowLoop() {}
void settingWindowClose() {}
void settingWindowLoop() {}
void loadingWindowClose() {}
void loadingWindowLoop() {}

void titleWindowOpen() {
    if (!titleQueue) titleQueue = (EvQue*)memCalloc(sizeof(EvQue), "EvQue");
}

void titleWindowClose() {
    if (titleQueue) memFree(titleQueue);
    titleQueue = nullptr;
}

void titleWindowLoop() {
    for (;;) {
        if (!titleQueue) return;
        if (titleQueue->count == 0 && appSystem) appSystem->pumpMessages(0);
        uint16_t arg;
        uint8_t ch;
        uint16_t id = evQuePop(titleQueue, &arg, &ch);
        if (id == kEventClose || titleDone) {
            synthWindowOpen();
            titleWindowClose();
            titleDone = 0;
            return;
        }
        if (id == 0) return;
    }
}

void appLoadQueuedActionList() {}

int synthRefreshRequest = 0;
int synthTitleRequest = 0;
int synthReloadRequest = 0;

sWin* appDialogParent() { return nullptr; }
sWin* appMessageParent() { return nullptr; }

int appWindowMessageBox(sWin*, LPCWSTR, int) { return 0; }
int appWindowOpenFileDialog(sWin*, LPWSTR buffer, int capacity, const char*, LPCWSTR) {
    if (buffer && capacity > 0) buffer[0] = 0;
    return 0;
}
int appWindowSaveFileDialog(sWin*, LPWSTR buffer, int capacity, LPCWSTR, const char*, const char*,
                            LPCWSTR) {
    if (buffer && capacity > 0) buffer[0] = 0;
    return 0;
}
int appWindowFolderDialog(sWin*, LPWSTR, int, LPCWSTR) { return 0; }
