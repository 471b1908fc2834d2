// Command dispatch and the parameter drain: the window dispatchers that execute what
// widgets and screens queued on commandQueue, the drains that hand every queued
// parameter change to the recorder and the instrument, and the MIDI SETTING and AUDIO
// SETTING dialogs from filling their records to applying their results.
#pragma once

#include <windows.h>
#include <stdint.h>

#include "os_dialog.h"

struct sWin;

// The dispatch's own state: the records shared with the two setting dialogs and the
// window the AUDIO SETTING dialog ran over.
struct AppDispatch {
    midiSettingData midi;
    audioSettingData audio;
    sWin* audioOver;
};
extern AppDispatch appDispatch;
void appDispatchReset();

// Each: -1 when commandQueue was empty (or its oldest command has id 0), else 0 after
// draining it. Ids a dispatcher does not know are consumed and dropped.
int appDispatchCommands();
int alistDispatchCommands();
int naviDispatchCommands();

// -1 when outgoingParamQueue was empty (or its oldest entry has category 0), else 0.
int synthDrainParams();
// The system window's drain: every sent change goes out at once.
void systemDrainParams();

// Fills the record and runs the dialog over the window; the result arrives as an OS
// event (kinds 42 and 52), whose handlers apply it.
void appMidiSettingDialog(sWin* over);
void appMidiSettingDone();
void appAudioSettingDialog(sWin* over);
void appAudioSettingDone();

// The entries of one dialog list: the names of the usable ports of `count`, then the
// saved name marked unconnected when no port carries it. At most kDialogNames entries:
// the saved name keeps its place when there are more ports. Returns the entry count.
int appSettingListFill(int count, int (*usable)(int n), int (*name)(int n, WCHAR* buffer),
                       LPCWSTR saved, WCHAR (*names)[kDialogNameUnits], int* unconnected);

void appToggleViewOption1();
void appToggleViewOption2();
void appToggleViewOption4();
// The help document by its absolute path under the program folder.
void appOpenHelpDocumentAbs();
// The folder of the program file with its trailing separator; empty when unknown.
void appProgramFolder(WCHAR* folder, int capacity);
