// The input record a screen hands to its widgets and frames.
#pragma once

#include <stdint.h>

struct ParamImage;

// Event ids of the records.
enum WemEvent : int {
    kEvLeftButton = 1,
    kEvRightButton = 2,
    kEvMiddleButton = 3,
    kEvPointerX = 4,
    kEvPointerY = 5,
    kEvWheelForward = 6,
    kEvWheelBack = 7,
    kEvShown = 18,
    kEvResized = 19,
    kEvArrowLeft = 137,
    kEvArrowDown = 138,
    kEvArrowRight = 139,
    kEvArrowUp = 140,
    kEvKeypad0 = 150,
    kEvKeypadMinus = 162,
    kEvKeypadEnter = 163,
    kEvControl1 = 212,
    kEvAlt1 = 213,
    kEvAlt2 = 214,
    kEvControl2 = 215,
    kEvShift1 = 216,
    kEvShift2 = 217,
    kEvEnter = 220,
    kEvBackspace = 223,
    kEvDelete = 224,
    kEvSemicolon = 225,
    kEvMinus = 230,
};

// Button arguments.
enum : int { kArgRelease = 0, kArgPress = 1, kArgDoubleClick = 2 };

// Words 3 to 27 of the input record, kept live inside the screen. Word 26 holds a pointer,
// which does not fit a 32-bit word on the 64-bit build: the record is typed, in word order.
struct WemInputRecord {
    float x, y;                // 3, 4: pointer
    float prevX, prevY;        // 5, 6: pointer before this event
    float pressX, pressY;      // 7, 8: last press of the first button
    float knobX, knobY;        // 9, 10: centre of the knob being turned
    int32_t buttonHeld;        // 11
    int32_t controlHeld;       // 12
    int32_t shiftHeld;         // 13
    int32_t screen[8];         // 14-21: the screen's own
    int32_t width, height;     // 22, 23: window client size
    int32_t scrollX, scrollY;  // 24, 25
    ParamImage* image;         // 26
    int32_t extra;             // 27: the screen's own
};

struct InputState {
    int32_t id;   // 16 bits used
    int32_t arg;  // 16 bits used
    int32_t ch;   // low byte
    WemInputRecord rec;
};

inline bool wemIsPress(const InputState& in, int button) {
    return in.id == button && (in.arg == kArgPress || in.arg == kArgDoubleClick);
}
inline bool wemIsRelease(const InputState& in, int button) {
    return in.id == button && in.arg == kArgRelease;
}
inline bool wemIsControlKey(int id) { return id == kEvControl1 || id == kEvControl2; }
