/*
 * Runs the tone panels from constant tables of pictures, widgets and positions. build() works out
 * the tone from the frame's kind, makes the widgets and extra sprites once, then binds the widgets
 * to cells of the parameter image. From then on update() refreshes the widgets, tints the plate by
 * the section switch and lets updateExtra() write the special texts. setMode() and toggleFold()
 * choose what is visible, and input and drawing follow that choice. The order of a widget table
 * matters, as the masks, updateExtra() and switchWidget() find widgets by index.
 */
#include "synth_fr_tone.h"

#include "app_state.h"
#include "mem.h"
#include "param_model.h"
#include "wem_button.h"
#include "wem_edit.h"
#include "wem_slider.h"

#include <stdio.h>

namespace {

// Widgets shown in both sets of a panel of n widgets, but the listed ones.
constexpr uint32_t allBut(int n, std::initializer_list<int> ws) {
    // allBut(11, {2}) is 0x7FF without bit 2, so 0x7FB: widgets 0 to 10 except 2. The shift needs
    // n below 32.
    return ((1u << n) - 1) & ~panelWidgetMask(ws);
}

// The switch keeps one id on both pages, so it is given as param and modParam alike.
constexpr ToneWidgetDef switchAt(int firstId, float x, float y) {
    return {kTwButton, 4, {282, 283, 280, 281}, (int16_t)firstId, (int16_t)firstId, x, y, 0};
}

// --- Oscillator ----------------------------------------------------------------------------

constexpr int16_t kOscExtras[] = {300, 301, 302, 299};
// The body pictures come first and the arrow last, at the index given by arrowIndex. This panel
// has three bodies: 0 for the normal set, 1 and 2 for the alternate one.
constexpr WemPoint kOscExtraPos[] = {{0, 0}, {0, 0}, {0, 0}, {-77, -102}};
// Entries 1 and 2 share the place (74, -60), and the two masks in shown see to it that only one of
// them is visible. Entries 3 and 4 are read by updateExtra(), and the last entry has to be the
// switch, because switchWidget() takes the last widget.
constexpr ToneWidgetDef kOscWidgets[] = {
    {kTwKnob, 0, {}, 265, 265, 5, -60, 0},
    {kTwKnob, 0, {}, 266, 266, 74, -60, 0},
    {kTwKnob, 0, {}, 289, 289, 74, -60, 1},
    {kTwButton, 2, {184, 185}, 264, 264, -86, -22, 0},
    {kTwRadio, 0, {}, 263, 263, -86, -60, 0},
    {kTwSlider, 0, {}, 267, 267, -87, 62, 0},
    {kTwSlider, 0, {}, 268, 268, -51, 62, 0},
    {kTwSlider, 0, {}, 269, 269, 5, 62, 0},
    {kTwSlider, 0, {}, 270, 270, 39, 62, 0},
    {kTwSlider, 0, {}, 271, 271, 83, 62, 0},
    {kTwButton, 4, {296, 297, 294, 295}, 559, 559, -65, -101, 0},
};
// foldFraction is kFoldWidth over the plate's width, here 30 / 225. The commands run from
// commandBase for tone 0 to commandBase + 2, so 39 to 41.
constexpr TonePanelDesc kOscDesc = {
    .platePicture = 298,
    .plateX = -68,
    .extraPictures = kOscExtras,
    .extraPositions = kOscExtraPos,
    .extraCount = 4,
    .arrowIndex = 3,
    .widgets = kOscWidgets,
    .widgetCount = 11,
    .foldFraction = 0.13333334f,
    .arrowUnfoldedY = -102,
    .commandBase = 39,
    .switchFlipV = 0,
    .sectionSwitch = 0,
    .shown = {allBut(11, {2}), allBut(11, {1}), 0, 0},
};

// --- Filter --------------------------------------------------------------------------------

constexpr int16_t kFilterExtras[] = {305, 306, 304};
constexpr WemPoint kFilterExtraPos[] = {{0, 0}, {0, 0}, {-65, -102}};
// Entries 0 and 1 share a place and alternate. Entry 2 is the key follow knob, whose value field
// goes to (0, 30), and entry 5 is the one setFilterModeValue() writes; moving a row means changing
// those indexes too.
constexpr ToneWidgetDef kFilterWidgets[] = {
    {kTwKnob, 0, {}, 274, 274, 0, -60, 0},
    {kTwKnob, 0, {}, 276, 276, 0, -60, 1},
    {kTwKnob, 1, {144}, 275, 275, 40, -36, 1, 30},
    {kTwKnob, 0, {}, 277, 277, 79, -60, 0},
    {kTwButton, 4, {184, 185, 180, 181}, 273, 273, -80, -22, 0},
    {kTwRadio, 0, {}, 272, 272, -80, -60, 0},
    {kTwSlider, 0, {}, 278, 278, -82, 62, 0},
    {kTwSlider, 0, {}, 279, 279, -48, 62, 0},
    {kTwSlider, 0, {}, 280, 280, -15, 62, 0},
    {kTwSlider, 0, {}, 281, 281, 18, 62, 0},
    {kTwSlider, 0, {}, 282, 282, 81, 62, 0},
    switchAt(553, -43, -101),
};
constexpr TonePanelDesc kFilterDesc = {
    .platePicture = 303,
    .plateX = 158.5f,
    .extraPictures = kFilterExtras,
    .extraPositions = kFilterExtraPos,
    .extraCount = 3,
    .arrowIndex = 2,
    .widgets = kFilterWidgets,
    .widgetCount = 12,
    .foldFraction = 0.14018692f,
    .arrowUnfoldedY = -102,
    .commandBase = 42,
    .switchFlipV = 1,
    .sectionSwitch = 1,
    .shown = {allBut(12, {1}), allBut(12, {0}), 0, 0},
};

// --- Amplifier -----------------------------------------------------------------------------

constexpr int16_t kAmpExtras[] = {309, 310, 308};
constexpr WemPoint kAmpExtraPos[] = {{0, 0}, {0, 0}, {-40, -102}};
constexpr ToneWidgetDef kAmpWidgets[] = {
    {kTwKnob, 0, {}, 283, 283, 0, -60, 0},
    {kTwKnob, 0, {}, 284, 284, 0, -60, 1},
    {kTwSlider, 0, {}, 285, 285, -51, 62, 0},
    {kTwSlider, 0, {}, 286, 286, -16, 62, 0},
    {kTwSlider, 0, {}, 287, 287, 17, 62, 0},
    {kTwSlider, 0, {}, 288, 288, 50, 62, 0},
    switchAt(556, -27, -101),
};
constexpr TonePanelDesc kAmpDesc = {
    .platePicture = 307,
    .plateX = 347.5f,
    .extraPictures = kAmpExtras,
    .extraPositions = kAmpExtraPos,
    .extraCount = 3,
    .arrowIndex = 2,
    .widgets = kAmpWidgets,
    .widgetCount = 7,
    .foldFraction = 0.2f,
    .arrowUnfoldedY = -102,
    .commandBase = 45,
    .switchFlipV = 1,
    .sectionSwitch = 1,
    .shown = {allBut(7, {1}), allBut(7, {0}), 0, 0},
};

// Editor switch ids: the first of each three, and the cell of its tone 1.
struct SwitchCell {
    int firstId, cell;
};
// The cell of a switch lies as far from cell as its id lies from firstId: id 557 is 556 + 1, so it
// uses kCellAmpSw + 1.
constexpr SwitchCell kSwitchCells[] = {
    {550, kCellLfoSw}, {553, kCellFilterSw}, {556, kCellAmpSw}, {559, kCellOscSolo}};

const WemColor kBright = {1, 1, 1, 1};
const WemColor kDim = {0.5f, 0.5f, 0.5f, 1};


// Only knobs and sliders are cast to CwemUIDragObj; buttons and radios give null, which callers
// have to expect.
CwemUIEdit* editOf(CwemUIObjBase* w) {
    if (!w) return nullptr;
    if (w->kind == kWidgetKnob || w->kind == kWidgetSlider)
        return static_cast<CwemUIDragObj*>(w)->edit;
    return nullptr;
}

}  // namespace

