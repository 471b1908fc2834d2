/*
 * Keeps isochronous transfers queued in both directions and derives the engine's sample position
 * from the bus frame counter. Init sizes and allocates the rings, StartNoLock primes the pipes and
 * queues the first real transfers for a common start frame, and RunStep polls up to that frame,
 * then keeps the queues filled through AltRun. Completions mark their entry, copy input and wake
 * the start, while Reap takes entries off the queue later. A failed or late transfer leads to
 * kWaveRestart, which RunStep does not leave by itself. Start, stop and steps rely on the caller
 * holding waveLock.
 */
#include "ck_wave.h"

#include <libkern/OSAtomic.h>

namespace {
// Out of range in either direction means the last level, so -1 gives kxLevels - 1 and not 0. The
// result can index the level tables directly.
UInt32 clampLevel(SInt32 level) {
    return level < 0 || level >= kxLevels ? kxLevels - 1 : static_cast<UInt32>(level);
}
SInt32 clampTo(SInt32 v, SInt32 lo, SInt32 hi) { return v < lo ? lo : v > hi ? hi : v; }
// Compares field by field, so padding bytes in the records cannot make equal settings look
// different. The rate counts as part of the settings.
bool sameProps(const CkLatency& a, const CkLatency& b) {
    return a.rate == b.rate && a.props.flag == b.props.flag &&
           a.props.bufferLevel == b.props.bufferLevel && a.props.marginIn == b.props.marginIn &&
           a.props.adjustIn == b.props.adjustIn && a.props.reserved0 == b.props.reserved0 &&
           a.props.reserved1 == b.props.reserved1;
}
}  // namespace

// ---------------------------------------------------------------- rings
void CkIsocRingRaw::Free() {
    // Walks the whole array and not just count entries, so buffers are found whatever count says.
    // No transfer may be in flight here, as the pipe would still be using the buffer; Close stops
    // the rings first.
    for (UInt32 i = 0; i < kCkRingEntries; ++i) {
        CkIsocPack& p = entries[i];
        if (p.buffer) p.buffer->release();
        p = CkIsocPack{};
        p.index = i;
        p.frameNumber = -1;
    }
    count = 0;
    busyHead = busyCount = 0;
}

void CkIsocRing::Free() {
    if (lock) IOSimpleLockFree(lock);
    lock = nullptr;
    CkIsocRingRaw::Free();
}

// Places the byte position at a sample frame, then shifts it by delta and silences the bytes
// passed over. With 80 bytes of buffer and 8 per frame, frames 12 gives 96 % 80 = 16. A delta of 2
// then clears bytes 16 to 31 and ends at 32, while -3 steps back 24 bytes to 72 and clears 72 to
// 79 and 0 to 15.
void CkWaveStream::SetCur(UInt32 frames, SInt32 delta) {
    if (!buffer || !size) return;
    cur = (frames * bytesPerFrame) % size;
    if (delta > 0) {
        UInt32 n = static_cast<UInt32>(delta) * bytesPerFrame;
        if (n > size) n = size;
        for (UInt32 i = 0; i < n; ++i) buffer[(cur + i) % size] = 0;
        cur = (cur + n) % size;
    } else if (delta < 0) {
        UInt32 n = static_cast<UInt32>(-delta) * bytesPerFrame;
        if (n > size) n = size;
        // Adding size first keeps the unsigned subtraction from going below zero; n was limited to
        // size above.
        cur = (cur + size - n) % size;
        for (UInt32 i = 0; i < n; ++i) buffer[(cur + i) % size] = 0;
    }
}

bool CkWaveRing::AllocBuffers(UInt32 transfers) {
    // Drops buffers and lock of an earlier call, so a repeated allocation does not leak. After a
    // failure the part already allocated stays in place until the next Free.
    Free();
    lock = IOSimpleLockAlloc();
    if (!lock) return false;
    const UInt32 bytes = maxPacketBytes * framesPerTransfer;
    for (UInt32 i = 0; i < transfers && i < kCkRingEntries; ++i) {
        entries[i].buffer = IOBufferMemoryDescriptor::withOptions(
            kIODirectionOutIn | kIOMemoryKernelUserShared, bytes, 4096);
        if (!entries[i].buffer) return false;
        entries[i].ring = this;
        // Grows with each buffer obtained, because the queue takes its indices modulo count and
        // must never reach an entry without a buffer.
        count = i + 1;
    }
    return true;
}

