// Placeholders for what the command dispatch uses of parts not built yet (see the header).
#include "dispatch_pending.h"

void waveSetAudioSelection(int) {}  // pending: wave viewer
