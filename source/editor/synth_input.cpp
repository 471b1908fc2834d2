// The synthesizer screen's input: the event state machine, pending actions, routing of
// presses to the frames, scroll bars and the value balloon's placing.
#include "synth_screen.h"

#include "alist_doc.h"
#include "app_windows.h"
#include "link_glue.h"
#include "synth_panels.h"

#include "app_state.h"
#include "os_system.h"
#include "queues.h"
#include "wem_widget.h"

#include <initializer_list>

namespace {

// How long after dumpRequestMs onEvent() keeps the balloon hidden.
const uint64_t kBalloonQuietMs = 3000;
const uint64_t kBlinkHalfMs = 200;
const int kShiftKey1 = 216, kShiftKey2 = 217;
const int kViewOption1Toggled = 1016, kViewOption2Toggled = 1017, kViewOption4Toggled = 1019;
const int kSystemScreenRefresh = 2;
const int kSystemTempo = 142, kClockSource = 141, kCatSystemParams = 40;
// The system values are indexed by parameter id less 135: the clock source 141 is cell 6 and the
// tempo 142 is cell 7.
const int kClockSourceCell = kClockSource - 135;

bool playingBack() { return (alistCtx.state & kAlistPlaying) != 0; }

uint64_t nowMs() { return appSystem ? appSystem->getTime() : 0; }

bool isScrollBar(int kind) { return kind == kFrScrollV || kind == kFrScrollH; }

// Shifts the record's x and y words by the scroll offsets (and back), keeping the
// marks in the screen's flags, so that every shift is undone before input returns.
void shiftX(CwemUISynth* s, InputState* in) {
    // The mark makes a second call harmless: a record already shifted along this axis is not
    // shifted again.
    if (s->flags & kSynthShiftedX) return;
    // The offset is subtracted: with scrollX at -100, a pointer at window x 50 lies at 150 in the
    // content. The previous and pressed positions move along, so distances between them stay the
    // same.
    const float d = (float)s->input.scrollX;
    in->rec.x -= d;
    in->rec.prevX -= d;
    in->rec.pressX -= d;
    s->flags |= kSynthShiftedX;
}
void shiftY(CwemUISynth* s, InputState* in) {
    if (s->flags & kSynthShiftedY) return;
    const float d = (float)s->input.scrollY;
    in->rec.y -= d;
    in->rec.prevY -= d;
    in->rec.pressY -= d;
    s->flags |= kSynthShiftedY;
}
// Undoes just the axes that are marked. It reads the same offsets as the shift did, so they must
// not change in between; onEvent() recomputes them only after this call.
void unshift(CwemUISynth* s, InputState* in) {
    if (s->flags & kSynthShiftedX) {
        const float d = (float)s->input.scrollX;
        in->rec.x += d;
        in->rec.prevX += d;
        in->rec.pressX += d;
    }
    if (s->flags & kSynthShiftedY) {
        const float d = (float)s->input.scrollY;
        in->rec.y += d;
        in->rec.prevY += d;
        in->rec.pressY += d;
    }
    s->flags &= ~(kSynthShiftedX | kSynthShiftedY);
}

// A frame that does not scroll along an axis is hit in window coordinates on it.
void shiftFor(CwemUISynth* s, InputState* in, const CwemFrame* f) {
    if (!(f->flags & kFrameFixedH)) shiftX(s, in);
    if (!(f->flags & kFrameFixedV)) shiftY(s, in);
}

void markAll(CwemUISynth* s) {
    for (CwemFrame* f : s->frames)
        if (f) f->flags |= kFrameRedraw;
}

// What the balloon may cover when it sat on a widget of the left or right panel.
void markSidePanelCover(CwemUISynth* s) {
    for (int k = kFrTone1; k < kFrEffect; ++k) s->mark(k);
    for (int k :
         {(int)kFrMod, (int)kFrBend, (int)kFrBG, (int)kFrLine, (int)kFrToneMini, (int)kFrEffect})
        s->mark(k);
}

// Carries out one action and resets it to -1, so it runs once. A number without a case of its own,
// such as 2 or 10, has no effect beyond being cleared and counted as used input.
void carryOutPendingAction(CwemUISynth* s) {
    const int a = s->pendingAction;
    if (a == -1) return;
    switch (a) {
    case 0:
        synthApplyParam(kCatSystemParams, s, kSystemTempo, paramSystemValues[kSystemTempo - 135]);
        synthShowParamBalloon(kCatSystemParams, s, kSystemTempo);
        break;
    case 1:
        synthApplyParam(kCatSystemParams, s, kClockSource, paramSystemValues[kClockSourceCell]);
        break;
    case 3: screenPushCommand(264, 1); break;
    case 5:
        screenPushCommand(6, 1);
        appRequests.naviCloseRequest = 1;
        s->screenFlags &= ~kSynthNavigator;
        break;
    case 6: screenPushCommand(3, 0); break;
    case 7: screenPushCommand(4, 0); break;
    case 8:
        screenPushCommand(17, 0);
        if (CwemFrMenu* m = synthMenu(s)) m->startConnectionCheck();
        break;
    case 9:
        s->input.screen[kRecAlistOpen] = 1;
        if (s->frames[kFrMenu]) s->frames[kFrMenu]->update();
        break;
    case 11: s->screenFlags &= ~kSynthNavigator; break;
    default:
        // The range maps straight onto commands: 12 becomes 48 and 75 becomes 111.
        if (a >= 12 && a <= 75) screenPushCommand(a + 36, 1);
        break;
    }
    s->inputUsed = 1;
    s->pendingAction = -1;
}

// Time is looked at only when an event comes in. From 0 to 199 ms after the mark the menu gets
// look 1, from 200 to 399 ms look 0; from 400 ms on the mark is set anew and the look stays until
// the next event.
void blinkTick(CwemUISynth* s) {
    CwemFrMenu* menu = synthMenu(s);
    if (!(s->screenFlags & kSynthBlink) || !menu) return;
    const uint64_t now = nowMs();
    const uint64_t since = now - s->blinkMark;
    if (since >= 2 * kBlinkHalfMs) {
        s->blinkMark = now;
        return;
    }
    menu->setBlinkLook(since < kBlinkHalfMs ? 1 : 0);
    menu->flags |= kFrameRedraw;
    s->inputUsed = 1;
}

void applyEvent(CwemUISynth* s, int id, int arg) {
    // The last position stays beside the new one, as the toolkit's own folding keeps it:
    // a slider's thumb follows the pointer by the distance it moved.
    s->input.prevX = s->input.x;
    s->input.prevY = s->input.y;
    switch (id) {
    case kEvLeftButton:
        if (arg == kArgPress || arg == kArgDoubleClick) {
            // Only notes that a press waits; onEvent() routes it later, once the pending action
            // and any captured widget have had their turn. A release sets no such mark and so
            // reaches a captured widget only.
            s->routePending = 1;
            // The start of a press is kept while the button is held, so a second press or double
            // click without a release between does not move it.
            if (!s->input.buttonHeld) {
                s->input.pressX = s->input.x;
                s->input.pressY = s->input.y;
            }
            s->input.buttonHeld = 1;
        } else if (arg == kArgRelease) {
            s->input.buttonHeld = 0;
        }
        break;
    case kEvRightButton: s->routePending = 1; break;
    // The cast restores the sign of a 16-bit coordinate: 65535 becomes -1, a pointer left of the
    // window.
    case kEvPointerX: s->input.x = (float)(int16_t)arg; break;
    case kEvPointerY: s->input.y = (float)(int16_t)arg; break;
    case kEvWheelForward:
    case kEvWheelBack:
        if (s->shown(kFrScrollV)) {
            // Moves the thumb only. The relayout asked for below is what turns its new value into
            // a scroll offset and moves the frames.
            scrollStep(s->scrollBar(kFrScrollV), id == kEvWheelForward ? 10 : -10);
            s->inputUsed = s->fullRedraw = s->relayoutPending = 1;
        }
        break;
    case kEvShown: s->inputUsed = s->fullRedraw = s->drawPending = 1; break;
    case kEvResized: s->inputUsed = s->fullRedraw = s->relayoutPending = s->drawPending = 1; break;
    case kShiftKey1:
    case kShiftKey2:
        // The held state is noted even during playback, but the frames change mode only when
        // nothing plays.
        s->input.shiftHeld = arg;
        if (!playingBack()) s->setFramesMode(arg ? 1 : 0);
        break;
    case kViewOption1Toggled:
    case kViewOption4Toggled:
        synthDropCaptures(s);
        s->refreshAll();
        s->inputUsed = s->fullRedraw = 1;
        if (appWindows.system.screen)
            appWindows.system.screen->pendingAction = kSystemScreenRefresh;
        break;
    case kViewOption2Toggled:
        s->inputUsed = s->fullRedraw = 1;
        if (!(appFlags & kAppViewOption2)) synthDropCaptures(s);
        if (s->frames[kFrMenuBu]) s->frames[kFrMenuBu]->update();
        break;
    default: break;
    }
}

}  // namespace

