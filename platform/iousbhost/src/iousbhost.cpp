// The USB host framework over the simulated unit: the unit's own descriptors with one alternate
// setting per rate, isochronous frames run by the stand-in clock.
#include <IOUSBHost/IOUSBHost.h>
#include <string.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "cf_sim.h"
#include "iokitlib_sim.h"
#include "iousbhost_sim.h"
#include "usb_descriptors.h"

namespace {

std::atomic<long> gLive{0};

struct IsoTransfer {
    UInt8 address;
    NSMutableData* data;
    IOUSBHostIsochronousFrame* frames;
    UInt32 count;
    UInt64 first;
    UInt32 done = 0;
    size_t offset = 0;
    uint64_t completeAt = 0;  // with delayed completions
    IOUSBHostIsochronousCompletionHandler handler;
    dispatch_queue_t queue;
};

struct SimDev;
struct IfaceEntry {
    SimDev* dev;
    UInt8 number;
};

struct SimDev {
    simusb::SimUsbUnit* unit;
    iousbhost::UnitPlug how;
    UInt64 address;
    IOUSBDeviceDescriptor desc{};
    std::vector<UInt8> config;
    uint64_t deviceEntry = 0;
    std::vector<uint64_t> ifaceEntries;
    std::vector<std::unique_ptr<IfaceEntry>> ifaces;
    UInt8 currentConfig = 0;
    UInt8 alt[3] = {0, 0, 0};
    bool removed = false;
    std::vector<std::shared_ptr<IsoTransfer>> iso;
    std::vector<std::pair<uint8_t, uint8_t>> selections;
    std::vector<std::pair<uint64_t, uint64_t>> outSubmissions;
};

struct Bus {
    std::recursive_mutex m;
    std::map<uint64_t, std::shared_ptr<SimDev>> devs;
    uint64_t nextId = 1;
    UInt64 nextAddress = 0x1001;
    int failCreations = 0;
    int failIsoch = 0;
    uint64_t refusedFrame = 0;
    uint64_t isochDelayNs = 0;
    int creations = 0;
    int hook = 0;
    uint64_t lastTick = 0;
};

Bus& bus() {
    static Bus* b = new Bus;
    return *b;
}

void buildDescriptors(SimDev& d) {
    d.desc = IOUSBDeviceDescriptor{18,
                                   kUSBDeviceDesc,
                                   0x0200,
                                   kUSBVendorSpecificClass,
                                   0,
                                   0,
                                   64,
                                   d.how.vendorId,
                                   d.how.productId,
                                   d.how.bcdDevice,
                                   1,
                                   2,
                                   3,
                                   1};
    // The unit's own configuration: one streaming alternate setting per rate.
    simusb::DescriptorLayout layout;
    layout.input = d.how.withInput;
    layout.rates = d.how.rates;
    d.config = simusb::buildConfiguration(layout, d.unit->speed());
}

// Which simulated interface serves a host interface number.
uint8_t simInterface(const SimDev& d, UInt8 ifn) {
    const int audioIfs = d.how.withInput ? 2 : 1;
    if (ifn < audioIfs)
        return ifn == 0 ? simusb::SimUsbUnit::kAudioOut : simusb::SimUsbUnit::kAudioIn;
    return simusb::SimUsbUnit::kMidi;
}

void complete(const std::shared_ptr<IsoTransfer>& t, IOReturn status) {
    struct Done {
        std::shared_ptr<IsoTransfer> t;
        IOReturn status;
    };
    auto* done = new Done{t, status};
    dispatch_async_f(t->queue, done, [](void* p) {
        auto* d = static_cast<Done*>(p);
        d->t->handler(d->status, d->t->frames);
        d->t->data->release();
        delete d;
    });
}

void runFrame(SimDev& d, IsoTransfer& t, UInt64 frame, UInt64 now) {
    IOUSBHostIsochronousFrame& f = t.frames[frame - t.first];
    auto* bytes = static_cast<UInt8*>(t.data->mutableBytes());
    const size_t room = t.data->length() > t.offset ? t.data->length() - t.offset : 0;
    const UInt32 req = f.requestCount < room ? f.requestCount : UInt32(room);
    const int micro = d.unit->highSpeed() ? 8 : 1;
    f.timeStamp = now;
    if (t.address & 0x80) {
        UInt32 got = 0;
        f.status = kIOReturnSuccess;
        for (int k = 0; k < micro; ++k) {
            const int32_t n = d.unit->isoIn(bytes + t.offset + got, req - got);
            if (n < 0) {
                f.status = kIOReturnNotResponding;
                break;
            }
            got += UInt32(n);
        }
        f.completeCount = got;
    } else {
        const UInt32 slots = req / 8;
        UInt32 sent = 0;
        for (int k = 0; k < micro; ++k) {
            const UInt32 part =
                slots * UInt32(k + 1) / UInt32(micro) - slots * UInt32(k) / UInt32(micro);
            d.unit->isoOut(bytes + t.offset + sent, part * 8);
            sent += part * 8;
        }
        f.status = kIOReturnSuccess;
        f.completeCount = sent;
    }
    t.offset += f.requestCount;
    ++t.done;
}

void busStep(uint64_t now);

// The bus advances by whole microframes of the clock, however the clock is stepped.
void onClock(uint64_t now) {
    Bus& b = bus();
    std::lock_guard<std::recursive_mutex> l(b.m);
    if (b.lastTick == 0 || now < b.lastTick) b.lastTick = now;
    while (now - b.lastTick >= 125000) {
        b.lastTick += 125000;
        busStep(b.lastTick);
    }
}

void busStep(uint64_t now) {
    Bus& b = bus();
    std::set<simusb::SimUsbController*> ticked;
    for (auto& kv : b.devs) {
        SimDev& d = *kv.second;
        if (d.removed) continue;
        simusb::SimUsbController* c = d.unit->controller();
        if (ticked.insert(c).second) c->tick();
    }
    for (auto& kv : b.devs) {
        SimDev& d = *kv.second;
        if (d.removed) continue;
        const uint64_t micro = d.unit->controller()->microframe();
        if (micro % 8 != 0) continue;
        const UInt64 frame = micro / 8 - 1;  // the frame that just ended
        for (auto it = d.iso.begin(); it != d.iso.end();) {
            auto& t = *it;
            if (frame >= t->first && frame < t->first + t->count && t->done == frame - t->first)
                runFrame(d, *t, frame, now);
            if (t->done == t->count && t->completeAt == 0) t->completeAt = now + b.isochDelayNs;
            if (t->done == t->count && now >= t->completeAt) {
                complete(t, kIOReturnSuccess);
                it = d.iso.erase(it);
            } else {
                ++it;
            }
        }
    }
}

}  // namespace

