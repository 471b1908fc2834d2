/*
 * Builds the left panel from one table and keeps its widgets in step with the cells they show.
 * build creates the widgets in table order and bindCells then ties each to its storage: the patch
 * image, the system values, a word of the screen record or the panel's own bendOpen. update
 * refreshes them and lets the clock source decide which tempo control can be used. The set
 * functions are how the screen changes a button's state, and they write the cell without sending
 * anything.
 */
#include "synth_fr_left.h"

#include "param_model.h"
#include "wem_button.h"
#include "wem_edit.h"
#include "wem_slider.h"

namespace {

// The system values start at parameter 135, so id 141 is entry 6 and 142 is entry 7 of
// paramSystemValues.
const int kParamClockSource = 141;
const int kParamSystemTempo = 142;
// Words of the screen's live record, by their place in screen[].
const int kWordToneCopy = 3;
const int kWordLfoPage = 4;
const float kSourceTextSize = 12.0f;

enum Make : uint8_t { kSpin, kKnob, kGlyphKnob, kButton, kLabel };
enum Cell : uint8_t { kImageCell, kSystemCell, kScreenWord, kBendCell, kNoCell };

struct LeftWidget {
    Make make;
    int16_t paramId;
    float left, top;
    int pictures[4];
    int16_t commandId;  // -1: not a command widget
    Cell cellKind;
    // Read according to cellKind: an index into the image cells or the screen words, but for
    // kSystemCell the parameter id, from which bindCells subtracts 135.
    int16_t cellIndex;
};

// The rows must stay in the order of the widget enum in the header, since the code picks widgets
// by those indices. The two tempo knobs have the same position on purpose: applyTempoSource shows
// one of them at a time.
constexpr LeftWidget kLeftWidgets[kLeftWidgetCount] = {
    {kSpin, 243, 24, 407, {}, -1, kImageCell, 7},
    {kKnob, 241, 12, 284, {}, -1, kImageCell, 5},
    {kGlyphKnob, 238, 12, 550, {}, -1, kImageCell, 2},
    {kGlyphKnob, kParamSystemTempo, 12, 550, {}, -1, kSystemCell, kParamSystemTempo},
    {kButton, 242, 14, 185, {254, 255, 252, 253}, -1, kImageCell, 6},
    {kButton, 240, 14, 241, {258, 259, 256, 257}, -1, kImageCell, 4},
    {kButton, 239, 14, 488, {246, 247, 244, 245}, -1, kImageCell, 3},
    {kButton, 0, 14, 130, {266, 267, 264, 265}, 13, kScreenWord, kWordToneCopy},
    {kButton, 0, 14, 664, {250, 251, 248, 249}, -1, kScreenWord, kWordLfoPage},
    {kButton, 0, 14, 747, {270, 271, 268, 269}, 12, kBendCell, 0},
    {kLabel, 0, 12, 597, {}, -1, kNoCell, 0},
};

// A new Make value needs a case here, because build uses the result without testing for null.
CwemUIObjBase* makeWidget(const LeftWidget& d) {
    switch (d.make) {
    case kSpin: {
        auto* w = new CwemUISpin();
        w->createDefault();
        return w;
    }
    case kKnob: {
        auto* w = new CwemUIVolume();
        w->createDefault();
        return w;
    }
    case kGlyphKnob: {
        auto* w = new CwemUIVolume();
        w->createWithGlyphEdit();
        return w;
    }
    case kButton: {
        auto* w = new CwemUIButton();
        w->createFromTextures(d.pictures, 4);
        return w;
    }
    case kLabel: {
        auto* w = new CwemUIEdit();
        w->createWithFont(5);
        // A read-only label in the plain font.
        w->drawPlate = 1;
        w->editable = 0;
        w->glyphDraw = 0;
        if (CwemFont* f = w->font) {
            f->size = f->glyphWidth = f->glyphHeight = (int)kSourceTextSize;
            // The advance is cut to a whole number: a factor of 0.6 would give 7.2 and be stored
            // as 7.
            f->advance = (int)(kSourceTextSize * f->advanceFactor);
        }
        return w;
    }
    }
    return nullptr;
}

void setVisible(CwemUIObjBase* w, int v) {
    if (w && w->sprite) w->sprite->visible = v;
}

}  // namespace

void CwemFrLeft::build() {
    sprite = wemSpriteNew(kPicLeftPlate);
    // Without a plate nothing else is built and no redraw is asked for, so widgetCount stays as it
    // was.
    if (!sprite) return;
    wemSpriteSetTopLeft(sprite, 0, kTopBand);
    if (!widgets) {
        for (const LeftWidget& d : kLeftWidgets) {
            CwemUIObjBase* w = makeWidget(d);
            w->setParamId(d.paramId);
            if (d.commandId >= 0) {
                w->flags |= kWidgetCommand;
                w->commandId = d.commandId;
            }
            if (w->sprite) {
                w->sprite->parent = sprite;
                wemSpriteSetTopLeft(w->sprite, d.left, d.top);
            }
            // The table's order is the widgets' index: stop at the first that finds no room.
            const int before = widgetCount;
            addWidget(w);
            if (widgetCount == before) break;
        }
    }
    // Outside the block above, so that building again ties existing widgets to the current image.
    bindCells();
    flags |= kFrameRedraw;
}

