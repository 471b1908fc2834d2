// The flow of parameter values into the synthesizer screen: received, replayed and
// played-back values refresh the panels that show them, move the value balloon and are
// passed on to the outgoing queue without being sent back.
#include "synth_screen.h"

#include "alist_doc.h"
#include "app_windows.h"
#include "link_glue.h"
#include "synth_panels.h"

#include "app_state.h"
#include "param_model.h"
#include "queues.h"
#include "wem_widget.h"

#include <initializer_list>

namespace {

const int kCommandAlistWindow = 10;
const int kUsbConnect = 538, kShift = 540;
const int kProgramNumber = 137;
const int kFilterMode = 272;
const int kNaviConnectAnswer = 8;
const int kNaviFileNames = 10;

bool playingBack() { return (alistCtx.state & kAlistPlaying) != 0; }

bool inRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

// On any edit page but 0 no tone counts as unfolded, nor does one without a header.
bool toneUnfolded(CwemUISynth* s, int tone) {
    CwemFrTone* h = s->header(tone);
    return s->editPage() == 0 && h && !(h->toneFlags & 0x10);
}

bool selectOn(CwemUISynth* s, int tone) {
    return s->paramImage && s->paramImage->cells[toneBase(tone) + kToneSelect] != 0;
}

// Does nothing when the panel is already hidden, so callers need not check. The button is reset
// along with it, and the balloon goes because it may belong to a widget of the hidden panel.
void closeBend(CwemUISynth* s) {
    if (!s->shown(kFrBend)) return;
    if (CwemFrLeft* l = synthLeft(s)) l->setBendButton(0);
    s->show(kFrBend, false);
    s->fullRedraw = s->inputUsed = 1;
    synthHideBalloon(s);
}

void closeToneCopy(CwemUISynth* s) {
    if (!s->shown(kFrToneCopy)) return;
    if (CwemFrLeft* l = synthLeft(s)) l->setToneCopyButton(0);
    s->show(kFrToneCopy, false);
    s->fullRedraw = 1;
}

// The kind picks the frame to hide and patch picks the menu's flag and button, so the two must be
// passed as a matching pair.
void closeMenuPopup(CwemUISynth* s, int kind, bool patch) {
    CwemFrMenu* m = synthMenu(s);
    if (!s->shown(kind) || !m) return;
    (patch ? m->patchOpen : m->writeOpen) = 0;
    // The buttons are indexed only when the menu has its full set of widgets. The flag is cleared
    // before, so the refresh already sees the popup as closed.
    if (m->widgetCount == kMenuWidgetCount)
        m->widgets[patch ? kMenuPatchPopup : kMenuWrite]->refresh();
    s->show(kind, false);
    s->fullRedraw = 1;
}

// The system values that other screens show as well.
bool isSharedSystemId(int id) {
    return id == 138 || id == 139 || id == 141 || id == 142 || id == 147 || id == 155;
}

void applySharedSystem(CwemUISynth* s, int id) {
    // The system window may be closed, in which case its screen will read the values when it is
    // next opened.
    if (appWindows.system.screen) appWindows.system.screen->refreshAll();
    if (id == 141 || id == 142) {
        s->refresh(kFrLeft);
        s->refresh(kFrBG);
    }
    if (id == 141) {
        synthDropCaptures(s);
        s->fullRedraw = 1;
    }
}

void refreshToneRow(CwemUISynth* s, int tone) {
    s->refresh(kFrTone1 + tone);
    // Each tone owns four consecutive kinds, so tone 2 covers kFrTonePanels + 8 to + 11.
    for (int f = 0; f < 4; ++f) s->refresh(kFrTonePanels + 4 * tone + f);
}

// Returns false when nothing else follows for the id.
bool applyCommon(CwemUISynth* s, int id, int value) {
    if (isSharedSystemId(id)) {
        applySharedSystem(s, id);
        return true;
    }
    // Two ids per tone, the even one being its switch: 248 is the switch of tone 1 and 249 its
    // second value.
    if (inRange(id, 246, 251)) {
        const int tone = (id - 246) / 2;
        refreshToneRow(s, tone);
        if (tone < 2) s->refresh(kFrMod);
        if (id % 2 == 0) {  // SW
            if (s->toneMini()) toneMiniSetSwitch(s->toneMini(), tone, value);
            s->refresh(kFrToneMini);
            s->mark(kFrLeft);
            s->mark(kFrBG);
        }
        if (tone < 2)
            synthRefreshMod(s, 0, 0);
        else
            closeBend(s);
        return true;
    }
    if (id == 237 || id == 253) {
        for (int k : {(int)kFrRight, (int)kFrLine, (int)kFrBG, (int)kFrEffect}) s->refresh(k);
        if (id == 253) {
            CwemFrRight* r = synthRight(s);
            if (!r) return false;
            unsigned& f = r->rightFlags;
            // Only this one bit changes. applyCommands reads it later to decide whether the
            // effects switch may come back on.
            f = value == 1 ? (f | kRightEffectsOn) : (f & ~kRightEffectsOn);
            return false;
        }
        return true;
    }
    if (inRange(id, 238, 243)) {
        s->refresh(kFrLeft);
        s->refresh(kFrBG);
        if (id == 242)
            if (CwemFrLeft* l = synthLeft(s)) l->setMonoSwitch(value);
        return false;
    }
    if (id == 244 || id == 245) s->refresh(kFrBend);
    if (id == 252) {
        s->refresh(kFrMod);
        synthRefreshMod(s, 1, 1);
    }
    if (inRange(id, 258, 261)) s->refresh(kFrEffect);
    return true;
}

// Returns false when nothing else follows for the id.
bool applySystem(CwemUISynth* s, int id, int value) {
    // A new program replaces more than the number: the menu, both slot panels, the tone switches
    // and the navigator follow it.
    if (id == kProgramNumber) {
        if (CwemFrMenu* m = synthMenu(s)) {
            m->syncPatchFromProgram();
            m->update();
            m->syncBankFromLsb();
            m->flags |= kFrameRedraw;
            m->showPatchDisplay(1);
        }
        // A program number outside the 64 slots keeps the lit slots as they are.
        if (inRange(value, 0, 63)) {
            if (CwemFrPatch* p = synthPatch(s)) patchSelectSlot(p, value);
            if (CwemFrPatchW* p = synthPatchW(s)) patchSelectSlot(p, value);
        }
        synthResetToneSwitches(s);
        if (CwemFrame* p = s->frames[33]) {
            naviPatSelReadSelection(p);
            p->update();
        }
        synthNoteActionPage(s);
        return true;
    }
    if (isSharedSystemId(id)) {
        applySharedSystem(s, id);
        return true;
    }
    if (id == kUsbConnect) {
        if (CwemFrMenu* m = synthMenu(s)) m->setUsbConnect(value);
        s->screenFlags |= kSynthConnectAnswer;
        CwemFrPatchW* pw = synthPatchW(s);
        if (value == 1) {
            if (pw) patchWSetConnectState(pw, kUsbConnected);
            if (CwemFrame* p = s->frames[33]) {
                naviPatSelTakeAnswer(p);
                p->update();
            }
            if (appWindows.navi.screen) appWindows.navi.screen->pendingAction = kNaviConnectAnswer;
        } else if (pw) {
            // Any other answer ends the wait, so that a late one cannot switch the write.
            patchWSetConnectState(pw, 0);
        }
        return false;
    }
    if (id == kShift) {
        s->setFramesMode(value);
        return false;
    }
    return true;
}

void applyCommands(CwemUISynth* s, int id, int value) {
    if (!inRange(id, 544, 561)) return;
    s->inputUsed = s->fullRedraw = 1;
    s->refreshAll();
    if (inRange(id, 544, 549)) {
        // Two ids per source tone, each naming one of the other two tones: 547 is the second id of
        // tone 1 and leads to tone 2.
        static constexpr int kDestination[6] = {1, 2, 0, 2, 0, 1};
        const int tone = kDestination[id - 544];
        // The command toggles, so the cell is read before it is set and the received value plays
        // no part.
        const bool was = s->paramImage && s->paramImage->cells[toneBase(tone) + kToneSelect] == 1;
        if (CwemFrTone* h = s->header(tone)) toneSetSelect(h, 1, was ? 0 : 1);
        return;
    }
    // Ids run through the tones first and then the family: 554 is offset 4, so tone 1 and the
    // filter.
    if (inRange(id, 550, 558)) {
        const int tone = (id - 550) % 3;
        const int family = id < 553 ? kPanelLfo : id < 556 ? kPanelFilter : kPanelAmp;
        CwemFrame* p = s->panel(tone, family);
        if (!p) return;
        panelSetSwitch(p, 1, value);
        // Only switching a section on affects the oscillator's solo; switching it off leaves the
        // solo as it is.
        if (value == 1)
            if (CwemUIObjBase* sw = p->findObjByParam(id)) synthOscSolo(s, sw);
        return;
    }
    // What remains are ids 559 to 561, the oscillator solo switches. A solo shows the effects
    // switch as off; its end shows it on again only if the flag says the effects were on. The cell
    // is written without a notification, so the change stays on display and is not reported as an
    // edit.
    CwemFrRight* right = synthRight(s);
    CwemUIObjBase* fx = right && right->widgetCount > 0 ? right->widgets[kRightEffectsSw] : nullptr;
    if (value != 0) {
        if (fx) {
            fx->writeCell(0);
            fx->refresh();
        }
    } else if (right && (right->rightFlags & kRightEffectsOn)) {
        if (fx) {
            fx->writeCell(1);
            fx->refresh();
        }
    }
    s->mark(kFrRight);
    s->mark(kFrLine);
    s->mark(kFrBG);
}

}  // namespace

