// Placeholders for what the link glue calls of parts not built yet (see the header).
#include "link_pending.h"

void appConnectCheckFailed() {}
void alistPlayStop(int) {}
