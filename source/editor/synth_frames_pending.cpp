// The pending panel class of the synthesizer screen and the panel operations the screen
// calls, in their neutral form (see the header).
#include "synth_frames_pending.h"

#include "synth_screen.h"

#include "param_model.h"
#include "queues.h"
#include "wem_button.h"
#include "wem_slider.h"
#include "wem_widget.h"

namespace {

enum class At { TopLeft, Centre };

// Where each kind's plate lies: picture (-1: a sprite without picture of the given
// size), its top-left corner or centre, and its frame flags. Indexed by kind; the rows of
// the screen's own frames (background, scroll bars, cords, headers, tone strip) only keep
// the index and are not used.
struct PlateSpec {
    int picture;
    At at;
    float x, y;
    float w, h;  // the panel's size, which its plate picture is drawn to
    unsigned flags;
};

constexpr unsigned kRedraw = kFrameRedraw, kKeep = kFrameKeepBackground;
constexpr unsigned kHidden = kFrameHidden, kFixV = kFrameFixedV, kFixH = kFrameFixedH;
constexpr unsigned kNavi = kRedraw | kKeep | kFixV | kFixH;

constexpr PlateSpec kPlates[kSynthFrames] = {
    {171, At::TopLeft, 0, 834, 1011, 3, kRedraw},                               // background
    {0, At::Centre, 1006, 470, 10, 715, kHidden | kFixH | kFixV},               // vertical bar
    {0, At::Centre, 505, 832, 1001, 10, kHidden | kFixH | kFixV},               // horizontal bar
    {241, At::TopLeft, 300, 115, 262, 182, kRedraw | kHidden | kKeep | kFixV},  // patch
    {242, At::TopLeft, 300, 115, 262, 182, kRedraw | kHidden | kKeep | kFixV},  // patch-write
    {312, At::TopLeft, 0, 0, 1011, 37, kRedraw | kKeep | kFixV},                // menu bar
    {202, At::TopLeft, 0, 37, 1011, 75, kRedraw | kFixV},                       // menu
    {273, At::TopLeft, 72, 117, 220, 120, kRedraw | kHidden | kKeep | kFixV},   // tone copy
    {272, At::TopLeft, 72, 647, 200, 60, kRedraw | kHidden | kKeep},            // bend
    {243, At::TopLeft, 0, 112, 72, 722, kRedraw},                               // left
    {274, At::TopLeft, 949, 112, 62, 722, kRedraw},                             // right
    {-1, At::TopLeft, 72, 113, 939, 898, kRedraw | kKeep | kFrameNoPlate},      // cords
    {311, At::Centre, 120, 355, 80, 30, kRedraw | kKeep},                       // modulation
    {285, At::TopLeft, 72, 113, 877, 238, kRedraw},                             // tone headers
    {285, At::TopLeft, 72, 352, 877, 238, kRedraw},
    {285, At::TopLeft, 72, 591, 877, 238, kRedraw},
    {290, At::Centre, -266, 0, 157, 220, kRedraw | kKeep},  // tone 1 row
    {298, At::Centre, -68, 0, 225, 220, kRedraw | kKeep},
    {303, At::Centre, 158.5f, 0, 214, 220, kRedraw | kKeep},
    {307, At::Centre, 347.5f, 0, 150, 220, kRedraw | kKeep},
    {290, At::Centre, -266, 0, 157, 220, kRedraw | kKeep},  // tone 2 row
    {298, At::Centre, -68, 0, 225, 220, kRedraw | kKeep},
    {303, At::Centre, 158.5f, 0, 214, 220, kRedraw | kKeep},
    {307, At::Centre, 347.5f, 0, 150, 220, kRedraw | kKeep},
    {290, At::Centre, -266, 0, 157, 220, kRedraw | kKeep},  // tone 3 row
    {298, At::Centre, -68, 0, 225, 220, kRedraw | kKeep},
    {303, At::Centre, 158.5f, 0, 214, 220, kRedraw | kKeep},
    {307, At::Centre, 347.5f, 0, 150, 220, kRedraw | kKeep},
    {341, At::TopLeft, 178, 202, 700, 420, kRedraw | kKeep},  // effect
    {0, At::TopLeft, 72, 113, 80, 500, kRedraw | kHidden},    // tone strip
    {-1, At::Centre, 0, 0, 250, 250, kHidden | kKeep},        // balloon
    {43, At::Centre, 320, 240, 640, 480, kNavi},              // navigator pages
    {43, At::Centre, 320, 240, 640, 480, kNavi},
    {43, At::Centre, 320, 240, 640, 480, kNavi},
    {43, At::Centre, 320, 240, 640, 480, kNavi},
    {43, At::Centre, 320, 240, 640, 480, kNavi},
    {43, At::Centre, 320, 240, 640, 480, kNavi},
    {4, At::Centre, 325, 245, 640, 480, kNavi},  // shade
};

enum class Face { Button, Knob };

// Stand-in widgets on the cells the screen's rules read: parameter id, cell, face and
// position relative to the plate's centre.
struct WidgetSpec {
    int kind;  // frame kind, or -1 for each tone row's kinds (cell and id by tone)
    int family;
    int paramId;
    int cell;  // tone rows: the offset in the tone's cells, or a switch row + tone
    Face face;
    float x, y;
};

constexpr int kToneCell = 1 << 16;  // marks a tone-block offset

constexpr WidgetSpec kWidgets[] = {
    {kFrLeft, 0, 238, 2, Face::Knob, 0, -200},
    {kFrLeft, 0, 242, 6, Face::Button, 0, -120},
    {kFrRight, 0, 253, kCellEffectsSw, Face::Button, 0, -150},
    {kFrRight, 0, 237, 0, Face::Knob, 0, -60},
    {kFrMod, 0, 252, 10, Face::Button, -21, -12},
    {kFrBend, 0, 244, 9, Face::Button, 55, -20},
    {kFrBend, 0, 245, 8, Face::Button, -60, -20},
    {-1, kPanelLfo, 550, kCellLfoSw, Face::Button, -35, -101},
    {-1, kPanelLfo, 291, kToneCell | (kToneLfo + 1), Face::Knob, 0, -40},
    {-1, kPanelOsc, 559, kCellOscSolo, Face::Button, 40, -101},
    {-1, kPanelOsc, 263, kToneCell | kToneOsc, Face::Button, -20, -40},
    {-1, kPanelFilter, 553, kCellFilterSw, Face::Button, 0, -101},
    {-1, kPanelFilter, 272, kToneCell | kToneFilter, Face::Button, -30, -40},
    {-1, kPanelFilter, 273, kToneCell | (kToneFilter + 1), Face::Knob, 20, -40},
    {-1, kPanelAmp, 556, kCellAmpSw, Face::Button, 0, -101},
    {-1, kPanelAmp, 283, kToneCell | kToneAmp, Face::Knob, 0, -40},
};

int toneOf(int kind) { return synthToneOfKind(kind); }

bool specFits(const WidgetSpec& w, int kind, int* tone) {
    const int t = toneOf(kind);
    if (w.kind >= 0) {
        *tone = 0;
        return w.kind == kind;
    }
    if (kind < kFrTonePanels || kind >= kFrEffect) return false;
    *tone = t;
    return (kind - kFrTonePanels) % 4 == w.family;
}

int32_t* cellFor(ParamImage* image, const WidgetSpec& w, int tone) {
    if (!image) return nullptr;
    int index;
    if (w.cell & kToneCell)
        index = toneBase(tone) + (w.cell & 0xFFFF);
    else if (w.kind < 0 && w.paramId >= 550)
        index = w.cell + tone;
    else
        index = w.cell;
    return index >= 0 && index < kParamCells ? &image->cells[index] : nullptr;
}

int idFor(const WidgetSpec& w, int tone) {
    if (w.paramId >= 550) return w.paramId + tone;
    return w.paramId;
}

bool isPopup(int kind) {
    return kind == kFrPatch || kind == kFrPatchW || kind == kFrToneCopy || kind == kFrBend ||
           kind == kFrMod;
}

// The section switch of a tone panel, null for the oscillator panel and other frames.
CwemUIObjBase* switchOf(CwemFrame* panel) {
    if (!panel) return nullptr;
    const int t = toneOf(panel->kind);
    if (t < 0 || panel->kind < kFrTonePanels) return nullptr;
    switch ((panel->kind - kFrTonePanels) % 4) {
    case kPanelLfo: return panel->findObjByParam(550 + t);
    case kPanelFilter: return panel->findObjByParam(553 + t);
    case kPanelAmp: return panel->findObjByParam(556 + t);
    default: return nullptr;
    }
}

}  // namespace

