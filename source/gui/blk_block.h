// The block toolkit of the simple windows: areas of a window, each holding blocks (buttons,
// pictures, edits, combo boxes, scroll bars, sliders) placed by anchor rules. Plain records in
// two-way lists, free functions and callbacks.
#pragma once

#include <stdint.h>

class CwemTexObj;
struct area;
struct block;

enum BlockKind : int {
    kBlockButton = 0,
    kBlockPicture = 1,
    kBlockEdit = 2,
    kBlockCombo = 3,
    kBlockScroll = 4,
    kBlockSlider = 5,
};

enum AreaKind : int {
    kAreaPlain = 0,
    kAreaList = 1,  // the action-list rows
    kAreaFrame = 2,
    kAreaBar = 3,
    kAreaWindow = 4,   // takes the whole client area
    kAreaOverlay = 5,  // drawn on every pass, never cleared
};

enum : int {
    kAreaDirty = 0x2,
    kAreaCreated = 0x3,  // what creators set
};

enum : int {
    kBlockCreated = 15,  // what creators set
    kBlockDrawn = 0x4,
    kBlockInput = 0x8,
    kBlockToggled = 1 << 26,
    kBlockPressed = 1 << 27,
};

// Anchor bits of blkLayout.
enum : int {
    kAnchorCentreX = 0x01,
    kAnchorCentreY = 0x02,
    kAnchorLeft = 0x04,
    kAnchorTop = 0x08,
    kAnchorRight = 0x10,
    kAnchorBottom = 0x20,
    kAnchorRelX = 0x40,
    kAnchorRelY = 0x80,
    kAnchorAfter = 0xC0,  // a row built as a chain: relative to the predecessor
};

// Button flags of blkInput.
enum : int {
    kBlkHeld = 0x1,        // a button is held or is being pressed by this event
    kBlkLeftPress = 0x8,   // this event is a left press
    kBlkRightPress = 0x10  // this event is a right press (the list window's double click)
};
const int kBlkShiftAlone = 3;  // modifier word

const int kBlkNameMax = 15;
const int kBlkScrollWidth = 10;
const int kBlkComboHeight = 24;

// A picture of the resource pack as the toolkit draws it.
struct tex {
    CwemTexObj* object;
    int width, height;  // pixels
    float u, v;         // image size / texture size
};

typedef int (*BlkAreaOutsideFn)(area*);
typedef void (*BlkAreaFn)(area*);
typedef void (*BlkBlockFn)(block*);

struct area {
    area* next;
    area* prev;
    int kind;
    int width, height;
    int left, top, right, bottom;  // window client coordinates
    block* firstBlock;
    block* lastBlock;
    int flags;
    BlkAreaOutsideFn onOutside;
    BlkAreaFn onRedraw;
    int scrolling;      // 1 while a scroll-bar thumb of this area is held
    int contentOffset;  // <= 0, set by the area's scroll bar
};

struct block {
    block* next;
    block* prev;
    char name[16];
    int kind;
    int left, top, right, bottom;  // area coordinates
    int x, y;
    int x2, y2;
    int flags;
    int anchor;
    block* relative;
    area* owner;
    BlkBlockFn onClick;
    BlkBlockFn onLayout;
    void* data;  // the kind's record, owned by the block
    // The event that last moved a scroll bar or slider: an event reaches a captured block
    // both through the capture list and through its area, and must move it once.
    uint32_t movedInEvent;
};

struct butDat {
    tex* picture[3];  // normal, pressed, on (none for a push button)
    int state;        // 0 normal, 1 pressed, 2 on
    int previousState;
};
struct texDat {
    tex* picture;
};
struct edDat {
    tex* background;
    char* text;  // host buffer of at least maxLength + 1 bytes
    int maxLength;
    int editing;
    int caret;
    int anchor;  // selection anchor
    int textOffsetX;
    int reserved;
};
struct cmbDat {
    int boxWidth;
    int reserved[2];
};
const int kScrPictures = 10;
struct scrDat {
    tex* picture[kScrPictures];  // track top, track, track bottom, thumb top, middle, bottom
    int contentHeight;
    int viewHeight;
    int thumb;  // pixels from the track top
};
struct sliDat {
    tex* knob;
    int minValue, midValue, maxValue;
    int* value;      // the host's, or none
    int knobOffset;  // pixels from the track start
    int placed;
};

