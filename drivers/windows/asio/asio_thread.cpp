/*
 * Opens the kernel driver's units as one device set, maps sample memory into each and runs the
 * thread that turns kernel events into host buffer switches. queryDevices starts the thread, takes
 * the first present unit as master and adds the units that match it; allocateBuffers maps the
 * memory and attach hands the master the switch event. When that event fires, the thread asks the
 * master for its position and the host's callback gets the next half. m_handleLock guards the
 * handles and the master role, which host threads and the stream thread share.
 */
#include "asio_thread.h"

#include <stdio.h>
#include <string.h>

#include <memory>

#include "asio_model.h"

namespace {

// Request records carry handles as 64-bit words; going through uintptr_t widens a 32-bit handle
// with zeros, not with its sign.
uint64_t handleWord(HANDLE h) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(h)); }

bool valid(HANDLE h) { return h != INVALID_HANDLE_VALUE && h != nullptr; }

HANDLE openPath(const char* path) {
    // Overlapped mode lets the map request stay pending for as long as the kernel holds the sample
    // memory.
    return CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                       FILE_FLAG_OVERLAPPED, nullptr);
}

bool ioctl(HANDLE h, DWORD code, void* in, DWORD inLength, void* out, DWORD outLength) {
    // A closed slot simply answers false, so callers such as detach can run over the slots without
    // checking each handle.
    if (!valid(h)) return false;
    DWORD bytes = 0;
    return DeviceIoControl(h, code, in, inLength, out, outLength, &bytes, nullptr) != FALSE;
}

// The presence query on a handle of its own.
bool present(const char* path, uint32_t* value) {
    HANDLE h = openPath(path);
    if (!valid(h)) return false;
    uint32_t word = 0;
    const bool ok = ioctl(h, IOCTL_KXWM_GET_PRESENT, &word, sizeof(word), &word, sizeof(word));
    CloseHandle(h);
    *value = word;
    return ok;
}

// Buffers start on a 64-byte boundary of the full address.
uint8_t* alignedStartOf(void* p) {
    const uintptr_t a = reinterpret_cast<uintptr_t>(p);
    // Rounds up to the next multiple of 64: an address ending in 0x10 moves to 0x40, one already
    // on a boundary stays. At most 63 bytes are skipped.
    return reinterpret_cast<uint8_t*>((a + 63) & ~static_cast<uintptr_t>(63));
}
uint8_t* alignedStart(const AsioDeviceSlot& slot) { return alignedStartOf(slot.memory.locked); }

class HandleGuard {
public:
    // A critical section may be entered again by the thread that owns it, which lets restartUnit
    // and closeDevices call other locking methods while they hold it.
    explicit HandleGuard(CRITICAL_SECTION* lock) : lock_(lock) { EnterCriticalSection(lock_); }
    ~HandleGuard() { LeaveCriticalSection(lock_); }
    HandleGuard(const HandleGuard&) = delete;
    HandleGuard& operator=(const HandleGuard&) = delete;

private:
    CRITICAL_SECTION* lock_;
};

}  // namespace

CAsioTh::CAsioTh(AsioPositionState* owner) : m_owner(owner) {
    InitializeCriticalSection(&m_handleLock);
    for (int i = 0; i < kAsioSlots; ++i) {
        m_slots[i].index = i;
        // The slot index counts from 0 but the device names from 1, so slot 0 opens the name
        // ending in 001.
        snprintf(m_slots[i].path, sizeof(m_slots[i].path), "\\\\.\\%s00%d", kAsioKernelDriverName,
                 i + 1);
    }
    resetMaps();
}

CAsioTh::~CAsioTh() {
    // Joins the stream thread, which uses m_handleLock, before the lock is deleted.
    closeDevices();
    DeleteCriticalSection(&m_handleLock);
}

void CAsioTh::resetMaps() {
    for (int i = 0; i < kAsioMaxChannels; ++i) {
        m_inputMap[i] = {-1, -1};
        m_outputMap[i] = {-1, -1};
        m_inputActive[i] = 0;
        m_outputActive[i] = 0;
    }
}

