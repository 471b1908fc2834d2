// What the rest of the editor shows through the synthesizer screen (page, pop-ups, LFO
// page, alternate mode, navigator) and what a released widget of the screen sets off.
#include "synth_screen.h"

#include "patch_file.h"
#include "synth_panels.h"

#include "app_state.h"
#include "os_system.h"
#include "param_model.h"
#include "queues.h"
#include "wem_button.h"
#include "wem_widget.h"

namespace {

// 253 occurs twice in these constants: here it is a command id for the command queue, while
// kEffectsSw is compared with a widget's parameter id.
const int kCommandNavigator = 253;
// These are indexes into the menu frame's widgets for refreshMenuWidget, not the command ids that
// menuReleased tests.
const int kMenuPatchButton = 19, kMenuWriteButton = 9, kMenuLetterButton = 10;
const int kFilterMode = 272, kMonoSw = 242, kEffectsSw = 253, kWaveVariation = 264;
// The write-protect flags of user slots 0 to 63, in the system values.
const int kWriteProtectFirst = 159;
// Patch slot commands: 48 + slot selects, 112 + slot lights a slot of the write pop-up.
const int kSelectSlotFirst = 48, kSelectSlotLast = 111;
const int kWriteSlotFirst = 112, kWriteSlotLast = 175;

// Without a system object the time is 0, so callers need no test of their own.
uint64_t nowMs() { return appSystem ? appSystem->getTime() : 0; }

// A pop-up's show or hide; false when it already was in the asked state.
bool popupTo(CwemUISynth* s, int kind, int value) {
    // Only 1 asks for show; any other value asks for hide. Nothing is changed here: on false the
    // caller returns before it touches buttons or flags, and on true popupFinish does the switch.
    const bool showIt = value == 1;
    if (!s->frames[kind] || s->shown(kind) == showIt) return false;
    return true;
}

// Call it only after popupTo returned true, because frames[kind] is used here without a null test.
void popupFinish(CwemUISynth* s, int kind, int value) {
    if (value == 1) {
        s->show(kind, true);
        s->frames[kind]->update();
    } else {
        s->show(kind, false);
    }
    s->inputUsed = s->fullRedraw = 1;
}

// A missing menu or an index outside the widget list is ignored, so callers can pass an index
// unchecked.
void refreshMenuWidget(CwemUISynth* s, int index) {
    CwemFrMenu* m = synthMenu(s);
    if (m && index >= 0 && index < m->widgetCount) m->widgets[index]->refresh();
}

void closePatchWrite(CwemUISynth* s) {
    if (CwemFrMenu* m = synthMenu(s)) m->writeOpen = 0;
    refreshMenuWidget(s, kMenuWriteButton);
    s->show(kFrPatchW, false);
    s->fullRedraw = 1;
}

// The pop-up's own buttons close it through here, so the button in the left frame has to be reset
// as well.
void closeToneCopy(CwemUISynth* s) {
    s->show(kFrToneCopy, false);
    if (CwemFrLeft* l = synthLeft(s)) l->setToneCopyButton(0);
    s->fullRedraw = s->inputUsed = 1;
}

void menuReleased(CwemUISynth* s, CwemUIObjBase* w, int value) {
    CwemFrMenu* menu = synthMenu(s);
    if (!menu) return;
    const int command = w->commandId;
    if (command == 1 || command == 2) {
        s->editPage() = command - 1;
        w->refresh();
        // The page was already stored through editPage(), so only the screen flag still tells
        // which page is displayed. Command 2 with the flag clear gives editPage 1 against
        // shownPage 0, and the page is switched; when both agree nothing more happens.
        const int shownPage = (s->screenFlags & kSynthEffectPage) ? 1 : 0;
        if (shownPage != s->editPage()) synthSetEditPage(s, s->editPage());
    } else if (command == 3 || command == 4) {
        // At most one of the three words is 1: command 3 gives 1, 0, 0 and command 4 gives 0, 1,
        // 0. synthShowPatchWrite later searches these words for the bank.
        menu->bankWords[0] = command == 3;
        menu->bankWords[1] = command == 4;
        menu->bankWords[2] = 0;
        for (int i = 2; i <= 4; ++i) refreshMenuWidget(s, i);
    } else if (command == 5) {
        menu->startConnectionCheck();
    } else if (command >= 48 && command <= 55) {
        // Commands 48 to 55 become buttons 0 to 7. This call runs while letterMode still has its
        // old value; the mode is cleared only afterwards, and then patchNumber is selected.
        menu->selectPatchButton(command - 48);
        menu->letterMode = 0;
        refreshMenuWidget(s, kMenuLetterButton);
        menu->selectPatchButton(menu->patchNumber);
        menu->sendPatchCommand();
        s->screenFlags &= ~kSynthBlink;
        menu->flags |= kFrameRedraw;
        s->inputUsed = 1;
        synthResetToneSwitches(s);
    } else if (command == 14) {
        if (value != 0) {
            s->screenFlags |= kSynthBlink;
            s->blinkMark = nowMs();
        } else {
            s->screenFlags &= ~kSynthBlink;
        }
        // On either edge of the blinking the selected button follows the mode: the letter in mode
        // 1, otherwise the number.
        menu->selectPatchButton(menu->letterMode == 1 ? menu->patchLetter : menu->patchNumber);
    } else if (command == 15) {
        synthShowPatch(s, value);
    } else if (command == 8) {
        synthShowPatchWrite(s, value);
    }
}

void menuBarReleased(CwemUISynth* s, CwemUIObjBase* w) {
    // Indexed by commandId: 1 sends 267 and 10 sends 272. Entry 0 is only a filler, as command 0
    // opens the navigator instead.
    static constexpr int kCommands[11] = {0, 267, 265, 266, 262, 263, 268, 269, 270, 271, 272};
    const int command = w->commandId;
    if (command == 0) {
        if (!(s->screenFlags & kSynthNavigator)) s->setView(4, 1);
    } else if (command >= 1 && command <= 10) {
        screenPushCommand(kCommands[command], 1);
    }
}

void tonePanelReleased(CwemUISynth* s, CwemUIObjBase* w) {
    CwemFrame* p = w->owner;
    const int id = w->getParamId();
    // Panel kinds repeat in groups of four, so the remainder gives the family whatever the group:
    // offsets 2 and 6 both give 2.
    const int family = (p->kind - kFrTonePanels) % 4;
    synthLinkSelectedTones(s, w);
    synthOscSolo(s, w);
    if (family == kPanelOsc && id == kWaveVariation) p->update();  // the wave list's style
    if (family == kPanelLfo) lfoSyncRateDisplay(p);
    if (id < 550 || id > 561) synthWakeSection(s, p);
    // This compares the full kind, not the family, so the filter panels of the other groups leave
    // the shadow alone.
    if (p->kind == kFrTonePanels + kPanelFilter && id == kFilterMode)
        tone1FilterModeShadow = w->readCell(w->getValue());
}

void effectReleased(CwemUIObjBase* w, int value) {
    static constexpr int kSelectors[4] = {309, 343, 365, 387};
    CwemFrame* e = w->owner;
    const int id = w->getParamId();
    for (int i = 0; i < 4; ++i) {
        if (id != kSelectors[i]) continue;
        // The time is read once so that the four entries queued below carry the same stamp. For id
        // 343, i is 1: parameters 258 to 261 get 0, 1, 0, 0, and command 247 follows with the new
        // and the last value.
        const uint64_t now = nowMs();
        for (int k = 0; k < 4; ++k)
            if (outgoingParamQueue)
                midiQPush(outgoingParamQueue, kDefaultCategory, 258 + k, k == i ? 1 : 0,
                          k == i ? 0 : 1, 1, now);
        if (commandQueue) wemQuePush(commandQueue, 246 + i, value, w->lastValue);
        break;
    }
    // The sections, tempo sync and texts are redone after any changed effect widget, not just
    // after the four selectors.
    if (auto* fx = synthPanelAs<CwemFrEffect>(e)) {
        fx->effectSections();
        fx->effectTempoSync();
        fx->effectTexts();
    }
}

}  // namespace

