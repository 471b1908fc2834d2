/*
 * Finds matching USB units, reports their arrival and removal, and passes system sleep and wake to
 * a listener. Init arms I/O Kit notifications on a run loop; new services come in through
 * OnPublish and those already attached through ScanServices. Both paths meet in Walk, which hangs
 * a removal notification on a service before offering it to the listener; removal comes back
 * through OnInterest. The power side needs SetListener before Start, and Stop clears the listener.
 * Callbacks carry raw object pointers, so these objects must live until Free or Stop.
 */
#include "cu_pnp.h"

#include <IOUSBHost/IOUSBHost.h>

// Returns 0 when the property is absent, is not a number or does not fit 32 bits.
// CuUsbConfDesc::Set rejects 0, so a unit without a location does not open.
extern "C" UInt32 GetLocationIDFromIOReg(io_service_t service) {
    CFTypeRef p = IORegistryEntryCreateCFProperty(service, CFSTR(kUSBDevicePropertyLocationID),
                                                  kCFAllocatorDefault, 0);
    if (!p) return 0;
    UInt32 location = 0;
    // Read as 64 bits so that the range can be checked before narrowing: -1 becomes 0xFFFFFFFF,
    // while 0x100000000 is refused.
    SInt64 v = 0;
    // The registry holds a 32-bit pattern; either sign of it is the same location.
    if (CFGetTypeID(p) == CFNumberGetTypeID() &&
        CFNumberGetValue(static_cast<CFNumberRef>(p), kCFNumberSInt64Type, &v) &&
        v >= SInt64(INT32_MIN) && v <= SInt64(UINT32_MAX))
        location = UInt32(v);
    CFRelease(p);
    return location;
}

bool CuPnpMgr::Init(CFRunLoopRef loop, CFMutableDictionaryRef matching) {
    mRunLoop = loop;
    if (!matching) return false;
    // Takes its own reference, so the caller still releases the one it created.
    mMatching = static_cast<CFMutableDictionaryRef>(const_cast<void*>(CFRetain(matching)));
    if (IOMasterPort(MACH_PORT_NULL, &mMasterPort) != KERN_SUCCESS) return false;
    mPort = IONotificationPortCreate(mMasterPort);
    if (!mPort) return false;
    mPortSource = IONotificationPortGetRunLoopSource(mPort);
    if (!mPortSource) return false;
    // The port owns the source it returns; this reference is the one Free gives back.
    CFRetain(mPortSource);
    CFRunLoopAddSource(mRunLoop, mPortSource, kCFRunLoopDefaultMode);
    CFRetain(mMatching);  // the notification consumes one reference
    // The returned iterator already lists the units attached now, and the notification is not
    // armed until it has been walked to its end.
    if (IOServiceAddMatchingNotification(mPort, kIOPublishNotification, mMatching, OnPublish, this,
                                         &mPublishIter) != KERN_SUCCESS)
        return false;
    // Tells ScanServices to drain that first iterator instead of making a new lookup.
    mInitialPending = true;
    return true;
}

// The first call after Init reports the units that were present then and arms the notification.
// Later calls look up all matching services afresh, so a unit already reported can be offered
// again.
void CuPnpMgr::ScanServices() {
    if (mInitialPending) {
        mInitialPending = false;
        Walk(mPublishIter);
        return;
    }
    if (!mMatching) return;
    io_iterator_t it = IO_OBJECT_NULL;
    // The lookup consumes one reference to the dictionary; without this one a second scan would
    // use a released object.
    CFRetain(mMatching);
    if (IOServiceGetMatchingServices(mMasterPort, mMatching, &it) != KERN_SUCCESS) return;
    Walk(it);
    IOObjectRelease(it);
}

// Can run on a half-finished Init and more than once, since each handle is tested before release
// and cleared afterwards. The source leaves the run loop before the port behind it is destroyed.
void CuPnpMgr::Free() {
    if (mPortSource) {
        CFRunLoopRemoveSource(mRunLoop, mPortSource, kCFRunLoopDefaultMode);
        CFRelease(mPortSource);
    }
    if (mMatching) CFRelease(mMatching);
    if (mPublishIter) IOObjectRelease(mPublishIter);
    if (mPort) IONotificationPortDestroy(mPort);
    if (mMasterPort) mach_port_deallocate(mach_task_self(), mMasterPort);
    mPortSource = nullptr;
    mMatching = nullptr;
    mPublishIter = IO_OBJECT_NULL;
    mPort = nullptr;
    mMasterPort = MACH_PORT_NULL;
    mRunLoop = nullptr;
    mInitialPending = false;
}

void CuPnpMgr::OnPublish(void* refcon, io_iterator_t iterator) {
    static_cast<CuPnpMgr*>(refcon)->Walk(iterator);
}

