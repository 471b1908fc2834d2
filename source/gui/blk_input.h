// Input of the block toolkit: the host window calls blkRegDispatch for every event and then,
// for button presses and pointer motion, blkAreaInput for every area in list order.
#pragma once

#include "blk_block.h"

// Delivers the event to every captured block, then lets go of the blocks queued for release.
void blkRegDispatch(BlkPoint delta, int eventId, int argument, int character);
// Routes a pointer event to the blocks of one area and, for a list area, to the host's list.
void blkAreaInput(BlkPoint delta, area* a);
// Routes a pointer event inside an area (local point) to one block.
void blkBlockInput(block* b, BlkPoint point, BlkPoint delta, int buttons);

void blkButtonInput(int eventId, block* b, int inside, int buttons);
void blkEditInput(block* b, BlkPoint point, int buttons, int modifiers, int eventId, int argument,
                  int character, int inside);
void blkScrollInput(block* b, BlkPoint point, int buttons, BlkPoint delta);
void blkSliderInput(block* b, int buttons, BlkPoint delta, int inside);

// Scroll bars: the layout callback, and moving the list's scroll bar (blkHost.listScrollBar)
// by pixels (the wheel gives +-16) or bringing a content position into view.
void blkScrollLayout(block* b);
void blkScrollBy(int deltaY);
void blkScrollTo(block* b, int contentY);
// Thumb length and the largest thumb position of a scroll bar whose content exceeds its view.
int blkScrollThumbLength(const block* b);
int blkScrollMaxThumb(const block* b);

void blkSliderLayout(block* b);

// Edits: the text's length, bounded by the maximum length, and a terminated copy of it of at
// most kBlkEditTextMax characters (out holds kBlkEditTextMax + 1 bytes).
const int kBlkEditTextMax = 255;
int blkEditTextLength(const edDat* d);
void blkEditShownText(const edDat* d, char* out);