// Accepts null, so the result of a widget search can be passed straight in. The cell is written
// and refreshed in any case, but a notification goes out only when the value differs. The old
// value must be read before the write and stored before notifying, as the listener gets the widget
// itself.
void synthSetWidget(CwemUIObjBase* w, int value, int notify) {
    if (!w) return;
    const int before = w->readCell(w->getValue());
    w->writeCell(value);
    w->refresh();
    if (notify && before != value) {
        w->lastValue = before;
        wemNotifyChange(w->getParamId(), kDefaultCategory, value, w);
    }
}

// pendingAction holds a single action, so this replaces one the navigator has not yet carried out.
void synthNoteActionPage(CwemUISynth* s) {
    if (s->naviPage == kFrNaviActSel) s->screenFlags |= kSynthActSelStale;
    if (appWindows.navi.screen) appWindows.navi.screen->pendingAction = kNaviFileNames;
}

// Switches a section back on when one of its values changes while it is off. Headers and frames
// outside the tone panels are ignored, and so is the oscillator, which has no such switch.
void synthWakeSection(CwemUISynth* s, CwemFrame* p) {
    if (!p) return;
    const int tone = synthToneOfKind(p->kind);
    if (tone < 0 || p->kind < kFrTonePanels) return;
    const int family = (p->kind - kFrTonePanels) % 4;
    const unsigned f = panelFlagsOf(p);
    int switchId;
    // Bit 0x40 marks the section as one to wake; for the LFO panel bit 0x20 cancels that.
    if (family == kPanelLfo && (f & 0x40) && !(f & 0x20))
        switchId = 550 + tone;
    else if (family == kPanelFilter && (f & 0x40))
        switchId = 553 + tone;
    else if (family == kPanelAmp && (f & 0x40))
        switchId = 556 + tone;
    else
        return;
    synthSetWidget(p->findObjByParam(switchId), 1, 1);
    s->refresh(p->kind);
    // A solo cannot stand once another section of the same tone is on.
    if (CwemFrame* osc = s->panel(tone, kPanelOsc)) oscClearSolo(osc);
}

