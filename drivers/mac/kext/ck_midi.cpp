/*
 * Carries 4-byte MIDI event packets between client requests and two bulk pipes. On input, Arm
 * posts reads, OnReceive copies their data into the ring of each started client, and Serve moves
 * packets from ring to queued request. On output, SendAsync hands the request's own memory to the
 * pipe and OnWritten completes it. The device lock guards user lists, rings and counters; where an
 * item's lock is taken too, it comes first. The device lock is dropped around Read and Write, so
 * counters are raised beforehand.
 */
#include "ck_midi.h"

#include <libkern/OSAtomic.h>

namespace {
void freeRequest(CkAsyncBufItem* r) { IOFree(r, sizeof(*r)); }
UInt32 roundUp4096(UInt32 n) { return (n + 4095) & ~4095u; }
}  // namespace

// ---------------------------------------------------------------- buffers
void CkIoRingRaw::Free(CkBufEntry* table, SInt32* count) {
    for (int i = 0; i < 16; ++i) {
        CkBufEntry& e = table[i];
        if (e.address) {
            EndIoBuf(&e);
            IOFreeAligned(e.address, e.allocated);
        }
        e = CkBufEntry{};
        e.index = i;
    }
    *count = 0;
}

// Builds one receive buffer: the 48-byte CkIoBuf head, then the data the pipe writes. With a
// packet size of 512 the sum is 568, rounded up to 4096. On failure address is null again, which
// makes Free skip the slot.
bool CkIoRingMidi::BegIoBuf(CkBufEntry* e) {
    const UInt32 mps = dev->maxPacket ? dev->maxPacket : 512;
    e->requested = mps;
    e->allocated = roundUp4096(mps + 56);
    e->address = static_cast<UInt8*>(IOMallocAligned(e->allocated, 4096));
    if (!e->address) return false;
    auto* head = reinterpret_cast<CkIoBuf*>(e->address);
    head->zero = 0;
    head->length = mps;
    head->md = IOMemoryDescriptor::withAddressRange(
        reinterpret_cast<mach_vm_address_t>(e->address + sizeof(CkIoBuf)), mps, kIODirectionIn,
        kernel_task);
    if (!head->md || head->md->prepare() != kIOReturnSuccess) {
        if (head->md) head->md->release();
        IOFreeAligned(e->address, e->allocated);
        e->address = nullptr;
        return false;
    }
    // The head is the completion's parameter, so OnReceive gets back the very buffer that was read
    // into.
    head->completion = {dev, &CkMiDev::CompleteEntry, head};
    return true;
}
void CkIoRingMidi::EndIoBuf(CkBufEntry* e) {
    auto* head = reinterpret_cast<CkIoBuf*>(e->address);
    if (!head || !head->md) return;
    head->md->complete();
    head->md->release();
    head->md = nullptr;
}

