/*
 * Builds the scope's control strip and turns its settings into the state the trace reads. Each
 * widget is bound to the entry of cells with its own number, so those integers hold the settings.
 * After a change of the slow switch or the knob, recomputeSlow must run before timeDivIndex and
 * applyTo, which read the slow flag it stores. Texts are label objects, remade only when their
 * value changes or the label is missing.
 */
#include "wave_panel.h"

#include "wave_graph.h"
#include "wave_services.h"

#include "app_windows.h"

#include "dl_context.h"
#include "os_font.h"
#include "os_window.h"
#include "wem_button.h"
#include "wem_slider.h"

#include <stdio.h>
#include <string.h>

namespace {

// Panel-local places are from the plate's top-left corner; sprites sit by their centres
// relative to the plate's centre.
const float kPlateW = 544, kPlateH = 96;

// The number serves as command id, cell index and byNumber index at once, so it must stay below
// kWaveWidgetNumbers. Only the first count pictures are used.
struct WaveButtonDef {
    int number;
    int pictures[4];
    int count;
    int states;
    float x, y;  // centre, from the plate's top-left corner
};
// Pictures go in pairs, normal then held, one pair for each state. The switches have no held
// picture, so they name each picture twice.
constexpr WaveButtonDef kButtons[] = {
    {kWaveWidgetRun,
     {kPicWaveStop, kPicWaveStop + 1, kPicWaveStop + 2, kPicWaveStop + 3},
     4,
     2,
     40,
     52},
    {kWaveWidgetLeft,
     {kPicWaveLeft, kPicWaveLeft, kPicWaveLeft + 1, kPicWaveLeft + 1},
     4,
     2,
     104,
     40},
    {kWaveWidgetRight,
     {kPicWaveRight, kPicWaveRight, kPicWaveRight + 1, kPicWaveRight + 1},
     4,
     2,
     104,
     68},
    {kWaveWidgetSlow,
     {kPicWaveSlow, kPicWaveSlow, kPicWaveSlow + 1, kPicWaveSlow + 1},
     4,
     2,
     216,
     72},
    {kWaveWidgetInput, {kPicWaveInput, kPicWaveInput + 1}, 2, 1, 344, 68},
    {kWaveWidgetWindow, {kPicWaveWindow, kPicWaveWindow + 1}, 2, 1, 397, 68},
    {kWaveWidgetHelp, {kPicWaveHelp, kPicWaveHelp + 1}, 2, 1, 450, 68},
    {kWaveWidgetClose, {kPicWaveClose, kPicWaveClose + 1}, 2, 1, 503, 68},
};
const float kKnobX = 166, kKnobY = 54;
const float kSliderX = 268, kSliderY = 54;
const float kTimeTextX = 194, kTimeTextY = 30;
const float kLevelTextX = 286, kLevelTextY = 30;
const float kNameTextX = 326, kNameTextY = 15;
const float kStateTextX = 16, kStateTextY = 72;
// The order is that of the state numbers in showState; drawChildren also picks its colours by
// them.
constexpr const char* kStateTexts[4] = {"STOP", "ROLL", "TRIG'D", "AUTO"};
const float kLabelSize = 11.0f;
// This is the knob's starting value, not its lower end: the knob goes down to 0.
const int kFirstTimeBase = 3;  // 1 ms a division
const int kLastTimeBase = kWaveTimeBases - 1;

// Turns a place from the plate's corner into one from its centre: Run at 40, 52 becomes -232, 4.
void placeOn(CwemUIObjBase* w, CwemSprite* plate, float x, float y) {
    if (!w->sprite) return;
    w->sprite->parent = plate;
    wemSpriteSetPos(w->sprite, x - kPlateW / 2, y - kPlateH / 2);
}

CosWinI* waveWindow() { return waveCtx.win ? waveCtx.win->window : nullptr; }

// Nulls the caller's pointer, so a second call does nothing. Without a window the font is deleted
// directly.
void dropFont(CosFontWin32*& f) {
    if (!f) return;
    if (CosWinI* w = waveWindow())
        w->deleteFont(f);
    else
        delete f;
    f = nullptr;
}

// Widens the text byte by byte and cuts it at 63 characters. Without a window f stays null, which
// makes the callers try again later.
void makeFont(CosFontWin32*& f, const char* text) {
    dropFont(f);
    WCHAR wide[64];
    int i = 0;
    for (; text[i] && i < 63; ++i) wide[i] = (WCHAR)(unsigned char)text[i];
    wide[i] = 0;
    if (CosWinI* w = waveWindow()) f = w->createFont(wide, kLabelSize);
}

}  // namespace

