// Placeholders for what the window loops call of parts not built yet (see the header).
#include "screens_pending.h"

#include "app_main.h"

CwemUI* alistScreenNew() { return nullptr; }
CwemUI* naviScreenNew() { return nullptr; }


LPCWSTR alistItemComment(void*) { return nullptr; }
void alistItemSetComment(void*, LPCWSTR) {}

