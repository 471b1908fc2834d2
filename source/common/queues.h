// Fixed-capacity queues between the parts of the editor, all on the main thread.
// Each is one flat block: filled at index 0, emptied from index count-1, so the
// oldest element leaves first. A push into a full queue is dropped.
#pragma once

#include <stdint.h>

const uint32_t kQueueCapacity = 4096;

struct WemQueCmd {
    int32_t id;  // 0: no command
    int32_t a;
    int32_t b;
};
static_assert(sizeof(WemQueCmd) == 12);

struct WemQue {
    WemQueCmd entries[kQueueCapacity];
    uint32_t count;
};

struct MidiQEntry {
    int32_t category;  // 0: no entry
    int32_t paramId;
    int32_t value;
    int32_t previous;
    int32_t send;   // non-zero: also send to the synthesizer
    int32_t spare;  // never written by a push
    uint64_t timeMs;
};
static_assert(sizeof(MidiQEntry) == 32);

struct midiQ {
    MidiQEntry entries[kQueueCapacity];
    uint32_t count;
};

struct EvQueEvent {
    uint16_t id;  // never 0 in a queue
    uint16_t arg;
    uint8_t ch;
    uint8_t pad;
};
static_assert(sizeof(EvQueEvent) == 6);

struct EvQue {
    EvQueEvent entries[kQueueCapacity];
    uint32_t count;
};

// The process-wide instances, made by start-up.
extern WemQue* commandQueue;
extern WemQue* waveCommandQueue;
extern midiQ* outgoingParamQueue;
extern midiQ* incomingParamQueue;

void wemQuePush(WemQue* q, int32_t id, int32_t a, int32_t b);
// Id of the oldest command, 0 when the queue is empty.
int32_t wemQuePeek(const WemQue* q);
// Takes the oldest command; 0 when the queue was empty.
int wemQuePop(WemQue* q, WemQueCmd* out);
// One dispatcher pass: -1 when the queue is empty or its oldest id is 0;
// otherwise hands commands to fn until the queue is empty or a command with
// id 0 was taken (that one is consumed, not handed on) and returns 0.
int wemQueDrain(WemQue* q, void (*fn)(const WemQueCmd& cmd, void* ctx), void* ctx);

// Stamps the current time of the OS system object when timeMs is 0 (0 before
// it exists). Returns the count after the push, the unchanged count when full.
uint32_t midiQPush(midiQ* q, int32_t category, int32_t paramId, int32_t value, int32_t previous,
                   int32_t send, uint64_t timeMs);
int midiQPop(midiQ* q, MidiQEntry* out);
// As wemQueDrain, for parameter entries: a category 0 entry ends the pass.
int midiQDrain(midiQ* q, void (*fn)(const MidiQEntry& entry, void* ctx), void* ctx);

// Id 0 is ignored; a full queue drops the event.
void evQuePush(EvQue* q, uint16_t id, uint16_t arg, uint8_t ch);
uint16_t evQuePeek(const EvQue* q);
// Takes the oldest event; its character passes only when it is printable ASCII.
// An empty queue gives id 0.
uint16_t evQuePop(EvQue* q, uint16_t* arg, uint8_t* ch);
