// Edit blocks: a right press starts editing with the whole text selected; keys edit the
// host's text buffer, never past its maximum length.
#include "blk_input.h"

#include "blk_registry.h"
#include "fix_font.h"
#include "mem.h"
#include "wem_input.h"

#include <string.h>

namespace {

// Both ends belong to the range.
struct IdRange {
    int first, last;
};
// Keys that type their character.
constexpr IdRange kTypingIds[] = {{48, 57},   {97, 122},  {150, 162}, {164, 164},
                                  {199, 199}, {221, 221}, {225, 230}, {232, 236}};

// For example, 100 lies within 97 to 122 and types, while 163 falls between two entries and does
// not.
bool typesCharacter(int id) {
    for (const IdRange& r : kTypingIds)
        if (id >= r.first && id <= r.last) return true;
    return false;
}

// Editing works on a list of one-character nodes, written back in one go.
struct str {
    str* next;
    char c;
};

// Owns its nodes, and length equals their number. There is no destructor, so each path that built
// a list has to call freeList.
struct CharList {
    str* head = nullptr;
    int length = 0;
};

void freeList(CharList* l) {
    for (str* n = l->head; n;) {
        str* next = n->next;
        memFree(n);
        n = next;
    }
    l->head = nullptr;
    l->length = 0;
}

// An index past the end appends. Walking the links instead of the nodes means the head needs no
// case of its own. Without memory the list stays as it was.
bool insertAt(CharList* l, int at, char c) {
    str* n = static_cast<str*>(memCalloc(sizeof(str), "str"));
    if (!n) return false;
    n->c = c;
    str** link = &l->head;
    for (int i = 0; i < at && *link; ++i) link = &(*link)->next;
    n->next = *link;
    *link = n;
    ++l->length;
    return true;
}

// Removes the characters from index from up to but not including to: on "ABCDE", 1 and 3 leave
// "ADE". The link stays in place while the nodes behind it are taken out.
void eraseRange(CharList* l, int from, int to) {
    str** link = &l->head;
    for (int i = 0; i < from && *link; ++i) link = &(*link)->next;
    for (int i = from; i < to && *link; ++i) {
        str* gone = *link;
        *link = gone->next;
        memFree(gone);
        --l->length;
    }
}

// Expects an empty list. The last node's next is not written here, so the list's end relies on
// memCalloc returning zeroed memory.
bool buildList(CharList* l, const char* text, int length) {
    str** link = &l->head;
    for (int i = 0; i < length; ++i) {
        str* n = static_cast<str*>(memCalloc(sizeof(str), "str"));
        if (!n) {
            freeList(l);
            return false;
        }
        n->c = text[i];
        *link = n;
        link = &n->next;
        ++l->length;
    }
    return true;
}

// The byte at index maxLength is the host's terminator and is never written.
void writeBack(const CharList* l, edDat* d) {
    // Zeroing first removes the tail of the old text when the new one is shorter.
    memset(d->text, 0, (size_t)d->maxLength);
    int i = 0;
    for (const str* n = l->head; n && i < d->maxLength; n = n->next) d->text[i++] = n->c;
}

int clampIndex(int v, int length) { return v < 0 ? 0 : v > length ? length : v; }

void endEditing(block* b, edDat* d) {
    d->editing = 0;
    blkRegRelease(b);
    blkAreaInvalidate(b->owner);
}

void markModified() {
    if (blkHost.markModified) blkHost.markModified();
}

}  // namespace

// The search stops at maxLength, so a buffer without a terminator is not read beyond it.
int blkEditTextLength(const edDat* d) {
    if (!d || !d->text || d->maxLength <= 0) return 0;
    return (int)strnlen(d->text, (size_t)d->maxLength);
}

