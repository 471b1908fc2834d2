// The object model, registry entries, services and their life cycle, locks and the clock.
#include <IOKit/IOLib.h>
#include <IOKit/IOService.h>
#include <IOKit/IOUserClient.h>
#include <IOKit/IOWorkLoop.h>
#include <libkern/OSAtomic.h>

#include <stdlib.h>

#include <new>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>
#include <thread>

#include <time.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#endif

#include "sim_core.h"

// ---------------------------------------------------------------- clock and threads
namespace iokitsim {
namespace {

// Simulated time in nanoseconds. step() moves it on together with gMicro, one microframe at a
// time, so time stands still unless some thread steps.
std::atomic<uint64_t> gNow{1000000000ull};
std::atomic<uint64_t> gMicro{8000};
std::atomic<int> gLive{0};
// Raised through countUnbalanced() when a descriptor is completed without a matching prepare, or
// freed while user memory is still prepared.
std::atomic<int> gUnbalanced{0};

// One mutex and one condition variable cover the queues and flags of the three workers, so
// waitQuiet() can test them together. Both are allocated once and never destroyed, because the
// detached worker threads may still use them while the process exits.
std::mutex& stateMutex() {
    static auto* m = new std::mutex;
    return *m;
}
std::condition_variable& stateCv() {
    static auto* c = new std::condition_variable;
    return *c;
}
// In serial mode the threads share one processor: a job runs while it holds it, and gives it
// up while it waits.
std::atomic<bool> gSerial{false};
// True while this thread holds cpuMutex(). It tells BlockScope and Worker::loop() whether there is
// something to give back.
thread_local bool tHoldsCpu = false;
std::mutex& cpuMutex() {
    static auto* m = new std::mutex;
    return *m;
}

// Held for the whole advance of one microframe, so that two threads that step at once give the
// bus, timers and audio two separate steps, one after the other.
std::mutex& stepMutex() {
    static auto* m = new std::mutex;
    return *m;
}

}  // namespace

// A detached thread that runs posted jobs one at a time, in the order they were posted. Other
// threads watch its state under stateMutex(), and each change that could end such a wait is
// followed by a notify on stateCv().
class Worker {
public:
    Worker() {
        std::thread([this] { loop(); }).detach();
    }
    void post(std::function<void()> job) {
        std::lock_guard<std::mutex> g(stateMutex());
        jobs_.push_back(std::move(job));
        stateCv().notify_all();
    }
    // Caller holds stateMutex(). A job that waits inside a BlockScope counts as quiet although it
    // has not finished; otherwise step() would wait for a job that itself waits for time to move
    // on.
    bool quietLocked() const { return blocked_ > 0 || idleLocked(); }
    // Caller holds stateMutex(). An empty queue is not enough, because loop() takes a job off the
    // queue before running it.
    bool idleLocked() const { return jobs_.empty() && !running_; }
    // A count and not a flag, since BlockScopes can nest on one thread.
    int blocked_ = 0;
    std::thread::id id_;

private:
    void loop() {
        tCurrent = this;
        {
            std::lock_guard<std::mutex> g(stateMutex());
            id_ = std::this_thread::get_id();
        }
        std::unique_lock<std::mutex> l(stateMutex());
        for (;;) {
            stateCv().wait(l, [this] { return !jobs_.empty(); });
            auto job = std::move(jobs_.front());
            jobs_.pop_front();
            running_ = true;
            // The job runs without stateMutex(), so it can post more work, drain another worker or
            // step the clock, all of which lock that mutex.
            l.unlock();
            if (gSerial) {
                cpuMutex().lock();
                tHoldsCpu = true;
            }
            job();
            // Asks what this thread holds, not what gSerial says now, since the mode may have been
            // switched while the job ran.
            if (tHoldsCpu) {
                tHoldsCpu = false;
                cpuMutex().unlock();
            }
            l.lock();
            // Cleared only after the job has returned, and announced so that waitQuiet() and
            // drain() look at the state again.
            running_ = false;
            stateCv().notify_all();
        }
    }
    std::deque<std::function<void()>> jobs_;
    bool running_ = false;

public:
    static thread_local Worker* tCurrent;
};
thread_local Worker* Worker::tCurrent = nullptr;

namespace {
Worker* allWorkers[3];
// The first call, whatever its index, starts all three workers, and call_once makes threads that
// arrive at the same time wait until the array is filled. i must be 0, 1 or 2.
Worker* makeWorker(int i) {
    static std::once_flag once;
    std::call_once(once, [] {
        for (auto& w : allWorkers) w = new Worker;
    });
    return allWorkers[i];
}
// Waits until each worker is idle or blocked. The calling worker is left out: its own job is still
// running, so waiting for it would never end.
void waitQuiet() {
    makeWorker(0);
    std::unique_lock<std::mutex> l(stateMutex());
    stateCv().wait(l, [] {
        for (Worker* w : allWorkers)
            if (w != Worker::tCurrent && !w->quietLocked()) return false;
        return true;
    });
}
}  // namespace

Worker* completionWorker() { return makeWorker(0); }
Worker* workLoopWorker() { return makeWorker(1); }
Worker* audioWorker() { return makeWorker(2); }
void post(Worker* w, std::function<void()> job) { w->post(std::move(job)); }
bool onWorker(Worker* w) { return Worker::tCurrent == w; }
// Waits until w has run its whole queue. Unlike waitQuiet(), this also waits for a job that is
// merely blocked. Called from w itself it returns at once, since the running job cannot wait for
// its own end.
void drain(Worker* w) {
    if (Worker::tCurrent == w) return;
    BlockScope b;
    // Declared after the BlockScope so that it is destroyed first: ~BlockScope locks stateMutex()
    // again and would deadlock if this thread still held it.
    std::unique_lock<std::mutex> l(stateMutex());
    stateCv().wait(l, [w] { return w->idleLocked(); });
}

uint64_t now() { return gNow.load(); }
uint64_t microframe() { return gMicro.load(); }

// Marks the calling thread as waiting. In serial mode it first hands over the processor, so
// another job can run and bring about what this one waits for. On a thread that is not a worker
// there is no blocked_ count to raise.
BlockScope::BlockScope() {
    if (tHoldsCpu) {
        tHoldsCpu = false;
        releasedCpu = true;
        cpuMutex().unlock();
    }
    if (!Worker::tCurrent) return;
    std::lock_guard<std::mutex> g(stateMutex());
    ++Worker::tCurrent->blocked_;
    // A thread in waitQuiet() may be waiting for just this worker, which has now become quiet.
    stateCv().notify_all();
}
BlockScope::~BlockScope() {
    if (Worker::tCurrent) {
        std::lock_guard<std::mutex> g(stateMutex());
        --Worker::tCurrent->blocked_;
    }
    // Only the scope that gave up the processor takes it back, so nested scopes leave it alone.
    // stateMutex() is already released here: the thread that holds the processor may need it, for
    // example in post(), and the two would wait for each other.
    if (releasedCpu) {
        cpuMutex().lock();
        tHoldsCpu = true;
    }
}

// Advances the simulation by one microframe and then waits for the jobs this set off. Any thread
// may call it, and sleeping or delaying drivers do so through IOSleep() and IODelay(), so waiting
// threads are what drives time.
void step() {
    {
        BlockScope b;
        std::lock_guard<std::mutex> g(stepMutex());
        // The counter and the clock move first, so that code called from the three steps below
        // already sees the new time.
        const uint64_t mf = ++gMicro;
        gNow += kMicroframeNs;
        busStep(mf);
        timerStep(gNow.load());
        audioStep(mf);
    }
    // While this thread waits it must count as blocked. Without that, two workers stepping at the
    // same time would each see the other as busy and neither wait would end.
    BlockScope b;
    waitQuiet();
}

// Time moves in whole microframes, so the clock may end up past the deadline. A deadline already
// reached runs no step.
void runUntil(uint64_t deadline) {
    while (now() < deadline) step();
}

void countObject(int delta) { gLive += delta; }

namespace {
std::atomic<uint64_t> gDriverNs{0};
// Depth of nested DriverMeters on this thread. Only the outermost one measures, so time in nested
// driver calls is not added twice.
thread_local int tMeterDepth = 0;
// Clock reads on this thread since the outermost meter began. ~DriverMeter multiplies them by the
// cost of one read and takes that off the result.
thread_local uint64_t tCpuReads = 0, tWallReads = 0;
// The thread's CPU-time clock is a system call whose cost under load dwarfs a short stand-in
// step, so only the driver's calls and the stand-in's waits read it; the stand-in's short steps
// inside a driver call read the monotonic clock, which needs none.
uint64_t cpuNs() {
    ++tCpuReads;
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return uint64_t(ts.tv_sec) * 1000000000ull + uint64_t(ts.tv_nsec);
}
uint64_t wallNs() {
    ++tWallReads;
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000ull + uint64_t(ts.tv_nsec);
}
// What one read of each clock costs, taken out of what the meter reports.
uint64_t readCost(uint64_t (*clock)()) {
    // The first read, 2000 in the loop and the last one make 2002 reads. From the first sample to
    // the last lie 2001 read times, hence the divisor.
    const uint64_t a = clock();
    for (int i = 0; i < 2000; ++i) clock();
    return (clock() - a) / 2001;
}
uint64_t cpuReadNs() {
    static const uint64_t cost = readCost(cpuNs);
    return cost;
}
uint64_t wallReadNs() {
    static const uint64_t cost = readCost(wallNs);
    return cost;
}
// CPU or wall nanoseconds this thread has spent in outermost StandInScopes within a meter. It
// keeps growing, so a meter remembers its value at the start and uses the difference.
thread_local uint64_t tStandIn = 0;
thread_local int tStandInDepth = 0;
// Under callgrind only the driver's own instructions are collected (bench/kext_callgrind.sh):
// a count that the machine's load does not move.
void toggleCollect() {
#ifdef CALLGRIND_TOGGLE_COLLECT
    CALLGRIND_TOGGLE_COLLECT;
#endif
}
}  // namespace
DriverMeter::DriverMeter() : start(0), standInAtStart(tStandIn) {
    if (tMeterDepth++) return;
    // Measures the read costs before the counters are cleared. On first use this makes thousands
    // of clock reads, which would otherwise fall into the measured time and the read counts.
    cpuReadNs();
    wallReadNs();
    tCpuReads = tWallReads = 0;
    start = cpuNs();
    toggleCollect();
}
DriverMeter::~DriverMeter() {
    if (--tMeterDepth) return;
    toggleCollect();
    const uint64_t spent = cpuNs() - start;
    const uint64_t aside =
        tStandIn - standInAtStart + tCpuReads * cpuReadNs() + tWallReads * wallReadNs();
    // The amount set aside is partly an estimate and can exceed a very short call. These are
    // unsigned values, so the difference is held at 0 to keep it from wrapping to a huge number.
    gDriverNs += spent > aside ? spent - aside : 0;
}
StandInScope::StandInScope(bool waits)
    : inMeter(tMeterDepth != 0), counted(inMeter && tStandInDepth++ == 0), waits(waits), start(0) {
    if (!counted) return;
    toggleCollect();
    // A scope that may wait has to use the CPU clock: wall time would include the time asleep,
    // which the meter's CPU time never contained, and too much would be subtracted.
    start = waits ? cpuNs() : wallNs();
}
StandInScope::~StandInScope() {
    if (counted) {
        tStandIn += (waits ? cpuNs() : wallNs()) - start;
        toggleCollect();
    }
    // Uses the value saved by the constructor, so the depth goes down exactly when this scope
    // raised it.
    if (inMeter) --tStandInDepth;
}
uint64_t driverNs() { return gDriverNs.load(); }
void countUnbalanced() { ++gUnbalanced; }
int liveObjects() { return gLive.load(); }
int unbalanced() { return gUnbalanced.load(); }
uint64_t driverNs();

}  // namespace iokitsim

