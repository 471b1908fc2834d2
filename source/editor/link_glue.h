// The editor's side of the synthesizer link: connecting, the port lists, full
// dumps, applying received and own changes, and shutting the link down.
#pragma once

#include <windows.h>

#include <link_send.h>
#include <param_model.h>
#include <tav_system.h>
#include <tav_wave.h>

#include <stdint.h>

// Bits of dumpBlocksReceived / dumpBlocksRequested: request-table entries 0-8.
enum : uint32_t {
    kDumpSystem = 0x1,
    kDumpCommon = 0x2,
    kDumpTone1 = 0x4,
    kDumpDistortion = 0x20,
    kDumpFlanger = 0x40,
    kDumpDelay = 0x80,
    kDumpReverb = 0x100,
};
// The entries whose blocks a dump waits for; the arpeggio's come without a check.
const int kDumpTrackedEntries = 9;

struct LinkAppliedChange {
    int32_t category;
    int32_t id;
    int32_t value;
    int32_t previous;
    int32_t argument;
};

extern int linkConnected;
extern CtavDeviceI* currentMidiIn;
// The flags the link keeps as midiInOpen / midiOutOpen; named apart from the
// multimedia calls of the same names.
extern int midiInIsOpen;
extern int midiOutIsOpen;
extern WCHAR currentMidiInName[kPortNameUnits];
extern WCHAR currentMidiOutName[kPortNameUnits];
extern CtavWDeviceI* currentAudioIn;
extern int currentAudioKind;
extern WCHAR currentAudioInName[kPortNameUnits];
extern int captureRunning;
extern uint64_t dumpRequestMs;
extern uint32_t dumpBlocksReceived;
extern uint32_t dumpBlocksRequested;
extern int dumpSkipProgram;
extern int32_t gRecvEfTypeCheck;
extern ParamImage presetImages[64];
extern LinkAppliedChange lastAppliedChange;
// Where the connection sequence stands (the identity answer sets it); -1 before any.
extern int32_t identityState;

// 0 both ports opened; 1 a direction without a port; -1 an open failed or already connected.
int connectDevice();
// The receiver of every packet from the instrument.
int onDevicePacket(int32_t type, int32_t id, int32_t value, uint32_t time, uint32_t extra);
int openMidiIn(LPCWSTR name);
int openMidiOut(LPCWSTR name, int startDump);
int midiInCount();
int midiOutCount();
int midiInUsableCount();
int midiOutUsableCount();
int midiInIsUsable(int n);
int midiOutIsUsable(int n);
int midiInPortName(int n, WCHAR* buffer);
int midiOutPortName(int n, WCHAR* buffer);
int audioDeviceCount(int kind);
int selectAudioDevice(int n, int kind);
int closeAudioDevice();
int stopAudioCapture();
void clearWaveQueue();
uint64_t requestAllData(int force);
void requestMissingData();
void applyParameter(int32_t value, int32_t category, int32_t id, int32_t argument, int push);
void loadDefaultPatch();
int paramListSection(int32_t category, int32_t id);
int paramPanelSection(int32_t category, int32_t id);
// Closes the audio input and both MIDI ports and destroys the device system.
void releaseDevices();
int disconnectDevices();

// Receive tables of the glue (index: received value 0-127, clamped).
int32_t recvKeyFollow(int32_t v);
int32_t recvRateSync(int32_t v);
int32_t recvFlangerType3(int32_t v);
int32_t recvDelaySync(int32_t v);
