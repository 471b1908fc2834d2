/*
 * Turns pointer and key events into button clicks, thumb travel and slider values. An event goes
 * first to the captured blocks, wherever the pointer is, and a pointer event then to the blocks
 * under it in each area. A press sets kBlockPressed and captures the block, so that later moves
 * and the release reach it outside its rectangle. A captured block under the pointer is reached by
 * both routes; the event serial and the pressed bit keep it from acting twice. Handlers only queue
 * a release, and blkRegProcessRelease carries it out afterwards.
 */
#include "blk_input.h"

#include "blk_registry.h"

#include <stdio.h>

namespace {

// Counts the events delivered, so that a movement reaching a block twice moves it once.
uint32_t eventSerial = 1;

// Asking uses the movement up, so callers test kBlockPressed first. A move of 30 that arrives by
// both routes shifts a thumb by 30, not 60.
bool takesMovement(block* b, BlkPoint delta) {
    if (delta.x == 0 && delta.y == 0) return false;
    if (b->movedInEvent == eventSerial) return false;
    b->movedInEvent = eventSerial;
    return true;
}

bool inside(const block* b, BlkPoint p) {
    return blkInside(b->left, b->top, b->right, b->bottom, p.x, p.y);
}

// An unchanged state returns early; otherwise repeated hover moves would overwrite previousState
// with the current state.
void setState(butDat* d, int state) {
    if (d->state == state) return;
    d->previousState = d->state;
    d->state = state;
}

}  // namespace

// --- Routing ----------------------------------------------------------------------------

void blkRegDispatch(BlkPoint delta, int eventId, int argument, int character) {
    // The serial advances here only, so blkAreaInput must follow within the same event for its
    // second delivery to be recognised.
    ++eventSerial;
    // While this is set, blkRegForget clears an entry's owner instead of freeing the entry, so a
    // click callback that removes blocks does not break the walk.
    blkRegWalking = 1;
    for (blkReg* e = blkCaptureList.head; e;) {
        blkReg* next = e->next;
        block* b = e->owner;
        e = next;
        if (!b) continue;
        const area* a = b->owner;
        // Block rectangles are relative to their area; a block without an area is tested in window
        // coordinates.
        const BlkPoint p = {blkInput.x - (a ? a->left : 0), blkInput.y - (a ? a->top : 0)};
        const int in = inside(b, p) ? 1 : 0;
        const int buttons = blkInput.buttons;
        switch (b->kind) {
        case kBlockButton: blkButtonInput(eventId, b, in, buttons); break;
        case kBlockEdit:
            blkEditInput(b, p, buttons, blkInput.modifiers, eventId, argument, character, in);
            break;
        case kBlockScroll:
            if (b->data) blkScrollInput(b, p, buttons, delta);
            break;
        case kBlockSlider: blkSliderInput(b, buttons, delta, in); break;
        default: break;
        }
    }
    blkRegWalking = 0;
    blkRegProcessRelease();
}

void blkAreaInput(BlkPoint delta, area* a) {
    if (!a) return;
    // No block of this area hears of a pointer outside it; captured ones have already been served
    // by blkRegDispatch.
    if (!blkInside(a->left, a->top, a->right, a->bottom, blkInput.x, blkInput.y)) {
        if (a->onOutside) a->onOutside(a);
        return;
    }
    const BlkPoint p = {blkInput.x - a->left, blkInput.y - a->top};
    for (block* b = a->firstBlock; b;) {
        block* next = b->next;
        blkBlockInput(b, p, delta, blkInput.buttons);
        b = next;
    }
    // The host's list gets the point relative to the area: (20, 100) in a list at (10, 94) arrives
    // as (10, 6).
    if (a->kind == kAreaList && blkHost.viewClick && !(blkHost.recording && blkHost.recording()))
        blkHost.viewClick(a, p, blkInput.buttons);
}

void blkBlockInput(block* b, BlkPoint point, BlkPoint delta, int buttons) {
    // Event id 0 keeps buttons out of the hover branch, so a drag that began elsewhere does not
    // change their look.
    if (b && (b->flags & kBlockDrawn) && (b->flags & kBlockInput) && inside(b, point)) {
        switch (b->kind) {
        case kBlockButton: blkButtonInput(0, b, 1, buttons); break;
        case kBlockEdit: blkEditInput(b, point, buttons, 0, 0, 0, 0, 1); break;
        case kBlockScroll:
            if (b->data) blkScrollInput(b, point, buttons, delta);
            break;
        case kBlockSlider: blkSliderInput(b, buttons, delta, 1); break;
        default: break;
        }
    }
    // Handlers on this route queue releases too, and no walk follows that would empty the queue.
    blkRegProcessRelease();
}

// --- Buttons ----------------------------------------------------------------------------

