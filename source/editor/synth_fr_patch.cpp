#include "synth_fr_patch.h"

#include "queues.h"

namespace {

// Unlit, unlit pressed, lit, lit pressed.
constexpr int kSlotPictures[4] = {kPicButton, kPicButtonPressed, 180, 181};
constexpr float kPlateLeft = 300, kPlateTop = 115;

// Where slot buttons sit on a plate: the two halves of a row are apart by a gap.
struct SlotGrid {
    float left, gap, top;
};
constexpr SlotGrid kPatchGrid = {-95, 7, -62};
constexpr SlotGrid kPatchWriteGrid = {-63, 7, -71};
constexpr float kSlotPitchX = 29, kSlotPitchY = 20;

static_assert(kCmdPatchSelectFirst + kPatchSlots - 1 == 111,
              "a patch slot must never send a write command");

struct WriteButton {
    int pictures[4];
    int count;
    float x, y;
    int paramId;
};
constexpr WriteButton kWriteButtons[4] = {
    {{kPicButton, kPicButtonPressed, 180, 181}, 4, -154, -16, kPatchWUserMemory},
    {{kPicButton, kPicButtonPressed, 180, 181}, 4, -154, 36, kPatchWUsbMemory},
    {{191, 192}, 2, 145, 105, kPatchWWrite},
    {{193, 194}, 2, 75, 105, kPatchWCancel},
};

// The button made and handed to the frame; null when the frame could not take it (and
// has deleted it).
CwemUIButton* newButton(CwemFrame* frame, CwemSprite* plate, const int* pictures, int count,
                        float x, float y, int paramId) {
    auto* w = new CwemUIButton();
    w->createFromTextures(pictures, count);
    const int before = frame->widgetCount;
    frame->addWidget(w);
    if (frame->widgetCount == before) return nullptr;
    w->setParamId(paramId);
    if (w->sprite) {
        w->sprite->parent = plate;
        wemSpriteSetPos(w->sprite, x, y);
    }
    return w;
}

// Slot buttons are widgets 0 to 63 of both pop-ups, created in slot order.
void createSlots(CwemFrame* frame, const SlotGrid& grid, int paramId, int firstCommand,
                 bool notify) {
    for (int i = 0; i < kPatchSlots; ++i) {
        const int row = i / kPatchColumns, column = i % kPatchColumns;
        const float x = kSlotPitchX * column + grid.left + (column >= 4 ? grid.gap : 0);
        const float y = kSlotPitchY * row + grid.top;
        CwemUIButton* w = newButton(frame, frame->sprite, kSlotPictures, 4, x, y, paramId);
        if (!w) continue;
        w->flags |= kWidgetCommand;
        w->commandId = firstCommand + i;
        if (!notify) w->flags &= ~kWidgetNotify;
    }
}

// A slot button is told by its command, so that its cell stays its own even when a
// widget before it could not be made.
int slotOf(const CwemUIObjBase* w, int firstCommand) {
    const int s = w->commandId - firstCommand;
    return (w->flags & kWidgetCommand) && s >= 0 && s < kPatchSlots ? s : -1;
}

void bindSlots(CwemFrame* frame, int32_t* cells, int firstCommand) {
    for (int i = 0; i < frame->widgetCount; ++i) {
        const int s = slotOf(frame->widgets[i], firstCommand);
        if (s >= 0) frame->widgets[i]->bindCell(&cells[s]);
    }
}

void refreshAll(CwemFrame* frame) {
    for (int i = 0; i < frame->widgetCount; ++i) frame->widgets[i]->refresh();
}

void drawAll(CwemFrame* frame) {
    for (int i = 0; i < frame->widgetCount; ++i) frame->widgets[i]->draw();
}

// Every widget sees the record; a press anywhere on the plate is the pop-up's.
int offerAll(CwemFrame* frame, const InputState& in) {
    int used = 0;
    for (int i = 0; i < frame->widgetCount; ++i)
        if (frame->widgets[i]->handleInput(in) == 1) used = 1;
    if (wemSpriteHitTest(frame->sprite, in.rec.x, in.rec.y)) return 1;
    return used;
}

void lightSlot(CwemFrame* frame, int32_t* cells, int n) {
    if (n < 0 || n >= kPatchSlots) return;
    for (int i = 0; i < kPatchSlots; ++i) cells[i] = i == n ? 1 : 0;
    frame->update();
}

bool queueHasRoom() { return commandQueue && commandQueue->count < kQueueCapacity; }

const unsigned kPopupFlags = kFrameRedraw | kFrameHidden | kFrameKeepBackground | kFrameFixedV;

}  // namespace

