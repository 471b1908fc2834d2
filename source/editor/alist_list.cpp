/*
 * Draws the current document's groups, parts and steps as a scrolling list and turns clicks and
 * drags on it into selection, collapsing, moves and comment editing. Drawing and hit testing both
 * walk the rows with nextRow and place them with rowTop, so a click lands on the row that was
 * painted. A press arms a drag in alistList, alistDragTrack turns it into a real one once the
 * pointer moves far enough, and alistDragEnd performs the move. Changes to the selection or the
 * order are followed by alistRenumber, because positions come from the row number stored in each
 * item. Playback blocks selecting, collapsing and opening comments.
 */
#include "alist_list.h"

#include "alist_screen.h"
#include "alist_text.h"
#include "alist_play.h"
#include "alist_replay.h"
#include "app_windows.h"

#include "blk_draw.h"
#include "blk_input.h"
#include "os_draw.h"
#include "fix_font.h"
#include "os_font.h"
#include "os_window.h"
#include "param_model.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Zeroed state means no drag is armed and no comment font is held; a null comment.font is the test
// for a closed box.
sAlistList alistList = {};

namespace {

const int kFontSize = 10;
const int kGroupBoxX = 4, kPartBoxX = 20, kBoxSize = 10;
// The tree lines run through the middle of the boxes: 4 + 5 = 9 for groups and 20 + 5 = 25 for
// parts.
const int kGroupLineX = 9, kPartLineX = 25;
const int kGroupTextX = 16, kPartTextX = 32, kStepTextX = 64;
const int kBaseline = 13;
const int kSymbolTop = 4;  // a symbol glyph's top in its row
const float kCommentFontSize = 12.0f;
const int kCommentPadX = 16, kCommentPadY = 3;

struct Rgb {
    float r, g, b;
};
constexpr Rgb kBlack = {0, 0, 0};
constexpr Rgb kLfo = {0.5f, 0.5f, 1.0f};
constexpr Rgb kModLfo = {1.0f, 0.0f, 0.0f};
constexpr Rgb kTone = {1.0f, 0.5f, 0.15f};

// Colour of each section number; sections past the table keep the current colour.
constexpr const Rgb* kSectionColours[] = {
    &kBlack, &kBlack,  &kBlack, &kLfo,   &kTone,   &kTone,  &kTone, &kModLfo,
    &kLfo,   &kTone,   &kTone,  &kTone,  &kModLfo, &kLfo,   &kTone, &kTone,
    &kTone,  &kModLfo, &kBlack, &kBlack, &kBlack,  &kBlack,
};

// Picture glyphs of the screen font's symbol sheet for the wave and shape names 0 to 4.
constexpr int kWaveSymbols[] = {2, 3, 5, 0, 1};   // SAW, SQUARE, PW, TRIANGLE, SINE
// The value orders differ but the glyphs are shared: SAW is value 0 in the wave table and value 2
// here, and both give glyph 2.
constexpr int kShapeSymbols[] = {0, 1, 2, 3, 4};  // TRIANGLE, SINE, SAW, SQUARE, S&H
// The effect each of the four EFFECTS switches turns on.
constexpr const char* kEffectNames[] = {"DISTORTION", "FLANGER", "DELAY", "REVERB"};

bool playing() { return (alistCtx.state & kAlistPlaying) != 0; }
area* listArea() { return alistScreen.areas.list; }

void fill(int left, int top, int right, int bottom) {
    wemDrawRectOutline(left, top, right, bottom);
}

// The next row of the list: the children of a collapsed item have none.
AlistI* nextRow(AlistI* item) {
    // An expanded item with children is followed by its first child. Otherwise the loop climbs
    // until a level has a next sibling: from the last step of a group's last part it passes the
    // part, then the group, and returns the next group.
    if (item->children.head && !(item->flags & kAlistCollapsed)) return alistFirst(item->children);
    for (AlistI* i = item; i; i = i->level == kAlistStep ? i->part : i->group) {
        if (i->next) return i->next;
        // Groups are the top level, so a group without a next sibling ends the list.
        if (i->level == kAlistGroup) break;
    }
    return nullptr;
}

// The list's text: names and values in the fixed font, which stays whole at the size of a
// row; the wave and shape pictures in the screen font's symbol glyphs.
struct ListFont {
    // The screen font is shared, so its metrics are changed only for the lifetime of this object
    // and put back by the destructor. Pass it by reference: a copy's destructor would restore the
    // old sizes while rows are still being drawn.
    CwemFont* f = alistScreen.font;
    int size = 0, width = 0, height = 0, advance = 0;
    ListFont() {
        if (!f) return;
        size = f->size, width = f->glyphWidth, height = f->glyphHeight, advance = f->advance;
        f->size = f->glyphWidth = f->glyphHeight = f->advance = kFontSize;
        f->align = kAlignLeft;
    }
    ~ListFont() {
        if (!f) return;
        f->size = size, f->glyphWidth = width, f->glyphHeight = height, f->advance = advance;
    }
    // A value text may start with one symbol ("@nn").
    static int symbolOf(const char* s) {
        // Characters are tested in order, so a short string stops at its terminator before
        // anything past it is read. "@05  3" gives 5, plain text gives -1.
        if (!s || s[0] != '@' || s[1] < '0' || s[1] > '9' || s[2] < '0' || s[2] > '9') return -1;
        return (s[1] - '0') * 10 + (s[2] - '0');
    }
    int valueWidth(const char* s) const {
        if (!s) return 0;
        const int symbol = symbolOf(s);
        if (symbol < 0) return fixFontTextWidth(s);
        // Symbols below 8 take two cells, 20 pixels, and the others one. The text after the three
        // characters of the code is added, so "@05  3" is 20 plus the width of "  3".
        return (symbol < 8 ? 2 : 1) * kFontSize + fixFontTextWidth(s + 3);
    }
    // Right-aligns the value at the given x. It needs the same width as valueWidth reports, since
    // alistViewClick uses that width to find the value under the pointer.
    void value(const char* s, int right, int rowTop) const {
        if (!s || !s[0]) return;
        const int x = right - valueWidth(s);
        const int symbol = symbolOf(s);
        if (symbol < 0) {
            text(s, x, rowTop, 0, 0, 0);
            return;
        }
        if (f) {
            char glyph[4] = {s[0], s[1], s[2], 0};
            // The list is drawn with texturing off; the glyph needs it on, and it goes off again
            // for the rectangles that follow.
            osGDIEnable(kGlTexture2D);
            f->setColor(0, 0, 0, 1);
            f->draw(glyph, (float)x, (float)(rowTop + kSymbolTop));
            osGDIDisable(kGlTexture2D);
        }
        text(s + 3, x + (symbol < 8 ? 2 : 1) * kFontSize, rowTop, 0, 0, 0);
    }
    void text(const char* s, int x, int rowTop, float r, float g, float b) const {
        if (!s || !s[0]) return;
        osGDIColor3f(r, g, b);
        fixFontDrawText(s, (float)x, (float)(rowTop + kBaseline));
    }
};

void trimRight(char* s) {
    for (size_t n = strlen(s); n > 0 && s[n - 1] == ' '; --n) s[n - 1] = 0;
}

// An empty string also counts as only spaces.
bool onlySpaces(const char* s) {
    for (; *s; ++s)
        if (*s != ' ') return false;
    return true;
}

// During playback a step shows the value being played if it has one; otherwise, and whenever
// playback is off, it shows its newest value. The result may be null, and the row then has a name
// only.
const AlVal* shownValue(const AlistI* step) {
    if (playing() && step->currentValue) return step->currentValue;
    return alistNewestValue(step);
}

// Null for a section outside the table, which lets each caller choose: drawItemRow falls back to
// black, alistSectionColour leaves the colour as it was.
const Rgb* sectionColour(int section) {
    const int n = (int)(sizeof kSectionColours / sizeof kSectionColours[0]);
    return section >= 0 && section < n ? kSectionColours[section] : nullptr;
}

void drawStepRow(const ListFont& font, const AlistI* step, const AlVal* value, int top, int w) {
    char name[128], shown[128];
    alistRowNameText(step, name, sizeof name);
    font.text(name, kStepTextX, top, 0, 0, 0);
    if (!value) return;
    alistRowValueText(step, value, shown, sizeof shown);
    font.value(shown, w - kAlistValueRightGap, top);
}

// One row of an item as the list shows it, at the given row top.
void drawItemRow(const ListFont& font, const AlistI* item, int top, int w) {
    switch (item->level) {
    case kAlistGroup:
        font.text(item->label ? item->label : "XXXXX", kGroupTextX, top, 0, 0, 0);
        alistRowBox(kGroupBoxX, top, (item->flags & kAlistCollapsed) != 0, 1);
        break;
    case kAlistPart: {
        const Rgb* c = sectionColour(item->section);
        const Rgb k = c ? *c : kBlack;
        font.text(item->label ? item->label : "XXXXX", kPartTextX, top, k.r, k.g, k.b);
        alistRowBox(kPartBoxX, top, (item->flags & kAlistCollapsed) != 0, 1);
        break;
    }
    default: drawStepRow(font, item, shownValue(item), top, w); break;
    }
}

// The offset is zero or negative once the list is scrolled down: row 5 at offset -32 starts at 80
// - 32 = 48. The row number is a stored one, so it must be renewed after any change to which rows
// show.
int rowTop(const AlistI* item, int offset) { return item->row * kAlistRowHeight + offset; }

// Each item draws the line up to its previous sibling, or to its parent when it is the first
// child. The sibling may be many rows higher, so the line spans the rows of its children too.
void treeLines(const AlistI* item, int offset) {
    osGDIColor3f(0.35f, 0.35f, 0.35f);
    const int mid = rowTop(item, offset) + kAlistRowHeight / 2;
    if (item->level == kAlistGroup && item->prev) {
        const int from = rowTop((const AlistI*)item->prev, offset) + kAlistRowHeight / 2;
        fill(kGroupLineX, from, kGroupLineX + 1, mid);
    } else if (item->level == kAlistPart) {
        // The start at 12 pixels below the upper row's top is the lower edge of its box, so the
        // line hangs from the box.
        const AlistI* above = item->prev ? (const AlistI*)item->prev : item->group;
        if (above) fill(kPartLineX - 16, rowTop(above, offset) + 12, kPartLineX - 15, mid);
        fill(kPartLineX - 16, mid, kPartBoxX, mid + 1);
    } else if (item->level == kAlistStep) {
        const AlistI* above = item->prev ? (const AlistI*)item->prev : item->part;
        if (above) fill(kPartLineX, rowTop(above, offset) + 12, kPartLineX + 1, mid);
        fill(kPartLineX, mid, kStepTextX - 4, mid + 1);
    }
}

// The row the playback highlight sits on: the played group or part when collapsed, else
// the played step.
const AlistI* playedRow(const sAlist* doc) {
    if (!doc->playStep) return nullptr;
    // The group is tested before the part, because a collapsed group hides its parts whatever
    // their own flag says.
    if (doc->playGroup && (doc->playGroup->flags & kAlistCollapsed)) return doc->playGroup;
    if (doc->playPart && (doc->playPart->flags & kAlistCollapsed)) return doc->playPart;
    return doc->playStep;
}

int indentOf(const AlistI* item) {
    return item->level == kAlistGroup ? 16 : item->level == kAlistPart ? 32 : 64;
}

// The dragged item and its visible children at the pointer, over a dark veil.
void drawDragFeedback(const ListFont& font, const sAlist* doc, const area* a) {
    const AlistDrag& d = alistList.drag;
    const int w = a->width, offset = a->contentOffset;
    osGDIEnable(kGlBlend);
    osGDIColor4f(0, 0, 0, 0.6f);
    fill(0, 0, w, a->height);
    osGDIDisable(kGlBlend);
    // The red line lies under the drop row, where the item will go: drop row 2 at offset 0 puts it
    // around y = 48.
    const int line = (d.dropRow + 1) * kAlistRowHeight + offset;
    osGDIColor3f(1, 0, 0);
    fill(0, line - 1, w, line + 1);
    const AlistI* item = doc->current;
    if (!item) return;
    // The shift from the item's place in the list to the pointer, applied to all of its rows. With
    // its top at 48 and the press at 53, grabOffset is -5; a pointer at 90 puts the top at 85, a
    // shift of 37. The current offset cancels out, so scrolling during the drag doesn't pull the
    // item off the pointer.
    const int base = d.pointerY + d.grabOffset - rowTop(item, offset);
    for (const AlistI* i = item; i; i = nextRow(const_cast<AlistI*>(i))) {
        if (i != item && i->level <= item->level) break;  // past the item's own rows
        const int top = rowTop(i, offset) + base;
        osGDIColor3f(0.9f, 0.9f, 0.9f);
        fill(d.indent - 16, top, w, top + kAlistRowHeight);
        treeLines(i, offset + base);
        drawItemRow(font, i, top, w);
    }
}

// Content height of the list scroll bar.
void syncContent(const sAlist* doc) {
    block* b = alistScreen.blocks.scroll;
    if (!b || !b->data || !doc) return;
    // One row more than the document has, leaving an empty row at the end: 10 rows give 176
    // pixels.
    static_cast<scrDat*>(b->data)->contentHeight = (doc->rowCount + 1) * kAlistRowHeight;
}

// Row numbers are renewed after the replay, since rowTop depends on them. Callers pass a null
// target when a box is toggled or a press lands outside the rows.
void select(sAlist* doc, AlistI* target) {
    alistReplay(0, doc, target, 0, 0);
    alistRenumber(doc);
}

void armDrag(BlkPoint p) {
    alistList.drag.armed = 1;
    alistList.drag.dragging = 0;
    alistList.drag.pressPoint = p;
}

// Matches the box that alistRowBox draws, 3 to 13 pixels below the row top, edges included.
bool inBox(BlkPoint p, int boxX, int top) {
    return p.x >= boxX && p.x <= boxX + kBoxSize && p.y >= top + 3 && p.y <= top + 13;
}

sWin* windowRecord() { return appWindows.alist.win; }

// Only leaves a request in appComment. While commentBusy is set, a further request is dropped so
// that it can't replace the item already being edited.
void openCommentDialog(AlistI* step) {
    if (appComment.commentBusy || !windowRecord()) return;
    appComment.commentItem = step;
    appComment.commentRequest = 1;
    appComment.commentBusy = 1;
}

}  // namespace

