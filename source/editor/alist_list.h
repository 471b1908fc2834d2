// The list panel of the action-list screen: the current document as rows of 16 pixels
// (groups, parts and steps with their values), selecting, collapsing and dragging rows,
// scrolling a row into view, and the comment box of the selected step.
#pragma once

#include <windows.h>

#include "alist_doc.h"

#include "blk_block.h"

class CosFontWin32;

const int kAlistRowHeight = 16;
const int kAlistDragSlop = 3;
const int kAlistValueRightGap = 20;

struct AlistDrag {
    int armed;     // a press on a row selected an item
    int dragging;  // the pointer has left the press point
    BlkPoint pressPoint;
    int dropRow;
    int indent;  // 16 group, 32 part, 64 step
    int grabOffset;
    int pointerY;
};

struct AlistCommentBox {
    CosFontWin32* font;  // the window's, deleted through it
    const AlistI* item;
    int left, top, right, bottom;  // overlay coordinates
};

// The panel's state; part of the screen's, reset with it.
struct sAlistList {
    AlistDrag drag;
    int listChanged;  // a drag moved an item: the next click refreshes
    AlistCommentBox comment;
};
extern sAlistList alistList;

// Block toolkit hooks of the list area.
void alistViewDraw(area* list);
void alistViewClick(area* list, BlkPoint point, int buttons);

void alistRowBox(int x, int y, int collapsed, int filled);
void alistSectionColour(int section);
void alistDragTrack();
void alistDragEnd();
void alistScrollToRow(int row);
// The list scroll bar's content height from the current document's rows.
void alistListSyncContent();

// The comment box: shown under a selected step that has a comment.
void alistCommentOpen(const AlistI* step);
void alistCommentDraw();
void alistCommentClose();

// A row's name and value as the list shows them, into buffers of `capacity` bytes.
void alistRowNameText(const AlistI* step, char* out, int capacity);
void alistRowValueText(const AlistI* step, const AlVal* value, char* out, int capacity);

// The comment dialog: the item's comment, and setting it from the dialog (which marks its
// list modified and refreshes the view). item is an AlistI of the current document.
LPCWSTR alistItemComment(void* item);
void alistItemSetComment(void* item, LPCWSTR comment);
