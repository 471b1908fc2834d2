// Placeholders for what the window loops call of parts not built yet (see the header).
#include "screens_pending.h"

#include "app_main.h"

CwemUI* synthScreenNew() { return nullptr; }
CwemUI* alistScreenNew() { return nullptr; }

int synthNaviPage(const CwemUI*) { return 31; }  // the page a new screen starts on

LPCWSTR alistItemComment(void*) { return nullptr; }
void alistItemSetComment(void*, LPCWSTR) {}

