// User clients and the user-space side of their connections; driver personalities, plugging
// and unplugging units, and matching.
#include <IOKit/IOUserClient.h>
#include <IOKit/usb/IOUSBDevice.h>

#include <iokit_sim.h>
#include <usb_descriptors.h>
#include <usb_unit.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <map>
#include <mutex>
#include <regex>
#include <sstream>

#include <iokitlib_registry.h>

#include "sim_core.h"
#include "usb_bus.h"

// Connects simulated drivers with their callers: plugging a unit creates a device nub, matching
// starts drivers on it, and callers open user clients on those drivers. iokitSimPlug puts the unit
// on the bus and runs match, which tries the registered personalities and publishes the services
// that start. Calls pass through an IokitSimConnection to the client's externalMethod, and
// asynchronous answers come back through sendAsyncResult64 by a numeric id. User space takes the
// same path through BridgeConnection, which the registry entry's open function creates. Unplugging
// takes the unit off the bus first, and then terminates the nub.
OSDefineMetaClassAndStructors(IOUserClient, IOService)

    bool IOUserClient::initWithTask(task_t, void*, UInt32, OSDictionary* properties) {
    return IOService::init(properties);
}
bool IOUserClient::initWithTask(task_t task, void* token, UInt32 type) {
    return initWithTask(task, token, type, nullptr);
}

IOReturn IOUserClient::externalMethod(uint32_t, IOExternalMethodArguments* args,
                                      IOExternalMethodDispatch* dispatch, OSObject* target,
                                      void* reference) {
    if (!args) return kIOReturnBadArgument;
    // Without a dispatch entry this stand-in knows no older method tables.
    if (!dispatch || !dispatch->function) return kIOReturnUnsupported;
    // kIOUCVariableStructureSize in the dispatch entry accepts whatever count the caller passes;
    // other values must match exactly. An entry that wants 2 scalars refuses a call with 1 before
    // the driver's function sees it.
    auto mismatch = [](uint32_t want, uint32_t have) {
        return want != kIOUCVariableStructureSize && want != have;
    };
    if (mismatch(dispatch->checkScalarInputCount, args->scalarInputCount) ||
        mismatch(dispatch->checkStructureInputSize, args->structureInputSize) ||
        mismatch(dispatch->checkScalarOutputCount, args->scalarOutputCount) ||
        mismatch(dispatch->checkStructureOutputSize, args->structureOutputSize))
        return kIOReturnBadArgument;
    // With no explicit target, the function gets the user client itself.
    return dispatch->function(target ? target : this, reference, args);
}
IOReturn IOUserClient::clientClose() { return kIOReturnUnsupported; }
// A caller that dies takes the same route as one that closes, so a subclass that overrides
// clientClose gets its cleanup in both cases.
IOReturn IOUserClient::clientDied() { return clientClose(); }

namespace {
std::mutex& asyncMutex() {
    static auto* m = new std::mutex;
    return *m;
}
// Callbacks waiting for an answer, keyed by the id that travels in the async reference. asyncMutex
// guards this map and gNextAsync.
std::map<uint64_t, IokitSimAsync>& asyncCalls() {
    static auto* m = new std::map<uint64_t, IokitSimAsync>;
    return *m;
}
// Starts at 1 because iokitSimCallMethod uses id 0 for a call without a callback.
uint64_t gNextAsync = 1;
}  // namespace