// The stand-in's object behind a framework object.
class IOUSBHostStandIn {
public:
    std::shared_ptr<SimDev> dev;
    io_service_t service = 0;
    dispatch_queue_t queue = nullptr;
    bool isInterface = false;
    UInt8 ifn = 0;
    bool destroyed = false;
    // Under the bus lock: the unit as long as this object may use it.
    SimDev* usable() const { return destroyed || !dev || dev->removed ? nullptr : dev.get(); }
};

// ---- NSMutableData ----

NSMutableData::NSMutableData(size_t length)
    : bytes_(new unsigned char[length ? length : 1]()), length_(length) {
    ++gLive;
}
NSMutableData::~NSMutableData() {
    delete[] bytes_;
    --gLive;
}
NSMutableData* NSMutableData::dataWithLength(size_t length) { return new NSMutableData(length); }
NSMutableData* NSMutableData::retain() {
    std::lock_guard<std::recursive_mutex> l(bus().m);
    ++refs_;
    return this;
}
void NSMutableData::release() {
    {
        std::lock_guard<std::recursive_mutex> l(bus().m);
        if (--refs_ > 0) return;
    }
    delete this;
}

// ---- Objects ----

IOUSBHostObject::~IOUSBHostObject() {
    if (impl_->queue) dispatch_release(impl_->queue);
    if (impl_->service) IOObjectRelease(impl_->service);
    delete impl_;
    --gLive;
}