void blkButtonInput(int eventId, block* b, int in, int buttons) {
    if (!b || !b->data) return;
    butDat* d = static_cast<butDat*>(b->data);
    // State 0 is the look at rest, 1 the pressed look and 2 the toggled one. Hover changes arrive
    // only through the capture, as only blkRegDispatch passes on a real event id.
    if (buttons & kBlkHeld) {
        if (eventId == 4 || eventId == 5) {  // the pointer moved: the hover look follows it
            setState(d, in ? 1 : (b->flags & kBlockToggled) ? 2 : 0);
            blkAreaInvalidate(b->owner);
        } else if ((buttons & kBlkLeftPress) && in) {
            b->flags |= kBlockPressed;
            setState(d, 1);
            blkAreaInvalidate(b->owner);
            blkRegCapture(b);
        }
        return;
    }
    // Released. Only a pressed button reacts: the pointer passing over a button with no
    // button held must not click it.
    if (b->flags & kBlockPressed) {
        // Cleared before anything else, so the same release arriving again through blkAreaInput
        // finds no pressed button and cannot click twice.
        b->flags &= ~kBlockPressed;
        blkAreaInvalidate(b->owner);
        bool click = false;
        if (!in) {
            // Let go outside: the look returns to rest and the toggle bit stays as it was.
            setState(d, (b->flags & kBlockToggled) ? 2 : 0);
        } else if (b->flags & kBlockToggled) {
            b->flags &= ~kBlockToggled;
            setState(d, 0);
            click = true;
        } else if (d->picture[2]) {
            // A third picture is what makes a button a toggle: the first click sets the bit and
            // state 2, the next one clears both.
            setState(d, 2);
            b->flags |= kBlockToggled;
            click = true;
        } else {
            setState(d, 0);
            click = true;
        }
        // Queued before the callback, since b may no longer exist after it.
        blkRegRelease(b);
        // Last: the callback may do anything with the window, this block included.
        if (click && b->onClick) b->onClick(b);
        return;
    }
    blkRegRelease(b);
}

// --- Scroll bars ------------------------------------------------------------------------

namespace {

scrDat* scroll(const block* b) {
    return b && b->kind == kBlockScroll ? static_cast<scrDat*>(b->data) : nullptr;
}

// Callers first make sure that the content is taller than the view, which keeps the divisor above
// zero. A view of 200 over 800 gives 0.25.
float viewRatio(const scrDat* d) { return (float)d->viewHeight / (float)d->contentHeight; }

// The content offset follows the thumb; a track too short for the thumb to move keeps both
// at 0 rather than dividing by a travel of zero.
void placeThumb(block* b, int thumb) {
    scrDat* d = scroll(b);
    const int m = blkScrollMaxThumb(b);
    if (thumb > m) thumb = m;
    if (thumb < 0) thumb = 0;
    d->thumb = thumb;
    if (!b->owner) return;
    // The offset runs from 0 down to view minus content. With thumb 30 of 150, view 200 and
    // content 800 it is 0.2 * -600 = -120.
    b->owner->contentOffset =
        m > 0 ? (int)((float)thumb / (float)m * (float)(d->viewHeight - d->contentHeight)) : 0;
}

void closeComment() {
    if (blkHost.commentClose) blkHost.commentClose();
}

}  // namespace

int blkScrollThumbLength(const block* b) {
    const scrDat* d = scroll(b);
    if (!d || d->contentHeight <= d->viewHeight) return 0;
    return (int)(viewRatio(d) * (float)(b->bottom - b->top));
}

// Track height less the thumb's share: 0.75 * 200 = 150. Truncation can leave no travel, as with
// content 400 in a view of 399.
int blkScrollMaxThumb(const block* b) {
    const scrDat* d = scroll(b);
    if (!d || d->contentHeight <= d->viewHeight) return 0;
    return (int)((1.0f - viewRatio(d)) * (float)(b->bottom - b->top));
}

void blkScrollInput(block* b, BlkPoint point, int buttons, BlkPoint delta) {
    scrDat* d = scroll(b);
    if (!d) return;
    if (!(buttons & kBlkHeld)) {
        // Let go even when the content has shrunk to fit meanwhile: a held thumb must not
        // stay captured.
        if (b->flags & kBlockPressed) {
            b->flags &= ~kBlockPressed;
            blkAreaInvalidate(b->owner);
            if (b->owner) b->owner->scrolling = 0;
        }
        blkRegRelease(b);
        return;
    }
    if (d->contentHeight <= d->viewHeight) return;
    if (buttons & kBlkLeftPress) {
        // Both ends of the thumb count: at position 20 with length 50, presses from 20 to 70 grab
        // it.
        const int from = b->top + d->thumb, to = from + blkScrollThumbLength(b);
        if (point.y < from || point.y > to) return;
        b->flags |= kBlockPressed;
        blkAreaInvalidate(b->owner);
        blkRegCapture(b);
        if (b->owner) b->owner->scrolling = 1;
        closeComment();
        return;
    }
    // Only a thumb that was grabbed follows the pointer, not one that a drag from elsewhere
    // passes over.
    if (!(b->flags & kBlockPressed) || !takesMovement(b, delta)) return;
    placeThumb(b, d->thumb + delta.y);
    blkAreaInvalidate(b->owner);
}