// Turns LFO, filter and amplifier on and the solo off for the three tones. Switches already in
// that state cause no notification.
void synthResetToneSwitches(CwemUISynth* s) {
    for (int tone = 0; tone < 3; ++tone) {
        for (int family : {(int)kPanelLfo, (int)kPanelFilter, (int)kPanelAmp}) {
            CwemFrame* p = s->panel(tone, family);
            if (!p) continue;
            const int id = (family == kPanelLfo ? 550 : family == kPanelFilter ? 553 : 556) + tone;
            synthSetWidget(p->findObjByParam(id), 1, 1);
            s->refresh(p->kind);
        }
        if (CwemFrame* osc = s->panel(tone, kPanelOsc)) {
            synthSetWidget(osc->findObjByParam(559 + tone), 0, 1);
            s->refresh(osc->kind);
        }
    }
    s->mark(kFrLine);
}

void synthApplyParam(int category, CwemUISynth* s, int id, int value) {
    const int section = paramPanelSection(category, id);
    bool more = true;
    if (section == 1) {
        more = applySystem(s, id, value);
    } else if (section == 2) {
        more = applyCommon(s, id, value);
    } else if (section >= 3 && section <= 17) {
        // Sections 3 to 17 hold five parts for each tone: section 14 is offset 11, so tone 2 and
        // part 1, the oscillator. Part 4 has no panel of its own and shares the LFO's.
        const int tone = (section - 3) / 5;
        const int part = (section - 3) % 5;  // LFO, OSC, filter, amplifier, modulation LFO
        const int family = part == 4 ? kPanelLfo : part;
        CwemFrame* p = s->panel(tone, family);
        if (p) {
            // The modulation LFO is left out: it shares the LFO panel, but a change to it must not
            // switch the LFO on.
            if (part == kPanelLfo || part == kPanelFilter || part == kPanelAmp)
                synthWakeSection(s, p);
            s->refresh(p->kind);
            if (tone == 0 && id == kFilterMode) {
                filterSetFilterModeValue(p, value);
                more = false;
            }
        }
        // Both LFO parts of the third tone close the bend panel, as its switch and level ids do in
        // applyCommon.
        if (more && tone == 2 && (part == 0 || part == 4)) closeBend(s);
    } else if ((section >= 18 && section <= 21) || section == 23 || section == 24) {
        s->refresh(kFrEffect);
    }
    // Section 22 matches no branch above, so its command ids arrive here with nothing done yet.
    if (more) applyCommands(s, id, value);
}