// --- Drawing ----------------------------------------------------------------------------

void alistSectionColour(int section) {
    if (const Rgb* c = sectionColour(section)) osGDIColor3f(c->r, c->g, c->b);
}

void alistRowBox(int x, int y, int collapsed, int filled) {
    osGDIColor3f(0, 0, 0);
    fill(x, y + 3, x + kBoxSize, y + 13);
    osGDIColor3f(1, 1, 1);
    if (filled) fill(x + 1, y + 4, x + kBoxSize - 1, y + 12);
    osGDIColor3f(0, 0, 0);
    if (!filled) {
        // The outline alone: the inside keeps what lies under it.
        fill(x, y + 3, x + kBoxSize, y + 4);
        fill(x, y + 12, x + kBoxSize, y + 13);
    }
    // The horizontal bar alone makes a minus for an open item; the vertical bar added below makes
    // a plus for a collapsed one.
    fill(x + 1, y + 8, x + 9, y + 9);
    if (collapsed) fill(x + 5, y + 4, x + 6, y + 12);
}

void alistViewDraw(area* a) {
    sAlist* doc = alistCurrentDoc;
    if (!a) return;
    const int w = a->width, h = a->height, offset = a->contentOffset;
    osGDIDisable(kGlTexture2D);
    osGDIColor3f(1, 1, 1);
    fill(0, 0, w, h);
    osGDIColor3f(0.9f, 0.9f, 0.9f);
    // Starting at the offset ties the stripes to the rows, so the even rows stay grey while the
    // list scrolls.
    for (int y = offset; y < h; y += 2 * kAlistRowHeight)
        if (y + kAlistRowHeight > 0) fill(0, y, w, y + kAlistRowHeight);
    if (!doc) {
        osGDIEnable(kGlTexture2D);
        return;
    }
    syncContent(doc);

    // Without a played step, even during playback, the mark falls back to the current item in
    // pink.
    const AlistI* mark = playing() ? playedRow(doc) : nullptr;
    if (mark) {
        osGDIColor3f(0.5f, 0.8f, 0.5f);
    } else {
        mark = doc->current;
        osGDIColor3f(1, 0.7f, 0.7f);
    }
    if (mark) fill(0, rowTop(mark, offset), w, rowTop(mark, offset) + kAlistRowHeight);

    const ListFont font;
    for (AlistI* i = alistFirst(doc->items); i; i = nextRow(i)) {
        const int top = rowTop(i, offset);
        // Rows come in rising order, so the first one below the area ends the drawing.
        if (top >= h) break;
        treeLines(i, offset);
        if (top + kAlistRowHeight <= 0) continue;
        drawItemRow(font, i, top, w);
    }
    // Drawn last so that the veil covers the list and the dragged rows lie on top of it.
    if (alistList.drag.dragging) drawDragFeedback(font, doc, a);
    osGDIEnable(kGlTexture2D);
}

