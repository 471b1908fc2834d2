/*
 * Turns pointer events into steps of a widget's integer value. A press over a part marks the
 * widget pressed, captures it and shows the held look; while the button is held the look may
 * follow the pointer; a release over the same part works out the new value, writes it to the bound
 * cell and refreshes. Refreshing reads the cell back and picks pictures from the value and the
 * look, so the cell has to be written first. Changes are announced after that, and a release
 * without an earlier press is passed over.
 */
#include "wem_button.h"

#include "param_model.h"
#include "wem_screen.h"

namespace {

bool inside(const CwemSprite* s, const InputState& in) {
    // A sprite that could not be made counts as a miss, so callers need no null test of their own.
    return s && wemSpriteHitTest(s, in.rec.x, in.rec.y);
}

// While the button is held the pressed look follows the pointer; 1 when the look changed.
template <class W>
int followLook(W* w, bool over) {
    // Moves that do not cross the edge stop here, which spares a redraw for each pointer event
    // during a hold.
    if ((over ? 1 : 0) == w->look) return 0;
    w->look = over ? 1 : 0;
    w->flags |= kWidgetRedraw;
    w->refresh();
    return 1;
}

// A press taken: the pressed look, and the pointer held by the widget.
template <class W>
void takePress(W* w) {
    // The look has to be set before the refresh, which chooses the held picture from it.
    w->flags |= kWidgetRedraw;
    w->pressed = 1;
    w->look = 1;
    wemObjCapture(w);
    w->refresh();
}

// A release ended: a changed value told with the number given, and the release marked.
void endRelease(CwemUIObjBase* w, int told) {
    // The number is passed in because a radio's value is a row, which can differ from what its
    // cell stores.
    if (w->changed) wemNotifyChange(w->paramId, kDefaultCategory, told, w);
    w->flags |= kWidgetRedraw | kWidgetReleased;
}

void show(CwemSprite* s, CwemTexObj* t) {
    // A missing picture leaves the sprite with the one it had.
    if (s && t) s->texture = t;
}

// Id 272 stores its rows in another order.
const int kRadioRowToCell[5] = {1, 2, 3, 4, 0};
// The inverse of the table above: row 0 is stored as 1 and 1 shows on row 0; row 4 is stored as 0
// and 0 shows on row 4. Change both together, or a pick jumps to another row at the next refresh.
const int kRadioCellToRow[5] = {4, 0, 1, 2, 3};
const int kRadioRemapped = 272;
const int kRadioNarrow = 252;

}  // namespace

// --- CwemUIButton ------------------------------------------------------------------------

CwemUIButton::~CwemUIButton() { CwemUIButton::releaseParts(); }

// The edit is owned and deleted; the sprite belongs to the sprite pool, so its pointer is just
// dropped. The edit is nulled because the destructor runs this again.
void CwemUIButton::releaseParts() {
    delete edit;
    edit = nullptr;
    sprite = nullptr;
}

// With more than two pictures they are read as pairs, normal then pressed, one pair for each
// state. The first create call wins; later ones return at once.
void CwemUIButton::createFromTextures(const int* pictures, int n) {
    if (created || !pictures || n <= 0) return;
    textureCount = n > 6 ? 6 : n;
    for (int i = 0; i < textureCount; ++i) textures[i] = wemTexture(pictures[i]);
    sprite = wemSpriteNew(pictures[0]);
    created = 1;
}

void CwemUIButton::createFromTexture(CwemTexObj* texture) {
    if (created) return;
    // A negative index means no sprite was to be had; the button then ignores all input.
    const int i = wemSpriteAlloc(texture);
    sprite = i < 0 ? nullptr : &wemCurSpriteMng->pool[i];
    created = 1;
}

