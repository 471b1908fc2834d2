// MIDI ports over the multimedia MIDI interface, and the two per-port send buffers
// of the send path.
#pragma once

#include "sysex.h"

#include <windows.h>
#include <mmsystem.h>

#include <atomic>
#include <stdint.h>

const int kSendBatchSize = 256;
const int kSendBatchFlushAbove = 236;
const int kRequestQueueEntries = 128;
const int kOutputHeaders = 512;
const int kOutputHeadersReserved = 1024;
const int kReceiveBufferSize = 10240;
const int32_t kPauseNormalMs = 85;
const int32_t kPauseFastMs = 20;
const int kPortNameUnits = 128;

class CtavDeviceI {
public:
    virtual ~CtavDeviceI() {}
    virtual int openIn() = 0;
    virtual int openOut() = 0;
    virtual int disconnectIn() = 0;
    virtual int closeOut() = 0;
    virtual int makeCurrent() { return 1; }
    virtual int clearCurrent() { return 1; }
    virtual int copyName(WCHAR* dst) = 0;
    virtual int usable() = 0;
    virtual int setPause() = 0;
    virtual int sendRequestQueue(const SysExEntry* entries, int count) = 0;
    virtual int sendSysEx(const uint8_t* bytes, int length) = 0;

    // Send-path operations over the buffers below; 1 success, 0 failure or nothing queued.
    int sendPacketDT(int32_t id, int32_t category, int32_t value);
    int sendPacketCtrlDT(int32_t id, int32_t category, int32_t value, int32_t channel);
    int sendPacketRQ(int32_t idOrDestination, int32_t commandOrCategory);
    int sendNoteMessage(int32_t kind, int32_t note, int32_t velocity, int32_t channel);
    int sendAllNotesOff(int32_t channel);
    // Appends a message to the SendBatch, flushing when it would overflow or when more
    // than 236 bytes are queued; the result is the flush result (1 when none was needed).
    int appendSendBatch(const uint8_t* message, int n);
    int appendRequest(const uint8_t* message, int n);
    // Sends and empties a buffer; an empty buffer sends nothing and succeeds.
    int flushSendBatch();
    int flushRequestQueue();

    int32_t pause = kPauseNormalMs;
    uint8_t requestArea[kSysExArea] = {};
    int32_t requestTotal = 0;
    uint8_t sendBatch[kSendBatchSize] = {};
    int32_t sendBatchCount = 0;
    SysExEntry requestQueue[kRequestQueueEntries] = {};
    int32_t requestCount = 0;
};

class CtavDeviceWin32 : public CtavDeviceI {
public:
    CtavDeviceWin32(UINT index, int isInput);
    ~CtavDeviceWin32() override;
    int openIn() override;
    int openOut() override;
    int disconnectIn() override;
    int closeOut() override;
    int makeCurrent() override;
    int clearCurrent() override;
    int copyName(WCHAR* dst) override;
    int usable() override;
    int setPause() override;
    int sendRequestQueue(const SysExEntry* entries, int count) override;
    int sendSysEx(const uint8_t* bytes, int length) override;

    // Frees a long message's copy and hands its header back; the length goes to 0
    // last, so that a scan of sendSysEx never takes a header still being released.
    void releaseHeader(MIDIHDR* hdr);
    // Headers in flight (diagnostics and tests).
    int headersInUse() const;

    UINT portIndex;
    WCHAR name[kPortNameUnits] = {};
    MIDIINCAPSW inCaps = {};
    MIDIOUTCAPSW outCaps = {};
    HMIDIIN inHandle = nullptr;
    HMIDIOUT outHandle = nullptr;
    MIDIHDR inHeader = {};
    MIDIHDR outHeaders[kOutputHeadersReserved] = {};
    std::atomic<int> stopFlag{0};
};

void CALLBACK midiInCallback(HMIDIIN hMidiIn, UINT wMsg, DWORD_PTR dwInstance, DWORD_PTR dwParam1,
                             DWORD_PTR dwParam2);
void CALLBACK midiOutCallback(HMIDIOUT hMidiOut, UINT wMsg, DWORD_PTR dwInstance,
                              DWORD_PTR dwParam1, DWORD_PTR dwParam2);
