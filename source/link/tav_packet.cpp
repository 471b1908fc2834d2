/*
 * Turns received MIDI bytes into parameter packets and hands them to the registered consumers.
 * getPacketType() classifies a message, parseMessage() builds its packets, and receiveMessage()
 * appends them to the device manager's list under packetLock. The main thread later takes them out
 * with popPacket(), calls the consumers and deletes them. All packets of a message share one
 * memory block that goes away with its last packet, so a dump of many parameters costs few
 * allocations. packetToParameter() offers the same parsing to callers that want the list for
 * themselves.
 */
#include "tav_packet.h"

#include "kz_ids.h"
#include "mem.h"
#include "tav_system.h"

#include <windows.h>

#include <stdio.h>

// The packets of one message are handed over together, under the packet lock, and
// deleted on the thread that takes them (the main thread), so their count needs no
// atomic operation: the lock orders the count's setting before every delete.
struct CtavPacketBlock {
    // live counts the packets not yet deleted, used the slots already constructed. storage is
    // declared with one byte but allocated for capacity packets.
    int live;
    int capacity;
    int used;
    alignas(CtavPacket) unsigned char storage[1];  // capacity packets
};

namespace {

// --- Value tables -----------------------------------------------------------------------

template <int N>
struct Steps {
    int first;
    uint8_t upper[N];  // the last raw value of each result
};

// Finds the first upper bound not below raw and counts its index up from first. The bounds must
// rise, and a raw value above the last one gives the last result.
template <int N>
constexpr int32_t stepLookup(const Steps<N>& s, int raw) {
    for (int i = 0; i < N; ++i)
        if (raw <= s.upper[i]) return s.first + i;
    return s.first + N - 1;
}

// Covers -24 to 24: raw 64 is above 62 but not above 65, entry 24, and so gives 0.
constexpr Steps<49> kPitchSteps = {
    -24, {1,  4,  7,  9,   12,  15,  17,  20,  22,  24,  27,  30,  33,  36,  39, 41, 44,
          47, 49, 52, 54,  56,  59,  62,  65,  68,  71,  73,  75,  78,  80,  83, 86, 88,
          91, 94, 97, 100, 103, 105, 107, 110, 112, 115, 118, 120, 123, 126, 127}};

// Covers 14 to 114: raw 64 falls to the bound 65 at entry 50 and gives 64, so the centre stays the
// centre.
constexpr Steps<101> kDetuneSteps = {
    14, {2,   3,   4,   5,   6,   8,   9,   10,  11,  12,  14,  15,  16,  17,  18,  20,  21,
         22,  23,  24,  26,  27,  28,  29,  30,  32,  33,  34,  35,  36,  38,  39,  40,  41,
         42,  44,  45,  46,  47,  48,  50,  51,  52,  53,  55,  56,  58,  59,  61,  62,  65,
         66,  68,  69,  71,  72,  74,  75,  76,  77,  79,  80,  81,  82,  83,  85,  86,  87,
         88,  89,  91,  92,  93,  94,  95,  97,  98,  99,  100, 101, 103, 104, 105, 106, 107,
         109, 110, 111, 112, 113, 115, 116, 117, 118, 119, 121, 122, 123, 124, 125, 127}};

// Indexed by the raw value minus 54, so the middle raw value 64 picks entry 10, which is 64.
constexpr uint8_t kKeyFollow[21] = {0,  7,  16, 22, 28, 34,  40,  46,  52,  58, 64,
                                    70, 76, 82, 88, 94, 100, 106, 112, 118, 127};

// Outside the 54-74 the instrument sends, the nearest end of the scale.
int32_t keyFollowFromBlock(int raw) {
    if (raw < 54) return kKeyFollow[0];
    if (raw > 74) return kKeyFollow[20];
    return kKeyFollow[raw - 54];
}

struct ControllerRecord {
    uint8_t controller;
    int16_t id;
    int16_t category;
};

// The first row with the controller wins, so each controller may appear once. Controllers 0 and 32
// come in as ids 541 and 542, although sendPacketCtrlDT() sends ids 135 and 136 on them.
constexpr ControllerRecord kControllerTable[] = {
    {0, 541, 40},    {32, 542, 40},   {5, 241, 106},   {16, 291, 107},  {17, 291, 108},
    {18, 291, 109},  {19, 294, 107},  {20, 294, 108},  {21, 294, 109},  {22, 296, 107},
    {23, 296, 108},  {24, 296, 109},  {25, 297, 107},  {26, 297, 108},  {27, 297, 109},
    {28, 298, 107},  {29, 298, 108},  {30, 298, 109},  {70, 265, 107},  {71, 265, 108},
    {72, 265, 109},  {73, 266, 107},  {74, 266, 108},  {75, 266, 109},  {76, 267, 107},
    {77, 267, 108},  {78, 267, 109},  {79, 268, 107},  {80, 268, 108},  {81, 268, 109},
    {85, 271, 107},  {86, 271, 108},  {87, 271, 109},  {102, 274, 107}, {103, 274, 108},
    {104, 274, 109}, {105, 277, 107}, {106, 277, 108}, {107, 277, 109}, {108, 282, 107},
    {109, 282, 108}, {110, 282, 109}, {111, 275, 107}, {112, 275, 108}, {113, 275, 109},
    {114, 283, 107}, {115, 283, 108}, {116, 283, 109}, {15, 451, 114},  {94, 454, 114},
    {14, 455, 115},  {93, 458, 115},  {13, 459, 116},  {92, 462, 116},  {12, 463, 117},
    {91, 466, 117},
};

// --- Classification ---------------------------------------------------------------------

bool matches(const uint8_t* m, int n, const uint8_t* pattern, int k) {
    if (n < k) return false;
    for (int i = 0; i < k; ++i)
        if (m[i] != pattern[i]) return false;
    return true;
}

constexpr uint8_t kMakerHead[7] = {0xF0,         kzManufacturerId, kzDeviceId, kzModelId[0],
                                   kzModelId[1], kzModelId[2],     0x12};

// The caller supplies the checksum, which must fit the address and value: 0x0F + 0x06 + 0x03 +
// 0x01 = 25 needs 103 = 0x67.
bool fixedReply(const uint8_t* m, int n, uint8_t a4, uint8_t v, uint8_t cs) {
    const uint8_t p[14] = {
        0xF0, kzManufacturerId, kzDeviceId, 0x00, 0x00, 0x41, 0x12, 0x0F, 0x00, 0x06, a4, v, cs,
        0xF7};
    return matches(m, n, p, 14);
}

// --- Packet list ------------------------------------------------------------------------

struct ListBuilder {
    PacketList* list;
    int capacity;
    uint32_t timeMs;  // one message, one time of arrival
    CtavPacketBlock* block;
    int pushed;
    CtavPacket** slots;  // the caller's pointer array, or null to allocate one
    // Packets beyond the capacity, or without a block, are dropped silently. The packet is
    // constructed inside the block's storage, so it must never be freed on its own.
    void push(int32_t type, int32_t id, int32_t value) {
        if (!list->packets || !block || list->count >= capacity) return;
        CtavPacket* p = new (block->storage + sizeof(CtavPacket) * block->used++) CtavPacket;
        p->block = block;
        ++pushed;  // becomes live in endList, before anyone else sees the packets
        p->type = type;
        p->paramId = id;
        p->value = value;
        p->timeMs = timeMs;
        list->packets[list->count++] = p;
    }
};

// No message gives more packets than the largest block has records: a data set lands
// one packet per record from its address on, a fixed answer at most two.
constexpr int maxRecords() {
    int most = 2;
    for (const AddressBlock& block : kAddressMap) {
        int n = 0;
        while (block.records[n].low != 0xFF) ++n;
        if (n > most) most = n;
    }
    return most;
}
constexpr int kMaxPacketsPerMessage = maxRecords();

// The pointer array comes from the caller (`slots`, kMaxPacketsPerMessage entries) or is
// allocated for the list.
bool startList(PacketList* list, ListBuilder* b, int capacity) {
    // Long data sets offer more bytes than any block has records, so the cap bounds both the block
    // and the caller's slots.
    if (capacity > kMaxPacketsPerMessage) capacity = kMaxPacketsPerMessage;
    list->packets =
        b->slots ? b->slots
                 : static_cast<CtavPacket**>(memCalloc(sizeof(CtavPacket*) * capacity, "PkList"));
    b->list = list;
    b->capacity = list->packets ? capacity : 0;
    void* raw =
        list->packets
            ? memAlloc(offsetof(CtavPacketBlock, storage) + sizeof(CtavPacket) * capacity, "Packet")
            : nullptr;
    b->block = raw ? new (raw) CtavPacketBlock : nullptr;
    if (b->block) {
        b->block->live = 0;
        b->block->capacity = capacity;
        b->block->used = 0;
    }
    // True means only that the pointer array exists. If the block could not be allocated, push()
    // does nothing and the list stays empty.
    return list->packets != nullptr;
}

// A block that got no packets is freed at once; otherwise its last packet frees it.
void endList(ListBuilder& b) {
    // live is set here once for all packets, so a message that fills 89 slots starts with live at
    // 89. This has to happen before the list is published, because each delete counts live down.
    if (b.block && b.pushed == 0) {
        b.block->~CtavPacketBlock();
        memFree(b.block);
    } else if (b.block) {
        b.block->live = b.pushed;
    }
    b.block = nullptr;
}

// Starts at the record whose low address byte equals a4 and walks on while data lasts. An address
// that falls between two records gives no packets at all.
void parseTable(ListBuilder& b, const ParseRecord* table, int32_t category, uint8_t a4,
                const uint8_t* data, int k) {
    const ParseRecord* r = table;
    while (r->low != 0xFF && r->low != a4) ++r;
    if (r->low == 0xFF) return;
    const bool tone = category >= 107 && category <= 109;
    int used = 0;
    for (; r->low != 0xFF && used < k; ++r) {
        // A record whose bytes are not all there ends the walk, so no value is built from half its
        // nibbles.
        if (r->size > k - used) break;
        int32_t value = 0;
        if (r->size == 1) {
            value = data[used];
        } else {
            // Joins the nibbles with the high one first: 01 02 0C becomes 0x12C = 300.
            for (int i = 0; i < r->size; ++i) value = (value << 4) | (data[used + i] & 0x0F);
        }
        used += r->size;
        // Id 0 marks bytes that no parameter uses. They are skipped after used has advanced, which
        // keeps the following records aligned.
        if (r->id == 0) continue;
        // Reverses the offset used in sending: a raw 76 becomes 12.
        if (tone && r->id == 265) value -= 64;
        if (tone && r->id == 275) value = keyFollowFromBlock(value);
        b.push(category, r->id, value);
    }
    if (!tone) return;
    // Swaps the places of ids 301 and 302, so consumers get them in the reverse of their order in
    // the table. A message that carries only one of them is left as it is.
    int rate = -1, sync = -1;
    for (int i = 0; i < b.list->count; ++i) {
        if (b.list->packets[i]->paramId == 301) rate = i;
        if (b.list->packets[i]->paramId == 302) sync = i;
    }
    if (rate >= 0 && sync >= 0) {
        CtavPacket* t = b.list->packets[rate];
        b.list->packets[rate] = b.list->packets[sync];
        b.list->packets[sync] = t;
    }
}

// A data set must be framed by its checksum and F7, so that a truncated, damaged or
// concatenated message never lands values in the wrong cells.
bool dataSetIntact(const uint8_t* m, int n) {
    if (m[n - 1] != 0xF7) return false;
    unsigned sum = 0;
    // The range starts at the address and includes the checksum, so the sum of an intact message
    // is a multiple of 128. A set top bit means that a status byte has slipped into the data.
    for (int i = 7; i < n - 1; ++i) {
        if (m[i] & 0x80) return false;
        sum += m[i];
    }
    return sum % 128 == 0;
}

int parseDataSet(ListBuilder& b, int n, const uint8_t* m) {
    // 13 bytes are a data set without data: seven header bytes, four address bytes, the checksum
    // and F7. Shorter or damaged messages return 0 with no packets, while -1 is kept for addresses
    // that are not handled.
    if (n < 13) return 0;
    if (!dataSetIntact(m, n)) return 0;
    const uint8_t* a = m + 7;
    const uint8_t* data = m + 11;
    const int k = n - 13;
    int instance = 0;
    if (const AddressBlock* block = addressBlockOfAddress(a, &instance)) {
        // The instance number shifts the category, so one record table serves several tones:
        // instance 1 of a block with category 107 gives 108.
        parseTable(b, block->records, block->category + instance, a[3], data, k);
        return 0;
    }
    if (a[0] == 0x20) {
        if (a[1] <= 0x3F) printf("packetToParameter(): User Patch(A-1 ～ H-8)\n");
        return -1;
    }
    if (a[0] == 0x0F && a[1] == 0x00) {
        // The instrument's answers to fixed commands; each needs the data bytes it carries.
        if (a[2] == 0x05 && a[3] == 0x04) {
            if (k >= 1) b.push(535, 535, data[0]);
        } else if (a[2] == 0x05 && a[3] == 0x08) {
            // The fourth data byte decides between the two ids. With any other value the answer is
            // accepted but gives no packet.
            if (k >= 4 && data[3] == 0x7F) b.push(536, 536, data[0]);
            if (k >= 4 && data[3] == 0x7E) b.push(537, 537, data[0]);
        } else if (a[2] == 0x05) {
            printf("ERR: patch write\n");
            return -1;
        } else if (a[2] == 0x00 && a[3] == 0x00) {
            if (k >= 1) b.push(538, 538, data[0]);
        } else if (a[2] == 0x00 && a[3] == 0x01) {
            if (k >= 1) b.push(540, 540, data[0]);
        } else {
            return -1;
        }
        return 0;
    }
    return -1;
}

}  // namespace