// Events with the kBlkHeld bit are handled as mouse presses and return early; the others are
// treated as keys and need an active edit.
void blkEditInput(block* b, BlkPoint point, int buttons, int modifiers, int eventId, int argument,
                  int character, int inside) {
    if (!b || b->kind != kBlockEdit || !b->data) return;
    edDat* d = static_cast<edDat*>(b->data);
    const int length = blkEditTextLength(d);
    // The host may have changed its text since the last event, so stored indices are brought back
    // into range first.
    d->caret = clampIndex(d->caret, length);
    d->anchor = clampIndex(d->anchor, length);
    if (buttons & kBlkHeld) {
        if (buttons & kBlkLeftPress) {
            if (!inside) {
                if (d->editing)
                    endEditing(b, d);
                else
                    blkRegRelease(b);
            } else if (d->editing && d->text) {
                char shown[kBlkEditTextMax + 1];
                blkEditShownText(d, shown);
                // Must match the centring in blkEditDraw, or a click would pick the wrong
                // character. With edges 40 and 240 and a text 30 wide, it starts at 140 - 15 =
                // 125.
                const int textLeft =
                    b->left + (b->right - b->left) / 2 - fixFontTextWidth(shown) / 2;
                d->caret = d->anchor =
                    clampIndex(fixFontCharAtX(shown, point.x - d->textOffsetX - textLeft), length);
                blkAreaInvalidate(b->owner);
            }
        } else if ((buttons & kBlkRightPress) && inside && !d->editing) {
            d->editing = 1;
            // Paired with the release in endEditing.
            blkRegCapture(b);
            d->caret = 0;
            d->anchor = length;
            blkAreaInvalidate(b->owner);
        }
        return;
    }
    if (!d->editing || !d->text || argument == 0) return;
    const int from = d->caret < d->anchor ? d->caret : d->anchor;
    const int to = d->caret < d->anchor ? d->anchor : d->caret;
    switch (eventId) {
    case kEvArrowLeft:
    case kEvArrowRight:
        d->caret = clampIndex(d->caret + (eventId == kEvArrowLeft ? -1 : 1), length);
        // With Shift alone the anchor stays behind and a selection grows: from caret 2 and anchor
        // 2, a step right selects one character.
        if (modifiers != kBlkShiftAlone) d->anchor = d->caret;
        blkAreaInvalidate(b->owner);
        return;
    case kEvEnter:
    case kEvKeypadEnter:
        // Enter reports a modification even if the text is unchanged.
        endEditing(b, d);
        markModified();
        return;
    default: break;
    }
    const bool erase = eventId == kEvBackspace || eventId == kEvDelete;
    if (!erase && !typesCharacter(eventId)) return;
    // A typed NUL would cut the text short.
    if (!erase && ((character & 0xFF) == 0 || length >= d->maxLength)) return;
    CharList list;
    if (!buildList(&list, d->text, length)) return;
    int caret = d->caret;
    // A selection is removed by erase keys and typing alike. Typing X into "ABCD" with caret 3 and
    // anchor 1 leaves "AD", then "AXD" with the caret at 2.
    if (from != to) {
        eraseRange(&list, from, to);
        caret = from;
    } else if (eventId == kEvBackspace) {
        // At the start there is nothing to remove, but the write back and the notification still
        // follow.
        if (caret > 0) {
            eraseRange(&list, caret - 1, caret);
            --caret;
        }
    } else if (eventId == kEvDelete) {
        eraseRange(&list, caret, caret + 1);
    }
    const bool inserted = erase || insertAt(&list, caret, (char)character);
    if (!inserted && from == to) {  // without memory nothing changes
        freeList(&list);
        return;
    }
    if (!erase && inserted) ++caret;
    writeBack(&list, d);
    freeList(&list);
    d->caret = d->anchor = caret;
    blkAreaInvalidate(b->owner);
    markModified();
}

// The output needs kBlkEditTextMax + 1 bytes. Longer text is cut, and a null d gives an empty
// string because its length is 0.
void blkEditShownText(const edDat* d, char* out) {
    int n = blkEditTextLength(d);
    if (n > kBlkEditTextMax) n = kBlkEditTextMax;
    if (n > 0) memcpy(out, d->text, (size_t)n);
    out[n] = 0;
}