// Marks the owner of the balloon's target and the frames around it for redrawing, chosen by the
// owner's kind. It reads balloonTarget, so it has to run before the balloon is reset or moved;
// without a target or owner it does nothing.
void synthMarkUnderBalloon(CwemUISynth* s) {
    CwemFrBalloon* b = synthBalloon(s);
    if (!b) return;
    CwemUIObjBase* target = b->balloonTarget;
    if (!target || !target->owner) return;
    const int kind = target->owner->kind;
    target->owner->flags |= kFrameRedraw;
    if (kind == kFrLeft || kind == kFrRight) {
        markSidePanelCover(s);
    } else if (kind == kFrMod) {
        for (int k : {13, 14, 16, 17, 18, 19, 20, 21, 22, 23}) s->mark(k);
        for (int k : {(int)kFrMod, (int)kFrLeft, (int)kFrBG}) s->mark(k);
    } else if (kind >= kFrTone1 && kind < kFrTone1 + 3) {
        synthMarkToneRow(s, kind);
        s->mark(kFrLeft);
        s->mark(kFrBG);
    }
}

void synthHideBalloon(CwemUISynth* s) {
    CwemFrBalloon* b = synthBalloon(s);
    if (!b) return;
    // Must come before init(), since the marking needs the target the balloon still has.
    synthMarkUnderBalloon(s);
    b->init();
    b->flags |= kFrameHidden;
}

