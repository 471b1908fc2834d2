/*
 * Keeps two linked lists of entries that point to blocks without owning them: the captured blocks
 * and those waiting for release. Letting go takes two steps, blkRegRelease and then
 * blkRegProcessRelease, so a handler can give up its block while blkRegDispatch walks the capture
 * list. A block must be forgotten before it is freed, or its entries would dangle.
 */
#include "blk_registry.h"

#include "mem.h"

BlkRegList blkCaptureList = {nullptr, nullptr};
BlkRegList blkReleaseList = {nullptr, nullptr};
int blkRegWalking = 0;

namespace {

void append(BlkRegList* list, block* b) {
    blkReg* e = static_cast<blkReg*>(memCalloc(sizeof(blkReg), "blkReg"));
    if (!e) return;  // without memory the block simply takes no capture
    e->owner = b;
    e->prev = list->tail;
    if (list->tail)
        list->tail->next = e;
    else
        list->head = e;
    list->tail = e;
}

// Frees the entry, so a loop must read e->next beforehand.
void unlink(BlkRegList* list, blkReg* e) {
    if (e->prev)
        e->prev->next = e->next;
    else
        list->head = e->next;
    if (e->next)
        e->next->prev = e->prev;
    else
        list->tail = e->prev;
    memFree(e);
}

void freeAll(BlkRegList* list) {
    for (blkReg* e = list->head; e;) {
        blkReg* next = e->next;
        memFree(e);
        e = next;
    }
    list->head = list->tail = nullptr;
}

}  // namespace

// A block is entered once at most, so it gets each event once and a single release suffices.
void blkRegCapture(block* b) {
    if (!b || blkRegIsCaptured(b)) return;
    append(&blkCaptureList, b);
}

void blkRegRelease(block* b) {
    if (b) append(&blkReleaseList, b);
}

int blkRegIsCaptured(const block* b) {
    for (blkReg* e = blkCaptureList.head; e; e = e->next)
        if (e->owner == b) return 1;
    return 0;
}

void blkRegProcessRelease() {
    for (blkReg* r = blkReleaseList.head; r; r = r->next)
        for (blkReg* e = blkCaptureList.head; e; e = e->next)
            if (e->owner == r->owner) {
                unlink(&blkCaptureList, e);
                // The entry e is freed by now, so the loop must not step on from it.
                break;
            }
    freeAll(&blkReleaseList);
    // Sweeps out entries whose owner blkRegForget cleared during a walk.
    for (blkReg* e = blkCaptureList.head; e;) {
        blkReg* next = e->next;
        if (!e->owner) unlink(&blkCaptureList, e);
        e = next;
    }
}

void blkRegForget(const block* b) {
    BlkRegList* const lists[] = {&blkCaptureList, &blkReleaseList};
    for (BlkRegList* list : lists)
        for (blkReg* e = list->head; e;) {
            blkReg* next = e->next;
            if (e->owner == b) {
                if (blkRegWalking)
                    e->owner = nullptr;
                else
                    unlink(list, e);
            }
            e = next;
        }
}

// Frees the entries at once whatever blkRegWalking says, so it belongs outside a walk.
void blkRegClear() {
    freeAll(&blkCaptureList);
    freeAll(&blkReleaseList);
}
