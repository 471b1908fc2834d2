// The editor's entry, start-up order, main loop and shutdown.
#pragma once

#include <windows.h>
#include <stdint.h>

#include "app_state.h"

extern HANDLE instanceMutex;
extern WCHAR pendingPatchPath[kPathUnits];
extern int pendingPatchFlag;
extern WCHAR pendingActionListPath[kPathUnits];
extern int pendingActionListFlag;

// What tells the programs built on this start-up apart: the editor and the wave viewer.
struct AppProgram {
    LPCWSTR mutexName;  // the single-instance mutex
    void (*openFirstWindow)();
    void (*secondInstance)();  // run when another instance holds the mutex; may be null
    int takesFiles;            // the command line names patch and action-list files
    void (*saveSettings)();    // its part of the user settings, at the end
};

// Returns 0 at once when another instance runs; otherwise never returns.
int appMainWith(const AppProgram& program, int argc, char** argv);
// The editor: mutex "ORVA", the title window first.
int appMain(int argc, char** argv);

void appSetBaseFolder();
// 0, or -1 when a queue cannot be allocated.
int appCreateQueues();
void appReleaseQueues();
// -1 when the resource pack cannot be opened, else 0.
int appLoadResources();
void appInitSystem();
int appParseCommandLine(int argc, char** argv);

// Milliseconds of the OS system object's clock (the tick count before it exists).
uint64_t appGetTicks();

// One pass of the main loop: every window loop, then the bulk-transfer checks.
void appMainLoopPass();
[[noreturn]] void runMainLoop();
[[noreturn]] void shutdownEditor();
