// The registry, handles and notifications of the user-space I/O Kit stand-in.
#include <IOKit/IOKitLib.h>
#include <IOKit/pwr_mgt/IOPMLib.h>
#include <dispatch/dispatch.h>
#include <string.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "iokitlib_sim.h"

using namespace iokitlib;

// Keeps a process-wide registry of published entries and hands out numbered, reference-counted
// handles to them. Publishing or terminating an entry walks the registrations, adds the entry to
// matching iterators, and posts callbacks to each registration's port, where a run-loop source or
// dispatch queue drains them. Two kinds of lock are in play, the registry mutex and one mutex per
// port, and they are not held together. Client callbacks and the publishers' open, call and close
// functions run with neither held, so they may call back into the framework.
const mach_port_t kIOMainPortDefault = 0;
const mach_port_t kIOMasterPortDefault = 0;

// A notification port: callbacks wait here until its run-loop source or queue runs them.
struct IONotificationPort {
    // Held by shared_ptr apart from the port object, so a block already queued can still reach its
    // mutex and dead flag after IONotificationPortDestroy has deleted the port. Everything below
    // except machPort is guarded by m.
    struct State {
        std::mutex m;
        std::deque<std::function<void()>> pending;
        bool dead = false;
        CFRunLoopSourceRef source = nullptr;
        dispatch_queue_t queue = nullptr;
        mach_port_t machPort = 0;
        // Drains the whole list, because several posts can collapse into one signal of the
        // run-loop source. Each callback is moved out under the lock and run without it, so it may
        // post to this port again; dead and pending are tested anew on each round.
        void runPending() {
            for (;;) {
                std::function<void()> f;
                {
                    std::lock_guard<std::mutex> l(m);
                    if (dead || pending.empty()) return;
                    f = std::move(pending.front());
                    pending.pop_front();
                }
                f();
            }
        }
    };
    std::shared_ptr<State> state = std::make_shared<State>();
};

