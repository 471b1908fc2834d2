/*
 * Runs the loading, setting, system and title screens on one shared machine. Opening a screen
 * creates its own texture, sprite and object pools and a single frame; each method that works on
 * them first makes those pools current through a WemCurrentScope. An event updates the input
 * record and raises flags, widgets and frame react, and closingStep decides whether draw() has
 * work to do. Events and drawing are ignored until open() has set built. Screens reach the
 * synthesizer screen only by leaving it a pending action.
 */
#include "single_screens.h"

#include "app_main.h"
#include "app_windows.h"
#include "fr_setting.h"
#include "fr_system.h"
#include "splash.h"
#include "user_settings.h"

#include "os_sound.h"
#include "os_system.h"
#include "param_model.h"
#include "wem_widget.h"

#include <string.h>

namespace {

const int kTexturePool = 256;
const int kSpritePool = 128;
// What the setting screen's buttons ask of the synthesizer screen.
const int kSynthRefreshClock = 1;
const int kSynthToggle100Step = 3;
const int kSynthRefreshTempo = 0;
enum : int { kCommand100Step = 0, kCommandNavigator = 1, kCommandFolder = 2 };

CwemUI* synthScreen() { return appWindows.synth.screen; }

// There is one slot, so a later request replaces one not yet taken, and a request is dropped when
// no synthesizer screen exists.
void askSynth(int action) {
    if (CwemUI* synth = synthScreen()) synth->pendingAction = action;
}

}  // namespace

// --- The shared machine ------------------------------------------------------------------

int CwemUISingle::openPools() {
    const int pools = wemPoolsOpen({texMng, spriteMng, objMng}, this, kTexturePool, kSpritePool);
    // The scope comes before the check so that the pictures load into this screen's pools.
    WemCurrentScope scope(texMng, spriteMng, objMng);
    if (!pools || !wemTexLoadPack(lastPicture())) return 0;
    // Points at the live patch image, so the input record sees later changes without being
    // refreshed.
    input.image = &paramImageCurrent;
    input.width = width;
    input.height = height;
    return 1;
}

int CwemUISingle::openCommon() {
    if (!openPools()) return 0;
    WemCurrentScope scope(texMng, spriteMng, objMng);
    frame = newFrame();
    frame->kind = 0;
    // The frame gets the address of the screen's record before build() runs; later events change
    // what it reads through that pointer.
    frame->screenInput = &input;
    frame->build();
    return 1;
}

void CwemUISingle::setOpenFlags() {
    // Makes the first pass place the frame, clear and redraw everything, and offer its event to
    // the frame on panel screens.
    flags |= kScreenPresent | kScreenClearAll | kScreenPressWaits | kScreenPlace;
    built = 1;
}

int CwemUISingle::open() {
    if (built) return 1;
    if (!openCommon()) return 0;
    setOpenFlags();
    return 1;
}

// Does not test built, so it also cleans up after an open that stopped half way. Widgets go first,
// then the frame while the pools are still current, and the pools last.
void CwemUISingle::close() {
    if (texMng) {
        WemCurrentScope scope(texMng, spriteMng, objMng);
        wemObjClear();
        delete frame;
    } else {
        delete frame;
    }
    frame = nullptr;
    wemPoolsRelease({texMng, spriteMng, objMng});
    built = 0;
}

void CwemUISingle::draw() {
    // drawPending is not cleared here; the next event does that in eventMachine.
    if (drawPending != 1 || !built) return;
    WemCurrentScope scope(texMng, spriteMng, objMng);
    wemSetDrawState();
    if (flags & kScreenClearAll) {
        setViewport();
        flags &= ~kScreenClearAll;
    }
    if (frame) frame->draw();
}

void CwemUISingle::screenRefresh() {
    if (!built || !frame) return;
    WemCurrentScope scope(texMng, spriteMng, objMng);
    frame->update();
    // Only raises flags. The picture changes once a later closingStep turns kScreenPresent into a
    // pending draw.
    frame->flags |= kFrameRedraw;
    flags |= kScreenPresent;
}

