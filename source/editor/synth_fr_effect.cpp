/*
 * Runs the effects panel, where each effect has one set of four knobs per type and the sets of an
 * effect lie on top of each other. build() creates 45 widgets in a fixed order and binds them to
 * the cells of a parameter image. The rest of the code addresses them by index: 0 to 6 are
 * switches, 7 to 42 the knob sets, 43 and 44 the note lengths. update() refreshes the values, then
 * chooses which set is visible, and both input and drawing skip the hidden widgets.
 */
#include "synth_fr_effect.h"

#include "mem.h"
#include "param_model.h"
#include "synth_fr_tone.h"
#include "wem_button.h"
#include "wem_slider.h"

#include <stdio.h>

namespace {

constexpr int kExtraPictures[kEffectExtraCount] = {351, 350, 344, 345, 346,
                                                   347, 348, 343, 349, 342};
// Entries 2 and 3 share one place, and so do 4 to 6. They are alternative labels, of which
// distLabel and flangerLabel choose one each for drawing.
constexpr WemPoint kExtraPositions[kEffectExtraCount] = {
    {0, 0},    {-326, -215}, {-297, 2}, {-297, 2}, {-138, 2},
    {-138, 2}, {-138, 2},    {21, 2},   {180, 2},  {318, -151}};
enum : int {
    kLabelDist = 2,
    kLabelDist3 = 3,
    kLabelFlanger = 4,
    kLabelDelay = 7,
    kLabelReverb = 8
};

enum EffectWidgetClass : uint8_t { kEwSwitch, kEwGroup };
struct EffectSwitchDef {
    uint8_t cls;
    int16_t param;
    int16_t cell;
    float x, y;
};
// w0 to w6.
constexpr EffectSwitchDef kSwitches[] = {
    {kEwSwitch, 255, kCellLowBoost, 317, -145},    {kEwSwitch, 387, kCellReverbSw, 141, -101},
    {kEwSwitch, 254, kCellTempoSync, -18, 58},     {kEwGroup, 309, kCellDistType, -335, -102},
    {kEwGroup, 343, kCellFlangerType, -176, -102}, {kEwGroup, 365, kCellDelayType, -17, -102},
    {kEwSwitch, 253, kCellEffectsSw, -300, -215},
};
constexpr int kSwitchPictures[4] = {277, 278, 275, 276};

// Knob sets: the first widget, the effect (index of kEffectControls), its type and column.
struct KnobSet {
    // Must equal the index at which build() adds the set's first knob. Creation goes by array
    // order and does not read this field, but binding relies on it.
    int first;
    int effect;
    int type;
    float x;
};
// Seven switches come first and each set has four knobs, so first runs 7, 11, 15 up to 39. A set
// added in the middle would shift the fixed indices used throughout this code.
constexpr KnobSet kKnobSets[] = {
    {7, 0, 1, -259},  {11, 0, 2, -259}, {15, 0, 3, -259}, {19, 1, 1, -100}, {23, 1, 2, -100},
    {27, 1, 3, -100}, {31, 2, 1, 59},   {35, 2, 2, 59},   {39, 3, 1, 218},
};
constexpr float kKnobRows[4] = {-112, -36, 40, 120};
const int kNoteKnob = 43;  // and 44, for delay types 1 and 2
const int kIdDelayNote = 368;
constexpr int kTwoFaceKnobs[] = {8, 12, 40};
constexpr int kTwoFacePictures[2] = {190, 189};

constexpr const char* kReverbTypes[3] = {" ROOM ", " PLATE", " HALL "};
constexpr const char* kNoteLengths[16] = {"1/32", "1/16", "3/32", "1/8", "1/6", "3/16",
                                          "1/4",  "1/3",  "3/8",  "1/2", "2/3", "3/4",
                                          "1",    "4/3",  "3/2",  "2"};

const WemColor kBright = {1, 1, 1, 1};
const WemColor kDim = {0.5f, 0.5f, 0.5f, 1};


bool twoFaced(int i) {
    for (int k : kTwoFaceKnobs)
        if (k == i) return true;
    return false;
}

// The kind is tested before the static cast, so a null or another sort of widget gives null and
// the callers skip it.
CwemUIVolume* knob(CwemUIObjBase* w) {
    return w && w->kind == kWidgetKnob ? static_cast<CwemUIVolume*>(w) : nullptr;
}

// The step angle comes from the current sweep, so a changed sweep must be set before this call,
// and hi must differ from lo. Knob 40 sets a sweep of 240 and then the range 0 to 2, which gives
// 120 degrees per step.
void setRange(CwemUIVolume* k, float lo, float hi, float centre) {
    k->minimum = lo;
    k->maximum = hi;
    k->centre = centre;
    k->degreesPerStep = k->sweep / (hi - lo);
    if (k->edit) {
        k->edit->minimum = (int)lo;
        k->edit->maximum = (int)hi;
    }
}

// Makes the field read-only, because effectTexts() fills it with words and not with a number to
// type over.
void fixedField(CwemUIVolume* k, float w, float h) {
    if (!k->edit) return;
    k->edit->editable = 0;
    if (k->edit->sprite) {
        k->edit->sprite->width = w;
        k->edit->sprite->height = h;
    }
}

// The knob settings the parameter table does not give.
void tuneKnobs(CwemFrEffect* f) {
    // The range 0 to 5 has six positions, which effectTexts() shows as TYPE 1 to TYPE 6.
    for (int i : {8, 12}) {
        if (CwemUIVolume* k = knob(f->widget(i))) {
            setRange(k, 0, 5, 2.5f);
            fixedField(k, 50, 12);
        }
    }
    if (CwemUIVolume* k = knob(f->widget(27))) {
        setRange(k, 0, 24, 12);
        k->displayMode = 0;
        if (k->edit) k->edit->plusSign = 1;
    }
    if (CwemUIVolume* k = knob(f->widget(28))) setRange(k, 0, 50, 25);
    for (int i : {33, 37})
        if (CwemUIVolume* k = knob(f->widget(i))) setRange(k, -36, 0, -18);
    if (CwemUIVolume* k = knob(f->widget(41))) {
        setRange(k, 0, 127, 63.5f);
        k->flags &= ~kWidget100Step;
        k->displayMode = 1;
    }
    if (CwemUIVolume* k = knob(f->widget(40))) {
        k->startAngle = 60;
        k->sweep = 240;
        setRange(k, 0, 2, 1);
        fixedField(k, 50, 12);
    }
    for (int i : {43, 44}) {
        if (CwemUIVolume* k = knob(f->widget(i))) {
            // Only the note length shows: the knob face is not drawn.
            if (k->sprite) k->sprite->texture = nullptr;
            fixedField(k, 30, 12);
        }
    }
}

}  // namespace

