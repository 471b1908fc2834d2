// Tone labels, plates and value balloons.
#pragma once

#include "wem_edit.h"
#include "wem_widget.h"

// Pictures of the current pool.
enum : int {
    kPicBalloonBodyNarrow = 166,
    kPicBalloonArrowWide = 167,
    kPicBalloonArrowNarrow = 168,
    kPicBalloonAnchorWide = 169,
    kPicBalloonAnchorNarrow = 170,
    kPicBalloonBodyWide = 195,
    kPicBalloonCapLeft = 196,
    kPicBalloonCapRight = 197,
};

class CwemUIToneLabel : public CwemUIObjBase {
public:
    CwemUIToneLabel() { kind = kWidgetToneLabel; }
    ~CwemUIToneLabel() override;
    void releaseParts() override;
    int handleInput(InputState in) override;
    void draw() override;

    void create(int toneNumber);

    int selected = 0;
    CwemFont* font = nullptr;
    int toneNumber = -1;
};

class CwemUIBg : public CwemUIObjBase {
public:
    CwemUIBg() { kind = kWidgetPlate; }
    void createFromTexture(CwemTexObj* texture) override;
    void createDefault() override;
    void releaseParts() override {}
    // A plate without picture is drawn as a square of its tint.
    void draw() override;
};

// Body positions relative to the anchor, tried in order.
struct WemBalloonCandidate {
    float wideX, wideY, narrowX, narrowY;
};
constexpr WemBalloonCandidate kBalloonCandidates[8] = {
    {-1, -48, 20, -28}, {40, -48, 20, -28}, {-37, -48, -20, -28}, {0, 48, 20, 28},
    {-30, 48, 20, 28},  {20, 48, 20, 28},   {-68, 5, -48, 5},     {68, -5, 48, -5},
};

class CwemUIBalloon : public CwemUIObjBase {
public:
    CwemUIBalloon() { kind = kWidgetBalloon; }
    ~CwemUIBalloon() override;
    void createDefault() override;
    void releaseParts() override;
    void draw() override;
    void refresh() override;
    int getValue() override { return value; }
    void setValue(int v) override { value = v; }

    void setWide(int flag);
    void setText(const char* name);
    // Places the body where it stays inside the panel rectangle, else inside the window.
    void place(const WemInputRecord& rec, float left, float top, float width, float height);

    CwemSprite* arrow = nullptr;
    CwemSprite* body = nullptr;
    CwemSprite* shadow = nullptr;
    CwemSprite* leftCap = nullptr;
    CwemSprite* rightCap = nullptr;
    int candidate = 0;
    int value = 0;
    CwemUIEdit* valueEdit = nullptr;
    CwemUIEdit* nameEdit = nullptr;
    int wide = 0;

private:
    void putBody(int k);
};
