// Audio input devices: the multimedia wave inputs and the ASIO drivers as one interface,
// and the manager that lists them and owns the queue of captured blocks.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <vector>

// Channel tags of a captured block.
enum : int {
    kWaveTagFrames = 0,  // frames as the wave input delivered them (interleaved PCM)
    kWaveTagFirst = 1,   // signed 16-bit mono samples of the first ASIO input channel
    kWaveTagLater = 2,   // signed 16-bit mono samples of a later ASIO input channel
};

// Device kinds, the index of their list.
enum : int { kWaveKindMME = 0, kWaveKindASIO = 1 };

const int kWaveNameUnits = 128;

// One captured block: one allocation ("wave") with its private copy of the data ("wave2").
struct WaveBlock {
    WaveBlock* next;      // the next newer block
    WaveBlock* previous;  // the next older block
    void* data;
    int byteCount;
    int channelTag;
};

class CtavWDeviceI {
public:
    virtual ~CtavWDeviceI() {}
    virtual int open() = 0;
    virtual int close() = 0;
    // Non-zero once capture runs; from then on the device's callback pushes blocks.
    virtual int start() = 0;
    // Non-zero once capture stopped and its buffers are freed.
    virtual int stop() = 0;
    // Copies the name with its terminator into kWaveNameUnits units; 1, or 0 without a name.
    virtual int copyName(WCHAR* dst) = 0;
    virtual int getSampleRate() = 0;
    virtual int getBitsPerSample() = 0;
    virtual int isUsable() = 0;
};

class CtavWDeviceMgr {
public:
    CtavWDeviceMgr();
    virtual ~CtavWDeviceMgr();

    std::vector<CtavWDeviceI*> devices[2];  // by kind: kWaveKindMME, kWaveKindASIO
    WaveBlock* front = nullptr;             // oldest
    WaveBlock* back = nullptr;              // newest
    CRITICAL_SECTION waveLock;              // held by every queue operation
};

// Fills both lists; 1.
int tavWaveEnumerate(CtavWDeviceMgr* mgr);
// Appends a copy of the bytes; 1, or 0 when an allocation failed (the block is dropped).
int tavWaveQueuePush(CtavWDeviceMgr* mgr, const void* data, int byteCount, int channelTag);
// The oldest block's data, null when the queue is empty.
void* tavWaveQueuePeek(CtavWDeviceMgr* mgr);
// The oldest block's fields (read before it is popped); 0 when the queue is empty.
int tavWaveQueueFront(CtavWDeviceMgr* mgr, void** data, int* byteCount, int* channelTag);
// Frees the oldest block; 1, or 0 when the queue is empty.
int tavWaveQueuePop(CtavWDeviceMgr* mgr);
void tavWaveQueueClear(CtavWDeviceMgr* mgr);
// Drains the queue, empties both lists and releases the ASIO driver list.
void tavWaveTerm(CtavWDeviceMgr* mgr);