namespace {

using PortState = std::shared_ptr<IONotificationPort::State>;

void performPort(void* info) { static_cast<IONotificationPort::State*>(info)->runPending(); }

// Owns the heap-allocated PortState passed as context, which keeps the state alive until this
// block has run. A block may find the list already drained by an earlier one and then does
// nothing.
void queuedPort(void* context) {
    auto* p = static_cast<PortState*>(context);
    (*p)->runPending();
    delete p;
}

// A null port means the registration's weak_ptr had expired, and the callback is dropped. With
// neither source nor queue attached yet, the callback stays in pending until one is.
void post(const PortState& port, std::function<void()> f) {
    if (!port) return;
    CFRunLoopSourceRef source;
    dispatch_queue_t queue;
    {
        std::lock_guard<std::mutex> l(port->m);
        if (port->dead) return;
        port->pending.push_back(std::move(f));
        source = port->source;
        queue = port->queue;
        // Retained under the lock, so that destroying the port on another thread cannot free the
        // source before it is signalled below.
        if (source) CFRetain(source);
    }
    if (queue) dispatch_async_f(queue, new PortState(port), queuedPort);
    if (source) {
        CFRunLoopSourceSignal(source);
        CFRelease(source);
    }
}

// Handles of all kinds share one number space; find compares the kind, so an iterator passed where
// a service is expected is refused.
enum class Kind { Service, Iterator, Notification, Connection, RootDomain };

// Records stay in Registry::entries after termination, so a service handle can look its entry up
// by id without a miss, and its properties remain readable.
struct EntryRec {
    uint64_t id;
    Entry entry;
    bool terminated = false;
};

// A matching registration, owned by its iterator object. The iterator field is the plain handle
// number with no reference behind it; a counted one would keep the iterator from ever reaching
// zero.
struct MatchReg {
    std::weak_ptr<IONotificationPort::State> port;
    bool onTerminate;
    CFDictionaryRef matching;  // retained
    IOServiceMatchingCallback callback;
    void* refcon;
    io_iterator_t iterator;
};

struct InterestReg {
    std::weak_ptr<IONotificationPort::State> port;
    uint64_t entry;
    io_service_t service;  // one reference held by the registration
    IOServiceInterestCallback callback;
    void* refcon;
};

struct PowerReg {
    std::weak_ptr<IONotificationPort::State> port;
    IOServiceInterestCallback callback;
    void* refcon;
    io_connect_t root;
};

// One record per live handle, whatever its kind; the notes name the kind that uses a field. refs
// counts the references given out, and the record leaves Registry::handles when it reaches zero or
// when IOServiceClose takes it out.
struct Obj {
    Kind kind;
    long refs = 1;
    uint64_t entry = 0;           // Service
    std::vector<uint64_t> items;  // Iterator
    size_t pos = 0;
    bool armed = false;                          // Iterator of a notification, walked to its end
    std::shared_ptr<MatchReg> match;             // Iterator of a notification
    std::shared_ptr<InterestReg> interest;       // Notification
    std::shared_ptr<PowerReg> power;             // Notification
    std::shared_ptr<UserClientConnection> conn;  // Connection
};

// m guards the maps, the counters and the records they lead to. Code that posts to a port or calls
// a publisher gathers what it needs under m, unlocks, and then acts.
struct Registry {
    std::recursive_mutex m;
    std::map<uint64_t, std::shared_ptr<EntryRec>> entries;
    uint64_t nextEntry = 0x100000100;
    std::map<io_object_t, std::shared_ptr<Obj>> handles;
    // Entry id to its live service handle, so that the same entry answers the same number and
    // IOObjectIsEqualTo can compare handles directly.
    std::map<uint64_t, io_object_t> serviceHandles;
    // Goes up by 4 per handle and is not wound back: 0x2003, then 0x2007. A released number
    // therefore stays unknown, and a second release of it can be counted.
    io_object_t nextHandle = 0x2003;
    std::map<mach_port_t, std::weak_ptr<IONotificationPort::State>> ports;
    mach_port_t nextPort = 0x5003;
    size_t bad = 0;
    std::vector<intptr_t> acks;
};

// Built on first use and never destroyed, so calls made while the process exits still find a
// registry.
Registry& reg() {
    static Registry* r = new Registry;
    return *r;
}

// Under the registry lock.
io_object_t newHandle(std::shared_ptr<Obj> o) {
    Registry& r = reg();
    const io_object_t h = r.nextHandle;
    r.nextHandle += 4;
    r.handles[h] = std::move(o);
    return h;
}

std::shared_ptr<Obj> find(io_object_t h, Kind k) {
    Registry& r = reg();
    auto it = r.handles.find(h);
    if (it == r.handles.end() || it->second->kind != k) return nullptr;
    return it->second;
}

// Answers a reference the caller must release. The first lookup of an entry creates the handle
// with refs 1; a second one, while it is alive, returns the same number with refs 2, so two
// releases are needed. Needs the registry lock.
io_service_t serviceHandle(uint64_t entryId) {
    Registry& r = reg();
    auto it = r.serviceHandles.find(entryId);
    if (it != r.serviceHandles.end()) {
        ++r.handles[it->second]->refs;
        return it->second;
    }
    auto o = std::make_shared<Obj>();
    o->kind = Kind::Service;
    o->entry = entryId;
    const io_object_t h = newHandle(o);
    r.serviceHandles[entryId] = h;
    return h;
}

std::string cfString(CFTypeRef v) {
    if (!v || CFGetTypeID(v) != CFStringGetTypeID()) return std::string();
    const char* p = CFStringGetCStringPtr(static_cast<CFStringRef>(v), kCFStringEncodingUTF8);
    return p ? p : "";
}

bool propertyEquals(const Property& p, CFTypeRef v) {
    if (!v) return false;
    if (CFGetTypeID(v) == CFNumberGetTypeID()) {
        int64_t n;
        if (!std::holds_alternative<int64_t>(p) ||
            !CFNumberGetValue(static_cast<CFNumberRef>(v), kCFNumberSInt64Type, &n))
            return false;
        // A 32-bit registry number matches whichever sign its pattern was written with.
        const int64_t have = std::get<int64_t>(p);
        // Example: a stored 3758096384 equals a pattern of -536870912, as both are 0xE0000000 in
        // 32 bits. The range checks confine this to 32-bit numbers; without them 0x100000001 would
        // match 1.
        return have == n || (have >= INT32_MIN && have <= UINT32_MAX && n >= INT32_MIN &&
                             n <= UINT32_MAX && uint32_t(have) == uint32_t(n));
    }
    if (CFGetTypeID(v) == CFStringGetTypeID())
        return std::holds_alternative<std::string>(p) && std::get<std::string>(p) == cfString(v);
    return false;
}

// The first pair wins when a key is listed twice. The pointer leads into the entry, so use or copy
// it while the registry lock is held.
const Property* property(const EntryRec& e, const std::string& key) {
    for (auto& kv : e.entry.properties)
        if (kv.first == key) return &kv.second;
    return nullptr;
}

// Each key in the dictionary must hold, and an empty dictionary therefore matches any entry. Keys
// other than the special cases below name a property that must exist and be equal.
bool matches(CFDictionaryRef dict, const EntryRec& e) {
    const CFIndex n = CFDictionaryGetCount(dict);
    std::vector<const void*> keys(static_cast<size_t>(n)), values(static_cast<size_t>(n));
    CFDictionaryGetKeysAndValues(dict, keys.data(), values.data());
    for (CFIndex k = 0; k < n; ++k) {
        const std::string key = cfString(keys[k]);
        CFTypeRef v = values[k];
        if (key == kIOProviderClassKey) {
            const std::string cls = cfString(v);
            bool found = false;
            // Any class in the chain will do, so asking for a base class finds entries of the
            // derived ones.
            for (auto& c : e.entry.classChain) found = found || c == cls;
            if (!found) return false;
        } else if (key == kIOPropertyMatchKey) {
            if (CFGetTypeID(v) != CFDictionaryGetTypeID() ||
                !matches(static_cast<CFDictionaryRef>(v), e))
                return false;
        } else if (key.size() > 5 && key.compare(key.size() - 5, 5, "Array") == 0 &&
                   CFGetTypeID(v) == CFArrayGetTypeID()) {
            // Example: idProductArray with the values 1 and 2 loses its last 5 characters and
            // accepts an entry whose idProduct is 1 or 2. An array key without a matching property
            // fails, since a null p stops the loop at once. The size test above leaves a key that
            // is just Array to the plain comparison.
            const Property* p = property(e, key.substr(0, key.size() - 5));
            bool found = false;
            for (CFIndex i = 0; p && i < CFArrayGetCount(static_cast<CFArrayRef>(v)); ++i)
                found = found ||
                        propertyEquals(*p, CFArrayGetValueAtIndex(static_cast<CFArrayRef>(v), i));
            if (!found) return false;
        } else {
            const Property* p = property(e, key);
            if (!p || !propertyEquals(*p, v)) return false;
        }
    }
    return true;
}

// Declared early because dropObject and releaseLocked call each other: dropping an interest
// registration releases the service handle it holds.
void releaseLocked(io_object_t h, std::vector<std::function<void()>>* after);

// Tears down an object that has just left the handle table. Work that may run foreign code, such
// as closing a connection or releasing the dictionary, goes into after for the caller to run once
// the registry lock is released.
void dropObject(const std::shared_ptr<Obj>& o, std::vector<std::function<void()>>* after) {
    Registry& r = reg();
    // Without this the next lookup would return a number that handles no longer knows.
    if (o->kind == Kind::Service) r.serviceHandles.erase(o->entry);
    if (o->match) {
        CFDictionaryRef d = o->match->matching;
        after->push_back([d] { CFRelease(d); });
        o->match.reset();
    }
    if (o->interest) {
        releaseLocked(o->interest->service, after);
        o->interest.reset();
    }
    if (o->conn) {
        auto c = o->conn;
        after->push_back([c] { c->close(); });
    }
}

// Needs the registry lock. An unknown handle is counted in bad, which is also how IOObjectRelease
// learns of the failure. The object leaves the table before dropObject runs.
void releaseLocked(io_object_t h, std::vector<std::function<void()>>* after) {
    Registry& r = reg();
    auto it = r.handles.find(h);
    if (it == r.handles.end()) {
        ++r.bad;
        return;
    }
    auto o = it->second;
    if (--o->refs > 0) return;
    r.handles.erase(it);
    dropObject(o, after);
}

void runAll(std::vector<std::function<void()>>& fs) {
    for (auto& f : fs) f();
}

// Queues the matching callbacks of every registration of that kind for an entry.
void notifyMatches(const std::shared_ptr<EntryRec>& e, bool onTerminate) {
    Registry& r = reg();
    std::vector<std::pair<PortState, std::function<void()>>> calls;
    {
        std::lock_guard<std::recursive_mutex> l(r.m);
        for (auto& kv : r.handles) {
            auto& o = kv.second;
            if (o->kind != Kind::Iterator || !o->match || o->match->onTerminate != onTerminate)
                continue;
            if (!matches(o->match->matching, *e)) continue;
            // The entry is added even to an unarmed iterator, so a client still on its first walk
            // finds it there without a callback.
            o->items.push_back(e->id);
            // armed stays set after a callback. Two publishes before the client walks the iterator
            // post two callbacks; the first walk takes both entries and the second finds none.
            if (!o->armed) continue;
            auto m = o->match;
            calls.emplace_back(m->port.lock(), [m] { m->callback(m->refcon, m->iterator); });
        }
        if (onTerminate) {
            for (auto& kv : r.handles) {
                auto& o = kv.second;
                if (o->kind != Kind::Notification || !o->interest || o->interest->entry != e->id)
                    continue;
                auto i = o->interest;
                calls.emplace_back(i->port.lock(), [i] {
                    i->callback(i->refcon, i->service, kIOMessageServiceIsTerminated, nullptr);
                });
            }
        }
    }
    for (auto& c : calls) post(c.first, std::move(c.second));
}

}  // namespace

