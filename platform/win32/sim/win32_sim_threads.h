// Test control of the Win32 stand-in's threads. Tests and tools use it; the system
// never includes it.
#pragma once

#include <stdint.h>

// Returns (really waiting) once every thread of CreateThread is back in a wait without
// limit in WaitForMultipleObjects and has found nothing signalled there, or when
// maxRealMs passed; false on the time limit. Threads that ended do not count. Lets a
// test on the virtual clock see the effect of what it just signalled.
bool win32SimSettleWaits(uint32_t maxRealMs = 5000);