CtavPacket::~CtavPacket() { delete[] data; }

// A destroying delete gets the object still alive, so it can read block before it runs the
// destructor itself. Packets without a block were allocated singly and go back to the global
// operator delete.
void CtavPacket::operator delete(CtavPacket* p, std::destroying_delete_t) {
    CtavPacketBlock* block = p->block;
    p->~CtavPacket();
    if (!block) {
        ::operator delete(p);
        return;
    }
    // The plain decrement is enough only while one thread deletes the packets of a block; deleting
    // them from several would need an atomic count.
    if (--block->live == 0) {
        block->~CtavPacketBlock();
        memFree(block);
    }
}

int32_t recvPitchFromController(int raw) { return stepLookup(kPitchSteps, raw & 0x7F); }
int32_t recvDetuneFromController(int raw) { return stepLookup(kDetuneSteps, raw & 0x7F); }

// Tests run from the specific to the general, since the fixed replies also match the data set
// header checked last. Messages it does not recognise give kPtNone.
int getPacketType(const uint8_t* m, int n) {
    if (!m || n <= 0) return kPtNone;
    const uint8_t s = m[0];
    const uint8_t kind = s & 0xF0;
    // A note-on with velocity 0 counts as note-off, as MIDI defines it.
    if (kind == 0x90 && n >= 3) return m[2] > 0 ? kPtNoteOn : kPtNoteOff;
    if (kind == 0x80 && n >= 3) return kPtNoteOff;
    if (kind == 0x80 || kind == 0x90) return kPtNone;
    if (kind == 0xB0) return kPtControl;
    if (kind == 0xC0) return kPtProgram;
    if (kind == 0xE0) return kPtPitchBend;
    if (s < 0xF0) {
        printf("getPacketType(): Non packet type 0x%2.2x\n", s);
        return kPtNone;
    }
    if (s == 0xFE) {
        printf("getPacketType(): Active Sensing\n");
        return kPtNone;
    }
    // The fixed replies all lie at 0F 00 06 xx; a dump's data sets skip their patterns.
    const bool fixedArea = n >= 14 && m[7] == 0x0F && m[8] == 0x00 && m[9] == 0x06;
    // Each step of v raises the sum by one and so lowers the checksum by one: 0x0F + 0x06 + 0x05 =
    // 26 needs 102 = 0x66 for v = 0, and v = 5 needs 0x61.
    for (uint8_t v = 0; fixedArea && v <= 5; ++v)
        if (fixedReply(m, n, 0x05, v, static_cast<uint8_t>(0x66 - v))) return kPtToneCopy12 + v;
    const uint8_t identity[13] = {0xF0, 0x7E, kzDeviceId, 0x06, 0x02, kzManufacturerId, 0x41, 0x02,
                                  0x00, 0x00, 0x00,       0x03, 0x00};
    // Byte 13 is not compared, because parseMessage() passes it on as the packet's value.
    if (matches(m, n, identity, 13) && n >= 15 && m[14] == 0xF7) return kPtIdentity;
    if (fixedArea && fixedReply(m, n, 0x03, 0x01, 0x67)) return kPtInitializeDone;
    if (fixedArea && fixedReply(m, n, 0x04, 0x01, 0x66)) return kPtManualDone;
    if (n >= 7 && matches(m + 1, n - 1, kMakerHead + 1, 6)) return kPtDataSet;
    return kPtNone;
}