CwemFrame* synthNewFrame(int kind) { return new CwemFrPendingPanel(kind); }

CwemFrPendingPanel* synthPending(CwemFrame* f) { return static_cast<CwemFrPendingPanel*>(f); }

CwemFrPendingPanel::~CwemFrPendingPanel() {}

void CwemFrPendingPanel::build() {
    if (madeFor < 0 || madeFor >= kSynthFrames) return;
    const PlateSpec& p = kPlates[madeFor];
    if (!sprite) {
        const int at = wemSpriteAlloc(p.picture >= 0 ? wemTexture(p.picture) : nullptr);
        if (at < 0) return;
        sprite = &wemCurSpriteMng->pool[at];
        sprite->visible = 1;
        if (p.w > 0) {
            sprite->width = p.w;
            sprite->height = p.h;
        }
        if (p.at == At::TopLeft)
            wemSpriteSetTopLeft(sprite, p.x, p.y);
        else
            wemSpriteSetPos(sprite, p.x, p.y);
    }
    if (!widgets) {
        ParamImage* image = screenInput ? screenInput->image : nullptr;
        for (const WidgetSpec& spec : kWidgets) {
            int tone = 0;
            if (!specFits(spec, madeFor, &tone)) continue;
            CwemUIObjBase* w;
            if (spec.face == Face::Knob)
                w = new CwemUIVolume();
            else
                w = new CwemUIButton();
            w->createDefault();
            w->setParamId(idFor(spec, tone));
            w->bindCell(cellFor(image, spec, tone));
            if (w->sprite) {
                w->sprite->parent = sprite;
                wemSpriteSetPos(w->sprite, spec.x, spec.y);
            }
            addWidget(w);
        }
    }
    flags |= p.flags;
    update();
}

