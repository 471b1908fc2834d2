/*
 * Builds the areas and blocks of a window, computes where each block lies, and marks areas for
 * redrawing. Records are zero-filled heap memory in doubly linked lists: areas in a BlkAreaList,
 * blocks in their area, whose list order is also the layout order. A block is created first, then
 * given the record of its kind, whose picture or width sets its natural size; blkLayout combines
 * that size with the area's extent and the anchor bits. A change of an area's rectangle therefore
 * needs blkAreaLayout and then blkAreaInvalidate, as blkWindowResized does.
 */
#include "blk_block.h"

#include "blk_draw.h"
#include "blk_input.h"
#include "mem.h"
#include "wem_tex.h"

#include <string.h>

BlkInputState blkInput = {};
BlkHostHooks blkHost = {};

// --- Records ----------------------------------------------------------------------------

area* blkAreaCreate(int kind, int left, int top, int right, int bottom) {
    area* a = static_cast<area*>(memCalloc(sizeof(area), "area"));
    if (!a) return nullptr;
    a->kind = kind;
    a->flags = kAreaCreated;
    blkAreaSetRect(a, left, top, right, bottom);
    return a;
}

void blkAreaSetRect(area* a, int left, int top, int right, int bottom) {
    if (!a) return;
    a->left = left;
    a->top = top;
    a->right = right;
    a->bottom = bottom;
    a->width = right - left;
    a->height = bottom - top;
}

block* blkBlockCreate(area* owner, int kind, const char* name, int x, int y, int anchor,
                      block* relative) {
    block* b = static_cast<block*>(memCalloc(sizeof(block), "block"));
    if (!b) return nullptr;
    // At most 15 characters go into the zero-filled 16-byte field, so the name stays terminated.
    if (name) strncpy(b->name, name, kBlkNameMax);
    b->kind = kind;
    b->x = x;
    b->y = y;
    b->flags = kBlockCreated;
    b->anchor = anchor;
    b->relative = relative;
    // Linking at the tail keeps creation order, which lets a block refer to an earlier one through
    // relative. A block without an owner is in no list, and its creator has to free it and its
    // data.
    if (owner) {
        b->prev = owner->lastBlock;
        if (owner->lastBlock)
            owner->lastBlock->next = b;
        else
            owner->firstBlock = b;
        owner->lastBlock = b;
        b->owner = owner;
    }
    return b;
}

namespace {

template <class T>
T* newKindData(block* b, const char* tag) {
    if (!b) return nullptr;
    // The old record is freed only once the new one exists, so a failed allocation leaves the
    // block unchanged.
    T* d = static_cast<T*>(memCalloc(sizeof(T), tag));
    if (!d) return nullptr;
    if (b->data) memFree(b->data);  // a block owns one record
    b->data = d;
    return d;
}

}  // namespace

int blkSetButDat(block* b, tex* normal, tex* pressed, tex* on) {
    butDat* d = newKindData<butDat>(b, "butDat");
    if (!d) return 0;
    d->picture[0] = normal;
    d->picture[1] = pressed;
    d->picture[2] = on;
    return 1;
}

int blkSetTexDat(block* b, tex* picture) {
    texDat* d = newKindData<texDat>(b, "texDat");
    if (!d) return 0;
    d->picture = picture;
    return 1;
}

int blkSetEdDat(block* b, tex* background, char* text, int maxLength, int textOffsetX) {
    edDat* d = newKindData<edDat>(b, "edDat");
    if (!d) return 0;
    d->background = background;
    d->text = text;
    d->maxLength = maxLength;
    d->textOffsetX = textOffsetX;
    return 1;
}

int blkSetCmbDat(block* b, int boxWidth) {
    cmbDat* d = newKindData<cmbDat>(b, "cmbDat");
    if (!d) return 0;
    d->boxWidth = boxWidth;
    return 1;
}

int blkSetSliDat(block* b, tex* knob, int minValue, int midValue, int maxValue, int* value) {
    sliDat* d = newKindData<sliDat>(b, "sliDat");
    if (!d) return 0;
    d->knob = knob;
    d->minValue = minValue;
    d->midValue = midValue;
    d->maxValue = maxValue;
    d->value = value;
    b->onLayout = blkSliderLayout;
    return 1;
}

void blkSetScrDat(tex* const* pictures, block* b) {
    if (!b) return;
    if (b->data) memFree(b->data);
    // Unlike in the other setters, the old record goes first; without memory the block is left
    // with null data and so counts as having no size.
    b->data = nullptr;
    b->onLayout = blkScrollLayout;
    scrDat* d = static_cast<scrDat*>(memCalloc(sizeof(scrDat), "scrDat"));
    if (!d) return;
    for (int i = 0; pictures && i < kScrPictures; ++i) d->picture[i] = pictures[i];
    b->data = d;
}

tex* blkTexCreate(CwemTexObj* object) {
    if (!object) return nullptr;
    tex* t = static_cast<tex*>(memCalloc(sizeof(tex), "tex"));
    if (!t) return nullptr;
    t->object = object;
    t->width = object->imageWidth;
    t->height = object->imageHeight;
    // The part of the texture that the image covers: an image 100 wide in a texture 128 wide gives
    // 0.78125. A texture extent of 0 gives 0 instead of a division by zero.
    t->u = object->texWidth ? (float)object->imageWidth / object->texWidth : 0.0f;
    t->v = object->texHeight ? (float)object->imageHeight / object->texHeight : 0.0f;
    return t;
}

