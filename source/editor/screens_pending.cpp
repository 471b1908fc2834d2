// Placeholders for what the window loops call of parts not built yet (see the header).
#include "screens_pending.h"

CwemUI* naviScreenNew() { return nullptr; }
