// The synthesizer screen's panels as the screen reaches them: the factory of its frames,
// typed views of the panels it talks to, and the tone panels' operations by name, each a
// thin forwarder that leaves any other frame alone.
#pragma once

#include "synth_fr_balloon.h"
#include "synth_fr_effect.h"
#include "synth_fr_left.h"
#include "synth_fr_menu.h"
#include "synth_fr_patch.h"
#include "synth_fr_right.h"
#include "synth_fr_small.h"
#include "synth_fr_tone.h"
#include "synth_fr_tonecopy.h"
#include "navi_pages.h"
#include "navi_screen.h"
#include "navi_select.h"
#include "synth_screen.h"

// The one factory of the panels of the screen (every kind but the screen's own frames).
CwemFrame* synthNewFrame(int kind);

// A frame as the panel class its kind is built from; null for a frame of another class.
template <class T>
T* synthPanelAs(CwemFrame* f) {
    return dynamic_cast<T*>(f);
}
template <class T>
T* synthPanelAs(const CwemUISynth* s, int kind) {
    return s ? dynamic_cast<T*>(s->frame(kind)) : nullptr;
}
inline CwemFrMenu* synthMenu(const CwemUISynth* s) { return synthPanelAs<CwemFrMenu>(s, kFrMenu); }
inline CwemFrLeft* synthLeft(const CwemUISynth* s) { return synthPanelAs<CwemFrLeft>(s, kFrLeft); }
inline CwemFrRight* synthRight(const CwemUISynth* s) {
    return synthPanelAs<CwemFrRight>(s, kFrRight);
}
inline CwemFrPatch* synthPatch(const CwemUISynth* s) {
    return synthPanelAs<CwemFrPatch>(s, kFrPatch);
}
inline CwemFrPatchW* synthPatchW(const CwemUISynth* s) {
    return synthPanelAs<CwemFrPatchW>(s, kFrPatchW);
}
inline CwemFrToneCopy* synthToneCopy(const CwemUISynth* s) {
    return synthPanelAs<CwemFrToneCopy>(s, kFrToneCopy);
}
inline CwemFrEffect* synthEffect(const CwemUISynth* s) {
    return synthPanelAs<CwemFrEffect>(s, kFrEffect);
}
inline CwemFrBalloon* synthBalloon(const CwemUISynth* s) {
    return synthPanelAs<CwemFrBalloon>(s, kFrBalloon);
}

// Tone panels: panelFlags (0 for any other frame) and the operations the screen asks of them.
unsigned panelFlagsOf(CwemFrame* panel);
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

// The navigator pages as the screen reaches them (each leaves any other frame alone), and the
// navigator mode's page flow for a released widget.
void naviPatSelReadSelection(CwemFrame* page);
void naviPatSelTakeAnswer(CwemFrame* page);
void naviActSelMarkStale(CwemFrame* page);
void synthNaviWidgetReleased(CwemUISynth* s, CwemUIObjBase* w);
// What the navigator asks of the screen's menu frame: a bank lit, the connection check that
// the USB bank waits for, and the action-list window marked open.
void synthMenuSetBank(CwemUI* synth, int bank, int on);
void synthMenuStartConnectionCheck(CwemUI* synth);
void synthMarkActionListOpen(CwemUI* synth);
