// The MIDI SETTING and AUDIO SETTING dialogs: their records filled from the device
// system, and their results applied to the ports and the saved names.
#include "app_dispatch.h"

#include "app_windows.h"
#include "link_glue.h"
#include "user_settings.h"

#include "os_window.h"
#include "wave_services.h"

#include <string.h>

namespace {

// Names are kept to the record's units, terminated, whatever the source holds.
void copyName(WCHAR* out, int capacity, LPCWSTR name) {
    int n = 0;
    if (name)
        while (n < capacity - 1 && name[n]) ++n;
    if (n) memcpy(out, name, n * sizeof(WCHAR));
    out[n] = 0;
}

bool sameName(LPCWSTR a, LPCWSTR b) { return wcsncmp(a, b, kDialogNameUnits) == 0; }

// Index of a usable port named `name`, or -1.
int findUsable(int count, int (*usable)(int), int (*name)(int, WCHAR*), LPCWSTR wanted) {
    for (int i = 0; i < count; ++i) {
        WCHAR buffer[kPortNameUnits + 1] = {};
        if (usable(i) && name(i, buffer) == 0 && sameName(buffer, wanted)) return i;
    }
    return -1;
}

// The selection of a list when it names an entry that can be opened, else -1.
int openableEntry(int count, int selection, const int* unconnected) {
    if (count <= 0 || count > kDialogNames || selection < 0 || selection >= count) return -1;
    return unconnected[selection] ? -1 : selection;
}

int audioUsable(int) { return 1; }

template <int Kind>
int audioName(int n, WCHAR* buffer) {
    return waveDeviceName(Kind, n, buffer);
}

}  // namespace

int appSettingListFill(int count, int (*usable)(int n), int (*name)(int n, WCHAR* buffer),
                       LPCWSTR saved, WCHAR (*names)[kDialogNameUnits], int* unconnected) {
    int entries = 0;
    bool found = false;
    for (int i = 0; i < count && entries < kDialogNames; ++i) {
        WCHAR buffer[kPortNameUnits + 1] = {};
        if (!usable(i) || name(i, buffer) != 0) continue;
        copyName(names[entries], kDialogNameUnits, buffer);
        unconnected[entries] = 0;
        if (saved && sameName(names[entries], saved)) found = true;
        ++entries;
    }
    if (saved && !found) {
        // The lists hold kDialogNames entries: the saved name takes the last one.
        if (entries >= kDialogNames) entries = kDialogNames - 1;
        copyName(names[entries], kDialogNameUnits, saved);
        unconnected[entries] = 1;
        ++entries;
    }
    return entries;
}

void appMidiSettingDialog(sWin* over) {
    // The ports are closed while the dialog lists them, and the lists are made anew so
    // that ports plugged in meanwhile show.
    if (disconnectDevices() == 0) tavSystem->enumerate();
    midiSettingData& d = appDispatch.midi;
    memset(&d, 0, sizeof d);
    copyName(d.savedInput, kDialogNameUnits, userSettings.midiInName);
    copyName(d.savedOutput, kDialogNameUnits, userSettings.midiOutName);
    d.inputCount = appSettingListFill(midiInCount(), midiInIsUsable, midiInPortName, d.savedInput,
                                      d.inputs, d.inputUnconnected);
    d.outputCount = appSettingListFill(midiOutCount(), midiOutIsUsable, midiOutPortName,
                                       d.savedOutput, d.outputs, d.outputUnconnected);
    if (over && over->window) over->window->dialogBox(0, &d);
}

void appMidiSettingDone() {
    midiSettingData& d = appDispatch.midi;
    if (!d.ok) {
        // Cancelled: the ports closed for the dialog are opened again, the output with a
        // dump, as the user had them.
        WCHAR name[kDialogNameUnits];
        copyName(name, kDialogNameUnits, userSettings.midiInName);
        if (findUsable(midiInCount(), midiInIsUsable, midiInPortName, name) >= 0) openMidiIn(name);
        copyName(name, kDialogNameUnits, userSettings.midiOutName);
        if (findUsable(midiOutCount(), midiOutIsUsable, midiOutPortName, name) >= 0)
            openMidiOut(name, 1);
        return;
    }
    const int in = openableEntry(d.inputCount, d.inputSelection, d.inputUnconnected);
    if (in >= 0) {
        d.inputs[in][kDialogNameUnits - 1] = 0;
        if (openMidiIn(d.inputs[in]) == 0) userSetMidiInName(d.inputs[in]);
    }
    const int out = openableEntry(d.outputCount, d.outputSelection, d.outputUnconnected);
    if (out >= 0) {
        d.outputs[out][kDialogNameUnits - 1] = 0;
        if (openMidiOut(d.outputs[out], 1) == 0) userSetMidiOutName(d.outputs[out]);
    }
}

void appAudioSettingDialog(sWin* over) {
    audioSettingData& d = appDispatch.audio;
    memset(&d, 0, sizeof d);
    const int stored = userSettings.audioDriverKind;
    d.storedKind = stored;
    d.currentKind = stored < 0 ? 0 : stored;
    static int (*const names[2])(int, WCHAR*) = {audioName<0>, audioName<1>};
    for (int kind = 0; kind < 2; ++kind) {
        // No entry is known to be the one in use until the dialog finds the saved name.
        d.savedIndex[kind] = -1;
        const bool savedKind = kind == stored;
        if (savedKind) copyName(d.saved[kind], kDialogNameUnits, userSettings.audioInName);
        d.count[kind] = appSettingListFill(audioDeviceCount(kind), audioUsable, names[kind],
                                           savedKind ? d.saved[kind] : nullptr, d.devices[kind],
                                           d.unconnected[kind]);
    }
    appDispatch.audioOver = over;
    if (over && over->window) over->window->dialogBox(1, &d);
}

void appAudioSettingDone() {
    audioSettingData& d = appDispatch.audio;
    const int kind = d.currentKind;
    if (!d.ok || kind < 0 || kind > 1) return;
    const int selection = openableEntry(d.count[kind], d.selection[kind], d.unconnected[kind]);
    if (selection < 0) return;
    const bool kindChanged = kind != d.storedKind;
    if (!kindChanged && selection == d.savedIndex[kind]) return;
    waveSetStop();
    clearWaveQueue();
    stopAudioCapture();
    waveCaptureReset();
    closeAudioDevice();
    selectAudioDevice(selection, kind);
    userSettings.audioDriverKind = kind;
    WCHAR* name = d.devices[kind][selection];
    name[kDialogNameUnits - 1] = 0;
    waveSetInputName(name);
    userSetAudioInName(name);
    waveSetAudioSelection(kindChanged ? kind : 2);
    sWin* w = appDispatch.audioOver;
    if (w && (appWindowSlotOf(w) || w == waveCtx.win) && w->sink)
        w->sink(w, w->sinkData, kWinEvAudioDeviceChanged, 1, 0);
}