InputState CwemUISingle::eventMachine(int id, int arg, int ch) {
    input.width = width;
    input.height = height;
    drawPending = 0;
    // Copied before the switch, so prevX and prevY hold the position from before this event, and
    // equal the current one when the pointer did not move.
    input.prevX = input.x;
    input.prevY = input.y;
    switch (id) {
    case kEvLeftButton:
        if (arg == kArgPress || arg == kArgDoubleClick) {
            flags |= kScreenPressWaits;
            // A further press while the button is already held keeps the original press position.
            if (!input.buttonHeld) {
                input.pressX = input.x;
                input.pressY = input.y;
            }
        }
        input.buttonHeld = arg != kArgRelease;
        break;
    // The pointer arrives as a 16-bit word: left of or above the window is negative.
    case kEvPointerX: input.x = (float)(int16_t)(uint16_t)arg; break;
    // The word 0xFFFB becomes -5; without the signed step it would read as 65531.
    case kEvPointerY: input.y = (float)(int16_t)(uint16_t)arg; break;
    case kEvShown:
        flags |= kScreenPresent | kScreenClearAll;
        drawPending = 1;
        break;
    case kEvResized:
        flags |= kScreenPresent | kScreenClearAll | kScreenPlace;
        drawPending = 1;
        break;
    case kEvControl1:
    case kEvControl2: input.controlHeld = arg != 0; break;
    case kEvShift1:
    case kEvShift2:
        // Shift asks for a full redraw and control does not. With drawPending left at 0, the
        // redraw waits for closingStep.
        input.shiftHeld = arg != 0;
        flags |= kScreenPresent | kScreenClearAll;
        break;
    default: break;
    }
    InputState in;
    in.id = id & 0xFFFF;
    in.arg = arg & 0xFFFF;
    in.ch = ch & 0xFF;
    // A copy taken after the switch, so handlers see the position and keys with this event already
    // applied.
    in.rec = input;
    return in;
}

// Runs last in each onEvent, after everything that can raise flags. A present request becomes a
// draw only on id 0 or a pointer event; one raised by a button or key stays in flags until such an
// event comes.
void CwemUISingle::closingStep(int id) {
    if ((flags & kScreenClearAll) && frame) frame->flags |= kFrameRedraw;
    if ((flags & kScreenPresent) && (id == 0 || id == kEvPointerX || id == kEvPointerY)) {
        drawPending = 1;
        flags &= ~kScreenPresent;
    }
}

// The flag is cleared once served, so the frame is laid out only after opening or a resize, not on
// each event.
void CwemUISingle::placeIfAsked() {
    if (!(flags & kScreenPlace)) return;
    if (frame) frame->place(input);
    flags &= ~kScreenPlace;
}

// --- Loading -----------------------------------------------------------------------------

void CwemFrLoading::build() {
    sprite = wemSpriteNew(kPicLoadingPlate);
    // Without a sprite the frame stays empty and asks for no redraw.
    if (!sprite) return;
    wemSpriteSetTopLeft(sprite, 0, 0);
    flags |= kFrameRedraw | kFrameFixedV;
}

void CwemUILoading::onEvent(int id, int arg, int ch) {
    if (!built) return;
    WemCurrentScope scope(texMng, spriteMng, objMng);
    eventMachine(id, arg, ch);
    placeIfAsked();
    closingStep(id);
}

// --- Setting and system ------------------------------------------------------------------

void CwemUIPanelScreen::onEvent(int id, int arg, int ch) {
    if (!built) return;
    WemCurrentScope scope(texMng, spriteMng, objMng);
    const InputState in = eventMachine(id, arg, ch);
    // Counted before the dispatch, because a drop in the count is how a closed widget is noticed
    // below.
    const int held = objMng->count;
    if (wemObjDispatch(in) == 1) flags |= kScreenPresent;
    // A press that a held widget took to let go (an open list closed on its own button)
    // is not offered again: the frame would open it anew.
    if (objMng->count < held) flags &= ~kScreenPressWaits;
    // Another screen asked for a refresh: any value does it, once.
    if (pendingAction != -1) {
        frame->update();
        frame->flags |= kFrameRedraw;
        flags |= kScreenPresent;
        pendingAction = -1;
    }
    // Comes after the pending update, so the press meets a frame that is up to date. The flag is
    // dropped whether or not the frame takes it.
    if (flags & kScreenPressWaits) {
        if (frame->offerInput(in) == 1) flags |= kScreenPresent;
        flags &= ~kScreenPressWaits;
    }
    placeIfAsked();
    closingStep(id);
}

