/*
 * Carries user-space calls to a client object and keeps the device I/O alive for as long as a call
 * or MIDI request uses it. externalMethod picks a table entry by selector, and its static function
 * checks the arguments and, except for s_close and s_CplFuncEntry, runs the handler between Enter
 * and Leave. An asynchronous MIDI request adds its own busy count and a reference on the client,
 * both given back on completion. CloseIo bars new calls, stops MIDI, waits for the count to reach
 * zero and only then returns the device I/O. The MIDI and command handlers need a successful open
 * first.
 */
#include "user_client.h"

#include "audio_engine.h"

#define super IOUserClient
OSDefineMetaClassAndStructors(velmoraco_KXUSB0111Dev_KextUserClient, IOUserClient)

    using KxClient = velmoraco_KXUSB0111Dev_KextUserClient;

namespace {
// The cast gives null for a null target as well as for one of another class, so one test of the
// result covers both.
KxClient* clientOf(OSObject* target) { return OSDynamicCast(KxClient, target); }

// Every dispatcher but close runs its handler inside the busy protocol.
template <typename F>
IOReturn busyCall(KxClient* c, F handler) {
    // A refused Enter adds no count, so Leave must not follow it. Once closing is set, each call
    // made this way ends here.
    if (!c->Enter()) return kIOReturnNotAttached;
    const IOReturn r = handler();
    c->Leave();
    return r;
}

IOReturn s_open(OSObject* t, void*, IOExternalMethodArguments* a) {
    KxClient* c = clientOf(t);
    if (!c || !a || !a->scalarInput) return kIOReturnError;
    return busyCall(c, [&] { return c->open(a->scalarInput[0] != 0); });
}
IOReturn s_close(OSObject* t, void*, IOExternalMethodArguments*) {
    KxClient* c = clientOf(t);
    // Close waits for the calls in progress, so it must not count as one of them.
    return c ? c->close() : kIOReturnError;
}
IOReturn s_MidiStart(OSObject* t, void*, IOExternalMethodArguments* a) {
    KxClient* c = clientOf(t);
    if (!c || !a || !a->scalarInput) return kIOReturnError;
    return busyCall(c, [&] { return c->MidiStart(static_cast<unsigned int>(a->scalarInput[0])); });
}
IOReturn s_MidiStop(OSObject* t, void*, IOExternalMethodArguments*) {
    KxClient* c = clientOf(t);
    if (!c) return kIOReturnError;
    return busyCall(c, [&] { return c->MidiStop(); });
}
IOReturn s_FuncEntry(OSObject* t, void*, IOExternalMethodArguments* a) {
    KxClient* c = clientOf(t);
    if (!c || !a || !a->structureInput || !a->structureOutput) return kIOReturnError;
    return busyCall(c, [&] {
        // The size goes in as the room available and comes back as the bytes copied. FuncEntry
        // sets it before its own checks, so it is written back even when the call fails.
        unsigned int out = a->structureOutputSize;
        const IOReturn r = c->FuncEntry(const_cast<void*>(a->structureInput), a->structureOutput,
                                        a->structureInputSize, &out);
        a->structureOutputSize = out;
        return r;
    });
}
IOReturn s_FinishEv(OSObject* t, void*, IOExternalMethodArguments* a) {
    KxClient* c = clientOf(t);
    if (!c || !a || !a->scalarInput) return kIOReturnError;
    return busyCall(c, [&] { return c->FinishEv(static_cast<unsigned int>(a->scalarInput[0])); });
}
IOReturn s_CplFuncEntry(OSObject* t, void*, IOExternalMethodArguments* a) {
    KxClient* c = clientOf(t);
    if (!c || !a) return kIOReturnError;
    unsigned int out = a->structureOutputSize;
    return c->CplFuncEntry(const_cast<void*>(a->structureInput), a->structureOutput,
                           a->structureInputSize, &out);
}
IOReturn s_SetAsyncPort(OSObject* t, void*, IOExternalMethodArguments* a) {
    KxClient* c = clientOf(t);
    if (!c || !a || !a->asyncReference) return kIOReturnError;
    return busyCall(c, [&] { return c->SetAsyncPort(a->asyncReference); });
}
IOReturn s_MidiInAsync(OSObject* t, void*, IOExternalMethodArguments* a) {
    KxClient* c = clientOf(t);
    if (!c || !a || !a->scalarInput || !a->asyncReference) return kIOReturnError;
    // The 64-bit length is clamped, not cut: 0x100000010 would shrink to 16 and pass the size
    // limit, but becomes 0xFFFFFFFF and is refused. The flag is compared with zero for the same
    // reason, as 0x100000000 would otherwise turn into 0.
    return busyCall(c, [&] {
        return c->MidiInAsync(
            a->asyncReference, a->scalarInput[0],
            static_cast<unsigned int>(a->scalarInput[1] > 0xFFFFFFFFull ? 0xFFFFFFFFu
                                                                        : a->scalarInput[1]),
            static_cast<unsigned int>(a->scalarInput[2] != 0));
    });
}
IOReturn s_MidiOutAsync(OSObject* t, void*, IOExternalMethodArguments* a) {
    KxClient* c = clientOf(t);
    if (!c || !a || !a->scalarInput || !a->asyncReference) return kIOReturnError;
    // The length and flag are narrowed as for input, so no high bits are lost before MidiAsync
    // checks them.
    return busyCall(c, [&] {
        return c->MidiOutAsync(
            a->asyncReference, a->scalarInput[0],
            static_cast<unsigned int>(a->scalarInput[1] > 0xFFFFFFFFull ? 0xFFFFFFFFu
                                                                        : a->scalarInput[1]),
            static_cast<unsigned int>(a->scalarInput[2] != 0));
    });
}
IOReturn s_PrepareEv(OSObject* t, void*, IOExternalMethodArguments* a) {
    KxClient* c = clientOf(t);
    if (!c || !a || !a->scalarInput || !a->asyncReference) return kIOReturnError;
    return busyCall(
        c, [&] { return c->PrepareEv(a->asyncReference, static_cast<int>(a->scalarInput[0])); });
}

// Tells the base class to accept a structure of whatever size, which leaves the length checks to
// the handler.
constexpr uint32_t kVar = kIOUCVariableStructureSize;
}  // namespace

