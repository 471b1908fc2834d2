// Pending parts: what the action-list file commands call of the action list that is
// not built yet, as placeholders under the names its parts give. Each goes when its
// part lands.
#pragma once

#include <windows.h>

#include "alist_doc.h"
#include "alist_file.h"

// Action-list screen, what the recorder asks of it: the list area and the view
// refreshed; the toolbar blocks NEW to PLAY enabled or disabled; the REC button
// released; PLAY marked and PLAY and REC released; every area's redraw callback run.
void alistListRefresh();
void alistToolbarEnable(int enable);
void alistRecButtonRelease();
void alistRecStopButtons();
void alistRedrawAreas();
// Synthesizer window: its menu group A, which recording disables.
void appEnableSynthMenuGroupA(int enable);