void alistRowNameText(const AlistI* step, char* out, int capacity) {
    if (!out || capacity <= 0) return;
    out[0] = 0;
    if (!step) return;
    const int32_t id = step->id;
    const bool control = (id >= 310 && id <= 313) || (id >= 344 && id <= 347) ||
                         (id >= 366 && id <= 370) || (id >= 388 && id <= 391) ||
                         (id >= 451 && id <= 466);
    // These ids take their name from the control sources, counted from 368: 370 asks for source 2,
    // while 310 or 367 gives the placeholder.
    if (control) {
        // Ids outside the control-source range have no control name.
        snprintf(out, (size_t)capacity, "%s", id >= 368 ? ctrlSourceName(id - 368) : "XXXX");
        return;
    }
    alistStepNameText(step, out, capacity);
    trimRight(out);
    if (!out[0]) snprintf(out, (size_t)capacity, "XXXXX");
}

void alistRowValueText(const AlistI* step, const AlVal* value, char* out, int capacity) {
    if (!out || capacity <= 0) return;
    out[0] = 0;
    if (!step || !value) return;
    const int32_t v = value->value;
    // The range test keeps the value inside the symbol tables; other values go on to the general
    // text below. For id 263, value 2 with pairValue 2 gives "@05  3"; for 290 or 300, value 4
    // gives "@04".
    if (v >= 0 && v <= 4 && (step->id == 263 || step->id == 290 || step->id == 300)) {
        const int symbol = step->id == 263 ? kWaveSymbols[v] : kShapeSymbols[v];
        if (step->id == 263)
            snprintf(out, (size_t)capacity, "@%02d  %d", symbol, value->pairValue + 1);
        else
            snprintf(out, (size_t)capacity, "@%02d", symbol);
        return;
    }
    if (step->id >= 258 && step->id <= 261 && value->subCount > 0) {
        // An effect chosen: the switches went together; the one left on names it.
        int chosen = v ? step->id : 0;
        const int count =
            value->subCount < kAlistMaxSubRecords ? value->subCount : kAlistMaxSubRecords;
        for (int k = 0; k < count; ++k) {
            const AItoge* sub = value->sub[k];
            if (sub && sub->id >= 258 && sub->id <= 261 && sub->value) chosen = sub->id;
        }
        snprintf(out, (size_t)capacity, "%s", chosen ? kEffectNames[chosen - 258] : "OFF");
        return;
    }
    alistStepValueText(step, value, out, capacity);
    // A value outside its name table has no name: show the number.
    const bool silent = step->id == 256 || step->id == 257;
    // Ids 256 and 257 may stay blank; for other ids a blank text is replaced by the number.
    if ((!out[0] || onlySpaces(out)) && !silent) snprintf(out, (size_t)capacity, "%d", v);
}