CwemFrWave::~CwemFrWave() { CwemFrWave::release(); }

void CwemFrWave::build() {
    sprite = wemSpriteNew(kPicWavePlate);
    if (!sprite) return;
    wemSpriteSetTopLeft(sprite, 0, 0);
    // A second build must not add the widgets twice.
    if (widgetCount == 0) {
        // Set before the widgets are bound and refreshed, so that they come up showing these
        // values.
        cells[kWaveWidgetLeft] = cells[kWaveWidgetRight] = 1;
        cells[kWaveWidgetTimeBase] = kFirstTimeBase;
        for (const WaveButtonDef& d : kButtons) {
            CwemUIButton* b = new CwemUIButton();
            b->createFromTextures(d.pictures, d.count);
            addWidget(b);
            b->states = d.states;
            b->flags &= ~kWidgetNotify;
            b->commandId = d.number;
            b->bindCell(&cells[d.number]);
            placeOn(b, sprite, d.x, d.y);
            b->refresh();
            byNumber[d.number] = b;
        }
        CwemUIVolume* knob = new CwemUIVolume();
        knob->createDefault();
        addWidget(knob);
        // The value shows as a time beside the knob, not as its index.
        delete knob->edit;
        knob->edit = nullptr;
        knob->flags &= ~kWidgetNotify;
        knob->commandId = kWaveWidgetTimeBase;
        knob->minimum = 0;
        knob->maximum = (float)kLastTimeBase;
        knob->centre = kLastTimeBase / 2.0f;
        // The full sweep covers indices 0 to 14, which is 14 steps between 15 positions.
        knob->degreesPerStep = knob->sweep / kLastTimeBase;
        knob->bindCell(&cells[kWaveWidgetTimeBase]);
        knob->setValue(cells[kWaveWidgetTimeBase]);
        placeOn(knob, sprite, kKnobX, kKnobY);
        knob->refresh();
        byNumber[kWaveWidgetTimeBase] = knob;

        CwemUISlider* level = new CwemUISlider();
        level->createDefault();
        addWidget(level);
        delete level->edit;
        level->edit = nullptr;
        level->flags &= ~kWidgetNotify;
        level->commandId = kWaveWidgetTrigger;
        level->bindCell(&cells[kWaveWidgetTrigger]);
        placeOn(level, sprite, kSliderX, kSliderY);
        level->refresh();
        byNumber[kWaveWidgetTrigger] = level;
    }
    flags |= kFrameRedraw | kFrameKeepBackground | kFrameFixedV | kFrameFixedH;
}

void CwemFrWave::release() {
    dropFont(timeLabel);
    dropFont(nameLabel);
    dropFont(levelLabel);
    dropFont(stateLabel);
    // From here on widget() gives null for every number.
    memset(byNumber, 0, sizeof byNumber);
    CwemFrame::release();
}

// With slow on, a knob at 3 gives 9 and one at 12 stays 12. The result is always within 0 to 14,
// so it is a valid table index.
int CwemFrWave::timeDivIndex() const {
    int v = cells[kWaveWidgetTimeBase];
    if (slow && v < kWaveFirstSlowBase) v = kWaveFirstSlowBase;
    return v < 0 ? 0 : v > kLastTimeBase ? kLastTimeBase : v;
}

