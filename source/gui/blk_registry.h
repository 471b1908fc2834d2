// The block toolkit's two registries: the blocks that hold the pointer or the keyboard, and
// the blocks to let go of when the current event is done.
#pragma once

struct block;

struct blkReg {
    blkReg* next;
    blkReg* prev;
    block* owner;  // null once its block was freed while an event was being delivered
};

struct BlkRegList {
    blkReg* head;
    blkReg* tail;
};
extern BlkRegList blkCaptureList;
extern BlkRegList blkReleaseList;

// Captures a block; one already captured keeps its single entry, so that no callback fires
// twice for one event.
void blkRegCapture(block* b);
void blkRegRelease(block* b);
// Each release entry lets go of one capture entry of its block; then the queue is emptied.
void blkRegProcessRelease();
// Drops every entry that names the block (the block is being freed).
void blkRegForget(const block* b);
// 1 when the block holds a capture entry.
int blkRegIsCaptured(const block* b);
// Frees every entry of both registries and empties them.
void blkRegClear();

// Set while the capture list is being walked: entries are then cleared, not freed.
extern int blkRegWalking;