// Null for a value without a name makes effectTexts() leave the field's present text in place.
const char* effectReverbText(int v) { return v >= 0 && v < 3 ? kReverbTypes[v] : nullptr; }
const char* effectNoteText(int v) { return v >= 0 && v < 16 ? kNoteLengths[v] : nullptr; }

void CwemFrEffect::init() {
    panelFlags = 0;
    distLabel = 0;
    flangerLabel = 0;
}

CwemSprite* CwemFrEffect::extra(int i) const {
    if (!buffer || i < 0 || i >= kEffectExtraCount) return nullptr;
    return static_cast<CwemSprite* const*>(buffer)[i];
}

// Reads the same image that build() binds the widgets to: the one of screenInput if it has one,
// else the current image. The cell index is not checked.
int CwemFrEffect::valueOf(int cell) const {
    const ParamImage* image =
        screenInput && screenInput->image ? screenInput->image : &paramImageCurrent;
    return image->cells[cell];
}

// Falls back to type 1 just as the selector in effectSections() does, so that searching and
// showing agree on the active set.
int CwemFrEffect::typeOf(int cell, int maximum) const {
    const int v = valueOf(cell);
    return v >= 0 && v <= maximum ? v : 1;
}

// Can be called again: sprites and widgets are created once, but the cells are bound on each call,
// so the widgets follow a change of image.
void CwemFrEffect::build() {
    if (!sprite) sprite = wemSpriteNew(341);
    if (!sprite) return;
    wemSpriteSetTopLeft(sprite, 178, 202);
    ParamImage* image = screenInput && screenInput->image ? screenInput->image : &paramImageCurrent;
    auto place = [this](CwemUIObjBase* w, int id, float x, float y) {
        w->setParamId(id);
        if (w->sprite) {
            w->sprite->parent = sprite;
            wemWidgetSetPos(w, x, y);
        }
        // Taken before the widget is added, so the command id equals the widget's index.
        w->commandId = widgetCount;
        addWidget(w);
    };
    if (widgetCount == 0) {
        for (const EffectSwitchDef& s : kSwitches) {
            CwemUIObjBase* w;
            if (s.cls == kEwSwitch) {
                w = new CwemUIButton();
                w->createFromTextures(kSwitchPictures, 4);
            } else {
                w = new CwemUIGroupButton();
                w->createDefault();
            }
            place(w, s.param, s.x, s.y);
        }
        for (const KnobSet& set : kKnobSets)
            for (int slot = 0; slot < 4; ++slot) {
                auto* k = new CwemUIVolume();
                // widgetCount is the index the new knob is about to get, which is what
                // kTwoFaceKnobs lists.
                if (twoFaced(widgetCount))
                    k->createFromTextures(kTwoFacePictures, 2);
                else
                    k->createDefault();
                // The sets of one effect repeat the same four parameter ids, so an id alone does
                // not identify a knob; effectFindWidget() resolves it by type.
                place(k, kEffectControls[set.effect].firstAssignment + slot, set.x,
                      kKnobRows[slot]);
            }
        // Both note knobs share a parameter id and the place of the first delay knob. One serves
        // delay type 1, the other type 2, and at most one is visible after effectTempoSync().
        for (int t = 1; t <= 2; ++t) {
            auto* k = new CwemUIVolume();
            k->createDefault();
            place(k, kIdDelayNote, 59, -112);
        }
        tuneKnobs(this);
    }
    if (!buffer) {
        auto** ex = static_cast<CwemSprite**>(
            memCalloc(sizeof(CwemSprite*) * kEffectExtraCount, "frExtras"));
        if (ex) {
            for (int i = 0; i < kEffectExtraCount; ++i) {
                ex[i] = wemSpriteNew(kExtraPictures[i]);
                if (!ex[i]) continue;
                ex[i]->parent = sprite;
                wemSpriteSetPos(ex[i], kExtraPositions[i].x, kExtraPositions[i].y);
            }
            buffer = ex;
        }
    }
    distLabel = kLabelDist;
    flangerLabel = kLabelFlanger;
    // Binding goes by fixed indices, so it is done only when the full set of widgets exists.
    if (widgetCount == kEffectWidgetCount) {
        for (int i = 0; i < (int)(sizeof kSwitches / sizeof kSwitches[0]); ++i)
            widgets[i]->bindCell(&image->cells[kSwitches[i].cell]);
        for (const KnobSet& set : kKnobSets) {
            const EffectControls& g = kEffectControls[set.effect];
            // Cells lie in fours by type, and types count from 1: slot 2 of type 3 is g.base + 14.
            for (int slot = 0; slot < 4; ++slot)
                widgets[set.first + slot]->bindCell(&image->cells[g.base + 4 * set.type + slot]);
        }
        for (int t = 1; t <= 2; ++t)
            widgets[kNoteKnob + t - 1]->bindCell(&image->cells[kCellDelaySync + t]);
    }
    flags |= kFrameRedraw | kFrameKeepBackground;
}

