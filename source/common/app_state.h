// Application state shared by the editor and the wave viewer.
#pragma once

#include <windows.h>
#include <stdint.h>

enum : uint32_t {
    kAppViewOption1 = 0x01,  // four view options, set at start
    kAppViewOption2 = 0x02,
    kAppViewOption3 = 0x04,
    kAppViewOption4 = 0x08,
    kAppViewOptions = 0x0F,
    kAppBulkTransfer = 0x10,  // a bulk transfer with the synthesizer runs
    kAppDeferredDump = 0x20,  // dump at the next pass of the synthesizer window
    kAppTransferFinished = 0x40,
    kAppPassChanged = 0x8000,    // cleared after each synthesizer window pass
    kAppWindowsXp = 0x10000,     // running on Windows 5.1
    kAppWindowsVista = 0x20000,  // running on Windows 6.0
};

const int kPathUnits = 2048;
const uint64_t kTransferTimeoutMs = 10000;

extern uint32_t appFlags;
extern uint64_t transferStartMs;
extern int transferTimedOut;
// Installation folder with its trailing separator; relative paths start here.
extern WCHAR baseFolder[kPathUnits];
// Non-zero on a big-endian host: loaded words are then byte-reversed.
extern int appHostBigEndian;