// Delivers the answer to one asynchronous call. The entry is removed on delivery, so a second send
// with the same reference gets kIOReturnNotReady.
IOReturn IOUserClient::sendAsyncResult64(OSAsyncReference64 reference, IOReturn result,
                                         io_user_reference_t args[], UInt32 numArgs) {
    if (!reference || numArgs > kIOUserClientScalarMax) return kIOReturnBadArgument;
    IokitSimAsync call;
    {
        std::lock_guard<std::mutex> g(asyncMutex());
        auto it = asyncCalls().find(reference[kIOAsyncCalloutFuncIndex]);
        if (it == asyncCalls().end()) return kIOReturnNotReady;
        // Moved out under the lock but called after it is released: the callback may start another
        // asynchronous call, which takes the same mutex.
        call = std::move(it->second);
        asyncCalls().erase(it);
    }
    if (call) call(result, args, numArgs);
    return kIOReturnSuccess;
}
void IOUserClient::setAsyncReference64(OSAsyncReference64 ref, mach_port_t port,
                                       mach_vm_address_t callback, io_user_reference_t refcon) {
    ref[kIOAsyncReservedIndex] = port;
    // In this simulation the slot carries the id of the waiting call, which sendAsyncResult64
    // looks up; it is not an address to jump to.
    ref[kIOAsyncCalloutFuncIndex] = callback;
    ref[kIOAsyncCalloutRefconIndex] = refcon;
}

// ---------------------------------------------------------------- connections
struct IokitSimConnection {
    IOUserClient* client;
    task_t task;
    mach_port_t port;
};

IOReturn iokitSimServiceOpen(IOService* service, task_t task, uint32_t type,
                             IokitSimConnection** connection) {
    if (!service || !connection) return kIOReturnBadArgument;
    *connection = nullptr;
    if (service->isInactive()) return kIOReturnNotAttached;
    IOUserClient* client = nullptr;
    // The task is passed twice, as the owning task and as the security token.
    IOReturn r = service->newUserClient(task, task, type, nullptr, &client);
    if (r != kIOReturnSuccess) return r;
    // Atomic, so connections opened at the same time on different threads get different port
    // numbers.
    static std::atomic<mach_port_t> nextPort{0x1003};
    *connection = new IokitSimConnection{client, task, nextPort++};
    return kIOReturnSuccess;
}

// Packs the arguments and calls the client on the calling thread. structOutSize goes in as the
// room available and comes back as the size left in the arguments, also when the call fails.
IOReturn iokitSimCallMethod(IokitSimConnection* c, uint32_t selector, const uint64_t* scalarIn,
                            uint32_t scalarInCount, const void* structIn, size_t structInSize,
                            void* structOut, size_t* structOutSize, IokitSimAsync async) {
    if (!c || scalarInCount > kIOUserClientScalarMax) return kIOReturnBadArgument;
    // Lives on this stack frame, so a driver that answers after externalMethod returns must have
    // copied the reference.
    OSAsyncReference64 ref = {};
    IOExternalMethodArguments a{};
    a.version = 2;
    a.selector = selector;
    a.scalarInput = scalarIn;
    a.scalarInputCount = scalarInCount;
    a.structureInput = structIn;
    a.structureInputSize = static_cast<uint32_t>(structInSize);
    a.structureOutput = structOut;
    a.structureOutputSize = structOutSize ? static_cast<uint32_t>(*structOutSize) : 0;
    uint64_t id = 0;
    if (async) {
        std::lock_guard<std::mutex> g(asyncMutex());
        id = gNextAsync++;
        // Registered before the call, since the driver may answer from another thread before
        // externalMethod has returned.
        asyncCalls()[id] = std::move(async);
        IOUserClient::setAsyncReference64(ref, c->port, id, 0);
        a.asyncWakePort = c->port;
        a.asyncReference = ref;
        a.asyncReferenceCount = kOSAsyncRef64Count;
    }
    const IOReturn r = c->client->externalMethod(selector, &a);
    // A failed call gets no later answer, so its callback is dropped. If the driver did answer
    // already, the id is gone and the erase does nothing.
    if (r != kIOReturnSuccess && id) {
        std::lock_guard<std::mutex> g(asyncMutex());
        asyncCalls().erase(id);
    }
    if (structOutSize) *structOutSize = a.structureOutputSize;
    return r;
}

IOUserClient* iokitSimUserClient(IokitSimConnection* c) { return c ? c->client : nullptr; }

// The connection is freed whatever clientClose returns, so c must not be used again even after an
// error.
IOReturn iokitSimServiceClose(IokitSimConnection* c) {
    if (!c) return kIOReturnBadArgument;
    const IOReturn r = c->client->clientClose();
    c->client->release();
    delete c;
    return r;
}
void iokitSimClientDied(IokitSimConnection* c) {
    if (!c) return;
    c->client->clientDied();
    c->client->release();
    delete c;
}

