// Placeholders for what the window loops call of parts not built yet (see the header).
#include "screens_pending.h"

#include "app_main.h"

CwemUI* synthScreenNew() { return nullptr; }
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

int appDispatchCommands() { return 0; }
int appDrainOutgoing() { return 0; }
int appDrainOutgoingSystem() { return 0; }
int alistDispatchCommands() { return 0; }
int naviDispatchCommands() { return 0; }
void appOpenMidiSetting(sWin*) {}
void appApplyMidiSetting() {}
void appOpenAudioSetting(sWin*) {}
void appApplyAudioSetting() {}

int appConnectionStep() { return 0; }
void appConnectionChecks() {}
