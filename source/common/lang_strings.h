// Localized strings from the language table, and the display-value tables.
#pragma once

#include <windows.h>
#include <stdint.h>

const int kStringUnits = 256;  // units of one record

// Record 0 of the loaded table and the record count; null and 0 without a table.
extern const uint8_t* appStringTable;
extern int appStringCount;

// A process-wide buffer of 512 units holding record n, terminated; overwritten
// by the next call. "DUMMY" without a table or for a number outside the table.
LPCWSTR getString(int n);
// Copies record n into the caller's buffer of `capacity` units: at most
// capacity - 1 units and a terminator ("DUMMY" as getString gives it).
void getStringCopy(int n, LPWSTR destination, int capacity);

// Shown numbers for raw values 0 to 127.
extern const int32_t percentTable[128];
extern const int32_t bipolarTable[128];
// The first raw value whose shown number is the given one, or -1.
int percentToValue(int number);
int bipolarToValue(int number);