// ---------------------------------------------------------------- a bulk side
IOUSBPipe* CkBulkIo::FindPipe() {
    if (!iface || !iface->interface) return nullptr;
    IOUSBFindEndpointRequest req = {kUSBAnyType, kUSBAnyDirn, 0xFFFF, 0xFF};
    IOUSBPipe* p = nullptr;
    for (UInt32 i = 0;; ++i) {
        // FindNextPipe writes the found pipe's properties into the request, so the wildcards are
        // restored before each search; otherwise the next one would match only similar pipes.
        req = {kUSBAnyType, kUSBAnyDirn, 0xFFFF, 0xFF};
        p = iface->interface->FindNextPipe(p, &req);
        if (!p) return nullptr;
        if (i == pipeIndex) {
            p->retain();
            return p;
        }
    }
}
void CkBulkIo::ResetStop() {
    if (!stopLock) return;
    IOLockLock(stopLock);
    notSignalled = 1;
    IOLockUnlock(stopLock);
}
void CkBulkIo::SignalStop() {
    if (!stopLock) return;
    IOLockLock(stopLock);
    notSignalled = 0;
    IOLockWakeup(stopLock, &waiter, false);
    IOLockUnlock(stopLock);
}
void CkBulkIo::WaitStop() {
    if (!stopLock) return;
    IOLockLock(stopLock);
    while (notSignalled) {
        AbsoluteTime deadline;
        clock_interval_to_deadline(10, kMillisecondScale, &deadline);
        IOLockSleepDeadline(stopLock, &waiter, deadline, THREAD_UNINT);
        if (IsEmpty()) break;
    }
    IOLockUnlock(stopLock);
}
// Binds the side to its pipe and clears the stop and error flags; a side that is not open succeeds
// untouched. maxPacket is read here, so this must precede AllocBuffers, which sizes buffers by it.
bool CkBulkIo::StartIo() {
    if (!open) return true;
    IOUSBPipe* p = FindPipe();
    if (!p) {
        pipe = nullptr;
        return false;
    }
    if (pipe) pipe->release();
    if (iface->pipes[pipeIndex & 7]) iface->pipes[pipeIndex & 7]->release();
    // Two references are kept, FindPipe's and this one, since the interface table and this side
    // drop theirs separately.
    p->retain();
    iface->pipes[pipeIndex & 7] = p;
    pipe = p;
    maxPacket = p->GetMaxPacketSize();
    ResetStop();
    total = 0;
    error = 0;
    stopRequested = 0;
    return true;
}
bool CkBulkIo::StopIo(bool clearStall) {
    if (!open || !pipe) return true;
    bool nothing;
    {
        CkLockMan g(GetLock());
        stopRequested = 1;
        nothing = IsEmpty();
        // notSignalled is raised under the device lock and before Abort: the last read to complete
        // needs that lock to signal, so a late reset cannot wipe its signal out.
        if (!nothing) ResetStop();
    }
    pipe->Abort();
    if (!nothing) WaitStop();
    if (clearStall && error) pipe->ClearPipeStall(true);
    error = 0;
    total = 0;
    // CkUsbPorts::Close and StopIsoc may have released the table's reference already; the
    // comparison keeps it from being dropped twice.
    if (iface && iface->pipes[pipeIndex & 7] == pipe) {
        iface->pipes[pipeIndex & 7] = nullptr;
        pipe->release();
    }
    pipe->release();
    pipe = nullptr;
    maxPacket = 0;
    return true;
}
void CkBulkIo::Closed() {
    open = 0;
    shut = 1;
    stopRequested = 1;
    pipe = nullptr;
}

// ---------------------------------------------------------------- bulk in
bool CkMiDev::AllocBuffers() {
    ring.dev = this;
    ring.Free(bufs, &bufferCount);
    for (int i = 0; i < 2; ++i) {
        if (!ring.BegIoBuf(&bufs[i])) {
            ring.Free(bufs, &bufferCount);
            return false;
        }
        bufferCount = i + 1;
    }
    return true;
}
void CkMiDev::FreeBuffers() {
    ring.dev = this;
    ring.Free(bufs, &bufferCount);
}

bool CkMiDev::Start() {
    if (!devLock.lock && !devLock.Alloc()) return false;
    if (!StartIo() || !AllocBuffers()) return false;
    CkLockMan g(GetLock());
    Arm(g);
    return !error;
}

// Restarts a stopped side; a running or shut one is left alone and reported as true. Buffers are
// rebuilt because the new pipe's packet size may differ.
bool CkMiDev::Wakeup() {
    if (shut || !stopRequested) return true;
    if (!devLock.lock && !devLock.Alloc()) return false;
    bool ok = StartIo();
    if (ok) {
        FreeBuffers();
        ok = AllocBuffers();
    }
    if (!ok) {
        if (pipe) StopIo(false);
        // StartIo may have cleared the flag before the buffers failed; setting it again lets the
        // next Wakeup try.
        stopRequested = 1;
        return false;
    }
    CkLockMan g(GetLock());
    Arm(g);
    return true;
}

bool CkMiDev::SendAsync(CkLockMan& held) {
    if (shut) return false;
    if (stopRequested || error || !open) return true;
    Arm(held);
    return true;
}

// Posts a read for each idle buffer. The device lock is held on entry and on return. Nothing is
// posted while some client's ring is nearly full, so one slow client holds back input for all
// until it drains.
void CkMiDev::Arm(CkLockMan& held) {
    if (!pipe) return;
    for (CkMiUserItem* u = users; u; u = u->next) {
        // maxPacket / 2 is what both buffers can bring, counted in packets: at 512 bytes, two
        // reads of 128 make 256. A client holding 256 leaves 256 free and stops the loop; one
        // holding 255 does not.
        const UInt32 need = maxPacket ? maxPacket / 2 : 256;
        if (512 - u->Held() <= need) u->Serve();
        if (512 - u->Held() <= need) return;
    }
    for (SInt32 i = 0; i < bufferCount; ++i) {
        CkBufEntry& e = bufs[i];
        if (e.busy || !e.address) continue;
        // Marked before the lock is dropped: the completion may run before Read returns, and
        // another Arm must skip this buffer.
        e.busy = 1;
        ++inFlight;
        auto* head = reinterpret_cast<CkIoBuf*>(e.address);
        IOUSBPipe* p = pipe;
        p->retain();
        held.UnLock();
        const IOReturn r = p->Read(head->md, 0, 0, head->length, &head->completion);
        p->release();
        held.Lock();
        // A refused Read brings no completion, so its bookkeeping is undone here.
        if (r != kIOReturnSuccess) {
            e.busy = 0;
            --inFlight;
            error = 1;
            if (open && inFlight == 0) SignalStop();
            return;
        }
        if (error) return;
    }
}