int CwemUISetting::open() {
    if (built) return 1;
    if (!openCommon()) return 0;
    // Shown before the flags are set: the first pass presents what it refreshed.
    built = 1;
    refreshAll();
    setOpenFlags();
    return 1;
}

CwemFrame* CwemUISetting::newFrame() { return new CwemFrSetting(); }

void CwemUISetting::onWidgetReleased(CwemUIObjBase* w) {
    if (!w || !w->owner) return;
    // Tested apart from the switch, as it goes by parameter and not by command.
    if (w->getParamId() == kParamClockSource) askSynth(kSynthRefreshClock);
    switch (w->commandId) {
    case kCommand100Step: askSynth(kSynthToggle100Step); break;
    case kCommandNavigator: userSettings.navigatorAtStart = w->getValue(); break;
    case kCommandFolder:
        // A cancelled choice leaves the screen as it is.
        if (settingChooseFolder()) refreshAll();
        break;
    default: break;
    }
}

CwemFrame* CwemUISystem::newFrame() { return new CwemFrSystem(); }

void CwemUISystem::onWidgetReleased(CwemUIObjBase* w) {
    if (!w || !w->owner) return;
    if (w->getParamId() == kParamClockSource) askSynth(kSynthRefreshClock);
}

void CwemUISystem::onWidgetRedraw(CwemUIObjBase* w) {
    if (!w || !w->owner) return;
    // The cast holds because newFrame() gives this screen a CwemFrSystem as its only frame.
    if (w->getParamId() == kParamMasterTune)
        systemShowTune(static_cast<CwemFrSystem*>(w->owner));
    else if (w->getParamId() == kParamSystemTempo && systemClockSource() == 1)
        askSynth(kSynthRefreshTempo);
}

// --- Title -------------------------------------------------------------------------------

uint64_t titleClock() { return appSystem ? appSystem->getTime() : 0; }

CwemUITitle::~CwemUITitle() {
    CwemUISingle::close();
    delete sound;
}

int CwemUITitle::open() {
    if (built) return 1;
    if (!openCommon()) return 0;
    // Zero point for the elapsed time that onEvent hands to the splash; titleClock answers 0 while
    // there is no appSystem.
    startTime = titleClock();
    built = 1;
    // The sound plays to its end on its own; the object goes with the screen.
    if (!sound) sound = appPlayStartupSound();
    setOpenFlags();
    return 1;
}

CwemFrame* CwemUITitle::newFrame() { return new CwemFrSplash(); }

void CwemUITitle::onEvent(int id, int arg, int ch) {
    if (!built) return;
    WemCurrentScope scope(texMng, spriteMng, objMng);
    const InputState in = eventMachine(id, arg, ch);
    CwemFrSplash* splash = static_cast<CwemFrSplash*>(frame);
    splash->mode = kSplashTitleMode;
    const uint64_t elapsed = titleClock() - startTime;
    // Only a request: the screen goes on animating until its owner acts on it. The limit is
    // strict, so an elapsed time equal to kTitleLengthMs is not yet the end.
    if (elapsed > kTitleLengthMs || id == kEvEscape) appRequests.titleDone = 1;
    splash->handleInput(in);
    splash->elapsed = elapsed;
    // The animation redraws on every pass.
    flags |= kScreenPresent | kScreenClearAll;
    placeIfAsked();
    closingStep(id);
}

// The same limit for a caller that kept its own opening time, which must come from appGetTicks and
// not from titleClock.
int titleAnimationEnded(uint64_t openedMs) { return appGetTicks() > openedMs + kTitleLengthMs; }

// --- Factories ---------------------------------------------------------------------------

CwemUI* settingScreenNew() { return new CwemUISetting(); }
CwemUI* systemScreenNew() { return new CwemUISystem(); }
CwemUI* titleScreenNew() { return new CwemUITitle(); }
CwemUI* loadingScreenNew() { return new CwemUILoading(); }
