/*
 * Shows a plate with two buttons and two choice lists, and turns the chosen pair of tones into a
 * command on the queue. build() creates the widgets once and binds each to an integer cell of the
 * pop-up, so the choices are read from source and destination and not from the lists.
 * handleInput() offers a record to the widgets and claims a press on the plate.
 * toneCopyPushCommand() runs apart from input: it looks the two cells up in the command table and
 * pushes the result.
 */
#include "synth_fr_tonecopy.h"

#include "queues.h"

namespace {

constexpr float kPlateLeft = 72, kPlateTop = 117;
constexpr const char* kToneRows[3] = {"TONE 1", "TONE 2", "TONE 3"};
const int kButtons = 2;  // COPY and CANCEL; the two lists follow

struct Button {
    int pictures[2];
    float x, y;
};
constexpr Button kCopyButtons[kButtons] = {{{191, 192}, 75, 35}, {{193, 194}, 5, 35}};
constexpr float kListX[2] = {-19, 67}, kListY = -21;

// Commands by source (rows) and destination (columns); -1 on the diagonal.
constexpr int kCopyCommands[3][3] = {{-1, 240, 241}, {242, -1, 243}, {244, 245, -1}};

// A slot of lists stays null when addWidget() did not take its widget, so null entries are
// skipped.
bool anyListOpen(const CwemFrToneCopy* f) {
    for (const CwemUIListEdit* list : f->lists)
        if (list && list->isOpen) return true;
    return false;
}

}  // namespace

void CwemFrToneCopy::build() {
    sprite = wemSpriteNew(kPicToneCopyPlate);
    if (!sprite) return;
    wemSpriteSetTopLeft(sprite, kPlateLeft, kPlateTop);
    // A second build() adds no second set of widgets, but the rows, bindings and flags below are
    // applied again.
    if (widgetCount == 0) {
        for (int k = 0; k < kButtons; ++k) {
            auto* w = new CwemUIButton();
            w->createFromTextures(kCopyButtons[k].pictures, 2);
            const int before = widgetCount;
            addWidget(w);
            if (widgetCount == before) continue;  // not taken, and already deleted
            w->setParamId(k == 0 ? kToneCopyCopy : kToneCopyCancel);
            w->flags &= ~kWidgetNotify;
            if (w->sprite) {
                w->sprite->parent = sprite;
                wemSpriteSetPos(w->sprite, kCopyButtons[k].x, kCopyButtons[k].y);
            }
        }
        for (int k = 0; k < 2; ++k) {
            auto* w = new CwemUIListEdit();
            w->createDefault();
            const int before = widgetCount;
            addWidget(w);
            if (widgetCount == before) continue;  // not taken, and already deleted
            lists[k] = w;
            w->setParamId(k == 0 ? kToneCopySource : kToneCopyDestination);
            w->flags &= ~kWidgetNotify;
            if (w->sprite) {
                w->sprite->parent = sprite;
                wemSpriteSetPos(w->sprite, kListX[k], kListY);
            }
        }
    }
    for (CwemUIListEdit* list : lists) {
        if (!list) continue;
        for (int r = 0; r < 3; ++r) list->item[r] = kToneRows[r];
        list->setRowCount(3);
    }
    // Bound by parameter id, which is the cells' order.
    int32_t* cells[4] = {&copyCell, &cancelCell, &source, &destination};
    for (int i = 0; i < widgetCount; ++i)
        if (widgets[i]->paramId >= 0 && widgets[i]->paramId < 4)
            widgets[i]->bindCell(cells[widgets[i]->paramId]);
    // Fixed vertically but not horizontally: shiftFor() corrects this frame's records for the
    // horizontal scroll only.
    flags |= kFrameRedraw | kFrameHidden | kFrameKeepBackground | kFrameFixedV;
}

// Also serves release(). Both choices return to 0, the same tone twice, for which no command
// exists.
void CwemFrToneCopy::init() { copyCell = cancelCell = source = destination = 0; }

void CwemFrToneCopy::update() {
    for (int i = 0; i < widgetCount; ++i) widgets[i]->refresh();
}

int CwemFrToneCopy::handleInput(InputState in) {
    int used = 0;
    for (int i = 0; i < widgetCount; ++i) {
        CwemUIObjBase* w = widgets[i];
        if ((popFlags & kToneCopyListsOnly) && w->kind != kWidgetList) continue;
        if (w->handleInput(in) == 1) used = 1;
    }
    // An open list lies over the buttons: the press that picks its row must not press them.
    if (anyListOpen(this)) popFlags |= kToneCopyListsOnly;
    // A press on the bare plate counts as used too, so synthRoutePress() does not take it for a
    // press outside and close the pop-up.
    if (wemSpriteHitTest(sprite, in.rec.x, in.rec.y)) return 1;
    return used;
}

void CwemFrToneCopy::drawChildren() {
    // The lists last: an open one is drawn over the buttons.
    for (int i = 0; i < widgetCount; ++i) widgets[i]->draw();
}

// The range check comes before the table access. Source 0 and destination 2 give 241; 1 and 1 give
// -1.
int toneCopyCommandOf(int s, int d) {
    if (s < 0 || s > 2 || d < 0 || d > 2) return -1;
    return kCopyCommands[s][d];
}

// With a missing or full queue the command is dropped without a report.
void toneCopyPushCommand(CwemFrToneCopy* popup) {
    if (!popup) return;
    const int command = toneCopyCommandOf(popup->source, popup->destination);
    if (command < 0 || !commandQueue || commandQueue->count >= kQueueCapacity) return;
    wemQuePush(commandQueue, command, 0, 0);
}