void CkWaveRing::Reset() {
    if (!lock) return;
    IOSimpleLockLock(lock);
    // A completion that arrives after this carries the old generation in its pack, and OnComplete
    // then ignores its result instead of marking a reused entry as done.
    ++generation;
    busyHead = busyCount = 0;
    for (UInt32 i = 0; i < count; ++i) {
        entries[i].queued = entries[i].done = entries[i].failed = 0;
        entries[i].frameNumber = -1;
    }
    sawCompletion = 0;
    IOSimpleLockUnlock(lock);
    packetCarry = 0;
}

void CkWaveRing::Abort() {
    if (pipe) pipe->Abort();
    // Aborted transfers come back on the completion thread; nothing is reused before that.
    for (int i = 0; i < 2000 && inFlight > 0; ++i) IODelay(100);
}

bool CkWaveRing::QueueOne(UInt64 frame) {
    if (!pipe || !lock) return false;
    IOSimpleLockLock(lock);
    if (busyCount >= count) {
        IOSimpleLockUnlock(lock);
        return false;
    }
    // The free entry behind the last queued one. It is reserved under the lock and filled outside
    // it, so the copying in Fill does not run with the spin lock held.
    CkIsocPack* pack = &entries[(busyHead + busyCount) % count];
    ++busyCount;
    pack->queued = 1;
    pack->done = pack->failed = 0;
    pack->frameNumber = static_cast<SInt64>(frame);
    pack->generation = generation;
    IOSimpleLockUnlock(lock);

    for (UInt32 j = 0; j < framesPerTransfer; ++j) {
        UInt32 bytes = maxPacketBytes;
        if (!isIn) {
            UInt32 f = io->wholePerUnit;
            // Spreads a rate that does not divide evenly over the packets. At 44100 Hz and high
            // speed wholePerUnit is 5 and remainder 4100 of 8000: the first packet gets 5 frames
            // with carry 4100, the second reaches 8200, gets 6 frames and keeps 200. Input
            // requests the full packet size instead, since the device decides how much it sends.
            packetCarry += io->remainder;
            if (packetCarry >= io->divisor) {
                packetCarry -= io->divisor;
                ++f;
            }
            bytes = f * stream.bytesPerFrame;
            if (bytes > maxPacketBytes) bytes = maxPacketBytes;
        }
        pack->frames[j].frReqCount = static_cast<UInt16>(bytes);
        pack->frames[j].frActCount = 0;
        pack->frames[j].frStatus = kIOReturnSuccess;
    }
    Fill(pack);
    // Counted before the submission, because the completion may run before Read or Write returns
    // and decrements the same counter.
    OSIncrementAtomic(&inFlight);
    IOUSBIsocCompletion c = {this, &CkWaveRing::CompleteEntry, pack};
    const IOReturn r = isIn ? pipe->Read(pack->buffer, frame, framesPerTransfer, pack->frames, &c)
                            : pipe->Write(pack->buffer, frame, framesPerTransfer, pack->frames, &c);
    if (r != kIOReturnSuccess) {
        OSDecrementAtomic(&inFlight);
        IOSimpleLockLock(lock);
        // Undoes the reservation made above. The entry is the last one in the queue, so shortening
        // the count is enough to remove it.
        --busyCount;
        pack->queued = 0;
        IOSimpleLockUnlock(lock);
        return false;
    }
    nextFrame = frame + 1;
    return true;
}

void CkWaveRing::CompleteEntry(void* target, void* parameter, IOReturn status,
                               IOUSBIsocFrame* frames) {
    static_cast<CkWaveRing*>(target)->OnComplete(static_cast<CkIsocPack*>(parameter), status,
                                                 frames);
}