// The position in the table is the selector, so the order is part of the protocol. The columns are
// function, scalars in, structure bytes in, scalars out and structure bytes out. The base class
// refuses a call whose counts differ, which is why the functions can index scalarInput without
// checking its length.
const IOExternalMethodDispatch KxClient::s_Methods[11] = {
    {s_open, 1, 0, 0, 0},
    {s_close, 0, 0, 0, 0},
    {s_MidiStart, 1, 0, 0, 0},
    {s_MidiStop, 0, 0, 0, 0},
    {s_FuncEntry, 0, kVar, 0, kVar},
    {s_FinishEv, 1, 0, 0, 0},
    {s_CplFuncEntry, 0, kVar, 0, kVar},
    {s_SetAsyncPort, 0, 0, 0, 0},
    {s_MidiInAsync, 3, 0, 0, 0},
    {s_MidiOutAsync, 3, 0, 0, 0},
    {s_PrepareEv, 1, 0, 0, 0},
};

IOReturn KxClient::externalMethod(uint32_t selector, IOExternalMethodArguments* arguments,
                                  IOExternalMethodDispatch* dispatch, OSObject* target,
                                  void* reference) {
    // The bound is the table's last index and must move with its size. Higher selectors, or calls
    // that already have a target, reach the base class with their dispatch unchanged.
    if (selector <= 10 && !target) {
        dispatch = const_cast<IOExternalMethodDispatch*>(&s_Methods[selector]);
        target = this;
    }
    return super::externalMethod(selector, arguments, dispatch, target, reference);
}

