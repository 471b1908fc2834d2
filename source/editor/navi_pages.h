// The navigator's page frames: a 640 x 480 plate with push buttons along its edges and a
// row of choice buttons of which one is lit. The pages never send anything: their buttons
// have the notify flag cleared and the owning screen acts on a released button by its
// command id. The two list pages are in navi_select.h.
#pragma once

#include <stdint.h>

#include "wem_button.h"
#include "wem_frame.h"

// Pictures of the navigator's set.
enum : int {
    kPicNaviShade = 4,
    kPicNaviPlate = 43,
    kPicNaviClose = 56,
    kPicNaviBack = 66,
    kPicNaviHome = 68,
};

// The push buttons' command ids, shared by every page.
enum : int { kNaviClose = 0, kNaviProceed = 1, kNaviBack = 2, kNaviHome = 3 };
// The start page has the do-not-show-again box in place of the back button.
const int kNaviStartBox = 2;

const int kNaviMaxWidgets = 23;
const int kNaviMaxExtras = 6;
const float kNaviPlateX = 320, kNaviPlateY = 240;

struct NaviButtonDef {
    int pictures[4];
    int count;  // 2: a push button, 4: a lit/unlit choice
    float x, y;
};
struct NaviSpriteDef {
    int picture;
    float x, y;
};
struct NaviLayout {
    const NaviButtonDef* buttons;
    int buttonCount;
    const NaviSpriteDef* extras;
    int extraCount;
    int firstChoice, lastChoice;  // widgets (and command ids) of the choice buttons
};

class CwemFrNaviPage : public CwemFrame {
public:
    void build() override;
    void release() override { init(); }
    void init() override;
    void update() override;
    int handleInput(InputState in) override;
    void drawChildren() override;
    void setMode(int) override {}

    CwemUIObjBase* widget(int i) const { return i >= 0 && i < widgetCount ? widgets[i] : nullptr; }
    void setWidgetVisible(int i, int visible);
    int widgetVisible(int i) const;
    int isChoice(int command) const;

    int pageFlags = 0;
    int choice = 0;
    int32_t cells[kNaviMaxWidgets] = {};
    CwemSprite* extras[kNaviMaxExtras] = {};
    int extraCount = 0;

protected:
    virtual const NaviLayout& layout() const = 0;
    // What the page shows of its buttons once they are refreshed.
    virtual void applyVisibility() {}
    void clearChoiceCells();
};

class CwemFrNavigator : public CwemFrNaviPage {
public:
    void update() override;

protected:
    const NaviLayout& layout() const override;
    void applyVisibility() override;
};

// The patch and action pages share their layout and rule; the pictures differ.
class CwemFrNaviChoice3 : public CwemFrNaviPage {
protected:
    void applyVisibility() override;
};

class CwemFrNaviPatch : public CwemFrNaviChoice3 {
protected:
    const NaviLayout& layout() const override;
};

class CwemFrNaviAction : public CwemFrNaviChoice3 {
protected:
    const NaviLayout& layout() const override;
};

class CwemFrNaviPrint : public CwemFrNaviPage {
public:
    CwemFrNaviPrint() { choice = kPrintFirstChoice; }
    void init() override;
    static const int kPrintFirstChoice = 4;

protected:
    const NaviLayout& layout() const override;
    void applyVisibility() override;
};

class CwemFrNaviShadow : public CwemFrame {
public:
    void build() override;
    void update() override {}
    void init() override {}
    int handleInput(InputState) override { return 0; }
    void drawChildren() override {}
    void setMode(int) override {}
};