// Fits the bar to the area's right edge at full height. Thumb and contentOffset are reset together
// because one is derived from the other, so each layout returns the list to its top.
void blkScrollLayout(block* b) {
    scrDat* d = scroll(b);
    area* a = b ? b->owner : nullptr;
    if (!a) return;
    b->left = a->right - a->left - kBlkScrollWidth;
    b->top = 0;
    b->right = a->right - a->left;
    b->bottom = a->bottom - a->top;
    if (d) {
        d->viewHeight = a->bottom - a->top;
        d->thumb = 0;
    }
    a->contentOffset = 0;
}

// The distance is in thumb pixels, not content pixels: 16 on a travel of 150 moves content of 800
// in a view of 200 by about 64.
void blkScrollBy(int deltaY) {
    block* b = blkHost.listScrollBar;
    scrDat* d = scroll(b);
    if (!d || d->contentHeight <= d->viewHeight) return;
    placeThumb(b, d->thumb + deltaY);
    closeComment();
}

void blkScrollTo(block* b, int contentY) {
    scrDat* d = scroll(b);
    if (!d || d->contentHeight <= d->viewHeight) return;
    const int64_t m = blkScrollMaxThumb(b);
    // The product is formed in 64 bits before the division. For contentY 298 it is 300 * 150 / 600
    // = 75; positions past the end are capped by placeThumb.
    placeThumb(b, (int)((int64_t)(contentY + 2) * m / (d->contentHeight - d->viewHeight)));
    closeComment();
}

// --- Sliders ----------------------------------------------------------------------------

namespace {

struct Track {
    int left, right, mid;
};

// Derives the track from the block the slider is placed against, and fails without one. A picture
// from 100 to 300 gives 117, 281 and middle 199.
bool track(const block* b, Track* t) {
    if (!b || !b->relative || !b->data) return false;
    t->left = b->relative->left + 17;
    t->right = b->relative->right - 19;
    t->mid = t->left + (t->right - t->left) / 2;
    return true;
}

}  // namespace

void blkSliderLayout(block* b) {
    Track t;
    if (!track(b, &t)) return;
    sliDat* d = static_cast<sliDat*>(b->data);
    const int knob = blkSliderSize(b).x;
    // Only the first layout centres the knob, at 164 / 2 - 5 = 77 for a 10-pixel knob. Later ones
    // keep the offset, so the knob follows a moved track.
    if (!d->placed) {
        d->knobOffset = (t.right - t.left) / 2 - knob / 2;
        d->placed = 1;
    }
    b->x = b->left = t.left + d->knobOffset;
    b->right = b->left + knob;
}

void blkSliderInput(block* b, int buttons, BlkPoint delta, int in) {
    Track t;
    if (!track(b, &t) || b->kind != kBlockSlider) return;
    sliDat* d = static_cast<sliDat*>(b->data);
    if (!(buttons & kBlkHeld)) {
        if (b->flags & kBlockPressed) {
            b->flags &= ~kBlockPressed;
            blkAreaInvalidate(b->owner);
        }
        blkRegRelease(b);
        return;
    }
    if (buttons & kBlkLeftPress) {
        if (!in) return;
        b->flags |= kBlockPressed;
        blkAreaInvalidate(b->owner);
        blkRegCapture(b);
        return;
    }
    if (!(b->flags & kBlockPressed) || !takesMovement(b, delta)) return;
    const int knob = blkSliderSize(b).x;
    // The knob's left edge stops one knob width before the end, 281 - 10 = 271. On a track shorter
    // than the knob it stays at the left end.
    const int highest = t.right - knob > t.left ? t.right - knob : t.left;
    int x = b->x + delta.x;
    if (x > highest) x = highest;
    if (x < t.left) x = t.left;
    d->knobOffset = x - t.left;
    if (d->value) {
        // The left half of the travel runs from Min to Mid, the right half from Mid to Max.
        int value;
        // This test also ensures a divisor above zero. Min may exceed Max: offset 41 of 82 between
        // 8000 and 2000 gives 8000 - 3000 = 5000.
        if (d->knobOffset < t.mid - t.left)
            value = d->minValue + (int)((float)d->knobOffset / (float)(t.mid - t.left) *
                                        (float)(d->midValue - d->minValue));
        else if (t.right > t.mid)
            value = d->midValue + (int)((float)(x - t.mid) / (float)(t.right - t.mid) *
                                        (float)(d->maxValue - d->midValue));
        else
            value = d->midValue;
        *d->value = value;
        printf("Min %d / Mid %d / Max %d / Value %d\n", d->minValue, d->midValue, d->maxValue,
               value);
    }
    // Layout turns the new knobOffset into the block's position, which the next movement starts
    // from.
    blkLayout(b);
    blkAreaInvalidate(b->owner);
}