namespace {

int parseMessage(int type, int n, const uint8_t* m, PacketList* list, ListBuilder& b) {
    switch (type) {
    case kPtNoteOn:
    case kPtNoteOff:
        // Notes have no parameter id: the packet carries the note number in paramId and the
        // velocity in value.
        if (startList(list, &b, 1)) b.push(type, m[1], m[2]);
        return 0;
    case kPtControl: {
        if (n < 3) return 0;  // the controller and its value must both be there
        for (const ControllerRecord& c : kControllerTable) {
            if (c.controller != m[1]) continue;
            int32_t value = m[2];
            // Only ids 265 and 266 need a step table; other controllers keep their raw value.
            if (c.id == 265) value = recvPitchFromController(value);
            if (c.id == 266) value = recvDetuneFromController(value);
            if (startList(list, &b, 1)) b.push(c.category, c.id, value);
            return 0;
        }
        printf("Control change nothing. = 0x%x 0x%x 0x%x\n", m[0], m[1], m[2]);
        // An unknown controller still produces a packet, with type and id 0, so consumers must
        // expect that pair.
        if (startList(list, &b, 1)) b.push(0, 0, m[2]);
        return 0;
    }
    case kPtPitchBend: printf("packetToParameter(): ePTYPE_PITCH_BEND_CHANGE\n"); return 0;
    case kPtDataSet: {
        // One packet per data byte at most.
        const int capacity = n > 13 ? n - 13 : 1;
        if (!startList(list, &b, capacity)) return 0;
        return parseDataSet(b, n, m);
    }
    case kPtIdentity:
        if (startList(list, &b, 1)) b.push(539, 539, m[13]);
        return 0;
    case kPtInitializeDone:
        if (startList(list, &b, 1)) b.push(467, 467, 0);
        return 0;
    case kPtManualDone:
        if (startList(list, &b, 1)) b.push(468, 468, 0);
        return 0;
    default:
        // The six tone copy replies map in order to ids 544 to 549. Program changes and
        // unrecognised messages also end here, without a packet.
        if (type >= kPtToneCopy12 && type <= kPtToneCopy12 + 5) {
            if (startList(list, &b, 1))
                b.push(544 + (type - kPtToneCopy12), 544 + (type - kPtToneCopy12), 0);
        }
        return 0;
    }
}

}  // namespace