void CwemUISynth::setView(int option, int value) {
    switch (option) {
    case 0:
        if (value != editPage()) synthSetEditPage(this, value);
        break;
    case 1: synthShowBend(this, value); break;
    case 2: synthSetLfoPage(this, value); break;
    case 3: setFramesMode(value); break;
    case 4:
        // Switching on also queues the navigator command, while 0 merely clears the flag. Other
        // values change nothing.
        if (value == 1) {
            screenFlags |= kSynthNavigator;
            if (commandQueue) wemQuePush(commandQueue, kCommandNavigator, 1, 0);
        } else if (value == 0) {
            screenFlags &= ~kSynthNavigator;
        }
        break;
    default: break;
    }
}

void synthShowBend(CwemUISynth* s, int value) {
    if (!popupTo(s, kFrBend, value)) return;
    if (CwemFrLeft* l = synthLeft(s)) l->setBendButton(value == 1);
    popupFinish(s, kFrBend, value);
}

void synthShowPatch(CwemUISynth* s, int value) {
    if (!popupTo(s, kFrPatch, value)) return;
    if (CwemFrMenu* m = synthMenu(s)) m->patchOpen = value == 1;
    refreshMenuWidget(s, kMenuPatchButton);
    popupFinish(s, kFrPatch, value);
}