// ---------------------------------------------------------------- life cycle
bool KxClient::initWithTask(task_t task, void* token, UInt32 type, OSDictionary* properties) {
    if (!task) return false;
    // MidiAsync resolves user addresses in this task. clientClose clears it, and from then on new
    // MIDI requests fail.
    owningTask = task;
    died = 0;
    provider = nullptr;
    devIo = nullptr;
    midiIo = nullptr;
    return super::initWithTask(task, token, type, properties);
}

bool KxClient::start(IOService* p) {
    // Only the audio device class is accepted as provider, since the handlers call its own
    // methods.
    provider = OSDynamicCast(velmoraco_KXUSB0111Dev_AudioDevice, p);
    if (!provider) return false;
    closing = 0;
    busy = 0;
    busyLock = IORecursiveLockAlloc();
    idleLock = IOLockAlloc();
    midiLock = IORecursiveLockAlloc();
    // The chain stops at the first failure, so FreeLocks may meet a set that is only partly
    // allocated.
    if (!busyLock || !idleLock || !midiLock || !inItem.Alloc() || !outItem.Alloc()) {
        FreeLocks();
        return false;
    }
    return super::start(p);
}

void KxClient::free() {
    FreeLocks();
    super::free();
}

void KxClient::FreeLocks() {
    inItem.Free();
    outItem.Free();
    if (busyLock) IORecursiveLockFree(busyLock);
    if (midiLock) IORecursiveLockFree(midiLock);
    if (idleLock) IOLockFree(idleLock);
    // Cleared because FreeLocks runs after a failed start and again from free; a pointer left
    // behind would be freed twice. Enter and CloseIo also take a null busyLock to mean there is
    // nothing to guard.
    busyLock = midiLock = nullptr;
    idleLock = nullptr;
}

void KxClient::stop(IOService* p) {
    CloseIo();
    super::stop(p);
}

IOReturn KxClient::clientClose() {
    owningTask = nullptr;
    // No I/O is closed here: termination leads to didTerminate and stop, and whichever calls
    // CloseIo first does the work.
    terminate(0);
    return kIOReturnSuccess;
}

IOReturn KxClient::clientDied() {
    // Set before the base class begins to close the client, so that requests finishing during the
    // shutdown send no result to the dead task.
    died = 1;
    return super::clientDied();
}

bool KxClient::didTerminate(IOService* p, IOOptionBits options, bool* defer) {
    CloseIo();
    return super::didTerminate(p, options, defer);
}

bool KxClient::Enter() {
    if (!busyLock) return false;
    IORecursiveLockLock(busyLock);
    // Testing closing and raising the count under one lock leaves no gap: either CloseIo sees this
    // call in busy, or the call sees closing and is refused.
    const bool ok = !closing;
    if (ok) ++busy;
    IORecursiveLockUnlock(busyLock);
    return ok;
}

void KxClient::Leave() {
    IORecursiveLockLock(busyLock);
    // The decrement comes first in the condition so that it happens on every call; a wakeup is due
    // only when a close is waiting for the last user.
    const bool idle = --busy == 0 && closing;
    IORecursiveLockUnlock(busyLock);
    if (idle) {
        // busyLock is already released here. CloseIo takes idleLock first and busyLock inside it,
        // so holding busyLock while asking for idleLock could deadlock.
        IOLockLock(idleLock);
        notSignalled = 0;
        IOLockWakeup(idleLock, &waiter, false);
        IOLockUnlock(idleLock);
    }
}

