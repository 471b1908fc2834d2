/*
 * Holds the units of one I/O Kit class and pushes the user's settings into their kernel extension.
 * Opening the manager registers two notifications and drains their iterators, so units already
 * present go through the same handlers as later ones. A published service gets a user-client
 * connection and is compared by location id with the units held; then all held units are given the
 * stored settings. A terminated one is dropped, which closes its connection. Notifications arrive
 * on the run loop of the thread that opened the manager, so that thread must keep running it.
 */
#include "prefpane_kext.h"

#include <mach/mach_time.h>
#include <string.h>

namespace {
// The timebase gives nanoseconds per tick as numer/denom, so the conversion uses the inverse: at
// 125/3, 300000000 * 3 / 125 is 7200000 ticks. The calling thread blocks meanwhile.
void pause300ms() {
    mach_timebase_info_data_t tb;
    mach_timebase_info(&tb);
    const uint64_t ns = 300000000ull;
    mach_wait_until(mach_absolute_time() + ns * tb.denom / tb.numer);
}
}  // namespace

// ---------------------------------------------------------------- one unit
CIO_KXUSB011EPP::~CIO_KXUSB011EPP() {
    Close();
    Stop();
}

// If Start fails it holds no reference any more, so service_ is cleared here and the destructor
// cannot release it again. If only Open fails, the handles stay set and the destructor gives them
// back.
bool CIO_KXUSB011EPP::Init(io_service_t service, const char* className) {
    if (!service || !IOObjectConformsTo(service, className)) return false;
    service_ = service;
    if (!Start()) {
        service_ = IO_OBJECT_NULL;
        return false;
    }
    return Open(1);
}

bool CIO_KXUSB011EPP::Start() {
    // The scan releases its own reference after Published, so this object takes one for itself.
    if (IOObjectRetain(service_) != KERN_SUCCESS) return false;
    if (IOServiceOpen(service_, mach_task_self(), 0, &connection_) != KERN_SUCCESS) {
        IOObjectRelease(service_);
        connection_ = IO_OBJECT_NULL;
        return false;
    }
    return true;
}

bool CIO_KXUSB011EPP::Open(uint64_t flag) {
    if (opened_) return true;
    if (!connection_) return false;
    opened_ = IOConnectCallScalarMethod(connection_, 0, &flag, 1, nullptr, nullptr) == KERN_SUCCESS;
    return opened_;
}

// Sends the block and overwrites it with the answer. Blocks over 64 bytes are refused; an answer
// shorter than the block leaves the rest as it was sent.
bool CIO_KXUSB011EPP::Funcs(void* block, size_t size) {
    if (!connection_) return false;
    uint8_t reply[64];
    if (size > sizeof(reply)) return false;
    size_t outSize = size;
    if (IOConnectCallStructMethod(connection_, 4, block, size, reply, &outSize) != kIOReturnSuccess)
        return false;
    memcpy(block, reply, outSize < size ? outSize : size);
    return true;
}

bool CIO_KXUSB011EPP::IsAlive() {
    uint32_t block[2] = {kPpCmdIsAlive, 0};
    return Funcs(block, sizeof(block)) && block[1] != 0;
}

bool CIO_KXUSB011EPP::LocationId(uint32_t* location) {
    uint32_t block[2] = {kPpCmdGetLocationId, 0};
    if (!Funcs(block, sizeof(block))) return false;
    *location = block[1];
    return true;
}

void CIO_KXUSB011EPP::Close() {
    if (connection_ && opened_)
        IOConnectCallScalarMethod(connection_, 1, nullptr, 0, nullptr, nullptr);
    opened_ = false;
}

void CIO_KXUSB011EPP::Stop() {
    if (connection_) IOServiceClose(connection_);
    connection_ = IO_OBJECT_NULL;
    if (service_) IOObjectRelease(service_);
    service_ = IO_OBJECT_NULL;
}

// ---------------------------------------------------------------- notifications
CPnpBase_KXUSB011EPP::~CPnpBase_KXUSB011EPP() {
    if (publish_) IOObjectRelease(publish_);
    if (terminate_) IOObjectRelease(terminate_);
    if (port_) IONotificationPortDestroy(port_);
}

bool CPnpBase_KXUSB011EPP::Open(const char* className) {
    port_ = IONotificationPortCreate(kIOMasterPortDefault);
    if (!port_) return false;
    CFRunLoopAddSource(CFRunLoopGetCurrent(), IONotificationPortGetRunLoopSource(port_),
                       kCFRunLoopDefaultMode);
    if (IOServiceAddMatchingNotification(port_, kIOFirstMatchNotification,
                                         IOServiceMatching(className), &NotifyPublish, this,
                                         &publish_) != KERN_SUCCESS)
        return false;
    if (IOServiceAddMatchingNotification(port_, kIOTerminatedNotification,
                                         IOServiceMatching(className), &NotifyTerminate, this,
                                         &terminate_) != KERN_SUCCESS)
        return false;
    // What is there already is handled now, without the pause of a notification.
    scanning_ = true;
    // A notification fires again only after its iterator has been emptied, so these scans also arm
    // both.
    ScanServices(publish_, true);
    ScanServices(terminate_, false);
    scanning_ = false;
    return true;
}

