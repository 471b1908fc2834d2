// Pending parts: what the action-list file commands call of the action list, which is not
// built yet, as placeholders under the names its parts give. Each goes when its part lands.
#pragma once

#include <windows.h>

#include "app_state.h"
#include "ruk_file.h"

// The document, with only the fields the file commands read.
struct sAlist {
    WCHAR path[kPathUnits];
    WCHAR fileName[kPathUnits];
    int modified;
};

// The current action list, or null.
extern sAlist* alistCurrentDoc;

// A new empty document ("Untitle"), or null.
sAlist* alistNew();
// Makes the document current and frees the previous one.
void alistSetCurrent(sAlist* doc);
// Writes the document to the open file (".k3a"); the placeholder writes nothing. 0.
int alistWriteFile(sAlist* doc, rukFile* file);
// Writes the document as text; the placeholder writes nothing. 0.
int alistWriteText(rukFile* file, sAlist* doc);
void alistRefresh();
void naviRefresh();
void appNotifyActionListFile();
void appQueueActionListLoad(LPCWSTR path);