// --- Clicking ---------------------------------------------------------------------------

void alistViewClick(area* a, BlkPoint p, int buttons) {
    sAlist* doc = alistCurrentDoc;
    if (!a || !doc) return;
    const bool press = (buttons & kBlkLeftPress) != 0;
    const bool twice = (buttons & kBlkRightPress) && (buttons & kBlkHeld);
    const int offset = a->contentOffset, w = a->width;
    // A press on the scroll bar moves the list, it selects no row.
    const block* bar = alistScreen.blocks.scroll;
    const scrDat* bd = bar ? static_cast<const scrDat*>(bar->data) : nullptr;
    if (bd && bd->contentHeight > bd->viewHeight && p.x >= bar->left) return;
    bool hit = false, changed = false;
    for (AlistI* i = alistFirst(doc->items); i; i = nextRow(i)) {
        const int top = rowTop(i, offset);
        if (p.y < top || p.y >= top + kAlistRowHeight) continue;
        // Set even when the row ignores the click, so that the deselection after the loop happens
        // only for a press outside all rows.
        hit = true;
        if (i->level != kAlistStep) {
            if (!press || playing()) break;
            if (inBox(p, i->level == kAlistGroup ? kGroupBoxX : kPartBoxX, top)) {
                // The selection is dropped along with the toggle, so the current item can't be
                // left inside a closed branch. The loop must end here, as the rows below have
                // moved.
                i->flags ^= kAlistCollapsed;
                select(doc, nullptr);
            } else {
                select(doc, i);
                armDrag(p);
            }
            alistCommentClose();
            changed = true;
            break;
        }
        char shown[128];
        alistRowValueText(i, shownValue(i), shown, sizeof shown);
        const ListFont font;
        // The value zone reaches one text width to each side of the value's right edge: with w =
        // 300 and a width of 30 it runs from 250 to 310. A press there selects nothing and disarms
        // the drag.
        const int edge = w - kAlistValueRightGap, half = font.valueWidth(shown);
        const bool onValue = p.x >= edge - half && p.x <= edge + half;
        if (onValue && !twice) alistList.drag.armed = 0;
        if (twice && !playing()) {
            openCommentDialog(i);
            break;
        }
        if (press && !onValue && !playing()) {
            select(doc, i);
            armDrag(p);
            alistCommentOpen(i);
            changed = true;
        }
        break;
    }
    if (changed) alistFollowCurrent();
    if (!hit && press && doc->current && !alistList.drag.dragging && !playing()) {
        select(doc, nullptr);
        alistCommentClose();
        alistFollowCurrent();
        changed = true;
    }
    // listChanged is left by alistDragEnd, so a finished move is refreshed here even when the
    // click itself changed nothing.
    if (!changed && !alistList.listChanged) return;
    alistList.listChanged = 0;
    alistRaiseViewDirty();
    alistRefresh();
    blkAreaInvalidate(a);
}

