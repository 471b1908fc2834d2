// Win32 calls the class-library stand-in needs beyond the others (declarations only).
#pragma once

#include <windef.h>

extern "C" {
// The window's class name, cut to the buffer (terminator included); 0 for a bad handle.
int WINAPI GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount);
}

#define GetClassName GetClassNameW
