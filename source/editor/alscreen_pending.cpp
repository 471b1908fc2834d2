// Placeholders for what the action-list screen calls of parts not built yet (see the
// header).
#include "alscreen_pending.h"

void alistPlayToggle() {}
void alistStopButton() {}
void alistPrevButton() {}
void alistNextButton() {}
int alistPlayTick() { return 0; }
void alistFollowCurrent() {}
int alistPlayTakeEnd() { return 0; }
int* alistPlayStepTime() {
    static int stepTime = 2000;
    return &stepTime;
}