// ---------------------------------------------------------------- personalities and matching
namespace {
std::mutex& personalityMutex() {
    static auto* m = new std::mutex;
    return *m;
}
std::vector<IokitSimPersonality>& personalities() {
    static auto* v = new std::vector<IokitSimPersonality>;
    return *v;
}
std::vector<IOUSBDevice*>& nubs() {
    static auto* v = new std::vector<IOUSBDevice*>;
    return *v;
}

// Starts a driver for each personality that fits the nub. The probe score is not compared, so two
// fitting personalities both get an instance.
void match(IOUSBDevice* nub) {
    std::vector<IokitSimPersonality> list;
    {
        std::lock_guard<std::mutex> g(personalityMutex());
        // Works on a copy so that probe and start run without the lock, and may themselves add
        // personalities.
        list = personalities();
    }
    for (const auto& p : list) {
        if (!nub->getMetaClass()->isSubclassOf(
                OSMetaClass::getMetaClassWithName(p.providerClass.c_str())))
            continue;
        if (p.vendorId != nub->GetVendorID() || p.productId != nub->GetProductID()) continue;
        IOService* s = OSDynamicCast(IOService, OSMetaClass::allocClassWithName(p.ioClass.c_str()));
        if (!s) continue;
        OSDictionary* d = OSDictionary::withCapacity(2);
        // publishService looks for this property: a personality without a user client class still
        // starts its driver, but the driver does not appear in the user-space registry.
        if (!p.userClientClass.empty()) {
            OSString* uc = OSString::withCString(p.userClientClass.c_str());
            d->setObject("IOUserClientClass", uc);
            uc->release();
        }
        const bool ok = s->init(d);
        d->release();
        SInt32 score = 0;
        if (ok && s->attach(nub)) {
            // Publishing comes after a successful start, so user space cannot open a half-started
            // driver. If probe or start refuses, the attachment is undone.
            if (s->probe(nub, &score) && s->start(nub)) {
                s->started_ = true;
                s->registerService();
                iokitsim::publishService(s);
            } else {
                s->detach(nub);
            }
        }
        // Gives up the reference from allocation. A driver that started lives on through its
        // attachment to the nub; one that failed goes away here.
        s->release();
    }
}

// Depth-first search below s, not including s. An inactive service is passed over as a result, but
// its clients are still searched.
IOService* findIn(IOService* s, const OSMetaClass* m) {
    for (IOService* c : s->clients_) {
        if (!c->isInactive() && c->getMetaClass()->isSubclassOf(m)) return c;
        if (IOService* f = findIn(c, m)) return f;
    }
    return nullptr;
}
}  // namespace

void iokitSimAddPersonality(const IokitSimPersonality& p) {
    std::lock_guard<std::mutex> g(personalityMutex());
    personalities().push_back(p);
}
void iokitSimClearPersonalities() {
    std::lock_guard<std::mutex> g(personalityMutex());
    personalities().clear();
}

