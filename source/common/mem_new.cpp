// The program's global operator new and delete go through the tracked allocator.
#include "mem.h"

#include <new>

void* operator new(size_t size) {
    void* p = memAlloc(size, nullptr);
    if (!p) throw std::bad_alloc();
    return p;
}
void* operator new[](size_t size) {
    void* p = memAlloc(size, nullptr);
    if (!p) throw std::bad_alloc();
    return p;
}
void* operator new(size_t size, const std::nothrow_t&) noexcept { return memAlloc(size, nullptr); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return memAlloc(size, nullptr);
}

void operator delete(void* p) noexcept { memFree(p); }
void operator delete[](void* p) noexcept { memFree(p); }
void operator delete(void* p, size_t) noexcept { memFree(p); }
void operator delete[](void* p, size_t) noexcept { memFree(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { memFree(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { memFree(p); }
