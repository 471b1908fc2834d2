/*
 * Reads stream parameters out of a raw USB configuration descriptor, and opens and closes the
 * interfaces a device uses. Descriptor walks step by each descriptor's own length byte. The port
 * set works on a shared interface table, whose opened flag and pipe references decide what still
 * has to be released. The rest wraps IOKit locks and a timer; a CkWaitSyncA turn runs Wait,
 * WaitSignal, Reset, with Signal supplying the result in between.
 */
#include "ck_usb.h"

#include <IOKit/IOWorkLoop.h>

namespace {
// The next descriptor, or null when the walk cannot go on: a length below 2 would never
// advance, and one past the end is not read.
const UInt8* nextDesc(const UInt8* p, const UInt8* end) {
    if (p[0] < 2 || p[0] > end - p) return nullptr;
    return p + p[0];
}
bool isInterface(const UInt8* p, const UInt8* end, UInt8 number, UInt8 alt) {
    return end - p >= 9 && p[0] >= 9 && p[1] == kUSBInterfaceDesc && p[2] == number && p[3] == alt;
}
const UInt8* findInterface(const CkUsbConfDesc& conf, UInt8 number, UInt8 alt) {
    const UInt8* end = conf.desc + conf.length;
    for (const UInt8* p = conf.desc; p && end - p >= 9; p = nextDesc(p, end))
        if (isInterface(p, end, number, alt)) return p;
    return nullptr;
}
}  // namespace

// Finds the given alternate setting, then walks on from it twice: once for the format, once for
// its first endpoint. Either walk fails on reaching a different interface or setting, so values
// never come from a neighbour. valid is set only when both are found.
bool CkDscLeastInfo::GetIFInfo(const CkUsbConfDesc& conf, UInt8 number, UInt8 alt, IFInfo* info) {
    info->valid = 0;
    if (!conf.desc) return false;
    const UInt8* end = conf.desc + conf.length;
    const UInt8* start = findInterface(conf, number, alt);
    if (!start) return false;
    bool format = false;
    for (const UInt8* p = nextDesc(start, end); p && end - p >= 11; p = nextDesc(p, end)) {
        if (p[1] == kUSBInterfaceDesc && p[0] >= 9) {
            if (isInterface(p, end, number, alt)) continue;
            return false;
        }
        // A length of 11 is a format descriptor with room for just one sample rate.
        if (p[1] == kUSBClassSpecificDescriptor && p[2] == 2 && p[0] == 11) {
            info->bFormatType = p[3];
            info->bNrChannels = p[4];
            info->bBitResolution = p[6];
            info->bSamFreqType = p[7];
            // Three bytes, low one first: 0x80, 0xBB, 0x00 give 48000.
            info->sampleRate = p[8] | (p[9] << 8) | (p[10] << 16);
            format = true;
            break;
        }
    }
    if (!format) return false;
    for (const UInt8* p = nextDesc(start, end); p && end - p >= 9; p = nextDesc(p, end)) {
        if (p[1] == kUSBInterfaceDesc && p[0] >= 9) {
            if (isInterface(p, end, number, alt)) continue;
            return false;
        }
        if (p[1] == kUSBEndpointDesc && p[0] >= 7) {
            info->isIn = (p[2] & 0x80) ? 1 : 0;
            if ((p[3] & 3) == kUSBIsoc) info->isIsoc = 1;
            info->wMaxPacketSize = static_cast<UInt16>(p[4] | (p[5] << 8));
            info->valid = 1;
            return true;
        }
    }
    return false;
}

void CkUsbDevDev::Close() {
    if (lock) IOLockFree(lock);
    lock = nullptr;
    if (conf.desc) IOFree(conf.desc, conf.length + 1);
    conf = {nullptr, 0};
    if (device && client) device->close(client);
    device = nullptr;
}

// Side 0 is output and side 1 input. Kind 2 puts both on one interface: number 2 if both infos are
// valid with opposite directions, else 1. Otherwise output is interface 0 and input interface 1;
// kind 4 uses both, 3 output, 5 input, and a side whose info is not valid is left out without
// failing.
bool CkUsbPorts::Open(IOService* client, CkIfEntry* table, const IFInfo& out, const IFInfo& in,
                      int kind) {
    for (Side& s : side) s = Side{};
    auto use = [&](int i, UInt32 number) {
        side[i].used = 1;
        side[i].number = number;
        side[i].entry = number < kCkMaxInterfaces ? &table[number] : nullptr;
    };
    if (kind == 2) {
        const bool both = out.valid && in.valid && out.isIn != in.isIn;
        use(0, both ? 2 : 1);
        use(1, both ? 2 : 1);
    } else if (kind == 4) {
        if (out.valid) use(0, 0);
        if (in.valid) use(1, 1);
    } else if (kind == 3) {
        if (out.valid) use(0, 0);
    } else if (kind == 5) {
        if (in.valid) use(1, 1);
    } else {
        return false;
    }
    for (Side& s : side) {
        if (!s.used) continue;
        if (!s.entry || !s.entry->interface) {
            Close(client);
            return false;
        }
        // With kind 2 both sides share an entry; the second finds it open and must not open it
        // again.
        if (s.entry->opened) continue;
        if (!s.entry->interface->open(client)) {
            Close(client);
            return false;
        }
        s.entry->opened = 1;
    }
    return true;
}

