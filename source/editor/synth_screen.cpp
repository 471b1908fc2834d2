// The synthesizer screen's structure: its frames, open, drawing and close.
#include "synth_screen.h"

#include "synth_fr_bg.h"
#include "synth_panels.h"
#include "user_settings.h"

#include "os_draw.h"
#include "link_manager.h"
#include "param_model.h"
#include "queues.h"
#include "wem_widget.h"

CwemUISynth* synthScreen = nullptr;

namespace {

const int kTextures = 512;
const int kSprites = 1024;
const int kLastPicture = 352;

// Pictures bound once into the display list so that the renderer holds them early.
constexpr int kEarlyBinds[] = {1, 2, 3, 172, 174, 186, 146, 149, 152, 155};

// The order in which open creates the frames.
constexpr int kCreateOrder[kSynthFrames] = {
    kFrBG,      kFrMenu, kFrLeft,  kFrRight,  13,          14,          15,         16,
    17,         18,      19,       20,        21,          22,          23,         24,
    25,         26,      27,       kFrMod,    kFrEffect,   kFrLine,     kFrBalloon, kFrScrollV,
    kFrScrollH, kFrBend, kFrPatch, kFrPatchW, kFrToneCopy, kFrToneMini, kFrMenuBu,  31,
    32,         33,      34,       35,        36,          37};

// First drawn first: the side panels under everything, the navigator above all but the
// scroll bars, the balloon above every panel.
constexpr int kDrawOrder[kSynthFrames] = {9,  10, 0,  13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
                                          23, 24, 25, 26, 27, 12, 11, 28, 6,  8,  3,  4,  29,
                                          7,  5,  30, 37, 31, 32, 33, 34, 35, 36, 1,  2};

// The background, scroll bars, tone headers, tone strip and cords are the screen's own; every
// other panel comes from the panels' factory.
CwemFrame* newFrame(int kind) {
    if (kind == kFrBG) return new CwemFrBG();
    if (kind == kFrScrollV || kind == kFrScrollH) return new CwemFrScrollbar();
    if (kind >= kFrTone1 && kind < kFrTone1 + 3) return new CwemFrTone();
    if (kind == kFrToneMini) return new CwemFrToneMini();
    if (kind == kFrLine) return new CwemFrLine();
    return synthNewFrame(kind);
}

}  // namespace

int synthToneOfKind(int kind) {
    if (kind >= kFrTone1 && kind < kFrTone1 + 3) return kind - kFrTone1;
    if (kind >= kFrTonePanels && kind < kFrEffect) return (kind - kFrTonePanels) / 4;
    return -1;
}

void screenPushCommand(int id, int arg) {
    if (id == 0 || !commandQueue) return;
    wemQuePush(commandQueue, id, arg, 0);
}

CwemUISynth::CwemUISynth() {
    width = kDesignWidth;
    height = kDesignHeight;
    pendingAction = -1;
    naviPage = kFrNavigator;
    wemCurTexMng = nullptr;
    wemCurSpriteMng = nullptr;
    wemCurObjMng = nullptr;
}

CwemUISynth::~CwemUISynth() {
    close();
    if (synthScreen == this) synthScreen = nullptr;
}

int CwemUISynth::open() {
    wemPoolsOpen({texMng, spriteMng, objMng}, this, kTextures, kSprites);
    WemCurrentScope scope(texMng, spriteMng, objMng);
    if (!wemTexLoadPack(kLastPicture)) return 0;
    for (int picture : kEarlyBinds) {
        if (picture >= texMng->loadedCount) continue;
        osGDIBindTexture(texMng->pool[picture].texture);
        osGDIBindTexture(nullptr);
    }
    paramImage = &paramImageCurrent;
    input.image = paramImage;

    for (int kind : kCreateOrder) frames[kind] = newFrame(kind);
    if (CwemFrRight* r = synthRight(this)) r->rightFlags = 0;
    if (CwemFrBalloon* b = synthBalloon(this)) b->balloonTarget = nullptr;
    if (frames[kFrScrollH]) scrollBar(kFrScrollH)->orientation = 1;
    for (int kind = kFrNavigator; kind <= kFrNaviShadow; ++kind)
        if (frames[kind]) frames[kind]->flags |= kFrameHidden;
    for (int kind = 0; kind < kSynthFrames; ++kind) {
        CwemFrame* f = frames[kind];
        if (!f) continue;
        f->kind = kind;
        f->screenInput = &input;
        f->build();
    }
    // Each tone's panels hang under its header, so that moving the header moves the row.
    for (int tone = 0; tone < 3; ++tone) {
        CwemFrame* h = header(tone);
        for (int family = 0; family < 4; ++family) {
            CwemFrame* p = panel(tone, family);
            if (p && p->sprite && h) p->sprite->parent = h->sprite;
        }
    }
    // The edit page decides which of the tone rows and the effect page is shown.
    show(kFrEffect, editPage() == 1);
    show(kFrToneMini, editPage() == 1);
    built = 1;
    relayoutPending = 1;
    routePending = 1;
    refreshAll();
    setFramesMode(0);
    synthLayoutCords(this);
    if (!waveViewerInstalled() && frames[kFrMenu]) {
        CwemUIObjBase* wave = frames[kFrMenu]->widgetCount > kMenuWaveViewer
                                  ? frames[kFrMenu]->widgets[kMenuWaveViewer]
                                  : nullptr;
        if (wave && wave->sprite) wave->sprite->visible = 0;
    }
    if (userSettings.navigatorAtStart == 1) screenFlags |= kSynthNavigator;
    for (int i = 0; i < kSynthFrames; ++i) drawOrder[i] = kDrawOrder[i];
    return 1;
}

void CwemUISynth::close() {
    {
        WemCurrentScope scope(texMng, spriteMng, objMng);
        if (objMng) wemObjClear();
        for (CwemFrame*& f : frames) {
            delete f;
            f = nullptr;
        }
    }
    wemPoolsRelease({texMng, spriteMng, objMng});
    built = 0;
}

void CwemUISynth::draw() {
    if (!drawPending) return;
    WemCurrentScope scope(texMng, spriteMng, objMng);
    wemSetDrawState();
    if (fullRedraw) {
        setViewport();
        fullRedraw = 0;
    }
    if (!built) return;
    for (int kind : drawOrder)
        if (kind >= 0 && kind < kSynthFrames && frames[kind]) frames[kind]->draw();
}

void CwemUISynth::refreshAll() {
    WemCurrentScope scope(texMng, spriteMng, objMng);
    for (CwemFrame* f : frames)
        if (f) {
            f->turnKnobsToCells();
            f->update();
        }
    synthRefreshMod(this, 0, 1);
}

CwemUI* synthScreenNew() {
    CwemUISynth* s = new CwemUISynth();
    synthScreen = s;
    return s;
}

int synthNaviPage(const CwemUI* screen) {
    const auto* s = dynamic_cast<const CwemUISynth*>(screen);
    return s ? s->naviPage : kFrNavigator;
}

// Nothing for a screen that is not the synthesizer's.
void synthSetView(CwemUI* screen, int option, int value) {
    if (auto* s = dynamic_cast<CwemUISynth*>(screen)) s->setView(option, value);
}

void synthSetFramesMode(CwemUI* screen, int mode) {
    if (auto* s = dynamic_cast<CwemUISynth*>(screen)) s->setFramesMode(mode);
}