// --- Patch pop-up ------------------------------------------------------------------------

void CwemFrPatch::build() {
    sprite = wemSpriteNew(kPicPatchPlate);
    if (!sprite) return;
    wemSpriteSetTopLeft(sprite, kPlateLeft, kPlateTop);
    if (widgetCount == 0) createSlots(this, kPatchGrid, 252, kCmdPatchSelectFirst, true);
    bindSlots(this, slotCells, kCmdPatchSelectFirst);
    flags |= kPopupFlags;
}

void CwemFrPatch::init() {
    for (int32_t& c : slotCells) c = 0;
}

void CwemFrPatch::update() { refreshAll(this); }

int CwemFrPatch::handleInput(InputState in) { return offerAll(this, in); }

void CwemFrPatch::drawChildren() { drawAll(this); }

void patchSelectSlot(CwemFrPatch* popup, int n) {
    if (popup) lightSlot(popup, popup->slotCells, n);
}

// --- Patch-write pop-up ------------------------------------------------------------------

void CwemFrPatchW::build() {
    sprite = wemSpriteNew(kPicPatchWritePlate);
    if (!sprite) return;
    wemSpriteSetTopLeft(sprite, kPlateLeft, kPlateTop);
    if (widgetCount == 0) {
        createSlots(this, kPatchWriteGrid, 0, kCmdPatchWriteFirst, false);
        for (const WriteButton& b : kWriteButtons)
            if (CwemUIButton* w = newButton(this, sprite, b.pictures, b.count, b.x, b.y, b.paramId))
                w->flags &= ~kWidgetNotify;
    }
    bindSlots(this, slotCells, kCmdPatchWriteFirst);
    // The other four by their parameter ids, which are their cells' order.
    int32_t* cells[4] = {&userMemory, &usbMemory, &writeCell, &cancelCell};
    for (int i = 0; i < widgetCount; ++i) {
        CwemUIObjBase* w = widgets[i];
        if (slotOf(w, kCmdPatchWriteFirst) < 0 && w->paramId >= 0 && w->paramId < 4)
            w->bindCell(cells[w->paramId]);
    }
    flags |= kPopupFlags;
}

void CwemFrPatchW::init() {
    for (int32_t& c : slotCells) c = 0;
    popFlags = 0;
    userMemory = usbMemory = writeCell = cancelCell = 0;
}

void CwemFrPatchW::update() { refreshAll(this); }

int CwemFrPatchW::handleInput(InputState in) { return offerAll(this, in); }

void CwemFrPatchW::drawChildren() { drawAll(this); }

void patchSelectSlot(CwemFrPatchW* popup, int n) {
    if (popup) lightSlot(popup, popup->slotCells, n);
}

int patchLitSlot(const CwemFrPatchW* popup) {
    if (!popup) return -1;
    for (int i = 0; i < kPatchSlots; ++i)
        if (popup->slotCells[i] == 1) return i;
    return -1;
}

void patchWSendWrite(CwemFrPatchW* popup) {
    const int s = patchLitSlot(popup);
    if (s < 0) return;
    const int first = popup->userMemory == 1 ? kCmdPatchWriteFirst : kCmdPatchWriteUncheckedFirst;
    if (queueHasRoom()) wemQuePush(commandQueue, first + s, 0, 0);
}

void patchWCheckUsb(CwemFrPatchW* popup) {
    if (!popup) return;
    popup->popFlags |= kPatchWAwaitingUsb;
    if (queueHasRoom()) wemQuePush(commandQueue, kCmdConnectionCheck, 0, 0);
    popup->usbMemory = 0;
    popup->userMemory = 0;
    popup->update();
}

void patchWSetConnectState(CwemFrPatchW* popup, int state) {
    if (!popup) return;
    if (state == kUsbConnected) {
        // Awaited means asked and nothing lit since: a memory lit by whoever took an
        // earlier answer ends the wait even where the bit was left set.
        const bool waiting = (popup->popFlags & kPatchWAwaitingUsb) && popup->userMemory == 0 &&
                             popup->usbMemory == 0;
        if (waiting) {
            popup->usbMemory = 1;
            popup->userMemory = 0;
        }
    } else {
        popup->usbMemory = 0;
        popup->userMemory = 1;
    }
    popup->popFlags &= ~kPatchWAwaitingUsb;
    popup->update();
}

void patchWChooseUserMemory(CwemFrPatchW* popup) {
    if (!popup) return;
    popup->popFlags &= ~kPatchWAwaitingUsb;
    popup->usbMemory = 0;
    popup->userMemory = 1;
    popup->update();
}
