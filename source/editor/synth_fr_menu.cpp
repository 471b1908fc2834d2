/*
 * Builds the patch menu and the menu bar from constant tables and keeps the state words their
 * buttons show. Each button is bound to a word, either in the frame itself or in the screen's live
 * record, so code changes a word and then refreshes the widget to make it visible. Patch choice is
 * a letter and a number, both 0 to 7, which sendPatchCommand() joins into one queued command. The
 * USB bank is lit by a check in two steps: startConnectionCheck() marks it pending, and
 * finishConnectionCheck() completes it unless setUsbConnect(0) came first. The bar's buttons queue
 * no commands.
 */
#include "synth_fr_menu.h"

#include "app_state.h"
#include "param_model.h"
#include "queues.h"
#include "wem_button.h"
#include "wem_edit.h"

#include <stdio.h>
#include <string.h>

namespace {

const int kParamBankLsb = 136;
const int kParamProgram = 137;
const int kPatchCount = 64;
// Words of the screen's live record, by their place in screen[].
const int kWordEditPage = 1;
const int kWordActionList = 5;
const int kWordWaveViewer = 6;
const int kCommandConnectCheck = 17;
const char kLetters[] = "ABCDEFGH";

// Names the kind of word a button is bound to; cellIndex then picks the place within that array.
// bindCells() turns the pair into a pointer.
enum Cell : uint8_t { kScreenWord, kBank, kPatch, kLetterMode, kPatchOpen, kWriteOpen, kNoCell };

// left and top are window coordinates, not offsets from the plate: the plate begins at y 37, and
// the patch buttons at 63 lie 26 below its top edge.
struct MenuButton {
    int pictures[4];
    int count;
    int16_t commandId;
    float left, top;
    Cell cellKind;
    int8_t cellIndex;
    int8_t notify;
};

constexpr float kPatchX[kPatchButtons] = {462, 491, 519, 549, 586, 615, 644, 673};

// Widgets 0 to 19; the two displays follow.
constexpr MenuButton kMenuButtons[kMenuPatchPopup + 1] = {
    {{239, 239, 240, 240}, 4, 1, 69, 94, kScreenWord, kWordEditPage, 1},
    {{238, 238, 237, 237}, 4, 2, 147, 94, kScreenWord, kWordEditPage, 1},
    {{184, 185, 180, 181}, 4, 3, 291, 63, kBank, 0, 1},
    {{184, 185, 180, 181}, 4, 4, 323, 63, kBank, 1, 1},
    {{184, 185, 180, 181}, 4, 5, 354, 63, kBank, 2, 0},
    {{205, 206, 203, 204}, 4, 10, 952, 45, kScreenWord, kWordActionList, 1},
    {{233, 234}, 2, 11, 881, 45, kScreenWord, kWordWaveViewer, 1},
    {{184, 185}, 2, 6, 722, 63, kNoCell, 0, 1},
    {{184, 185}, 2, 9, 765, 63, kNoCell, 0, 1},
    {{184, 185}, 2, 8, 811, 63, kWriteOpen, 0, 1},
    {{184, 185, 180, 181}, 4, 14, 423, 63, kLetterMode, 0, 1},
    {{184, 185, 180, 181}, 4, 48, kPatchX[0], 63, kPatch, 0, 0},
    {{184, 185, 180, 181}, 4, 49, kPatchX[1], 63, kPatch, 1, 0},
    {{184, 185, 180, 181}, 4, 50, kPatchX[2], 63, kPatch, 2, 0},
    {{184, 185, 180, 181}, 4, 51, kPatchX[3], 63, kPatch, 3, 0},
    {{184, 185, 180, 181}, 4, 52, kPatchX[4], 63, kPatch, 4, 0},
    {{184, 185, 180, 181}, 4, 53, kPatchX[5], 63, kPatch, 5, 0},
    {{184, 185, 180, 181}, 4, 54, kPatchX[6], 63, kPatch, 6, 0},
    {{184, 185, 180, 181}, 4, 55, kPatchX[7], 63, kPatch, 7, 0},
    {{184, 185, 180, 181}, 4, 15, 390, 62, kPatchOpen, 0, 1},
};

struct Display {
    int glyphSet;
    float left, top;
    const char* text;
};
// The number comes before the letter, matching kMenuNumberDisplay and kMenuLetterDisplay, since
// widgets are reached by the order in which they are added.
constexpr Display kDisplays[2] = {{3, 385, 57, "00"}, {4, 370, 57, "AA"}};

struct BarButton {
    int pictures[4];
    int count;
    float x;
};
// Rows follow the kBar values of the header, because a button's row is also its commandId and its
// place in buttonCells.
constexpr BarButton kBarButtons[kBarButtonCount] = {
    {{317, 318}, 2, -460},
    {{327, 328}, 2, -87},
    {{325, 326}, 2, -175},
    {{329, 330}, 2, -130},
    {{321, 322, 323, 324}, 4, -355},
    {{331, 332, 333, 334}, 4, -295},
    {{337, 338}, 2, 305},
    {{339, 340}, 2, 348},
    {{335, 336}, 2, 392},
    {{315, 316}, 2, 445},
    {{313, 314}, 2, 482},
};
const float kBarY = -2.0f;

// Adds a widget; false when it found no room (it is gone then).
bool add(CwemFrame* frame, CwemUIObjBase* w) {
    // The widget count is compared before and after, so callers must not touch w again once this
    // returns false.
    const int before = frame->widgetCount;
    frame->addWidget(w);
    return frame->widgetCount != before;
}

}  // namespace