// Going through "%s" keeps a percent sign in the text from being read as a format, and a text too
// long for the field is cut.
void panelEditText(CwemUIEdit* edit, const char* text) {
    if (edit && text) snprintf(edit->text, sizeof edit->text, "%s", text);
}

// The kind is checked before the cast, so a null pointer or another widget is simply left alone.
// 23 gives "+23", while 0 and -5 stay "0" and "-5".
void panelShowSigned(CwemUIObjBase* knob) {
    if (!knob || knob->kind != kWidgetKnob) return;
    auto* k = static_cast<CwemUIVolume*>(knob);
    const int v = k->displayValue();
    char buf[kEditTextSize];
    snprintf(buf, sizeof buf, v > 0 ? "+%d" : "%d", v);
    panelEditText(k->edit, buf);
}

// --- The shared pattern --------------------------------------------------------------------

void CwemFrToneSection::init() {
    // tone must return to 0 here, since build() assigns it only for kinds 20 to 27.
    panelFlags = 0;
    bodyIndex = 0;
    arrowIndex = 0;
    tone = 0;
}

// Null before build() has made the array, for an index out of range, and for a picture that could
// not be created, so each use tests the result.
CwemSprite* CwemFrToneSection::extra(int i) const {
    if (!buffer || i < 0 || i >= desc().extraCount) return nullptr;
    return static_cast<CwemSprite* const*>(buffer)[i];
}

