// The one clock, idle accounting, Mach semaphores and time, unfair locks.
#include <mach/mach.h>
#include <os/lock.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <list>
#include <map>
#include <mutex>
#include <thread>

#include "cf_internal.h"
#include "cf_sim.h"

namespace cfsim {
namespace {

// Keeps one clock for the whole process, either steady real time or a virtual count advanced in
// steps of at most 125 microseconds, beside a count of unfinished work. Posted work raises that
// count and a blocking thread takes its own share out. Each step wakes expired waiters, runs the
// hooks and run loops, then waits for the count to reach zero or for two seconds. Threads waiting
// on a deadline or a timed semaphore push the virtual clock forward themselves through
// stepTowards. Mach time reads the same clock, while the unfair locks only spin on a word.
constexpr uint64_t kStepNs = 125000;  // one bus microframe

struct Waiter {
    uint64_t deadline;
    // Share of `busy` the sleeping thread took out; whoever sets `woken` puts it back.
    long held;
    bool woken;
    // Compared by address and never followed; the semaphores pass their Sem here.
    const void* key;
};

struct World {
    std::mutex m;
    std::condition_variable idle;
    long busy = 0;
    bool virt = false;
    uint64_t virtNow = 1000000000;  // host time never starts at 0
    // Held for the length of one step. Where both mutexes are needed it is taken before `m`;
    // stepTowards, which already holds `m`, may only try_lock it, or the two orders could
    // deadlock.
    std::mutex advancing;
    std::condition_variable ticked;
    std::list<Waiter*> waiters;
    std::map<int, ClockHook> hooks;
    int nextHook = 1;
};

World& world() {
    static World* w = new World;  // lives as long as the detached worker threads
    return *w;
}

// Work items this thread has adopted and not finished, so that a blocking call knows how much to
// take out of `busy`.
thread_local long tlHeld = 0;

uint64_t realNow() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

}  // namespace

void useVirtualClock(bool on) {
    World& w = world();
    std::lock_guard<std::mutex> l(w.m);
    // Starts from real time so that turning the virtual clock on does not make time jump; a
    // repeated call keeps the virtual time reached so far.
    if (on && !w.virt) w.virtNow = realNow();
    w.virt = on;
}

bool virtualClock() {
    World& w = world();
    std::lock_guard<std::mutex> l(w.m);
    return w.virt;
}

uint64_t nowNs() {
    World& w = world();
    std::lock_guard<std::mutex> l(w.m);
    return w.virt ? w.virtNow : realNow();
}

// Counts the item before a thread picks it up, so the clock sees it while still queued. Post makes
// `busy` 1, workAdopted makes the running thread's tlHeld 1, and workDone on that same thread
// takes both back to 0.
void workPosted() {
    World& w = world();
    std::lock_guard<std::mutex> l(w.m);
    ++w.busy;
}

void workAdopted() { ++tlHeld; }

void workDone() {
    World& w = world();
    std::lock_guard<std::mutex> l(w.m);
    --w.busy;
    --tlHeld;
    if (w.busy <= 0) w.idle.notify_all();
}

Suspend::Suspend() {
    World& w = world();
    std::lock_guard<std::mutex> l(w.m);
    // Kept so that the destructor adds back exactly what was taken, whatever tlHeld is by then.
    held_ = tlHeld;
    w.busy -= held_;
    if (w.busy <= 0) w.idle.notify_all();
}

Suspend::~Suspend() {
    World& w = world();
    std::lock_guard<std::mutex> l(w.m);
    w.busy += held_;
}

static void waitIdleSuspended() {
    World& w = world();
    std::unique_lock<std::mutex> l(w.m);
    // A handler stuck on a lock that a waiting thread holds must not stop the world for good.
    w.idle.wait_for(l, std::chrono::seconds(2), [&] { return w.busy <= 0; });
}

// Takes the caller's own items out first; otherwise a worker calling this would wait for itself
// until the time-out.
void drain() {
    Suspend s;
    waitIdleSuspended();
}

int addClockHook(ClockHook hook) {
    World& w = world();
    std::lock_guard<std::mutex> l(w.m);
    w.hooks[w.nextHook] = std::move(hook);
    return w.nextHook++;
}

void removeClockHook(int id) {
    World& w = world();
    // Steps run a copy of the hooks, so erasing alone would not stop a call under way. A hook must
    // not remove hooks itself, since its thread already holds this mutex.
    std::lock_guard<std::mutex> a(w.advancing);  // not while a step runs it
    std::lock_guard<std::mutex> l(w.m);
    w.hooks.erase(id);
}

// Under `advancing`.
static void stepLocked(uint64_t ns) {
    World& w = world();
    uint64_t now;
    std::map<int, ClockHook> hooks;
    {
        std::lock_guard<std::mutex> l(w.m);
        w.virtNow += ns;
        now = w.virtNow;
        // Copied so that the hooks run without `m`, which nowNs and workPosted lock again.
        hooks = w.hooks;
        for (Waiter* x : w.waiters)
            if (!x->woken && x->deadline <= now) {
                x->woken = true;
                // Counted here rather than by the woken thread, so the idle wait below covers it
                // even before it is scheduled.
                w.busy += x->held;
            }
        w.ticked.notify_all();
    }
    // Work that falls due at this time is started first and waited for last, so it can finish
    // before the next step.
    for (auto& h : hooks) h.second(now);
    runLoopsClockAdvanced();
    waitIdleSuspended();
}

// Splits the span into steps: 300000 ns runs as 125000, 125000 and 50000. On the real clock it
// just sleeps.
void advanceNs(uint64_t ns) {
    if (!virtualClock()) {
        std::this_thread::sleep_for(std::chrono::nanoseconds(ns));
        return;
    }
    World& w = world();
    Suspend s;
    // Lets work posted earlier finish at the old time before the clock moves.
    waitIdleSuspended();
    while (ns > 0) {
        const uint64_t step = ns < kStepNs ? ns : kStepNs;
        std::lock_guard<std::mutex> a(w.advancing);
        stepLocked(step);
        ns -= step;
    }
}

// Makes at most one step, or sleeps about a millisecond of real time while another thread steps.
// It can return before the deadline, so callers loop and look again.
void stepTowards(uint64_t deadline, const void* key) {
    World& w = world();
    std::unique_lock<std::mutex> l(w.m);
    const long held = tlHeld;
    w.busy -= held;
    if (w.busy <= 0) w.idle.notify_all();
    if (w.advancing.try_lock()) {
        const uint64_t now = w.virtNow;
        l.unlock();
        // With 200000 ns to go this steps 125000, and the caller's next round steps the other
        // 75000.
        if (now < deadline) stepLocked(deadline - now < kStepNs ? deadline - now : kStepNs);
        w.advancing.unlock();
        l.lock();
        w.busy += held;
        return;
    }
    // Someone else moves the clock: wait for the deadline (or a wake-up) rather than queue
    // behind them. Whoever wakes this thread counts it busy again at once, so the clock does
    // not run on before it has looked.
    Waiter me{deadline, held, false, key};
    w.waiters.push_back(&me);
    // The short limit brings the caller back to try stepping itself once the other thread has
    // stopped.
    w.ticked.wait_for(l, std::chrono::milliseconds(1), [&] { return me.woken; });
    // The entry lives on this stack, so it must leave the list before the function returns.
    w.waiters.remove(&me);
    // A waker has already added `held`; adding it again would leave `busy` too high and stall
    // later steps.
    if (!me.woken) w.busy += held;
}

void wakeWaiters(const void* key) {
    World& w = world();
    std::lock_guard<std::mutex> l(w.m);
    for (Waiter* x : w.waiters)
        if (x->key == key && !x->woken) {
            x->woken = true;
            w.busy += x->held;
        }
    w.ticked.notify_all();
}

void waitUntilNs(uint64_t deadline) {
    // Rechecks the mode each round, as the clock can be switched during the wait.
    for (;;) {
        const uint64_t now = nowNs();
        if (now >= deadline) return;
        if (!virtualClock()) {
            std::this_thread::sleep_for(std::chrono::nanoseconds(deadline - now));
            continue;
        }
        stepTowards(deadline);
    }
}

}  // namespace cfsim

