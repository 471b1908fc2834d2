// Event objects of the Win32 stand-in.
#pragma once

#include <windef.h>
#include <winbase.h>

extern "C" {
// Creates events for signalling between threads: a manual-reset event stays set until ResetEvent,
// an automatic one is cleared when it releases one waiter.
HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset,
                           BOOL bInitialState, LPCWSTR lpName);
BOOL WINAPI SetEvent(HANDLE hEvent);
BOOL WINAPI ResetEvent(HANDLE hEvent);
}

#define CreateEvent CreateEventW