ParamImage* CwemFrToneSection::image() const {
    return screenInput && screenInput->image ? screenInput->image : &paramImageCurrent;
}

// Switch ids are looked up first because their cells lie outside the tone's block and the id
// already carries the tone: 554 is kCellFilterSw + 1. Other ids are the same for each tone, and
// toneBase(tone) picks the block. An id without an offset gives null.
int32_t* CwemFrToneSection::cellFor(int id) const {
    ParamImage* image = this->image();
    for (const SwitchCell& s : kSwitchCells)
        if (id >= s.firstId && id < s.firstId + 3) return &image->cells[s.cell + (id - s.firstId)];
    const int off = toneCellOffset(id);
    if (off < 0) return nullptr;
    return &image->cells[toneBase(tone) + off];
}

// Only the switch ids 550 to 561, four groups of three, are shifted by the tone. On tone 2 the
// filter's 553 becomes 555, while 274 stays 274.
int CwemFrToneSection::idFor(const ToneWidgetDef& s, int modPage) const {
    const int id = modPage ? s.modParam : s.param;
    return id >= 550 && id <= 561 ? id + tone : id;
}

// Widget i belongs to table row i, hence the double bound. The id and the cell change together, so
// a widget never reports one parameter while it edits another.
void CwemFrToneSection::bindAll(int modPage) {
    const TonePanelDesc& d = desc();
    for (int i = 0; i < widgetCount && i < d.widgetCount; ++i) {
        const int id = idFor(d.widgets[i], modPage);
        widgets[i]->setParamId(id);
        widgets[i]->bindCell(cellFor(id));
    }
}

void CwemFrToneSection::build() {
    const TonePanelDesc& d = desc();
    if (!sprite) sprite = wemSpriteNew(d.platePicture);
    if (!sprite) return;
    wemSpriteSetPos(sprite, d.plateX, 0);
    // Each tone has a block of four kinds, and 16 to 19 leave tone at 0. This has to precede the
    // widgets, whose switch id and command are worked out from tone.
    if (kind >= 20 && kind <= 23) tone = 1;
    if (kind >= 24 && kind <= 27) tone = 2;
    if (widgetCount == 0) {
        for (int i = 0; i < d.widgetCount; ++i) {
            const ToneWidgetDef& s = d.widgets[i];
            CwemUIObjBase* w = nullptr;
            switch (s.cls) {
            case kTwKnob: w = new CwemUIVolume(); break;
            case kTwSlider: w = new CwemUISlider(); break;
            case kTwButton: w = new CwemUIButton(); break;
            default: w = new CwemUIRadio(); break;
            }
            if (s.pictureCount) {
                int pics[4];
                for (int k = 0; k < s.pictureCount; ++k) pics[k] = s.pictures[k];
                w->createFromTextures(pics, s.pictureCount);
            } else {
                w->createDefault();
            }
            w->setParamId(idFor(s, 0));
            if (w->sprite) {
                w->sprite->parent = sprite;
                wemWidgetSetPos(w, s.x, s.y);
            }
            addWidget(w);
            CwemUIEdit* e = editOf(w);
            if (e && s.noTyping) e->editable = 0;
            // An editY of 0 leaves the field as the widget made it. The filter's widget 2 has 30,
            // so its field is moved to (0, 30) and shrunk to 30 by 12.
            if (e && e->sprite && s.editY != 0) {
                wemSpriteSetPos(e->sprite, 0, s.editY);
                e->sprite->width = 30;
                e->sprite->height = 12;
            }
        }
        // Marked this way, a click on the switch pushes a command instead of a parameter change.
        // The filter's switch on tone 1 gets 42 + 1 = 43.
        if (CwemUIObjBase* sw = switchWidget()) {
            sw->flags |= kWidgetCommand;
            sw->commandId = d.commandBase + tone;
            if (sw->sprite) sw->sprite->flipV = d.switchFlipV;
        }
    }
    // The array is zeroed, so a picture that fails leaves a null entry that extra() returns and
    // drawing skips. A later build finds buffer set and keeps the sprites.
    if (!buffer) {
        auto** ex = static_cast<CwemSprite**>(
            memCalloc(sizeof(CwemSprite*) * (size_t)d.extraCount, "frExtras"));
        if (ex) {
            for (int i = 0; i < d.extraCount; ++i) {
                ex[i] = wemSpriteNew(d.extraPictures[i]);
                if (!ex[i]) continue;
                ex[i]->parent = sprite;
                wemSpriteSetPos(ex[i], d.extraPositions[i].x, d.extraPositions[i].y);
            }
            buffer = ex;
        }
    }
    bodyIndex = 0;
    arrowIndex = d.arrowIndex;
    bindAll(0);
    flags |= kFrameRedraw | kFrameKeepBackground;
}