void CPnpBase_KXUSB011EPP::ScanServices(io_iterator_t it, bool published) {
    while (io_service_t s = IOIteratorNext(it)) {
        if (!scanning_) pause300ms();
        if (published)
            Published(s);
        else
            Terminated(s);
        IOObjectRelease(s);
    }
}

void CPnpBase_KXUSB011EPP::IterPublish(io_iterator_t it) { ScanServices(it, true); }
void CPnpBase_KXUSB011EPP::IterTerminate(io_iterator_t it) { ScanServices(it, false); }
void CPnpBase_KXUSB011EPP::NotifyPublish(void* refcon, io_iterator_t it) {
    static_cast<CPnpBase_KXUSB011EPP*>(refcon)->IterPublish(it);
}
void CPnpBase_KXUSB011EPP::NotifyTerminate(void* refcon, io_iterator_t it) {
    static_cast<CPnpBase_KXUSB011EPP*>(refcon)->IterTerminate(it);
}

// ---------------------------------------------------------------- units
CPnpManager_KXUSB011EPP::~CPnpManager_KXUSB011EPP() {
    for (auto* u : units_) delete u;
}

// Takes ownership only when it answers true; on false the caller deletes the item. A held unit
// that does not answer also refuses the newcomer, since the locations cannot be compared.
bool CPnpManager_KXUSB011EPP::UseDev(CUSBDeviceItem_KXUSB011EPP* item) {
    uint32_t location = 0;
    if (!item->io.LocationId(&location)) return false;
    for (auto* u : units_) {
        uint32_t known = 0;
        if (!u->io.LocationId(&known) || known == location) return false;
    }
    units_.push_back(item);
    return true;
}

void CPnpManager_KXUSB011EPP::Published(io_service_t service) {
    auto* item = new CUSBDeviceItem_KXUSB011EPP;
    if (!item->io.Init(service, KX_PP_DEVICE_CLASS) || !UseDev(item)) {
        delete item;
        return;
    }
    CUIDispParameters p;
    p.Init();
    // Without a preference object or a successful read the unit keeps its own settings. Otherwise
    // the push goes to all held units, not just the new one.
    if (preference_ && preference_->GetPreferenceWithSafe(&p, "velmoraco_" KX_PP_DRIVER ".pref"))
        SetParameterToKext(p);
}

void CPnpManager_KXUSB011EPP::Terminated(io_service_t service) {
    for (auto it = units_.begin(); it != units_.end();) {
        // A unit that no longer answers is dropped along with the one named, even if its own
        // notification is still to come.
        if (IOObjectIsEqualTo((*it)->io.Service(), service) || !(*it)->io.IsAlive()) {
            delete *it;
            it = units_.erase(it);
        } else {
            ++it;
        }
    }
}

// Reads each unit's block first and sends it back with the three settings replaced, so the other
// fields keep what the unit reported. A failing unit makes the result false, but the rest are
// still served.
bool CPnpManager_KXUSB011EPP::SetParameterToKext(const CUIDispParameters& p) {
    if (units_.empty()) return false;
    bool ok = true;
    for (auto* u : units_) {
        CKextIoCmd b = {};
        b.command = kPpCmdGetUserProps;
        b.bufferLevel = 4;
        b.recordMargin = 2;
        b.sampleRate = 44100;
        bool unit = u->io.Funcs(&b, sizeof(b));
        if (unit) {
            b.command = kPpCmdSetUserProps;
            b.result = 0;
            // A level outside 0-8 becomes 8 on either side, so 12 and -1 both give 8, while margin
            // and timing go to the nearer bound.
            b.bufferLevel = p.bufferLevel > 8 || p.bufferLevel < 0 ? 8 : p.bufferLevel;
            // What the kernel is given stays in the ranges the panel allows.
            b.recordMargin = p.recordMargin < 0 ? 0 : p.recordMargin > 98 ? 98 : p.recordMargin;
            b.recordTiming = p.recordTiming < -999  ? -999
                             : p.recordTiming > 999 ? 999
                                                    : p.recordTiming;
            // The call itself can succeed while the unit refuses the values through result.
            unit = u->io.Funcs(&b, sizeof(b)) && b.result != 2 && b.result != 4;
        }
        ok = ok && unit;
    }
    return ok;
}