void CkMiDev::CompleteEntry(void* target, void* parameter, IOReturn status, UInt32 remaining) {
    static_cast<CkMiDev*>(target)->OnReceive(static_cast<CkIoBuf*>(parameter), status, remaining);
}

// Underrun is a normal short transfer and an abort comes from StopIo, so neither marks an error.
// Other failures do; their data are dropped and no read follows until a restart.
void CkMiDev::OnReceive(CkIoBuf* buffer, IOReturn status, UInt32 remaining) {
    CkLockMan g(GetLock());
    if (status != kIOReturnSuccess && status != kIOReturnUnderrun && status != kIOReturnAborted)
        error = 1;
    if (!stopRequested && !error && remaining <= buffer->length) {
        // With length 512 and remaining 500, 12 bytes arrived, which is 3 packets; a trailing part
        // of a packet is cut off.
        const UInt32 packets = (buffer->length - remaining) / 4;
        const auto* data = reinterpret_cast<const UInt32*>(reinterpret_cast<UInt8*>(buffer) + 48);
        total += packets;
        for (CkMiUserItem* u = users; u; u = u->next) {
            // Equal wr and rd mean empty, so a ring of 512 holds at most 511. Packets beyond the
            // free room are lost for this client alone.
            UInt32 n = 511 - u->Held();
            if (n > packets) n = packets;
            for (UInt32 k = 0; k < n; ++k) {
                u->ring[u->wr] = data[k];
                u->wr = (u->wr + 1) % 512;
            }
            u->Serve();
        }
    }
    for (SInt32 i = 0; i < bufferCount; ++i)
        if (reinterpret_cast<CkIoBuf*>(bufs[i].address) == buffer) bufs[i].busy = 0;
    --inFlight;
    if (!open) return;
    // The last read to return after a stop or an error wakes StopIo; otherwise the freed buffer
    // goes back to the pipe.
    if ((stopRequested || error) && inFlight == 0)
        SignalStop();
    else if (!shut && !stopRequested && !error)
        Arm(g);
}

// Clients are detached and shut is set under one lock hold, so none can join in between. Buffers
// go last, after the reads that write into them have come back.
void CkMiDev::Stop() {
    {
        CkLockMan g(GetLock());
        while (users) users->ForceStop();
        shut = 1;
    }
    StopIo(false);
    FreeBuffers();
}

// ---------------------------------------------------------------- input items
bool CkMiUserItem::Alloc() {
    if (!lock) lock = IOLockAlloc();
    return lock != nullptr;
}
void CkMiUserItem::Free() {
    if (lock) IOLockFree(lock);
    lock = nullptr;
}

// Completes queued requests, oldest first, with the device lock held. A request does not wait to
// be filled: one of 512 bytes with 3 packets held finishes with 12. A length of 10 is cut to 8,
// and one below 4 finishes with 0.
void CkMiUserItem::Serve() {
    while (queue && Held()) {
        CkAsyncBufItem* r = queue;
        queue = r->next;
        // Only whole packets leave the ring, so no byte past them is written.
        UInt32 bytes = r->length;
        if (bytes > Held() * 4) bytes = Held() * 4;
        if (bytes > 512) bytes = 512;
        bytes &= ~3u;
        UInt32 packets[128];
        const UInt32 n = bytes / 4;
        for (UInt32 k = 0; k < n; ++k) {
            packets[k] = ring[rd];
            rd = (rd + 1) % 512;
        }
        r->bytesDone = n ? static_cast<UInt32>(r->md->writeBytes(0, packets, n * 4)) : 0;
        r->Complete(true);
        freeRequest(r);
    }
}

// Unlinks the item, empties its ring and fails each waiting request, so none is left without an
// answer.
void CkMiUserItem::ForceStopLocked() {
    started = 0;
    if (dev) {
        for (CkMiUserItem** p = &dev->users; *p; p = &(*p)->next)
            if (*p == this) {
                *p = next;
                break;
            }
    }
    next = nullptr;
    wr = rd = 0;
    while (queue) {
        CkAsyncBufItem* r = queue;
        queue = r->next;
        r->bytesDone = 0;
        r->Complete(false);
        freeRequest(r);
    }
}