void CwemUIButton::createDefault() {
    if (created) return;
    sprite = wemSpriteNew(kPicButton);
    // The edit is built here and nowhere else, so paramId must already be 2 at this point; setting
    // it later turns on showEdit but makes no edit.
    if (paramId == 2 && sprite) {
        edit = new CwemUIEdit();
        edit->createDefault();
        if (edit->sprite) {
            edit->sprite->parent = sprite;
            wemSpriteSetPos(edit->sprite, 0, 0);
            edit->sprite->width = 80;
            edit->sprite->height = 20;
        }
        // The edit is a label here: the button's input handler never passes events to it.
        edit->editable = 0;
    }
    created = 1;
}

void CwemUIButton::setParamId(int id) {
    paramId = id;
    states = (id == 1 || id == 264) ? 3 : 2;
    if (id == 2) showEdit = 1;
}

void CwemUIButton::refresh() {
    value = readCell(value);
    if (textureCount == 2) {
        show(sprite, textures[look ? 1 : 0]);
    } else if (textureCount > 2) {
        // A value of 1 while held gives 1 * 2 + 1, the fourth picture. Values outside 0 to 2 are
        // clamped, and a state beyond the pictures supplied keeps the current one.
        const int state = value < 0 ? 0 : value > 2 ? 2 : value;
        const int k = state * 2 + (look ? 1 : 0);
        if (k < textureCount) show(sprite, textures[k]);
    }
}

int CwemUIButton::handleInput(InputState in) {
    if ((flags & kWidgetDisabled) || !sprite) return 0;
    const int button = pressButton();
    if (wemIsPress(in, button)) {
        if (in.arg == kArgDoubleClick)
            flags |= kWidgetDoubleClick;
        else
            flags &= ~kWidgetDoubleClick;
        // The double-click flag above follows the latest press even when that press misses the
        // button.
        if (!inside(sprite, in)) return 0;
        takePress(this);
        return 1;
    }
    if (wemIsRelease(in, button) && pressed) {
        pressed = 0;
        look = 0;
        if (inside(sprite, in)) {
            // Steps through 0 to states - 1 and wraps: with three states, 2 becomes 0.
            value = states > 0 ? (value + 1) % states : 0;
            writeCell(value);
            changed = 1;
        }
        // Comes after the write, since it reads the cell back and would otherwise restore the old
        // value.
        refresh();
        endRelease(this, getValue());
        return 1;
    }
    if (in.rec.buttonHeld == 1 && pressed) {
        return followLook(this, inside(sprite, in));
    }
    return 0;
}

void CwemUIButton::draw() {
    CwemUIObjBase::draw();
    if (showEdit == 1 && edit && sprite && sprite->visible == 1) edit->draw();
}

// --- CwemUIRadio -------------------------------------------------------------------------

void CwemUIRadio::createDefault() {
    if (created) return;
    // All three styles are loaded up front, so changing style takes no more than another index.
    for (int s = 0; s < 3; ++s)
        for (int k = 0; k < 2; ++k) textures[s * 2 + k] = wemTexture(kRadioFaces[s][k]);
    sprite = wemSpriteNew(kPicButton);
    marker = wemSpriteNew(kPicRadioMarker);
    plate = wemSpriteNew(-1);
    // With a sprite missing, created stays 0 and a later call tries again.
    if (!sprite || !marker || !plate) return;
    sprite->width = 25;
    sprite->height = 15;
    wemSpriteSetPos(sprite, 0, 0);
    marker->parent = sprite;
    marker->width = marker->height = 6;
    // A first place for the marker; the refresh at the end moves it to where the row offset puts
    // it.
    wemSpriteSetPos(marker, 4, value * rowHeight - 20);
    plate->parent = sprite;
    plate->width = 25;
    plate->height = 70;
    wemSpriteSetPos(plate, 30, 6);
    created = 1;
    refresh();
}

