// Placeholders for what the navigator mode calls of the synthesizer screen (see the header).
#include "navi_pending.h"

void synthMenuSetBank(CwemUI*, int, int) {}
void synthMenuStartConnectionCheck(CwemUI*) {}
void synthMarkActionListOpen(CwemUI*) {}
