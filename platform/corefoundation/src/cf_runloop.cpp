// Run loops on the stand-in clock: version-0 sources and timers, run by CFRunLoopRun.
#include <CoreFoundation/CFRunLoop.h>
#include <CoreFoundation/CFString.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <vector>

#include "cf_internal.h"
#include "cf_object.h"
#include "cf_sim.h"

using namespace cfsim;

struct __CFRunLoop;

namespace {

// Held around changes to the loop registry and to the shared state of loops, sources and timers.
// The mutex is heap-allocated and not destroyed, so a thread still running at process exit can
// lock it. It isn't recursive: client callbacks and the CFRunLoopRemove functions must be called
// with it released.
std::mutex& rlMutex() {
    static auto* m = new std::mutex;
    return *m;
}

// The destructor gives back the info reference that CFRunLoopSourceCreate took through ctx.retain.
// Both callbacks are optional, and the zeroed ctx leaves them null.
struct Source : CFObj {
    Source() : CFObj(kTypeRunLoopSource) {}
    ~Source() override {
        if (ctx.release) ctx.release(ctx.info);
    }
    CFRunLoopSourceContext ctx{};
    // Stays set until a pass of CFRunLoopRun collects the source, so several signals before that
    // pass lead to one perform.
    bool signaled = false;
    bool valid = true;
};

struct Timer : CFObj {
    Timer() : CFObj(kTypeRunLoopTimer) {}
    ~Timer() override {
        if (ctx.release) ctx.release(ctx.info);
    }
    CFRunLoopTimerContext ctx{};
    CFRunLoopTimerCallBack callout = nullptr;
    // Seconds on the clock of nowSeconds, so it compares directly with CFAbsoluteTimeGetCurrent.
    double fireDate = 0;
    // Zero marks a one-shot timer.
    double interval = 0;
    bool valid = true;
};

struct Loop : CFObj {
    Loop() : CFObj(kTypeRunLoop, true) {}
    std::condition_variable cv;
    std::vector<Source*> sources;  // each retained by the loop
    // Also retained, from CFRunLoopAddTimer until CFRunLoopRemoveTimer.
    std::vector<Timer*> timers;
    bool running = false;
    bool stopped = false;
    bool kicked = false;   // something is due
    bool counted = false;  // the kick counts as posted work (the loop was waiting)
    bool adopted = false;  // the loop thread carries that work while it runs handlers
};

// CFRunLoopGetCurrent adds one loop per calling thread and nothing erases it, so a Loop pointer
// taken from here stays usable after the mutex is dropped.
std::set<Loop*>& loops() {
    static auto* s = new std::set<Loop*>;
    return *s;
}

double nowSeconds() { return static_cast<double>(nowNs()) / 1e9; }

// Under rlMutex.
void kick(Loop* l) {
    // A loop that isn't running needs no kick, because CFRunLoopRun examines its sources and
    // timers on the first pass. While kicked is set, further kicks post no second item of work.
    if (l->running && !l->kicked) {
        l->kicked = true;
        // A loop busy in a handler (perhaps waiting on the clock) takes it up afterwards.
        if (!l->adopted) {
            // Records that workPosted was called, so that CFRunLoopRun knows it owes the matching
            // workAdopted and workDone.
            l->counted = true;
            workPosted();
        }
    }
    l->cv.notify_all();
}

Loop* loopOf(CFRunLoopRef rl) { return as<Loop>(rl, kTypeRunLoop); }

// A fire date equal to now counts as due, the same test CFRunLoopRun applies when it picks a
// timer.
bool timerDue(Loop* l, double now) {
    for (Timer* t : l->timers)
        if (t->valid && t->fireDate <= now) return true;
    return false;
}

}  // namespace

namespace cfsim {
// A loop waiting on the virtual clock isn't woken by the clock itself, so the loops with a due
// timer are kicked here. For an idle loop the work is thus posted before this call returns.
void runLoopsClockAdvanced() {
    std::lock_guard<std::mutex> g(rlMutex());
    const double now = nowSeconds();
    for (Loop* l : loops())
        if (l->running && timerDue(l, now)) kick(l);
}
}  // namespace cfsim

const CFRunLoopMode kCFRunLoopDefaultMode = CFSTR("kCFRunLoopDefaultMode");
const CFRunLoopMode kCFRunLoopCommonModes = CFSTR("kCFRunLoopCommonModes");

CFAbsoluteTime CFAbsoluteTimeGetCurrent(void) { return nowSeconds(); }