// --- CwemFrMenu ---------------------------------------------------------------------------

void CwemFrMenu::build() {
    sprite = wemSpriteNew(kPicMenuPlate);
    if (!sprite) return;
    wemSpriteSetTopLeft(sprite, 0, 37);
    // Widgets are created only while the list is null; a later build goes on to the binding below.
    if (!widgets) {
        bool room = true;
        for (const MenuButton& d : kMenuButtons) {
            auto* w = new CwemUIButton();
            w->createFromTextures(d.pictures, d.count);
            const int index = (int)(&d - kMenuButtons);
            w->setParamId(index == kMenuPatchPopup ? -1 : 0);
            w->flags |= kWidgetCommand;
            // The USB bank and the eight patch buttons have notify 0, so a release queues no
            // command by itself. finishConnectionCheck() and sendPatchCommand() send for them.
            if (!d.notify) w->flags &= ~kWidgetNotify;
            w->commandId = d.commandId;
            if (w->sprite) {
                w->sprite->parent = sprite;
                if (index <= kMenuEffectPage) w->sprite->flipV = 1;
                wemSpriteSetTopLeft(w->sprite, d.left, d.top);
                if (index == kMenuPatchPopup) w->sprite->visible = 0;
            }
            // On failure room stays false, which also keeps the two displays from being added at a
            // wrong index.
            if (!(room = add(this, w))) break;
        }
        for (int k = 0; room && k < 2; ++k) {
            const Display& d = kDisplays[k];
            auto* w = new CwemUIEdit();
            w->createWithFont(d.glyphSet);
            w->setParamId(0);
            w->flags |= kWidgetCommand;
            w->commandId = 0;
            if (w->glyphFont) w->glyphFont->setColor(1, 0, 0, 1);
            // The two displays share the dark window of the menu's plate; a plate of their
            // own would hide the number under the letter's.
            w->drawPlate = 0;
            w->setText(d.text);
            if (w->sprite) {
                w->sprite->parent = sprite;
                wemSpriteSetTopLeft(w->sprite, d.left, d.top);
            }
            room = add(this, w);
        }
    }
    bindCells();
    // Both displays stay hidden until selectPatchButton() or a direct call shows them.
    showPatchDisplay(0);
    flags |= kFrameRedraw | kFrameFixedV;
}

// The widgets keep pointers into this frame and into the screen record, so both must stay in place
// while the widgets are in use. Without a screenInput the buttons that depend on it get a null
// cell. The two displays have no row in the table and are not bound here.
void CwemFrMenu::bindCells() {
    for (int i = 0; i < widgetCount && i <= kMenuPatchPopup; ++i) {
        const MenuButton& d = kMenuButtons[i];
        int32_t* cell = nullptr;
        switch (d.cellKind) {
        case kScreenWord: cell = screenInput ? &screenInput->screen[d.cellIndex] : nullptr; break;
        case kBank: cell = &bankWords[d.cellIndex]; break;
        case kPatch: cell = &patchWords[d.cellIndex]; break;
        case kLetterMode: cell = &letterMode; break;
        case kPatchOpen: cell = &patchOpen; break;
        case kWriteOpen: cell = &writeOpen; break;
        case kNoCell: break;
        }
        widgets[i]->bindCell(cell);
    }
}

// Resets only the words. Widgets keep their bindings and show the cleared values at the next
// refresh.
void CwemFrMenu::init() {
    panelFlags = 0;
    memset(bankWords, 0, sizeof bankWords);
    memset(patchWords, 0, sizeof patchWords);
    letterMode = patchLetter = patchNumber = patchOpen = writeOpen = 0;
}

void CwemFrMenu::refreshWidget(int i) {
    if (i < widgetCount) widgets[i]->refresh();
}

void CwemFrMenu::refreshBanks() {
    for (int i = kMenuPresetBank; i <= kMenuUsbBank; ++i) refreshWidget(i);
}