uint64_t iokitSimNow() { return iokitsim::now(); }
void iokitSimSerialWorkers(bool on) { iokitsim::gSerial = on; }
void iokitSimRun(uint64_t ns) { iokitsim::runUntil(iokitsim::now() + ns); }
int iokitSimLiveObjects() { return iokitsim::liveObjects(); }
int iokitSimUnbalancedDescriptors() { return iokitsim::unbalanced(); }
uint64_t iokitSimDriverCpuNs() {
    namespace s = iokitsim;
    return s::driverNs();
}

// Absolute time is counted in nanoseconds here, which is why the two conversions below pass the
// value through unchanged.
void clock_get_uptime(AbsoluteTime* result) { *result = iokitsim::now(); }
uint64_t mach_absolute_time(void) { return iokitsim::now(); }
void absolutetime_to_nanoseconds(AbsoluteTime t, uint64_t* result) { *result = t; }
void nanoseconds_to_absolutetime(uint64_t ns, AbsoluteTime* result) { *result = ns; }
// The interval is widened to 64 bits before the multiplication: 5000 with a scale of 1000000 gives
// 5000000000, more than 32 bits hold.
void clock_interval_to_deadline(UInt32 interval, UInt32 scale, AbsoluteTime* result) {
    *result = iokitsim::now() + uint64_t{interval} * scale;
}
void IOSleep(unsigned ms) { iokitsim::runUntil(iokitsim::now() + uint64_t{ms} * 1000000); }
// Steps before it tests the time, so even a delay of 0 advances one microframe, whereas IOSleep(0)
// returns without a step.
void IODelay(unsigned us) {
    const uint64_t end = iokitsim::now() + uint64_t{us} * 1000;
    do iokitsim::step();
    while (iokitsim::now() < end);
}

