// What the editor uses of the wave viewer's window code. The editor never opens
// a wave window, so each of these finds none there.
#pragma once

#include <windows.h>

void waveWindowLoop();
void waveWindowDestroy();
// 1 when the wave viewer's window (its class and its title) exists.
int waveViewerIsOpen();
// Posts WM_CLOSE to the wave viewer's window; 0 without one.
BOOL waveViewerClose();
void waveSetStop();
// -1 without a wave screen, else 0.
int waveCaptureReset();
// Copies the device name with its terminator; returns the position behind it.
LPCWSTR waveSetInputName(LPCWSTR name);
// 0 with the dialog position, -1 (outputs untouched) without the wave window.
int waveDialogPos(int* left, int* top);