void CwemFrEffect::update() {
    for (int i = 0; i < widgetCount; ++i) widgets[i]->refresh();
    // effectSections() writes the visibility of all widgets, and effectTempoSync() then corrects
    // the first delay knob and the note knobs. In the reverse order the note knobs would stay
    // hidden.
    effectSections();
    effectTempoSync();
    effectTexts();
}

void CwemFrEffect::effectSections() {
    if (widgetCount != kEffectWidgetCount) return;
    // One bit per widget index. It starts with the switches and the type 1 sets; a higher type
    // then clears its effect's first set and adds its own.
    uint64_t shown = 0;
    auto show = [&shown](int from, int to, bool on) {
        for (int i = from; i <= to; ++i) {
            if (on)
                shown |= 1ull << i;
            else
                shown &= ~(1ull << i);
        }
    };
    auto shade = [this](int label, int from, int to, const WemColor& c) {
        wemSpriteTint(extra(label), c);
        for (int i = from; i <= to; ++i) wemSpriteTint(widgets[i]->sprite, c);
    };
    show(0, 10, true);
    show(19, 22, true);
    show(31, 34, true);
    show(39, 42, true);
    // A selector outside its range shows its effect as type 1.
    auto selector = [this](int w, int maximum) {
        const int v = widgets[w]->getValue();
        return v >= 0 && v <= maximum ? v : 1;
    };

    // Type 0 keeps the type 1 knobs in view but dimmed. Type 2 replaces 7 to 10 with 11 to 14, and
    // type 3 with 15 to 18 and its own label.
    const int dist = selector(3, 3);
    distLabel = dist == 3 ? kLabelDist3 : kLabelDist;
    shade(distLabel, 7, 10, dist == 0 ? kDim : kBright);
    if (dist >= 2) show(7, 10, false);
    if (dist == 2) show(11, 14, true);
    if (dist == 3) show(15, 18, true);

    const int flanger = selector(4, 3);
    // Types 0 and 1 share label 4, type 2 gives 5 and type 3 gives 6.
    flangerLabel = kLabelFlanger + (flanger >= 2 ? flanger - 1 : 0);
    shade(flangerLabel, 19, 22, flanger == 0 ? kDim : kBright);
    if (flanger >= 2) show(19, 22, false);
    if (flanger == 2) show(23, 26, true);
    // Type 3 has three visible knobs: widget 29 is created and bound like the others but stays
    // hidden.
    if (flanger == 3) {
        show(27, 28, true);
        show(30, 30, true);
    }

    const int delay = selector(5, 2);
    shade(kLabelDelay, 31, 34, delay == 0 ? kDim : kBright);
    // Note knob 43 can stand in for knob 31, so it has to dim with that set. Knob 44 belongs to
    // type 2, which is not dimmed.
    wemSpriteTint(widgets[kNoteKnob]->sprite, delay == 0 ? kDim : kBright);
    if (delay == 2) {
        show(31, 34, false);
        show(35, 38, true);
    }

    shade(kLabelReverb, 39, 42, selector(1, 1) == 0 ? kDim : kBright);

    for (int i = 0; i < widgetCount; ++i)
        if (widgets[i]->sprite) widgets[i]->sprite->visible = (shown >> i) & 1u;
}