void CwemUIRadio::setParamId(int id) {
    paramId = id;
    int32_t lo, hi;
    // The row count takes the lowest value to be 0, so a highest value of 4 gives five rows. An id
    // without a range gets three.
    rows = paramRangeGet(id, &lo, &hi) == 0 ? hi + 1 : 3;
    if (rows < 1) rows = 1;
    // Before creation just the row count can be set; the plate is laid out when this runs after
    // createDefault.
    if (!plate || !marker) return;
    if (id == kRadioNarrow) {
        plate->width = 25;
        plate->height = 33;
        wemSpriteSetPos(plate, 30, -5);
        wemSpriteSetPos(marker, 29, -17);
        rowOffset = -17.0f;
    } else {
        plate->width = 25;
        plate->height = (float)(rows * 11);
        // The position is the plate's centre, so half the height less 30 keeps the top edge at -30
        // for any row count: three rows give height 33 and y -13.5.
        wemSpriteSetPos(plate, 30, (float)(rows * 11) / 2 - 30);
    }
}

int CwemUIRadio::rowAt(float x, float y) const {
    if (!plate || !wemSpriteHitTest(plate, x, y) || rowHeight <= 0) return -1;
    // Positions are centres; half the drawn height leads up to the top edge.
    const float top = wemSpriteAbsPos(plate).y - plate->cropY * plate->height / 2;
    // A point 25 below the top gives 25 / 11, row 2. The result is not checked against rows; the
    // release does that.
    return (int)((y - top) / rowHeight);
}

void CwemUIRadio::refresh() {
    int v = readCell(value);
    // Without a cell the value is already a row and must not be mapped again. A stored number
    // outside the table shows row 0.
    if (paramId == kRadioRemapped && cell) v = (v >= 0 && v < 5) ? kRadioCellToRow[v] : 0;
    value = v;
    const int s = style < 0 || style > 2 ? 0 : style;
    show(sprite, textures[s * 2 + (look ? 1 : 0)]);
    // Row 2 with the usual offset lands at 2 * 11 - 26 = -4.
    if (marker)
        wemSpriteSetPos(marker, paramId == kRadioNarrow ? 29.0f : 25.0f,
                        value * rowHeight + rowOffset);
}

int CwemUIRadio::handleInput(InputState in) {
    if ((flags & kWidgetDisabled) || !sprite) return 0;
    if (wemIsPress(in, kEvLeftButton)) {
        int result = 0;
        if (inside(sprite, in)) {
            takePress(this);
            result = 1;
        }
        const int row = rowAt(in.rec.x, in.rec.y);
        if (row >= 0) {
            pickedRow = row;
            look = 1;
            // Pressing the row already chosen takes no capture, as there is nothing to change.
            if (row != value) {
                flags |= kWidgetRedraw;
                pressed = 1;
                wemObjCapture(this);
                refresh();
                listPick = 1;
                result = 1;
            }
        }
        return result;
    }
    if (wemIsRelease(in, kEvLeftButton) && pressed) {
        pressed = 0;
        look = 0;
        int v = value;
        if (listPick) {
            const int row = rowAt(in.rec.x, in.rec.y);
            // The pick counts when the release is on the row that was pressed; sliding to another
            // row cancels it.
            if (row == pickedRow && row >= 0 && row < rows) v = row;
        } else if (inside(sprite, in)) {
            v = rows > 0 ? (value + 1) % rows : 0;
        }
        // A step may end where it began, as with a single row, and then nothing is written or
        // told.
        if (v != value) {
            value = v;
            writeCell(paramId == kRadioRemapped && v >= 0 && v < 5 ? kRadioRowToCell[v] : v);
            changed = 1;
        }
        refresh();
        // Tells the stored number, not the row: for id 272, row 0 is told as 1.
        endRelease(this, readCell(value));
        // Left set, it would make the next click on the face look like a row pick.
        listPick = 0;
        return 1;
    }
    if (in.rec.buttonHeld == 1 && pressed) {
        if (!listPick) return followLook(this, inside(sprite, in));
    }
    return 0;
}

void CwemUIRadio::draw() {
    CwemUIObjBase::draw();
    if (marker && wemSpriteVisible(marker)) {
        wemSpriteDraw(plate);
        wemSpriteDraw(marker);
    }
}

