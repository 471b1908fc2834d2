// The synthesizer screen: the editor's main editing surface of 38 frames (background,
// scroll bars, pop-ups, menu, the three tone rows, modulation, effects, cords, value
// balloon and the navigator pages), its input routing, the flow of parameter values into
// the panels, the tone rules, pages and view options.
#pragma once

#include <stdint.h>

#include "synth_fr_header.h"
#include "synth_fr_line.h"
#include "synth_fr_scroll.h"
#include "wem_frame.h"
#include "wem_screen.h"

struct ParamImage;
struct MidiQEntry;


// Frame kinds: the index of each frame in the screen's table.
enum SynthFrameKind : int {
    kFrBG = 0,
    kFrScrollV = 1,
    kFrScrollH = 2,
    kFrPatch = 3,
    kFrPatchW = 4,
    kFrMenuBu = 5,
    kFrMenu = 6,
    kFrToneCopy = 7,
    kFrBend = 8,
    kFrLeft = 9,
    kFrRight = 10,
    kFrLine = 11,
    kFrMod = 12,
    kFrTone1 = 13,       // headers 13 to 15
    kFrTonePanels = 16,  // LFO, OSC, filter, amplifier of tone 1, then tones 2 and 3
    kFrEffect = 28,
    kFrToneMini = 29,
    kFrBalloon = 30,
    kFrNavigator = 31,  // navigator pages 31 to 36, then the shade
    kFrNaviActSel = 35,
    kFrNaviShadow = 37,
    kSynthFrames = 38,
};
// Panel families of a tone row, added to kFrTonePanels + 4 * tone.
constexpr int kPanelLfo = 0, kPanelOsc = 1, kPanelFilter = 2, kPanelAmp = 3;

// screenFlags.
enum : uint32_t {
    kSynthTone1Folded = 0x1,  // before the effect page opened; 0x2, 0x4 for tones 2 and 3
    kSynthEffectPage = 0x10,
    kSynthBlink = 0x20,
    kSynthConnectAnswer = 0x40,
    kSynthNavigator = 0x100,
    kSynthActSelStale = 0x200,
    kSynthHideBalloon = 0x400,
};
// Base flags marking the record's x or y words as shifted by the scroll offsets.
enum : unsigned { kSynthShiftedX = 0x20, kSynthShiftedY = 0x40 };

// The screen's words of the live input record.
enum : int {
    kRecEditPage = 1,    // screen[1]: 0 tone page, 1 effect page
    kRecLfoPage = 4,     // screen[4]: 1 when the LFO panels show the modulation LFO
    kRecAlistOpen = 5,   // screen[5]: the action-list window is open
    kRecWaveButton = 6,  // screen[6]: the menu's wave-viewer button cell
};

class CwemUISynth : public CwemUI {
public:
    CwemUISynth();
    ~CwemUISynth() override;
    int open() override;
    void close() override;
    void onEvent(int id, int arg, int ch) override;
    void draw() override;
    void refreshAll() override;
    void onWidgetReleased(CwemUIObjBase* w) override;
    void onWidgetRedraw(CwemUIObjBase* w) override;
    void onWidgetCaptured(CwemUIObjBase* w) override;

    void setView(int option, int value);
    void setFramesMode(int mode);

    CwemFrame* frame(int kind) const {
        return kind >= 0 && kind < kSynthFrames ? frames[kind] : nullptr;
    }
    CwemFrTone* header(int tone) const { return static_cast<CwemFrTone*>(frames[kFrTone1 + tone]); }
    CwemFrScrollbar* scrollBar(int kind) const {
        return static_cast<CwemFrScrollbar*>(frames[kind]);
    }
    CwemFrLine* cords() const { return static_cast<CwemFrLine*>(frames[kFrLine]); }
    CwemFrToneMini* toneMini() const { return static_cast<CwemFrToneMini*>(frames[kFrToneMini]); }
    CwemFrame* panel(int tone, int family) const {
        return frames[kFrTonePanels + 4 * tone + family];
    }
    int& editPage() { return input.screen[kRecEditPage]; }
    int& lfoPage() { return input.screen[kRecLfoPage]; }
    void mark(int kind) {
        if (frames[kind]) frames[kind]->flags |= kFrameRedraw;
    }
    void show(int kind, bool visible) {
        if (!frames[kind]) return;
        if (visible)
            frames[kind]->flags &= ~kFrameHidden;
        else
            frames[kind]->flags |= kFrameHidden;
    }
    bool shown(int kind) const { return frames[kind] && !(frames[kind]->flags & kFrameHidden); }
    // Refresh: the frame's update and its redraw flag.
    void refresh(int kind) {
        if (!frames[kind]) return;
        frames[kind]->turnKnobsToCells();
        frames[kind]->update();
        frames[kind]->flags |= kFrameRedraw;
    }