bool KxClient::CloseIo() {
    if (!busyLock) return false;
    IORecursiveLockLock(busyLock);
    // Only the first caller tears down; later ones get false at once. The flag is reset only in
    // start, so a closed client cannot be opened again.
    const bool was = closing;
    closing = 1;
    IORecursiveLockUnlock(busyLock);
    if (was) return false;
    // A client that never opened the provider has no I/O to give back, and this still counts as
    // the first close.
    if (!provider || !provider->isOpen(this)) return true;
    // MIDI stops before the wait because every queued request holds a busy count until it
    // completes.
    IORecursiveLockLock(midiLock);
    if (inItem.started) inItem.UserStop();
    inItem.forceStopped = 0;
    inItem.dev = nullptr;
    if (outItem.started) outItem.UserStop();
    outItem.forceStopped = 0;
    outItem.dev = nullptr;
    outItem.notSignalled = 1;
    // Released before the wait: a MidiStart or MidiStop blocked on this lock holds a busy count,
    // and the wait could not end while it was kept out.
    IORecursiveLockUnlock(midiLock);
    IOLockLock(idleLock);
    for (;;) {
        IORecursiveLockLock(busyLock);
        const SInt32 n = busy;
        IORecursiveLockUnlock(busyLock);
        if (n == 0) break;
        AbsoluteTime deadline;
        // Each sleep lasts about 10 ms at most and the count is read again after it, so the loop
        // ends on busy being zero and not on the wakeup itself.
        clock_interval_to_deadline(10, kMillisecondScale, &deadline);
        IOLockSleepDeadline(idleLock, &waiter, deadline, THREAD_UNINT);
    }
    notSignalled = 1;
    IOLockUnlock(idleLock);
    // Handlers and queued requests work through devIo, so it is returned only after the last has
    // left. The provider is closed last, undoing open in reverse order.
    provider->UserCloseDevIo(devIo);
    devIo = nullptr;
    midiIo = nullptr;
    provider->close(this);
    return true;
}

// ---------------------------------------------------------------- handlers
IOReturn KxClient::open(bool flag) {
    if (!provider) return kIOReturnNotAttached;
    // Opening twice succeeds without a second provider open, and the new flag is then ignored.
    if (devIo) return kIOReturnSuccess;
    if (!provider->open(this, flag ? 1 : 0)) return kIOReturnExclusiveAccess;
    devIo = provider->UserOpenDevIo();
    midiIo = provider->MidiIo();
    if (!devIo) {
        close();
        return kIOReturnError;
    }
    return kIOReturnSuccess;
}

IOReturn KxClient::close() {
    if (!provider) return kIOReturnNotAttached;
    CloseIo();
    return kIOReturnSuccess;
}

IOReturn KxClient::MidiStart(unsigned int bits) {
    if (!provider || !devIo) return kIOReturnNotAttached;
    if (!midiIo) return kIOReturnError;
    if (bits == 0) return kIOReturnError;
    IORecursiveLockLock(midiLock);
    bool ok = true;
    // Bit 0 asks for input and bit 1 for output, so 3 starts both. If either fails, both are
    // stopped: with 3, a failing output also ends the input just started.
    if ((bits & 1) && (!midiIo->running || !inItem.UserStart(&midiIo->in))) ok = false;
    if (ok && (bits & 2) && (!midiIo->running || !outItem.UserStart(&midiIo->out))) ok = false;
    if (!ok) {
        inItem.UserStop();
        outItem.UserStop();
    }
    IORecursiveLockUnlock(midiLock);
    return ok ? kIOReturnSuccess : kIOReturnError;
}

IOReturn KxClient::MidiStop() {
    if (!provider || !devIo) return kIOReturnNotAttached;
    if (!midiIo) return kIOReturnError;
    IORecursiveLockLock(midiLock);
    inItem.UserStop();
    outItem.UserStop();
    IORecursiveLockUnlock(midiLock);
    return kIOReturnSuccess;
}