void CwemFrPendingPanel::update() {
    for (int i = 0; i < widgetCount; ++i) widgets[i]->refresh();
    if (CwemUIObjBase* sw = switchOf(this)) {
        const bool modLfo = (stateFlags & 0x20) && (madeFor - kFrTonePanels) % 4 == kPanelLfo;
        const bool off = !modLfo && sw->readCell(1) == 0;
        stateFlags = off ? (stateFlags | 0x40) : (stateFlags & ~0x40u);
        if (sprite) sprite->tintR = sprite->tintG = sprite->tintB = off ? 0.5f : 1.0f;
    }
}

int CwemFrPendingPanel::handleInput(InputState in) {
    int used = 0;
    const bool folded = (stateFlags & 0x10) && madeFor >= kFrTonePanels && madeFor < kFrEffect;
    if (!folded)
        for (int i = 0; i < widgetCount; ++i)
            if (widgets[i]->handleInput(in) == 1) used = 1;
    const bool onPlate = sprite && wemSpriteHitTest(sprite, in.rec.x, in.rec.y);
    // A double click on the left end of a panel asks for its fold.
    if (in.id == kEvLeftButton && in.arg == kArgDoubleClick && onPlate &&
        madeFor >= kFrTonePanels && madeFor < kFrEffect) {
        const WemRect r = getRect();
        if (in.rec.x < r.left + 20) {
            stateFlags |= 0x1;
            used = 1;
        }
    }
    if (isPopup(madeFor) && onPlate && wemIsPress(in, kEvLeftButton)) used = 1;
    return used;
}