void CkWaveRing::OnComplete(CkIsocPack* pack, IOReturn status, IOUSBIsocFrame*) {
    IOSimpleLockLock(lock);
    // Entries from before a Reset, or no longer queued, must not touch the new run: they set no
    // flags, deliver no input and wake nobody.
    const bool stale = pack->generation != generation || !pack->queued;
    if (!stale) {
        pack->done = 1;
        // An underrun counts as success: a packet shorter than requested is normal for input, and
        // OnWiComplete goes by the actual length.
        pack->failed = status != kIOReturnSuccess && status != kIOReturnUnderrun;
    }
    const bool first = !stale && !sawCompletion;
    if (!stale) sawCompletion = 1;
    IOSimpleLockUnlock(lock);
    // Input from the priming transfers is dropped, because the stream position is set back to 0
    // before the real transfers are queued.
    if (!stale && isIn && !pack->failed && io->state >= kWavePolling)
        io->OnWiComplete(status, pack);
    // The first completion of either ring is enough to show that data moves, and it releases the
    // wait in StartNoLock.
    if (first && io->state == kWavePriming) {
        io->state = kWavePrimed;
        io->sync.Signal(0);
    }
    // Comes last on purpose: Abort takes 0 as the sign that no completion still uses the pack, its
    // buffer or the ring.
    OSDecrementAtomic(&inFlight);
}

bool CkWaveRing::Reap() {
    bool ok = true;
    IOSimpleLockLock(lock);
    // Stops at the first unfinished entry, even if later ones are done, so the queue stays in
    // frame order. A failed entry is removed like the others and only changes the answer.
    while (busyCount && entries[busyHead].done) {
        CkIsocPack& p = entries[busyHead];
        if (p.failed) ok = false;
        p.queued = p.done = 0;
        busyHead = (busyHead + 1) % count;
        --busyCount;
    }
    IOSimpleLockUnlock(lock);
    return ok;
}

bool CkWiRing::PreSend(UInt64 frame) {
    for (UInt32 k = 0; k < prePackets; ++k)
        if (!QueueOne(frame + k)) return false;
    return true;
}
void CkWiRing::Consume(CkIsocPack* pack) { io->OnWiComplete(kIOReturnSuccess, pack); }
int CkWiRing::PollWi(IOUSBDevice* device) { return PollStart(device); }

bool CkWoRing::PreSend(UInt64 frame) {
    for (UInt32 k = 0; k < prePackets; ++k)
        if (!QueueOne(frame + k)) return false;
    return true;
}
namespace {
// Copies between a transfer and the sample buffer's ring at its position, wrapping once.
void ringRead(CkWaveStream& s, UInt8* to, UInt32 n) {
    // Needs cur below size. With size 80, cur 72 and n 16, the first pass copies 8 bytes and sets
    // cur to 0, the second copies the other 8 from the start.
    while (n) {
        const UInt32 part = n < s.size - s.cur ? n : s.size - s.cur;
        memcpy(to, s.buffer + s.cur, part);
        to += part;
        n -= part;
        s.cur = s.cur + part >= s.size ? 0 : s.cur + part;
    }
}
void ringWrite(CkWaveStream& s, const UInt8* from, UInt32 n) {
    while (n) {
        const UInt32 part = n < s.size - s.cur ? n : s.size - s.cur;
        memcpy(s.buffer + s.cur, from, part);
        from += part;
        n -= part;
        s.cur = s.cur + part >= s.size ? 0 : s.cur + part;
    }
}
}  // namespace

void CkWoRing::Fill(CkIsocPack* pack) {
    auto* out = static_cast<UInt8*>(pack->buffer->getBytesNoCopy());
    UInt32 at = 0;
    for (UInt32 j = 0; j < framesPerTransfer; ++j) {
        const UInt32 n = pack->frames[j].frReqCount;
        if (stream.buffer && stream.size) ringRead(stream, out + at, n);
        // Packets lie back to back in the transfer buffer, each starting where the requested
        // length of the previous one ends.
        at += n;
    }
}
int CkWoRing::PollWo(IOUSBDevice* device) { return PollStart(device); }