void synthBalloonAt(CwemUISynth* s, CwemUIObjBase* w) {
    CwemFrBalloon* b = synthBalloon(s);
    if (!b) return;
    // The old place is marked only when the balloon leaves another widget; staying on the same
    // one, as during a drag, marks nothing here.
    if (b->balloonTarget && b->balloonTarget != w) {
        s->inputUsed = 1;
        synthMarkUnderBalloon(s);
    }
    InputState in = {};
    in.rec = s->input;
    b->showBalloonFor(w, in);
}

// Opens its own scope because wemObjClear() works on the current managers, and these must be this
// screen's whoever calls.
void synthDropCaptures(CwemUISynth* s) {
    WemCurrentScope scope(s->texMng, s->spriteMng, s->objMng);
    wemObjClear();
    synthHideBalloon(s);
}

// The mode change ends with captures dropped, the balloon hidden and a full redraw asked for, so
// no widget goes on being dragged under the new mode.
void CwemUISynth::setFramesMode(int mode) {
    WemCurrentScope scope(texMng, spriteMng, objMng);
    for (CwemFrame* f : frames)
        if (f) f->setMode(mode);
    wemObjClear();
    synthHideBalloon(this);
    inputUsed = fullRedraw = 1;
}

// Fits both bars to the window and derives the scroll offsets from their thumbs. Each bar is
// placed before its fraction is read, since placing can change the thumb's range and value.
void synthPlaceScrollBars(CwemUISynth* s) {
    const int w = s->input.width, h = s->input.height;
    if (CwemFrScrollbar* v = s->scrollBar(kFrScrollV)) {
        scrollPlace(v, 715, h - 122, w - 10, 112);
        if (h < 831) {
            // A fraction of 1 gives offset 0, the top of the content; a fraction of 0 gives the
            // full negative difference between the window's height and the design height.
            s->input.scrollY = (int)((double)(kDesignHeight - h) * (scrollFraction(v) - 1.0));
            v->flags = (v->flags & ~kFrameHidden) | kFrameRedraw | kFrameKeepRedrawing;
        } else {
            // From a height of 831 on the offset is forced to 0 whatever the thumb says, and the
            // hidden bar stops asking for redraws.
            s->input.scrollY = 0;
            v->flags = (v->flags | kFrameHidden) & ~(kFrameRedraw | kFrameKeepRedrawing);
        }
    }
    if (CwemFrScrollbar* hb = s->scrollBar(kFrScrollH)) {
        scrollPlace(hb, 1001, w - 10, 0, h - 10);
        if (w < 1005) {
            s->input.scrollX = (int)((double)(kDesignWidth - w) * (scrollFraction(hb) - 1.0));
            hb->flags = (hb->flags & ~kFrameHidden) | kFrameRedraw | kFrameKeepRedrawing;
        } else {
            s->input.scrollX = 0;
            hb->flags = (hb->flags | kFrameHidden) & ~(kFrameRedraw | kFrameKeepRedrawing);
        }
    }
}