// ---------------------------------------------------------------- memory
void* IOMalloc(vm_size_t size) { return malloc(size ? size : 1); }
void IOFree(void* p, vm_size_t) { free(p); }
// posix_memalign accepts only powers of two that are multiples of the pointer size, so small
// alignments are raised; one that is no power of two yields null. A size of 0 is allocated as 1
// byte.
void* IOMallocAligned(vm_size_t size, vm_offset_t alignment) {
    if (alignment < sizeof(void*)) alignment = sizeof(void*);
    void* p = nullptr;
    if (posix_memalign(&p, alignment, size ? size : 1) != 0) return nullptr;
    return p;
}
void IOFreeAligned(void* p, vm_size_t) { free(p); }

// These return the value from before the change: incrementing 4 returns 4 and leaves 5.
SInt32 OSIncrementAtomic(volatile SInt32* a) { return __atomic_fetch_add(a, 1, __ATOMIC_SEQ_CST); }
SInt32 OSDecrementAtomic(volatile SInt32* a) { return __atomic_fetch_sub(a, 1, __ATOMIC_SEQ_CST); }
SInt32 OSAddAtomic(SInt32 n, volatile SInt32* a) {
    return __atomic_fetch_add(a, n, __ATOMIC_SEQ_CST);
}

// ---------------------------------------------------------------- locks
struct _IOLock {
    std::mutex m;
};
struct _IORecursiveLock {
    std::recursive_mutex m;
};