void CwemFrPendingPanel::drawChildren() {
    if (!wemSpriteVisible(sprite)) return;
    const bool folded = (stateFlags & 0x10) && madeFor >= kFrTonePanels && madeFor < kFrEffect;
    if (!folded)
        for (int i = 0; i < widgetCount; ++i) widgets[i]->draw();
}

// Tone panels.
unsigned& panelFlags(CwemFrame* p) { return synthPending(p)->stateFlags; }
void panelToggleFold(CwemFrame* p) {
    unsigned& f = panelFlags(p);
    f = (f ^ 0x10) & ~0x1u;
    if (p->sprite) {
        p->sprite->cornerMode = (f & 0x10) ? 1 : 0;
        p->sprite->cropX = (f & 0x10) ? 30.0f / p->sprite->width : 1.0f;
    }
    p->flags |= kFrameRedraw;
}
void panelSetSwitch(CwemFrame* p, int notify, int value) {
    if (CwemUIObjBase* sw = switchOf(p)) synthSetWidget(sw, value, notify);
    p->update();
    p->flags |= kFrameRedraw;
}
void oscClearSolo(CwemFrame* osc) {
    const int t = toneOf(osc->kind);
    if (CwemUIObjBase* solo = osc->findObjByParam(559 + t)) {
        solo->writeCell(0);
        solo->refresh();
    }
    osc->flags |= kFrameRedraw;
}
void lfoSetLfoPage(CwemFrame* lfo, int page) {
    unsigned& f = panelFlags(lfo);
    f = page == 1 ? (f | 0x20) : (f & ~0x20u);
    lfo->update();
}
void lfoSyncRateDisplay(CwemFrame*) {}
void lfoShowSyncRate(CwemFrame*) {}
void oscSyncAltBody(CwemFrame*) {}
void filterShowKeyFollow(CwemFrame*) {}
void panelShowVelocitySens(CwemFrame*) {}
void filterSetFilterModeValue(CwemFrame* filter, int) { filter->update(); }
void oscSetWaveStyle(CwemFrame* osc, int style) {
    if (auto* wave = dynamic_cast<CwemUIRadio*>(osc->findObjByParam(263))) {
        wave->style = style;
        wave->refresh();
    }
}

// Left and right panels.
void leftSetBendButton(CwemFrame* l, int v) { synthPending(l)->bendButton = v; }
void leftSetToneCopyButton(CwemFrame* l, int v) { synthPending(l)->toneCopyButton = v; }
void leftSetLfoPageButton(CwemFrame* l, int page) { synthPending(l)->lfoPageButton = page; }
void leftSetMonoSwitch(CwemFrame* l, int) { l->update(); }
unsigned& rightFlags(CwemFrame* r) { return synthPending(r)->stateFlags; }