// Offers a press to the frames in order of kind until one ends the search, then settles what they
// left behind: fold requests in their flags, and pop-ups that were open but not hit. The closing
// steps need the whole result of the loop, so they come after it.
void synthRoutePress(CwemUISynth* s, InputState in) {
    CwemFrame* hitPopup[kSynthFrames] = {};
    CwemFrTone* header = nullptr;
    CwemFrame* panels[4] = {};
    unsigned modFlags = 0;
    bool anyPanel = false;
    for (int kind = 0; kind < kSynthFrames; ++kind) {
        CwemFrame* f = s->frames[kind];
        if (!f) continue;
        // The fixed frames on top (the scroll bars, the navigator) are hit where they
        // are drawn; the others scroll with the window's content.
        s->flags &= ~(kSynthShiftedX | kSynthShiftedY);
        // Each frame gets a fresh copy. The shifted copy is thrown away, so clearing the two marks
        // is enough and no unshift is needed.
        InputState at = in;
        if (kind >= kFrPatch) shiftFor(s, &at, f);
        s->flags &= ~(kSynthShiftedX | kSynthShiftedY);
        if ((f->flags & kFrameHidden) || !wemSpriteHitTest(f->sprite, at.rec.x, at.rec.y)) continue;
        // Only a result of 1 counts; a frame that was hit but declined leaves the press to later
        // kinds.
        if (f->handleInput(at) != 1) continue;
        f->flags |= kFrameRedraw;
        s->inputUsed = 1;
        bool stop = false;
        switch (kind) {
        case kFrScrollV:
        case kFrScrollH:
            // The captured object's turn in onEvent() came before this routing, so a capture made
            // by the bar just now gets its press here.
            if (wemObjDispatch(at)) s->inputUsed = 1;
            stop = true;
            break;
        case kFrPatch:
        case kFrPatchW:
        case kFrToneCopy:
        case kFrBend:
            // Remembered so that the checks at the end leave this pop-up open.
            hitPopup[kind] = f;
            stop = true;
            break;
        case kFrMenu: stop = true; break;
        case kFrMod:
            modFlags = panelFlagsOf(f);
            stop = true;
            break;
        case kFrLeft:
        case kFrRight:
            // The side panels do not end the search: later kinds may still take the same press.
            for (int k : {(int)kFrBG, 14, 15, 20, 21, 22, 23, 24, 25, 26, 27, (int)kFrMod,
                          (int)kFrBend, (int)kFrToneMini, (int)kFrEffect})
                s->mark(k);
            synthMarkToneRow(s, kFrTone1);
            if (kind == kFrRight) s->mark(kFrLine);
            break;
        default:
            if (kind >= kFrTone1 && kind < kFrTone1 + 3) {
                synthMarkToneRow(s, kind);
                header = static_cast<CwemFrTone*>(f);
            } else if (kind >= kFrTonePanels && kind < kFrEffect) {
                // Four panels belong to each tone, so the remainder is the panel's place within
                // its tone: an offset of 6 is place 2 of the second tone.
                panels[(kind - kFrTonePanels) % 4] = f;
                anyPanel = true;
            }
            break;
        }
        if (stop) {
            synthHideBalloon(s);
            break;
        }
    }
    if (header && (header->toneFlags & 0x1)) {
        // A fold request is withdrawn when a panel or the frame of kind kFrMod took the press as
        // well, or on edit page 1; the header's own redraw mark goes with it.
        if (anyPanel || modFlags != 0 || s->editPage() == 1) {
            header->toneFlags &= ~0x1u;
            header->flags &= ~kFrameRedraw;
        } else {
            synthToggleToneFold(s, header);
            s->fullRedraw = s->relayoutPending = 1;
        }
    }
    // Panels only leave a request in their flags while handling the press; the folding happens
    // here, after the loop.
    bool folded = false;
    for (CwemFrame* p : panels)
        if (p && (panelFlagsOf(p) & kPanelFoldRequested)) {
            panelToggleFold(p);
            folded = true;
        }
    if (folded) {
        // The row is laid out after its panels have changed size, and only if its header took this
        // press too.
        if (header) synthLayoutToneRow(s, header);
        s->fullRedraw = s->relayoutPending = 1;
    }
    // A press anywhere else closes an open pop-up. Its button in the left panel is reset as well,
    // so that it does not stay lit with the pop-up gone.
    if (s->shown(kFrBend) && !hitPopup[kFrBend]) {
        if (CwemFrLeft* l = synthLeft(s)) l->setBendButton(0);
        s->show(kFrBend, false);
        s->fullRedraw = s->inputUsed = 1;
        synthHideBalloon(s);
    }
    if (s->shown(kFrToneCopy) && !hitPopup[kFrToneCopy]) {
        if (CwemFrLeft* l = synthLeft(s)) l->setToneCopyButton(0);
        s->show(kFrToneCopy, false);
        s->fullRedraw = s->inputUsed = 1;
        synthHideBalloon(s);
    }
    if (s->shown(kFrPatch) && !hitPopup[kFrPatch]) synthShowPatch(s, 0);
    if (s->shown(kFrPatchW) && !hitPopup[kFrPatchW]) synthShowPatchWrite(s, 0);
}

