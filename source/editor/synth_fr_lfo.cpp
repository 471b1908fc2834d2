/*
 * Lays out the LFO panel of a tone and lets one set of widgets serve two pages, the tone LFO and
 * the modulation LFO. A constant descriptor gives pictures, positions and one visibility mask per
 * page and mode. setLfoPage() rebinds the widgets and sets or clears kPanelModLfo, the bit by
 * which the other methods tell the pages apart. The plain and the tempo-synced rate knob share one
 * spot, and syncRateDisplay() shows one of them according to the tempo sync cell. It has to run
 * after a mask is applied, because the masks name only the plain knob.
 */
#include "param_model.h"
#include "synth_fr_tone.h"
#include "wem_slider.h"

namespace {

// These values are places in kLfoWidgets, so the enum and the rows of that table have to change
// together.
enum : int { kLfoRate, kLfoSyncRate, kLfoTempoSync, kLfoKeyTrigger, kLfoShape, kLfoFade };
const int kLfoCover = 6;  // drawn over the widgets on the modulation page

constexpr int16_t kLfoExtras[] = {286, 287, 288, 289, 292, 293, 291};
constexpr WemPoint kLfoExtraPos[] = {{0, 0},      {0, 0},     {0, 0}, {0, 0},
                                     {-47, -101}, {-3, -101}, {0, 0}};
// KEY TRIGGER and FADE TIME are the tone's on both pages.
constexpr ToneWidgetDef kLfoWidgets[] = {
    {kTwKnob, 0, {}, 291, 301, 40, -60, 0},
    {kTwKnob, 0, {}, 293, 303, 40, -60, 1, 36},
    {kTwButton, 4, {184, 185, 180, 181}, 292, 302, -52, -22, 0},
    {kTwButton, 4, {184, 185, 180, 181}, 295, 295, -52, -22, 0},
    {kTwRadio, 0, {}, 290, 300, -52, -60, 0},
    {kTwSlider, 0, {}, 294, 294, -54, 62, 0},
    {kTwSlider, 0, {}, 296, 304, -18, 62, 0},
    {kTwSlider, 0, {}, 297, 305, 16, 62, 0},
    {kTwSlider, 0, {}, 298, 306, 50, 62, 0},
    {kTwSlider, 0, {}, 299, 307, 50, 62, 0},
    {kTwButton, 4, {282, 283, 280, 281}, 550, 550, -35, -100, 0},
};

constexpr TonePanelDesc kLfoDesc = {
    .platePicture = 290,
    .plateX = -266,
    .extraPictures = kLfoExtras,
    .extraPositions = kLfoExtraPos,
    .extraCount = 7,
    .arrowIndex = 4,
    .widgets = kLfoWidgets,
    .widgetCount = 11,
    .foldFraction = 0.1910828f,
    .arrowUnfoldedY = -101,
    .commandBase = 33,
    .switchFlipV = 1,
    .sectionSwitch = 1,
    // Tone LFO normal and alternate, modulation LFO normal and alternate.
    .shown = {panelWidgetMask({0, 2, 4, 5, 6, 7, 8, 10}),
              panelWidgetMask({0, 3, 4, 5, 6, 7, 9, 10}), panelWidgetMask({0, 2, 4, 6, 7, 8}),
              panelWidgetMask({0, 2, 4, 6, 7, 9})},
};

constexpr const char* kSyncRates[20] = {"16",  "12",   "8",    "4",    "2",    "1",    "3/4",
                                        "2/3", "1/2",  "3/8",  "1/3",  "1/4",  "3/16", "1/6",
                                        "1/8", "3/32", "1/12", "1/16", "1/24", "1/32"};

}  // namespace

// Value 11 gives "1/4"; -1 or 20 gives an empty text instead of reading outside the table.
const char* lfoSyncRateText(int v) { return v >= 0 && v < 20 ? kSyncRates[v] : ""; }

const TonePanelDesc& CwemFrLFO::desc() const { return kLfoDesc; }

CwemSprite* CwemFrLFO::coverSprite() const {
    return (panelFlags & kPanelModLfo) ? extra(kLfoCover) : sprite;
}

void CwemFrLFO::foldExtra() {
    // The cover takes the plate's crop values, so the two stay cut alike while the panel folds.
    CwemSprite* cover = extra(kLfoCover);
    if (!cover || !sprite) return;
    cover->cornerMode = sprite->cornerMode;
    cover->cropX = sprite->cropX;
}

void CwemFrLFO::setMode(int mode) {
    const int mod = (panelFlags & kPanelModLfo) ? 2 : 0;
    const int alt = mode == 1 ? 1 : 0;
    if (alt)
        flags |= kFrameAltMode;
    else
        flags &= ~kFrameAltMode;
    // The masks lie in the order page * 2 + mode: the modulation page in alternate mode takes
    // entry 2 + 1 = 3.
    applyShown(desc().shown[mod + alt]);
    bodyIndex = mod + alt;
    syncRateDisplay();
}

void CwemFrLFO::setLfoPage(int modulation) {
    CwemUIObjBase* sw = switchWidget();
    CwemUIObjBase* fade = widget(kLfoFade);
    // Only 1 selects the modulation page; any other value selects the tone page.
    const int mod = modulation == 1 ? 1 : 0;
    bodyIndex = mod ? 2 : 0;
    arrowIndex = mod ? 5 : 4;
    if (sw && sw->sprite) {
        wemSpriteSetPos(sw->sprite, mod ? 52.0f : -35.0f, -101.0f);
        sw->sprite->visible = !mod;
    }
    if (fade && fade->sprite) fade->sprite->visible = !mod;
    bindAll(mod);
    if (mod) {
        if (sprite) sprite->tintR = sprite->tintG = sprite->tintB = sprite->tintA = 1.0f;
        // The page bit has to be right before update() below, which picks the sync cell and the
        // tint by it.
        panelFlags |= kPanelModLfo;
    } else {
        tintBySwitch();
        panelFlags &= ~kPanelModLfo;
    }
    update();
}

void CwemFrLFO::update() {
    for (int i = 0; i < widgetCount; ++i) widgets[i]->refresh();
    syncRateDisplay();
    if (panelFlags & kPanelModLfo) {
        // The modulation LFO has no switch of its own: its page is never dimmed.
        if (sprite) sprite->tintR = sprite->tintG = sprite->tintB = sprite->tintA = 1.0f;
    } else {
        tintBySwitch();
    }
}

void CwemFrLFO::syncRateDisplay() {
    const ParamImage* image = this->image();
    const int base = toneBase(tone);
    const int cell = (panelFlags & kPanelModLfo) ? toneCellOffset(302) : toneCellOffset(292);
    // Exactly 1 counts as synced; any other cell value brings back the plain rate knob.
    const int synced = image->cells[base + cell] == 1;
    if (CwemUIObjBase* rate = widget(kLfoRate))
        if (rate->sprite) rate->sprite->visible = !synced;
    if (CwemUIObjBase* syncRate = widget(kLfoSyncRate))
        if (syncRate->sprite) syncRate->sprite->visible = synced;
    showSyncRate();
}

void CwemFrLFO::showSyncRate() {
    const ParamImage* image = this->image();
    const int base = toneBase(tone);
    // A sync cell of either page lets the text through. The value comes from the bound widget, so
    // the text belongs to the page in view.
    if (image->cells[base + toneCellOffset(292)] != 1 &&
        image->cells[base + toneCellOffset(302)] != 1)
        return;
    auto* rate = static_cast<CwemUIVolume*>(widget(kLfoSyncRate));
    if (rate) panelEditText(rate->edit, lfoSyncRateText(rate->getValue()));
}