namespace {

// Resets the list first, so it is valid even when no packet is made. endList() runs on every
// result, because it settles who frees the block.
int parseInto(int n, const uint8_t* m, PacketList* list, CtavPacket** slots) {
    list->packets = nullptr;
    list->count = 0;
    const int type = getPacketType(m, n);
    ListBuilder b{list, 0, GetTickCount(), nullptr, 0, slots};
    const int r = parseMessage(type, n, m, list, b);
    endList(b);
    return r;
}

}  // namespace

// On success the caller owns the list and must release it with packetListFree(), even if it is
// empty. On -1 it has already been freed and reset.
int packetToParameter(int n, const uint8_t* m, PacketList* list) {
    const int r = parseInto(n, m, list, nullptr);
    if (r < 0) packetListFree(list);
    return r;
}

void packetListFree(PacketList* list) {
    if (list->packets) {
        // The packets go first, since their pointers are read from the array freed after the loop.
        for (int i = 0; i < list->count; ++i) delete list->packets[i];
        memFree(list->packets);
    }
    list->packets = nullptr;
    list->count = 0;
}

int receiveMessage(CtavSystemI* system, const uint8_t* bytes, int n) {
    if (!system || !system->deviceMgr) return 0;
    // The input callback's path: the packet pointers stay on the stack, so that a
    // message costs one allocation and one pass under the packet lock.
    CtavPacket* slots[kMaxPacketsPerMessage];
    PacketList list;
    if (parseInto(n, bytes, &list, slots) < 0) {
        // The pointers lie in slots on the stack, so only the packets are deleted. They have not
        // been published, so deleting them on this thread does not disturb the count.
        for (int i = 0; i < list.count; ++i) delete list.packets[i];
        return 0;
    }
    CtavDeviceMgr* mgr = system->deviceMgr;
    EnterCriticalSection(&mgr->packetLock);
    // One insert under one lock keeps the packets of a message together and in order. If nothing
    // was parsed the range is empty and the result is still 1.
    mgr->packets.insert(mgr->packets.end(), slots, slots + list.count);
    LeaveCriticalSection(&mgr->packetLock);
    return 1;
}

