/*
 * Owns the single device system and the lifetime of what hangs from it: MIDI ports, consumers,
 * waiting packets and the wave devices. tavSystemCreate builds it and lists the ports through
 * init, after which consumers can be added. Destruction releases the wave side first, then the
 * device manager with its ports, packets and consumers.
 */
#include "tav_system.h"

#include "tav_wave.h"

CtavSystemI* tavSystem = nullptr;

CtavDeviceMgr::~CtavDeviceMgr() {
    clear(1);
    DeleteCriticalSection(&packetLock);
}

// The dropped ports and packets are deleted: nothing refers to them afterwards (the
// glue closes and forgets its current ports first).
void CtavDeviceMgr::clear(int withConsumers) {
    for (CtavDeviceI* d : inputs) delete d;
    for (CtavDeviceI* d : outputs) delete d;
    inputs.clear();
    outputs.clear();
    EnterCriticalSection(&packetLock);
    // The vector is swapped out under the lock and its packets deleted after release, so the input
    // callback is not held up. Deletion starts at head because earlier entries were already handed
    // out.
    std::vector<CtavPacket*> dropped;
    dropped.swap(packets);
    const size_t head = packetHead;
    packetHead = 0;
    LeaveCriticalSection(&packetLock);
    for (size_t i = head; i < dropped.size(); ++i) delete dropped[i];
    if (withConsumers) {
        for (CtavPacketConsumer* c : consumers) delete c;
        consumers.clear();
    }
}

CtavSystemWin32::CtavSystemWin32() {
    deviceMgr = new CtavDeviceMgr;
    // The manager does not initialise its own lock, yet clear() and its destructor use it, so this
    // must follow its creation directly.
    InitializeCriticalSection(&deviceMgr->packetLock);
    waveMgr = new CtavWDeviceMgr;
    tavWaveEnumerate(waveMgr);
}

CtavSystemWin32::~CtavSystemWin32() {
    tavWaveTerm(waveMgr);
    delete waveMgr;
    waveMgr = nullptr;
    delete deviceMgr;
    deviceMgr = nullptr;
    currentInput = nullptr;
    if (tavSystem == this) tavSystem = nullptr;
}

int CtavSystemWin32::enumerate() {
    const UINT inputs = midiInGetNumDevs();
    for (UINT i = 0; i < inputs; ++i) deviceMgr->inputs.push_back(new CtavDeviceWin32(i, 1));
    const UINT outputs = midiOutGetNumDevs();
    for (UINT i = 0; i < outputs; ++i) deviceMgr->outputs.push_back(new CtavDeviceWin32(i, 0));
    return 1;
}

int CtavSystemWin32::clearPackets() {
    if (!deviceMgr) return 0;
    deviceMgr->clear(0);
    return 1;
}

int CtavSystemWin32::init() { return enumerate(); }

int tavSystemCreate() {
    if (tavSystem) return 0;
    CtavSystemWin32* system = new CtavSystemWin32;
    tavSystem = system;
    return system->init();
}

int tavAddConsumer(CtavPacketConsumer* consumer) {
    if (!tavSystem || !tavSystem->deviceMgr) return 0;
    tavSystem->deviceMgr->consumers.push_back(consumer);
    return 1;
}