bool CAsioTh::slotIoctl(int slot, DWORD code, void* in, DWORD inLength, void* out,
                        DWORD outLength) {
    // The lock is held for the whole request, so restartUnit on the stream thread cannot close the
    // handle between the check and the use.
    HandleGuard g(&m_handleLock);
    return ioctl(m_slots[slot].handle, code, in, inLength, out, outLength);
}

bool CAsioTh::masterIoctl(DWORD code, void* in, DWORD inLength, void* out, DWORD outLength) {
    // Role and handle are read under one lock: a caller reaches the old master or the new one,
    // never a closed handle in between. Without a master the answer is false.
    HandleGuard g(&m_handleLock);
    return m_master && ioctl(m_master->handle, code, in, inLength, out, outLength);
}

void CAsioTh::setMaster(AsioDeviceSlot* slot) {
    HandleGuard g(&m_handleLock);
    m_master = slot;
}

bool CAsioTh::openPresent(AsioDeviceSlot& slot) {
    uint32_t value = 0;
    if (!present(slot.path, &value) || value == 0) return false;
    HANDLE h = openPath(slot.path);
    HandleGuard g(&m_handleLock);
    slot.handle = h;
    return valid(h);
}

void CAsioTh::closeStream(AsioDeviceSlot& slot) {
    // The record that opened the stream goes back to the kernel with what the open request wrote
    // into it, then is cleared so that a later close cannot send old values.
    ioctl(slot.handle, IOCTL_KXWM_ASIO_CLOSE_STREAM, &slot.stream, sizeof(slot.stream),
          &slot.stream, sizeof(slot.stream));
    slot.stream.withFirst = 0;
    slot.stream.handle1 = slot.stream.token1 = slot.stream.handle2 = slot.stream.token2 = 0;
}

void CAsioTh::stopMap(AsioDeviceSlot& slot) {
    HANDLE& event = slot.mapOverlapped.hEvent;
    // The event exists just while a map request is outstanding, so a second call, as closeSlot
    // makes after closeDevices, does nothing.
    if (!event) return;
    if (valid(slot.handle)) {
        // The memory may go only once the kernel gave the mapping back.
        if (!ioctl(slot.handle, IOCTL_KXWM_ASIO_STOP, nullptr, 0, nullptr, 0))
            CancelIo(slot.handle);
        // The kernel writes to the sample memory and to the OVERLAPPED record until the request
        // completes; returning earlier would let callers free memory still in use.
        WaitForSingleObject(event, INFINITE);
    }
    CloseHandle(event);
    event = nullptr;
}

void CAsioTh::closeSlot(AsioDeviceSlot& slot) {
    HandleGuard g(&m_handleLock);
    if (!valid(slot.handle)) return;
    stopMap(slot);
    CloseHandle(slot.handle);
    slot.handle = INVALID_HANDLE_VALUE;
}

