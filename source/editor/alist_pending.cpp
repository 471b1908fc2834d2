#include "alist_pending.h"

void alistListRefresh() {}
void alistToolbarEnable(int) {}
void alistRecButtonRelease() {}
void alistRecStopButtons() {}
void alistRedrawAreas() {}
void appEnableSynthMenuGroupA(int) {}
