// Pending parts: what the action-list file commands call of the action list that is
// not built yet, as placeholders under the names its parts give. Each goes when its
// part lands.
#pragma once

#include <windows.h>

#include "alist_doc.h"
#include "alist_file.h"

// Makes the document current and frees the previous one with everything it owns.
void alistSetCurrent(sAlist* doc);
void alistRefresh();

// Replay and navigation: replays the document up to the target and makes it current.
int alistReplay(int queue, sAlist* doc, AlistI* target, int force, int resetCursors);
// Marks every area of the action-list screen dirty and refreshes.
void alistInvalidateAll();

// Synthesizer window: its menu group A, which recording disables.
void appEnableSynthMenuGroupA(int enable);
