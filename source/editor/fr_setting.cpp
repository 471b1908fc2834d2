/*
 * Runs the settings panel: three buttons and the name of a folder, drawn on a background plate.
 * The buttons show integer cells of the panel, which update() fills from the application flags and
 * the user settings before it refreshes the widgets. The folder name is a text label made by the
 * synthesizer window, so it exists only while that window does and is remade on each update.
 * Choosing a folder changes only the settings; the label follows at the next update.
 */
#include "fr_setting.h"

#include "app_windows.h"
#include "patch_file.h"
#include "user_settings.h"

#include "app_state.h"
#include "os_draw.h"
#include "os_font.h"
#include "os_window.h"
#include "ruk_file.h"
#include "wem_slider.h"

#include <string.h>

namespace {

// The position in the table is also the button's commandId and the index of its cell, so the order
// has to match the cells array in build(). Only the first count pictures are used.
struct SettingButton {
    int pictures[4];
    int count;
    float x, y;
};
constexpr SettingButton kSettingButtons[3] = {
    {{kPicButton, kPicButtonPressed, 180, 181}, 4, -85, 18},  // 100-step display
    {{kPicButton, kPicButtonPressed, 180, 181}, 4, -85, 38},  // navigator at start
    {{kPicFolderButton, kPicFolderButtonHeld}, 2, 110, -15},  // choose the folder
};
const float kFolderFieldX = -20, kFolderFieldY = -15;
const float kFolderTextX = 15, kFolderTextY = 42;

// The length of a text read no further than max units.
size_t boundedLength(LPCWSTR s, size_t max) {
    // The bound is tested before the read, so s[max] is never touched. A result equal to max means
    // that no terminator was found.
    size_t n = 0;
    while (n < max && s[n]) ++n;
    return n;
}

CosWinI* synthWindow() {
    const sWin* w = appWindows.synth.win;
    return w ? w->window : nullptr;
}

// A path of the settings, copied no further than its slot; empty when the slot holds no
// terminator (a damaged file).
void takePath(LPCWSTR slot, WCHAR out[kPathUnits]) {
    const size_t n = boundedLength(slot, kPathUnits);
    if (n >= (size_t)kPathUnits) {
        out[0] = 0;
        return;
    }
    memcpy(out, slot, (n + 1) * sizeof(WCHAR));
}

// A label goes back through the synthesizer window that made it, or is deleted directly once that
// window is gone. Clearing the pointer makes a repeated call harmless.
void dropLabel(CwemFrSetting* panel) {
    if (!panel->folderLabel) return;
    if (CosWinI* w = synthWindow())
        w->deleteFont(panel->folderLabel);
    else
        delete panel->folderLabel;
    panel->folderLabel = nullptr;
}

}  // namespace

void CwemFrSetting::build() {
    sprite = wemSpriteNew(kPicSettingPlate);
    if (!sprite) return;
    wemSpriteSetTopLeft(sprite, 0, 0);
    int32_t* cells[3] = {&viewOptionCell, &navigatorCell, &folderCell};
    // Buttons are made only while the panel has none, so another build does not add them twice.
    if (widgetCount == 0) {
        for (int i = 0; i < 3; ++i) {
            const SettingButton& b = kSettingButtons[i];
            CwemUIButton* w = new CwemUIButton();
            w->createFromTextures(b.pictures, b.count);
            addWidget(w);
            w->setParamId(0);
            w->flags &= ~kWidgetNotify;
            w->commandId = i;
            w->bindCell(cells[i]);
            if (w->sprite) {
                w->sprite->parent = sprite;
                wemSpriteSetPos(w->sprite, b.x, b.y);
            }
            buttons[i] = w;
        }
    }
    if (!folderField) {
        folderField = wemSpriteNew(kPicFolderField);
        if (folderField) {
            folderField->parent = sprite;
            wemSpriteSetPos(folderField, kFolderFieldX, kFolderFieldY);
        }
    }
    flags |=
        kFrameRedraw | kFrameKeepBackground | kFrameFixedV | kFrameFixedH | kFrameKeepRedrawing;
    dropLabel(this);
}

void CwemFrSetting::init() { viewOptionCell = navigatorCell = folderCell = 0; }

void CwemFrSetting::release() {
    init();
    dropLabel(this);
}

// The cells must be set before the widgets refresh, or the buttons would show the previous values.
// navigatorCell is set inside settingMakeFolderLabel, on its early return as well.
void CwemFrSetting::update() {
    viewOptionCell = (appFlags & kView100Step) ? 1 : 0;
    settingMakeFolderLabel(this);
    for (int i = 0; i < widgetCount; ++i) widgets[i]->refresh();
}

int CwemFrSetting::handleInput(InputState in) {
    int used = 0;
    // The loop does not stop at the first taker: every widget sees the input, and the result only
    // tells whether one of them used it.
    for (int i = 0; i < widgetCount; ++i)
        if (widgets[i]->handleInput(in) == 1) used = 1;
    return used;
}

void CwemFrSetting::drawChildren() {
    if (folderField && wemSpriteVisible(folderField)) wemSpriteDraw(folderField);
    for (int i = 0; i < widgetCount; ++i) widgets[i]->draw();
    osGDIColor3f(0, 0, 0);
    if (folderLabel) folderLabel->drawText(kFolderTextX, kFolderTextY);
}

// The two extra units hold the '~' and the terminator. A path one unit too long loses its last
// character and gains the mark; one of exactly kFolderLabelUnits is shown whole. A null path gives
// an empty text.
void settingFolderText(LPCWSTR path, WCHAR out[kFolderLabelUnits + 2]) {
    const size_t n = path ? boundedLength(path, kPathUnits) : 0;
    const size_t shown = n > (size_t)kFolderLabelUnits ? (size_t)kFolderLabelUnits : n;
    if (shown) memcpy(out, path, shown * sizeof(WCHAR));
    out[shown] = 0;
    if (n > (size_t)kFolderLabelUnits) {
        out[shown] = '~';
        out[shown + 1] = 0;
    }
}

void settingMakeFolderLabel(CwemFrSetting* panel) {
    if (!panel) return;
    dropLabel(panel);
    WCHAR path[kPathUnits];
    takePath(userSettings.settingFolder, path);
    // rukFolderExists answers 0 for a folder that is there. An empty, damaged or vanished setting
    // falls back to the documents folder, without changing the setting itself.
    if (!path[0] || rukFolderExists(path) != 0) {
        LPCWSTR documents = appDocumentsFolder();
        takePath(documents ? documents : TEXT(""), path);
    }
    if (!path[0]) {
        panel->navigatorCell = userSettings.navigatorAtStart == 1 ? 1 : 0;
        return;
    }
    WCHAR text[kFolderLabelUnits + 2];
    settingFolderText(path, text);
    if (CosWinI* w = synthWindow()) panel->folderLabel = w->createFont(text, kFolderLabelSize);
    panel->navigatorCell = userSettings.navigatorAtStart == 1 ? 1 : 0;
}

// Returns 0 on a cancelled dialog and leaves the settings as they were. The last unit is forced to
// zero first, since wcscpy relies on a terminator.
int settingChooseFolder() {
    WCHAR buffer[kPathUnits] = {};
    if (!appFolderDialog(buffer)) return 0;
    buffer[kPathUnits - 1] = 0;
    wcscpy(userSettings.lastFolder, buffer);
    wcscpy(userSettings.settingFolder, buffer);
    return 1;
}
