// The device system: the port lists, the registered receivers and the received
// packets, one instance per program.
#pragma once

#include "tav_device.h"
#include "tav_packet.h"

#include <windows.h>

#include <atomic>
#include <vector>

class CtavWDeviceMgr;
class CtavWDeviceMME;

class CtavDeviceMgr {
public:
    virtual ~CtavDeviceMgr();
    // Empties the port and packet vectors, and with withConsumers the consumers too.
    void clear(int withConsumers);

    std::vector<CtavDeviceI*> inputs;
    std::vector<CtavDeviceI*> outputs;
    std::vector<CtavPacketConsumer*> consumers;
    std::vector<CtavPacket*> packets;
    // Packets before this index are handed out; taking from the front stays O(1).
    size_t packetHead = 0;
    // Waiting packets (call under packetLock).
    size_t waiting() const { return packets.size() - packetHead; }
    // Guards the packet vector only: the input callback appends, the main thread takes.
    CRITICAL_SECTION packetLock;
};

class CtavSystemI {
public:
    virtual int enumerate() = 0;
    virtual int clearPackets() = 0;
    virtual int reserved1() = 0;
    virtual int reserved2() = 0;
    virtual ~CtavSystemI() {}
    virtual int init() = 0;
    virtual int reserved3() = 0;

    CtavDeviceMgr* deviceMgr = nullptr;
    CtavDeviceI* currentInput = nullptr;
    CtavWDeviceMgr* waveMgr = nullptr;
    int32_t spare = 0;
    // The wave input whose stopping flag the capture callback consults; none at first.
    // Written on the main thread, read on the callback thread.
    std::atomic<CtavWDeviceMME*> currentAudioInput{nullptr};
};

class CtavSystemWin32 : public CtavSystemI {
public:
    CtavSystemWin32();
    ~CtavSystemWin32() override;
    int enumerate() override;
    int clearPackets() override;
    int reserved1() override { return 1; }
    int reserved2() override { return 1; }
    int init() override;
    int reserved3() override { return 0; }
};

// The singleton, null until tavSystemCreate makes it.
extern CtavSystemI* tavSystem;

// 0 when the singleton exists already or cannot be made, else the result of init.
int tavSystemCreate();
// Appends a receiver; 0 without a manager.
int tavAddConsumer(CtavPacketConsumer* consumer);
