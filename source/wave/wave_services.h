// The wave viewer's window: its start-up, loop, commands and close, and what the editor
// calls of it. In the editor no wave window is ever opened, so there each of these finds
// none.
#pragma once

#include <windows.h>

#include <stdint.h>

#include "queues.h"

// The viewer's program: the editor's start-up with mutex "WAVE" and the wave window first.
// Returns 0 at once when another viewer runs; otherwise never returns.
int waveMain(int argc, char** argv);

class CwemUIWave;
struct sWin;

// Wave commands (ids of the wave command queue, the value in the first argument).
enum : int {
    kWaveCmdCapture = 273,  // 1 on, 0 off: the Run/Stop button's state
    kWaveCmdInput = 274,
    kWaveCmdWindowAction = 275,
    kWaveCmdHelp = 276,
    kWaveCmdClose = 277,
};

// Window events of the wave window's menu beyond the editor's.
enum : uint16_t {
    kWaveEvSetInput = 1030,  // an input was chosen in the input-selection dialog
    kWaveEvHelpDoc = 1032,
    kWaveEvAbout1 = 1033,
    kWaveEvAbout2 = 1034,
    kWaveEvWindowAction = 1035,
    kWaveEvEnd = 1036,
};

const int kWaveWidth = 544;
const int kWaveHeight = 435;
const int kWaveInputNameUnits = 128;

// The wave viewer's state: its window, queue and screen, each null while absent.
struct WaveContext {
    sWin* win;
    EvQue* queue;
    CwemUIWave* screen;
    int actionRequest;   // the window action asked for (command 275, menu 1035)
    int audioSelection;  // 0 MME chosen, 1 ASIO, 2 only the device within the kind changed
    WCHAR inputName[kWaveInputNameUnits];
};
extern WaveContext waveCtx;

// 0; the window, its queue and screen, then the audio input chosen as saved.
int waveStartup();
void waveWindowLoop();
void waveOnCommand();
void waveWindowDestroy();
// 1 when the wave viewer's window (its class and its title) exists.
int waveViewerIsOpen();
// Posts WM_CLOSE to the wave viewer's window; 0 without one.
BOOL waveViewerClose();
void waveSetRun(CwemUIWave* screen, int run);
void waveSetStop();
// Pushes {id, 1, 0} onto the wave command queue; id 0 and a full queue drop it.
void waveQuePush(int id);
// -1 without a wave screen, else 0 with the ring freed.
int waveCaptureReset();
// Copies the device name with its terminator; returns the position behind it.
LPCWSTR waveSetInputName(LPCWSTR name);
// 0 with the dialog position, -1 (outputs untouched) without the wave window.
int waveDialogPos(int* left, int* top);
// 0 with the name of device `index` of list kind `list` (0 MME, 1 ASIO), else -1.
int waveDeviceName(int list, int index, WCHAR* name);
// The audio-selection value of the AUDIO SETTING dialog's result.
void waveSetAudioSelection(int value);
// Opens the first MME input named "KZ-03", or the saved input; the list kind opened or -1.
int waveChooseInput();