// Runs over the widgets that were really added, which may be fewer than the table has. Without a
// screen input or an image the affected widgets are bound to null, which the set functions test
// for.
void CwemFrLeft::bindCells() {
    ParamImage* image = screenInput ? screenInput->image : nullptr;
    for (int i = 0; i < widgetCount && i < kLeftWidgetCount; ++i) {
        const LeftWidget& d = kLeftWidgets[i];
        int32_t* cell = nullptr;
        switch (d.cellKind) {
        case kImageCell: cell = image ? &image->cells[d.cellIndex] : nullptr; break;
        case kSystemCell: cell = &paramSystemValues[d.cellIndex - 135]; break;
        case kScreenWord: cell = screenInput ? &screenInput->screen[d.cellIndex] : nullptr; break;
        case kBendCell: cell = &bendOpen; break;
        case kNoCell: break;
        }
        widgets[i]->bindCell(cell);
    }
}

void CwemFrLeft::init() {
    panelFlags = 0;
    bendOpen = 0;
}

// The refresh comes first, so the tempo rules are applied on top of it.
void CwemFrLeft::update() {
    refreshWidgets();
    applyTempoSource();
}

void CwemFrLeft::applyTempoSource() {
    // All three widgets are needed, and the text is the last of the table, so an incomplete panel
    // is left as it is.
    if (widgetCount < kLeftWidgetCount) return;
    CwemUIObjBase* patchTempo = widgets[kLeftPatchTempo];
    CwemUIObjBase* systemTempo = widgets[kLeftSystemTempo];
    auto* text = static_cast<CwemUIEdit*>(widgets[kLeftTempoSource]);
    // Both are enabled first, so leaving source 2 or 3 frees the knobs without a case of its own.
    // A source outside 0 to 3 does just this and changes no visibility.
    patchTempo->flags &= ~kWidgetDisabled;
    systemTempo->flags &= ~kWidgetDisabled;
    const int source = paramSystemValues[kParamClockSource - 135];
    switch (source) {
    case 0:
    case 1:
        setVisible(patchTempo, source == 0);
        setVisible(systemTempo, source == 1);
        setVisible(text, 0);
        break;
    case 2:
    case 3:
        // An outside clock: neither tempo applies; the knobs stay where they were.
        patchTempo->flags |= kWidgetDisabled;
        systemTempo->flags |= kWidgetDisabled;
        setVisible(text, 1);
        text->setText(source == 2 ? "MIDI" : "USB");
        break;
    default: break;
    }
}

// Every visible widget gets the input, even after one has used it. The visibility test keeps the
// hidden tempo knob from reacting to a drag meant for the one in the same place.
int CwemFrLeft::handleInput(InputState in) {
    int used = 0;
    for (int i = 0; i < widgetCount; ++i) {
        CwemUIObjBase* w = widgets[i];
        if (w->sprite && wemSpriteVisible(w->sprite) && w->handleInput(in) == 1) used = 1;
    }
    return used;
}

void CwemFrLeft::drawChildren() {
    for (int i = 0; i < widgetCount; ++i) widgets[i]->draw();
}

void CwemFrLeft::setMonoSwitch(int v) {
    if (widgetCount <= kLeftMonoSw) return;
    CwemUIObjBase* w = widgets[kLeftMonoSw];
    if (!w->getCell()) return;
    // Anything but 1 is stored as 0, so 2 switches mono off.
    w->writeCell(v == 1 ? 1 : 0);
    w->refresh();
    flags |= kFrameRedraw;
}

// The two directions differ. Switching on is skipped while the panel bit is set, so a repeated 1
// neither writes nor redraws. Any other value clears the cell, the bit and the button each time,
// whatever the bit says.
void CwemFrLeft::setButton(int widget, unsigned bit, int v) {
    if (widgetCount <= widget) return;
    CwemUIObjBase* w = widgets[widget];
    if (v == 1) {
        if ((panelFlags & bit) || !w->getCell()) return;
        w->writeCell(1);
        w->refresh();
        panelFlags |= bit;
        flags |= kFrameRedraw;
        return;
    }
    if (!w->getCell()) return;
    w->writeCell(0);
    w->refresh();
    panelFlags &= ~bit;
    flags |= kFrameRedraw;
}

void CwemFrLeft::setBendButton(int v) { setButton(kLeftBend, kLeftBendOn, v); }
void CwemFrLeft::setToneCopyButton(int v) { setButton(kLeftToneCopy, kLeftToneCopyOn, v); }
void CwemFrLeft::setLfoPageButton(int v) { setButton(kLeftLfoPage, kLeftLfoPageOn, v); }
