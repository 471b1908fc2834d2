// Tracked allocator: every heap block of the editor and the wave viewer carries a
// header, a trailer and a name tag, and stays on one list until it is freed.
#pragma once

#include <stddef.h>
#include <stdint.h>

// One allocation as it lies in memory: this header, the caller's bytes, then the
// trailer word "OCK!" right behind the (raised) data size and one spare word.
// The 64-bit build widens the four pointer words; the header stays a multiple of
// 16 bytes so that the data keeps the C heap's alignment.
struct TrackedBlock {
    uint32_t magic;      // "MEMO"
    uint32_t size;       // request raised to a multiple of 4
    TrackedBlock* next;  // newer block
    TrackedBlock* prev;  // older block
    const char* tag;
    const char* neighbourTag;  // tag of the next (newer) block
    uint32_t magic2;           // "RYBL"
    uint32_t zero;
};
static_assert(sizeof(TrackedBlock) % 16 == 0, "data must stay 16-byte aligned");

typedef void (*MemOutputHook)(const char* line);

void* memAlloc(size_t size, const char* tag);
void* memCalloc(size_t size, const char* tag);
// 0 released, -1 refused or damaged header, 2 damaged trailer.
int memFree(void* p);
void memReport();

// Diagnostics go nowhere until a hook is set; the editor never sets one.
void memSetOutputHook(MemOutputHook hook);

// The lock is made before the first tracked allocation of the program and only
// deleted on the early exits of start-up.
void memLockCreate();
void memLockDelete();
