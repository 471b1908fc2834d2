// The tone-copy pop-up: a source and a destination tone in two choice lists, COPY and
// CANCEL. The screen reacts to its buttons and lets it queue the copy.
#pragma once

#include <stdint.h>

#include "wem_button.h"
#include "wem_edit.h"
#include "wem_frame.h"

const int kPicToneCopyPlate = 273;
// Parameter ids that tell the pop-up's widgets apart.
enum : int {
    kToneCopyCopy = 0,
    kToneCopyCancel = 1,
    kToneCopySource = 2,
    kToneCopyDestination = 3,
};
// While set, only the two choice lists take input: a list is open over the buttons.
const int kToneCopyListsOnly = 0x1;

class CwemFrToneCopy : public CwemFrame {
public:
    ~CwemFrToneCopy() override { CwemFrToneCopy::release(); }
    void build() override;
    void init() override;
    void release() override { init(); }
    void update() override;
    int handleInput(InputState in) override;
    void drawChildren() override;
    void setMode(int) override {}

    int popFlags = 0;
    int32_t copyCell = 0;
    int32_t cancelCell = 0;
    int32_t source = 0;
    int32_t destination = 0;
    CwemUIListEdit* lists[2] = {};
};

// The tone-copy command for a source and a destination tone (0 to 2), -1 for the same
// tone twice or a tone out of range.
int toneCopyCommandOf(int source, int destination);
// Queues the copy the two lists choose; nothing for the same tone twice.
void toneCopyPushCommand(CwemFrToneCopy* popup);