// --- CwemUISpin --------------------------------------------------------------------------

CwemUISpin::~CwemUISpin() { CwemUISpin::releaseParts(); }

void CwemUISpin::releaseParts() {
    delete edit;
    edit = nullptr;
    sprite = nullptr;
}

void CwemUISpin::createDefault() {
    if (created) return;
    textures[0] = wemTexture(kPicSpinUp);
    textures[1] = wemTexture(kPicSpinUpPressed);
    textures[2] = wemTexture(kPicSpinDown);
    textures[3] = wemTexture(kPicSpinDownPressed);
    sprite = wemSpriteNew(kPicSpinUp);
    downArrow = wemSpriteNew(kPicSpinDown);
    if (!sprite || !downArrow) return;
    sprite->width = downArrow->width = 25;
    sprite->height = downArrow->height = 15;
    // The up arrow is also the parent of the edit and the down arrow, so moving it moves the whole
    // spin.
    wemSpriteSetPos(sprite, -43, -20);
    downArrow->parent = sprite;
    wemSpriteSetPos(downArrow, 0, 40);
    edit = new CwemUIEdit();
    edit->createDefault();
    if (edit->sprite) {
        edit->sprite->parent = sprite;
        wemSpriteSetPos(edit->sprite, 0, 20);
    }
    edit->editable = 1;
    edit->drawPlate = 1;
    // Copied here as well as in setParamId, so the two can be called in either order.
    edit->minimum = (int)minimum;
    edit->maximum = (int)maximum;
    created = 1;
}

void CwemUISpin::setParamId(int id) {
    paramId = id;
    int32_t lo, hi;
    if (paramRangeGet(id, &lo, &hi) == 0) {
        minimum = (float)lo;
        maximum = (float)hi;
    } else {
        minimum = -3.0f;
        maximum = 3.0f;
    }
    if (edit) {
        edit->minimum = (int)minimum;
        edit->maximum = (int)maximum;
    }
}

void CwemUISpin::refresh() {
    value = readCell(value);
    // Just the arrow last pressed changes its picture. The release refreshes it to normal before
    // the other can be pressed.
    const int base = upPressed ? 0 : 2;
    show(pressedArrow(), textures[base + (look ? 1 : 0)]);
    if (edit) edit->showNumber(value);
    lastShown = value;
}

void CwemUISpin::settle(int v) {
    // Clamping comes before the comparison: at a maximum of 3, a step to 4 falls back to 3 and
    // counts as no change.
    if (v < (int)minimum) v = (int)minimum;
    if (v > (int)maximum) v = (int)maximum;
    if (v != value) changed = 1;
    value = v;
    writeCell(value);
    refresh();
    flags |= kWidgetRedraw | kWidgetReleased;
}

int CwemUISpin::handleInput(InputState in) {
    if (!sprite) return 0;
    int result = 0;
    // The edit sees each event first; when it takes one, the arrows below are skipped. The spin
    // captures on its behalf, and a typed number goes through the same clamping as an arrow step.
    if (edit && edit->handleInput(in)) {
        wemObjCapture(this);
        flags |= kWidgetRedraw;
        result = 1;
        if (edit->entered) settle(edit->getValue());
    }
    if (!result && wemIsPress(in, kEvLeftButton) && !(flags & kWidgetDisabled)) {
        const bool up = inside(sprite, in), down = inside(downArrow, in);
        if (up || down) {
            pressed = 1;
            upPressed = up ? 1 : 0;
            look = 1;
            refresh();
            flags |= kWidgetRedraw;
            wemObjCapture(this);
            result = 1;
        }
    } else if (!result && wemIsRelease(in, kEvLeftButton) && pressed) {
        pressed = 0;
        look = 0;
        int v = value;
        // Off the arrow the value stays, yet settling still runs to restore the picture and mark
        // the release.
        if (inside(pressedArrow(), in)) v += upPressed ? 1 : -1;
        settle(v);
        result = 1;
    } else if (!result && in.rec.buttonHeld == 1 && pressed) {
        result = followLook(this, inside(pressedArrow(), in));
    }
    if (changed) wemNotifyChange(paramId, kDefaultCategory, getValue(), this);
    return result;
}

