// Memory descriptors over task memory and kernel buffers, and the tasks of user space with the
// regions they can hand to the kernel.
#include <IOKit/IOBufferMemoryDescriptor.h>
#include <IOKit/IOMemoryDescriptor.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <mutex>
#include <utility>
#include <vector>

#include "sim_core.h"

// An address space as the descriptors see it. With user false, as in the kernel task, access
// checks pass without looking at regions.
struct task {
    bool user = false;
    // The calling process itself: its memory is what it has mapped, with the access it has.
    bool process = false;
    std::mutex m;
    std::vector<std::pair<uintptr_t, size_t>> regions;
};

namespace {
task gKernelTask;

// Whether [address, address + length) is mapped in this process, readable or also writable.
bool mappedHere(uintptr_t address, size_t length, bool write) {
    // Rejects a range that wraps around the end of the address space.
    if (address + length < address) return false;
    FILE* maps = fopen("/proc/self/maps", "r");
    if (!maps) return false;
    // First byte not yet known to be mapped. For 0x1800 to 0x3800 with mappings 0x1000-0x2000 and
    // 0x2000-0x4000 it moves to 0x2000, then 0x4000, which covers the end. At a gap it stays put
    // and the result is false.
    uintptr_t want = address;
    const uintptr_t end = address + length;
    char line[512];
    while (want < end && fgets(line, sizeof line, maps)) {
        unsigned long lo = 0, hi = 0;
        char perms[5] = {};
        if (sscanf(line, "%lx-%lx %4s", &lo, &hi, perms) != 3) continue;
        if (hi <= want || lo > want) continue;  // the lines are in address order
        if (perms[0] != 'r' || (write && perms[1] != 'w')) break;
        want = hi;
    }
    fclose(maps);
    return want >= end;
}

bool inRegion(task* t, uintptr_t address, size_t length, IODirection direction) {
    if (!t->user) return true;
    // kIODirectionIn brings data into memory, so the pages have to be writable as well.
    if (t->process) return mappedHere(address, length, (direction & kIODirectionIn) != 0);
    std::lock_guard<std::mutex> g(t->m);
    // The range must fit into a single region; adjacent ones are not joined. Subtracting avoids
    // overflow: in a region at 0x1000 of size 0x100, address 0x10C0 with length 0x40 just fits,
    // since 0xC0 <= 0x100 - 0x40.
    for (auto& r : t->regions)
        if (address >= r.first && length <= r.second && address - r.first <= r.second - length)
            return true;
    return false;
}
}  // namespace

task_t kernel_task = &gKernelTask;

// The new task has no regions, so prepare() on its memory fails until iokitSimTaskAddRegion() has
// added a fitting one.
task_t iokitSimNewTask() {
    auto* t = new task;
    t->user = true;
    return t;
}
task_t iokitsim::processTask() {
    static task_t t = [] {
        task_t p = iokitSimNewTask();
        p->process = true;
        return p;
    }();
    return t;
}
void iokitSimTaskAddRegion(task_t t, const void* address, size_t length) {
    std::lock_guard<std::mutex> g(t->m);
    t->regions.emplace_back(reinterpret_cast<uintptr_t>(address), length);
}
void iokitSimFreeTask(task_t t) {
    // The kernel task is a static object and must not be deleted.
    if (t != kernel_task) delete t;
}

// Only records the range; whether it is accessible is checked by prepare(). The task is not
// retained, so it has to outlive the descriptor, whose free() still reads it.
OSDefineMetaClassAndStructors(IOMemoryDescriptor, OSObject)

    IOMemoryDescriptor* IOMemoryDescriptor::withAddressRange(mach_vm_address_t address,
                                                             mach_vm_size_t length,
                                                             IOOptionBits options, task_t t) {
    if (!t || !length) return nullptr;
    auto* md = new IOMemoryDescriptor;
    md->address_ = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(address));
    md->length_ = length;
    md->direction_ = static_cast<IODirection>(options & kIODirectionOutIn);
    md->task_ = t;
    return md;
}
// Checks the range for the direction given at creation, not the argument. Calls add up, and each
// success needs its own complete().
IOReturn IOMemoryDescriptor::prepare(IODirection) {
    if (!inRegion(task_, reinterpret_cast<uintptr_t>(address_), length_, direction_))
        return kIOReturnVMError;
    ++prepared_;
    return kIOReturnSuccess;
}
IOReturn IOMemoryDescriptor::complete(IODirection) {
    if (prepared_ == 0) {
        iokitsim::countUnbalanced();
        return kIOReturnNotReady;
    }
    --prepared_;
    return kIOReturnSuccess;
}
// User memory can be read only while prepared. The count is cut at the end: with length 100,
// offset 90 and n 20, it copies and returns 10.
IOByteCount IOMemoryDescriptor::readBytes(IOByteCount offset, void* bytes, IOByteCount n) {
    if ((task_->user && !prepared_) || offset >= length_ || !bytes) return 0;
    if (n > length_ - offset) n = length_ - offset;
    memcpy(bytes, address_ + offset, n);
    return n;
}
IOByteCount IOMemoryDescriptor::writeBytes(IOByteCount offset, const void* bytes, IOByteCount n) {
    if ((task_->user && !prepared_) || offset >= length_ || !bytes) return 0;
    if (n > length_ - offset) n = length_ - offset;
    memcpy(address_ + offset, bytes, n);
    return n;
}
void IOMemoryDescriptor::free() {
    // Kernel memory may be freed while still prepared without being counted.
    if (prepared_ != 0 && task_ && task_->user) iokitsim::countUnbalanced();
    OSObject::free();
}

OSDefineMetaClassAndStructors(IOBufferMemoryDescriptor, IOMemoryDescriptor)

    IOBufferMemoryDescriptor* IOBufferMemoryDescriptor::inTaskWithOptions(task_t t,
                                                                          IOOptionBits options,
                                                                          vm_size_t capacity,
                                                                          vm_offset_t alignment) {
    if (!capacity) return nullptr;
    if (alignment < sizeof(void*)) alignment = sizeof(void*);
    void* p = nullptr;
    if (posix_memalign(&p, alignment, capacity) != 0) return nullptr;
    // posix_memalign leaves old contents in the block, so it is cleared before use.
    memset(p, 0, capacity);
    auto* md = new IOBufferMemoryDescriptor;
    md->address_ = static_cast<uint8_t*>(p);
    md->length_ = md->capacity_ = capacity;
    md->direction_ = static_cast<IODirection>(options & kIODirectionOutIn);
    md->task_ = t ? t : kernel_task;
    return md;
}
IOBufferMemoryDescriptor* IOBufferMemoryDescriptor::withOptions(IOOptionBits options,
                                                                vm_size_t capacity,
                                                                vm_offset_t alignment) {
    return inTaskWithOptions(kernel_task, options, capacity, alignment);
}
// Longer requests are cut to the capacity, which itself stays unchanged, so a shortened buffer can
// be lengthened again.
void IOBufferMemoryDescriptor::setLength(vm_size_t length) {
    length_ = length <= capacity_ ? length : capacity_;
}
// The descriptor owns its buffer, unlike its parent class, which describes memory that belongs to
// others.
void IOBufferMemoryDescriptor::free() {
    ::free(address_);
    address_ = nullptr;
    IOMemoryDescriptor::free();
}