// ---- Mach time ----

uint64_t mach_absolute_time(void) { return cfsim::nowNs(); }

kern_return_t mach_timebase_info(mach_timebase_info_t info) {
    if (!info) return KERN_INVALID_ARGUMENT;
    // A ratio of 1/1 makes one tick one nanosecond, matching nowNs.
    info->numer = 1;
    info->denom = 1;
    return KERN_SUCCESS;
}

kern_return_t mach_wait_until(uint64_t deadline) {
    cfsim::waitUntilNs(deadline);
    return KERN_SUCCESS;
}

// ---- Mach ports and semaphores ----

namespace {

struct Sem {
    std::mutex m;
    std::condition_variable cv;
    int count = 0;
};

struct SemTable {
    std::mutex m;
    std::map<semaphore_t, std::shared_ptr<Sem>> sems;
    semaphore_t next = 0x1003;
};

SemTable& sems() {
    static SemTable* t = new SemTable;
    return *t;
}

// Shares ownership, so a Sem stays alive for a thread using it after semaphore_destroy has dropped
// it from the table.
std::shared_ptr<Sem> findSem(semaphore_t s) {
    SemTable& t = sems();
    std::lock_guard<std::mutex> l(t.m);
    auto it = t.sems.find(s);
    return it == t.sems.end() ? nullptr : it->second;
}

}  // namespace