void CwemFrMenu::update() {
    refreshWidget(kMenuActionList);
    // Display indices 20 and 21 exist only when all 22 widgets were added. The fields count from 0
    // and the texts from 1 or A, so letter 1 and number 5 read "B" and "6". A field outside 0 to 7
    // leaves the old text standing.
    if (widgetCount == kMenuWidgetCount) {
        char text[8];
        if (patchNumber >= 0 && patchNumber < kPatchButtons) {
            snprintf(text, sizeof text, "%d", patchNumber + 1);
            static_cast<CwemUIEdit*>(widgets[kMenuNumberDisplay])->setText(text);
        }
        if (patchLetter >= 0 && patchLetter < kPatchButtons) {
            snprintf(text, sizeof text, "%c", kLetters[patchLetter]);
            static_cast<CwemUIEdit*>(widgets[kMenuLetterDisplay])->setText(text);
        }
    }
    for (int i = 0; i < widgetCount; ++i) widgets[i]->refresh();
    flags |= kFrameRedraw;
}

int CwemFrMenu::handleInput(InputState in) {
    for (int i = 0; i < widgetCount; ++i) {
        CwemUIObjBase* w = widgets[i];
        // The patch pop-up's button is an invisible press area over the display.
        if (i == kMenuPatchPopup || (w->sprite && wemSpriteVisible(w->sprite))) w->handleInput(in);
    }
    // Reports the input as used whether or not a widget took it, unlike the menu bar below.
    return 1;
}

void CwemFrMenu::drawChildren() {
    for (int i = 0; i < widgetCount; ++i) widgets[i]->draw();
}

void CwemFrMenu::setPageButtons(int page) {
    // Both page buttons are bound to the same screen word, so one write serves both and each is
    // then refreshed. Any page other than 0 is stored as 1.
    if (widgetCount > kMenuTonePage) widgets[kMenuTonePage]->writeCell(page == 0 ? 0 : 1);
    refreshWidget(kMenuTonePage);
    refreshWidget(kMenuEffectPage);
}

void CwemFrMenu::setBank(int bank, int on) {
    switch (bank) {
    case 0:
    case 1:
        // For banks 0 and 1 the on argument is ignored: choosing one clears the other two words.
        for (int i = 0; i < 3; ++i) bankWords[i] = i == bank ? 1 : 0;
        break;
    case 2:
        if (on == 1) {
            bankWords[0] = bankWords[1] = 0;
            bankWords[2] = 1;
        } else {
            // Switching the USB bank off clears its own word alone, so words 1, 1, 1 become 1, 1,
            // 0.
            bankWords[2] = 0;
        }
        break;
    default: return;
    }
    refreshBanks();
}

void CwemFrMenu::syncBankFromLsb() {
    // paramSystemValues begins with parameter 135, so an id becomes an index by subtracting 135.
    const int32_t lsb = paramSystemValues[kParamBankLsb - 135];
    // LSB 0 lights the user bank and 32 the USB bank; any other value, such as 64 or -5, falls to
    // the preset bank.
    const int lit = lsb == 0 ? 1 : lsb == 32 ? 2 : 0;
    for (int i = 0; i < 3; ++i) bankWords[i] = i == lit ? 1 : 0;
    refreshBanks();
}

void CwemFrMenu::syncPatchFromProgram() {
    const int32_t p = paramSystemValues[kParamProgram - 135];
    // A program from a dump, a file or a replayed list may be anything: one outside the
    // 64 patches keeps the current choice.
    if (p < 0 || p >= kPatchCount) return;
    // Program 13 gives letter 13 / 8 = 1 and number 13 % 8 = 5, shown as B6. Only fields and words
    // change here; the caller runs update() to show them.
    patchLetter = p / kPatchButtons;
    patchNumber = p % kPatchButtons;
    for (int i = 0; i < kPatchButtons; ++i) patchWords[i] = i == patchNumber ? 1 : 0;
}

void CwemFrMenu::showPatchDisplay(int v) {
    for (int i = kMenuNumberDisplay; i <= kMenuLetterDisplay && i < widgetCount; ++i)
        if (widgets[i]->sprite) widgets[i]->sprite->visible = v;
}

void CwemFrMenu::selectPatchButton(int n) {
    if (n < 0 || n >= kPatchButtons) return;
    // One patch word at most is 1 afterwards. In letter mode the lit button therefore stands for
    // the letter, while the number is kept in patchNumber.
    for (int i = 0; i < kPatchButtons; ++i) {
        patchWords[i] = i == n ? 1 : 0;
        refreshWidget(kMenuPatch1 + i);
    }
    if (letterMode == 1)
        patchLetter = n;
    else
        patchNumber = n;
    showPatchDisplay(1);
    update();
}

