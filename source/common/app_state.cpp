/*
 * Defines the shared state; all of it starts zero or empty.
 */
#include "app_state.h"

uint32_t appFlags = 0;
uint64_t transferStartMs = 0;
int transferTimedOut = 0;
WCHAR baseFolder[kPathUnits];
int appHostBigEndian = 0;
