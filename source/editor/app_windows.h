// The application windows' open, close and loop routines, run by the main loop.
#pragma once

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
