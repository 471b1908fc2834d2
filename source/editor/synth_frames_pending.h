// Pending frames of the synthesizer screen: one neutral panel class stands for every frame
// kind whose own class is not built yet, placed where the screen's layout puts that panel
// and drawn as its plate picture, with stand-in widgets on the cells the screen's rules
// read. The screen reaches the panels' own operations only through the functions below,
// under the names their panels give them; each goes when its panel lands.
#pragma once

#include <stdint.h>

#include "wem_frame.h"

class CwemUIObjBase;

// The one factory of the screen's frames.
CwemFrame* synthNewFrame(int kind);

class CwemFrPendingPanel : public CwemFrame {
public:
    explicit CwemFrPendingPanel(int madeFor) : madeFor(madeFor) {}
    ~CwemFrPendingPanel() override;
    void build() override;
    void update() override;
    int handleInput(InputState in) override;
    void drawChildren() override;
    void setMode(int mode) override { alternate = mode; }
    // Resets the panel's own state only; its plate and widgets stay.
    void init() override { balloonTarget = nullptr; }
    void release() override {
        CwemFrame::release();
        CwemFrame::init();
    }

    int madeFor;
    int alternate = 0;
    // toneFlags of a header, panelFlags of a panel, rightFlags, popFlags.
    unsigned stateFlags = 0;
    // Menu words.
    int patchOpen = 0, writeOpen = 0, bankWords[3] = {1, 0, 0}, letterMode = 0;
    int patchLetter = 0, patchNumber = 0, blinkPhase = 0, usbConnect = 0, pageShown = 0;
    int connectChecks = 0;
    // Pop-up words.
    int userMemory = 1, usbMemory = 0, litSlot = -1, connectState = 0, writesSent = 0;
    // Left panel words.
    int bendButton = 0, toneCopyButton = 0, lfoPageButton = 0;
    // Balloon.
    CwemUIObjBase* balloonTarget = nullptr;
    int balloonWide = 0;
    int toneCopyFrom = 0, toneCopyTo = 1;
    int namesStale = 0;
};

CwemFrPendingPanel* synthPending(CwemFrame* f);

// Tone panels.
unsigned& panelFlags(CwemFrame* panel);
void panelToggleFold(CwemFrame* panel);
void panelSetSwitch(CwemFrame* panel, int notify, int value);
void oscClearSolo(CwemFrame* osc);
void lfoSetLfoPage(CwemFrame* lfo, int page);
void lfoSyncRateDisplay(CwemFrame* lfo);
void lfoShowSyncRate(CwemFrame* lfo);
void oscSyncAltBody(CwemFrame* osc);
void filterShowKeyFollow(CwemFrame* filter);
void panelShowVelocitySens(CwemFrame* panel);
void filterSetFilterModeValue(CwemFrame* filter, int value);
void oscSetWaveStyle(CwemFrame* osc, int style);

// Left and right panels.
void leftSetBendButton(CwemFrame* left, int value);
void leftSetToneCopyButton(CwemFrame* left, int value);
void leftSetLfoPageButton(CwemFrame* left, int page);
void leftSetMonoSwitch(CwemFrame* left, int value);
unsigned& rightFlags(CwemFrame* right);

// Menu.
struct MenuWords {
    int* patchOpen;
    int* writeOpen;
    int* bankWords;
    int* letterMode;
    int* patchLetter;
    int* patchNumber;
};
MenuWords menuWords(CwemFrame* menu);
CwemUIObjBase* menuWidget(CwemFrame* menu, int index);
void menuSetPageButtons(CwemFrame* menu, int page);
void menuStartConnectionCheck(CwemFrame* menu);
void menuFinishConnectionCheck(CwemFrame* menu);
void menuSetBlinkLook(CwemFrame* menu, int phase);
void menuSyncPatchFromProgram(CwemFrame* menu, int program);
void menuSyncBankFromLsb(CwemFrame* menu);
void menuShowPatchDisplay(CwemFrame* menu, int on);
void menuSetUsbConnect(CwemFrame* menu, int value);
void menuSelectPatchButton(CwemFrame* menu, int button);
void menuSendPatchCommand(CwemFrame* menu);

// Patch and patch-write pop-ups.
void patchSelectSlot(CwemFrame* popup, int slot);
void patchWSetConnectState(CwemFrame* popup, int state);
void patchWSendWrite(CwemFrame* popup);
void patchWCheckUsb(CwemFrame* popup);
int& patchWUserMemory(CwemFrame* popup);
int& patchWUsbMemory(CwemFrame* popup);
// The first lit slot (0 to 63), -1 when none is lit.
int patchWFirstLitSlot(CwemFrame* popup);

// Tone-copy pop-up.
unsigned& toneCopyPopFlags(CwemFrame* popup);
void toneCopyPushCommand(CwemFrame* popup);

// Effect panel.
CwemUIObjBase* effectFindWidget(CwemFrame* effect, int category, int id);
void effectSections(CwemFrame* effect);
void effectTempoSync(CwemFrame* effect);
void effectTexts(CwemFrame* effect);

// Value balloon.
CwemUIObjBase*& balloonTarget(CwemFrame* balloon);
void balloonSetWide(CwemFrame* balloon, int wide);
void balloonShowFor(CwemFrame* balloon, CwemUIObjBase* w, const WemInputRecord& rec);

// Navigator pages and the navigator mode.
void naviPatSelReadSelection(CwemFrame* page);
void naviPatSelTakeAnswer(CwemFrame* page);
void naviActSelMarkStale(CwemFrame* page);
class CwemUISynth;
void synthNaviWidgetReleased(CwemUISynth* s, CwemUIObjBase* w);