int CkWaveRing::PollStart(IOUSBDevice* device) {
    if (!pipe || !device) return 4;
    IOSimpleLockLock(lock);
    // An empty queue or a failed head means the transfers meant for the start frame will not play,
    // so waiting for that frame has no point.
    const bool lost = busyCount == 0 || entries[busyHead].failed;
    IOSimpleLockUnlock(lock);
    if (lost) return 5;
    const UInt64 frame = device->GetBus()->GetFrameNumber();
    if (frame >= io->targetFrame) return 1;
    // A start frame that is still far off is left to the next tick rather than spun for.
    if (io->targetFrame - frame > kCkPollSpinFrames) return 2;
    IODelay(io->highSpeed ? 125 : 250);
    return 0;
}

bool CkWaveRing::CompletionPending() {
    if (!present || !lock) return false;
    IOSimpleLockLock(lock);
    bool pending = false;
    // Looks at the whole queue, unlike Reap, which sees only finished entries at its front.
    for (UInt32 k = 0; k < busyCount && !pending; ++k)
        pending = entries[(busyHead + k) % count].done != 0;
    IOSimpleLockUnlock(lock);
    return pending;
}

// ---------------------------------------------------------------- wave I/O
void CkWaveIo::OnWiComplete(IOReturn, CkIsocPack* pack) {
    CkWaveStream& s = wi.stream;
    if (!s.buffer) return;
    const auto* in = static_cast<const UInt8*>(pack->buffer->getBytesNoCopy());
    UInt32 at = 0;
    for (UInt32 j = 0; j < wi.framesPerTransfer; ++j) {
        // Cuts the received length to whole sample frames: 45 bytes with 8 per frame store 40. A
        // partial frame would shift the channels of everything written after it.
        UInt32 n = pack->frames[j].frActCount - pack->frames[j].frActCount % s.bytesPerFrame;
        if (n > pack->frames[j].frReqCount) n = pack->frames[j].frReqCount;
        ringWrite(s, in + at, n);
        // Advances by the requested length, since a short packet leaves a gap before the next one
        // in the buffer.
        at += pack->frames[j].frReqCount;
    }
}

bool CkWaveIo::Init(IOAudioEngine* e, IOService* c, IOUSBDevice* d, CkUsbPorts* p, UInt8 hs,
                    UInt32 r) {
    engine = e;
    client = c;
    device = d;
    ports = p;
    highSpeed = hs;
    rate = r;
    // The sample buffer holds 220 ms: 9702 frames at 44100 Hz, or 77616 bytes.
    ringFrames = rate * 220 / 1000;
    unitsPerFrame = hs ? 8 : 1;
    // Sample frames per packet, rounded to nearest: 44100 Hz gives 48100 / 8000 = 6 at high speed
    // and 44 at full speed.
    const UInt32 t = hs ? (rate + 4000) / 8000 : (rate + 500) / 1000;
    CkWaveRing* rings[2] = {&wi, &wo};
    for (CkWaveRing* ring : rings) {
        ring->io = this;
        ring->nominalPacketBytes = 8 * t;
        ring->ringBytes = ringFrames * 8;
        // Used only when no packet size was set beforehand, and leaves headroom over the nominal
        // size. For t = 6 at high speed (750 + 50) / 100 = 8 frames give 64 bytes; for t = 44 at
        // full speed 5280 / 100 = 52 frames give 416.
        const UInt32 formula = hs ? (t * 125 + 50) / 100 * 8 : t * 120 / 100 * 8;
        if (!ring->maxPacketBytes) ring->maxPacketBytes = formula;
        ring->framesPerTransfer = unitsPerFrame * kxMsecPacket[0];
        if (ring->framesPerTransfer > kCkMaxFramesPerTransfer)
            ring->framesPerTransfer = kCkMaxFramesPerTransfer;
        ring->prePackets = kxNumPrePackets[0];
        ring->stream.bytesPerFrame = 8;
        ring->stream.size = ring->ringBytes;
    }
    waveLock = IOLockAlloc();
    positionLock = IOSimpleLockAlloc();
    waveSimpleLock = IOSimpleLockAlloc();
    // A failure here or below returns with part of the resources allocated; Close tests each
    // pointer and frees what exists.
    if (!waveLock || !positionLock || !waveSimpleLock || !sync.Alloc()) return false;
    for (CkWaveRing* ring : rings) {
        if (!ring->present) continue;
        if (!ring->AllocBuffers(2 * ring->prePackets)) return false;
        ring->stream.buffer = static_cast<UInt8*>(IOMallocAligned(ring->ringBytes, 4096));
        if (!ring->stream.buffer) return false;
        memset(ring->stream.buffer, 0, ring->ringBytes);
    }
    current.props = CkUserPropsRec{0, {0, 0, 0}, kxDefaultLevel, kxDefaultMargin, 0, 0, 0};
    current.rate = rate;
    next = current;
    return true;
}

