// Playback: walks the current action list step by step and sends every recorded value
// to the synthesizer again, in its recorded rhythm but with every step fitted into the
// step time of the speed slider; and the transport buttons STOP, PLAY, PREV and NEXT.
#pragma once

#include <stdint.h>

#include "alist_doc.h"

// The transport buttons of the action-list screen.
void alistPlayToggle();
void alistStopButton();
void alistPrevButton();
void alistNextButton();

// Prepares playback from the current item; 0, or -1 when the document has nothing to play.
int alistPlayStart();
// One pass of playback on the OS system object's clock. 1 when it sent a value, else 0;
// alistCtx.play.endFlag is raised when the end of the list was reached.
int alistPlayTick();
// Ends playback; with notify the user is told. -1 when it was not playing, else 0.
int alistPlayStop(int notify);

// Sends one value to the synthesizer and applies it to the editor.
void alistSendValue(int32_t category, int32_t value, int32_t id, int32_t origin);
// Switches the synthesizer screen's view to suit a part and step, and to the current item.
void alistFollowView(const AlistI* part, const AlistI* step);
void alistFollowCurrent();