bool CAsioTh::openDevices() {
    // The first slot that opens decides the outcome: it becomes master, and if its stream is
    // refused, no later slot is tried.
    for (AsioDeviceSlot& slot : m_slots) {
        if (!openPresent(slot)) continue;
        setMaster(&slot);
        AsioTwoWords words{};
        // Failed queries fall back to 44100 Hz, 2 bytes per sample and no channels, so opening
        // goes on with defined values.
        m_sampleRate =
            masterIoctl(IOCTL_KXWM_GET_SAMPLE_RATE, &words, sizeof(words), &words, sizeof(words))
                ? words.value
                : 44100;
        AsioRateConfirm confirm{0, m_sampleRate, 1};
        masterIoctl(IOCTL_KXWM_ASIO_CONFIRM_RATE, &confirm, sizeof(confirm), &confirm,
                    sizeof(confirm));
        words = {};
        m_sampleBytes = masterIoctl(IOCTL_KXWM_ASIO_GET_SAMPLE_BYTES, &words, sizeof(words), &words,
                                    sizeof(words))
                            ? words.value
                            : 2;
        AsioCaps caps{};
        if (masterIoctl(IOCTL_KXWM_GET_CAPS, &caps, sizeof(caps), &caps, sizeof(caps))) {
            m_outputsPerUnit = caps.countA;
            m_inputsPerUnit = caps.countB;
        } else {
            m_outputsPerUnit = m_inputsPerUnit = 0;
        }
        slot.stream = {};
        slot.stream.withFirst = 1;
        // Only the master's stream gets the reset event. The second handle is the unit's own
        // event, whose index equals the slot number; the stream thread relies on that to find the
        // unit.
        slot.stream.handle1 = handleWord(m_events[kResetEvent]);
        slot.stream.handle2 = handleWord(m_events[slot.index]);
        if (masterIoctl(IOCTL_KXWM_ASIO_OPEN_STREAM, &slot.stream, sizeof(slot.stream),
                        &slot.stream, sizeof(slot.stream))) {
            ++m_unitCount;
            return true;
        }
        closeStream(slot);
        closeSlot(slot);  // the master's handle goes with it
        setMaster(nullptr);
        return false;
    }
    return false;
}

bool CAsioTh::queryDevices() {
    m_unitCount = 0;
    setMaster(nullptr);
    uint32_t clockSync = 0;
    // Must come before any stream is opened, since it creates the events whose handles the open
    // requests carry.
    if (!startThread()) return false;
    auto names = std::make_unique<AsioControllerName[]>(2);  // 2 KB each: off the stack
    AsioControllerName& masterName = names[0];
    AsioControllerName& name = names[1];
    if (!openDevices() || !masterIoctl(IOCTL_KXWM_GET_CONTROLLER_NAME, &masterName,
                                       sizeof(masterName), &masterName, sizeof(masterName))) {
        closeDevices();
        return false;
    }
    for (int s = m_master->index + 1; s < kAsioSlots; ++s) {
        AsioDeviceSlot& slot = m_slots[s];
        if (!openPresent(slot)) continue;
        if (!slotIoctl(s, IOCTL_KXWM_GET_CONTROLLER_NAME, &name, sizeof(name), &name,
                       sizeof(name))) {
            closeSlot(slot);
            continue;
        }
        // byteLength comes from the driver, so it is capped to the array before memcmp reads that
        // many bytes.
        const uint32_t length =
            name.byteLength < sizeof(name.name) ? name.byteLength : sizeof(name.name);
        const bool differ = name.byteLength != masterName.byteLength ||
                            memcmp(name.name, masterName.name, length) != 0;
        uint32_t value = 0;
        present(slot.path, &value);
        // Kept are a unit on the master's controller with a nonzero answer and a unit on another
        // controller with 0. The other two combinations are closed. A query that cannot open the
        // path leaves value at 0.
        const bool taken = (value != 0 && !differ) || (value == 0 && differ);
        if (!taken) {
            closeSlot(slot);
            continue;
        }
        AsioTwoWords words{};
        const uint32_t rate =
            slotIoctl(s, IOCTL_KXWM_GET_SAMPLE_RATE, &words, sizeof(words), &words, sizeof(words))
                ? words.value
                : 44100;
        // The set streams at one rate, the master's; a unit at another rate is left out without
        // failing the set.
        if (rate != m_sampleRate) {
            closeSlot(slot);
            continue;
        }
        slot.stream = {};
        slot.stream.handle2 = handleWord(m_events[s]);
        // Unlike the mismatches above, a refused stream on a matching unit gives up the whole set,
        // thread included.
        if (!slotIoctl(s, IOCTL_KXWM_ASIO_OPEN_STREAM, &slot.stream, sizeof(slot.stream),
                       &slot.stream, sizeof(slot.stream))) {
            closeDevices();
            return false;
        }
        ++m_unitCount;
        clockSync |= differ ? 1u : 0u;
    }
    if (m_unitCount == 0) {
        closeDevices();
        return false;
    }
    // A second pass, because the unit count and clockSync are final only after the last slot; one
    // unit on another controller sets clockSync for all.
    for (int s = 0; s < kAsioSlots; ++s) {
        m_opened[s] = valid(m_slots[s].handle) ? 1 : 0;
        if (!m_opened[s]) continue;
        m_slots[s].clockSync = clockSync;
        AsioClientInfo info{};
        info.clientCount = static_cast<uint32_t>(m_unitCount);
        info.sampleRate = m_sampleRate;
        slotIoctl(s, IOCTL_KXWM_ASIO_SET_CLIENT_INFO, &info, sizeof(info), &info, sizeof(info));
    }
    return true;
}

