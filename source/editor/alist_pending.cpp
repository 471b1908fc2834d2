/*
 * Gives the menu call an empty body, so callers link.
 */
#include "alist_pending.h"

void appEnableSynthMenuGroupA(int) {}
