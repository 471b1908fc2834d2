// Pending parts: what the action-list screen calls of playback and of replay and
// navigation, which are not built yet, as placeholders under the names their parts give.
// Each goes when its part lands.
#pragma once

// Playback: the transport buttons, one tick per screen pass (1 when it sent a value),
// and the synthesizer screen following the current item.
void alistPlayToggle();
void alistStopButton();
void alistPrevButton();
void alistNextButton();
int alistPlayTick();
void alistFollowCurrent();
// Playback's end flag (raised by a tick that reached the end of the list): returns it and
// lowers it.
int alistPlayTakeEnd();
// Playback's step time, bound to the speed slider.
int* alistPlayStepTime();