// Reads driver personalities from a property list by pattern matching, not with a full XML parser.
// A file that cannot be read gives empty text and so an empty list.
std::vector<IokitSimPersonality> iokitSimReadPersonalities(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    std::vector<IokitSimPersonality> out;
    const size_t start = text.find("<key>IOKitPersonalities</key>");
    if (start == std::string::npos) return out;
    // Each personality is a dictionary of flat keys under IOKitPersonalities.
    static const std::regex entry(R"(<key>([A-Za-z]+)</key>\s*<(string|integer)>([^<]*)</)");
    const std::regex dict(R"(<dict>([\s\S]*?)</dict>)");
    // 29 is the length of the key element just found. The next line steps past the opening tag of
    // the outer dictionary, so that the matches are the inner ones.
    std::string rest = text.substr(start + 29);
    rest = rest.substr(rest.find("<dict>") + 6);
    for (std::sregex_iterator it(rest.begin(), rest.end(), dict), end; it != end; ++it) {
        IokitSimPersonality p;
        // A named copy is needed because the regex iterator keeps pointing into the string while
        // it runs.
        const std::string body = (*it)[1];
        for (std::sregex_iterator e(body.begin(), body.end(), entry); e != end; ++e) {
            const std::string key = (*e)[1], value = (*e)[3];
            if (key == "IOClass")
                p.ioClass = value;
            else if (key == "IOProviderClass")
                p.providerClass = value;
            else if (key == "IOUserClientClass")
                p.userClientClass = value;
            else if (key == "idVendor")
                p.vendorId = static_cast<uint32_t>(std::stoul(value, nullptr, 0));
            else if (key == "idProduct")
                p.productId = static_cast<uint32_t>(std::stoul(value, nullptr, 0));
        }
        // The search runs on to the end of the file, so dictionaries without an IOClass, which are
        // not personalities, are dropped here.
        if (!p.ioClass.empty()) out.push_back(p);
    }
    return out;
}

// Creates the nub for a unit and matches drivers before returning. The result is borrowed: the
// plug list holds the reference until iokitSimUnplug. The unit is kept as a plain pointer, so it
// must outlive its time on the bus.
IOService* iokitSimPlug(simusb::SimUsbUnit* unit, const simusb::DescriptorLayout& layout,
                        const IokitSimDevice& d) {
    auto* nub = new IOUSBDevice;
    nub->init();
    nub->speed_ = unit->highSpeed() ? kUSBDeviceSpeedHigh : kUSBDeviceSpeedFull;
    nub->vendor_ = d.vendorId;
    nub->product_ = d.productId;
    nub->release_ = d.release;
    nub->config_ = simusb::buildConfiguration(layout, unit->speed());
    nub->controller_ = new IOUSBController;
    auto* bus = new iokitsim::Bus{unit};
    nub->bus_ = bus;
    // Set before matching, because publishService copies it from the nub when a driver starts.
    if (d.hasLocationId) nub->setProperty("locationID", d.locationId, 32);
    // The bus must run before match, as a driver's start may already submit transfers that need
    // the clock to move them.
    iokitsim::busAdd(bus);
    nubs().push_back(nub);
    match(nub);
    return nub;
}

void iokitSimUnplug(IOService* service) {
    auto* nub = OSDynamicCast(IOUSBDevice, service);
    if (!nub) return;
    // First step of the removal: new transfers are refused and pending ones aborted with
    // kIOReturnNotResponding.
    iokitsim::busRemove(static_cast<iokitsim::Bus*>(nub->bus_));
    // What was pending completes before the drivers hear of the removal.
    iokitsim::step();
    nub->terminate();
    auto& v = nubs();
    v.erase(std::remove(v.begin(), v.end(), nub), v.end());
    // Drops the reference from iokitSimPlug, so the caller's pointer must not be used afterwards.
    nub->release();
}

// With a nub the search stays below it; with null it goes through the plugged devices in the order
// they were added. The result is not retained.
IOService* iokitSimFindService(const char* className, IOService* nub) {
    const OSMetaClass* m = OSMetaClass::getMetaClassWithName(className);
    if (!m) return nullptr;
    if (nub) return findIn(nub, m);
    for (IOUSBDevice* n : nubs())
        if (IOService* f = findIn(n, m)) return f;
    return nullptr;
}