// Handles one event in a fixed order: state, blink and queue, pending action, captured widget,
// routed press, layout, balloon, redraw marks. Later steps read flags that earlier ones set.
// Nothing happens before the screen is built.
void CwemUISynth::onEvent(int id, int arg, int ch) {
    if (!built) return;
    WemCurrentScope scope(texMng, spriteMng, objMng);
    // Copied before the event is applied, since the bars and the frames are placed by these sizes
    // later in the same call.
    input.width = width;
    input.height = height;
    // Requests the window loops leave in the base flags.
    screenFlags |= flags & (kSynthActSelStale | kSynthHideBalloon);
    // The requests now live in screenFlags, where they wait until the steps below can meet them.
    flags &= ~(kSynthActSelStale | kSynthHideBalloon);

    applyEvent(this, id, arg);
    const sWin* w = appWindows.synth.win;
    input.controlHeld = w && (w->modifiers & 0x80) ? 1 : 0;
    blinkTick(this);
    synthQueueTick(this);
    if (screenFlags & kSynthConnectAnswer) {
        if (CwemFrMenu* m = synthMenu(this)) m->finishConnectionCheck();
        screenFlags &= ~kSynthConnectAnswer;
    }
    carryOutPendingAction(this);

    // Made after applyEvent(), so the record already carries the new pointer position and button
    // state.
    InputState in;
    in.id = id & 0xFFFF;
    in.arg = arg & 0xFFFF;
    in.ch = ch & 0xFF;
    in.rec = input;
    // A captured widget gets the event first, whatever the pointer is over. Its record is shifted
    // to suit its owner, or along both axes when it has none.
    if (objMng && objMng->slots[0]) {
        const CwemFrame* owner = objMng->slots[0]->owner;
        if (owner)
            shiftFor(this, &in, owner);
        else
            shiftX(this, &in), shiftY(this, &in);
        if (wemObjDispatch(in)) inputUsed = 1;
        // Brings the record back to window coordinates, from which the routing below starts.
        unshift(this, &in);
    }
    // During playback a press is not routed, and the mark is cleared all the same, so it does not
    // come through once playback ends.
    if (routePending && !playingBack()) {
        // While the navigator is open its pages alone are offered the press; the frames behind
        // them do not see it.
        if (screenFlags & kSynthNavigator) {
            for (int k = kFrNavigator; k <= kFrNaviShadow; ++k) {
                InputState at = in;
                if (frames[k]) {
                    shiftFor(this, &at, frames[k]);
                    if (frames[k]->offerInput(at) == 1) inputUsed = 1;
                }
                flags &= ~(kSynthShiftedX | kSynthShiftedY);
            }
        } else {
            synthRoutePress(this, in);
        }
    }
    routePending = 0;
    // Waits until here because both dispatch and routing can ask for it. The bars come first: they
    // set the scroll offsets in input that place() is then given.
    if (relayoutPending) {
        synthPlaceScrollBars(this);
        for (CwemFrame* f : frames)
            if (f) f->place(input);
        relayoutPending = 0;
    }
    if ((screenFlags & kSynthNavigator) && inputUsed) {
        mark(naviPage);
        mark(kFrNaviShadow);
    }
    if ((screenFlags & kSynthNavigator) && (screenFlags & kSynthActSelStale)) {
        // While the record says the list is open and it has not yet been presented, the request
        // stays set and is tried again at the next event.
        if (!input.screen[kRecAlistOpen] || appRequests.alistPresented) {
            mark(kFrNaviActSel);
            if (frames[kFrNaviActSel]) naviActSelMarkStale(frames[kFrNaviActSel]);
            screenFlags &= ~kSynthActSelStale;
            inputUsed = 1;
        }
    }
    // With dumpRequestMs at 10000 the balloon stays hidden up to and including 13000.
    const bool quiet = nowMs() <= dumpRequestMs + kBalloonQuietMs;
    if ((appFlags & kAppBulkTransfer) || quiet || (screenFlags & kSynthHideBalloon)) {
        if (CwemFrBalloon* b = synthBalloon(this)) {
            b->init();
            b->flags |= kFrameHidden;
        }
        screenFlags &= ~kSynthHideBalloon;
    }
    if (fullRedraw) markAll(this);
    // Used input becomes a drawing request only at an idle event (id 0) or a pointer move; after
    // other events it stays noted until one of these arrives.
    if (inputUsed && (id == 0 || id == kEvPointerX || id == kEvPointerY)) {
        drawPending = 1;
        inputUsed = 0;
    }
}