IOUSBHostObject* IOUSBHostObject::retain() {
    std::lock_guard<std::recursive_mutex> l(bus().m);
    ++refs_;
    return this;
}

void IOUSBHostObject::release() {
    {
        std::lock_guard<std::recursive_mutex> l(bus().m);
        if (--refs_ > 0) return;
    }
    delete this;
}

void IOUSBHostObject::destroy() {
    std::lock_guard<std::recursive_mutex> l(bus().m);
    impl_->destroyed = true;
}

io_service_t IOUSBHostObject::ioService() const { return impl_->service; }
dispatch_queue_t IOUSBHostObject::queue() const { return impl_->queue; }

UInt64 IOUSBHostObject::deviceAddress() const {
    std::lock_guard<std::recursive_mutex> l(bus().m);
    return impl_->dev ? impl_->dev->address : 0;
}

const IOUSBDeviceDescriptor* IOUSBHostObject::deviceDescriptor() const {
    std::lock_guard<std::recursive_mutex> l(bus().m);
    return impl_->usable() ? &impl_->dev->desc : nullptr;
}

const IOUSBConfigurationDescriptor* IOUSBHostObject::configurationDescriptorWithIndex(
    UInt8 index, IOReturn* error) const {
    std::lock_guard<std::recursive_mutex> l(bus().m);
    IOReturn e = kIOReturnSuccess;
    const IOUSBConfigurationDescriptor* c = nullptr;
    if (!impl_->usable())
        e = kIOReturnNoDevice;
    else if (index != 0)
        e = kIOReturnBadArgument;
    else
        c = reinterpret_cast<const IOUSBConfigurationDescriptor*>(impl_->dev->config.data());
    if (error) *error = e;
    return c;
}

UInt64 IOUSBHostObject::frameNumberWithTime(UInt64* time) const {
    std::lock_guard<std::recursive_mutex> l(bus().m);
    SimDev* d = impl_->usable();
    if (time) *time = mach_absolute_time();
    return d ? d->unit->frameNumber() : 0;
}

IOReturn IOUSBHostObject::deviceRequest(const IOUSBDeviceRequest& r, NSMutableData* data,
                                        UInt32* bytesTransferred, UInt32) {
    std::lock_guard<std::recursive_mutex> l(bus().m);
    SimDev* d = impl_->usable();
    if (bytesTransferred) *bytesTransferred = 0;
    if (!d) return kIOReturnNoDevice;
    if (r.wLength && (!data || data->length() < r.wLength)) return kIOReturnBadArgument;
    if ((r.bmRequestType & 0x60) != 0x40) return kIOReturnUnsupported;  // vendor requests only
    d->unit->vendorRequest(r.bRequest, r.wValue, r.wIndex);
    if (bytesTransferred) *bytesTransferred = (r.bmRequestType & 0x80) ? 0 : r.wLength;
    return kIOReturnSuccess;
}

NSMutableData* IOUSBHostObject::ioDataWithCapacity(size_t capacity, IOReturn* error) {
    std::lock_guard<std::recursive_mutex> l(bus().m);
    if (!impl_->usable() || capacity == 0) {
        if (error) *error = impl_->usable() ? kIOReturnBadArgument : kIOReturnNoDevice;
        return nullptr;
    }
    if (error) *error = kIOReturnSuccess;
    return NSMutableData::dataWithLength(capacity);
}

