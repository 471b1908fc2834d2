// Continuous controls: faders, knobs and scroll-bar thumbs, and the 100-step display.
#pragma once

#include "wem_edit.h"
#include "wem_widget.h"

// Pictures of the current pool.
enum : int {
    kPicFaderTrack = 0,
    kPicKnobFace = 143,  // drawn with its pointer straight down; turned clockwise by the value
    kPicFaderThumb = 187,
    kPicFaderExtra = 188,
};

// appFlags view options these widgets read.
enum : uint32_t { kViewValueFields = 0x1, kView100Step = 0x8 };

extern const uint8_t wem100StepTable[128];
// The display of a value: the 100-step table for a maximum of 127, the bipolar scale for
// a maximum of 63 (values -64..63), the value itself otherwise.
int wemDisplay100(int value, int maximum);
int wemDisplayBipolar(int value);
int wemDisplayThird(int value);
// A typed display number back to a value (-1 from the third table when none matches).
int wemDisplayInverse(int number, int maximum);
int wemDisplayThirdInverse(int number);

// A dragged control with its value field.
class CwemUIDragObj : public CwemUIValueObj {
public:
    int dragging = 0;
    CwemUIEdit* edit = nullptr;
};

class CwemUISlider : public CwemUIDragObj {
public:
    CwemUISlider() { kind = kWidgetSlider; }
    ~CwemUISlider() override;
    void createDefault() override;
    void releaseParts() override;
    int handleInput(InputState in) override;
    void draw() override;
    void refresh() override;
    void setParamId(int id) override;

    // What the value field shows, and a typed number back.
    int displayValue() const;
    int fromDisplay(int number) const;

    float thumbX = 0.0f;
    float thumbY = 0.0f;
    CwemSprite* thumb = nullptr;
    CwemSprite* extra = nullptr;
    int trackMode = 0;
    float minimum = -63.0f;
    float maximum = 63.0f;
    float centre = 0.0f;
    float unitsPerPixel = -1.814f;
    int horizontal = 0;
    int showEdit = 1;
    int travel = 35;
    int reset = 0;

private:
    float& along() { return horizontal ? thumbX : thumbY; }
    void placeThumb();
};

class CwemUIVolume : public CwemUIDragObj {
public:
    CwemUIVolume() { kind = kWidgetKnob; }
    ~CwemUIVolume() override;
    void createFromTextures(const int* pictures, int count) override;
    void createDefault() override;
    void releaseParts() override;
    int handleInput(InputState in) override;
    void draw() override;
    void refresh() override;
    void setParamId(int id) override;
    void setValue(int v) override;

    void createWithGlyphEdit();
    int displayValue() const;
    int fromDisplay(int number) const;
    // Angle of a point around the centre: 0 down, 90 left, 180 up, 270 right.
    static float pointAngle(float dx, float dy);

    float angle = 30.0f;
    float minimum = 0.0f;
    float maximum = 127.0f;
    float centre = 63.5f;
    float degreesPerStep = 300.0f / 127.0f;
    CwemSprite* overlay = nullptr;
    int textureCount = 0;
    CwemTexObj* textures[2] = {};
    float sweep = 300.0f;
    float startAngle = 30.0f;
    int displayMode = -1;
    int pressPending = 0;
    float pressAngle = 30.0f;

private:
    void makeEdit(int glyphSet, float y);
    void endDrag();
};

class CwemUISlider2 : public CwemUIDragObj {
public:
    CwemUISlider2() { kind = kWidgetSlider; }
    ~CwemUISlider2() override;
    using CwemUIDragObj::createFromTextures;
    // Track and thumb pictures.
    void createFromTextures(const int* twoPictures);
    void createDefault() override;
    void releaseParts() override;
    int handleInput(InputState in) override;
    void draw() override;
    void refresh() override;
    void setParamId(int id) override;
    void setValue(int v) override;

    float thumbX = 0.0f;
    float thumbY = 0.0f;
    CwemSprite* thumb = nullptr;
    int trackMode = 0;
    float minimum = -63.0f;
    float maximum = 63.0f;
    float centre = 0.0f;
    float unitsPerPixel = 2.0f;
    int horizontal = 0;
    int hideTrack = 1;

private:
    float& along() { return horizontal ? thumbX : thumbY; }
};