// --- Dragging ---------------------------------------------------------------------------

void alistDragTrack() {
    sAlist* doc = alistCurrentDoc;
    area* a = listArea();
    AlistDrag& d = alistList.drag;
    if (!doc || !a || !d.armed) return;
    // Made relative to the list area, like pressPoint and the row positions.
    const int px = blkInput.x - a->left, py = blkInput.y - a->top;
    if (!d.dragging) {
        // Either axis reaching 3 pixels starts the drag; a move of 2 by 2 is still a click.
        if (abs(px - d.pressPoint.x) < kAlistDragSlop && abs(py - d.pressPoint.y) < kAlistDragSlop)
            return;
        if (!doc->current) {
            d.armed = 0;
            return;
        }
        d.dragging = 1;
        d.indent = indentOf(doc->current);
        // Zero or negative: how far below the item's top the press was. It keeps the item under
        // the same spot of the pointer.
        d.grabOffset = rowTop(doc->current, a->contentOffset) - d.pressPoint.y;
        alistCommentClose();
    }
    d.pointerY = py;
    alistRaiseViewDirty();
    alistRefresh();
    blkAreaInvalidate(a);
    // With py = 50 and offset -32 this is 82 / 16, row 5. The lower limit is applied last, so an
    // empty list gives 0 and not -1.
    int row = (py - a->contentOffset) / kAlistRowHeight;
    if (row > doc->rowCount - 1) row = doc->rowCount - 1;
    if (row < 0) row = 0;
    d.dropRow = row;
}