void CkUsbPorts::Close(IOService* client) {
    for (Side& s : side) {
        if (!s.used || !s.entry || !s.entry->opened) continue;
        // Pipe references go before the interface is closed. Clearing opened makes a second side
        // on the same entry skip it.
        for (IOUSBPipe*& p : s.entry->pipes)
            if (p) {
                p->release();
                p = nullptr;
            }
        s.entry->interface->close(client);
        s.entry->opened = 0;
    }
}

void CkUsbPorts::StopIsoc(IOService* client) {
    for (Side& s : side) {
        if (!s.used || !s.entry || !s.entry->opened) continue;
        bool held = false;
        for (IOUSBPipe*& p : s.entry->pipes)
            if (p) {
                held = true;
                p->release();
                p = nullptr;
            }
        // Setting 0 is selected only if pipes were held, so a shared entry is switched once; the
        // interface stays open.
        if (held) s.entry->interface->SetAlternateInterface(client, 0);
    }
}

bool CkLock::Alloc() {
    Free();
    lock = IOLockAlloc();
    return lock != nullptr;
}
void CkLock::Free() {
    if (lock) IOLockFree(lock);
    lock = nullptr;
}

bool CkWaitSyncA::Alloc() {
    Free();
    lock = IOLockAlloc();
    busy = signalled = 0;
    return lock != nullptr;
}
void CkWaitSyncA::Free() {
    if (lock) IOLockFree(lock);
    lock = nullptr;
}
// Claims the object for one request, sleeping until the previous holder calls Reset. The old
// result and signal are cleared before the turn starts.
bool CkWaitSyncA::Wait() {
    if (!lock) return false;
    IOLockLock(lock);
    while (busy) IOLockSleep(lock, &waiter, THREAD_UNINT);
    busy = 1;
    waiter = nullptr;
    result = 0;
    signalled = 0;
    IOLockUnlock(lock);
    return true;
}
bool CkWaitSyncA::WaitSignal(UInt32 timeoutMs) {
    if (!lock) return false;
    AbsoluteTime deadline;
    clock_interval_to_deadline(timeoutMs, kMillisecondScale, &deadline);
    IOLockLock(lock);
    // The deadline is fixed before the loop, so early wakeups do not lengthen the wait. A signal
    // sent before this call is still seen, as signalled stays set.
    while (!signalled)
        if (IOLockSleepDeadline(lock, &signalled, deadline, THREAD_UNINT) == THREAD_TIMED_OUT)
            break;
    const bool ok = signalled != 0;
    IOLockUnlock(lock);
    return ok;
}
void CkWaitSyncA::Signal(UInt32 r) {
    if (!lock) return;
    IOLockLock(lock);
    result = r;
    signalled = 1;
    IOLockWakeup(lock, &signalled, false);
    IOLockUnlock(lock);
}
void CkWaitSyncA::Reset() {
    if (!lock) return;
    IOLockLock(lock);
    busy = 0;
    signalled = 0;
    IOLockWakeup(lock, &waiter, false);
    IOLockUnlock(lock);
}

bool CkEvTimerDev::Alloc() {
    if (lock) IOLockFree(lock);
    lock = IOLockAlloc();
    return lock != nullptr;
}
bool CkEvTimerDev::Arm(UInt32 ms) {
    if (!lock) return false;
    IOLockLock(lock);
    running = 1;
    const bool ok = source && source->setTimeoutMS(ms) == kIOReturnSuccess;
    IOLockUnlock(lock);
    return ok;
}
void CkEvTimerDev::Cancel() {
    if (!lock) return;
    IOLockLock(lock);
    running = 0;
    if (source) source->cancelTimeout();
    IOLockUnlock(lock);
}
// The source is cancelled and detached under the lock, but removed from its work loop only
// afterwards, so this lock is not held while the work loop is entered.
void CkEvTimerDev::Free() {
    IOTimerEventSource* s = nullptr;
    if (lock) {
        IOLockLock(lock);
        running = 0;
        if (source) source->cancelTimeout();
        s = source;
        source = nullptr;
        IOLockUnlock(lock);
        IOLockFree(lock);
    }
    if (s) {
        if (IOWorkLoop* w = s->getWorkLoop()) w->removeEventSource(s);
        s->release();
    }
    lock = nullptr;
    owner = nullptr;
    running = 0;
}