// Only the value 1 counts as on; a panel without a switch widget is dimmed as well.
void CwemFrToneSection::tintBySwitch() {
    CwemUIObjBase* sw = switchWidget();
    if (sw && sw->getValue() == 1) {
        wemSpriteTint(sprite, kBright);
        panelFlags &= ~kPanelSwitchedOff;
    } else {
        wemSpriteTint(sprite, kDim);
        panelFlags |= kPanelSwitchedOff;
    }
}

// The order matters: the tint reads the switch after its refresh, and updateExtra() comes last so
// that its texts replace what refresh() left in the value fields.
void CwemFrToneSection::update() {
    for (int i = 0; i < widgetCount; ++i) widgets[i]->refresh();
    if (desc().sectionSwitch) tintBySwitch();
    updateExtra();
}

int CwemFrToneSection::handleInput(InputState in) {
    if (!folded()) {
        int any = 0;
        // The loop does not stop at the first widget that uses the record, so the others see it
        // too. Hidden widgets are passed over, because two of them can share one place.
        for (int i = 0; i < widgetCount; ++i) {
            CwemUIObjBase* w = widgets[i];
            if (w->sprite && wemSpriteVisible(w->sprite) && w->handleInput(in) == 1) any = 1;
        }
        if (any) return 1;
    }
    // A double-click the widgets ignore still asks for a redraw.
    const bool button = in.id >= kEvLeftButton && in.id <= kEvMiddleButton;
    return button && in.arg == kArgDoubleClick ? 1 : 0;
}

// Folded, only the arrow and the cover are drawn. Unfolded, the body goes under the widgets and
// the cover over them.
void CwemFrToneSection::drawChildren() {
    if (!sprite || !wemSpriteVisible(sprite)) return;
    if (!folded())
        if (CwemSprite* body = extra(bodyIndex)) wemSpriteDraw(body);
    if (CwemSprite* arrow = extra(arrowIndex)) wemSpriteDraw(arrow);
    if (!folded())
        for (int i = 0; i < widgetCount; ++i) widgets[i]->draw();
    wemSpriteDraw(coverSprite());
}

void CwemFrToneSection::applyShown(uint32_t mask) {
    for (int i = 0; i < widgetCount; ++i)
        if (widgets[i]->sprite) widgets[i]->sprite->visible = (mask >> i) & 1u;
}

// Any mode other than 1 selects the normal set.
void CwemFrToneSection::setMode(int mode) {
    if (mode == 1)
        flags |= kFrameAltMode;
    else
        flags &= ~kFrameAltMode;
    applyShown(desc().shown[mode == 1 ? 1 : 0]);
    bodyIndex = mode == 1 ? 1 : 0;
}

