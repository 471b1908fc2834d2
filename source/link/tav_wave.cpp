#include "tav_wave.h"

#include "mem.h"
#include "tav_wave_asio.h"
#include "tav_wave_mme.h"

#include <string.h>

#include <new>

CtavWDeviceMgr::CtavWDeviceMgr() { InitializeCriticalSection(&waveLock); }

CtavWDeviceMgr::~CtavWDeviceMgr() {
    tavWaveTerm(this);
    DeleteCriticalSection(&waveLock);
}

int tavWaveQueuePush(CtavWDeviceMgr* mgr, const void* data, int byteCount, int channelTag) {
    if (!mgr || !data || byteCount < 0) return 0;
    EnterCriticalSection(&mgr->waveLock);
    WaveBlock* block = static_cast<WaveBlock*>(memAlloc(sizeof(WaveBlock), "wave"));
    void* copy = block ? memAlloc(byteCount ? byteCount : 1, "wave2") : nullptr;
    if (!copy) {
        if (block) memFree(block);
        LeaveCriticalSection(&mgr->waveLock);
        return 0;
    }
    memcpy(copy, data, byteCount);
    block->next = nullptr;
    block->previous = mgr->back;
    block->data = copy;
    block->byteCount = byteCount;
    block->channelTag = channelTag;
    if (mgr->back)
        mgr->back->next = block;
    else
        mgr->front = block;
    mgr->back = block;
    LeaveCriticalSection(&mgr->waveLock);
    return 1;
}

void* tavWaveQueuePeek(CtavWDeviceMgr* mgr) {
    if (!mgr) return nullptr;
    EnterCriticalSection(&mgr->waveLock);
    void* data = mgr->front ? mgr->front->data : nullptr;
    LeaveCriticalSection(&mgr->waveLock);
    return data;
}

int tavWaveQueueFront(CtavWDeviceMgr* mgr, void** data, int* byteCount, int* channelTag) {
    if (!mgr) return 0;
    EnterCriticalSection(&mgr->waveLock);
    WaveBlock* f = mgr->front;
    if (f) {
        *data = f->data;
        *byteCount = f->byteCount;
        *channelTag = f->channelTag;
    }
    LeaveCriticalSection(&mgr->waveLock);
    return f ? 1 : 0;
}

int tavWaveQueuePop(CtavWDeviceMgr* mgr) {
    if (!mgr) return 0;
    EnterCriticalSection(&mgr->waveLock);
    WaveBlock* f = mgr->front;
    if (!f) {
        LeaveCriticalSection(&mgr->waveLock);
        return 0;
    }
    memFree(f->data);
    mgr->front = f->next;
    if (mgr->front)
        mgr->front->previous = nullptr;
    else
        mgr->back = nullptr;
    memFree(f);
    LeaveCriticalSection(&mgr->waveLock);
    return 1;
}

void tavWaveQueueClear(CtavWDeviceMgr* mgr) {
    if (!mgr) return;
    EnterCriticalSection(&mgr->waveLock);
    for (WaveBlock* b = mgr->front; b;) {
        WaveBlock* next = b->next;
        memFree(b->data);
        memFree(b);
        b = next;
    }
    mgr->front = mgr->back = nullptr;
    LeaveCriticalSection(&mgr->waveLock);
}

// A device object that cannot be made is skipped: later list indexes then no longer equal
// device numbers (each object keeps its own).
int tavWaveEnumerate(CtavWDeviceMgr* mgr) {
    if (!mgr) return 1;
    const UINT count = waveInGetNumDevs();
    for (UINT i = 0; i < count; ++i) {
        CtavWDeviceMME* device = new (std::nothrow) CtavWDeviceMME(i);
        if (device) mgr->devices[kWaveKindMME].push_back(device);
    }
    // The registered ASIO drivers; without a driver list nothing more is listed.
    if (!asioWaveDriversCreate()) return 1;
    asioWaveEnumerate(mgr);
    return 1;
}

// The lists own their devices: nothing else frees them, and the glue forgets its current
// input before the device system goes.
void tavWaveTerm(CtavWDeviceMgr* mgr) {
    if (!mgr) return;
    // A running driver stops first, so that nothing is queued behind the drain.
    asioWaveRelease();
    while (tavWaveQueuePeek(mgr)) tavWaveQueuePop(mgr);
    for (int kind : {kWaveKindASIO, kWaveKindMME}) {
        for (CtavWDeviceI* d : mgr->devices[kind]) delete d;
        mgr->devices[kind].clear();
    }
}
