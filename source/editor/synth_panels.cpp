// The factory of the synthesizer screen's panels and the forwarders into the tone panels.
#include "synth_panels.h"


CwemFrame* synthNewFrame(int kind) {
    // Tone panels come in runs of four kinds per tone, so the remainder alone picks the class:
    // kFrTonePanels + 4 + kPanelFilter, in the second run, builds a filter panel just as
    // kFrTonePanels + kPanelFilter does. The amplifier is the default case.
    if (kind >= kFrTonePanels && kind < kFrEffect) {
        switch ((kind - kFrTonePanels) % 4) {
        case kPanelLfo: return new CwemFrLFO();
        case kPanelOsc: return new CwemFrOSC();
        case kPanelFilter: return new CwemFrFilter();
        default: return new CwemFrAmp();
        }
    }
    switch (kind) {
    case kFrPatch: return new CwemFrPatch();
    case kFrPatchW: return new CwemFrPatchW();
    case kFrMenuBu: return new CwemFrMenuBu();
    case kFrMenu: return new CwemFrMenu();
    case kFrToneCopy: return new CwemFrToneCopy();
    case kFrBend: return new CwemFrBend();
    case kFrLeft: return new CwemFrLeft();
    case kFrRight: return new CwemFrRight();
    case kFrMod: return new CwemFrMod();
    case kFrEffect: return new CwemFrEffect();
    case kFrBalloon: return new CwemFrBalloon();
    default: break;
    }
    // The range includes kFrNaviShadow, and pages are numbered from 0 at kFrNavigator. A kind
    // outside every range gives null, so callers must check the result.
    if (kind >= kFrNavigator && kind <= kFrNaviShadow) return naviNewPage(kind - kFrNavigator);
    return nullptr;
}

namespace {

// The cast gives null both for a null frame and for a frame of another class, which is what lets
// the forwarders below do nothing in either case.
CwemFrToneSection* section(CwemFrame* f) { return dynamic_cast<CwemFrToneSection*>(f); }

}  // namespace

// A result of 0 can also come from a tone panel with no flag set, so it does not tell whether the
// frame is a tone panel.
unsigned panelFlagsOf(CwemFrame* p) {
    const CwemFrToneSection* t = section(p);
    return t ? t->panelFlags : 0;
}

void panelToggleFold(CwemFrame* p) {
    if (CwemFrToneSection* t = section(p)) {
        t->toggleFold();
        t->flags |= kFrameRedraw;
    }
}

void panelSetSwitch(CwemFrame* p, int notify, int value) {
    if (CwemFrToneSection* t = section(p)) t->setSwitch(notify, value);
}

void oscClearSolo(CwemFrame* p) {
    if (auto* o = dynamic_cast<CwemFrOSC*>(p)) o->clearSolo();
}

void lfoSetLfoPage(CwemFrame* p, int page) {
    // Any page but 1 falls back to page 0, so 2 or -1 selects 0.
    if (auto* l = dynamic_cast<CwemFrLFO*>(p)) l->setLfoPage(page == 1 ? 1 : 0);
}

void lfoSyncRateDisplay(CwemFrame* p) {
    if (auto* l = dynamic_cast<CwemFrLFO*>(p)) l->syncRateDisplay();
}

void lfoShowSyncRate(CwemFrame* p) {
    if (auto* l = dynamic_cast<CwemFrLFO*>(p)) l->showSyncRate();
}

void oscSyncAltBody(CwemFrame* p) {
    if (auto* o = dynamic_cast<CwemFrOSC*>(p)) o->syncAltBody();
}

void filterShowKeyFollow(CwemFrame* p) {
    if (auto* f = dynamic_cast<CwemFrFilter*>(p)) f->showKeyFollow();
}

// The filter and the amplifier are tried in turn; an LFO or oscillator panel passes both casts by
// and is left alone.
void panelShowVelocitySens(CwemFrame* p) {
    if (auto* f = dynamic_cast<CwemFrFilter*>(p))
        f->showVelocitySens();
    else if (auto* a = dynamic_cast<CwemFrAmp*>(p))
        a->showVelocitySens();
}

void filterSetFilterModeValue(CwemFrame* p, int value) {
    if (auto* f = dynamic_cast<CwemFrFilter*>(p)) f->setFilterModeValue(value);
}

// The navigator mode: the screen's frames of kinds 31 to 37 are the navigator's pages.
void naviPatSelReadSelection(CwemFrame* page) {
    // The typed pointer must find an overload taking CwemFrNaviPatSel*. Without one it would
    // convert back to CwemFrame* and this function would call itself without end.
    if (auto* p = dynamic_cast<CwemFrNaviPatSel*>(page)) naviPatSelReadSelection(p);
}

void naviPatSelTakeAnswer(CwemFrame* page) {
    if (auto* p = dynamic_cast<CwemFrNaviPatSel*>(page)) naviPatSelTakeAnswer(p);
}

void naviActSelMarkStale(CwemFrame* page) {
    if (auto* p = dynamic_cast<CwemFrNaviActSel*>(page)) p->namesStale = 1;
}

void synthNaviWidgetReleased(CwemUISynth* s, CwemUIObjBase* w) {
    // The three-argument overload gets the frame array starting at the first navigator page and
    // returns a screen frame kind. Only a kind below kFrNaviShadow becomes the current page; any
    // other result leaves naviPage as it was.
    const int shown = synthNaviWidgetReleased(s, &s->frames[kFrNavigator], w);
    if (shown >= kFrNavigator && shown < kFrNaviShadow) s->naviPage = shown;
}

// What the navigator's page flow asks of the screen's menu frame; nothing for a screen that
// is not the synthesizer's.
void synthMenuSetBank(CwemUI* synth, int bank, int on) {
    // A screen of another class casts to null, and synthMenu passes that null on.
    if (CwemFrMenu* m = synthMenu(dynamic_cast<CwemUISynth*>(synth))) m->setBank(bank, on);
}

void synthMenuStartConnectionCheck(CwemUI* synth) {
    if (CwemFrMenu* m = synthMenu(dynamic_cast<CwemUISynth*>(synth))) m->startConnectionCheck();
}

void synthMarkActionListOpen(CwemUI* synth) {
    auto* s = dynamic_cast<CwemUISynth*>(synth);
    if (!s) return;
    // The mark is set before the menu's update so that the update runs with it in place, and it is
    // set even when there is no menu frame.
    s->input.screen[kRecAlistOpen] = 1;
    if (s->frames[kFrMenu]) s->frames[kFrMenu]->update();
}