void CwemUISynth::onWidgetRedraw(CwemUIObjBase* w) {
    // A widget without an owner gets kind -1, which matches none of the branches, so the owner is
    // not touched further on.
    const int kind = w->owner ? w->owner->kind : -1;
    CwemFrame* f = w->owner;
    if (kind == kFrRight) {
        mark(kFrLine);
        mark(kFrBG);
        mark(kFrEffect);
    } else if (kind == kFrLeft) {
        mark(kFrBG);
        // A new tempo is passed on to the system screen as action 0 only while the clock source
        // cell holds 1.
        if (w->getParamId() == kSystemTempo && paramSystemValues[kClockSourceCell] == 1 &&
            appWindows.system.screen)
            appWindows.system.screen->pendingAction = 0;
    } else if (isScrollBar(kind)) {
        inputUsed = fullRedraw = relayoutPending = 1;
    } else if (kind >= kFrTone1 && kind < kFrTone1 + 3) {
        synthMarkToneRow(this, kind);
        inputUsed = 1;
    } else if (kind >= kFrTonePanels && kind < kFrEffect) {
        synthLinkSelectedTones(this, w);
        // The same split as in synthRoutePress(): the remainder tells which of a tone's four
        // panels the widget sits on, and so which dependent display must follow its value.
        switch ((kind - kFrTonePanels) % 4) {
        case kPanelLfo: lfoShowSyncRate(f); break;
        case kPanelOsc: oscSyncAltBody(f); break;
        case kPanelFilter:
            filterShowKeyFollow(f);
            panelShowVelocitySens(f);
            break;
        default: panelShowVelocitySens(f); break;
        }
        const int id = w->getParamId();
        // Ids 550 to 561 do not wake the section they belong to.
        if (id < 550 || id > 561) synthWakeSection(this, f);
    } else if (kind == kFrEffect) {
        if (CwemFrEffect* e = synthPanelAs<CwemFrEffect>(f)) e->effectTexts();
    }
    // Only sliders and knobs carry a balloon, and those of the scroll bars leave it as it is.
    if (w->kind != kWidgetSlider && w->kind != kWidgetKnob)
        synthHideBalloon(this);
    else if (!isScrollBar(kind))
        synthBalloonAt(this, w);
}

// Follows the same balloon rule as onWidgetRedraw() but marks no neighbouring frames, as a capture
// alone changes no value.
void CwemUISynth::onWidgetCaptured(CwemUIObjBase* w) {
    const int kind = w->owner ? w->owner->kind : -1;
    if (w->kind != kWidgetSlider && w->kind != kWidgetKnob)
        synthHideBalloon(this);
    else if (!isScrollBar(kind))
        synthBalloonAt(this, w);
}