void CAsioTh::closeDevices() {
    {
        // Each mapping ends and each stream closes while its handle is still open, as both need to
        // send requests through it.
        HandleGuard g(&m_handleLock);
        for (AsioDeviceSlot& slot : m_slots) {
            if (!valid(slot.handle)) continue;
            stopMap(slot);
            closeStream(slot);
            closeSlot(slot);
        }
        m_master = nullptr;
    }
    m_unitCount = 0;
    for (uint32_t& o : m_opened) o = 0;
    // Runs after the lock is released: the stream thread may be waiting for m_handleLock in
    // restartUnit, and joining it with the lock held would never end.
    endThread();
}

bool CAsioTh::startThread() {
    // Auto-reset events: one wait consumes one signal. Existing events are kept, so a repeated
    // call creates only what is absent.
    for (HANDLE& e : m_events)
        if (!e) e = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!m_hQuit) m_hQuit = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!m_hWake) m_hWake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    bool ok = m_hQuit && m_hWake;
    for (HANDLE e : m_events) ok = ok && e;
    if (ok && !m_hThread) {
        m_hStart = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (m_hStart) m_hThread = CreateThread(nullptr, 0, threadEntry, this, 0, &m_threadId);
        // Waits until the thread has raised its priority and signalled, so that m_hStart is not
        // closed under it.
        if (m_hThread) WaitForSingleObject(m_hStart, INFINITE);
        if (m_hStart) CloseHandle(m_hStart);
        m_hStart = nullptr;
        ok = m_hThread != nullptr;
    }
    if (!ok) endThread();
    return ok;
}

void CAsioTh::endThread() {
    if (m_hThread) {
        if (m_hQuit) SetEvent(m_hQuit);
        // The thread must be gone before the events it waits on are closed below.
        WaitForSingleObject(m_hThread, INFINITE);
        CloseHandle(m_hThread);
        m_hThread = nullptr;
    }
    for (HANDLE* h : {&m_hQuit, &m_hWake}) {
        if (*h) CloseHandle(*h);
        *h = nullptr;
    }
    for (HANDLE& e : m_events) {
        if (e) CloseHandle(e);
        e = nullptr;
    }
}

DWORD WINAPI CAsioTh::threadEntry(LPVOID self) {
    return static_cast<CAsioTh*>(self)->streamThreadProc();
}

DWORD CAsioTh::streamThreadProc() {
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    SetEvent(m_hStart);
    for (;;) {
        m_wait[kWaitQuit] = m_hQuit;
        m_wait[kWaitWake] = m_hWake;
        for (int i = 0; i < kEvents; ++i) m_wait[kWaitEvents + i] = m_events[i];
        const DWORD r = WaitForMultipleObjects(kWaits, m_wait, FALSE, INFINITE);
        // Catches a failed wait too, as WAIT_FAILED is the largest DWORD; without this the value
        // would be taken for a unit number.
        if (r >= WAIT_OBJECT_0 + kWaits) continue;
        const int which = static_cast<int>(r - WAIT_OBJECT_0);
        switch (which) {
        case kWaitQuit: return 1;
        case kWaitWake: break;
        case kWaitEvents + kResetEvent: resetRequest(); break;
        case kWaitEvents + kSwitchEvent: pollPosition(); break;
        // What remains are the unit events, where the event index is the slot to close.
        default: restartUnit(which - kWaitEvents); break;
        }
    }
}