// Slow mode only raises the time base: a knob at 3 moves to 9, and turning slow off leaves it
// there. Both the cell and the knob are set, so the picture follows the value.
void CwemFrWave::recomputeSlow() {
    slow = cells[kWaveWidgetSlow] != 0;
    if (!slow || cells[kWaveWidgetTimeBase] >= kWaveFirstSlowBase) return;
    cells[kWaveWidgetTimeBase] = kWaveFirstSlowBase;
    if (CwemUIObjBase* knob = widget(kWaveWidgetTimeBase)) knob->setValue(kWaveFirstSlowBase);
}

void CwemFrWave::applyTo(CwemFrGraph* graph) {
    if (!graph) return;
    graph->showLeft = cells[kWaveWidgetLeft] != 0;
    graph->showRight = cells[kWaveWidgetRight] != 0;
    graph->triggerLevel = cells[kWaveWidgetTrigger];
    graph->timeBase = timeDivIndex();
    graph->rolling = slow;
}

// The starting labelBase of -1 is an index timeDivIndex never returns. After release the cached
// values remain, but the null labels force new ones.
void CwemFrWave::refreshLabels() {
    const int base = timeDivIndex();
    if (base != labelBase || !timeLabel) {
        char text[16];
        waveTimeBaseText(base, text);
        makeFont(timeLabel, text);
        labelBase = base;
    }
    const int level = cells[kWaveWidgetTrigger];
    if (level != labelLevel || !levelLabel) {
        char text[16];
        // Full scale is 64, in whole percent: 32 reads +50%, -64 reads -100%, and 63 reads +98%
        // because the division drops the fraction.
        snprintf(text, sizeof text, "%+d%%", level * 100 / 64);
        makeFont(levelLabel, text);
        labelLevel = level;
    }
    // An empty input name equals the empty starting copy, so the missing label is what gets the
    // first text made.
    if (wcscmp(labelName, waveCtx.inputName) != 0 || !nameLabel) {
        dropFont(nameLabel);
        wcscpy(labelName, waveCtx.inputName);
        if (CosWinI* w = waveWindow())
            nameLabel = w->createFont(labelName[0] ? labelName : TEXT("NO INPUT"), kLabelSize);
    }
}

// The order decides: a stopped scope is 0 whatever the graph holds, and rolling wins over
// triggered. No graph counts as running free.
void CwemFrWave::showState(int run, const CwemFrGraph* graph) {
    const int state = !run ? 0 : !graph ? 3 : graph->rolling ? 1 : graph->triggered ? 2 : 3;
    if (state == labelState && stateLabel) return;
    makeFont(stateLabel, kStateTexts[state]);
    labelState = state;
    flags |= kFrameRedraw;
}

void CwemFrWave::update() {
    refreshWidgets();
    refreshLabels();
    flags |= kFrameRedraw;
}

int CwemFrWave::handleInput(InputState in) {
    int used = 0;
    // There is no early exit: each widget gets the input even after another has used it.
    for (int i = 0; i < widgetCount; ++i)
        if (widgets[i]->handleInput(in) == 1) used = 1;
    return used;
}

void CwemFrWave::drawChildren() {
    // Cells may have changed since the last update, so the texts are brought up to date before
    // drawing.
    refreshLabels();
    for (int i = 0; i < widgetCount; ++i) widgets[i]->draw();
    osGDIColor3f(kThemeR, kThemeG, kThemeB);
    if (timeLabel) timeLabel->drawText(kTimeTextX, kTimeTextY);
    if (levelLabel) levelLabel->drawText(kLevelTextX, kLevelTextY);
    if (stateLabel) {
        // States 1 and 3 keep the theme colour set above.
        if (labelState == 2)
            osGDIColor3f(0.45f, 0.90f, 0.54f);
        else if (labelState == 0)
            osGDIColor3f(1.0f, 0.29f, 0.23f);
        stateLabel->drawText(kStateTextX, kStateTextY);
    }
    osGDIColor3f(0.1f, 0.1f, 0.1f);
    if (nameLabel) nameLabel->drawText(kNameTextX, kNameTextY);
    // Back to opaque white, so the name's dark colour is not left set for what is drawn next.
    osGDIColor4f(1, 1, 1, 1);
}