namespace {
// One sleeping thread. It lives on the stack of IOLockSleepDeadline(), so it has to leave the list
// before that function returns. waitersMutex() guards the list and the woken flags.
struct Waiter {
    void* event;
    bool woken;
};
std::mutex& waitersMutex() {
    static auto* m = new std::mutex;
    return *m;
}
std::list<Waiter*>& waiters() {
    static auto* l = new std::list<Waiter*>;
    return *l;
}
}  // namespace

IOLock* IOLockAlloc(void) { return new (std::nothrow) _IOLock; }
void IOLockFree(IOLock* l) { delete l; }
// A free lock is taken without the cost of the scopes. When it is contended, BlockScope lets
// step() go on without this worker and, in serial mode, frees the processor so that the holder can
// run on to its unlock.
void IOLockLock(IOLock* l) {
    if (l->m.try_lock()) return;
    iokitsim::StandInScope aside(true);
    iokitsim::BlockScope b;
    l->m.lock();
}
bool IOLockTryLock(IOLock* l) { return l->m.try_lock(); }
void IOLockUnlock(IOLock* l) {
    // Handing the lock to a waiting thread is a system call here, a few instructions there.
    iokitsim::StandInScope aside;
    l->m.unlock();
}

// Releases the lock, sleeps until a wakeup for event or until the deadline, and holds the lock
// again on return in both cases. A deadline of 0 means none. The sleeper steps the clock itself,
// so simulated time goes on even if no other thread moves it.
int IOLockSleepDeadline(IOLock* l, void* event, AbsoluteTime deadline, UInt32) {
    iokitsim::StandInScope aside(true);
    Waiter w{event, false};
    {
        std::lock_guard<std::mutex> g(waitersMutex());
        // Joins the list before the lock is released. The other way round, a wakeup sent by the
        // next lock holder could come before the entry exists and be lost.
        waiters().push_back(&w);
    }
    l->m.unlock();
    int result = THREAD_AWAKENED;
    for (;;) {
        {
            std::lock_guard<std::mutex> g(waitersMutex());
            // Tested before the deadline, so a wakeup that arrives in the same step as the timeout
            // counts as a wakeup.
            if (w.woken) break;
            if (deadline && iokitsim::now() >= deadline) {
                result = THREAD_TIMED_OUT;
                break;
            }
        }
        iokitsim::step();
    }
    {
        std::lock_guard<std::mutex> g(waitersMutex());
        waiters().remove(&w);
    }
    IOLockLock(l);
    return result;
}
int IOLockSleep(IOLock* l, void* event, UInt32 inter) {
    return IOLockSleepDeadline(l, event, 0, inter);
}
// Sets flags that the sleepers notice after their current step. A wakeup that finds no sleeper is
// not remembered.
void IOLockWakeup(IOLock*, void* event, bool oneThread) {
    iokitsim::StandInScope aside;
    std::lock_guard<std::mutex> g(waitersMutex());
    // Entries already woken are passed over, since they stay listed until their thread runs. If A
    // and B sleep on one event, two wakeups with oneThread therefore reach A and then B, not A
    // twice.
    for (Waiter* w : waiters())
        if (w->event == event && !w->woken) {
            w->woken = true;
            if (oneThread) break;
        }
}

