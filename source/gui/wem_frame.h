// The frame: one panel of a screen, a plate sprite with the widgets on it.
#pragma once

#include "wem_input.h"
#include "wem_sprite.h"

class CwemUIObjBase;

enum : unsigned {
    kFrameRedraw = 0x1,
    kFrameHidden = 0x2,
    kFrameKeepBackground = 0x8,
    kFrameFixedV = 0x10,
    kFrameFixedH = 0x20,
    kFrameKeepRedrawing = 0x40,
    kFrameNoPlate = 0x80,
};

const float kTopBand = 112.0f;
const int kEffectFrameKind = 28;

struct WemRect {
    float left, top, width, height;
};

class CwemFrame {
public:
    CwemFrame() { init(); }
    virtual ~CwemFrame();
    virtual void build() {}
    virtual void release();
    virtual void update() {}
    virtual void init();
    virtual void place(const WemInputRecord& rec);
    virtual int handleInput(InputState in) = 0;
    virtual void drawChildren() = 0;
    virtual void setMode(int mode) = 0;

    int offerInput(InputState in);
    void draw();
    CwemUIObjBase* findObjByParam(int paramId);
    WemRect getRect() const;
    // Takes ownership of a widget (the array grows as needed).
    void addWidget(CwemUIObjBase* w);
    // Gives every knob its cell's value: a knob's refresh reads the value but keeps its angle.
    void turnKnobsToCells();
    // The knobs turned to their cells, then every widget refreshed.
    void refreshWidgets();

    CwemSprite* sprite;
    unsigned flags;
    int kind;
    WemInputRecord* screenInput;
    float clipX, clipY, clipW, clipH;
    CwemUIObjBase** widgets;
    int widgetCount;
    void* buffer;
};
