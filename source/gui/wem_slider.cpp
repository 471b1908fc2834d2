/*
 * Implements two faders and a rotary knob, along with the conversions between a parameter's value
 * and the number shown for it. setParamId brings in the range, handleInput turns pointer, key and
 * typed input into a value, and refresh reads the bound cell and updates the sprites. The slider
 * and the knob write changes to their cell and report them through wemNotifyChange. A widget
 * captures itself when a drag begins and raises kWidgetReleased to be let go, which the object
 * manager sees only if handleInput returns nonzero.
 */
#include "wem_slider.h"

#include "app_state.h"
#include "wem_frame.h"
#include "wem_screen.h"

#include <math.h>

// The entries rise from 0 to 100 without a gap, but some numbers stand twice. Going back from a
// shown number is therefore ambiguous, and wemDisplayInverse takes the lower value.
const uint8_t wem100StepTable[128] = {
    0,  1,  2,  2,  3,  4,  5,  5,  6,  7,  8,  9,  9,  10, 11, 12, 13, 13,  14, 15, 16, 16,
    17, 18, 19, 20, 20, 21, 22, 23, 23, 24, 25, 26, 27, 27, 28, 29, 30, 30,  31, 32, 33, 34,
    34, 35, 36, 37, 38, 38, 39, 40, 41, 41, 42, 43, 44, 45, 45, 46, 47, 48,  48, 49, 50, 51,
    52, 52, 53, 54, 55, 56, 56, 57, 58, 59, 60, 60, 61, 62, 63, 63, 64, 65,  66, 67, 67, 68,
    69, 70, 71, 71, 72, 73, 74, 75, 75, 76, 77, 78, 79, 79, 80, 81, 82, 83,  83, 84, 85, 86,
    87, 87, 88, 89, 90, 90, 91, 92, 93, 94, 94, 95, 96, 97, 98, 98, 99, 100,
};

