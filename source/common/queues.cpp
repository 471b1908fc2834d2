/*
 * Runs three queue types on one scheme: a push shifts the stored entries up a slot, writes index 0
 * and raises count, while a pop lowers count and reads the slot that leaves. The peeks look at
 * that same last slot. The drains repeat the pop and hand entries to a callback until a zero id or
 * category, or an empty queue, ends the pass.
 */
#include "queues.h"

#include "os_system.h"

#include <string.h>

WemQue* commandQueue = nullptr;
WemQue* waveCommandQueue = nullptr;
midiQ* outgoingParamQueue = nullptr;
midiQ* incomingParamQueue = nullptr;

namespace {

// Opens slot 0 but leaves count alone, so the caller must fill the slot and then raise count. With
// count 3, entries 0..2 move to 1..3; the ranges overlap, hence memmove.
template <typename Q>
bool makeRoom(Q* q) {
    if (!q || q->count >= kQueueCapacity) return false;
    memmove(&q->entries[1], &q->entries[0], q->count * sizeof q->entries[0]);
    return true;
}

}  // namespace

void wemQuePush(WemQue* q, int32_t id, int32_t a, int32_t b) {
    if (!makeRoom(q)) return;
    q->entries[0] = {id, a, b};
    ++q->count;
}

int32_t wemQuePeek(const WemQue* q) {
    if (!q || q->count == 0) return 0;
    return q->entries[q->count - 1].id;
}

int wemQuePop(WemQue* q, WemQueCmd* out) {
    if (!q || q->count == 0) return 0;
    *out = q->entries[--q->count];
    return 1;
}

// Each command leaves the queue before fn sees it, so a command that fn pushes onto the same queue
// is picked up in this same pass.
int wemQueDrain(WemQue* q, void (*fn)(const WemQueCmd& cmd, void* ctx), void* ctx) {
    if (wemQuePeek(q) == 0) return -1;
    WemQueCmd cmd;
    while (wemQuePop(q, &cmd) && cmd.id != 0) fn(cmd, ctx);
    return 0;
}

uint32_t midiQPush(midiQ* q, int32_t category, int32_t paramId, int32_t value, int32_t previous,
                   int32_t send, uint64_t timeMs) {
    if (!q) return 0;
    if (!makeRoom(q)) return q->count;
    MidiQEntry& e = q->entries[0];
    e.category = category;
    e.paramId = paramId;
    e.value = value;
    e.previous = previous;
    e.send = send;
    if (timeMs == 0 && appSystem) timeMs = appSystem->getTime();
    e.timeMs = timeMs;
    return ++q->count;
}

int midiQPop(midiQ* q, MidiQEntry* out) {
    if (!q || q->count == 0) return 0;
    *out = q->entries[--q->count];
    return 1;
}

int midiQDrain(midiQ* q, void (*fn)(const MidiQEntry& entry, void* ctx), void* ctx) {
    if (!q || q->count == 0 || q->entries[q->count - 1].category == 0) return -1;
    MidiQEntry e;
    while (midiQPop(q, &e) && e.category != 0) fn(e, ctx);
    return 0;
}

void evQuePush(EvQue* q, uint16_t id, uint16_t arg, uint8_t ch) {
    if (id == 0 || !makeRoom(q)) return;
    q->entries[0] = {id, arg, ch, 0};
    ++q->count;
}

uint16_t evQuePeek(const EvQue* q) {
    if (!q || q->count == 0) return 0;
    return q->entries[q->count - 1].id;
}

uint16_t evQuePop(EvQue* q, uint16_t* arg, uint8_t* ch) {
    *arg = 0;
    *ch = 0;
    if (evQuePeek(q) == 0) return 0;
    // The reference points into the slot just given up, which keeps its content until a later push
    // overwrites it.
    const EvQueEvent& e = q->entries[--q->count];
    *arg = e.arg;
    *ch = (e.ch >= 0x20 && e.ch <= 0x7E) ? e.ch : 0;
    return e.id;
}
