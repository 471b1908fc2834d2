// A screen with one widget of each kind of the toolkit on one panel, drawn from the
// resource pack's pictures: what the toolkit looks like and how it answers input.
#pragma once

#include <windows.h>

#include "param_model.h"
#include "wem_button.h"
#include "wem_edit.h"
#include "wem_frame.h"
#include "wem_label.h"
#include "wem_screen.h"
#include "wem_slider.h"

// Opens the resource pack below the folder (a path with its trailing separator), as the
// editor does at start; 1 when it is there and sound.
int guiDemoLoadPack(LPCWSTR folder);

// The panel: a tone 1 panel, so that its widgets send tone 1 parameters.
class CwemFrGuiTest : public CwemFrame {
public:
    ~CwemFrGuiTest() override { delete caption; }
    void build() override;
    int handleInput(InputState in) override;
    void drawChildren() override;
    void setMode(int) override {}
    void update() override;

    CwemUIBg* back = nullptr;
    CwemUIButton* button = nullptr;
    CwemUIRadio* radio = nullptr;
    CwemUISpin* spin = nullptr;
    CwemUIGroupButton* group = nullptr;
    CwemUISlider* fader = nullptr;
    CwemUIVolume* knob = nullptr;
    CwemUIEdit* edit = nullptr;
    CwemUIListEdit* list = nullptr;
    CwemUIToneLabel* toneLabel = nullptr;
    CwemUIBg* plate = nullptr;
    CwemUIBalloon* balloon = nullptr;
    CwemUISlider2* scroll = nullptr;
    CwemFont* caption = nullptr;
    // The widgets the object manager held when the current record arrived.
    CwemUIObjBase* held[kObjSlots] = {};

private:
    template <class W>
    W* add(W* w, int paramId, float x, float y);
};

class CwemUIGuiTest : public CwemUI {
public:
    ~CwemUIGuiTest() override { close(); }
    int open() override;
    void close() override;
    void onEvent(int id, int arg, int ch) override;
    void draw() override;
    void refreshAll() override;

    CwemTexMng* texMng = nullptr;
    CwemSpriteMng* spriteMng = nullptr;
    CwemObjectMng* objMng = nullptr;
    CwemFrGuiTest* frame = nullptr;
};

// Where the widgets sit (window coordinates of their centres) and what they edit.
struct GuiTestPlace {
    float x, y;
    int paramId;
};
constexpr GuiTestPlace kGuiTestButton = {90, 210, 292};
constexpr GuiTestPlace kGuiTestRadio = {190, 190, 263};
constexpr GuiTestPlace kGuiTestSpin = {330, 210, 275};
constexpr GuiTestPlace kGuiTestGroup = {430, 170, 264};
constexpr GuiTestPlace kGuiTestFader = {540, 230, 282};
constexpr GuiTestPlace kGuiTestKnob = {660, 220, 285};
constexpr GuiTestPlace kGuiTestEdit = {790, 220, 286};
constexpr GuiTestPlace kGuiTestList = {910, 200, 272};
constexpr GuiTestPlace kGuiTestToneLabel = {110, 560, 0};
constexpr GuiTestPlace kGuiTestPlate = {300, 560, 0};
constexpr GuiTestPlace kGuiTestBalloon = {520, 600, 285};
constexpr GuiTestPlace kGuiTestScroll = {780, 560, 0};
