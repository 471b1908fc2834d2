// The pending navigator pages of the synthesizer screen and their operations in neutral form
// (see the header).
#include "synth_frames_pending.h"

#include "synth_screen.h"

namespace {

// Where each page's plate lies, centred, and its picture; the shade lies a little lower.
struct PlateSpec {
    int picture;
    float x, y;
};

constexpr unsigned kNaviFlags = kFrameRedraw | kFrameKeepBackground | kFrameFixedV | kFrameFixedH;
constexpr int kNaviKinds = kFrNaviShadow - kFrNavigator + 1;
constexpr PlateSpec kPlates[kNaviKinds] = {
    {43, 320, 240}, {43, 320, 240}, {43, 320, 240}, {43, 320, 240},
    {43, 320, 240}, {43, 320, 240}, {4, 325, 245},
};
const float kPageWidth = 640, kPageHeight = 480;

}  // namespace

CwemFrPendingPanel::~CwemFrPendingPanel() {}

void CwemFrPendingPanel::build() {
    if (madeFor < kFrNavigator || madeFor > kFrNaviShadow) return;
    const PlateSpec& p = kPlates[madeFor - kFrNavigator];
    if (!sprite) {
        const int at = wemSpriteAlloc(wemTexture(p.picture));
        if (at < 0) return;
        sprite = &wemCurSpriteMng->pool[at];
        sprite->visible = 1;
        sprite->width = kPageWidth;
        sprite->height = kPageHeight;
        wemSpriteSetPos(sprite, p.x, p.y);
    }
    flags |= kNaviFlags;
}

void naviPatSelReadSelection(CwemFrame* p) { p->update(); }
void naviPatSelTakeAnswer(CwemFrame* p) { p->update(); }
void naviActSelMarkStale(CwemFrame* p) {
    if (auto* page = dynamic_cast<CwemFrPendingPanel*>(p)) page->namesStale = 1;
}
void synthNaviWidgetReleased(CwemUISynth*, CwemUIObjBase*) {}