bool CAsioTh::bufferSizes(AsioKernelBufferSize* record) {
    AsioKernelBufferSize k{};
    // Nothing is derived from a failed request, nor from a granularity of 0.
    if (!masterIoctl(IOCTL_KXWM_ASIO_GET_BUFFER_SIZE, &k, sizeof(k), &k, sizeof(k)) ||
        k.granularity <= 0)
        return false;
    int factor;
    switch (m_unitCount) {
    case 0:
    case 1: factor = 2; break;
    case 2: factor = 3; break;
    case 3: factor = 4; break;
    case 4: factor = 5; break;
    default: *record = k; return true;
    }
    const int32_t g = k.granularity;
    // Buffers grow with the number of units, rounded up to 16 frames. From a granularity of 432,
    // one unit keeps 432, two give 648 and so 656, three give 864, four give 1080 and so 1088.
    int32_t e = g * factor / 2;
    if (e % 16 != 0) e = ((e + 16) / 16) * 16;
    // The maximum keeps the kernel's count of whole steps, each now e frames long.
    record->maxSize = (k.maxSize / g) * e;
    record->minSize = record->preferredSize = record->granularity = e;
    return true;
}

bool CAsioTh::allocateBuffers(long frames) {
    resetMaps();
    AsioKernelBufferSize sizes{};
    if (m_unitCount == 0 || !bufferSizes(&sizes)) return false;
    // Only whole multiples of the scaled granularity pass: with two units and a step of 656, 1312
    // is accepted if the maximum allows it, 700 is not.
    if (frames < 0 || frames < sizes.minSize || frames > sizes.maxSize ||
        frames % sizes.granularity != 0)
        return false;
    m_bytesPerHalf = static_cast<uint32_t>(frames) * m_sampleBytes;
    // Room for both halves of each channel: 432 frames of 4 bytes with 2 inputs and 2 outputs need
    // 432 * 4 * 4 * 2 = 13824 bytes.
    const DWORD bytes = static_cast<DWORD>(frames) * m_sampleBytes *
                        static_cast<DWORD>(m_inputsPerUnit + m_outputsPerUnit) * 2;
    for (int s = 0; s < kAsioSlots; ++s) {
        if (!mapAsioBuffer(s, m_opened[s] != 0, frames, bytes)) {
            freeBuffers();
            return false;
        }
    }
    return true;
}

bool CAsioTh::mapAsioBuffer(int s, bool opened, long frames, DWORD bytes) {
    AsioDeviceSlot& slot = m_slots[s];
    CGlobalBuffer fresh;
    // The spare 64 bytes make up for what alignment skips: 13824 becomes 13888, and after a gap of
    // 48 there are still 13840 left.
    const DWORD allocation = ((bytes + 63) / 64) * 64 + 64;
    // Goes by m_opened, not by the handle: a unit that vanished since queryDevices still gets
    // memory, so its channels keep valid pointers though nothing is mapped.
    if (opened) {
        fresh.handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, allocation);
        if (!fresh.handle) return false;
        fresh.locked = GlobalLock(fresh.handle);
        if (!fresh.locked) {
            fresh.release();
            return false;
        }
    }
    // A mapping still held by the kernel ends before its memory can go.
    stopMap(slot);
    if (valid(slot.handle) && fresh.locked) {
        memset(&slot.mapOverlapped, 0, sizeof(slot.mapOverlapped));
        // Manual reset, so the event stays set once the request completes and the wait in stopMap
        // returns even if that happened earlier.
        slot.mapOverlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (!slot.mapOverlapped.hEvent) {
            fresh.release();
            return false;
        }
        const uintptr_t gap = reinterpret_cast<uintptr_t>(alignedStartOf(fresh.locked)) -
                              reinterpret_cast<uintptr_t>(fresh.locked);
        AsioMapInput in{0, static_cast<uint32_t>(frames), 0};
        const BOOL ok = DeviceIoControl(
            slot.handle, IOCTL_KXWM_ASIO_MAP_BUFFER, &in, sizeof(in), alignedStartOf(fresh.locked),
            static_cast<DWORD>(allocation - gap), nullptr, &slot.mapOverlapped);
        // Pending is the normal outcome, since the request lasts as long as the mapping. Any other
        // error means the kernel did not take the memory, so it can be released at once.
        if (!ok && GetLastError() != ERROR_IO_PENDING) {
            CloseHandle(slot.mapOverlapped.hEvent);
            slot.mapOverlapped.hEvent = nullptr;
            fresh.release();
            return false;
        }
    }
    // The old memory goes only here, after stopMap. For an unopened slot fresh is empty, which
    // leaves the slot without memory.
    slot.memory.release();
    slot.memory = fresh;
    slot.memoryBytes = fresh.locked ? allocation : 0;
    return true;
}