// ---- Between stand-ins ----

namespace iokitlib {

// Ids count up, so the map's order is the order of publication. The entry is in the map before
// callbacks go out, which lets them look it up.
uint64_t publish(Entry entry) {
    Registry& r = reg();
    auto e = std::make_shared<EntryRec>();
    {
        std::lock_guard<std::recursive_mutex> l(r.m);
        e->id = r.nextEntry++;
        e->entry = std::move(entry);
        r.entries[e->id] = e;
    }
    notifyMatches(e, false);
    return e->id;
}

// Unknown or already terminated entries are ignored, so the termination callbacks go out once per
// entry.
void terminate(uint64_t entryId) {
    Registry& r = reg();
    std::shared_ptr<EntryRec> e;
    {
        std::lock_guard<std::recursive_mutex> l(r.m);
        auto it = r.entries.find(entryId);
        if (it == r.entries.end() || it->second->terminated) return;
        e = it->second;
        // Set before notifying, so a callback that tries IOServiceOpen gets kIOReturnNoDevice.
        e->terminated = true;
    }
    notifyMatches(e, true);
}

void sendPowerMessage(uint32_t messageType, intptr_t argument) {
    Registry& r = reg();
    std::vector<std::pair<PortState, std::function<void()>>> calls;
    {
        std::lock_guard<std::recursive_mutex> l(r.m);
        for (auto& kv : r.handles) {
            if (kv.second->kind != Kind::Notification || !kv.second->power) continue;
            auto p = kv.second->power;
            calls.emplace_back(p->port.lock(), [p, messageType, argument] {
                p->callback(p->refcon, p->root, messageType, reinterpret_cast<void*>(argument));
            });
        }
    }
    for (auto& c : calls) post(c.first, std::move(c.second));
}

std::vector<intptr_t> powerAcknowledgements() {
    std::lock_guard<std::recursive_mutex> l(reg().m);
    return reg().acks;
}

void clearPowerAcknowledgements() {
    std::lock_guard<std::recursive_mutex> l(reg().m);
    reg().acks.clear();
}

size_t liveHandles() {
    std::lock_guard<std::recursive_mutex> l(reg().m);
    return reg().handles.size();
}

size_t badReleases() {
    std::lock_guard<std::recursive_mutex> l(reg().m);
    return reg().bad;
}

void resetBadReleases() {
    std::lock_guard<std::recursive_mutex> l(reg().m);
    reg().bad = 0;
}

uint64_t entryIdOf(uint32_t service) {
    std::lock_guard<std::recursive_mutex> l(reg().m);
    auto o = find(service, Kind::Service);
    return o ? o->entry : 0;
}

void* nativeOf(uint32_t service) {
    Registry& r = reg();
    std::lock_guard<std::recursive_mutex> l(r.m);
    auto o = find(service, Kind::Service);
    if (!o) return nullptr;
    auto it = r.entries.find(o->entry);
    return it == r.entries.end() ? nullptr : it->second->entry.native;
}

bool isTerminated(uint64_t entryId) {
    Registry& r = reg();
    std::lock_guard<std::recursive_mutex> l(r.m);
    auto it = r.entries.find(entryId);
    return it == r.entries.end() || it->second->terminated;
}

}  // namespace iokitlib