namespace {
bool selectStreaming(CkWaveRing& ring, IOService* client) {
    CkIfEntry* e = ring.interface;
    if (!e || !e->interface || !e->opened) return false;
    if (e->interface->SetAlternateInterface(client, 1) != kIOReturnSuccess) return false;
    IOUSBFindEndpointRequest req = {kUSBIsoc, static_cast<UInt8>(ring.isIn ? kUSBIn : kUSBOut), 0,
                                    0};
    IOUSBPipe* p = e->interface->FindNextPipe(nullptr, &req, true);
    if (!p) return false;
    // The interface entry owns the pipe reference and ring.pipe merely borrows it. The old pipe is
    // released on each new selection, so repeated starts do not pile up references.
    if (e->pipes[0]) e->pipes[0]->release();
    e->pipes[0] = p;
    ring.pipe = p;
    return true;
}
}  // namespace

bool CkWaveIo::StartNoLock() {
    if (!device) return false;
    clock_get_uptime(&stamps[0]);
    stamps[1] = stamps[0];
    starting = 1;
    stopRequest = 0;
    const UInt32 level = clampLevel(next.props.bufferLevel);
    divisor = highSpeed ? 8000 : 1000;
    wholePerUnit = rate / divisor;
    remainder = rate % divisor;
    CkWaveRing* rings[2] = {&wi, &wo};
    for (CkWaveRing* ring : rings) {
        ring->prePackets = kxNumPrePackets[level];
        // The rings were allocated for level 0, so a level that wants more is held to half the
        // entries. The other half leaves room for transfers not yet reaped.
        if (2 * ring->prePackets > ring->count && ring->present) ring->prePackets = ring->count / 2;
    }
    for (int attempt = 0; attempt < 10; ++attempt) {
        bool ok = true;
        for (CkWaveRing* ring : rings) {
            ring->Reset();
            if (ring->present && ok) ok = selectStreaming(*ring, client);
        }
        if (ok) {
            // State and signal flag are prepared before anything is sent. A completion that came
            // first would otherwise find the wrong state, or its signal would be erased.
            state = kWavePriming;
            sync.signalled = 0;
            const UInt64 f0 = device->GetBus()->GetFrameNumber() + 2;
            for (CkWaveRing* ring : rings)
                if (ring->present && ok) ok = ring->PrePreSend(f0);
            if (ok) sync.WaitSignal(50);
        }
        if (ok && (state == kWavePrimed || state == kWaveRunning)) {
            // Both directions get the same start frame, a little ahead of the bus, so that there
            // is time to queue all pre-packets before it.
            const UInt64 target = device->GetBus()->GetFrameNumber() + 3;
            for (CkWaveRing* ring : rings) {
                // The priming transfers only showed that the pipes work.
                if (ring->present && ring->lock) ring->Reap();
                ring->stream.cur = 0;
                ring->packetCarry = 0;
                if (ring->present && ok) ok = ring->PreSend(target);
            }
            if (ok) {
                IOSimpleLockLock(positionLock);
                targetFrame = clockFrame = target;
                position = 0;
                carry = 0;
                IOSimpleLockUnlock(positionLock);
                // Assumes a late start until RunStep has seen a poll before the start frame.
                late = 1;
                starting = 0;
                state = kWavePolling;
                return true;
            }
        }
        // Also reached when the wait timed out with the state still at kWavePriming. The pipes are
        // torn down completely, so that the next attempt selects the interfaces afresh.
        if (state >= kWavePriming && state <= kWaveRestart) state = kWaveFailed;
        for (CkWaveRing* ring : rings) {
            ring->Abort();
            ring->Reset();
            ring->pipe = nullptr;
        }
        ports->StopIsoc(client);
        if (state == kWaveFailed) state = kWaveStopped;
    }
    starting = 0;
    // Settings the start could not run with are discarded in favour of the last applied ones.
    next = current;
    ports->StopIsoc(client);
    StopNoLock();
    return false;
}