void CAsioTh::freeBuffers() {
    resetMaps();
    for (AsioDeviceSlot& slot : m_slots) {
        if (!slot.memory.handle) continue;
        stopMap(slot);
        slot.memory.release();
        slot.memoryBytes = 0;
    }
}

void CAsioTh::clearBuffers() {
    for (AsioDeviceSlot& slot : m_slots) {
        if (!valid(slot.handle) || !slot.memory.locked) continue;
        uint8_t* start = alignedStart(slot);
        const uint8_t* end = static_cast<uint8_t*>(slot.memory.locked) + slot.memoryBytes;
        // Clears up to the end of the allocation, counted from the aligned start so that the
        // skipped gap does not push it past the end.
        memset(start, 0, static_cast<size_t>(end - start));
    }
}

void* CAsioTh::channelHalf(int s, bool input, int channel, int half) const {
    const AsioDeviceSlot& slot = m_slots[s];
    if (!slot.memory.locked) return nullptr;
    // All inputs come first, then the outputs, with the two halves of a channel side by side. With
    // 2 inputs, output 1 in half 1 is block 2 * (2 + 1) + 1 = 7.
    const int block = input ? 2 * channel + half : 2 * (m_inputsPerUnit + channel) + half;
    return alignedStart(slot) + static_cast<size_t>(block) * m_bytesPerHalf;
}

bool CAsioTh::locateChannel(bool input, long channel, int* slot, int* index) const {
    const long perUnit = input ? m_inputsPerUnit : m_outputsPerUnit;
    if (channel < 0 || perUnit <= 0) return false;
    for (int s = 0; s < kAsioSlots; ++s) {
        // Channels are numbered across the opened slots in order: with 2 per unit and slots 0 and
        // 2 opened, channel 3 is index 1 of slot 2. m_opened outlasts a removal, so the numbers do
        // not shift while a set is in use.
        if (!m_opened[s]) continue;
        if (channel < perUnit) {
            *slot = s;
            *index = static_cast<int>(channel);
            return true;
        }
        channel -= perUnit;
    }
    return false;
}

bool CAsioTh::attach() {
    bool ok = true;
    for (int s = 0; s < kAsioSlots && ok; ++s) {
        if (!valid(m_slots[s].handle)) continue;
        AsioAttachRecord a{0, 0, 0, 0, 0};
        ok = slotIoctl(s, IOCTL_KXWM_ASIO_ATTACH, &a, sizeof(a), nullptr, 0);
    }
    if (ok) {
        // The master is attached a second time, now with the switch event, after all open units
        // have joined. With no master this fails and detach undoes the rest.
        AsioAttachRecord a{0, 0, 1, 0, handleWord(m_events[kSwitchEvent])};
        ok = masterIoctl(IOCTL_KXWM_ASIO_ATTACH, &a, sizeof(a), nullptr, 0);
    }
    if (!ok) detach();
    return ok;
}

