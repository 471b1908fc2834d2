#include "mem.h"

#include <windows.h>

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

const char kMagicHead[4] = {'M', 'E', 'M', 'O'};
const char kMagicHead2[4] = {'R', 'Y', 'B', 'L'};
const char kMagicTail[4] = {'O', 'C', 'K', '!'};
const char kMagicFree[4] = {'F', 'R', 'E', 'E'};
const size_t kTailBytes = 8;  // trailer word and one spare word

CRITICAL_SECTION memLock;
bool memLockReady = false;
MemOutputHook memHook = nullptr;
TrackedBlock* memOldest = nullptr;
TrackedBlock* memNewest = nullptr;

// The header words of a block may be damaged or, after a free, returned to the
// C heap, so nothing is read from an address before it is known to be one of
// ours. This side table, kept on the C heap apart from the blocks, knows every
// live block and its true size; a small ring remembers recent frees so that a
// second free still names its block.
struct LiveSlot {
    TrackedBlock* block;
    uint32_t size;
};
LiveSlot* liveSlots = nullptr;
size_t liveCapacity = 0;  // power of two
size_t liveCount = 0;

struct FreedBlock {
    const TrackedBlock* block;
    const char* tag;
};
const size_t kQuarantine = 1024;
FreedBlock freedRing[kQuarantine];
size_t freedNext = 0;

// Blocks of one 64 KiB stretch of the heap keep their order in a run of slots, so
// that a burst of allocations or frees walks the table instead of missing the cache
// on every slot; the stretches themselves are scattered by a multiplicative hash.
size_t liveHash(const TrackedBlock* b) {
    const uint64_t address = (uint64_t)(uintptr_t)b;
    const uint64_t stretch = (address >> 16) * 0x9E3779B97F4A7C15ull;
    return (size_t)((stretch >> 24) + ((address >> 4) & 0xFFF));
}

LiveSlot* liveFind(const TrackedBlock* b) {
    if (liveCapacity == 0) return nullptr;
    size_t mask = liveCapacity - 1;
    for (size_t i = liveHash(b) & mask;; i = (i + 1) & mask) {
        if (liveSlots[i].block == b) return &liveSlots[i];
        if (liveSlots[i].block == nullptr) return nullptr;
    }
}

bool liveGrow() {
    size_t cap = liveCapacity ? liveCapacity * 2 : 1024;
    LiveSlot* slots = (LiveSlot*)calloc(cap, sizeof(LiveSlot));
    if (!slots) return false;
    for (size_t i = 0; i < liveCapacity; ++i) {
        if (!liveSlots[i].block) continue;
        size_t j = liveHash(liveSlots[i].block) & (cap - 1);
        while (slots[j].block) j = (j + 1) & (cap - 1);
        slots[j] = liveSlots[i];
    }
    free(liveSlots);
    liveSlots = slots;
    liveCapacity = cap;
    return true;
}

bool liveInsert(TrackedBlock* b, uint32_t size) {
    if ((liveCount + 1) * 2 > liveCapacity && !liveGrow()) return false;
    size_t mask = liveCapacity - 1;
    size_t i = liveHash(b) & mask;
    while (liveSlots[i].block) i = (i + 1) & mask;
    liveSlots[i] = {b, size};
    ++liveCount;
    return true;
}

// Linear probing with backward-shift deletion keeps lookups tombstone-free.
void liveErase(const TrackedBlock* b) {
    LiveSlot* s = liveFind(b);
    if (!s) return;
    size_t mask = liveCapacity - 1;
    size_t hole = (size_t)(s - liveSlots);
    for (size_t i = (hole + 1) & mask; liveSlots[i].block; i = (i + 1) & mask) {
        size_t home = liveHash(liveSlots[i].block) & mask;
        if (((i - home) & mask) >= ((i - hole) & mask)) {
            liveSlots[hole] = liveSlots[i];
            hole = i;
        }
    }
    liveSlots[hole] = {nullptr, 0};
    --liveCount;
}