void synthShowPatchWrite(CwemUISynth* s, int value) {
    if (!popupTo(s, kFrPatchW, value)) return;
    CwemFrMenu* m = synthMenu(s);
    if (value == 1) {
        // The first word equal to 1 decides: 0, 1, 0 gives bank 1. Without a menu, or with no word
        // set, bank 0 is used.
        int bank = 0;
        if (m)
            for (int i = 0; i < 3; ++i)
                if (m->bankWords[i] == 1) {
                    bank = i;
                    break;
                }
        // The state is set before popupFinish shows and updates the frame.
        patchWSetConnectState(synthPatchW(s), bank);
    }
    if (m) m->writeOpen = value == 1;
    refreshMenuWidget(s, kMenuWriteButton);
    popupFinish(s, kFrPatchW, value);
}

void synthShowToneCopy(CwemUISynth* s, int value) {
    if (!popupTo(s, kFrToneCopy, value)) return;
    if (CwemFrLeft* l = synthLeft(s)) l->setToneCopyButton(value == 1);
    // Only opening clears the flag; it must happen before popupFinish updates the frame.
    if (CwemFrToneCopy* c = synthToneCopy(s))
        if (value == 1) c->popFlags &= ~kToneCopyListsOnly;
    popupFinish(s, kFrToneCopy, value);
}

void CwemUISynth::onWidgetReleased(CwemUIObjBase* w) {
    if (screenFlags & kSynthNavigator)
        synthNaviWidgetReleased(this, w);
    else
        synthWidgetReleased(this, w);
}

