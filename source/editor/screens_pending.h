// Pending parts: what the window loops call of the screens, the command dispatch and the
// connection sequence, which are not built yet, as placeholders under the names their
// parts give. Each goes when its part lands.
#pragma once

#include <windows.h>
#include <stdint.h>

class CwemUI;
struct sWin;

// Screens: each window's screen object; null until its screen is built.
CwemUI* synthScreenNew();
CwemUI* naviScreenNew();
CwemUI* settingScreenNew();
CwemUI* systemScreenNew();
CwemUI* titleScreenNew();
CwemUI* loadingScreenNew();
// Synthesizer screen: the frame kind of its current navigator page (31 to 36).
int synthNaviPage(const CwemUI* screen);
// Title screen: 1 once its animation has ended (the window opened at openedMs).
int titleAnimationEnded(uint64_t openedMs);
// Text export: the current list as text for printing, null when there is none.

// Command dispatch: non-zero when a pass found work.
int appDispatchCommands();
int appDrainOutgoing();
int appDrainOutgoingSystem();
int alistDispatchCommands();
int naviDispatchCommands();
void appOpenMidiSetting(sWin* over);
void appApplyMidiSetting();
void appOpenAudioSetting(sWin* over);
void appApplyAudioSetting();

// Connection sequence: the step after each synthesizer event (1 when a bulk transfer
// runs), and the checks after the events.
int appConnectionStep();
void appConnectionChecks();
