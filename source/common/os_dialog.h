// The three modal dialog boxes of the program: MIDI SETTING, AUDIO SETTING and the
// comment input. Each procedure fills its controls from the caller's record, tracks
// the choices in it and sets its OK flag.
#pragma once

#include <windows.h>

const int kDialogNames = 128;
const int kDialogNameUnits = 128;

struct midiSettingData {
    int inputCount;
    WCHAR inputs[kDialogNames][kDialogNameUnits];
    WCHAR savedInput[kDialogNameUnits];
    int inputUnconnected[kDialogNames];
    int outputCount;
    WCHAR outputs[kDialogNames][kDialogNameUnits];
    WCHAR savedOutput[kDialogNameUnits];
    int outputUnconnected[kDialogNames];
    int savedInputIndex;
    int savedOutputIndex;
    int inputSelection;
    int outputSelection;
    int ok;
};

// Driver kinds 0 (MME) and 1 (ASIO) of three.
struct audioSettingData {
    int count[3];
    WCHAR devices[3][kDialogNames][kDialogNameUnits];
    WCHAR saved[3][kDialogNameUnits];
    int unconnected[3][kDialogNames];
    int savedIndex[3];
    int selection[3];
    int storedKind;
    int currentKind;
    int ok;
};

struct commentData {
    WCHAR comment[kDialogNameUnits];
    WCHAR result[kDialogNameUnits];
    int ok;
};

// The record of the dialog that runs now (set by the window's dialogBox).
extern void* osDialogData;

INT_PTR CALLBACK midiSettingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK audioSettingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK commentProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