void alistDragEnd() {
    AlistDrag& d = alistList.drag;
    sAlist* doc = alistCurrentDoc;
    if (d.dragging && doc && doc->current) {
        // The row just under the red line: drop row 2 targets row 3, and a drop on the last row
        // asks for one past the end.
        AlistI* target = alistFindRow(doc, d.dropRow + 1);
        if (alistMoveItem(doc->current, doc, target)) {
            alistList.listChanged = 1;
            alistRenumber(doc);
        }
    }
    // Cleared whether or not anything moved, so the next drag needs a new press.
    d.dragging = 0;
    d.armed = 0;
}

// --- Scrolling --------------------------------------------------------------------------

void alistListSyncContent() { syncContent(alistCurrentDoc); }

void alistScrollToRow(int row) {
    area* a = listArea();
    block* b = alistScreen.blocks.scroll;
    if (!a || !b || row < 0) return;
    // The content height must be current first, because the slack below is worked out from it.
    syncContent(alistCurrentDoc);
    const int top = row * kAlistRowHeight, bottom = top + kAlistRowHeight;
    // The offset is negated to get the first content pixel in view. A row already wholly in view
    // leaves the scroll bar alone.
    const int shownTop = -a->contentOffset, view = a->height;
    if (bottom > shownTop + view) {
        // The thumb moves in whole pixels of its track: one more of them, so that the row
        // shows whole rather than cut by the rounding.
        const scrDat* d = static_cast<const scrDat*>(b->data);
        const int travel = blkScrollMaxThumb(b);
        // Content pixels per thumb pixel, rounded up. With 656 of content, a view of 320 and a
        // travel of 280 it is (336 + 279) / 280 = 2. The test on travel avoids a division by zero.
        const int slack = d && travel > 0 ? (d->contentHeight - view + travel - 1) / travel : 0;
        blkScrollTo(b, bottom - view + slack);
    } else if (top < shownTop)
        blkScrollTo(b, top);
}