void CAsioTh::detach() {
    if (m_unitCount == 0) return;
    for (int s = 0; s < kAsioSlots; ++s) {
        AsioDetachRecord d{0, 0, 0};
        // Results are ignored, so this also undoes an attach that stopped halfway; closed slots
        // fail without a request.
        slotIoctl(s, IOCTL_KXWM_ASIO_DETACH, &d, sizeof(d), nullptr, 0);
    }
    AsioDetachRecord d{0, 1, 0};
    masterIoctl(IOCTL_KXWM_ASIO_DETACH, &d, sizeof(d), nullptr, 0);
}

void CAsioTh::restartUnit(int s) {
    AsioDeviceSlot& slot = m_slots[s];
    // Held until the role has moved, so a host thread asking the master waits and then reaches a
    // unit that is still open.
    HandleGuard g(&m_handleLock);
    if (!valid(slot.handle)) return;
    // Only the mapping ends here. The memory stays until freeBuffers or a new allocation, because
    // the host still holds pointers into it, and m_unitCount stays too, which keeps the buffer
    // size unchanged.
    stopMap(slot);
    closeStream(slot);
    // The vanished unit's handle goes, and with it any claim to the master role.
    CloseHandle(slot.handle);
    slot.handle = INVALID_HANDLE_VALUE;
    if (m_master == &slot) {
        m_master = nullptr;
        // The lowest open slot takes over; if none is left, m_master stays null and master
        // requests fail.
        for (AsioDeviceSlot& other : m_slots)
            if (valid(other.handle)) {
                m_master = &other;
                break;
            }
        // The kernel let the master's switch event go with its handle: while running, the
        // new master takes it over so that the rest of the set keeps switching.
        if (m_master && m_owner->running) {
            AsioAttachRecord a{0, 0, 1, 0, handleWord(m_events[kSwitchEvent])};
            masterIoctl(IOCTL_KXWM_ASIO_ATTACH, &a, sizeof(a), nullptr, 0);
        }
    }
}

void CAsioTh::pollPosition() {
    EnterCriticalSection(&m_owner->pollLock);
    if (m_owner->running) {
        AsioPositionRecord p{0, timeGetTime(), 0, 0};
        if (masterIoctl(IOCTL_KXWM_ASIO_GET_POSITION, &p, sizeof(p), &p, sizeof(p))) {
            m_owner->lastSwitchMs = p.switchTimeMs;
            // currentHalf is the half due next for the host. If it is 1 and the kernel reports 0,
            // the host gets half 1; a repeated event with 0 then finds currentHalf at 0 and does
            // nothing.
            if (m_owner->currentHalf != (p.currentHalf != 0 ? 1 : 0)) bufferSwitch();
        }
    }
    LeaveCriticalSection(&m_owner->pollLock);
}

void CAsioTh::bufferSwitch() {
    AsioPositionState& o = *m_owner;
    o.total += static_cast<uint64_t>(o.bufferSize);
    // Position and stamp change together under the lock, and before the callback, so a host asking
    // from inside it sees this switch. With 432 frames the first switch reports 432, the second
    // 864.
    EnterCriticalSection(&o.positionLock);
    o.samplePosition = o.total;
    o.stampMs = o.lastSwitchMs;
    LeaveCriticalSection(&o.positionLock);
    ASIOCallbacks* c = o.callbacks;
    if (c && c->bufferSwitch) c->bufferSwitch(o.currentHalf, ASIOTrue);
    // Flipped only after the callback, which still needs the old value; this happens without a
    // callback too, so the halves keep in step with the kernel.
    o.currentHalf ^= 1;
}

void CAsioTh::resetRequest() {
    ASIOCallbacks* c = m_owner->callbacks;
    // The host is asked first whether it knows the reset message; one without asioMessage, or
    // answering 0, is not told.
    if (c && c->asioMessage &&
        c->asioMessage(kAsioSelectorSupported, kAsioResetRequest, nullptr, nullptr))
        c->asioMessage(kAsioResetRequest, 0, nullptr, nullptr);
}
