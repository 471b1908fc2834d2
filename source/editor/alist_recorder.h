// The recorder: turns the parameter changes the editor sends while the action-list
// screen records into steps of the current action list, merges quick repeats into one
// step, folds dependent changes into their selector's step, and starts and ends
// recording.
#pragma once

#include <stdint.h>

#include "alist_doc.h"

// 1 added to an existing step; 0 a step was created or the change folded into a tone
// selection; -1 nothing recorded or folded into an effect selector.
int alistRecordEvent(int32_t category, int32_t id, int32_t value, int32_t previous, int32_t origin,
                     int32_t extra);
// The REC button: starts recording, or ends it; refused while playing.
void alistRecToggle();
// Ends recording from outside; 0, or -1 without a document or when not recording.
int alistRecStop();
// Empties the open records whose newest value is 500 ms old or older.
void alistPurgeOpenRecords();