IOSimpleLock* IOSimpleLockAlloc(void) { return IOLockAlloc(); }
void IOSimpleLockFree(IOSimpleLock* l) { IOLockFree(l); }
void IOSimpleLockLock(IOSimpleLock* l) { IOLockLock(l); }
bool IOSimpleLockTryLock(IOSimpleLock* l) { return IOLockTryLock(l); }
void IOSimpleLockUnlock(IOSimpleLock* l) { IOLockUnlock(l); }
// Interrupts are not modelled: this is a plain lock, the returned state is a constant, and the
// matching unlock ignores it.
IOInterruptState IOSimpleLockLockDisableInterrupt(IOSimpleLock* l) {
    IOLockLock(l);
    return 0;
}
void IOSimpleLockUnlockEnableInterrupt(IOSimpleLock* l, IOInterruptState) { IOLockUnlock(l); }

IORecursiveLock* IORecursiveLockAlloc(void) { return new (std::nothrow) _IORecursiveLock; }
void IORecursiveLockFree(IORecursiveLock* l) { delete l; }
void IORecursiveLockLock(IORecursiveLock* l) {
    // Also succeeds when this thread already holds the lock, so only contention with another
    // thread reaches the wait below.
    if (l->m.try_lock()) return;
    iokitsim::StandInScope aside(true);
    iokitsim::BlockScope b;
    l->m.lock();
}
bool IORecursiveLockTryLock(IORecursiveLock* l) { return l->m.try_lock(); }
void IORecursiveLockUnlock(IORecursiveLock* l) {
    iokitsim::StandInScope aside;
    l->m.unlock();
}

// ---------------------------------------------------------------- object model
namespace {
std::mutex& classMutex() {
    static auto* m = new std::mutex;
    return *m;
}
// Filled by the constructors of static metaclass objects, whose order across source files is not
// fixed. Creating the map on first use means it exists for whichever comes first.
std::map<std::string, const OSMetaClass*>& classes() {
    static auto* m = new std::map<std::string, const OSMetaClass*>;
    return *m;
}
}  // namespace

// Makes the class available to lookup by name, which newUserClient() needs. Registering a name
// again replaces the earlier entry.
OSMetaClass::OSMetaClass(const char* name, const OSMetaClass* super, unsigned int size,
                         OSObject* (*alloc)())
    : name_(name), super_(super), size_(size), alloc_(alloc) {
    std::lock_guard<std::mutex> g(classMutex());
    classes()[name] = this;
}
// Walks up the chain from the class itself, so a class counts as a subclass of itself.
bool OSMetaClass::isSubclassOf(const OSMetaClass* other) const {
    for (const OSMetaClass* m = this; m; m = m->super_)
        if (m == other) return true;
    return false;
}
const OSMetaClass* OSMetaClass::getMetaClassWithName(const char* name) {
    if (!name) return nullptr;
    std::lock_guard<std::mutex> g(classMutex());
    auto it = classes().find(name);
    return it == classes().end() ? nullptr : it->second;
}
OSObject* OSMetaClass::allocClassWithName(const char* name) {
    const OSMetaClass* m = getMetaClassWithName(name);
    return m ? m->alloc() : nullptr;
}
// Gives back the same pointer with no added reference, or null when either argument is null or the
// class does not match.
OSMetaClassBase* OSMetaClassBase::safeMetaCast(const OSMetaClassBase* me, const OSMetaClass* to) {
    if (!me || !to || !me->getMetaClass()->isSubclassOf(to)) return nullptr;
    return const_cast<OSMetaClassBase*>(me);
}