static IOUSBHostStandIn* openImpl(io_service_t service, dispatch_queue_t queue, bool iface,
                                  IOReturn* error) {
    std::lock_guard<std::recursive_mutex> l(bus().m);
    void* native = iokitlib::nativeOf(service);
    const uint64_t entry = iokitlib::entryIdOf(service);
    std::shared_ptr<SimDev> dev;
    UInt8 ifn = 0;
    for (auto& kv : bus().devs) {
        SimDev& d = *kv.second;
        if (!iface && d.deviceEntry == entry && native == &d) dev = kv.second;
        for (auto& ie : d.ifaces)
            if (iface && native == ie.get()) {
                dev = kv.second;
                ifn = ie->number;
            }
    }
    if (!dev || dev->removed) {
        if (error) *error = dev ? kIOReturnNoDevice : kIOReturnBadArgument;
        return nullptr;
    }
    if (!iface) {
        ++bus().creations;
        if (bus().failCreations > 0) {
            --bus().failCreations;
            if (error) *error = kIOReturnNotResponding;
            return nullptr;
        }
    }
    auto* impl = new IOUSBHostStandIn;
    impl->dev = dev;
    IOObjectRetain(service);
    impl->service = service;
    impl->queue = queue ? queue : dispatch_queue_create("IOUSBHost", DISPATCH_QUEUE_SERIAL);
    if (queue) dispatch_retain(queue);
    impl->isInterface = iface;
    impl->ifn = ifn;
    if (error) *error = kIOReturnSuccess;
    ++gLive;
    return impl;
}

IOUSBHostDevice* IOUSBHostDevice::create(io_service_t service, UInt32, dispatch_queue_t queue,
                                         IOReturn* error, IOUSBHostInterestHandler) {
    IOUSBHostStandIn* impl = openImpl(service, queue, false, error);
    return impl ? new IOUSBHostDevice(impl) : nullptr;
}

IOReturn IOUSBHostDevice::configureWithValue(UInt8 value, bool) {
    std::lock_guard<std::recursive_mutex> l(bus().m);
    SimDev* d = impl_->usable();
    if (!d) return kIOReturnNoDevice;
    if (value != 0 && value != d->config[5]) return kIOReturnBadArgument;
    d->currentConfig = value;
    return kIOReturnSuccess;
}

const IOUSBConfigurationDescriptor* IOUSBHostDevice::configurationDescriptor() const {
    std::lock_guard<std::recursive_mutex> l(bus().m);
    SimDev* d = impl_->usable();
    if (!d || d->currentConfig == 0) return nullptr;
    return reinterpret_cast<const IOUSBConfigurationDescriptor*>(d->config.data());
}

static void setNumber(CFMutableDictionaryRef d, const char* key, CFTypeRef v) {
    if (!v) return;
    CFStringRef k = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
    CFDictionarySetValue(d, k, v);
    CFRelease(k);
}

CFMutableDictionaryRef IOUSBHostDevice::createMatchingDictionary(CFNumberRef vendorID,
                                                                 CFNumberRef productID,
                                                                 CFArrayRef productIDArray) {
    CFMutableDictionaryRef d = IOServiceMatching("IOUSBHostDevice");
    setNumber(d, kUSBVendorID, vendorID);
    setNumber(d, kUSBProductID, productID);
    setNumber(d, kUSBProductIdsArrayName, productIDArray);
    return d;
}

IOUSBHostInterface* IOUSBHostInterface::create(io_service_t service, UInt32, dispatch_queue_t queue,
                                               IOReturn* error, IOUSBHostInterestHandler) {
    IOUSBHostStandIn* impl = openImpl(service, queue, true, error);
    return impl ? new IOUSBHostInterface(impl) : nullptr;
}

IOReturn IOUSBHostInterface::selectAlternateSetting(UInt8 alt) {
    std::lock_guard<std::recursive_mutex> l(bus().m);
    SimDev* d = impl_->usable();
    if (!d) return kIOReturnNoDevice;
    std::vector<simusb::Endpoint> eps;
    const bool audio = simInterface(*d, impl_->ifn) != simusb::SimUsbUnit::kMidi;
    if (audio ? alt > d->how.rates.size() : alt != 0) return kIOReturnBadArgument;
    d->alt[impl_->ifn < 3 ? impl_->ifn : 2] = alt;
    d->selections.emplace_back(impl_->ifn, alt);
    if (audio && alt > 0 && simInterface(*d, impl_->ifn) == simusb::SimUsbUnit::kAudioIn)
        d->unit->inRate = d->how.rates[alt - 1];
    return kIOReturnSuccess;
}

