// The setting panel: ticks for the 100-step display and for the navigator at start, and
// the folder button with the chosen folder shown as a line of text. Its buttons send
// nothing: the setting screen acts on their command ids.
#pragma once

#include <windows.h>
#include <stdint.h>

#include "wem_button.h"
#include "wem_frame.h"

class CosFontWin32;

const int kPicSettingPlate = 198;
const int kPicFolderButton = 199;
const int kPicFolderButtonHeld = 200;
const int kPicFolderField = 201;
// The shown part of the folder's path; a longer one ends in "~".
const int kFolderLabelUnits = 24;
const float kFolderLabelSize = 12.0f;

class CwemFrSetting : public CwemFrame {
public:
    ~CwemFrSetting() override { CwemFrSetting::release(); }
    void build() override;
    void init() override;
    void release() override;
    void update() override;
    int handleInput(InputState in) override;
    void drawChildren() override;
    void setMode(int) override {}

    int32_t viewOptionCell = 0;
    int32_t navigatorCell = 0;
    int32_t folderCell = 0;
    CosFontWin32* folderLabel = nullptr;
    CwemSprite* folderField = nullptr;
    CwemUIButton* buttons[3] = {};
};

// Makes the panel's folder text anew from the settings' folder, or the Documents folder
// when that is unset or gone, and sets the navigator tick from the settings.
void settingMakeFolderLabel(CwemFrSetting* panel);
// The text shown for a path: its first 24 units, and "~" when it is longer. The path is
// read no further than its 2048-unit slot.
void settingFolderText(LPCWSTR path, WCHAR out[kFolderLabelUnits + 2]);
// Runs the folder dialog; on a choice the folder becomes both the last and the setting
// folder. 1 when one was chosen.
int settingChooseFolder();