const OSMetaClass OSObject::gMetaClass("OSObject", nullptr, sizeof(OSObject), nullptr);
const OSMetaClass* OSObject::getMetaClass() const { return &gMetaClass; }
OSObject::OSObject() { iokitsim::countObject(1); }
// Object memory starts out zeroed, as in the kernel. Failure has to throw: for an operator new
// that may throw, the language takes the result as non-null and runs the constructor on it.
void* OSObject::operator new(size_t size) {
    void* p = calloc(1, size);
    if (!p) throw std::bad_alloc();
    return p;
}
void OSObject::operator delete(void* memory, size_t) { ::free(memory); }
OSObject::~OSObject() { iokitsim::countObject(-1); }
void OSObject::retain() const { ++count_; }
// The last release calls free() and not delete, so that a subclass can first drop what it holds.
// Such overrides end by calling their parent's free(), down to OSObject::free(), which destroys
// the object.
void OSObject::release() const {
    if (--count_ == 0) const_cast<OSObject*>(this)->free();
}
void OSObject::free() { delete this; }

OSDefineMetaClassAndStructors(OSNumber,
                              OSObject) OSNumber* OSNumber::withNumber(unsigned long long value,
                                                                       unsigned int bits) {
    auto* n = new OSNumber;
    // Cuts the value to its width: 0x1FF with 8 bits is kept as 0xFF. A width of 64 skips the
    // mask, because shifting a 64-bit value by 64 is undefined.
    if (bits < 64) value &= (1ull << bits) - 1;
    n->value_ = value;
    n->bits_ = bits;
    return n;
}
OSDefineMetaClassAndStructors(OSString,
                              OSObject) OSString* OSString::withCString(const char* text) {
    auto* s = new OSString;
    s->text_ = text ? text : "";
    return s;
}
OSDefineMetaClassAndStructors(OSDictionary,
                              OSObject) OSDictionary* OSDictionary::withCapacity(unsigned int) {
    return new OSDictionary;
}
bool OSDictionary::setObject(const char* key, const OSMetaClassBase* object) {
    auto* o = OSDynamicCast(OSObject, object);
    if (!key || !o) return false;
    // Retained before the old value is released, so that storing the object already held under
    // this key cannot destroy it in between.
    o->retain();
    auto& slot = items_[key];
    if (slot) slot->release();
    slot = o;
    return true;
}
// The caller gets a borrowed pointer. It has to retain the object to keep it beyond the removal or
// replacement of the entry.
OSObject* OSDictionary::getObject(const char* key) const {
    auto it = key ? items_.find(key) : items_.end();
    return it == items_.end() ? nullptr : it->second;
}
void OSDictionary::removeObject(const char* key) {
    auto it = items_.find(key);
    if (it == items_.end()) return;
    it->second->release();
    items_.erase(it);
}
void OSDictionary::free() {
    for (auto& kv : items_) kv.second->release();
    items_.clear();
    OSObject::free();
}

// ---------------------------------------------------------------- registry entries
namespace {
std::atomic<uint64_t> gNextEntryId{0x100000100ull};
// Guards the registry's properties and the links between services. It is recursive because open()
// and close() hold it while calling handleOpen() and handleClose(), whose overrides may call
// locking methods such as isOpen().
std::recursive_mutex& treeMutex() {
    static auto* m = new std::recursive_mutex;
    return *m;
}
}  // namespace

OSDefineMetaClassAndStructors(IORegistryEntry, OSObject) OSObject* IORegistryEntry::getProperty(
    const char* key) const {
    std::lock_guard<std::recursive_mutex> g(treeMutex());
    auto it = key ? props_.find(key) : props_.end();
    return it == props_.end() ? nullptr : it->second;
}
bool IORegistryEntry::setProperty(const char* key, OSObject* object) {
    if (!key || !object) return false;
    std::lock_guard<std::recursive_mutex> g(treeMutex());
    // Zero means that the entry has no id yet; later properties leave the number as it is.
    if (!id_) id_ = gNextEntryId++;
    object->retain();
    auto& slot = props_[key];
    if (slot) slot->release();
    slot = object;
    return true;
}
bool IORegistryEntry::setProperty(const char* key, unsigned long long n, unsigned int bits) {
    OSNumber* num = OSNumber::withNumber(n, bits);
    bool ok = setProperty(key, num);
    // The table has taken its own reference if the call succeeded, so the creating one is dropped
    // either way. On failure this destroys the number.
    num->release();
    return ok;
}
bool IORegistryEntry::setProperty(const char* key, const char* text) {
    OSString* s = OSString::withCString(text);
    bool ok = setProperty(key, s);
    s->release();
    return ok;
}
void IORegistryEntry::removeProperty(const char* key) {
    std::lock_guard<std::recursive_mutex> g(treeMutex());
    auto it = props_.find(key);
    if (it == props_.end()) return;
    it->second->release();
    props_.erase(it);
}
void IORegistryEntry::free() {
    for (auto& kv : props_) kv.second->release();
    props_.clear();
    OSObject::free();
}