// --- Comment box ------------------------------------------------------------------------

void alistCommentOpen(const AlistI* step) {
    // Closing first releases the previous font, so at most one is held. A step without a comment
    // therefore just leaves the box closed.
    alistCommentClose();
    sWin* w = windowRecord();
    area* a = listArea();
    if (!step || !step->comment[0] || !w || !w->window || !a) return;
    // The font is made for this comment's text, which is why drawText later takes only a position;
    // a changed comment needs a new font.
    CosFontWin32* font = w->window->createFont(step->comment, kCommentFontSize);
    if (!font) return;
    AlistCommentBox& c = alistList.comment;
    c.font = font;
    c.item = step;
    const int width = font->getWidth() + 2 * kCommentPadX;
    const int height = font->getHeight() + 2 * kCommentPadY + 6;
    c.left = a->left + kStepTextX - 24;
    // The right limit comes first and the left one has the last word. For an area from 100 to 400
    // and a width of 350, left goes 140, 50, then 100, and the box runs over on the right.
    if (c.left + width > a->right) c.left = a->right - width;
    if (c.left < a->left) c.left = a->left;
    c.right = c.left + width;
    // Two pixels under the row, worked out once from the offset at opening.
    c.top = a->top + rowTop(step, a->contentOffset) + kAlistRowHeight + 2;
    c.bottom = c.top + height;
    alistRedrawAreas();
}