// ---------------------------------------------------------------- the user-space registry
namespace {
// State shared by the registry's open function and unpublishService. Its mutex makes opening and
// withdrawing a service exclude each other.
struct Published {
    std::mutex m;
    IOService* service;  // null once terminated
};
std::mutex& publishedMutex() {
    static auto* m = new std::mutex;
    return *m;
}
std::map<IOService*, std::pair<uint64_t, std::shared_ptr<Published>>>& published() {
    static auto* m = new std::map<IOService*, std::pair<uint64_t, std::shared_ptr<Published>>>;
    return *m;
}
// User space reaches published services as this process, with its own memory.
task_t bridgeTask() { return iokitsim::processTask(); }

// Adapts a connection to the interface the user-space library expects, and owns it. A null c_
// means closed, so the destructor does not close a second time after close().
class BridgeConnection : public iokitlib::UserClientConnection {
public:
    explicit BridgeConnection(IokitSimConnection* c) : c_(c) {}
    ~BridgeConnection() override {
        if (c_) iokitSimServiceClose(c_);
    }
    int32_t callMethod(uint32_t selector, const uint64_t* scalarIn, uint32_t scalarInCount,
                       const void* structIn, size_t structInSize, uint64_t*,
                       uint32_t* scalarOutCount, void* structOut, size_t* structOutSize,
                       AsyncResult async) override {
        if (!c_) return kIOReturnNotOpen;
        // Scalar outputs are not carried over this path, so the count is reported as zero.
        if (scalarOutCount) *scalarOutCount = 0;
        IokitSimAsync cb;
        if (async)
            cb = [async](IOReturn r, const io_user_reference_t* args, uint32_t n) {
                // Copies the values into a vector of its own, because async takes a pointer to
                // uint64_t while the driver passes io_user_reference_t.
                std::vector<uint64_t> v(args, args + n);
                async(r, v.data(), n);
            };
        return iokitSimCallMethod(c_, selector, scalarIn, scalarInCount, structIn, structInSize,
                                  structOut, structOutSize, std::move(cb));
    }
    int32_t close() override {
        if (!c_) return kIOReturnNotOpen;
        const IOReturn r = iokitSimServiceClose(c_);
        // Cleared even if closing reported an error, since iokitSimServiceClose has deleted the
        // connection by then.
        c_ = nullptr;
        return r;
    }

private:
    IokitSimConnection* c_;
};
}  // namespace

void iokitsim::publishService(IOService* s) {
    if (!s->getProperty("IOUserClientClass")) return;
    auto state = std::make_shared<Published>();
    state->service = s;
    iokitlib::Entry e;
    // Lists the service's own class first, then its superclasses up to the root.
    for (const OSMetaClass* m = s->getMetaClass(); m; m = m->getSuperClass())
        e.classChain.push_back(m->getClassName());
    if (IOService* p = s->getProvider())
        if (auto* loc = OSDynamicCast(OSNumber, p->getProperty("locationID")))
            e.properties.emplace_back("locationID",
                                      static_cast<int64_t>(loc->unsigned64BitValue()));
    e.native = s;
    // The closure shares ownership of state, so it can still be called after the service has been
    // withdrawn and then returns kIOReturnNotAttached.
    e.openUserClient = [state](uint32_t type,
                               std::unique_ptr<iokitlib::UserClientConnection>* out) -> int32_t {
        // Held during the whole open, so unpublishService cannot clear the service while a client
        // is being created on it.
        std::lock_guard<std::mutex> g(state->m);
        if (!state->service) return kIOReturnNotAttached;
        IokitSimConnection* c = nullptr;
        const IOReturn r = iokitSimServiceOpen(state->service, bridgeTask(), type, &c);
        if (r == kIOReturnSuccess) *out = std::make_unique<BridgeConnection>(c);
        return r;
    };
    const uint64_t id = iokitlib::publish(std::move(e));
    std::lock_guard<std::mutex> g(publishedMutex());
    published()[s] = {id, state};
}

// Withdraws a service in three steps: forget it in the map, block further opens, then tell the
// registry. The two locks are taken one after the other, not nested. A service that was not
// published is ignored.
void iokitsim::unpublishService(IOService* s) {
    std::pair<uint64_t, std::shared_ptr<Published>> entry;
    {
        std::lock_guard<std::mutex> g(publishedMutex());
        auto it = published().find(s);
        if (it == published().end()) return;
        entry = it->second;
        published().erase(it);
    }
    {
        std::lock_guard<std::mutex> g(entry.second->m);
        // Taking the lock first means an open in progress finishes before the pointer is cleared.
        entry.second->service = nullptr;
    }
    iokitlib::terminate(entry.first);
}