void CwemUISpin::draw() {
    CwemUIObjBase::draw();
    if (sprite && wemSpriteVisible(sprite)) {
        if (edit) edit->draw();
        wemSpriteDraw(downArrow);
    }
}

// --- CwemUIGroupButton -------------------------------------------------------------------

void CwemUIGroupButton::createDefault() {
    if (created) return;
    textures[0] = wemTexture(kPicGroupOn);
    textures[1] = wemTexture(kPicGroupOnPressed);
    textures[2] = wemTexture(kPicGroupOff);
    textures[3] = wemTexture(kPicGroupOffPressed);
    // An anchor without a picture of its own; the buttons hang from it 70 apart.
    sprite = wemSpriteNew(-1);
    if (!sprite) return;
    for (int i = 0; i < 3; ++i) {
        buttons[i] = wemSpriteNew(kPicGroupOn);
        if (!buttons[i]) return;
        buttons[i]->parent = sprite;
        wemSpriteSetPos(buttons[i], 0, 70.0f * i);
    }
    created = 1;
}

void CwemUIGroupButton::setParamId(int id) {
    paramId = id;
    count = id == 365 ? 2 : 3;
}

void CwemUIGroupButton::refresh() {
    value = readCell(value);
    CwemTexObj* on = textures[look ? 1 : 0];
    CwemTexObj* off = textures[look ? 3 : 2];
    // At rest: all off, then the chosen one on. A value outside 1 to count leaves all off.
    if (pressedIndex < 0 || pressedIndex >= count) {
        for (int i = 0; i < count; ++i) show(buttons[i], textures[2]);
        if (value >= 1 && value <= count) show(buttons[value - 1], on);
        return;
    }
    if (value == 0) {
        for (int i = 0; i < count; ++i) show(buttons[i], textures[2]);
        show(buttons[pressedIndex], off);
    } else if (value - 1 == pressedIndex) {
        for (int i = 0; i < count; ++i) show(buttons[i], textures[2]);
        show(buttons[pressedIndex], on);
    } else {
        // Another button is on and keeps its picture until the release decides.
        show(buttons[pressedIndex], off);
    }
}

int CwemUIGroupButton::handleInput(InputState in) {
    if ((flags & kWidgetDisabled) || !sprite) return 0;
    if (wemIsPress(in, kEvLeftButton)) {
        bool any = false;
        for (int i = 0; i < count; ++i)
            if (inside(buttons[i], in)) {
                pressedIndex = i;
                any = true;
            }
        if (!any) return 0;
        takePress(this);
        return 1;
    }
    if (wemIsRelease(in, kEvLeftButton) && pressed) {
        // Kept in a local because the refresh needs pressedIndex at -1 to draw the resting state.
        const int i = pressedIndex;
        pressed = 0;
        look = 0;
        pressedIndex = -1;
        if (i >= 0 && i < count && inside(buttons[i], in)) {
            previous = value;
            // Clicking the button that is on turns it off: with value 2, button index 1 gives 0
            // and index 0 gives 1.
            value = value == i + 1 ? 0 : i + 1;
            writeCell(value);
            changed = 1;
        }
        refresh();
        endRelease(this, getValue());
        return 1;
    }
    if (in.rec.buttonHeld == 1 && pressed && pressedIndex >= 0 && pressedIndex < count) {
        return followLook(this, inside(buttons[pressedIndex], in));
    }
    return 0;
}

void CwemUIGroupButton::draw() {
    if (!sprite || !wemSpriteVisible(sprite)) return;
    for (int i = 0; i < count; ++i) wemSpriteDraw(buttons[i]);
}