bool CkMiUserItem::UserStart(CkMiDev* d) {
    if (!d || !d->GetLock()) return false;
    CkLockMan g(d->GetLock());
    // Started twice, the item stays in the list once and keeps its reads.
    if (started && dev == d) return true;
    queue = nullptr;
    wr = rd = 0;
    forceStopped = 0;
    dev = d;
    if (d->shut) return false;
    next = nullptr;
    CkMiUserItem** p = &d->users;
    while (*p) p = &(*p)->next;
    *p = this;
    started = 1;
    return true;
}

void CkMiUserItem::UserStop() {
    if (forceStopped || !dev || !dev->GetLock()) return;
    CkLockMan item(lock);
    CkLockMan g(dev->GetLock());
    if (!started) return;
    ForceStopLocked();
    // This client may have been the full one that kept Arm from reading.
    if (dev->Runs()) dev->Arm(g);
}

// Takes no lock, since CkMiDev::Stop calls it with the device lock held and a second take would
// deadlock. forceStopped makes later UserStop and SendAsync calls return early.
void CkMiUserItem::ForceStop() {
    forceStopped = 1;
    ForceStopLocked();
}

// On true the item owns the request and will complete and free it; on false the request stays with
// the caller.
bool CkMiUserItem::SendAsync(CkAsyncBufItem* r) {
    CkLockMan item(lock);
    if (forceStopped || !dev || !dev->GetLock()) return false;
    CkLockMan g(dev->GetLock());
    if (!started) return false;
    r->next = nullptr;
    CkAsyncBufItem** p = &queue;
    while (*p) p = &(*p)->next;
    *p = r;
    Serve();
    if (dev->Runs()) dev->Arm(g);
    return true;
}

// ---------------------------------------------------------------- bulk out
void CkMoDev::CompleteEntry(void* target, void* parameter, IOReturn status, UInt32) {
    static_cast<CkMoDev*>(target)->OnWritten(static_cast<CkAsyncBufItem*>(parameter), status);
}

void CkMoDev::OnWritten(CkAsyncBufItem* r, IOReturn status) {
    CkLockMan g(GetLock());
    if (status != kIOReturnSuccess && status != kIOReturnAborted) error = 1;
    if (r->owner) r->owner->WriteBack();
    r->bytesDone = r->length;
    r->Complete(true);
    freeRequest(r);
    --pending;
    if (open && (stopRequested || error) && pending == 0) SignalStop();
}

bool CkMoUserItem::Alloc() {
    if (!lock) lock = IOLockAlloc();
    if (!idleLock) idleLock = IOLockAlloc();
    return lock && idleLock;
}
void CkMoUserItem::Free() {
    if (lock) IOLockFree(lock);
    if (idleLock) IOLockFree(idleLock);
    lock = idleLock = nullptr;
}

// Only the last write of an item that has stopped needs to wake UserStop; while the item runs,
// nobody waits.
void CkMoUserItem::WriteBack() {
    if (--inFlight == 0 && (!started || stoppedByShutdown) && idleLock) {
        IOLockLock(idleLock);
        notSignalled = 0;
        IOLockWakeup(idleLock, &waiter, false);
        IOLockUnlock(idleLock);
    }
}

bool CkMoUserItem::UserStart(CkMoDev* d) {
    if (!d || !d->GetLock()) return false;
    CkLockMan g(d->GetLock());
    if (started && dev == d) return true;
    inFlight = 0;
    forceStopped = 0;
    dev = d;
    stoppedByShutdown = 0;
    if (d->shut) return false;
    next = nullptr;
    CkMoUserItem** p = &d->users;
    while (*p) p = &(*p)->next;
    *p = this;
    started = 1;
    return true;
}

void CkMoUserItem::UserStop() {
    if (forceStopped || !dev || !dev->GetLock()) return;
    CkLockMan item(lock);
    {
        // The device lock is let go before the wait, because OnWritten needs it to count writes
        // down. The item lock stays held, so SendAsync cannot add one meanwhile.
        CkLockMan g(dev->GetLock());
        if (started) {
            started = 0;
            for (CkMoUserItem** p = &dev->users; *p; p = &(*p)->next)
                if (*p == this) {
                    *p = next;
                    break;
                }
            next = nullptr;
        }
    }
    // Writes in flight complete on their own; the periodic recheck covers a missed wakeup.
    IOLockLock(idleLock);
    while (inFlight > 0) {
        AbsoluteTime deadline;
        clock_interval_to_deadline(10, kMillisecondScale, &deadline);
        IOLockSleepDeadline(idleLock, &waiter, deadline, THREAD_UNINT);
    }
    notSignalled = 1;
    IOLockUnlock(idleLock);
}