void alistCommentDraw() {
    const AlistCommentBox& c = alistList.comment;
    // The box is hidden during playback but its font is kept, so it shows again afterwards.
    if (!c.font || playing()) return;
    const int r = 10;
    osGDIDisable(kGlTexture2D);
    // A rounded frame: the body, and the corners cut back to the radius.
    osGDIColor3f(0.25f, 0.25f, 0.25f);
    fill(c.left + r / 2, c.top, c.right - r / 2, c.bottom);
    fill(c.left, c.top + r / 2, c.right, c.bottom - r / 2);
    fill(c.left + 2, c.top + 2, c.right - 2, c.bottom - 2);
    osGDIColor3f(0.85f, 0.85f, 0.85f);
    fill(c.left + r / 2, c.top, c.right - r / 2, c.top + 1);
    fill(c.left + r / 2, c.bottom - 1, c.right - r / 2, c.bottom);
    fill(c.left, c.top + r / 2, c.left + 1, c.bottom - r / 2);
    fill(c.right - 1, c.top + r / 2, c.right, c.bottom - r / 2);
    osGDIColor3f(1, 1, 1);
    c.font->drawText((float)(c.left + kCommentPadX), (float)(c.top + kCommentPadY));
    osGDIEnable(kGlTexture2D);
}

void alistCommentClose() {
    AlistCommentBox& c = alistList.comment;
    // Nothing was on screen, so clearing the record is enough and no redraw is asked for.
    if (!c.font) {
        c = {};
        return;
    }
    sWin* w = windowRecord();
    // The window deletes the fonts it created; a direct delete is used only when there is no
    // window left. Either must come before the record is cleared, which drops the only pointer
    // held here.
    if (w && w->window)
        w->window->deleteFont(c.font);
    else
        delete c.font;
    c = {};
    // What the box covered is drawn again.
    alistRedrawAreas();
}

// --- The comment dialog -----------------------------------------------------------------

namespace {
// Only an item of the current document is taken: the dialog's item may have gone meanwhile.
AlistI* liveItem(void* item) {
    sAlist* doc = alistCurrentDoc;
    if (!doc || !item) return nullptr;
    for (AlistI* i = alistFirst(doc->items); i; i = alistNextInTree(i))
        if (i == item) return i;
    return nullptr;
}
}  // namespace

// Returns the item's own text and not a copy, or null when the item is no longer in the current
// document.
LPCWSTR alistItemComment(void* item) {
    AlistI* i = liveItem(item);
    return i ? i->comment : nullptr;
}

void alistItemSetComment(void* item, LPCWSTR comment) {
    AlistI* i = liveItem(item);
    if (!i) return;
    // liveItem found the item, so the current document is known to exist here.
    alistCurrentDoc->modified = 1;
    alistSetComment(i, comment ? comment : TEXT(""));
    alistRaiseViewDirty();
    alistRefresh();
    // An open box still holds a font made for the old text. Opening it again rebuilds it at the
    // new size, or leaves it closed if the comment is now empty.
    if (alistList.comment.item == i) alistCommentOpen(i);
}