// ---------------------------------------------------------------- services
OSDefineMetaClassAndStructors(IOService, IORegistryEntry)

    bool IOService::init(OSDictionary* dictionary) {
    if (!OSObject::init()) return false;
    if (dictionary) {
        // A personality's keys become the service's properties.
        for (const char* key : {"IOUserClientClass", "IOClass", "IOProviderClass"})
            if (OSObject* o = dictionary->getObject(key)) setProperty(key, o);
    }
    return true;
}
IOService* IOService::probe(IOService*, SInt32*) { return this; }
bool IOService::start(IOService*) {
    // terminate() calls stop() only on services with this flag set.
    started_ = true;
    return true;
}
void IOService::stop(IOService*) {}
// Links this service under a provider, and fails if it already has one. Each side retains the
// other, so neither is destroyed while linked; detach() drops both references.
bool IOService::attach(IOService* provider) {
    if (!provider) return false;
    std::lock_guard<std::recursive_mutex> g(treeMutex());
    if (provider_) return false;
    provider_ = provider;
    provider->clients_.push_back(this);
    retain();
    provider->retain();
    return true;
}
void IOService::detach(IOService* provider) {
    {
        std::lock_guard<std::recursive_mutex> g(treeMutex());
        if (!provider || provider_ != provider) return;
        auto& c = provider->clients_;
        c.erase(std::remove(c.begin(), c.end(), this), c.end());
        provider_ = nullptr;
    }
    // Both references are dropped outside the lock, as either may be the last and run a free().
    // The service's own goes last, because it may destroy this object.
    provider->release();
    release();
}

bool IOService::open(IOService* forClient, IOOptionBits options, void* arg) {
    if (isInactive() || !forClient) return false;
    std::lock_guard<std::recursive_mutex> g(treeMutex());
    return handleOpen(forClient, options, arg);
}
// A close from a client that does not have the service open is ignored.
void IOService::close(IOService* forClient, IOOptionBits options) {
    std::lock_guard<std::recursive_mutex> g(treeMutex());
    if (handleIsOpen(forClient)) handleClose(forClient, options);
}
bool IOService::isOpen(const IOService* forClient) const {
    std::lock_guard<std::recursive_mutex> g(treeMutex());
    return handleIsOpen(forClient);
}
// One client at a time. A second open by the same client succeeds but is not counted, so a single
// close ends it.
bool IOService::handleOpen(IOService* forClient, IOOptionBits, void*) {
    if (openClient_ && openClient_ != forClient) return false;
    openClient_ = forClient;
    return true;
}
void IOService::handleClose(IOService* forClient, IOOptionBits) {
    if (openClient_ == forClient) openClient_ = nullptr;
}
// Null asks whether any client has the service open.
bool IOService::handleIsOpen(const IOService* forClient) const {
    return forClient ? openClient_ == forClient : openClient_ != nullptr;
}

namespace {
// Lists a service before its clients, at each level. terminate() depends on this: read backwards,
// the list has clients before their providers. The caller holds treeMutex().
void collect(IOService* s, std::vector<IOService*>* out) {
    out->push_back(s);
    for (IOService* c : std::vector<IOService*>(s->clients_)) collect(c, out);
}
}  // namespace

// Shuts down this service and everything attached below it. For P with client C and C's client U,
// willTerminate() goes P, C, U, while didTerminate(), stop() and detach() go U, C, P, so a
// provider is still in place when its client stops. A service without a provider gets none of
// these calls. A second call returns false.
bool IOService::terminate(IOOptionBits options) {
    std::vector<IOService*> tree;
    {
        std::lock_guard<std::recursive_mutex> g(treeMutex());
        if (inactive_) return false;
        collect(this, &tree);
        for (IOService* s : tree) {
            // Keeps each service alive through the passes below, since detach() drops a reference
            // that may otherwise be the last.
            s->retain();
            s->inactive_ = true;
        }
    }
    for (IOService* s : tree) iokitsim::unpublishService(s);
    for (IOService* s : tree)
        if (s->provider_) s->willTerminate(s->provider_, options);
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        IOService* s = *it;
        IOService* p = s->provider_;
        if (!p) continue;
        bool defer = false;
        s->didTerminate(p, options, &defer);
        // didTerminate() gives the client the chance to close its provider; an open that remains
        // is closed here, before stop().
        if (p->isOpen(s)) p->close(s);
        if (s->started_) {
            s->started_ = false;
            s->stop(p);
        }
        s->detach(p);
    }
    for (IOService* s : tree) s->release();
    return true;
}
bool IOService::willTerminate(IOService*, IOOptionBits) { return true; }
bool IOService::didTerminate(IOService*, IOOptionBits, bool* defer) {
    if (defer) *defer = false;
    return true;
}