static const IOUSBInterfaceDescriptor* findInterface(const SimDev& d, UInt8 ifn, UInt8 alt) {
    const std::vector<UInt8>& c = d.config;
    for (size_t p = 9; p + 9 <= c.size(); p += c[p])
        if (c[p + 1] == kUSBInterfaceDesc && c[p + 2] == ifn && c[p + 3] == alt)
            return reinterpret_cast<const IOUSBInterfaceDescriptor*>(&c[p]);
    return nullptr;
}

IOUSBHostPipe* IOUSBHostInterface::copyPipeWithAddress(UInt8 address, IOReturn* error) {
    std::lock_guard<std::recursive_mutex> l(bus().m);
    SimDev* d = impl_->usable();
    IOReturn e = kIOReturnNotFound;
    if (!d) {
        e = kIOReturnNoDevice;
    } else {
        const UInt8 alt = d->alt[impl_->ifn < 3 ? impl_->ifn : 2];
        const auto* ifd = findInterface(*d, impl_->ifn, alt);
        const UInt8* c = d->config.data();
        if (ifd) {
            size_t p = size_t(reinterpret_cast<const UInt8*>(ifd) - c) + 9;
            for (; p + 7 <= d->config.size() && c[p + 1] != kUSBInterfaceDesc; p += c[p])
                if (c[p + 1] == kUSBEndpointDesc && c[p + 2] == address) {
                    if (error) *error = kIOReturnSuccess;
                    impl_->dev->unit->controller();
                    ++gLive;
                    return new IOUSBHostPipe(impl_, address);
                }
        }
    }
    if (error) *error = e;
    return nullptr;
}

const IOUSBInterfaceDescriptor* IOUSBHostInterface::interfaceDescriptor() const {
    std::lock_guard<std::recursive_mutex> l(bus().m);
    SimDev* d = impl_->usable();
    return d ? findInterface(*d, impl_->ifn, d->alt[impl_->ifn < 3 ? impl_->ifn : 2]) : nullptr;
}

const IOUSBConfigurationDescriptor* IOUSBHostInterface::configurationDescriptor() const {
    std::lock_guard<std::recursive_mutex> l(bus().m);
    SimDev* d = impl_->usable();
    return d ? reinterpret_cast<const IOUSBConfigurationDescriptor*>(d->config.data()) : nullptr;
}

CFMutableDictionaryRef IOUSBHostInterface::createMatchingDictionary(
    CFNumberRef vendorID, CFNumberRef productID, CFNumberRef interfaceNumber,
    CFNumberRef configurationValue) {
    CFMutableDictionaryRef d = IOServiceMatching("IOUSBHostInterface");
    setNumber(d, kUSBVendorID, vendorID);
    setNumber(d, kUSBProductID, productID);
    setNumber(d, kUSBHostMatchingPropertyInterfaceNumber, interfaceNumber);
    setNumber(d, kUSBHostMatchingPropertyConfigurationValue, configurationValue);
    return d;
}

// ---- Pipes ----

IOUSBHostPipe::~IOUSBHostPipe() { --gLive; }

IOUSBHostPipe* IOUSBHostPipe::retain() {
    std::lock_guard<std::recursive_mutex> l(bus().m);
    ++refs_;
    return this;
}

void IOUSBHostPipe::release() {
    {
        std::lock_guard<std::recursive_mutex> l(bus().m);
        if (--refs_ > 0) return;
        abort();
    }
    delete this;
}

IOReturn IOUSBHostPipe::sendIORequestWithData(NSMutableData* data, UInt32* bytesTransferred,
                                              UInt32) {
    std::lock_guard<std::recursive_mutex> l(bus().m);
    if (bytesTransferred) *bytesTransferred = 0;
    SimDev* d = impl_->usable();
    if (!d) return kIOReturnNoDevice;
    if (!data) return kIOReturnBadArgument;
    auto* bytes = static_cast<uint8_t*>(data->mutableBytes());
    const uint32_t len = static_cast<uint32_t>(data->length());
    UInt32 n;
    if (address_ & 0x80) {
        n = d->unit->bulkIn(bytes, len);
    } else {
        if (!d->unit->bulkOut(bytes, len)) return kIOReturnNotResponding;
        n = len;
    }
    if (bytesTransferred) *bytesTransferred = n;
    return kIOReturnSuccess;
}

