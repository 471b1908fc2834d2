// The patch file ".k3e", the document title and the patch file commands.
#pragma once

#include <windows.h>
#include <stdint.h>
#include <stdio.h>

#include "app_state.h"
#include "param_model.h"

const uint32_t kPatchHeaderBytes = 8;
const uint32_t kPatchFileBytes = kPatchHeaderBytes + sizeof(ParamImage);  // 3060
const int32_t kPatchVersion = 5;

// The name of the current patch file without folder and extension; "Untitle" at
// start.
extern WCHAR documentTitle[kPathUnits];
// Set when a change is sent to the instrument, cleared by loading or saving.
extern int patchModified;
// What the user set for MONO SW (cell 6) and tone 1 filter MODE (cell 46); the
// synthesizer screen may force those cells, the file keeps these.
extern int32_t monoSwShadow;
extern int32_t tone1FilterModeShadow;

// Writes the header and the image with the two shadow cells; 0 (also for a
// null file, which gets nothing).
int settingFileWrite(const ParamImage* image, FILE* file);
// -1 for a file shorter than 3060 bytes, a tag other than "k3e" or a version
// below 4 (the image then stays as it was); else fills the image, scales
// version 4's KEY FOLLOW cells, takes the two shadow values and returns 0.
int settingFileRead(ParamImage* image, const uint8_t* data, uint32_t size);

// Loads a patch file and sends it; 0, or -2 after an error box.
int appLoadSettingFile(LPCWSTR path);
// The open dialog for "k3e"; -1 when cancelled, else as appLoadSettingFile.
int appOpenSettingFile();
// The save dialog, then appSaveSettingFileAs; -1 when cancelled.
int appSaveSettingFile();
// Saves the current patch as the chosen path names it (".k3e" added once);
// 0, or -2 when nothing was written: an invalid name, a read-only file (both
// with a box) or a file that cannot be created.
int appSaveSettingFileAs(LPCWSTR chosen);

// The dialogs, started in the settings' last folder when it exists, else in
// the Documents folder; a path buffer of kPathUnits units. 1 when chosen.
struct sWin;
int appOpenFileDialog(LPWSTR buffer, const char* extension, sWin* window);
int appSaveFileDialog(LPWSTR buffer, LPCWSTR defaultName, const char* extension,
                      const char* extension2, sWin* window);
// The chosen folder reduced to its folder part, or null when cancelled.
LPCWSTR appFolderDialog(LPWSTR buffer);

// The last split name becomes the document title.
void appSetDocumentTitle();
// "" without a title, "title *" while modified, else the title.
void appDocumentTitleText(LPWSTR destination, int capacity);
