// Pending parts: what the action-list file commands call of the action list that is
// not built yet, as placeholders under the names its parts give. Each goes when its
// part lands.
#pragma once

#include <windows.h>

#include "alist_doc.h"
#include "alist_file.h"
#include "ruk_file.h"

// Makes the document current and frees the previous one with everything it owns.
void alistSetCurrent(sAlist* doc);
// Writes the document as text; the placeholder writes nothing. 0.
int alistWriteText(rukFile* file, sAlist* doc);
void alistRefresh();
void naviRefresh();
void appNotifyActionListFile();
void appQueueActionListLoad(LPCWSTR path);