// The C heap hands addresses out again, so the ring may hold one address several
// times: the newest free of it is the block the caller means.
const char* quarantineTag(const TrackedBlock* b, bool* found) {
    for (size_t n = 1; n <= kQuarantine; ++n) {
        const FreedBlock& f = freedRing[(freedNext + kQuarantine - n) % kQuarantine];
        if (f.block == b) {
            *found = true;
            return f.tag;
        }
    }
    *found = false;
    return nullptr;
}

void lock() {
    if (memLockReady) EnterCriticalSection(&memLock);
}
void unlock() {
    if (memLockReady) LeaveCriticalSection(&memLock);
}

void memMessage(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (memHook) memHook(line);
}

const char* tagText(const char* tag) { return tag ? tag : "(null)"; }

// Messages found under the lock are emitted after it is left, so that a hook
// which itself allocates never meets a list in the middle of a change.
struct Reports {
    const char* subject[4];
    const char* text[4];
    int count = 0;
    void add(const char* s, const char* t) {
        if (count < 4) {
            subject[count] = s;
            text[count] = t;
            ++count;
        }
    }
    void emit() const {
        for (int i = 0; i < count; ++i)
            memMessage("Memory block %s: %s\n", tagText(subject[i]), text[i]);
    }
};

bool hasMagic(const uint32_t* word, const char* magic) { return memcmp(word, magic, 4) == 0; }
void putMagic(uint32_t* word, const char* magic) { memcpy(word, magic, 4); }

uint8_t* dataOf(TrackedBlock* b) { return (uint8_t*)(b + 1); }

// A block reached through a link counts as sound only when it is one of ours and
// both header magics hold; its own links must lead to blocks of ours as well.
bool isSound(const TrackedBlock* b) {
    if (!liveFind(b)) return false;
    if (!hasMagic(&b->magic, kMagicHead) || !hasMagic(&b->magic2, kMagicHead2)) return false;
    return (!b->next || liveFind(b->next)) && (!b->prev || liveFind(b->prev));
}

void memLink(TrackedBlock* b, uint32_t size, const char* tag) {
    putMagic(&b->magic, kMagicHead);
    b->size = size;
    b->next = nullptr;
    b->prev = memNewest;
    b->tag = tag;
    b->neighbourTag = nullptr;
    putMagic(&b->magic2, kMagicHead2);
    b->zero = 0;
    memcpy(dataOf(b) + size, kMagicTail, 4);
    if (memNewest) {
        memNewest->next = b;
        memNewest->neighbourTag = tag;
    } else {
        memOldest = b;
    }
    memNewest = b;
}

void memUnlink(TrackedBlock* b) {
    if (b->prev) {
        b->prev->next = b->next;
        b->prev->neighbourTag = b->next ? b->next->tag : nullptr;
    } else {
        memOldest = b->next;
    }
    if (b->next)
        b->next->prev = b->prev;
    else
        memNewest = b->prev;
}

// Finds the damaged block and cuts it out of the list. Returns the name of the
// block in question, null when the header is not in the list, or a text naming
// a worse state of the list.
const char* memCheckList(const TrackedBlock* given, Reports* reports) {
    TrackedBlock* a = nullptr;
    TrackedBlock* x = memOldest;
    while (x && isSound(x)) {
        a = x;
        x = x->next;
    }
    TrackedBlock* b = nullptr;
    TrackedBlock* y = memNewest;
    while (y && isSound(y)) {
        b = y;
        y = y->prev;
    }
    if (x != y) return "MORE THAN 1 MEMORYBLOCK CORRUPT";

    const TrackedBlock* found = x;
    if (!x) {
        TrackedBlock* walk = memOldest;
        a = nullptr;
        while (walk && walk != given) {
            a = walk;
            walk = walk->next;
        }
        if (!walk) return nullptr;
        b = walk->next;
        found = walk;
    }
    const char* name = a ? a->neighbourTag : "No name found";
    if (found != given) {
        reports->add(name, "Header error");
        return "Header error";
    }
    if (a) {
        a->next = b;
        a->neighbourTag = b ? b->tag : nullptr;
    } else {
        memOldest = b;
    }
    if (b)
        b->prev = a;
    else
        memNewest = a;
    liveErase(given);
    return name;
}