// ---- The framework ----

kern_return_t IOMasterPort(mach_port_t, mach_port_t* mainPort) {
    if (!mainPort) return kIOReturnBadArgument;
    *mainPort = kIOMainPortDefault;
    return KERN_SUCCESS;
}

kern_return_t IOMainPort(mach_port_t b, mach_port_t* mainPort) { return IOMasterPort(b, mainPort); }

IONotificationPortRef IONotificationPortCreate(mach_port_t) {
    auto* p = new IONotificationPort;
    Registry& r = reg();
    std::lock_guard<std::recursive_mutex> l(r.m);
    p->state->machPort = r.nextPort;
    r.nextPort += 4;
    r.ports[p->state->machPort] = p->state;
    return p;
}

// Takes the port down in steps: first out of the table, so new asynchronous calls are refused,
// then marks the state dead and empties its list, and last lets go of the source and queue outside
// the lock. Callbacks still waiting are discarded.
void IONotificationPortDestroy(IONotificationPortRef notify) {
    if (!notify) return;
    CFRunLoopSourceRef source;
    dispatch_queue_t queue;
    {
        std::lock_guard<std::recursive_mutex> g(reg().m);
        reg().ports.erase(notify->state->machPort);
    }
    {
        std::lock_guard<std::mutex> l(notify->state->m);
        notify->state->dead = true;
        notify->state->pending.clear();
        source = notify->state->source;
        queue = notify->state->queue;
        notify->state->source = nullptr;
        notify->state->queue = nullptr;
    }
    if (source) {
        // The source's context holds a bare State pointer, so the source is taken out of its run
        // loops before the port drops the state.
        CFRunLoopSourceInvalidate(source);
        CFRelease(source);
    }
    if (queue) dispatch_release(queue);
    delete notify;
}

CFRunLoopSourceRef IONotificationPortGetRunLoopSource(IONotificationPortRef notify) {
    if (!notify) return nullptr;
    auto& s = notify->state;
    std::lock_guard<std::mutex> l(s->m);
    if (!s->source) {
        CFRunLoopSourceContext ctx = {};
        ctx.info = s.get();
        ctx.perform = performPort;
        s->source = CFRunLoopSourceCreate(nullptr, 0, &ctx);
        // Callbacks posted before the source existed signalled nothing; without this they would
        // wait for the next post.
        if (!s->pending.empty()) CFRunLoopSourceSignal(s->source);
    }
    return s->source;
}