void CkWaveIo::StopNoLock() {
    stopRequest = 1;
    CkWaveRing* rings[2] = {&wi, &wo};
    for (CkWaveRing* ring : rings) {
        if (!ring->present) continue;
        // Abort has to come before Reset, which marks the entries as free while the pipe might
        // still be writing to them.
        ring->Abort();
        ring->Reset();
        ring->pipe = nullptr;
    }
    if (ports && device) ports->StopIsoc(client);
    state = kWaveStopped;
    stopRequest = 0;
}

void CkWaveIo::Close() {
    if (waveLock) {
        // StopNoLock needs the lock held, and the lock must be released again before it is freed
        // below.
        IOLockLock(waveLock);
        if (device) StopNoLock();
        IOLockUnlock(waveLock);
    }
    CkWaveRing* rings[2] = {&wi, &wo};
    for (CkWaveRing* ring : rings) {
        ring->Free();
        if (ring->stream.buffer) IOFreeAligned(ring->stream.buffer, ring->ringBytes);
        ring->stream.buffer = nullptr;
        ring->pipe = nullptr;
    }
    if (waveLock) IOLockFree(waveLock);
    if (positionLock) IOSimpleLockFree(positionLock);
    if (waveSimpleLock) IOSimpleLockFree(waveSimpleLock);
    waveLock = positionLock = waveSimpleLock = nullptr;
    sync.Free();
    device = nullptr;
    engine = nullptr;
}

void CkWaveIo::ToAltRun() {
    state = kWaveRunning;
    // A start that was noticed too late adds 5 ms to the output offset computed by
    // SetEngineValues. Counting up from 0 this ends at 50, since the step is taken only up to 49.
    if (late && extraMargin <= 49) extraMargin += 5;
    late = 0;
}

void CkWaveIo::AltRun() {
    if (!device) return;
    const UInt64 frame = device->GetBus()->GetFrameNumber();
    if (frame > clockFrame) {
        const UInt64 units = (frame - clockFrame) * unitsPerFrame;
        bool wrapped = false;
        IOSimpleLockLock(positionLock);
        clockFrame = frame;
        // The fraction is carried in whole units, so the position does not drift. At 44100 Hz and
        // high speed one bus frame is 8 units: 5 * 8 = 40 frames, plus 4100 * 8 = 32800, which is
        // 4 more with 800 carried, so 44.
        const UInt64 total = carry + UInt64{remainder} * units;
        UInt64 pos = position + UInt64{wholePerUnit} * units + total / divisor;
        carry = static_cast<UInt32>(total % divisor);
        while (ringFrames && pos >= ringFrames) {
            pos -= ringFrames;
            wrapped = true;
            stamps[0] = stamps[1];
            clock_get_uptime(&stamps[1]);
        }
        position = static_cast<UInt32>(pos);
        IOSimpleLockUnlock(positionLock);
        // Called after the spin lock is released, so the engine's own work does not run under it.
        if (wrapped && engine) engine->takeTimeStamp(true, &stamps[1]);
    }
    CkWaveRing* rings[2] = {&wi, &wo};
    for (CkWaveRing* ring : rings) {
        if (!ring->present || !ring->pipe) continue;
        // Must precede the refill, because reaping frees the entries that QueueOne takes.
        if (!ring->Reap()) state = kWaveRestart;
        IOSimpleLockLock(ring->lock);
        // The oldest transfer is overdue by more than the ring's length in frames: with count 16
        // and head frame 1000 this holds from frame 1017 on.
        const bool behind =
            ring->busyCount && ring->entries[ring->busyHead].frameNumber + SInt64{ring->count} <
                                   static_cast<SInt64>(frame);
        IOSimpleLockUnlock(ring->lock);
        if (behind) state = kWaveRestart;
        while (ring->busyCount < ring->prePackets) {
            // A transfer for a frame that has already begun cannot be sent in time, so falling
            // behind asks for a restart rather than leaving a hole.
            if (ring->nextFrame <= frame || !ring->QueueOne(ring->nextFrame)) {
                state = kWaveRestart;
                break;
            }
        }
    }
}