void* allocate(size_t size, const char* tag, bool zero) {
    lock();
    void* raw = nullptr;
    size_t raised = 0;
    if (size <= UINT32_MAX - 3 - sizeof(TrackedBlock) - kTailBytes) {
        raised = (size + 3) & ~(size_t)3;
        size_t total = raised + sizeof(TrackedBlock) + kTailBytes;
        raw = zero ? calloc(total, 1) : malloc(total);
    }
    TrackedBlock* b = (TrackedBlock*)raw;
    if (b && !liveInsert(b, (uint32_t)raised)) {
        free(b);
        b = nullptr;
    }
    if (!b) {
        fputs("memCalloc(): Failed.\n", stdout);
        unlock();
        return nullptr;
    }
    memLink(b, (uint32_t)raised, tag);
    unlock();
    return dataOf(b);
}

}  // namespace

void* memAlloc(size_t size, const char* tag) { return allocate(size, tag, false); }
void* memCalloc(size_t size, const char* tag) { return allocate(size, tag, true); }

int memFree(void* p) {
    if (!p) {
        memMessage("Memory block %s: %s\n", "free", "attempt to free NULL pointer");
        return -1;
    }
    if ((uintptr_t)p % 4 != 0) {
        memMessage("Memory block %s: %s\n", "free", "attempt to free illegal pointer");
        return -1;
    }
    TrackedBlock* b = (TrackedBlock*)((uintptr_t)p - sizeof(TrackedBlock));
    Reports reports;
    int result = -1;
    lock();
    LiveSlot* live = liveFind(b);
    bool freedBefore = false;
    const char* freedTag = live ? nullptr : quarantineTag(b, &freedBefore);
    if (freedBefore) {
        reports.add(freedTag, "double free");
    } else if (!live || !hasMagic(&b->magic, kMagicHead) || !hasMagic(&b->magic2, kMagicHead2) ||
               b->size != live->size || !isSound(b)) {
        const char* text = memCheckList(b, &reports);
        if (text)
            reports.add(text, "error in header");
        else
            reports.add("free", "pointer not in memlist");
    } else if (memcmp(dataOf(b) + b->size, kMagicTail, 4) == 0) {
        putMagic(&b->magic, kMagicFree);
        putMagic(&b->magic2, kMagicFree);
        memcpy(dataOf(b) + b->size, kMagicFree, 4);
        memUnlink(b);
        liveErase(b);
        freedRing[freedNext] = {b, b->tag};
        freedNext = (freedNext + 1) % kQuarantine;
        free(b);
        result = 0;
    } else {
        const char* tag = b->tag;
        reports.add(tag, "end corrupt");
        const char* text = memCheckList(b, &reports);
        if (text && text != tag) reports.add(text, "is also corrupt");
        result = 2;
    }
    unlock();
    reports.emit();
    return result;
}

void memReport() {
    lock();
    // Stop at the block that was newest when the report began: a hook that
    // allocates must not make the walk endless.
    TrackedBlock* last = memNewest;
    for (TrackedBlock* b = memOldest; b; b = b->next) {
        if (!(hasMagic(&b->magic, kMagicFree) && hasMagic(&b->magic2, kMagicFree)))
            memMessage("%s Size: %d, %p\n", tagText(b->tag), (int)b->size, (void*)dataOf(b));
        if (b == last || (b->next && !liveFind(b->next))) break;
    }
    unlock();
}

void memSetOutputHook(MemOutputHook hook) { memHook = hook; }

void memLockCreate() {
    if (memLockReady) return;
    InitializeCriticalSection(&memLock);
    memLockReady = true;
}

void memLockDelete() {
    if (!memLockReady) return;
    memLockReady = false;
    DeleteCriticalSection(&memLock);
}
