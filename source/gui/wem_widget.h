// The widget base class, the change notifier and the drawing helpers shared by frames,
// widgets and screens.
#pragma once

#include "wem_input.h"
#include "wem_sprite.h"

#include <stdint.h>

class CwemFrame;

enum WemWidgetKind : int {
    kWidgetButton = 0,
    kWidgetRadio = 1,
    kWidgetSpin = 2,
    kWidgetGroup = 3,
    kWidgetSlider = 4,
    kWidgetKnob = 5,
    kWidgetEdit = 6,
    kWidgetList = 7,
    kWidgetToneLabel = 9,
    kWidgetPlate = 10,
    kWidgetBalloon = 11,
};

enum : unsigned {
    kWidgetRedraw = 0x1,
    kWidgetReleased = 0x2,
    kWidgetCaptured = 0x4,
    kWidgetCommand = 0x8,
    kWidgetNotify = 0x10,
    kWidgetResetOnDouble = 0x20,
    kWidget100Step = 0x40,
    kWidgetDisabled = 0x80,
    kWidgetAltFace = 0x100,
    kWidgetRightButton = 0x200,
    kWidgetWaveQueue = 0x400,
    kWidgetDoubleClick = 0x800,
};

const int kDefaultCategory = 106;

// Theme colour of the toolkit.
constexpr float kThemeR = 0.9647059f, kThemeG = 0.6784314f, kThemeB = 0.22745098f;

class CwemUIObjBase {
public:
    virtual ~CwemUIObjBase();
    virtual void createFromTextures(const int* pictures, int count);
    virtual void createFromTexture(CwemTexObj* texture);
    virtual void createDefault();
    virtual void releaseParts();
    virtual int handleInput(InputState in);
    virtual void draw();
    virtual void refresh();
    virtual void setParamId(int id);
    virtual int getParamId();
    virtual void bindCell(int32_t* cell);
    virtual int32_t* getCell();
    virtual int getValue();
    virtual void setValue(int value);
    virtual int hitTest(float x, float y);
    virtual void setSize(float width, float height);
    virtual void getSize(float* width, float* height);

    // The button that presses this widget (event 1, or 2 with flag 0x200).
    int pressButton() const {
        return (flags & kWidgetRightButton) ? kEvRightButton : kEvLeftButton;
    }
    void writeCell(int value) {
        if (cell) *cell = value;
    }
    int readCell(int fallback) const { return cell ? *cell : fallback; }

    int created = 0;
    CwemSprite* sprite = nullptr;
    int32_t* cell = nullptr;
    int paramId = 0;
    int kind = 0;
    int changed = 0;
    int commandId = -1;
    int lastValue = 0;
    CwemFrame* owner = nullptr;
    unsigned flags = kWidgetNotify;
};

// A widget whose value is the number it stores.
class CwemUIValueObj : public CwemUIObjBase {
public:
    int getValue() override { return value; }
    void setValue(int v) override { value = v; }

    int value = 0;
};

// A click-driven widget: held down between press and release.
class CwemUIPressObj : public CwemUIValueObj {
public:
    int pressed = 0;
};

void wemNotifyChange(int paramId, int defaultCategory, int value, CwemUIObjBase* widget);
int wemParamCategory(const CwemUIObjBase* widget);
void wemWidgetSetPos(CwemUIObjBase* widget, float x, float y);
void wemFormatInt(char* buffer64, int value);
void wemDrawPolyline(const WemPoint* points, int count);
void wemSetDrawState();
void wemSetViewport(int windowHeight, int clear, float x, float y, float width, float height);
// Minimum and maximum of a parameter, 0 and 127 when the table has no record.
void wemParamRange(int id, int* minimum, int* maximum);