IOReturn KxClient::FuncEntry(void* input, void* output, unsigned int inSize,
                             unsigned int* outSize) {
    // Neither buffer is read or written past its own size.
    const unsigned int copy = inSize < *outSize ? inSize : *outSize;
    // From here on the work is done in the output buffer, which starts as a copy of the request.
    // memmove allows the two to overlap.
    if (copy && input != output) memmove(output, input, copy);
    *outSize = copy;
    if (!provider || !devIo) return kIOReturnNotAttached;
    // The command and result words take the first 8 bytes, so a shorter block could not carry an
    // answer.
    if (copy < 8) return kIOReturnBadArgument;
    auto* block = static_cast<UInt8*>(output);
    UInt32 command;
    memcpy(&command, block, 4);
    // This check is what lets RunCommand use fixed offsets without looking at the size. Reading
    // the settings needs 8 + 24 + 4 = 36 bytes: header, record and rate.
    if (copy < kxCmdNeeds(command)) return kIOReturnBadArgument;
    const UInt32 result = RunCommand(command, block, copy);
    // The command's own result goes into bytes 4 to 7, while the call returns success whatever
    // that result is.
    memcpy(block + 4, &result, 4);
    return kIOReturnSuccess;
}

UInt32 KxClient::RunCommand(UInt32 command, UInt8* block, UInt32) {
    CkDevIo* io = devIo;
    switch (command) {
    case kCmdIsAlive: return io->usbDevice && !io->usbDevice->isInactive() ? 1 : 0;
    case kCmdGetLocationId: return io->locationID;
    case kCmdGetUserProps: {
        // The settings come from the next configuration but the rate from the current one, so a
        // change not yet in force already shows in the record.
        memcpy(block + 8, &io->wave.next.props, sizeof(CkUserPropsRec));
        const UInt32 rate = io->wave.current.rate;
        memcpy(block + 32, &rate, 4);
        return 0;
    }
    case kCmdSetUserProps: {
        CkUserPropsRec rec;
        memcpy(&rec, block + 8, sizeof(rec));
        // Without an engine the command answers 4 and the record is dropped.
        return io->engine ? io->engine->SetUserProps(rec) : 4;
    }
    case kCmdNop: return 1;
    case kCmdGetConstant: return 0x100000;
    case kCmdGetDevValues: {
        const UInt64 length = io->conf.length;
        memcpy(block + 8, &length, 8);
        memcpy(block + 16, &io->release, 2);
        return 1;
    }
    case kCmdGetMidiAltset: memcpy(block + 8, &io->midi.altRequested, 2); return 0;
    case kCmdSetMidiAltset: {
        CkMidiIo& m = io->midi;
        UInt16 want;
        memcpy(&want, block + 8, 2);
        CkLockMan g(m.settingsLock.lock);
        m.altRequested = want;
        // The result describes the request as it arrived: 0 if the setting is already in force, 1
        // if none was selected and it is adopted at once, otherwise 2. With 0 in force and
        // selected, asking for 1 gives 2, even when the running branch below then puts 1 in force.
        UInt32 result = 2;
        if (want == m.altInForce) {
            result = 0;
        } else if (!m.altSelected) {
            m.altInForce = want;
            result = 1;
        }
        if (m.running) {
            // Both directions stop before the switch, because selecting an alternate setting
            // replaces the interface's pipes.
            m.in.StopIo(true);
            m.in.FreeBuffers();
            m.out.StopIo(true);
            // Cleared first and set again only when the device accepts the switch. After a failure
            // a later request counts the setting as not selected.
            m.altSelected = 0;
            m.altInForce = m.altRequested;
            CkIfEntry* e = io->midiPorts.side[0].entry;
            if (e && e->interface &&
                e->interface->SetAlternateInterface(provider, m.altInForce) == kIOReturnSuccess)
                m.altSelected = 1;
            m.in.Wakeup();
            m.out.StartIo();
        }
        return result;
    }
    default: return 0;
    }
}

