// Click-driven widgets: buttons, radio lists, spins and group buttons.
#pragma once

#include "wem_edit.h"
#include "wem_widget.h"

// Pictures of the current pool.
enum : int {
    // These are slots of the texture pool, so the order in which pictures are loaded must match
    // them.
    kPicButton = 184,
    kPicButtonPressed = 185,
    kPicRadioMarker = 186,
    kPicSpinDown = 260,
    kPicSpinDownPressed = 261,
    kPicSpinUp = 262,
    kPicSpinUpPressed = 263,
    kPicGroupOn = 275,
    kPicGroupOnPressed = 276,
    kPicGroupOff = 277,
    kPicGroupOffPressed = 278,
};
// Radio faces by style: normal and pressed.
constexpr int kRadioFaces[3][2] = {{184, 185}, {180, 181}, {178, 179}};

// A button whose value cycles through its states, one step for each completed click.
class CwemUIButton : public CwemUIPressObj {
public:
    CwemUIButton() { kind = kWidgetButton; }
    ~CwemUIButton() override;
    void createFromTextures(const int* pictures, int count) override;
    void createFromTexture(CwemTexObj* texture) override;
    void createDefault() override;
    void releaseParts() override;
    int handleInput(InputState in) override;
    void draw() override;
    void refresh() override;
    void setParamId(int id) override;

    int states = 2;
    // Owned; stays null unless paramId was 2 when createDefault ran.
    CwemUIEdit* edit = nullptr;
    int showEdit = 0;
    // 0 leaves the sprite's picture alone, 2 follows the look, and more means a pair for each
    // state.
    int textureCount = 0;
    CwemTexObj* textures[6] = {};
    // 1 while held with the pointer over the button.
    int look = 0;
};

// A list with one chosen row: clicking the face steps to the next row, clicking the plate picks
// one directly.
class CwemUIRadio : public CwemUIPressObj {
public:
    CwemUIRadio() { kind = kWidgetRadio; }
    void createDefault() override;
    void releaseParts() override {}
    int handleInput(InputState in) override;
    void draw() override;
    void refresh() override;
    void setParamId(int id) override;

    int rows = 5;
    CwemSprite* marker = nullptr;
    CwemSprite* plate = nullptr;
    float rowHeight = 11.0f;
    // Marker height for row 0, relative to the face.
    float rowOffset = -26.0f;
    CwemTexObj* textures[6] = {};
    int style = 0;
    // 1 while a press on the plate, not on the face, is being held.
    int listPick = 0;
    int pickedRow = -1;
    int look = 0;

private:
    int rowAt(float x, float y) const;
};

class CwemUISpin : public CwemUIPressObj {
public:
    CwemUISpin() { kind = kWidgetSpin; }
    ~CwemUISpin() override;
    void createDefault() override;
    void releaseParts() override;
    int handleInput(InputState in) override;
    void draw() override;
    void refresh() override;
    void setParamId(int id) override;

    int lastShown = 0;
    CwemUIEdit* edit = nullptr;
    CwemSprite* downArrow = nullptr;
    int upPressed = 0;
    // The limits are cut to whole numbers wherever they are applied.
    float minimum = -3.0f;
    float maximum = 3.0f;
    float step = 1.0f;
    CwemTexObj* textures[4] = {};  // up normal, up pressed, down normal, down pressed
    int look = 0;

private:
    // Keeps naming the last arrow after its release; before any press it is the down arrow.
    CwemSprite* pressedArrow() const { return upPressed ? sprite : downArrow; }
    void settle(int v);
};

// Up to three buttons with at most one on; value 0 means none, otherwise it is the button's index
// plus one.
class CwemUIGroupButton : public CwemUIPressObj {
public:
    CwemUIGroupButton() { kind = kWidgetGroup; }
    void createDefault() override;
    void releaseParts() override {}
    int handleInput(InputState in) override;
    void draw() override;
    void refresh() override;
    void setParamId(int id) override;

    int previous = 0;
    CwemSprite* buttons[3] = {};
    int count = 3;
    CwemTexObj* textures[4] = {};  // on normal, on pressed, off normal, off pressed
    // -1 while no button is held.
    int pressedIndex = -1;
    int look = 0;
};