// Menu.
MenuWords menuWords(CwemFrame* menu) {
    CwemFrPendingPanel* m = synthPending(menu);
    return {&m->patchOpen,  &m->writeOpen,   m->bankWords,
            &m->letterMode, &m->patchLetter, &m->patchNumber};
}
CwemUIObjBase* menuWidget(CwemFrame* menu, int index) {
    return index >= 0 && index < menu->widgetCount ? menu->widgets[index] : nullptr;
}
void menuSetPageButtons(CwemFrame* menu, int page) { synthPending(menu)->pageShown = page; }
void menuStartConnectionCheck(CwemFrame* menu) {
    ++synthPending(menu)->connectChecks;
    screenPushCommand(17, 0);
}
void menuFinishConnectionCheck(CwemFrame* menu) { synthPending(menu)->connectChecks = 0; }
void menuSetBlinkLook(CwemFrame* menu, int phase) {
    synthPending(menu)->blinkPhase = phase;
    menu->flags |= kFrameRedraw;
}
void menuSyncPatchFromProgram(CwemFrame* menu, int program) {
    // A program number outside the instrument's 64 slots keeps the selection.
    if (program >= 0 && program < 64) synthPending(menu)->patchNumber = program % 8;
}
void menuSyncBankFromLsb(CwemFrame*) {}
void menuShowPatchDisplay(CwemFrame*, int) {}
void menuSetUsbConnect(CwemFrame* menu, int v) { synthPending(menu)->usbConnect = v; }
void menuSelectPatchButton(CwemFrame* menu, int button) {
    if (button >= 0 && button < 8) synthPending(menu)->patchNumber = button;
}
void menuSendPatchCommand(CwemFrame* menu) {
    screenPushCommand(48 + synthPending(menu)->patchNumber, 1);
}

// Patch pop-ups.
void patchSelectSlot(CwemFrame* p, int slot) {
    if (slot >= 0 && slot < 64) synthPending(p)->litSlot = slot;
}
void patchWSetConnectState(CwemFrame* p, int state) { synthPending(p)->connectState = state; }
void patchWSendWrite(CwemFrame* p) { ++synthPending(p)->writesSent; }
void patchWCheckUsb(CwemFrame* p) {
    synthPending(p)->usbMemory = 1;
    synthPending(p)->userMemory = 0;
}
int& patchWUserMemory(CwemFrame* p) { return synthPending(p)->userMemory; }
int& patchWUsbMemory(CwemFrame* p) { return synthPending(p)->usbMemory; }
int patchWFirstLitSlot(CwemFrame* p) { return synthPending(p)->litSlot; }

// Tone copy.
unsigned& toneCopyPopFlags(CwemFrame* p) { return synthPending(p)->stateFlags; }
void toneCopyPushCommand(CwemFrame* p) {
    static constexpr int kCommand[3][3] = {{0, 240, 241}, {242, 0, 243}, {244, 245, 0}};
    const CwemFrPendingPanel* c = synthPending(p);
    if (c->toneCopyFrom >= 0 && c->toneCopyFrom < 3 && c->toneCopyTo >= 0 && c->toneCopyTo < 3)
        screenPushCommand(kCommand[c->toneCopyFrom][c->toneCopyTo], 1);
}

// Effect panel.
CwemUIObjBase* effectFindWidget(CwemFrame* e, int, int id) { return e->findObjByParam(id); }
void effectSections(CwemFrame*) {}
void effectTempoSync(CwemFrame*) {}
void effectTexts(CwemFrame* e) { e->flags |= kFrameRedraw; }

// Balloon.
CwemUIObjBase*& balloonTarget(CwemFrame* b) { return synthPending(b)->balloonTarget; }
void balloonSetWide(CwemFrame* b, int wide) { synthPending(b)->balloonWide = wide; }
void balloonShowFor(CwemFrame* b, CwemUIObjBase* w, const WemInputRecord&) {
    balloonTarget(b) = w;
    b->flags = (b->flags & ~kFrameHidden) | kFrameRedraw;
    if (b->sprite && w && w->sprite) {
        const WemPoint a = wemSpriteAbsPos(w->sprite);
        wemSpriteSetPos(b->sprite, a.x, a.y);
    }
}

// Navigator.
void naviPatSelReadSelection(CwemFrame* p) { p->update(); }
void naviPatSelTakeAnswer(CwemFrame* p) { p->update(); }
void naviActSelMarkStale(CwemFrame* p) { synthPending(p)->namesStale = 1; }
void synthNaviWidgetReleased(CwemUISynth*, CwemUIObjBase*) {}