IOReturn KxClient::FinishEv(unsigned int) {
    if (!provider || !devIo) return kIOReturnNotAttached;
    return closing ? kIOReturnNotAttached : kIOReturnError;
}
IOReturn KxClient::PrepareEv(unsigned long long*, int) {
    if (!provider || !devIo) return kIOReturnNotAttached;
    return closing ? kIOReturnNotAttached : kIOReturnError;
}
IOReturn KxClient::CplFuncEntry(void*, void*, unsigned int, unsigned int*) {
    return kIOReturnError;
}
IOReturn KxClient::SetAsyncPort(unsigned long long* reference) {
    portWord = reference[0];
    return kIOReturnSuccess;
}

IOReturn KxClient::MidiInAsync(unsigned long long* ref, unsigned long long address,
                               unsigned int length, unsigned int flag) {
    return MidiAsync(ref, address, length, flag, true);
}
IOReturn KxClient::MidiOutAsync(unsigned long long* ref, unsigned long long address,
                                unsigned int length, unsigned int flag) {
    return MidiAsync(ref, address, length, flag, false);
}

IOReturn KxClient::MidiAsync(unsigned long long* ref, unsigned long long address,
                             unsigned int length, unsigned int flag, bool input) {
    if (!provider || !devIo || !midiIo) return kIOReturnNotAttached;
    // The kernel wires what it is asked for: a request stays within what one transfer moves.
    if (length == 0 || length > kKxMaxMidiRequest || flag != 0) return kIOReturnBadArgument;
    auto* item = static_cast<CkAsyncBufItem*>(IOMalloc(sizeof(CkAsyncBufItem)));
    if (!item) return kIOReturnNoMemory;
    memset(item, 0, sizeof(*item));
    // The address belongs to the client's task, not the kernel. Input means the device writes this
    // memory, hence kIODirectionIn.
    IOMemoryDescriptor* md =
        owningTask ? IOMemoryDescriptor::withAddressRange(
                         address, length, input ? kIODirectionIn : kIODirectionOut, owningTask)
                   : nullptr;
    if (!md) {
        IOFree(item, sizeof(*item));
        return kIOReturnError;
    }
    // prepare wires the pages for the transfer; each success must be matched by one complete
    // before the descriptor is released.
    if (md->prepare() != kIOReturnSuccess) {
        md->release();
        IOFree(item, sizeof(*item));
        return kIOReturnError;
    }
    // The reference is copied because the caller's array need not outlast this call, while the
    // result is sent later.
    memcpy(item->reference, ref, sizeof(OSAsyncReference64));
    item->md = md;
    item->length = length;
    item->client = this;
    // Keeps the client alive until Complete releases it, even if user space closes the connection
    // meanwhile.
    retain();
    // The request's own count is taken first: it may complete inside SendAsync.
    IORecursiveLockLock(busyLock);
    // Raised directly and not through Enter: the dispatcher still holds a count, so a close
    // already begun cannot have stopped waiting and will wait for this request too.
    ++busy;
    IORecursiveLockUnlock(busyLock);
    const bool taken = input ? inItem.SendAsync(item) : outItem.SendAsync(item);
    // A refused item never reaches Complete, so its memory, busy count and client reference are
    // all undone here. An accepted one is no longer touched by this method.
    if (!taken) {
        md->complete();
        md->release();
        IOFree(item, sizeof(*item));
        Leave();
        release();
        return kIOReturnError;
    }
    return kIOReturnSuccess;
}

void CkAsyncBufItem::Complete(bool ok) {
    // The wired memory is given back whether or not anyone is left to tell.
    if (md) {
        md->complete();
        md->release();
        md = nullptr;
    }
    // A failed request reports zero bytes, whatever had been moved before it failed.
    io_user_reference_t args[1] = {ok ? bytesDone : 0};
    if (!client->Died())
        IOUserClient::sendAsyncResult64(reference, ok ? kIOReturnSuccess : kIOReturnError, args, 1);
    KxClient* c = client;
    // Leave uses the client's locks, so it must come before release, which may drop the last
    // reference and free the client.
    c->Leave();
    c->release();
}
