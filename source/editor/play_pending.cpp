// Placeholders for what replay and playback call of parts not built yet (see the header).
#include "play_pending.h"

void alistRaiseViewDirty() {}
void alistRequestOneMoreRefresh() {}
void alistPlayButtonRelease() {}
void alistScreenShowDocument(sAlist*) {}
void alistScrollToRow(int) {}
void synthSetView(CwemUI*, int, int) {}
void synthSetFramesMode(CwemUI*, int) {}