IOReturn IOUSBHostPipe::enqueueIORequestWithData(NSMutableData* data, UInt32 timeout,
                                                 IOUSBHostCompletionHandler handler) {
    if (!handler) return kIOReturnBadArgument;
    UInt32 n = 0;
    const IOReturn st = sendIORequestWithData(data, &n, timeout);
    if (st != kIOReturnSuccess) return st;
    struct Done {
        IOUSBHostCompletionHandler h;
        UInt32 n;
    };
    dispatch_async_f(impl_->queue, new Done{std::move(handler), n}, [](void* p) {
        auto* d = static_cast<Done*>(p);
        d->h(kIOReturnSuccess, d->n);
        delete d;
    });
    return kIOReturnSuccess;
}

IOReturn IOUSBHostPipe::enqueueIORequestWithData(NSMutableData* data,
                                                 IOUSBHostIsochronousFrame* frames, UInt32 count,
                                                 UInt64 firstFrame,
                                                 IOUSBHostIsochronousCompletionHandler handler) {
    std::lock_guard<std::recursive_mutex> l(bus().m);
    SimDev* d = impl_->usable();
    if (!d) return kIOReturnNoDevice;
    if (!data || !frames || count == 0 || !handler) return kIOReturnBadArgument;
    if (d->unit->loseCompletions) return kIOReturnSuccess;
    size_t total = 0;
    for (UInt32 k = 0; k < count; ++k) total += frames[k].requestCount;
    if (total > data->length()) return kIOReturnBadArgument;
    if (bus().failIsoch > 0) {
        --bus().failIsoch;
        bus().refusedFrame = d->unit->frameNumber();
        return kIOReturnNoResources;
    }
    if (!(address_ & 0x80)) d->outSubmissions.emplace_back(d->unit->frameNumber(), firstFrame);
    if (!(address_ & 0x80) && d->unit->recordOut)
        d->unit->outTransfers.push_back(
            simusb::IsoOutTransfer{uint32_t(firstFrame), count, uint32_t(total)});
    auto t = std::make_shared<IsoTransfer>();
    t->address = address_;
    t->data = data->retain();
    t->frames = frames;
    t->count = count;
    t->first = firstFrame;
    t->handler = std::move(handler);
    t->queue = impl_->queue;
    // Frames that are already past are not sent.
    const UInt64 now = d->unit->frameNumber();
    while (t->done < count && t->first + t->done <= now) {
        IOUSBHostIsochronousFrame& f = frames[t->done];
        f.status = kIOReturnIsoTooOld;
        f.completeCount = 0;
        f.timeStamp = mach_absolute_time();
        t->offset += f.requestCount;
        ++t->done;
    }
    if (t->done == count)
        complete(t, kIOReturnSuccess);
    else
        d->iso.push_back(t);
    return kIOReturnSuccess;
}

IOReturn IOUSBHostPipe::abort() {
    std::lock_guard<std::recursive_mutex> l(bus().m);
    if (!impl_->dev) return kIOReturnNotOpen;
    auto& iso = impl_->dev->iso;
    for (auto it = iso.begin(); it != iso.end();) {
        if ((*it)->address == address_ && (*it)->queue == impl_->queue) {
            complete(*it, kIOReturnAborted);
            it = iso.erase(it);
        } else {
            ++it;
        }
    }
    return kIOReturnSuccess;
}

IOReturn IOUSBHostPipe::clearStall() {
    std::lock_guard<std::recursive_mutex> l(bus().m);
    return impl_->usable() ? kIOReturnSuccess : kIOReturnNoDevice;
}

// ---- Test control ----