// Returns null when nothing waits; otherwise the caller owns the packet and must delete it.
CtavPacket* popPacket(CtavDeviceMgr* mgr) {
    CtavPacket* p = nullptr;
    EnterCriticalSection(&mgr->packetLock);
    if (mgr->waiting() > 0) {
        p = mgr->packets[mgr->packetHead++];
        // Taking a packet only moves packetHead, so nothing is shifted. The vector is cleared once
        // the last packet is out, and entries below packetHead must not be used again.
        if (mgr->packetHead == mgr->packets.size()) {
            mgr->packets.clear();
            mgr->packetHead = 0;
        }
    }
    LeaveCriticalSection(&mgr->packetLock);
    return p;
}

// Handles at most one packet and returns 1 whether or not there was one, so the result does not
// show that the list is empty.
int dispatchPackets(CtavDeviceMgr* mgr) {
    CtavPacket* p = popPacket(mgr);
    if (!p) return 1;
    // The callbacks run without the packet lock, so input can go on arriving. The size is read
    // again each round, which lets a callback add consumers.
    for (size_t i = 0; i < mgr->consumers.size(); ++i) {
        CtavPacketConsumer* c = mgr->consumers[i];
        if (c && c->callback) c->callback(p->type, p->paramId, p->value, p->timeMs, p->extra);
    }
    // Deleted after the last consumer, so a callback must copy whatever it wants to keep from the
    // packet.
    delete p;
    return 1;
}

// Must run on the thread that deletes packets. It goes on until the list is empty, so packets that
// arrive during the loop are delivered too.
void dispatchAllPackets() {
    if (!tavSystem || !tavSystem->deviceMgr) return;
    CtavDeviceMgr* mgr = tavSystem->deviceMgr;
    for (;;) {
        // The lock covers only the check and is released before dispatchPackets(), which takes it
        // again in popPacket().
        EnterCriticalSection(&mgr->packetLock);
        const bool empty = mgr->waiting() == 0;
        LeaveCriticalSection(&mgr->packetLock);
        if (empty) return;
        dispatchPackets(mgr);
    }
}