void CwemFrEffect::effectTempoSync() {
    if (widgetCount != kEffectWidgetCount) return;
    auto visible = [this](int i, int on) {
        if (widgets[i]->sprite) widgets[i]->sprite->visible = on;
    };
    // Exactly one of 31, 35, 43 and 44 is meant to be visible. Delay type 2 shows 44 with tempo
    // sync on and 35 with it off; other types show 43 or 31.
    const int type2 = widgets[5]->getValue() == 2;
    if (valueOf(kCellTempoSync) == 1) {
        visible(43, !type2);
        visible(44, type2);
        visible(31, 0);
        visible(35, 0);
    } else {
        visible(31, !type2);
        visible(35, type2);
        visible(43, 0);
        visible(44, 0);
    }
}

void CwemFrEffect::effectTexts() {
    if (widgetCount != kEffectWidgetCount) return;
    if (CwemUIVolume* k = knob(widgets[40]))
        if (const char* t = effectReverbText(k->getValue())) panelEditText(k->edit, t);
    for (int i : {8, 12})
        if (CwemUIVolume* k = knob(widgets[i])) {
            char buf[32];
            snprintf(buf, sizeof buf, "TYPE %lld", (long long)k->getValue() + 1);
            panelEditText(k->edit, buf);
        }
    for (int i : {43, 44})
        if (CwemUIVolume* k = knob(widgets[i]))
            if (const char* t = effectNoteText(k->getValue())) panelEditText(k->edit, t);
    flags |= kFrameRedraw;
}

// Finds the knob of the active type by moving the start of the search past the earlier sets.
// Distortion type 3 starts at 4 * 3 + 3 = 15, flanger type 2 at 23 and delay type 2 at 35. Types 0
// and 1 search from the beginning and meet the first set.
CwemUIObjBase* CwemFrEffect::effectFindWidget(int id) {
    if (widgetCount != kEffectWidgetCount) return findObjByParam(id);
    int start = 0;
    if (id >= 451 && id <= 454) {
        const int t = typeOf(kCellDistType, 3);
        if (t > 1) start = 4 * t + 3;
    } else if (id >= 455 && id <= 458) {
        const int t = typeOf(kCellFlangerType, 3);
        if (t > 1) start = 4 * t + 15;
    } else if (id >= 459 && id <= 462) {
        const int t = typeOf(kCellDelayType, 2);
        if (valueOf(kCellTempoSync) == 1) {
            // With tempo sync on, delay type 2 shows note knob 44 in place of knob 35, so id 459
            // leads to 42 + 2. The other ids start at 36, just behind the hidden knob.
            if (id == 459 && t > 1) return widgets[42 + t];
            if (id != 459 && t > 1) start = t + 34;
        } else if (t > 1) {
            start = 4 * t + 27;
        }
    } else if (id == kIdDelayNote) {
        const int t = typeOf(kCellDelayType, 2);
        if (t > 0) return widgets[42 + t];
    }
    for (int i = start; i < widgetCount; ++i)
        if (widgets[i]->getParamId() == id) return widgets[i];
    return nullptr;
}

// The loop does not stop at the first widget that returns 1, so each visible one sees the input.
// Hidden sets are left out because they overlap the visible ones.
int CwemFrEffect::handleInput(InputState in) {
    int any = 0;
    for (int i = 0; i < widgetCount; ++i) {
        CwemUIObjBase* w = widgets[i];
        if (w->sprite && wemSpriteVisible(w->sprite) && w->handleInput(in) == 1) any = 1;
    }
    return any;
}

void CwemFrEffect::drawChildren() {
    if (!sprite || !wemSpriteVisible(sprite)) return;
    wemSpriteDraw(extra(0));
    const WemPoint line[2] = {{100, 267}, {1000, 267}};
    wemDrawPolyline(line, 2);
    // The labels are drawn after the panel picture and the line, and before the widgets, so that
    // the controls end up on top.
    for (int i : {1, distLabel, flangerLabel, 7, 8, 9}) wemSpriteDraw(extra(i));
    for (int i = 0; i < widgetCount; ++i) {
        CwemUIObjBase* w = widgets[i];
        if (w->sprite && wemSpriteVisible(w->sprite)) w->draw();
    }
}