// Shows the balloon only where the widget can be seen, so each branch first checks the page, the
// fold or the panel. An early return leaves a balloon already on screen as it is.
void synthShowParamBalloon(int category, CwemUISynth* s, int id) {
    const int section = paramPanelSection(category, id);
    if (section <= 0 || section > 24) return;
    CwemFrame* f = nullptr;
    if (section == 1 || section == 2) {
        if (section == 1 && id != 142) return;
        if (id == 142 || inRange(id, 238, 243))
            f = s->frames[kFrLeft];
        else if (id == 237 || id == 253)
            f = s->frames[kFrRight];
        else if (id == 244 || id == 245)
            f = s->frames[kFrBend];
        else if (inRange(id, 246, 251)) {
            const int tone = (id - 246) / 2;
            if (!toneUnfolded(s, tone)) return;
            f = s->header(tone);
        } else if (id == 252) {
            if (!toneUnfolded(s, 2)) return;
            f = s->frames[kFrMod];
        } else if (inRange(id, 258, 261)) {
            if (s->editPage() != 1) return;
            f = s->frames[kFrEffect];
        }
    } else if (section >= 3 && section <= 17) {
        const int tone = (section - 3) / 5;
        const int part = (section - 3) % 5;
        if (!toneUnfolded(s, tone)) return;
        // A selected lower tone suppresses the balloons of those above it: tone 1 depends on tone
        // 0, tone 2 on both.
        if (tone >= 1 && selectOn(s, 0)) return;
        if (tone == 2 && selectOn(s, 1)) return;
        f = s->panel(tone, part == 4 ? kPanelLfo : part);
    } else if (section == 22) {
        if (!inRange(id, 550, 561)) return;
        const int tone = (id - 550) % 3;
        // Three ids per family: 560 is offset 10, so tone 1 and entry 3, the oscillator.
        static constexpr int kFamily[4] = {kPanelLfo, kPanelFilter, kPanelAmp, kPanelOsc};
        if (!toneUnfolded(s, tone)) return;
        f = s->panel(tone, kFamily[(id - 550) / 3]);
    } else {
        if (s->editPage() != 1 || !s->frames[kFrEffect]) return;
        CwemUIObjBase* w = synthEffect(s) ? synthEffect(s)->effectFindWidget(id) : nullptr;
        if (!w) return;
        // Live changes give a balloon to knobs and sliders only, and any other widget clears the
        // old one. During playback every kind gets one.
        if (w->kind == kWidgetKnob || w->kind == kWidgetSlider || playingBack())
            synthBalloonAt(s, w);
        else
            synthHideBalloon(s);
        return;
    }
    if (!f) return;
    CwemUIObjBase* w = f->findObjByParam(id);
    if (!w) return;
    if (playingBack()) {
        synthBalloonAt(s, w);
        return;
    }
    if (w->kind == kWidgetKnob || w->kind == kWidgetSlider)
        synthBalloonAt(s, w);
    else
        synthHideBalloon(s);
}

