// The per-user settings file "user", shared with the wave viewer.
#pragma once

#include <windows.h>
#include <stdint.h>

#include "app_state.h"

const int kUserNameUnits = 64;
const int kRecentFiles = 10;
const uint32_t kUserBodyBytes = 99136;
const uint32_t kUserFileBytes = 8 + kUserBodyBytes;

// The settings as the editor holds them; texts are unpacked and always
// terminated (a name may fill all 64 slots of the file, so it has one unit more).
struct UserSettings {
    int32_t defaultPlacement;
    int32_t windowRect[4];  // left, top, right, bottom
    int32_t viewOption[4];
    WCHAR midiInName[kUserNameUnits + 1];
    WCHAR midiOutName[kUserNameUnits + 1];
    int32_t waveDefaultPlacement;
    int32_t waveRect[4];
    int32_t audioDriverKind;  // -1 none, 0 MME, 1 ASIO
    WCHAR audioInName[kUserNameUnits + 1];
    int32_t navigatorAtStart;
    WCHAR lastFolder[kPathUnits];
    WCHAR settingFolder[kPathUnits];
    WCHAR recentFiles[kRecentFiles][kPathUnits];
};

extern UserSettings userSettings;

// Builds the path of the file, creating its two folders; empty when the user's
// application-data folder is unknown.
LPCWSTR userSettingsPath();
// Reads the file, or writes the defaults when it is missing, short or invalid. 0.
int userSettingsLoad();
// Takes the settings from a loaded file: 1 when it is a whole file of version 4,
// else 0 with nothing changed.
int userSettingsRead(const uint8_t* data, uint32_t size);
// Writes the editor's part of the file back; the wave viewer's bytes 548 to 827
// of the body stay as they are in the file.
void userSettingsSave();
// The wave viewer's save: only its bytes 548 to 827 of the body (its window placement and
// audio input), the editor's part as it is in the file.
void userSettingsSaveWavePart();

void userSetMidiInName(LPCWSTR name);
void userSetMidiOutName(LPCWSTR name);
void userSetAudioInName(LPCWSTR name);
void appAddRecentFile(LPCWSTR path);
void appRemoveRecentFile(int index);
// The user's Documents folder with a trailing backslash; empty when unknown.
LPCWSTR appDocumentsFolder();