// Asks up the provider chain until a service overrides this; null if none does.
IOWorkLoop* IOService::getWorkLoop() const {
    return provider_ ? provider_->getWorkLoop() : nullptr;
}
IOReturn IOService::message(UInt32, IOService*, void*) { return kIOReturnUnsupported; }
void IOService::registerService(IOOptionBits) {}

// Creates the class named by the IOUserClientClass property, then initialises, attaches and starts
// it. A failure undoes the steps done so far and leaves *handler null. On success the caller owns
// one reference, next to the one attach() took.
IOReturn IOService::newUserClient(task_t owningTask, void* securityID, UInt32 type,
                                  OSDictionary* properties, IOUserClient** handler) {
    if (!handler) return kIOReturnBadArgument;
    *handler = nullptr;
    auto* name = OSDynamicCast(OSString, getProperty("IOUserClientClass"));
    if (!name) return kIOReturnUnsupported;
    OSObject* obj = OSMetaClass::allocClassWithName(name->getCStringNoCopy());
    IOUserClient* client = OSDynamicCast(IOUserClient, obj);
    if (!client) {
        if (obj) obj->release();
        return kIOReturnUnsupported;
    }
    if (!client->initWithTask(owningTask, securityID, type, properties)) {
        client->release();
        return kIOReturnBadArgument;
    }
    if (!client->attach(this)) {
        client->release();
        return kIOReturnError;
    }
    if (!client->start(this)) {
        client->detach(this);
        client->release();
        return kIOReturnNotPermitted;
    }
    // Set here too, so that terminate() also stops a client whose start() override does not call
    // IOService::start().
    client->started_ = true;
    *handler = client;
    return kIOReturnSuccess;
}

void IOService::PMinit() {}
// With no driver registered, changePowerStateTo() returns kIOReturnBadArgument.
void IOService::PMstop() { powerDriver_ = nullptr; }
IOReturn IOService::joinPMtree(IOService*) { return kIOReturnSuccess; }
IOReturn IOService::registerPowerDriver(IOService* driver, IOPMPowerState* states,
                                        unsigned long count) {
    if (!driver || !states || !count) return kIOReturnBadArgument;
    powerDriver_ = driver;
    powerStates_.assign(states, states + count);
    return kIOReturnSuccess;
}
// Ordinals index the registered states: with three of them, 0 to 2 are valid. Asking for the
// current state succeeds without calling the driver.
IOReturn IOService::changePowerStateTo(unsigned long ordinal) {
    if (!powerDriver_ || ordinal >= powerStates_.size()) return kIOReturnBadArgument;
    if (ordinal == powerState_) return kIOReturnSuccess;
    const IOPMPowerFlags caps = powerStates_[ordinal].capabilityFlags;
    powerDriver_->powerStateWillChangeTo(caps, ordinal, this);
    powerDriver_->setPowerState(ordinal, this);
    // Updated between the two notices, so the driver still finds the old state during
    // powerStateWillChangeTo() and the new one during powerStateDidChangeTo().
    powerState_ = ordinal;
    powerDriver_->powerStateDidChangeTo(caps, ordinal, this);
    return kIOReturnSuccess;
}
IOReturn IOService::setPowerState(unsigned long, IOService*) { return IOPMAckImplied; }
IOReturn IOService::powerStateWillChangeTo(IOPMPowerFlags, unsigned long, IOService*) {
    return IOPMAckImplied;
}
IOReturn IOService::powerStateDidChangeTo(IOPMPowerFlags, unsigned long, IOService*) {
    return IOPMAckImplied;
}

namespace {
// Searches depth first, starting with the service itself, and returns the first one with a power
// driver.
IOService* findPowered(IOService* s) {
    if (s->powerDriver_) return s;
    for (IOService* c : s->clients_)
        if (IOService* f = findPowered(c)) return f;
    return nullptr;
}
}  // namespace

void iokitSimSetPowerState(IOService* service, unsigned long state) {
    IOService* s = findPowered(service);
    if (s) s->changePowerStateTo(state);
}