void synthQueueTick(CwemUISynth* s) {
    WemQueCmd cmd;
    while (commandQueue && commandQueue->count > 0 && wemQuePop(commandQueue, &cmd)) {
        // An id of 0 ends this pass; commands behind it stay queued for the next tick.
        if (cmd.id == 0) break;
        if (cmd.id != kCommandAlistWindow) continue;
        s->input.screen[kRecAlistOpen] = cmd.a;
        if (s->frames[kFrMenu]) s->frames[kFrMenu]->update();
        s->inputUsed = 1;
    }
    MidiQEntry e;
    while (incomingParamQueue && incomingParamQueue->count > 0 &&
           midiQPop(incomingParamQueue, &e)) {
        if (e.category == kCatArpPattern16 && e.paramId == 449 && (appFlags & kAppBulkTransfer))
            requestMissingData();
        // The entry is already popped here, so it is dropped, and the values behind it wait for
        // the next tick.
        if (e.category == 0) break;
        synthApplyParam(e.category, s, e.paramId, e.value);
        // The value is applied in any case; only the balloon is held back, so a bulk transfer does
        // not make it jump from widget to widget.
        if (e.send != 2 && !(appFlags & (kAppBulkTransfer | kAppPassChanged)))
            synthShowParamBalloon(e.category, s, e.paramId);
        s->inputUsed = 1;
        closeToneCopy(s);
        closeMenuPopup(s, kFrPatch, true);
        // The answer about the connection is what the write popup waits for, so it must not close
        // that popup as other values do.
        if (e.paramId != kUsbConnect) closeMenuPopup(s, kFrPatchW, false);
        // When the outgoing queue is full the copy is dropped, though the screen has already taken
        // the value. The entry's own send mark is replaced by 0.
        if (outgoingParamQueue && outgoingParamQueue->count < kQueueCapacity)
            midiQPush(outgoingParamQueue, e.category, e.paramId, e.value, e.previous, 0, e.timeMs);
    }
}
