// Application state shared by the editor and the wave viewer.
#pragma once

#include <windows.h>
#include <stdint.h>

enum : uint32_t {
    kAppViewOptions = 0x0F,   // four view options, set at start
    kAppBulkTransfer = 0x10,  // a bulk transfer with the synthesizer runs
    kAppDeferredDump = 0x20,  // dump at the next pass of the synthesizer window
    kAppTransferFinished = 0x40,
    kAppPassChanged = 0x8000,  // cleared after each synthesizer window pass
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
