// The synthesizer screen's top band: the menu bar of picture buttons along the window's
// top edge, and the patch menu below it with the page, bank and patch buttons and the
// red display of the current patch (a letter A to H and a number 1 to 8).
#pragma once

#include <stdint.h>

#include "wem_frame.h"

const int kPicMenuPlate = 202;
const int kPicMenuBarPlate = 312;

// Bit of CwemFrMenu::panelFlags: a connection check waits for the instrument's answer.
const unsigned kMenuCheckPending = 0x80;

// Patch menu widgets by index.
enum : int {
    kMenuTonePage = 0,
    kMenuEffectPage = 1,
    kMenuPresetBank = 2,
    kMenuUserBank = 3,
    kMenuUsbBank = 4,
    kMenuActionList = 5,
    kMenuWaveViewer = 6,
    kMenuInitialize = 7,
    kMenuManual = 8,
    kMenuWrite = 9,
    kMenuLetterMode = 10,
    kMenuPatch1 = 11,  // to 18
    kMenuPatchPopup = 19,
    kMenuNumberDisplay = 20,
    kMenuLetterDisplay = 21,
    kMenuWidgetCount = 22,
};

const int kPatchButtons = 8;
// The patch commands: patch 0 to 63 of the current bank.
const int kPatchCommandFirst = 48;
const int kPatchCommandLast = 111;

class CwemFrMenu : public CwemFrame {
public:
    ~CwemFrMenu() override { CwemFrMenu::release(); }
    void build() override;
    void release() override { init(); }
    void update() override;
    void init() override;
    int handleInput(InputState in) override;
    void drawChildren() override;
    void setMode(int) override {}

    void setPageButtons(int page);
    void setBank(int bank, int on);
    void syncBankFromLsb();
    void syncPatchFromProgram();
    void showPatchDisplay(int v);
    void selectPatchButton(int n);
    void sendPatchCommand();
    void startConnectionCheck();
    void setUsbConnect(int v);
    void finishConnectionCheck();
    void setBlinkLook(int phase);

    unsigned panelFlags = 0;
    int32_t bankWords[3] = {};
    int32_t patchWords[kPatchButtons] = {};
    int32_t letterMode = 0;
    int32_t patchLetter = 0;
    int32_t patchNumber = 0;
    int32_t patchOpen = 0;
    int32_t writeOpen = 0;

private:
    void bindCells();
    void refreshWidget(int i);
    void refreshBanks();
};

// Menu bar buttons by index; they send nothing: the screen acts on their releases.
enum : int {
    kBarNavigator = 0,
    kBarPrint = 1,
    kBarOpenPatch = 2,
    kBarSavePatch = 3,
    kBarViewOption1 = 4,
    kBarViewOption2 = 5,
    kBarMidiSetting = 6,
    kBarSystem = 7,
    kBarSetting = 8,
    kBarHelp = 9,
    kBarClose = 10,
    kBarButtonCount = 11,
};

class CwemFrMenuBu : public CwemFrame {
public:
    ~CwemFrMenuBu() override { CwemFrMenuBu::release(); }
    void build() override;
    void release() override { init(); }
    void update() override;
    void init() override;
    int handleInput(InputState in) override;
    void drawChildren() override;
    void setMode(int) override {}

    int32_t buttonCells[kBarButtonCount] = {};
};