void CkMoUserItem::ForceStop() {
    forceStopped = 1;
    started = 0;
    if (dev)
        for (CkMoUserItem** p = &dev->users; *p; p = &(*p)->next)
            if (*p == this) {
                *p = next;
                break;
            }
    next = nullptr;
}

// On true the request has been or will be completed and freed here; on false the caller keeps it.
// inFlight counts this client's writes for UserStop, and a path that starts no write gives its
// count back.
bool CkMoUserItem::SendAsync(CkAsyncBufItem* r) {
    if (forceStopped || !dev || !dev->GetLock()) return false;
    CkLockMan item(lock);
    r->owner = this;
    CkLockMan g(dev->GetLock());
    if (!started || stoppedByShutdown) return false;
    ++inFlight;
    if (dev->shut) {
        stoppedByShutdown = 1;
        WriteBack();
        return false;
    }
    // While the side is stopped or restarting, the data are discarded but reported as fully
    // written, so the client sees no failure.
    if (!dev->open || dev->stopRequested || !dev->pipe) {
        WriteBack();
        r->bytesDone = r->length;
        r->Complete(true);
        freeRequest(r);
        return true;
    }
    ++dev->pending;
    IOUSBPipe* p = dev->pipe;
    p->retain();
    g.UnLock();
    IOUSBCompletion c = {dev, &CkMoDev::CompleteEntry, r};
    const IOReturn res = p->Write(r->md, 0, 0, r->length, &c);
    p->release();
    g.Lock();
    if (res != kIOReturnSuccess) {
        --dev->pending;
        dev->error = 1;
        if (dev->open && dev->pending == 0) dev->SignalStop();
        WriteBack();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- the MIDI holder
bool CkMidiIo::Open(CkIfEntry* entry) {
    if (!entry || !entry->interface) return false;
    if (!settingsLock.lock && !settingsLock.Alloc()) return false;
    // The bulk pipes by their position among the interface's pipes.
    IOUSBFindEndpointRequest req;
    IOUSBPipe* p = nullptr;
    int inIndex = -1, outIndex = -1;
    for (int i = 0; i < 8; ++i) {
        req = {kUSBAnyType, kUSBAnyDirn, 0xFFFF, 0xFF};
        p = entry->interface->FindNextPipe(p, &req);
        if (!p) break;
        // Other pipe types still advance i, matching how FindPipe counts: for interrupt, bulk out,
        // bulk in the results are out 1 and in 2.
        if (p->GetType() != kUSBBulk) continue;
        if (p->GetDirection() == kUSBIn && inIndex < 0) inIndex = i;
        if (p->GetDirection() == kUSBOut && outIndex < 0) outIndex = i;
    }
    if (inIndex < 0 || outIndex < 0) return false;
    CkBulkIo* sides[2] = {&in, &out};
    for (CkBulkIo* s : sides) {
        s->iface = entry;
        if (!s->devLock.lock && !s->devLock.Alloc()) return false;
        if (!s->stopLock) s->stopLock = IOLockAlloc();
        if (!s->stopLock) return false;
        s->open = 1;
        s->shut = 0;
        s->stopRequested = 1;
        s->error = 0;
    }
    in.pipeIndex = static_cast<UInt32>(inIndex);
    out.pipeIndex = static_cast<UInt32>(outIndex);
    if (!in.Start() || !out.StartIo()) {
        Close(false);
        return false;
    }
    running = 1;
    return true;
}

// Also cleans up after a failed Open, when running is still 0 but in.open is 1. With freeLocks
// false the locks stay and the next Open reuses them.
void CkMidiIo::Close(bool freeLocks) {
    if (running || in.open) {
        in.Stop();
        {
            CkLockMan g(out.GetLock());
            out.shut = 1;
        }
        out.StopIo(false);
        CkLockMan g(out.GetLock());
        while (out.users) out.users->ForceStop();
        running = 0;
    }
    in.Closed();
    out.Closed();
    if (freeLocks) {
        CkBulkIo* sides[2] = {&in, &out};
        for (CkBulkIo* s : sides) {
            s->devLock.Free();
            if (s->stopLock) IOLockFree(s->stopLock);
            s->stopLock = nullptr;
        }
        settingsLock.Free();
    }
}

// Wakeup acts only on a stopped side, so StopIo must come first.
void CkMidiIo::RestartIn() {
    if (!running || in.shut) return;
    in.StopIo(true);
    in.Wakeup();
}
void CkMidiIo::RestartOut() {
    if (!running || out.shut) return;
    out.StopIo(true);
    out.StartIo();
}