int CwemFrToneSection::toggleFold() {
    panelFlags ^= kPanelFolded;
    const int now = folded();
    if (sprite) {
        sprite->cornerMode = now;
        // The crop leaves a strip of kFoldWidth: 0.13333334 of the oscillator's 225 is 30.
        sprite->cropX = now ? desc().foldFraction : 1.0f;
        sprite->cropY = 1.0f;
    }
    if (CwemSprite* arrow = extra(arrowIndex)) {
        arrow->angle = now ? 90.0f : 0.0f;
        float x = now ? 5.0f : -((sprite ? sprite->width : 0.0f) / 2);
        float y = now ? -110.0f : desc().arrowUnfoldedY;
        // Positions are those of the centre, so half the arrow's width is added along the axis it
        // lies on. With an arrow 14 wide, the oscillator's sits at (-112.5 + 7, -102) unfolded
        // and, turned by 90 degrees, at (5, -110 + 7) folded.
        const float half = arrow->cropX * arrow->width / 2;
        if (now)
            y += half;
        else
            x += half;
        wemSpriteSetPos(arrow, x, y);
    }
    foldExtra();
    panelFlags &= ~kPanelFoldRequested;
    return now;
}

void CwemFrToneSection::setSwitch(int notify, int value) {
    CwemUIObjBase* sw = switchWidget();
    if (!sw) return;
    // The old value is read before the write, as it would be lost afterwards. Then refresh() has
    // to run before the notification, which sends getValue(). Any value but 0 is stored as 1, and
    // only a notify of 1 sends anything.
    sw->lastValue = sw->readCell(sw->getValue());
    sw->writeCell(value ? 1 : 0);
    sw->refresh();
    sw->changed = notify;
    if (notify == 1) wemNotifyChange(sw->getParamId(), kDefaultCategory, sw->getValue(), sw);
    flags |= kFrameRedraw;
    update();
}

// --- Oscillator ----------------------------------------------------------------------------

const TonePanelDesc& CwemFrOSC::desc() const { return kOscDesc; }

// The radio's face depends on the value of widget 3, so it is refreshed a second time once its
// style is set.
void CwemFrOSC::updateExtra() {
    CwemUIObjBase* variation = widget(3);
    CwemUIObjBase* wave = widget(4);
    if (variation && wave && wave->kind == kWidgetRadio) {
        static_cast<CwemUIRadio*>(wave)->style = variation->getValue();
        wave->refresh();
    }
    if (flags & kFrameAltMode) syncAltBody();
}

// The base sets bodyIndex to 1 for the alternate set, so the choice between bodies 1 and 2 has to
// come after it.
void CwemFrOSC::setMode(int mode) {
    CwemFrToneSection::setMode(mode);
    if (mode == 1) bodyIndex = (appFlags & kView100Step) ? 1 : 2;
}

// Also run from update(), so that a change of kView100Step while the alternate set is shown swaps
// the body without another setMode().
void CwemFrOSC::syncAltBody() {
    if (flags & kFrameAltMode) bodyIndex = (appFlags & kView100Step) ? 1 : 2;
}

// Unlike setSwitch(), this notifies nobody and leaves changed at 0, so clearing the solo is
// silent.
void CwemFrOSC::clearSolo() {
    CwemUIObjBase* solo = switchWidget();
    if (!solo) return;
    solo->writeCell(0);
    solo->refresh();
    solo->changed = 0;
    flags |= kFrameRedraw;
}

// --- Filter --------------------------------------------------------------------------------

const TonePanelDesc& CwemFrFilter::desc() const { return kFilterDesc; }

void CwemFrFilter::init() {
    CwemFrToneSection::init();
    reserved = 0;
}

void CwemFrFilter::updateExtra() {
    showKeyFollow();
    showVelocitySens();
}

void CwemFrFilter::showKeyFollow() {
    CwemUIObjBase* k = widget(2);
    if (!k) return;
    char buf[kEditTextSize];
    // The factor is a long long, so the product is formed in 64 bits and cannot overflow an int. A
    // value of -10 shows as "-100".
    snprintf(buf, sizeof buf, "%lld", 10LL * k->getValue());
    panelEditText(editOf(k), buf);
}

void CwemFrFilter::showVelocitySens() { panelShowSigned(widget(1)); }

// The value is stored as given, without a range check, and no change is notified from here.
void CwemFrFilter::setFilterModeValue(int value) {
    CwemUIObjBase* mode = widget(5);
    if (!mode) return;
    mode->writeCell(value);
    mode->refresh();
    flags |= kFrameRedraw;
}

// --- Amplifier -----------------------------------------------------------------------------

const TonePanelDesc& CwemFrAmp::desc() const { return kAmpDesc; }

void CwemFrAmp::updateExtra() { showVelocitySens(); }

void CwemFrAmp::showVelocitySens() { panelShowSigned(widget(1)); }
