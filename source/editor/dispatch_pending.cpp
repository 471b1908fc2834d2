// Placeholders for what the command dispatch uses of parts not built yet (see the header).
#include "dispatch_pending.h"

int connectCheckPending = 0;  // pending: connection sequence
int noConnectionNotice = 0;   // pending: connection sequence

void waveSetAudioSelection(int) {}  // pending: wave viewer
