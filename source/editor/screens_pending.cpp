// Placeholders for what the window loops call of parts not built yet (see the header).
#include "screens_pending.h"

#include "app_main.h"

CwemUI* synthScreenNew() { return nullptr; }
CwemUI* alistScreenNew() { return nullptr; }
CwemUI* naviScreenNew() { return nullptr; }
CwemUI* settingScreenNew() { return nullptr; }
CwemUI* systemScreenNew() { return nullptr; }
CwemUI* titleScreenNew() { return nullptr; }
CwemUI* loadingScreenNew() { return nullptr; }

int synthNaviPage(const CwemUI*) { return 31; }  // the page a new screen starts on

int titleAnimationEnded(uint64_t openedMs) {
    // Stands for the splash animation's length.
    return appGetTicks() >= openedMs + 2500;
}

LPCWSTR alistItemComment(void*) { return nullptr; }
void alistItemSetComment(void*, LPCWSTR) {}