namespace {

int clampInt(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

bool inside(const CwemSprite* s, float x, float y) { return s && wemSpriteHitTest(s, x, y); }

// A nonzero arg means the key is going down, so letting the key go does not step a second time.
bool arrowDown(const InputState& in) {
    return in.arg != 0 && (in.id == kEvArrowLeft || in.id == kEvArrowDown);
}
bool arrowUp(const InputState& in) {
    return in.arg != 0 && (in.id == kEvArrowRight || in.id == kEvArrowUp);
}
bool controlReleased(const InputState& in) { return wemIsControlKey(in.id) && in.arg == 0; }

bool view100() { return (appFlags & kView100Step) != 0; }

// Faders and knobs with these ids return to their centre on a double-click.
constexpr int kFaderResetIds[] = {271, 282, 296, 297, 298, 304, 305, 306, 307};
constexpr int kKnobResetIds[] = {265, 266, 275, 289, 455};

template <size_t N>
bool listed(const int (&ids)[N], int id) {
    for (int i : ids)
        if (i == id) return true;
    return false;
}

// The caller owns the field and deletes it in releaseParts. Its sprite hangs on the parent, with y
// as the offset from it.
CwemUIEdit* valueEdit(CwemSprite* parent, float y, int minimum, int maximum) {
    CwemUIEdit* e = new CwemUIEdit();
    e->createDefault();
    if (e->sprite) {
        e->sprite->parent = parent;
        wemSpriteSetPos(e->sprite, 0, y);
    }
    e->editable = 1;
    e->minimum = minimum;
    e->maximum = maximum;
    return e;
}

// Takes the parameter's range for the control, centred between its ends, and for its value
// field where it has one.
void takeRange(int id, float* minimum, float* maximum, float* centre, CwemUIEdit* edit) {
    // The centre may fall between two values: 0 to 127 gives 63.5, which the double-click reset
    // later cuts to 63.
    int lo, hi;
    wemParamRange(id, &lo, &hi);
    *minimum = (float)lo;
    *maximum = (float)hi;
    *centre = (*minimum + *maximum) / 2;
    if (edit) {
        edit->minimum = lo;
        edit->maximum = hi;
    }
}

}  // namespace

// Scales the distance from zero by 50/63, rounds it and puts the sign back. 32 gives 25.4 and
// shows as 25; -64 gives 51 after rounding and is held at -50.
int wemDisplayBipolar(int v) {
    const float scaled = floorf((float)abs(v) * 50.0f / 63.0f + 0.5f);
    const int m = scaled > 50.0f ? 50 : (int)scaled;
    return v < 0 ? -m : m;
}

// The maximum picks the scale: 127 uses the table, 63 the two-sided scale, and other ranges show
// the value as it is. The clamp keeps the table index within its 128 entries.
int wemDisplay100(int value, int maximum) {
    if (maximum == 127) return wem100StepTable[clampInt(value, 0, 127)];
    if (maximum == 63) return wemDisplayBipolar(value);
    return value;
}

// There is no 0 on this scale: values 0 and 1 both show as 1.
int wemDisplayThird(int value) {
    const int v = clampInt(value, 0, 127);
    return v == 0 ? 1 : wem100StepTable[v];
}

// Searches upwards and returns the first value that shows as the number, so a round trip may land
// lower. With maximum 127, value 7 shows as 5 and comes back as 6; with 63, value 32 shows as 25
// and comes back as 31.
int wemDisplayInverse(int number, int maximum) {
    if (maximum == 127) {
        const int n = clampInt(number, 0, 100);
        for (int v = 0; v < 128; ++v)
            if (wem100StepTable[v] == n) return v;
        return 0;
    }
    if (maximum == 63) {
        const int n = clampInt(number, -50, 50);
        for (int r = 0; r < 128; ++r)
            if (wemDisplayBipolar(r - 64) == n) return r - 64;
        return 0;
    }
    return number > maximum ? maximum : number;
}

// Returns -1 for a number the scale does not have, such as 0 or 101. The knob then raises it to
// its minimum.
int wemDisplayThirdInverse(int number) {
    for (int v = 0; v < 128; ++v)
        if (wemDisplayThird(v) == number) return v;
    return -1;
}

// --- CwemUISlider ------------------------------------------------------------------------

CwemUISlider::~CwemUISlider() { CwemUISlider::releaseParts(); }

void CwemUISlider::releaseParts() {
    delete edit;
    edit = nullptr;
    sprite = nullptr;
}

void CwemUISlider::createDefault() {
    if (created) return;
    sprite = wemSpriteNew(kPicFaderTrack);
    thumb = wemSpriteNew(kPicFaderThumb);
    extra = wemSpriteNew(kPicFaderExtra);
    if (!sprite || !thumb || !extra) return;
    sprite->width = 25;
    sprite->height = 70;
    wemSpriteSetPos(sprite, 0, 0);
    thumb->parent = sprite;
    wemSpriteSetPos(thumb, 0, 0);
    extra->parent = sprite;
    extra->visible = 0;
    edit = valueEdit(sprite, -48, (int)minimum, (int)maximum);
    created = 1;
}

// Also passes the range to the value field if that exists already. The double-click flag is set
// for listed ids but not taken away for others.
void CwemUISlider::setParamId(int id) {
    paramId = id;
    takeRange(id, &minimum, &maximum, &centre, edit);
    flags |= kWidget100Step;
    if (listed(kFaderResetIds, id)) flags |= kWidgetResetOnDouble;
}

int CwemUISlider::displayValue() const {
    return (flags & kWidget100Step) && view100() ? wemDisplay100(value, (int)maximum) : value;
}

// Caps the upper end only; handleInput applies the minimum.
int CwemUISlider::fromDisplay(int number) const {
    if ((flags & kWidget100Step) && view100()) return wemDisplayInverse(number, (int)maximum);
    return number > (int)maximum ? (int)maximum : number;
}

void CwemUISlider::placeThumb() {
    if (!thumb) return;
    float& a = along();
    if (a > travel) a = (float)travel;
    if (a < -travel) a = (float)-travel;
    wemSpriteSetPos(thumb, thumbX, thumbY);
}

// The minimum lies at +travel and the offset is cut to whole pixels, so it does not convert back
// exactly. With a minimum of 0 and -2 units per pixel, value 5 gives -2.5, cut to -2, which reads
// back as 4.
void CwemUISlider::refresh() {
    value = readCell(value);
    along() = (float)((int)((value - minimum) / unitsPerPixel) + travel);
    if (thumb) wemSpriteSetPos(thumb, thumbX, thumbY);
    if (edit) edit->showNumber(displayValue());
}

// Works in stages: the value field first, then presses, the release of control, and last the
// running drag. Notifying and capturing wait until the end, when the value is settled.
int CwemUISlider::handleInput(InputState in) {
    if (!sprite) return 0;
    int used = 0;
    bool capture = false;
    if (edit) {
        // Handed over on each event, so the field follows a range that changed since it was made.
        edit->minimum = (int)minimum;
        edit->maximum = (int)maximum;
        if (edit->handleInput(in)) {
            capture = true;
            flags |= kWidgetRedraw;
            used = 1;
            if (edit->entered) {
                int v = fromDisplay(edit->getValue());
                if (v < (int)minimum) v = (int)minimum;
                if (v != value) changed = 1;
                value = v;
                writeCell(value);
                refresh();
                flags |= kWidgetRedraw | kWidgetReleased;
            }
        }
    }
    if (in.id == kEvLeftButton && in.arg == kArgPress) {
        // After a double-click the reset flag blocks further changes, so that the still held
        // button cannot drag the value off the centre. A fresh press lifts the block.
        reset = 0;
        // Tested before the track, which lies under the thumb. A thumb drag adds up movements
        // (trackMode 0), while a press on the track makes the thumb jump to the pointer (trackMode
        // 1).
        if (inside(thumb, in.rec.x, in.rec.y)) {
            dragging = 1;
            trackMode = 0;
            capture = true;
            used = 1;
        } else if (!in.rec.controlHeld) {
            // Letting go uses the record, so that the manager sees the released flag.
            if (dragging) {
                flags |= kWidgetRedraw | kWidgetReleased;
                used = 1;
            }
            dragging = 0;
            if (inside(sprite, in.rec.x, in.rec.y)) {
                dragging = 1;
                trackMode = 1;
                capture = true;
                used = 1;
            }
        }
    }
    // A press elsewhere with control held leaves the drag running, so letting go of control is
    // what ends it.
    if (controlReleased(in)) {
        flags |= kWidgetRedraw | kWidgetReleased;
        dragging = 0;
        used = 1;
    }
    if (dragging) {
        int v = value;
        const bool pointer = in.id == kEvPointerX || in.id == kEvPointerY || in.id == kEvLeftButton;
        const float moved = horizontal ? in.rec.x - in.rec.prevX : in.rec.y - in.rec.prevY;
        // A thumb held still keeps its value: the offset of a value does not map back to it
        // exactly.
        if (pointer && in.rec.buttonHeld && !reset && (trackMode || moved != 0.0f)) {
            const WemPoint c = wemSpriteAbsPos(sprite);
            if (trackMode)
                along() = horizontal ? in.rec.x - c.x : in.rec.y - c.y;
            else
                along() += moved;
            // Kept on the travel, so that a drag beyond an end turns back at once.
            if (along() > travel) along() = (float)travel;
            if (along() < -travel) along() = (float)-travel;
            // The reverse of the formula in refresh: an offset of +travel gives the minimum.
            v = (int)((along() - travel) * unitsPerPixel + minimum);
        } else if (!in.rec.buttonHeld) {
            // With the button up the offset follows the value again, so a key step starts from the
            // right place.
            along() = (float)((int)((value - minimum) / unitsPerPixel) + travel);
        }
        if (arrowDown(in)) v = value - 1;
        if (arrowUp(in)) v = value + 1;
        v = clampInt(v, (int)minimum, (int)maximum);
        const bool doubled =
            in.id == kEvLeftButton && in.arg == kArgDoubleClick && (flags & kWidgetResetOnDouble);
        if (doubled) v = (int)centre;
        if (v != value && !reset) {
            value = v;
            writeCell(value);
            if (doubled) {
                // Clears both offsets; refresh then works out the one along the travel from the
                // centre value.
                thumbX = thumbY = 0;
                refresh();
                reset = 1;
            } else {
                // refresh is avoided here, since it would recompute the offset from the truncated
                // value and a slow drag would lose its fractions of a step.
                placeThumb();
                if (edit) edit->showNumber(displayValue());
            }
            changed = 1;
            flags |= kWidgetRedraw;
        }
        if (pointer || arrowDown(in) || arrowUp(in)) used = 1;
    }
    if (changed) wemNotifyChange(paramId, kDefaultCategory, getValue(), this);
    if (capture) wemObjCapture(this);
    return used;
}

// The track itself is not drawn here; its sprite serves as parent and hit area.
void CwemUISlider::draw() {
    if (thumb && wemSpriteVisible(thumb)) wemSpriteDraw(thumb);
    if (showEdit == 1 && (appFlags & kViewValueFields) && edit) edit->draw();
}

// --- CwemUIVolume ------------------------------------------------------------------------

CwemUIVolume::~CwemUIVolume() { CwemUIVolume::releaseParts(); }

void CwemUIVolume::releaseParts() {
    delete edit;
    edit = nullptr;
    sprite = nullptr;
}

// A negative glyph set asks for the plain field, others for a glyph font. sprite must exist by
// now, because the field is hung on it.
void CwemUIVolume::makeEdit(int glyphSet, float y) {
    if (glyphSet < 0) {
        edit = valueEdit(sprite, y, (int)minimum, (int)maximum);
        return;
    }
    edit = new CwemUIEdit();
    edit->createWithFont(glyphSet);
    if (edit->sprite) {
        edit->sprite->parent = sprite;
        wemSpriteSetPos(edit->sprite, 0, y);
    }
    edit->editable = 1;
    edit->minimum = (int)minimum;
    edit->maximum = (int)maximum;
}

// The first picture is the knob's face and the second, if given, an overlay on it; further ones
// are ignored. A missing overlay does not stop the knob from being made.
void CwemUIVolume::createFromTextures(const int* pictures, int n) {
    if (created || !pictures || n <= 0) return;
    textureCount = n > 2 ? 2 : n;
    for (int i = 0; i < textureCount; ++i) textures[i] = wemTexture(pictures[i]);
    sprite = wemSpriteNew(pictures[0]);
    if (!sprite) return;
    if (n >= 2) {
        overlay = wemSpriteNew(pictures[1]);
        if (overlay) {
            overlay->parent = sprite;
            wemSpriteSetPos(overlay, 0, 0);
        }
    }
    makeEdit(-1, 30);
    created = 1;
}

void CwemUIVolume::createDefault() {
    if (created) return;
    sprite = wemSpriteNew(kPicKnobFace);
    if (!sprite) return;
    makeEdit(-1, 30);
    created = 1;
}

void CwemUIVolume::createWithGlyphEdit() {
    if (created) return;
    sprite = wemSpriteNew(kPicKnobFace);
    if (!sprite) return;
    makeEdit(3, 35);
    created = 1;
}

void CwemUIVolume::setParamId(int id) {
    paramId = id;
    takeRange(id, &minimum, &maximum, &centre, edit);
    flags |= kWidget100Step;
    if (listed(kKnobResetIds, id)) flags |= kWidgetResetOnDouble;
    // A range of one value has no sweep to share out.
    degreesPerStep = maximum > minimum ? sweep / (maximum - minimum) : sweep;
}

// Works out the angle but leaves the sprite alone until refresh. With a start angle of 45 and 2
// degrees per step, value 10 over a minimum of 0 stands at 65.
void CwemUIVolume::setValue(int v) {
    value = v;
    angle = (v - minimum) * degreesPerStep + startAngle;
}

// Mode 1 has its own scale without a zero. Mode 0 shows the number 12 below the value, so 24
// appears as 12.
int CwemUIVolume::displayValue() const {
    if (displayMode == 1) return wemDisplayThird(value);
    int shown = (flags & kWidget100Step) && view100() ? wemDisplay100(value, (int)maximum) : value;
    if (displayMode == 0) shown -= 12;
    return shown;
}

int CwemUIVolume::fromDisplay(int number) const {
    if (displayMode == 1) return wemDisplayThirdInverse(number);
    if ((flags & kWidget100Step) && view100()) return wemDisplayInverse(number, (int)maximum);
    return number > (int)maximum ? (int)maximum : number;
}

// Shows the angle as it stands and does not derive it from the value read, so setValue has to come
// first when the value has changed.
void CwemUIVolume::refresh() {
    value = readCell(value);
    if (sprite) sprite->angle = angle;
    if (edit) edit->showNumber(displayValue());
}

// Angles run clockwise from straight down: below the centre is 0, left 90, above 180 and right
// 270. acosf covers just half the circle, so points on the right are mirrored. dx and dy must not
// both be 0, as the length is a divisor.
float CwemUIVolume::pointAngle(float dx, float dy) {
    const float len = sqrtf(dx * dx + dy * dy);
    float a = acosf(dy / len) * 180.0f / 3.14159265f;
    if (dx > 0) a = 360.0f - a;
    return a;
}

// Callers must also report the event as used, or the manager would not act on the released flag.
void CwemUIVolume::endDrag() {
    flags |= kWidgetRedraw | kWidgetReleased;
    dragging = 0;
}

int CwemUIVolume::handleInput(InputState in) {
    if (!sprite) return 0;
    // The record was passed by value, so this limit stays within the knob and its field.
    if (in.rec.x < 1.0f) in.rec.x = 1.0f;
    if (in.rec.y < 1.0f) in.rec.y = 1.0f;
    int used = 0;
    if (edit) {
        const int took = edit->handleInput(in);
        // A disabled knob still lets its value field see the event but does nothing of its own.
        if (flags & kWidgetDisabled) return took;
        if (took) {
            wemObjCapture(this);
            used = 1;
            flags |= kWidgetRedraw;
            if (edit->entered) {
                int v = fromDisplay(edit->getValue());
                if (v < (int)minimum) v = (int)minimum;
                if (displayMode == 0) v += 12;
                if (v != value) changed = 1;
                setValue(v);
                writeCell(value);
                refresh();
                flags |= kWidgetRedraw | kWidgetReleased;
            }
        }
    } else if (flags & kWidgetDisabled) {
        return 0;
    }
    const WemPoint c = wemSpriteAbsPos(sprite);
    const float dx = in.rec.x - c.x, dy = in.rec.y - c.y;
    // On the exact centre the pointer has no angle: the knob keeps its angle and value.
    const bool onCentre = dx == 0.0f && dy == 0.0f;
    if (wemIsPress(in, kEvLeftButton)) {
        if (inside(sprite, in.rec.x, in.rec.y)) {
            dragging = 1;
            wemObjCapture(this);
            if (owner && owner->screenInput) {
                owner->screenInput->knobX = c.x;
                owner->screenInput->knobY = c.y;
            }
            if (!onCentre) {
                // The press just stores its angle. The value changes with the first move or
                // double-click after it, so a simple click leaves the parameter as it was.
                pressAngle = pointAngle(dx, dy);
                pressPending = 1;
            }
            used = 1;
        } else if (!in.rec.controlHeld && dragging) {
            endDrag();
            used = 1;
        }
    }
    if (controlReleased(in) && dragging) {
        endDrag();
        used = 1;
    }
    if (!dragging) {
        // Reached without a drag when a number was typed into the field, which has to be reported
        // too.
        if (changed) wemNotifyChange(paramId, kDefaultCategory, getValue(), this);
        return used;
    }
    const bool moved = (in.id == kEvPointerX || in.id == kEvPointerY) && in.rec.buttonHeld;
    const bool doubled = in.id == kEvLeftButton && in.arg == kArgDoubleClick;
    const bool arrow = arrowDown(in) || arrowUp(in);
    int v = value;
    bool pending = false;
    if (moved || doubled) {
        // The first move goes to the angle of the press, not to where the pointer is now; later
        // moves follow the pointer.
        if (pressPending) {
            angle = pressAngle;
            v = (int)((angle - startAngle) / degreesPerStep + minimum);
            pending = true;
        } else if (!onCentre) {
            const float a = pointAngle(dx, dy);
            const float f = (a - startAngle) / degreesPerStep + minimum;
            // Stops the knob from jumping across the gap at the bottom. If it stands at 270
            // degrees or more and the pointer suddenly asks for less than the centre, it stays at
            // the maximum; the next branch does the same for the minimum. Ranges of fewer than two
            // steps are exempt, since going from end to end is their normal move.
            if (maximum - minimum >= 2 && angle >= 270.0f && (int)f < centre) {
                v = (int)maximum;
            } else if (maximum - minimum >= 2 && angle <= 90.0f && (int)f > centre) {
                v = (int)minimum;
            } else {
                angle = a;
                v = (int)f;
            }
        }
        used = 1;
    } else if (arrow) {
        v = value + (arrowUp(in) ? 1 : -1);
        used = 1;
    } else if (!pressPending && in.id != kEvLeftButton) {
        // Other events let a captured knob follow its cell when that was changed elsewhere. A
        // waiting press holds this back.
        setValue(readCell(value));
        refresh();
    }
    v = clampInt(v, (int)minimum, (int)maximum);
    if (doubled && (flags & kWidgetResetOnDouble)) v = (int)centre;
    // A pending press goes through even when the value is the same, so that setValue brings the
    // angle from the pointer back to that of the value.
    if (v != value || pending) {
        setValue(v);
        writeCell(value);
        refresh();
        changed = 1;
        flags |= kWidgetRedraw;
        // A key step does not use up the press, which still waits for its first move.
        if (!arrow) pressPending = 0;
    }
    if (changed) wemNotifyChange(paramId, kDefaultCategory, getValue(), this);
    return used;
}

void CwemUIVolume::draw() {
    if (!sprite || !wemSpriteVisible(sprite)) return;
    wemSpriteDraw(sprite);
    if (overlay) wemSpriteDraw(overlay);
    if ((appFlags & kViewValueFields) && !(flags & kWidgetAltFace) && edit) edit->draw();
}

// --- CwemUISlider2 -----------------------------------------------------------------------

CwemUISlider2::~CwemUISlider2() { CwemUISlider2::releaseParts(); }

void CwemUISlider2::releaseParts() {
    delete edit;
    edit = nullptr;
    sprite = nullptr;
}

void CwemUISlider2::createDefault() {
    const int pictures[2] = {-1, kPicFaderThumb};
    createFromTextures(pictures);
    if (thumb) wemSpriteSetPos(thumb, 0, 0);
}

// pictures must hold two entries, the track and the thumb; -1 stands for a sprite without a
// picture.
void CwemUISlider2::createFromTextures(const int* pictures) {
    if (created || !pictures) return;
    sprite = wemSpriteNew(pictures[0]);
    thumb = wemSpriteNew(pictures[1]);
    if (!sprite || !thumb) return;
    sprite->width = 25;
    sprite->height = 70;
    thumb->parent = sprite;
    thumbX = thumbY = 50;
    wemSpriteSetPos(thumb, thumbX, thumbY);
    edit = new CwemUIEdit();
    edit->createDefault();
    created = 1;
}

void CwemUISlider2::setParamId(int id) {
    paramId = id;
    // This thumb's field keeps its own range.
    takeRange(id, &minimum, &maximum, &centre, nullptr);
}

// Measures from the centre, which lies at offset 0, and not from the minimum. With a centre of 64
// and 2 units per pixel, 84 gives -10 and 44 gives +10.
void CwemUISlider2::setValue(int v) {
    value = v;
    along() = -(v - centre) / unitsPerPixel;
}

// Moves the thumb to the stored offsets without working them out from the value; setValue does
// that.
void CwemUISlider2::refresh() {
    value = readCell(value);
    if (thumb) wemSpriteSetPos(thumb, thumbX, thumbY);
}

int CwemUISlider2::handleInput(InputState in) {
    if (!sprite) return 0;
    int used = 0;
    if (wemIsPress(in, kEvLeftButton)) {
        if (inside(thumb, in.rec.x, in.rec.y)) {
            dragging = 1;
            trackMode = 0;
            wemObjCapture(this);
            // Taking hold of the thumb changes no value yet, so the press is reported as unused
            // and the drag begins with the next event.
            return 0;
        }
        if (dragging) {
            flags |= kWidgetRedraw;
            used = 1;
        }
        dragging = 0;
        if (inside(sprite, in.rec.x, in.rec.y)) {
            dragging = 1;
            trackMode = 1;
            wemObjCapture(this);
        }
    }
    if (wemIsRelease(in, kEvLeftButton)) {
        flags |= kWidgetRedraw | kWidgetReleased;
        used = 1;
    }
    if (!dragging) return used;
    int v = value;
    if (in.rec.buttonHeld) {
        const WemPoint c = wemSpriteAbsPos(sprite);
        if (trackMode)
            along() = horizontal ? in.rec.x - c.x : in.rec.y - c.y;
        else
            along() += horizontal ? in.rec.x - in.rec.prevX : in.rec.y - in.rec.prevY;
        // The reverse of setValue: an offset of -10 with 2 units per pixel and a centre of 64
        // gives 84.
        v = (int)(centre - unitsPerPixel * along());
    }
    // A key moves this fader by ten, where the other controls step by one.
    if (arrowDown(in)) v = value - 10;
    if (arrowUp(in)) v = value + 10;
    // setValue also recomputes the offset from the clamped value, which holds the thumb at the end
    // of the range when the pointer goes beyond it.
    setValue(clampInt(v, (int)minimum, (int)maximum));
    refresh();
    flags |= kWidgetRedraw;
    return 1;
}

void CwemUISlider2::draw() {
    if (!sprite || !wemSpriteVisible(sprite)) return;
    if (!hideTrack) wemSpriteDraw(sprite);
    wemSpriteDraw(thumb);
}