mach_port_t IONotificationPortGetMachPort(IONotificationPortRef notify) {
    return notify ? notify->state->machPort : MACH_PORT_NULL;
}

void IONotificationPortSetDispatchQueue(IONotificationPortRef notify, dispatch_queue_t queue) {
    if (!notify) return;
    dispatch_retain(queue);
    dispatch_queue_t old;
    {
        std::lock_guard<std::mutex> l(notify->state->m);
        old = notify->state->queue;
        notify->state->queue = queue;
        // Callbacks that arrived before the queue was set need a block of their own to be drained.
        if (queue && !notify->state->pending.empty())
            dispatch_async_f(queue, new PortState(notify->state), queuedPort);
    }
    if (old) dispatch_release(old);
}

// Releasing the last reference to a connection handle also closes the connection, through the
// steps that dropObject defers.
kern_return_t IOObjectRelease(io_object_t object) {
    if (object == IO_OBJECT_NULL) return kIOReturnBadArgument;
    std::vector<std::function<void()>> after;
    {
        std::lock_guard<std::recursive_mutex> l(reg().m);
        const size_t before = reg().bad;
        releaseLocked(object, &after);
        if (reg().bad != before) return kIOReturnBadArgument;
    }
    runAll(after);
    return kIOReturnSuccess;
}

kern_return_t IOObjectRetain(io_object_t object) {
    std::lock_guard<std::recursive_mutex> l(reg().m);
    auto it = reg().handles.find(object);
    if (it == reg().handles.end()) return kIOReturnBadArgument;
    ++it->second->refs;
    return kIOReturnSuccess;
}

boolean_t IOObjectIsEqualTo(io_object_t object, io_object_t anObject) { return object == anObject; }

boolean_t IOObjectConformsTo(io_object_t object, const io_name_t className) {
    Registry& r = reg();
    std::lock_guard<std::recursive_mutex> l(r.m);
    auto o = find(object, Kind::Service);
    if (!o || !className) return false;
    for (auto& c : r.entries[o->entry]->entry.classChain)
        if (c == className) return true;
    return false;
}

kern_return_t IOObjectGetClass(io_object_t object, io_name_t className) {
    Registry& r = reg();
    std::lock_guard<std::recursive_mutex> l(r.m);
    auto o = find(object, Kind::Service);
    if (!className) return kIOReturnBadArgument;
    if (!o) return kIOReturnBadArgument;
    auto& chain = r.entries[o->entry]->entry.classChain;
    const std::string c = chain.empty() ? "IOService" : chain.front();
    // sizeof names the type because className is a pointer here; longer names are cut to 127
    // characters and a terminating zero.
    snprintf(className, sizeof(io_name_t), "%s", c.c_str());
    return kIOReturnSuccess;
}

io_object_t IOIteratorNext(io_iterator_t iterator) {
    std::lock_guard<std::recursive_mutex> l(reg().m);
    auto o = find(iterator, Kind::Iterator);
    if (!o) return IO_OBJECT_NULL;
    // Reaching the end arms a notification iterator and empties the list. With two items, the
    // third call answers IO_OBJECT_NULL; an entry added later then lands at index 0, where the
    // next walk begins.
    if (o->pos >= o->items.size()) {
        o->armed = true;
        o->items.clear();
        o->pos = 0;
        return IO_OBJECT_NULL;
    }
    return serviceHandle(o->items[o->pos++]);
}

void IOIteratorReset(io_iterator_t iterator) {
    std::lock_guard<std::recursive_mutex> l(reg().m);
    auto o = find(iterator, Kind::Iterator);
    if (o) o->pos = 0;
}

boolean_t IOIteratorIsValid(io_iterator_t iterator) {
    std::lock_guard<std::recursive_mutex> l(reg().m);
    return find(iterator, Kind::Iterator) != nullptr;
}

CFMutableDictionaryRef IOServiceMatching(const char* name) {
    if (!name) return nullptr;
    CFMutableDictionaryRef d = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                         &kCFTypeDictionaryValueCallBacks);
    CFStringRef s = CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8);
    CFDictionarySetValue(d, CFSTR(kIOProviderClassKey), s);
    CFRelease(s);
    return d;
}

static std::vector<uint64_t> matchingNow(CFDictionaryRef matching) {
    std::vector<uint64_t> out;
    for (auto& kv : reg().entries)
        if (!kv.second->terminated && matches(matching, *kv.second)) out.push_back(kv.first);
    return out;
}

kern_return_t IOServiceGetMatchingServices(mach_port_t, CFDictionaryRef matching,
                                           io_iterator_t* existing) {
    if (!matching || CFGetTypeID(matching) != CFDictionaryGetTypeID() || !existing) {
        // The reference is consumed on failure too, which lets callers pass IOServiceMatching's
        // result directly.
        if (matching) CFRelease(matching);
        return kIOReturnBadArgument;
    }
    {
        std::lock_guard<std::recursive_mutex> l(reg().m);
        auto o = std::make_shared<Obj>();
        o->kind = Kind::Iterator;
        o->items = matchingNow(matching);
        *existing = newHandle(o);
    }
    CFRelease(matching);  // consumed, as the framework does
    return kIOReturnSuccess;
}

