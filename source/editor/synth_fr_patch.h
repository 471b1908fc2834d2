// The synthesizer screen's two patch grids: the patch pop-up, whose 64 slot buttons send
// their program change themselves, and the patch-write pop-up, which chooses the slot and
// the memory a write goes to and leaves every reaction to the screen.
#pragma once

#include <stdint.h>

#include "wem_button.h"
#include "wem_frame.h"

const int kPatchSlots = 64;
const int kPatchColumns = 8;
const int kPicPatchPlate = 241;
const int kPicPatchWritePlate = 242;
// Slot commands: a program change, and a write of the current patch into a user slot
// with the protection check (the patch-write grid only names its slots by them).
const int kCmdPatchSelectFirst = 48;
const int kCmdPatchWriteFirst = 112;
const int kCmdPatchWriteUncheckedFirst = 176;
const int kCmdConnectionCheck = 17;
// Parameter ids that tell the patch-write pop-up's buttons apart.
enum : int {
    kPatchWUserMemory = 0,
    kPatchWUsbMemory = 1,
    kPatchWWrite = 2,
    kPatchWCancel = 3,
};
// A USB memory check was sent and its answer is awaited.
const int kPatchWAwaitingUsb = 0x10;
// The answer to the USB connection request that means "connected".
const int kUsbConnected = 2;

class CwemFrPatch : public CwemFrame {
public:
    ~CwemFrPatch() override { CwemFrPatch::release(); }
    void build() override;
    void init() override;
    void release() override { init(); }
    void update() override;
    int handleInput(InputState in) override;
    void drawChildren() override;
    void setMode(int) override {}

    int32_t slotCells[kPatchSlots] = {};
};

class CwemFrPatchW : public CwemFrame {
public:
    ~CwemFrPatchW() override { CwemFrPatchW::release(); }
    void build() override;
    void init() override;
    void release() override { init(); }
    void update() override;
    int handleInput(InputState in) override;
    void drawChildren() override;
    void setMode(int) override {}

    int popFlags = 0;
    int32_t slotCells[kPatchSlots] = {};
    int32_t userMemory = 0;
    int32_t usbMemory = 0;
    int32_t writeCell = 0;
    int32_t cancelCell = 0;
};

// Lights slot n and no other; a number outside 0 to 63 (a damaged dump, patch file or
// action list) keeps the slot that is lit.
void patchSelectSlot(CwemFrPatch* popup, int n);
void patchSelectSlot(CwemFrPatchW* popup, int n);
// The first lit slot, -1 when none is.
int patchLitSlot(const CwemFrPatchW* popup);
// Queues the write of the current patch into the first lit slot: with the protection
// check into the user memory, else into the USB memory. Nothing without a lit slot.
void patchWSendWrite(CwemFrPatchW* popup);
// Asks the instrument whether its USB memory is there; neither memory is lit meanwhile.
void patchWCheckUsb(CwemFrPatchW* popup);
// Takes the answer to the USB connection request: "connected" lights the USB memory only
// when it was asked for; any other answer lights the user memory. Either way the request
// is no longer awaited, so that a late answer cannot switch a write to the USB memory.
void patchWSetConnectState(CwemFrPatchW* popup, int state);
// The user chose the user memory: lit, and any USB request still awaited is dropped.
void patchWChooseUserMemory(CwemFrPatchW* popup);