struct BlkPoint {
    int x, y;
};

// What the host window writes before it calls the toolkit for an event.
struct BlkInputState {
    int x, y;    // pointer, window client coordinates
    int dx, dy;  // movement since the previous event
    int buttons;
    int modifiers;
};
extern BlkInputState blkInput;

// What the toolkit calls of its host, the action-list window; each may be left empty.
struct BlkHostHooks {
    void (*viewClick)(area* list, BlkPoint point, int buttons);  // pointer events in a list area
    void (*viewDraw)(area* list);  // draws the rows of a dirty list area
    void (*refresh)();             // asks for a redraw of the window
    void (*commentClose)();        // closes the comment box
    void (*commentDraw)();         // draws the comment box, when one is shown
    int (*recording)();            // 1 while the window records (the list takes no clicks)
    void (*markModified)();        // marks the current document, if any, modified
    block* listScrollBar;          // the list's scroll bar, moved by blkScrollBy
};
extern BlkHostHooks blkHost;

// --- Records ----------------------------------------------------------------------------
// Builders: each record is zero-filled and tagged with its name. Null without memory.
area* blkAreaCreate(int kind, int left, int top, int right, int bottom);
// Sets the rectangle, width and height.
void blkAreaSetRect(area* a, int left, int top, int right, int bottom);
// A block linked at the tail of the area's list (flags 15, no kind data); the name is cut to
// 15 characters.
block* blkBlockCreate(area* owner, int kind, const char* name, int x, int y, int anchor,
                      block* relative);
// Kind data; each returns 1, or 0 (the block keeps none) without memory.
int blkSetButDat(block* b, tex* normal, tex* pressed, tex* on);
int blkSetTexDat(block* b, tex* picture);
int blkSetEdDat(block* b, tex* background, char* text, int maxLength, int textOffsetX);
int blkSetCmbDat(block* b, int boxWidth);
int blkSetSliDat(block* b, tex* knob, int minValue, int midValue, int maxValue, int* value);
// Gives a scroll bar a new scrDat with the template's ten pictures and blkScrollLayout.
void blkSetScrDat(tex* const* pictures, block* b);

// A picture record for a loaded texture object (extents from its texture size); null without
// an object or memory. The object stays the caller's.
tex* blkTexCreate(CwemTexObj* object);
void blkTexFree(tex* picture);

// A window's area list.
struct BlkAreaList {
    area* first;
    area* last;
};
void blkAreaAppend(BlkAreaList* list, area* a);
// Frees every area with its blocks and empties the list.
void blkAreaListFree(BlkAreaList* list);
// A resized window: every full-window area takes the new client area, is laid out again and
// invalidated. The host sets the other areas' rectangles itself.
void blkWindowResized(BlkAreaList* list, int width, int height);

// --- Layout -----------------------------------------------------------------------------
BlkPoint blkNaturalSize(const block* b);
BlkPoint blkSliderSize(const block* b);
void blkLayout(block* b);
// Lays out the area's blocks in list order.
void blkAreaLayout(area* a);

// Marks the area dirty, runs its redraw callback and asks the host for a redraw.
void blkAreaInvalidate(area* a);
// A button back to its normal look, pressed and toggled bits cleared; nothing invalidated.
void blkButtonReset(block* b);

// Strict containment on all four sides.
inline bool blkInside(int left, int top, int right, int bottom, int x, int y) {
    return left < x && x < right && top < y && y < bottom;
}