// Several matches give the one published first. The iterator can go at once because the service
// handle carries its own reference, which the caller must release.
io_service_t IOServiceGetMatchingService(mach_port_t port, CFDictionaryRef matching) {
    io_iterator_t it;
    if (IOServiceGetMatchingServices(port, matching, &it) != kIOReturnSuccess) return 0;
    const io_service_t s = IOIteratorNext(it);
    IOObjectRelease(it);
    return s;
}

kern_return_t IOServiceAddMatchingNotification(IONotificationPortRef notifyPort,
                                               const io_name_t notificationType,
                                               CFDictionaryRef matching,
                                               IOServiceMatchingCallback callback, void* refCon,
                                               io_iterator_t* notification) {
    // The four types other than termination behave alike, since the registration keeps just
    // onTerminate.
    const bool known =
        notificationType && (!strcmp(notificationType, kIOPublishNotification) ||
                             !strcmp(notificationType, kIOFirstPublishNotification) ||
                             !strcmp(notificationType, kIOMatchedNotification) ||
                             !strcmp(notificationType, kIOFirstMatchNotification) ||
                             !strcmp(notificationType, kIOTerminatedNotification));
    if (!notifyPort || !known || !callback || !notification || !matching ||
        CFGetTypeID(matching) != CFDictionaryGetTypeID()) {
        if (matching) CFRelease(matching);
        return kIOReturnBadArgument;
    }
    std::lock_guard<std::recursive_mutex> l(reg().m);
    auto m = std::make_shared<MatchReg>();
    m->port = notifyPort->state;
    m->onTerminate = !strcmp(notificationType, kIOTerminatedNotification);
    m->matching = matching;  // the caller's reference is handed over
    m->callback = callback;
    m->refcon = refCon;
    auto o = std::make_shared<Obj>();
    o->kind = Kind::Iterator;
    o->match = m;
    // Entries already present go in here, and the callback is armed when the client has walked
    // past them. A termination iterator starts empty but needs the same first walk, which ends at
    // once.
    if (!m->onTerminate) o->items = matchingNow(matching);
    m->iterator = newHandle(o);
    *notification = m->iterator;
    return kIOReturnSuccess;
}

kern_return_t IOServiceAddInterestNotification(IONotificationPortRef notifyPort,
                                               io_service_t service, const io_name_t interestType,
                                               IOServiceInterestCallback callback, void* refCon,
                                               io_object_t* notification) {
    if (!notifyPort || !callback || !notification || !interestType ||
        (strcmp(interestType, kIOGeneralInterest) && strcmp(interestType, kIOBusyInterest)))
        return kIOReturnBadArgument;
    std::lock_guard<std::recursive_mutex> l(reg().m);
    auto s = find(service, Kind::Service);
    if (!s) return kIOReturnBadArgument;
    // Keeps the service handle valid for the callback's service argument; dropObject gives it back
    // when the notification is released.
    ++s->refs;
    auto i = std::make_shared<InterestReg>();
    i->port = notifyPort->state;
    i->entry = s->entry;
    i->service = service;
    i->callback = callback;
    i->refcon = refCon;
    auto o = std::make_shared<Obj>();
    o->kind = Kind::Notification;
    o->interest = i;
    *notification = newHandle(o);
    return kIOReturnSuccess;
}

CFTypeRef IORegistryEntryCreateCFProperty(io_registry_entry_t entry, CFStringRef key,
                                          CFAllocatorRef, IOOptionBits) {
    Property p;
    {
        Registry& r = reg();
        std::lock_guard<std::recursive_mutex> l(r.m);
        auto o = find(entry, Kind::Service);
        if (!o || !key) return nullptr;
        const Property* found = property(*r.entries[o->entry], cfString(key));
        if (!found) return nullptr;
        // Copied so that the CF object can be built after the lock is dropped.
        p = *found;
    }
    if (auto* n = std::get_if<int64_t>(&p)) {
        // Values that fit become 32-bit numbers: 5 gives an SInt32, while 3758096384 exceeds
        // INT32_MAX and gives an SInt64.
        if (*n >= INT32_MIN && *n <= INT32_MAX) {
            const int32_t v = static_cast<int32_t>(*n);
            return CFNumberCreate(nullptr, kCFNumberSInt32Type, &v);
        }
        return CFNumberCreate(nullptr, kCFNumberSInt64Type, n);
    }
    return CFStringCreateWithCString(nullptr, std::get<std::string>(p).c_str(),
                                     kCFStringEncodingUTF8);
}