void synthWidgetReleased(CwemUISynth* s, CwemUIObjBase* w) {
    // This comes before the early returns, so a group forgets its pressed button even when it has
    // no owner or its value did not change.
    if (w->kind == kWidgetGroup) static_cast<CwemUIGroupButton*>(w)->pressedIndex = -1;
    CwemFrame* f = w->owner;
    if (!f) return;
    const int kind = f->kind;
    const int value = w->readCell(w->getValue());
    const int id = w->getParamId();
    // A release that leaves the value as it was skips the normal handling. Tone widgets mark their
    // panels, pop-up buttons fall back to 0 without opening or closing anything, and the filter
    // mode still reaches its shadow.
    if (value == w->lastValue) {
        if (kind >= kFrTone1 && kind < kFrTone1 + 3) {
            for (int k = kFrTone1; k < kFrEffect; ++k) s->mark(k);
            s->mark(kFrMod);
            s->mark(kFrBend);
        } else if ((kind == kFrMenu && (w->commandId == 8 || w->commandId == 15)) ||
                   (kind == kFrLeft && (w->commandId == 12 || w->commandId == 13))) {
            w->writeCell(0);
            w->refresh();
        } else if (kind == kFrTonePanels + kPanelFilter && id == kFilterMode) {
            tone1FilterModeShadow = value;
        }
        return;
    }
    if (kind >= kFrTone1 && kind < kFrTone1 + 3) {
        synthToneSwitch(w, s);
    } else if (kind == kFrMenu) {
        menuReleased(s, w, value);
    } else if (kind == kFrLeft) {
        // Parameter id 0 means that commandId tells the widgets apart. The LFO page is applied
        // again for each of them, before either pop-up is switched.
        if (id == 0) {
            synthSetLfoPage(s, s->lfoPage());
            if (w->commandId == 12) synthShowBend(s, value);
            if (w->commandId == 13) synthShowToneCopy(s, value);
        } else if (id == kMonoSw) {
            monoSwShadow = value;
        }
    } else if (kind == kFrRight) {
        if (CwemFrRight* right = synthRight(s))
            if (id == kEffectsSw) {
                unsigned& r = right->rightFlags;
                r = value == 1 ? (r | kRightEffectsOn) : (r & ~kRightEffectsOn);
            }
    } else if (kind >= kFrTonePanels && kind < kFrEffect) {
        tonePanelReleased(s, w);
    } else if (kind == kFrMod) {
        synthRefreshMod(s, 1, 1);
    } else if (kind == kFrToneCopy) {
        if (id == kToneCopyCopy) {
            // The copy command is pushed before the pop-up closes; parameter id 1 closes it
            // without pushing one.
            if (CwemFrToneCopy* c = synthToneCopy(s)) toneCopyPushCommand(c);
            closeToneCopy(s);
        } else if (id == 1) {
            closeToneCopy(s);
        } else if (id == kToneCopySource || id == kToneCopyDestination) {
            if (CwemFrToneCopy* c = synthToneCopy(s)) c->popFlags &= ~kToneCopyListsOnly;
            s->routePending = 0;
        }
    } else if (kind == kFrPatchW) {
        synthPatchWriteButton(s, w);
    } else if (kind == kFrMenuBu) {
        menuBarReleased(s, w);
    } else if (kind == kFrEffect) {
        effectReleased(w, value);
    }
}

void synthPatchWriteButton(CwemUISynth* s, CwemUIObjBase* w) {
    CwemFrPatchW* p = synthPatchW(s);
    if (!p) return;
    if (w->commandId >= kWriteSlotFirst && w->commandId <= kWriteSlotLast) {
        // Command 115 lights slot 3. The early return keeps slot widgets out of the parameter id
        // switch below.
        patchSelectSlot(p, w->commandId - kWriteSlotFirst);
        return;
    }
    switch (w->getParamId()) {
    case 2: {
        closePatchWrite(s);
        patchWSendWrite(p);
        const int slot = patchLitSlot(p);
        // Without a lit slot there is nothing to select after the write.
        if (slot < 0 || slot > kSelectSlotLast - kSelectSlotFirst) break;
        // The order of the pushes matters: 252 or 251 goes first, then 48 + slot, so slot 5 sends
        // 53.
        if (p->userMemory == 0) {
            screenPushCommand(252, 1);
            screenPushCommand(kSelectSlotFirst + slot, 1);
        } else if (paramSystemValues[kWriteProtectFirst - 135 + slot] != 1) {
            // The flag index is 159 - 135 + slot, so slot 5 reads entry 29. A flag of 1 skips both
            // commands, and the current selection stays.
            screenPushCommand(251, 1);
            screenPushCommand(kSelectSlotFirst + slot, 1);
        }
        break;
    }
    case 3: closePatchWrite(s); break;
    case kPatchWUsbMemory: patchWCheckUsb(p); break;
    case kPatchWUserMemory: patchWChooseUserMemory(p); break;
    default: break;
    }
}