CFRunLoopRef CFRunLoopGetCurrent(void) {
    thread_local Loop* mine = nullptr;
    if (!mine) {
        mine = new Loop;
        std::lock_guard<std::mutex> g(rlMutex());
        loops().insert(mine);
    }
    // References carry the address of the CFObj base, the form objectOf returns and as<T> casts
    // down from. Hence the step through CFObj* before the reinterpret_cast.
    return reinterpret_cast<CFRunLoopRef>(static_cast<CFObj*>(mine));
}

// Runs passes on the calling thread until stopped or until no source or timer is left. A pass
// collects the signaled sources and at most one due timer under the lock, runs them unlocked and
// starts over. The wait is reached when a pass finds nothing due.
void CFRunLoopRun(void) {
    Loop* l = loopOf(CFRunLoopGetCurrent());
    std::unique_lock<std::mutex> g(rlMutex());
    // A stop requested before the run starts is dropped here; one that arrives during the run ends
    // it.
    l->stopped = false;
    l->running = true;
    while (!l->stopped && (!l->sources.empty() || !l->timers.empty())) {
        if (l->kicked) {
            l->kicked = false;
            if (l->counted) {
                l->counted = false;
                workAdopted();
                if (l->adopted) workDone();  // already carried by this thread
                l->adopted = true;
            }
        }
        const double now = nowSeconds();
        std::vector<Source*> fire;
        // Clearing signaled before perform lets a signal raised inside the handler cause another
        // pass. The extra retain keeps the source alive if it is removed while the lock is
        // released.
        for (Source* s : l->sources)
            if (s->signaled && s->valid) {
                s->signaled = false;
                CFRetain(reinterpret_cast<CFTypeRef>(static_cast<CFObj*>(s)));
                fire.push_back(s);
            }
        Timer* due = nullptr;
        // The earliest date wins, and on a tie the timer added first, as the comparison is strict.
        // Other due timers wait for a later pass: one-shot timers dated 20 and 40, seen at 50,
        // fire in that order in two passes.
        for (Timer* t : l->timers)
            if (t->valid && t->fireDate <= now && (!due || t->fireDate < due->fireDate)) due = t;
        if (due) CFRetain(reinterpret_cast<CFTypeRef>(static_cast<CFObj*>(due)));
        if (!fire.empty() || due) {
            if (!l->adopted) {
                // Found without a kick: still work that a waiting test must see finished.
                workPosted();
                workAdopted();
                l->adopted = true;
            }
            // Handlers run unlocked so that they can signal sources, move timers or stop the loop,
            // all of which take the same mutex.
            g.unlock();
            for (Source* s : fire) {
                if (s->ctx.perform) s->ctx.perform(s->ctx.info);
                CFRelease(reinterpret_cast<CFTypeRef>(static_cast<CFObj*>(s)));
            }
            if (due) {
                // Kept to notice a date moved by CFRunLoopTimerSetNextFireDate during the callout;
                // such a date is left as it was set.
                const double before = due->fireDate;
                due->callout(reinterpret_cast<CFRunLoopTimerRef>(static_cast<CFObj*>(due)),
                             due->ctx.info);
                g.lock();
                if (due->valid && due->fireDate == before) {
                    if (due->interval > 0) {
                        // Missed dates are skipped, not replayed. A timer dated 20 with interval
                        // 20 that is handled at 110 fires once and moves on to 120.
                        const double t = nowSeconds();
                        while (due->fireDate <= t) due->fireDate += due->interval;
                    } else {
                        // The spent timer stays in the loop's list and retained, but later passes
                        // skip it as invalid.
                        due->valid = false;
                    }
                }
                g.unlock();
                CFRelease(reinterpret_cast<CFTypeRef>(static_cast<CFObj*>(due)));
            }
            g.lock();
            continue;
        }
        // Nothing was due in this pass, so the carried work is over, including whatever its
        // handlers signaled on this loop. Reporting it sooner would let a waiting test continue
        // between a handler and its follow-up.
        if (l->adopted) {
            l->adopted = false;
            workDone();
        }
        if (l->kicked) continue;
        if (virtualClock()) {
            // The short real timeout re-checks the sources in case a signal raced the wait.
            l->cv.wait_for(g, std::chrono::milliseconds(5),
                           [&] { return l->stopped || l->kicked; });
        } else {
            // On the real clock the wait lasts until the earliest valid timer, with -1 standing
            // for none found yet. Without a timer it wakes every 100 ms. An early wake-up does no
            // harm, since the next pass examines everything again.
            double next = -1;
            for (Timer* t : l->timers)
                if (t->valid && (next < 0 || t->fireDate < next)) next = t->fireDate;
            if (next < 0)
                l->cv.wait_for(g, std::chrono::milliseconds(100));
            else if (next > now)
                l->cv.wait_for(g, std::chrono::duration<double>(next - now));
        }
    }
    // A run can end with a counted kick not yet taken up, for example when a stop follows a
    // signal. Its workPosted is balanced here, or the item would stay outstanding.
    if (l->kicked && l->counted) {
        workAdopted();
        workDone();
    }
    l->kicked = l->counted = false;
    if (l->adopted) {
        l->adopted = false;
        workDone();
    }
    l->running = false;
}

