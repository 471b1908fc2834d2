// Received packets and the receive path: classification and parsing of incoming
// messages, the packet vector, and dispatch to the registered receivers.
#pragma once

#include "address_map.h"

#include <new>
#include <stdint.h>

class CtavSystemI;
struct CtavPacketBlock;
class CtavDeviceMgr;

class CtavPacket {
public:
    virtual ~CtavPacket();
    int32_t type = 0;     // a category, 0, or an event number
    int32_t paramId = 0;  // the note number for notes
    int32_t value = 0;
    uint8_t* data = nullptr;  // owned; always null from the receive path
    uint32_t zero = 0;
    uint32_t timeMs = 0;
    uint32_t extra = 0;
    // The packets of one message share one allocation, freed with the last of them;
    // null for a packet made on its own. The packets of one message are deleted on one
    // thread, the one they were handed to.
    CtavPacketBlock* block = nullptr;

    static void operator delete(CtavPacket* p, std::destroying_delete_t);
};

typedef int (*CtavPacketCallback)(int32_t type, int32_t paramId, int32_t value, uint32_t timeMs,
                                  uint32_t extra);

class CtavPacketConsumer {
public:
    explicit CtavPacketConsumer(CtavPacketCallback callback) : callback(callback) {}
    virtual ~CtavPacketConsumer() {}
    CtavPacketCallback callback;
};

// The result of parsing one message; a slot may be empty.
struct PacketList {
    CtavPacket** packets;
    int count;
};

enum PacketType {
    kPtNone = 0,
    kPtNoteOn = 1,
    kPtNoteOff = 2,
    kPtControl = 3,
    kPtProgram = 4,
    kPtPitchBend = 5,
    kPtDataSet = 6,
    kPtIdentity = 7,
    kPtInitializeDone = 8,
    kPtManualDone = 9,
    kPtToneCopy12 = 13,  // 13-18: tone copies 544-549
};

int getPacketType(const uint8_t* bytes, int n);
// 0, or -1 for a data-set message whose address is not taken (the list is then empty).
// The list's array is allocated (tag "PkList") and the caller frees it and its packets.
int packetToParameter(int n, const uint8_t* bytes, PacketList* list);
void packetListFree(PacketList* list);
int receiveMessage(CtavSystemI* system, const uint8_t* bytes, int n);
CtavPacket* popPacket(CtavDeviceMgr* mgr);
int dispatchPackets(CtavDeviceMgr* mgr);
void dispatchAllPackets();

// Value tables of the receive path (index: raw value 0-127).
int32_t recvPitchFromController(int raw);
int32_t recvDetuneFromController(int raw);
