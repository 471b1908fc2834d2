// The application windows' open, close and loop routines, run by the main loop.
#pragma once

#include <windows.h>

#include "queues.h"

void synthWindowOpen();
void synthWindowClose();
void synthWindowLoop();
// Lets the synthesizer window report cursor moves again after a bulk transfer.
void synthWindowSetTracking();

void alistWindowClose();
void alistWindowLoop();
void systemWindowClose();
void systemWindowLoop();
void titleWindowOpen();
void titleWindowClose();
void titleWindowLoop();
void naviWindowClose();
void naviWindowLoop();
void settingWindowClose();
void settingWindowLoop();
void loadingWindowClose();
void loadingWindowLoop();

void appLoadQueuedActionList();

// The title window's event queue, null while the window is closed.
extern EvQue* titleQueue;
extern int titleDone;

// Requests to the synthesizer window's next pass.
extern int synthRefreshRequest;
extern int synthTitleRequest;
extern int synthReloadRequest;

// The application window records and the window services that file commands
// use. Until the OS windows exist no record is open, a box is seen by nobody
// (answer 0) and every file dialog answers as cancelled.
struct sWin;
sWin* appDialogParent();
sWin* appMessageParent();
int appWindowMessageBox(sWin* window, LPCWSTR text, int type);
int appWindowOpenFileDialog(sWin* window, LPWSTR buffer, int capacity, const char* extension,
                            LPCWSTR startFolder);
int appWindowSaveFileDialog(sWin* window, LPWSTR buffer, int capacity, LPCWSTR defaultName,
                            const char* extension, const char* extension2, LPCWSTR startFolder);
int appWindowFolderDialog(sWin* window, LPWSTR buffer, int capacity, LPCWSTR startFolder);
