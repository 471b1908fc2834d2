// The single-frame screens: loading, setting, system and title. They share one input
// machine, one release and one draw; each owns its pools and its one frame.
#pragma once

#include <stdint.h>

#include "wem_frame.h"
#include "wem_screen.h"

class CosSoundI;
class CwemFrSplash;

// Bits of the screens' flags word.
enum : unsigned {
    kScreenPresent = 0x1,     // a change to present on the next idle or pointer event
    kScreenClearAll = 0x4,    // clear the whole window on the next draw
    kScreenPressWaits = 0x8,  // a press waits for the frame
    kScreenPlace = 0x10,      // the frame must be placed again
};

const int kEvEscape = 218;
const int kPicLoadingPlate = 11;
// The title ends once this much time has passed since it was built.
const uint64_t kTitleLengthMs = 8000;

class CwemUISingle : public CwemUI {
public:
    ~CwemUISingle() override { CwemUISingle::close(); }
    int open() override;
    void close() override;
    void draw() override;

    CwemTexMng* texMng = nullptr;
    CwemSpriteMng* spriteMng = nullptr;
    CwemObjectMng* objMng = nullptr;
    CwemFrame* frame = nullptr;

protected:
    virtual int lastPicture() const = 0;
    virtual CwemFrame* newFrame() = 0;
    // Creates the pools, loads the pictures and builds the frame; 0 on a missing picture.
    // The screen's texture, sprite and object managers, the pack's pictures up to
    // lastPicture() and the input record's image and size; 0 when a picture is missing.
    int openPools();
    int openCommon();
    void setOpenFlags();
    // The first step of every event: the live record follows the event.
    InputState eventMachine(int id, int arg, int ch);
    // The last step: a pending change is presented on the next idle or pointer event.
    void closingStep(int id);
    void placeIfAsked();
    void screenRefresh();
};

class CwemFrLoading : public CwemFrame {
public:
    void build() override;
    int handleInput(InputState) override { return 0; }
    void drawChildren() override {}
    void setMode(int) override {}
};

class CwemUILoading : public CwemUISingle {
public:
    void onEvent(int id, int arg, int ch) override;

protected:
    int lastPicture() const override { return 11; }
    CwemFrame* newFrame() override { return new CwemFrLoading(); }
};

// The setting and system screens: their widgets are offered the record.
class CwemUIPanelScreen : public CwemUISingle {
public:
    void onEvent(int id, int arg, int ch) override;
    void refreshAll() override { screenRefresh(); }

protected:
    int lastPicture() const override { return 201; }
};

class CwemUISetting : public CwemUIPanelScreen {
public:
    int open() override;
    void onWidgetReleased(CwemUIObjBase* widget) override;

protected:
    CwemFrame* newFrame() override;
};

class CwemUISystem : public CwemUIPanelScreen {
public:
    void onWidgetReleased(CwemUIObjBase* widget) override;
    void onWidgetRedraw(CwemUIObjBase* widget) override;

protected:
    CwemFrame* newFrame() override;
};

class CwemUITitle : public CwemUISingle {
public:
    ~CwemUITitle() override;
    int open() override;
    void onEvent(int id, int arg, int ch) override;

    uint64_t startTime = 0;
    CosSoundI* sound = nullptr;

protected:
    int lastPicture() const override { return 11; }
    CwemFrame* newFrame() override;
};

// The screens of the four windows, as the window loops make them.
CwemUI* settingScreenNew();
CwemUI* systemScreenNew();
CwemUI* titleScreenNew();
CwemUI* loadingScreenNew();
// 1 once the title has run its length since its window opened at openedMs; the title
// window's loop ends by it when its screen could not be built.
int titleAnimationEnded(uint64_t openedMs);
// The clock the title measures with: the OS system object's, 0 without one.
uint64_t titleClock();
