// Placeholders for what the link glue calls of parts not built yet (see the header).
#include "link_pending.h"

int alistScreenExists() { return 0; }
int alistIsRecording() { return 0; }