void CuPnpMgr::Walk(io_iterator_t iterator) {
    // IOIteratorNext hands over a reference to the service, which is released at the end of the
    // pass whether or not the unit was taken.
    while (io_service_t service = IOIteratorNext(iterator)) {
        io_object_t note = IO_OBJECT_NULL;
        if (IOServiceAddInterestNotification(mPort, service, kIOGeneralInterest, OnInterest, this,
                                             &note) == KERN_SUCCESS) {
            // A true answer passes ownership of the notification to the taker. If the unit is
            // refused, releasing it here ends the interest in its removal.
            if (!Published(service, note)) IOObjectRelease(note);
        }
        IOObjectRelease(service);
    }
}

void CuPnpMgr::OnInterest(void* refcon, io_service_t service, natural_t type, void*) {
    // General interest delivers other message types too; only termination is passed on.
    if (service == 0 || service == 0xFFFFFFFF || type != kIOMessageServiceIsTerminated) return;
    static_cast<CuPnpMgr*>(refcon)->Terminated(service);
}

bool CuEvPnpMgr::Init(CFRunLoopRef loop, CuEvPnpTo* listener) {
    // Set before the base Init and the scan, because the scan calls Published before this method
    // returns.
    mListener = listener;
    SInt32 vid = kKxVendorId, pid = kKxProductId;
    CFNumberRef v = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &vid);
    CFNumberRef p = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &pid);
    const void* pids[1] = {p};
    CFArrayRef a = CFArrayCreate(kCFAllocatorDefault, pids, 1, &kCFTypeArrayCallBacks);
    // The product is matched through the one-element array, so the single product argument stays
    // null.
    CFMutableDictionaryRef m = IOUSBHostDevice::createMatchingDictionary(v, nullptr, a);
    CFRelease(v);
    CFRelease(p);
    CFRelease(a);
    const bool ok = CuPnpMgr::Init(loop, m);
    CFRelease(m);
    // Units already plugged in are reported to the listener inside this call.
    if (ok) ScanServices();
    return ok;
}

bool CuEvPnpMgr::Published(UInt32 service, UInt32 note) {
    if (!mListener) return false;
    // Keeps the service alive for the length of the call. A listener that wants it longer takes
    // its own reference, as CuUsbDev::Open does.
    IOObjectRetain(service);
    const bool taken = mListener->PnpPublished(service, note);
    IOObjectRelease(service);
    return taken;
}

void CuEvPnpMgr::Terminated(UInt32 service) {
    if (!mListener) return;
    IOObjectRetain(service);
    mListener->PnpTerminated(service);
    IOObjectRelease(service);
}

// ---- Sleep and wake ----

bool CPMNotifier::Start(CFRunLoopRef loop) {
    // Stop clears the listener, so SetListener is needed again before each new Start.
    if (!mListener) return false;
    if (mStarted) return true;
    mRootPort = IORegisterForSystemPower(this, &mPort, OnPower, &mNotifier);
    if (mRootPort != IO_OBJECT_NULL && loop) {
        mRunLoop = loop;
        mSource = IONotificationPortGetRunLoopSource(mPort);
        // Common modes, so that power messages also arrive while the loop runs in another of its
        // common modes.
        CFRunLoopAddSource(loop, mSource, kCFRunLoopCommonModes);
        mStarted = true;
        return true;
    }
    // Also undoes a registration that succeeded when no run loop was given.
    Stop();
    return false;
}

// The source comes off the loop first, then the registration, the port and the root connection go
// in turn. Each handle is tested, so a repeated call or one after a failed Start is harmless.
void CPMNotifier::Stop() {
    mStarted = false;
    if (mSource && mRunLoop) CFRunLoopRemoveSource(mRunLoop, mSource, kCFRunLoopCommonModes);
    mSource = nullptr;
    mRunLoop = nullptr;
    if (mNotifier) IODeregisterForSystemPower(&mNotifier);
    mNotifier = IO_OBJECT_NULL;
    if (mPort) IONotificationPortDestroy(mPort);
    mPort = nullptr;
    if (mRootPort) IOServiceClose(mRootPort);
    mRootPort = IO_OBJECT_NULL;
    mListener = nullptr;
    mAwake = true;
}

void CPMNotifier::OnPower(void* refcon, io_service_t, natural_t type, void* arg) {
    auto* self = static_cast<CPMNotifier*>(refcon);
    switch (type) {
    case kIOMessageCanSystemSleep:
    case kIOMessageSystemWillSleep:
        // Both messages can come before one sleep; the flag lets the listener hear of it once.
        if (self->mAwake) {
            self->mAwake = false;
            if (self->mListener) self->mListener->OnSuspend();
        }
        // Sent after OnSuspend has returned, so the device is stopped before the system may go on.
        // It is needed even when the listener was already told, since the system waits for an
        // answer to each of these messages.
        IOAllowPowerChange(self->mRootPort, reinterpret_cast<intptr_t>(arg));
        break;
    case kIOMessageSystemHasPoweredOn:
        if (!self->mAwake) {
            self->mAwake = true;
            if (self->mListener) self->mListener->OnResume();
        }
        break;
    default: break;
    }
}
