#include "wave_services.h"

#include "os_system.h"

namespace {

const int kInputNameUnits = 128;

// The wave viewer's window and screen; they only ever exist in the wave viewer.
struct WaveWindow {
    int x, y;
    int frameWidth, captionHeight, menuHeight;
};
WaveWindow* waveMainWindow = nullptr;
struct WaveScreen {
    int running;
};
WaveScreen* waveScreen = nullptr;

WCHAR waveInputName[kInputNameUnits];

void waveReleaseAudioInput() {
    // The audio input devices come with the device system; without them no
    // capture can have been started.
}

}  // namespace

void waveWindowLoop() {
    if (!waveMainWindow) return;
}

void waveWindowDestroy() {
    waveReleaseAudioInput();
    waveScreen = nullptr;
    waveMainWindow = nullptr;
}

namespace {

// The class alone is no proof: any program may register it. The viewer's window also
// carries its title.
HWND findWaveViewer() {
    return FindWindowW(kOsWindowClassNames[kOsWaveWindowClass], TEXT("ORVA WAVE VIEWER"));
}

}  // namespace

int waveViewerIsOpen() { return findWaveViewer() ? 1 : 0; }

BOOL waveViewerClose() {
    HWND wave = findWaveViewer();
    if (!wave) return FALSE;
    return PostMessageW(wave, WM_CLOSE, 0, 0);
}

void waveSetStop() {
    if (waveScreen) waveScreen->running = 0;
}

int waveCaptureReset() { return waveScreen ? 0 : -1; }

LPCWSTR waveSetInputName(LPCWSTR name) {
    int i = 0;
    // Keep to the name field: a longer name is cut and still terminated.
    while (i < kInputNameUnits - 1 && name[i]) {
        waveInputName[i] = name[i];
        ++i;
    }
    waveInputName[i] = 0;
    while (name[i]) ++i;
    return name + i + 1;
}

int waveDialogPos(int* left, int* top) {
    if (!waveMainWindow) return -1;
    *left = waveMainWindow->x - waveMainWindow->frameWidth;
    *top = waveMainWindow->y + waveMainWindow->captionHeight + waveMainWindow->menuHeight + 38;
    return 0;
}
