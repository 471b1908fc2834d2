// The action-list document: groups, parts and steps with their recorded values, the
// starting image, title, creator, date and note log, and the tree operations on them.
#pragma once

#include <windows.h>
#include <stdint.h>

#include "app_state.h"
#include "param_model.h"
#include "ruk_file.h"

const int kAlistTitleChars = 24;
const int kAlistCreatorChars = 16;
const int kAlistDateWords = 7;
const int kAlistCommentUnits = 128;
const int kAlistOpenRecords = 32;
const int kAlistMaxSubRecords = 16;
const int64_t kAlistMergeWindowMs = 500;

enum : int32_t { kAlistGroup = 0, kAlistPart = 1, kAlistStep = 2 };

// Item flags.
enum : uint32_t {
    kAlistCollapsed = 0x1,
    kAlistSelected = 0x6,
    kAlistRecent = 0x10,
};

struct sAlist;

// A change folded into a selector step's value.
struct AItoge {
    int32_t category;
    int32_t id;
    int32_t value;
};

struct AlVal {
    AlVal* next;
    AlVal* prev;
    int32_t value;
    int64_t time;
    int64_t duration;  // until the next value of the whole recording; 0 for the newest
    int32_t subCount;
    AItoge* sub[kAlistMaxSubRecords];
    int32_t pairCategory;
    int32_t pairId;
    int32_t pairValue;
    int32_t index;
};

struct AlistI {
    AlistI* next;
    AlistI* prev;
    int32_t level;
    int32_t category;
    int32_t id;
    int32_t section;    // parts: paramListSection
    int32_t valueKind;  // steps: alistValueKind
    rukList values;
    int64_t totalDuration;
    rukList children;
    rukList* owner;
    uint32_t flags;
    sAlist* doc;
    AlistI* group;
    AlistI* part;
    const char* label;
    int32_t row;
    int32_t rowKind;
    AlVal* currentValue;
    WCHAR comment[kAlistCommentUnits];
    int32_t index;
};

struct AlNote {
    AlNote* next;
    AlNote* prev;
    int64_t time;
    int32_t kind;  // 1 note on, 2 note off
    int32_t note;
    int32_t velocity;
};

struct sAlist {
    rukList items;
    WCHAR path[kPathUnits];
    WCHAR fileName[kPathUnits];
    char title[kAlistTitleChars + 1];
    char creator[kAlistCreatorChars + 1];
    int32_t date[kAlistDateWords];
    AlistI* current;
    AlistI* lastStep;
    AlistI* open[kAlistOpenRecords];
    ParamImage image;
    int modified;
    int rowCount;
    AlistI* playGroup;
    AlistI* playPart;
    AlistI* playStep;
    AlistI* lastSelector;
    int64_t recordingStart;
    int64_t leadIn;
    rukList notes;
    int64_t firstNoteOffset;
};

// The refresh request of the recorder, served by the screen on its next pass.
struct AlistRefreshRequest {
    int raised;
    sAlist* doc;
    AlistI* step;
};

// Playback: the cursor into the current document and its clock. Times are signed
// 64-bit milliseconds.
struct AlistPlayState {
    AlistI* group;
    AlistI* part;
    AlistI* step;
    AlVal* value;
    int64_t position;    // time already played of the current value
    int64_t timeInStep;  // time spent on the current step
    double ratio;        // speed factor of the current step
    int64_t lastTick;    // clock of the previous tick; 0 before the first
    int32_t stepTime = 2000;  // what one step takes, bound to the speed slider
    int32_t viewMode = -1;    // the view last applied to the synthesizer screen
    int applied;              // the last tick sent a value
    int endFlag;              // the last tick reached the end; the screen stops playback
};

// State of the action list shared by its parts: the current document, the
// recording and playing flags, the refresh request and playback. Tests reset it whole.
struct sAlistContext {
    sAlist* current;
    uint32_t state;
    AlistRefreshRequest refresh;
    int noticeRequest;  // recording has ended: the window tells the user once
    AlistPlayState play;
};

enum : uint32_t {
    kAlistRecording = 0x1,
    kAlistPlaying = 0x4,
    kAlistPlayedToEnd = 0x10,
};

extern sAlistContext alistCtx;
// The current document, or null (the context's slot under its usual name).
extern sAlist*& alistCurrentDoc;

// Frees the current document and clears the whole context.
void alistContextReset();

// Typed views of the intrusive lists.
inline AlistI* alistFirst(const rukList& list) { return (AlistI*)list.head; }
inline AlistI* alistLast(const rukList& list) { return (AlistI*)list.tail; }
inline AlVal* alistFirstValue(const AlistI* step) { return (AlVal*)step->values.head; }
inline AlVal* alistNewestValue(const AlistI* step) { return (AlVal*)step->values.tail; }

// Milliseconds of the OS system object's clock; 0 without one.
int64_t alistNow();
// Entry of the name table, or "XXXXX" for an index outside it.
const char* alistLabel(int32_t index);
int32_t alistValueKind(int32_t category, int32_t id);
// 1 for the parameters that select what later parameters mean.
int alistIsSelector(int32_t id);

sAlist* alistNew();
// The document's own release: its tree, its note log and the record.
void alistFree(sAlist* doc);
void alistClear(sAlist* doc);
void alistClearNotes(sAlist* doc);

AlistI* alistNewGroup(sAlist* doc, int32_t category, int32_t id, AlistI* before, AlistI* after);
AlistI* alistNewItem(sAlist* doc, int32_t level, int32_t category, int32_t id, int32_t value,
                     int32_t previous);
AlistI* alistNewChild(AlistI* parent, int32_t level, int32_t id, AlistI* before, AlistI* after,
                      int32_t category, int32_t value, int32_t previous);
AlVal* alistAppendValue(AlistI* step, int32_t value);
// Fills a value's paired fields from the editor's current image.
void alistFillPair(AlVal* v, int32_t category, int32_t id);
// Frees an item that is in no list, with everything it owns.
void alistFreeItem(AlistI* item);
// A header copy: the item's fields without links, values and children.
AlistI* alistCopyHeader(const AlistI* item, const char* tag);

// Copies a comment into the item: at most 127 units, always terminated.
void alistSetComment(AlistI* item, LPCWSTR text);

void alistDeleteItem(AlistI* item, sAlist* doc);
int alistMoveItem(AlistI* item, sAlist* doc, AlistI* target);
void alistPrune(sAlist* doc);
void alistMergeGroups(sAlist* doc);
void alistFixGroups(sAlist* doc);
void alistRenumber(sAlist* doc);
AlistI* alistFindRow(sAlist* doc, int row);
void alistSetValueCursors(int first);
void alistResetCursor(sAlist* doc);
void alistResumeAt();
// The window-title text of the current document into a buffer of `capacity` units.
void alistTitleText(LPWSTR buffer, int capacity = kPathUnits);

// Splits for placing new items: the steps after `step` (the parts after `part`) move,
// in order, into a header copy of their part (group) placed right after it. 0 when
// split or when nothing follows; -1 when memory runs out (the tree is unchanged).
int alistSplitPartAfter(AlistI* step);
int alistSplitGroupAfter(AlistI* part);

// Tree walks in document order.
AlistI* alistNextInTree(AlistI* item);
