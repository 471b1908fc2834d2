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