// Handlers already collected for the current pass still run; the flag is examined before the next
// pass.
void CFRunLoopStop(CFRunLoopRef rl) {
    Loop* l = loopOf(rl);
    if (!l) return;
    std::lock_guard<std::mutex> g(rlMutex());
    l->stopped = true;
    l->cv.notify_all();
}

void CFRunLoopWakeUp(CFRunLoopRef rl) {
    Loop* l = loopOf(rl);
    if (!l) return;
    std::lock_guard<std::mutex> g(rlMutex());
    kick(l);
}

// Only version 0 contexts are accepted. The info pointer returned by retain replaces the original,
// so release later gets that same pointer.
CFRunLoopSourceRef CFRunLoopSourceCreate(CFAllocatorRef, CFIndex, CFRunLoopSourceContext* context) {
    if (!context || context->version != 0) return nullptr;
    auto* s = new Source;
    s->ctx = *context;
    if (s->ctx.retain) s->ctx.info = const_cast<void*>(s->ctx.retain(s->ctx.info));
    return reinterpret_cast<CFRunLoopSourceRef>(static_cast<CFObj*>(s));
}

// The mode is ignored, so a source belongs to the loop as a whole. Invalid sources and duplicates
// are turned away before the retain, which keeps one reference per list entry.
void CFRunLoopAddSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFRunLoopMode) {
    Loop* l = loopOf(rl);
    Source* s = as<Source>(source, kTypeRunLoopSource);
    if (!l || !s) return;
    std::lock_guard<std::mutex> g(rlMutex());
    if (!s->valid || std::find(l->sources.begin(), l->sources.end(), s) != l->sources.end()) return;
    CFRetain(source);
    l->sources.push_back(s);
    // A signal sent before the source was added is still pending, so the loop is told now.
    if (s->signaled) kick(l);
}

void CFRunLoopRemoveSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFRunLoopMode) {
    Loop* l = loopOf(rl);
    Source* s = as<Source>(source, kTypeRunLoopSource);
    if (!l || !s) return;
    {
        std::lock_guard<std::mutex> g(rlMutex());
        auto it = std::find(l->sources.begin(), l->sources.end(), s);
        if (it == l->sources.end()) return;
        l->sources.erase(it);
        l->cv.notify_all();
    }
    // Released after the lock is dropped, because the last release runs ~Source and with it the
    // client's release callback.
    CFRelease(source);
}

// Also kicks the loops that hold the source, so no separate CFRunLoopWakeUp is needed. Without
// such a loop the signal stays pending.
void CFRunLoopSourceSignal(CFRunLoopSourceRef source) {
    Source* s = as<Source>(source, kTypeRunLoopSource);
    if (!s) return;
    std::lock_guard<std::mutex> g(rlMutex());
    s->signaled = true;
    for (Loop* l : loops())
        if (std::find(l->sources.begin(), l->sources.end(), s) != l->sources.end()) kick(l);
}

void CFRunLoopSourceInvalidate(CFRunLoopSourceRef source) {
    Source* s = as<Source>(source, kTypeRunLoopSource);
    if (!s) return;
    // Loops are gathered first and the source removed afterwards, because CFRunLoopRemoveSource
    // takes the same mutex and would deadlock inside the scan.
    std::vector<Loop*> in;
    {
        std::lock_guard<std::mutex> g(rlMutex());
        s->valid = false;
        for (Loop* l : loops())
            if (std::find(l->sources.begin(), l->sources.end(), s) != l->sources.end())
                in.push_back(l);
    }
    for (Loop* l : in)
        CFRunLoopRemoveSource(reinterpret_cast<CFRunLoopRef>(static_cast<CFObj*>(l)), source,
                              kCFRunLoopDefaultMode);
}

