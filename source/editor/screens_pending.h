// Pending parts: what the window loops call of the screens, which are not built yet, as
// placeholders under the names their parts give. Each goes when its part lands.
#pragma once

#include <windows.h>
#include <stdint.h>

class CwemUI;
struct sWin;

// Screens: each window's screen object; null until its screen is built.
CwemUI* synthScreenNew();
CwemUI* alistScreenNew();
// Synthesizer screen: the frame kind of its current navigator page (31 to 36).
int synthNaviPage(const CwemUI* screen);
// Action-list screen: redraws every area.
// Action-list document: an item's comment, and setting it (which marks its list modified).
LPCWSTR alistItemComment(void* item);
void alistItemSetComment(void* item, LPCWSTR comment);