kern_return_t IORegistryEntryGetRegistryEntryID(io_registry_entry_t entry, uint64_t* entryID) {
    std::lock_guard<std::recursive_mutex> l(reg().m);
    auto o = find(entry, Kind::Service);
    if (!o || !entryID) return kIOReturnBadArgument;
    *entryID = o->entry;
    return kIOReturnSuccess;
}

kern_return_t IOServiceOpen(io_service_t service, task_port_t, uint32_t type,
                            io_connect_t* connect) {
    if (!connect) return kIOReturnBadArgument;
    std::function<int32_t(uint32_t, std::unique_ptr<UserClientConnection>*)> open;
    {
        Registry& r = reg();
        std::lock_guard<std::recursive_mutex> l(r.m);
        auto o = find(service, Kind::Service);
        if (!o) return kIOReturnBadArgument;
        auto& e = r.entries[o->entry];
        if (e->terminated) return kIOReturnNoDevice;
        if (!e->entry.openUserClient) return kIOReturnUnsupported;
        // Copied out so the publisher's function runs without the registry lock and may itself use
        // the registry.
        open = e->entry.openUserClient;
    }
    std::unique_ptr<UserClientConnection> uc;
    const int32_t rc = open(type, &uc);
    if (rc != kIOReturnSuccess) return rc;
    // Success without a connection object is turned into an error, so that a Connection handle has
    // a conn behind it.
    if (!uc) return kIOReturnError;
    std::lock_guard<std::recursive_mutex> l(reg().m);
    auto o = std::make_shared<Obj>();
    o->kind = Kind::Connection;
    o->conn = std::move(uc);
    *connect = newHandle(o);
    return kIOReturnSuccess;
}

// Removes the handle whatever its reference count, so an IOObjectRelease afterwards counts as bad.
// close runs outside the lock, and since dropObject is bypassed it is called once. A root-domain
// handle has no connection and is just removed.
kern_return_t IOServiceClose(io_connect_t connect) {
    std::shared_ptr<Obj> o;
    {
        Registry& r = reg();
        std::lock_guard<std::recursive_mutex> l(r.m);
        auto it = r.handles.find(connect);
        if (it == r.handles.end() ||
            (it->second->kind != Kind::Connection && it->second->kind != Kind::RootDomain))
            return kIOReturnBadArgument;
        o = it->second;
        r.handles.erase(it);
    }
    return o->conn ? o->conn->close() : kIOReturnSuccess;
}

// Common path of the IOConnectCall functions. It checks the buffers, finds the connection, wraps
// the client's callback for an asynchronous request and leaves the request itself to the
// connection's callMethod, whose code is returned unchanged.
static kern_return_t call(mach_port_t connection, uint32_t selector, mach_port_t wakePort,
                          uint64_t* reference, uint32_t referenceCnt, bool async,
                          const uint64_t* input, uint32_t inputCnt, const void* inputStruct,
                          size_t inputStructCnt, uint64_t* output, uint32_t* outputCnt,
                          void* outputStruct, size_t* outputStructCnt) {
    if ((inputCnt && !input) || (inputStructCnt && !inputStruct) ||
        (outputCnt && *outputCnt && !output) ||
        (outputStructCnt && *outputStructCnt && !outputStruct))
        return kIOReturnBadArgument;
    std::shared_ptr<UserClientConnection> conn;
    PortState port;
    {
        Registry& r = reg();
        std::lock_guard<std::recursive_mutex> l(r.m);
        auto o = find(connection, Kind::Connection);
        if (!o) return kIOReturnBadArgument;  // what a dead send right answers, in effect
        // This copy keeps the connection object alive through callMethod even if another thread
        // closes the handle meanwhile.
        conn = o->conn;
        if (async) {
            auto it = r.ports.find(wakePort);
            if (it == r.ports.end() || !(port = it->second.lock()) || !reference ||
                referenceCnt <= kIOAsyncCalloutRefconIndex)
                return kIOReturnBadArgument;
        }
    }
    UserClientConnection::AsyncResult done;
    if (async) {
        auto fn = reinterpret_cast<IOAsyncCallback>(
            static_cast<uintptr_t>(reference[kIOAsyncCalloutFuncIndex]));
        void* refcon =
            reinterpret_cast<void*>(static_cast<uintptr_t>(reference[kIOAsyncCalloutRefconIndex]));
        // Weak, so a request in progress does not hold the port; a completion after the port is
        // destroyed is dropped by post.
        std::weak_ptr<IONotificationPort::State> weak = port;
        done = [fn, refcon, weak](int32_t result, const uint64_t* args, uint32_t count) {
            std::vector<void*> a;
            // Arguments are copied because the callback runs later than this closure; 20 results
            // would be cut to 16, and numArgs then says 16.
            for (uint32_t k = 0; k < count && k < 16; ++k)
                a.push_back(reinterpret_cast<void*>(static_cast<uintptr_t>(args[k])));
            post(weak.lock(), [fn, refcon, result, a]() mutable {
                if (fn) fn(refcon, result, a.data(), static_cast<UInt32>(a.size()));
            });
        };
    }
    return conn->callMethod(selector, input, inputCnt, inputStruct, inputStructCnt, output,
                            outputCnt, outputStruct, outputStructCnt, std::move(done));
}