void blkTexFree(tex* picture) {
    if (picture) memFree(picture);
}

void blkAreaAppend(BlkAreaList* list, area* a) {
    if (!list || !a) return;
    a->next = nullptr;
    a->prev = list->last;
    if (list->last)
        list->last->next = a;
    else
        list->first = a;
    list->last = a;
}

void blkAreaListFree(BlkAreaList* list) {
    if (!list) return;
    for (area* a = list->first; a;) {
        // Read before memFree, since the area is gone afterwards.
        area* next = a->next;
        blkFreeTreeData(a);
        memFree(a);
        a = next;
    }
    list->first = list->last = nullptr;
}

void blkWindowResized(BlkAreaList* list, int width, int height) {
    if (!list) return;
    for (area* a = list->first; a; a = a->next) {
        if (a->kind != kAreaWindow) continue;
        // The rectangle comes first, as the layout reads the area's width and height.
        blkAreaSetRect(a, 0, 0, width, height);
        blkAreaLayout(a);
        blkAreaInvalidate(a);
    }
}

// --- Layout -----------------------------------------------------------------------------

namespace {

BlkPoint imageSize(const tex* t) {
    if (!t || !t->object) return {0, 0};
    return {t->object->imageWidth, t->object->imageHeight};
}

}  // namespace

BlkPoint blkSliderSize(const block* b) {
    const sliDat* d = b ? static_cast<const sliDat*>(b->data) : nullptr;
    return d ? imageSize(d->knob) : BlkPoint{0, 0};
}

// The record is cast by kind alone, so a block must have been given the data of its own kind.
BlkPoint blkNaturalSize(const block* b) {
    if (!b || !b->data) return {0, 0};
    switch (b->kind) {
    case kBlockButton: return imageSize(static_cast<const butDat*>(b->data)->picture[0]);
    case kBlockPicture: return imageSize(static_cast<const texDat*>(b->data)->picture);
    case kBlockEdit: return imageSize(static_cast<const edDat*>(b->data)->background);
    case kBlockCombo: return {static_cast<const cmbDat*>(b->data)->boxWidth, kBlkComboHeight};
    // A scroll bar has no height of its own and keeps the one it has, so blkLayout must ask before
    // it changes the edges.
    case kBlockScroll: return {kBlkScrollWidth, b->bottom - b->top};
    case kBlockSlider: return blkSliderSize(b);
    default: return {0, 0};
    }
}

// Starts from a plain offset and lets each anchor bit overwrite its axis, so later rules win:
// centre, then edges, then relative. In an area 200 wide, a block 20 wide with kAnchorCentreX and
// x = 3 gets left 100 - 10 + 3 = 93 and right 113.
void blkLayout(block* b) {
    if (!b || !b->owner) return;
    const BlkPoint size = blkNaturalSize(b);
    const int w = size.x, h = size.y;
    const int aw = b->owner->width, ah = b->owner->height;
    const int anchor = b->anchor;
    b->left = b->x;
    b->top = b->y;
    b->right = b->x + w;
    b->bottom = b->y + h;
    if (anchor & kAnchorCentreX) {
        b->left = aw / 2 - w / 2 + b->x;
        b->right = b->left + w;
    }
    if (anchor & kAnchorCentreY) {
        b->top = ah / 2 - h / 2 + b->y;
        b->bottom = b->top + h;
    }
    if (anchor & kAnchorLeft) {
        b->left = b->x;
        // With both side bits the block is stretched: x2 is counted from the area's right edge, so
        // -10 in an area 200 wide puts right at 190.
        b->right = (anchor & kAnchorRight) ? aw + b->x2 : b->x + w;
    }
    if (anchor & kAnchorRight) {
        if (anchor & kAnchorLeft) {
            b->left = b->x;
            b->right = aw + b->x2;
        } else {
            b->left = aw - w + b->x;
            b->right = b->left + w;
        }
    }
    if (anchor & kAnchorTop) {
        b->top = b->y;
        b->bottom = (anchor & kAnchorBottom) ? ah + b->y2 : b->y + h;
    }
    if (anchor & kAnchorBottom) {
        if (anchor & kAnchorTop) {
            b->top = b->y;
            b->bottom = ah + b->y2;
        } else {
            b->top = ah - h + b->y;
            b->bottom = b->top + h;
        }
    }
    // Uses the relative's edges as they are now, so that block must have been laid out earlier in
    // the pass; the width goes back to the natural one.
    if ((anchor & kAnchorRelX) && b->relative) {
        b->left = b->relative->left + b->x;
        b->right = b->left + w;
    }
    if ((anchor & kAnchorRelY) && b->relative) {
        b->top = b->relative->top + b->y;
        b->bottom = b->top + h;
    }
    if (b->onLayout) b->onLayout(b);
}

void blkAreaLayout(area* a) {
    if (!a) return;
    for (block* b = a->firstBlock; b; b = b->next) blkLayout(b);
}

void blkAreaInvalidate(area* a) {
    if (!a) return;
    a->flags |= kAreaDirty;
    if (a->onRedraw) a->onRedraw(a);
    if (blkHost.refresh) blkHost.refresh();
}

void blkButtonReset(block* b) {
    if (!b || b->kind != kBlockButton || !b->data) return;
    butDat* d = static_cast<butDat*>(b->data);
    // A second reset finds state 0 and leaves previousState alone, so the last non-zero look is
    // not lost.
    if (d->state != 0) d->previousState = d->state;
    d->state = 0;
    b->flags &= ~(kBlockPressed | kBlockToggled);
}