mach_port_t mach_task_self(void) { return 0x103; }

kern_return_t mach_port_deallocate(task_t, mach_port_name_t name) {
    return name == MACH_PORT_NULL ? KERN_INVALID_NAME : KERN_SUCCESS;
}

kern_return_t semaphore_create(task_t, semaphore_t* semaphore, int policy, int value) {
    if (!semaphore || value < 0 || (policy != SYNC_POLICY_FIFO && policy != SYNC_POLICY_LIFO))
        return KERN_INVALID_ARGUMENT;
    SemTable& t = sems();
    std::lock_guard<std::mutex> l(t.m);
    auto s = std::make_shared<Sem>();
    s->count = value;
    *semaphore = t.next;
    // Names go up by 4, so the first two are 0x1003 and 0x1007, and a destroyed name is not handed
    // out next.
    t.next += 4;
    t.sems[*semaphore] = s;
    return KERN_SUCCESS;
}

kern_return_t semaphore_destroy(task_t, semaphore_t semaphore) {
    SemTable& t = sems();
    std::shared_ptr<Sem> s;
    {
        std::lock_guard<std::mutex> l(t.m);
        auto it = t.sems.find(semaphore);
        if (it == t.sems.end()) return KERN_INVALID_ARGUMENT;
        s = it->second;
        t.sems.erase(it);
    }
    return KERN_SUCCESS;
}

kern_return_t semaphore_signal(semaphore_t semaphore) {
    auto s = findSem(semaphore);
    if (!s) return KERN_INVALID_ARGUMENT;
    {
        std::lock_guard<std::mutex> l(s->m);
        ++s->count;
        s->cv.notify_one();
    }
    // The condition variable reaches threads blocked on the Sem; this reaches those asleep in
    // stepTowards, which wait on the world's own variable.
    cfsim::wakeWaiters(s.get());
    return KERN_SUCCESS;
}

kern_return_t semaphore_wait(semaphore_t semaphore) {
    auto s = findSem(semaphore);
    if (!s) return KERN_INVALID_ARGUMENT;
    // While blocked, this thread's items must not hold the clock back.
    cfsim::Suspend idle;
    std::unique_lock<std::mutex> l(s->m);
    s->cv.wait(l, [&] { return s->count > 0; });
    --s->count;
    return KERN_SUCCESS;
}

kern_return_t semaphore_timedwait(semaphore_t semaphore, mach_timespec_t wait_time) {
    auto s = findSem(semaphore);
    if (!s || wait_time.tv_nsec < 0 || wait_time.tv_nsec >= 1000000000)
        return KERN_INVALID_ARGUMENT;
    // A wait of 1 s and 500000000 ns ends 1500000000 ns from now on whichever clock is in use.
    const uint64_t deadline =
        cfsim::nowNs() + uint64_t(wait_time.tv_sec) * 1000000000ull + uint64_t(wait_time.tv_nsec);
    for (;;) {
        {
            std::unique_lock<std::mutex> l(s->m);
            if (!cfsim::virtualClock()) {
                cfsim::Suspend idle;
                const uint64_t now = cfsim::nowNs();
                if (now < deadline)
                    s->cv.wait_for(l, std::chrono::nanoseconds(deadline - now),
                                   [&] { return s->count > 0; });
            }
            // Tested before the deadline, so a zero wait still takes an available count.
            if (s->count > 0) {
                --s->count;
                return KERN_SUCCESS;
            }
        }
        if (cfsim::nowNs() >= deadline) return KERN_OPERATION_TIMED_OUT;
        // The Sem's mutex is released by now, so a signal can get in while time moves.
        cfsim::stepTowards(deadline, s.get());
    }
}

// ---- Unfair locks ----

void os_unfair_lock_lock(os_unfair_lock_t lock) {
    std::atomic_ref<uint32_t> v(lock->_os_unfair_lock_opaque);
    uint32_t expected = 0;
    while (!v.compare_exchange_weak(expected, 1, std::memory_order_acquire)) {
        // A failed exchange stores the value it saw in `expected`; left at 1, the next try would
        // swap 1 for 1 and enter a held lock.
        expected = 0;
        std::this_thread::yield();
    }
}

bool os_unfair_lock_trylock(os_unfair_lock_t lock) {
    std::atomic_ref<uint32_t> v(lock->_os_unfair_lock_opaque);
    uint32_t expected = 0;
    return v.compare_exchange_strong(expected, 1, std::memory_order_acquire);
}

void os_unfair_lock_unlock(os_unfair_lock_t lock) {
    std::atomic_ref<uint32_t> v(lock->_os_unfair_lock_opaque);
    // Release pairs with the acquire in lock and trylock, so the next holder sees the writes made
    // under the lock.
    v.store(0, std::memory_order_release);
}