int CkWaveIo::RunStep() {
    if (state == kWaveRunning || state == kWaveRestart) {
        AltRun();
        return 0;
    }
    if (state != kWavePolling) return 0;
    CkWaveRing* lead = Leading();
    int r = 0;
    for (;;) {
        if (stopRequest) return r;
        const UInt64 frame = device->GetBus()->GetFrameNumber();
        if (frame >= targetFrame) break;
        // What came back early is taken by the running steps; until then the start waits.
        if (wi.CompletionPending() || wo.CompletionPending()) return r;
        r = lead == &wi ? wi.PollWi(device) : wo.PollWo(device);
        if (r == 0) {
            // The poll ran close before the start frame, so the start is on time and ToAltRun adds
            // no margin.
            late = 0;
            continue;
        }
        if (r == 2) return r;
        if (r == 4 || r == 5) {
            state = kWaveRestart;
            return r;
        }
        break;
    }
    ToAltRun();
    AltRun();
    return r;
}

UInt32 CkWaveIo::CurrentSampleFrame() {
    if (!positionLock) return 0;
    IOSimpleLockLock(positionLock);
    const UInt32 p = position;
    IOSimpleLockUnlock(positionLock);
    return p;
}

UInt32 CkWaveIo::SetUserProps(const CkUserPropsRec& in, bool engineRunning) {
    CkLatency want = {in, rate};
    // The tables are indexed by level: what the pane sends out of range is brought back.
    want.props.bufferLevel = static_cast<SInt32>(clampLevel(in.bufferLevel));
    want.props.marginIn = clampTo(in.marginIn, 0, 98);
    want.props.adjustIn = clampTo(in.adjustIn, -999, 999);
    // Both must match. If the current level is 2 and 4 is pending, asking for 2 again has to
    // replace the pending value, although it equals the current one.
    if (sameProps(want, next) && sameProps(want, current)) return 0;
    next = want;
    if (engineRunning) return 2;
    current = want;
    return 1;
}

bool CkWaveIo::ApplyPending() {
    if (sameProps(current, next)) return false;
    current = next;
    return true;
}

void CkWaveIo::SetEngineValues(IOAudioEngine* e) {
    if (!e) return;
    const UInt32 level = clampLevel(current.props.bufferLevel);
    UInt32 hdIn = 0, hdOut = 0;
    for (const CkHardDelayRow& row : kxSampleHd)
        if (row.rate == rate) {
            hdIn = row.inSamples;
            hdOut = row.outSamples;
        }
    const UInt64 engineOfs = UInt64{kxUsecEngineOfs[level]} * rate / 1000000;
    // The output lead in ms is the queued transfers plus 2 plus the learned margin. With 8 packets
    // of 1 ms and a margin of 5 that is 15 ms, or 720 frames at 48000 Hz.
    const UInt64 ahead = UInt64{kxNumPrePackets[level] * kxMsecPacket[level] + 2 +
                                static_cast<UInt32>(extraMargin)} *
                         rate / 1000;
    UInt64 out = ahead + engineOfs + hdOut;
    // Signed, because a negative adjustIn can take the sum below zero; it is then raised to 1. The
    // upper cap keeps both offsets inside the sample buffer.
    SInt64 in =
        static_cast<SInt64>(UInt64{3 + static_cast<UInt32>(current.props.marginIn)} * rate / 1000 +
                            engineOfs + hdIn) +
        current.props.adjustIn;
    const UInt64 cap = ringFrames > 1 ? ringFrames - 1 : 1;
    if (out > cap) out = cap;
    if (in < 1) in = 1;
    if (static_cast<UInt64>(in) > cap) in = static_cast<SInt64>(cap);
    e->setSampleOffset(static_cast<UInt32>(out));
    e->setOutputSampleLatency(static_cast<UInt32>(out));
    e->setInputSampleOffset(static_cast<UInt32>(in));
    e->setInputSampleLatency(static_cast<UInt32>(in));
}
