// The tone section panels of the synthesizer screen: the LFO, oscillator, filter and
// amplifier of each tone, built from one pattern (plate, widgets bound to the tone's cells,
// extra pictures, a section switch, an alternate set and a fold state).
#pragma once

#include "wem_frame.h"
#include "wem_widget.h"

#include <stdint.h>

#include <initializer_list>

class CwemUIEdit;
struct ParamImage;

// Bit n for each widget wn listed.
constexpr uint32_t panelWidgetMask(std::initializer_list<int> ws) {
    uint32_t m = 0;
    for (int w : ws) m |= 1u << w;
    return m;
}

// panelFlags of the tone panels.
enum : unsigned {
    kPanelFoldRequested = 0x1,
    kPanelFolded = 0x10,
    kPanelModLfo = 0x20,
    kPanelSwitchedOff = 0x40,
};
// Frame flag of a panel showing its alternate set.
const unsigned kFrameAltMode = 0x4;
// The folded strip is this wide.
const float kFoldWidth = 30.0f;

enum ToneWidgetClass : uint8_t { kTwKnob, kTwSlider, kTwButton, kTwRadio };

// One widget of a panel's table. param is the tone parameter id, or the first of the three
// editor switch ids (the tone is added); modParam the LFO's id on the modulation page.
struct ToneWidgetDef {
    uint8_t cls;
    uint8_t pictureCount;
    int16_t pictures[4];
    int16_t param;
    int16_t modParam;
    float x, y;
    uint8_t noTyping;
    float editY = 0;  // a small value field at (0, editY), when not 0
};

// What a panel is built from. shown[] are bit masks of the widgets (bit n: wn) for the
// normal and alternate sets, and for the LFO's modulation page normal and alternate.
struct TonePanelDesc {
    int platePicture;
    float plateX;
    const int16_t* extraPictures;
    const WemPoint* extraPositions;
    int extraCount;
    int arrowIndex;
    const ToneWidgetDef* widgets;
    int widgetCount;
    float foldFraction;
    float arrowUnfoldedY;
    int commandBase;    // command of the switch of tone 0; the tone is added
    int switchFlipV;    // section switches are drawn upside down, the solo button is not
    int sectionSwitch;  // the last widget switches the section (the oscillator's is its solo)
    uint32_t shown[4];
};

// The pattern shared by the four panels.
class CwemFrToneSection : public CwemFrame {
public:
    void build() override;
    void release() override { init(); }
    void init() override;
    void update() override;
    int handleInput(InputState in) override;
    void drawChildren() override;
    void setMode(int mode) override;

    int toggleFold();
    void setSwitch(int notify, int value);

    CwemSprite* extra(int i) const;
    CwemUIObjBase* widget(int i) const { return i >= 0 && i < widgetCount ? widgets[i] : nullptr; }
    CwemUIObjBase* switchWidget() const { return widget(widgetCount - 1); }
    int folded() const { return (panelFlags & kPanelFolded) != 0; }

    unsigned panelFlags = 0;
    int bodyIndex = 0;
    int arrowIndex = 0;
    int tone = 0;

protected:
    virtual const TonePanelDesc& desc() const = 0;
    // The image the widgets are bound to: the screen's, else the current one.
    ParamImage* image() const;
    // The cell of a tone parameter or editor switch id for this panel's tone.
    int32_t* cellFor(int id) const;
    int idFor(const ToneWidgetDef& s, int modPage) const;
    // Binds every widget to the cells of the page shown (0 the tone's, 1 the modulation LFO).
    void bindAll(int modPage);
    void applyShown(uint32_t mask);
    // The section state from the switch: tint of the plate and the switched-off flag.
    void tintBySwitch();
    // The sprite drawn last, over the widgets.
    virtual CwemSprite* coverSprite() const { return sprite; }
    virtual void updateExtra() {}
    virtual void foldExtra() {}
};

class CwemFrLFO : public CwemFrToneSection {
public:
    void update() override;
    void setMode(int mode) override;

    void setLfoPage(int modulation);
    void syncRateDisplay();
    void showSyncRate();

protected:
    const TonePanelDesc& desc() const override;
    CwemSprite* coverSprite() const override;
    void foldExtra() override;
};

class CwemFrOSC : public CwemFrToneSection {
public:
    void setMode(int mode) override;
    void syncAltBody();
    void clearSolo();

protected:
    const TonePanelDesc& desc() const override;
    void updateExtra() override;
};

class CwemFrFilter : public CwemFrToneSection {
public:
    void init() override;
    void showKeyFollow();
    void showVelocitySens();
    void setFilterModeValue(int value);

    int reserved = 0;  // kept at 0

protected:
    const TonePanelDesc& desc() const override;
    void updateExtra() override;
};

class CwemFrAmp : public CwemFrToneSection {
public:
    void showVelocitySens();

protected:
    const TonePanelDesc& desc() const override;
    void updateExtra() override;
};

// Shared with the other panels: the text of a value field, exactly as given (the field's
// own number formatting would add a sign).
void panelEditText(CwemUIEdit* edit, const char* text);
// "%d" for a value of 0 or less, "+%d" above.
void panelShowSigned(CwemUIObjBase* knob);
// The note length of a tempo-synced LFO rate (0-19), or "" for any other value.
const char* lfoSyncRateText(int value);