namespace iousbhost {

uint64_t plug(simusb::SimUsbUnit* unit, const UnitPlug& how) {
    Bus& b = bus();
    auto d = std::make_shared<SimDev>();
    uint64_t id;
    {
        std::lock_guard<std::recursive_mutex> l(b.m);
        if (!b.hook) b.hook = cfsim::addClockHook(onClock);
        d->unit = unit;
        d->how = how;
        d->address = b.nextAddress++;
        unit->removed = false;
        buildDescriptors(*d);
        id = b.nextId++;
        b.devs[id] = d;
    }
    const int64_t vid = how.vendorId, pid = how.productId;
    iokitlib::Entry dev;
    dev.classChain = {"IOUSBHostDevice", "IOUSBDevice", "IOService"};
    dev.properties = {{"idVendor", vid},
                      {"idProduct", pid},
                      {"bcdDevice", int64_t(how.bcdDevice)},
                      {"bDeviceClass", int64_t(kUSBVendorSpecificClass)},
                      // The registry keeps the location as a 32-bit number.
                      {"locationID", int64_t(int32_t(how.locationId))},
                      {"USB Address", int64_t(d->address)},
                      {"USB Product Name", std::string("KZ-03")}};
    dev.native = d.get();
    const int ifs = how.withInput ? 3 : 2;
    std::vector<iokitlib::Entry> ifaces;
    for (int k = 0; k < ifs; ++k) {
        d->ifaces.push_back(std::make_unique<IfaceEntry>(IfaceEntry{d.get(), UInt8(k)}));
        iokitlib::Entry e;
        e.classChain = {"IOUSBHostInterface", "IOUSBInterface", "IOService"};
        e.properties = {{"idVendor", vid},
                        {"idProduct", pid},
                        {"bInterfaceNumber", int64_t(k)},
                        {"bConfigurationValue", int64_t(1)},
                        {"locationID", int64_t(int32_t(how.locationId))}};
        e.native = d->ifaces.back().get();
        ifaces.push_back(std::move(e));
    }
    d->deviceEntry = iokitlib::publish(std::move(dev));
    for (auto& e : ifaces) d->ifaceEntries.push_back(iokitlib::publish(std::move(e)));
    return id;
}

void unplug(uint64_t id) {
    std::shared_ptr<SimDev> d;
    {
        std::lock_guard<std::recursive_mutex> l(bus().m);
        auto it = bus().devs.find(id);
        if (it == bus().devs.end() || it->second->removed) return;
        d = it->second;
        d->removed = true;
        d->unit->removed = true;
        for (auto& t : d->iso) complete(t, kIOReturnAborted);
        d->iso.clear();
    }
    for (uint64_t e : d->ifaceEntries) iokitlib::terminate(e);
    iokitlib::terminate(d->deviceEntry);
}

void failDeviceCreations(int n) {
    std::lock_guard<std::recursive_mutex> l(bus().m);
    bus().failCreations = n;
}

void failIsochSubmissions(int n) {
    std::lock_guard<std::recursive_mutex> l(bus().m);
    bus().failIsoch = n;
}

uint64_t refusedIsochFrame() {
    std::lock_guard<std::recursive_mutex> l(bus().m);
    return bus().refusedFrame;
}

void delayIsochCompletions(uint32_t ms) {
    std::lock_guard<std::recursive_mutex> l(bus().m);
    bus().isochDelayNs = uint64_t(ms) * 1000000;
}

std::vector<std::pair<uint64_t, uint64_t>> outSubmissions(uint64_t id) {
    std::lock_guard<std::recursive_mutex> l(bus().m);
    auto it = bus().devs.find(id);
    return it == bus().devs.end() ? std::vector<std::pair<uint64_t, uint64_t>>{}
                                  : it->second->outSubmissions;
}

int deviceCreations() {
    std::lock_guard<std::recursive_mutex> l(bus().m);
    return bus().creations;
}

std::vector<std::pair<uint8_t, uint8_t>> altSelections(uint64_t id) {
    std::lock_guard<std::recursive_mutex> l(bus().m);
    auto it = bus().devs.find(id);
    return it == bus().devs.end() ? std::vector<std::pair<uint8_t, uint8_t>>{}
                                  : it->second->selections;
}

long liveObjects() { return gLive.load(); }

}  // namespace iousbhost