void CwemFrMenu::sendPatchCommand() {
    // Letter 2 and number 3 give 3 + 8 * 2 = 19, sent as command 48 + 19 = 67. Both fields are
    // checked separately, because letter 0 with number 8 would pass a check of the sum and name
    // patch B1.
    const int p = patchNumber + kPatchButtons * patchLetter;
    // Only a patch of the bank: any other id would be another command (a write, say).
    if (patchNumber < 0 || patchNumber >= kPatchButtons || patchLetter < 0 ||
        patchLetter >= kPatchButtons)
        return;
    if (commandQueue) wemQuePush(commandQueue, kPatchCommandFirst + p, 1, 0);
}

void CwemFrMenu::startConnectionCheck() {
    panelFlags |= kMenuCheckPending;
    if (commandQueue) wemQuePush(commandQueue, kCommandConnectCheck, 0, 0);
    // The USB button stays dark until the check is finished.
    bankWords[2] = 0;
    refreshWidget(kMenuUsbBank);
}

void CwemFrMenu::setUsbConnect(int v) {
    // A nonzero answer changes nothing here: the check stays pending for finishConnectionCheck().
    // Zero ends it, and that call then does nothing.
    if (v != 0) return;
    panelFlags &= ~kMenuCheckPending;
    bankWords[2] = 0;
    refreshBanks();
}

void CwemFrMenu::finishConnectionCheck() {
    if (!(panelFlags & kMenuCheckPending)) return;
    bankWords[0] = bankWords[1] = 0;
    bankWords[2] = 1;
    refreshBanks();
    if (widgetCount > kMenuUsbBank) {
        // The USB bank button tells its command once, as a release would.
        CwemUIObjBase* w = widgets[kMenuUsbBank];
        // The notify bit is set just for this one call and taken off again, so later presses of
        // the button stay silent.
        w->flags |= kWidgetNotify;
        w->changed = 1;
        wemNotifyChange(w->paramId, kDefaultCategory, 1, w);
        w->flags &= ~kWidgetNotify;
    }
    panelFlags &= ~kMenuCheckPending;
}

void CwemFrMenu::setBlinkLook(int phase) {
    // The highest index used below is the last patch button, so a menu that was only partly filled
    // is left alone.
    if (widgetCount <= kMenuPatch1 + kPatchButtons - 1) return;
    int lit = 0;
    while (lit < kPatchButtons && patchWords[lit] != 1) ++lit;
    // With no patch lit, the first patch button blinks.
    if (lit == kPatchButtons) lit = 0;
    // The normal face of state 0 or 1, whatever the buttons' values.
    const int face = phase == 1 ? 2 : 0;
    const int blinking[2] = {kMenuLetterMode, kMenuPatch1 + lit};
    for (int i : blinking) {
        auto* b = static_cast<CwemUIButton*>(widgets[i]);
        // Only the picture is replaced; value and cell keep their state. A button that stops being
        // the lit one keeps its last face until something refreshes it.
        if (b->sprite && b->textures[face]) b->sprite->texture = b->textures[face];
    }
}

// --- CwemFrMenuBu -------------------------------------------------------------------------

void CwemFrMenuBu::build() {
    sprite = wemSpriteNew(kPicMenuBarPlate);
    if (!sprite) return;
    wemSpriteSetTopLeft(sprite, 0, 0);
    if (!widgets) {
        for (int i = 0; i < kBarButtonCount; ++i) {
            const BarButton& d = kBarButtons[i];
            auto* w = new CwemUIButton();
            w->createFromTextures(d.pictures, d.count);
            w->setParamId(0);
            // Without this bit a release is only reported to the screen, which can tell the button
            // by its commandId.
            w->flags &= ~kWidgetNotify;
            w->commandId = i;
            if (w->sprite) {
                w->sprite->parent = sprite;
                wemSpriteSetPos(w->sprite, d.x, kBarY);
            }
            if (!add(this, w)) break;
        }
    }
    for (int i = 0; i < widgetCount; ++i) widgets[i]->bindCell(&buttonCells[i]);
    flags |= kFrameRedraw | kFrameKeepBackground | kFrameFixedV;
}

void CwemFrMenuBu::init() { memset(buttonCells, 0, sizeof buttonCells); }

void CwemFrMenuBu::update() {
    // The application's flags decide these two words, so whatever a press wrote into them is
    // replaced here.
    buttonCells[kBarViewOption1] = (appFlags & kAppViewOption1) ? 1 : 0;
    buttonCells[kBarViewOption2] = (appFlags & kAppViewOption2) ? 1 : 0;
    for (int i = 0; i < widgetCount; ++i) widgets[i]->refresh();
}

int CwemFrMenuBu::handleInput(InputState in) {
    int used = 0;
    // The loop does not stop at the first taker: each button gets the input, even one that is
    // hidden.
    for (int i = 0; i < widgetCount; ++i)
        if (widgets[i]->handleInput(in) == 1) used = 1;
    return used;
}

void CwemFrMenuBu::drawChildren() {
    for (int i = 0; i < widgetCount; ++i) widgets[i]->draw();
}