kern_return_t IOConnectCallMethod(mach_port_t c, uint32_t sel, const uint64_t* in, uint32_t inCnt,
                                  const void* inS, size_t inSCnt, uint64_t* out, uint32_t* outCnt,
                                  void* outS, size_t* outSCnt) {
    return call(c, sel, 0, nullptr, 0, false, in, inCnt, inS, inSCnt, out, outCnt, outS, outSCnt);
}

kern_return_t IOConnectCallAsyncMethod(mach_port_t c, uint32_t sel, mach_port_t wake, uint64_t* ref,
                                       uint32_t refCnt, const uint64_t* in, uint32_t inCnt,
                                       const void* inS, size_t inSCnt, uint64_t* out,
                                       uint32_t* outCnt, void* outS, size_t* outSCnt) {
    return call(c, sel, wake, ref, refCnt, true, in, inCnt, inS, inSCnt, out, outCnt, outS,
                outSCnt);
}

kern_return_t IOConnectCallStructMethod(mach_port_t c, uint32_t sel, const void* inS, size_t inSCnt,
                                        void* outS, size_t* outSCnt) {
    return IOConnectCallMethod(c, sel, nullptr, 0, inS, inSCnt, nullptr, nullptr, outS, outSCnt);
}

kern_return_t IOConnectCallAsyncStructMethod(mach_port_t c, uint32_t sel, mach_port_t wake,
                                             uint64_t* ref, uint32_t refCnt, const void* inS,
                                             size_t inSCnt, void* outS, size_t* outSCnt) {
    return IOConnectCallAsyncMethod(c, sel, wake, ref, refCnt, nullptr, 0, inS, inSCnt, nullptr,
                                    nullptr, outS, outSCnt);
}

kern_return_t IOConnectCallScalarMethod(mach_port_t c, uint32_t sel, const uint64_t* in,
                                        uint32_t inCnt, uint64_t* out, uint32_t* outCnt) {
    return IOConnectCallMethod(c, sel, in, inCnt, nullptr, 0, out, outCnt, nullptr, nullptr);
}

kern_return_t IOConnectCallAsyncScalarMethod(mach_port_t c, uint32_t sel, mach_port_t wake,
                                             uint64_t* ref, uint32_t refCnt, const uint64_t* in,
                                             uint32_t inCnt, uint64_t* out, uint32_t* outCnt) {
    return IOConnectCallAsyncMethod(c, sel, wake, ref, refCnt, in, inCnt, nullptr, 0, out, outCnt,
                                    nullptr, nullptr);
}

// ---- System power ----

io_connect_t IORegisterForSystemPower(void* refcon, IONotificationPortRef* thePortRef,
                                      IOServiceInterestCallback callback, io_object_t* notifier) {
    if (!thePortRef || !callback || !notifier) return IO_OBJECT_NULL;
    IONotificationPortRef port = IONotificationPortCreate(kIOMainPortDefault);
    std::lock_guard<std::recursive_mutex> l(reg().m);
    auto root = std::make_shared<Obj>();
    root->kind = Kind::RootDomain;
    // Two separate handles result: the root is closed with IOServiceClose, the notifier is
    // released by IODeregisterForSystemPower.
    const io_connect_t rootHandle = newHandle(root);
    auto p = std::make_shared<PowerReg>();
    p->port = port->state;
    p->callback = callback;
    p->refcon = refcon;
    p->root = rootHandle;
    auto n = std::make_shared<Obj>();
    n->kind = Kind::Notification;
    n->power = p;
    *notifier = newHandle(n);
    *thePortRef = port;
    return rootHandle;
}

// Checks that the handle is a power notifier before releasing it. The root handle and the port
// stay with the caller, who closes and destroys them separately.
IOReturn IODeregisterForSystemPower(io_object_t* notifier) {
    if (!notifier) return kIOReturnBadArgument;
    {
        std::lock_guard<std::recursive_mutex> l(reg().m);
        auto o = find(*notifier, Kind::Notification);
        if (!o || !o->power) return kIOReturnBadArgument;
    }
    return IOObjectRelease(*notifier);
}

// Records the id in order of arrival, without comparing it with the messages sent.
IOReturn IOAllowPowerChange(io_connect_t kernelPort, intptr_t notificationID) {
    std::lock_guard<std::recursive_mutex> l(reg().m);
    if (!find(kernelPort, Kind::RootDomain)) return kIOReturnBadArgument;
    reg().acks.push_back(notificationID);
    return kIOReturnSuccess;
}

IOReturn IOCancelPowerChange(io_connect_t kernelPort, intptr_t) {
    std::lock_guard<std::recursive_mutex> l(reg().m);
    return find(kernelPort, Kind::RootDomain) ? kIOReturnSuccess : kIOReturnBadArgument;
}