Boolean CFRunLoopSourceIsValid(CFRunLoopSourceRef source) {
    Source* s = as<Source>(source, kTypeRunLoopSource);
    std::lock_guard<std::mutex> g(rlMutex());
    return s && s->valid;
}

CFRunLoopTimerRef CFRunLoopTimerCreate(CFAllocatorRef, CFAbsoluteTime fireDate,
                                       CFTimeInterval interval, CFOptionFlags, CFIndex,
                                       CFRunLoopTimerCallBack callout,
                                       CFRunLoopTimerContext* context) {
    // CFRunLoopRun calls the callout without a null test, so a timer without one is refused here.
    if (!callout) return nullptr;
    auto* t = new Timer;
    if (context) t->ctx = *context;
    if (t->ctx.retain) t->ctx.info = const_cast<void*>(t->ctx.retain(t->ctx.info));
    t->callout = callout;
    t->fireDate = fireDate;
    t->interval = interval > 0 ? interval : 0;
    return reinterpret_cast<CFRunLoopTimerRef>(static_cast<CFObj*>(t));
}

void CFRunLoopAddTimer(CFRunLoopRef rl, CFRunLoopTimerRef timer, CFRunLoopMode) {
    Loop* l = loopOf(rl);
    Timer* t = as<Timer>(timer, kTypeRunLoopTimer);
    if (!l || !t) return;
    std::lock_guard<std::mutex> g(rlMutex());
    if (!t->valid || std::find(l->timers.begin(), l->timers.end(), t) != l->timers.end()) return;
    CFRetain(timer);
    l->timers.push_back(t);
    // Ends a real-clock wait so that it is recomputed with the new date. A virtual-clock wait
    // continues until its short timeout, as its predicate looks at stopped and kicked.
    l->cv.notify_all();
}

void CFRunLoopRemoveTimer(CFRunLoopRef rl, CFRunLoopTimerRef timer, CFRunLoopMode) {
    Loop* l = loopOf(rl);
    Timer* t = as<Timer>(timer, kTypeRunLoopTimer);
    if (!l || !t) return;
    {
        std::lock_guard<std::mutex> g(rlMutex());
        auto it = std::find(l->timers.begin(), l->timers.end(), t);
        if (it == l->timers.end()) return;
        l->timers.erase(it);
        l->cv.notify_all();
    }
    CFRelease(timer);
}

// Changes the date without making an invalid timer valid again. Loops holding the timer are
// notified so that a real-clock wait doesn't sleep on the old date.
void CFRunLoopTimerSetNextFireDate(CFRunLoopTimerRef timer, CFAbsoluteTime fireDate) {
    Timer* t = as<Timer>(timer, kTypeRunLoopTimer);
    if (!t) return;
    std::lock_guard<std::mutex> g(rlMutex());
    t->fireDate = fireDate;
    for (Loop* l : loops())
        if (std::find(l->timers.begin(), l->timers.end(), t) != l->timers.end()) l->cv.notify_all();
}

CFAbsoluteTime CFRunLoopTimerGetNextFireDate(CFRunLoopTimerRef timer) {
    Timer* t = as<Timer>(timer, kTypeRunLoopTimer);
    std::lock_guard<std::mutex> g(rlMutex());
    return t ? t->fireDate : 0;
}

CFTimeInterval CFRunLoopTimerGetInterval(CFRunLoopTimerRef timer) {
    Timer* t = as<Timer>(timer, kTypeRunLoopTimer);
    // Read without the lock because the interval isn't written after CFRunLoopTimerCreate.
    return t ? t->interval : 0;
}

void CFRunLoopTimerInvalidate(CFRunLoopTimerRef timer) {
    Timer* t = as<Timer>(timer, kTypeRunLoopTimer);
    if (!t) return;
    std::vector<Loop*> in;
    {
        std::lock_guard<std::mutex> g(rlMutex());
        // When called from the timer's own callout, this also keeps CFRunLoopRun from computing a
        // next date.
        t->valid = false;
        for (Loop* l : loops())
            if (std::find(l->timers.begin(), l->timers.end(), t) != l->timers.end())
                in.push_back(l);
    }
    for (Loop* l : in)
        CFRunLoopRemoveTimer(reinterpret_cast<CFRunLoopRef>(static_cast<CFObj*>(l)), timer,
                             kCFRunLoopCommonModes);
}

Boolean CFRunLoopTimerIsValid(CFRunLoopTimerRef timer) {
    Timer* t = as<Timer>(timer, kTypeRunLoopTimer);
    std::lock_guard<std::mutex> g(rlMutex());
    return t && t->valid;
}