    int routePending = 0;
    int relayoutPending = 0;
    int fullRedraw = 0;
    uint32_t screenFlags = 0;
    uint64_t blinkMark = 0;
    CwemFrame* frames[kSynthFrames] = {};
    ParamImage* paramImage = nullptr;
    int drawOrder[kSynthFrames] = {};
    int naviPage = kFrNavigator;
    // 1 while the modulation interlock holds tone 1's filter MODE and the MONO SW.
    int modForced = 0;
    CwemTexMng* texMng = nullptr;
    CwemSpriteMng* spriteMng = nullptr;
    CwemObjectMng* objMng = nullptr;
};

// The synthesizer window's screen while it exists; other screens set its pendingAction.
extern CwemUISynth* synthScreen;

CwemUI* synthScreenNew();
// The frame kind of the screen's current navigator page (31 to 36).
int synthNaviPage(const CwemUI* screen);
// One view option, and the frame mode, of the synthesizer window's screen.
void synthSetView(CwemUI* screen, int option, int value);
void synthSetFramesMode(CwemUI* screen, int mode);

// Commands of the screens: {id, argument, 0} onto commandQueue; id 0 pushes nothing.
void screenPushCommand(int id, int arg);

// Input and routing.
void synthRoutePress(CwemUISynth* s, InputState in);
void synthPlaceScrollBars(CwemUISynth* s);
void synthHideBalloon(CwemUISynth* s);
void synthBalloonAt(CwemUISynth* s, CwemUIObjBase* w);
void synthDropCaptures(CwemUISynth* s);
void synthMarkUnderBalloon(CwemUISynth* s);

// Parameter flow.
void synthQueueTick(CwemUISynth* s);
void synthApplyParam(int category, CwemUISynth* s, int id, int value);
void synthShowParamBalloon(int category, CwemUISynth* s, int id);
void synthNoteActionPage(CwemUISynth* s);
void synthWakeSection(CwemUISynth* s, CwemFrame* panel);
void synthResetToneSwitches(CwemUISynth* s);
// Writes a widget's cell, refreshes it and sends the change when the value moved.
void synthSetWidget(CwemUIObjBase* w, int value, int notify);

// Tones and pages.
void synthToneSwitch(CwemUIObjBase* w, CwemUISynth* s);
void synthLinkSelectedTones(CwemUISynth* s, CwemUIObjBase* w);
void synthRefreshMod(CwemUISynth* s, int fromModSw, int reapply);
void synthOscSolo(CwemUISynth* s, CwemUIObjBase* w);
void synthToggleToneFold(CwemUISynth* s, CwemFrTone* header);
void synthLayoutToneRow(CwemUISynth* s, CwemFrTone* header);
void synthLayoutCords(CwemUISynth* s);
void synthMarkToneRow(CwemUISynth* s, int kind);
void synthSetEditPage(CwemUISynth* s, int page);
void synthSetLfoPage(CwemUISynth* s, int page);
// The tone (0 to 2) of a tone header or tone panel kind, -1 for any other.
int synthToneOfKind(int kind);

// View options and widget commands.
void synthShowBend(CwemUISynth* s, int value);
void synthShowPatch(CwemUISynth* s, int value);
void synthShowPatchWrite(CwemUISynth* s, int value);
void synthShowToneCopy(CwemUISynth* s, int value);
void synthWidgetReleased(CwemUISynth* s, CwemUIObjBase* w);
void synthPatchWriteButton(CwemUISynth* s, CwemUIObjBase* w);
