// Work loops, timer event sources and command gates. All work loops share the stand-in's one
// work-loop thread; each has its own gate, which its actions and runAction hold.
#include <IOKit/IOCommandGate.h>
#include <IOKit/IOTimerEventSource.h>
#include <IOKit/IOWorkLoop.h>

#include <algorithm>
#include <mutex>
#include <set>

#include "sim_core.h"

namespace {
// Runs timer actions and gated commands under a recursive mutex that each loop owns. A loop keeps
// retained event sources in its LoopImpl, and each source points back through workLoop_, which is
// null while it is detached. An armed timer sits in one process-wide set with its deadline;
// timerStep takes the due ones out and posts their actions to the shared thread, where the loop's
// gate is taken before the action runs. A source has to be added to a loop before setTimeoutUS or
// runAction will accept it.
struct LoopImpl {
    std::recursive_mutex gate;
    std::vector<IOEventSource*> sources;
};
std::mutex& timersMutex() {
    static auto* m = new std::mutex;
    return *m;
}
std::set<IOTimerEventSource*>& timers() {
    static auto* s = new std::set<IOTimerEventSource*>;
    return *s;
}
LoopImpl* implOf(IOWorkLoop* w) { return static_cast<LoopImpl*>(w->impl_); }
}  // namespace

OSDefineMetaClassAndStructors(IOEventSource, OSObject)
    OSDefineMetaClassAndStructors(IOWorkLoop, OSObject)

        IOWorkLoop* IOWorkLoop::workLoop() {
    auto* w = new IOWorkLoop;
    w->impl_ = new LoopImpl;
    return w;
}
IOReturn IOWorkLoop::addEventSource(IOEventSource* source) {
    if (!source || source->workLoop_) return kIOReturnBadArgument;
    std::lock_guard<std::recursive_mutex> g(implOf(this)->gate);
    source->retain();
    source->workLoop_ = this;
    implOf(this)->sources.push_back(source);
    return kIOReturnSuccess;
}
IOReturn IOWorkLoop::removeEventSource(IOEventSource* source) {
    if (!source) return kIOReturnBadArgument;
    {
        std::lock_guard<std::recursive_mutex> g(implOf(this)->gate);
        auto& v = implOf(this)->sources;
        auto it = std::find(v.begin(), v.end(), source);
        if (it == v.end()) return kIOReturnBadArgument;
        v.erase(it);
        source->workLoop_ = nullptr;
    }
    // The timer set holds a bare pointer, so the timer leaves it before release can drop the last
    // reference.
    if (auto* t = OSDynamicCast(IOTimerEventSource, source)) t->cancelTimeout();
    source->release();
    return kIOReturnSuccess;
}
bool IOWorkLoop::inGate() const { return iokitsim::onWorker(iokitsim::workLoopWorker()); }
void IOWorkLoop::free() {
    auto* impl = implOf(this);
    for (IOEventSource* s : impl->sources) {
        // A source can outlive the loop through other references, so its back pointer is cleared
        // before the loop's own reference goes.
        s->workLoop_ = nullptr;
        s->release();
    }
    delete impl;
    OSObject::free();
}

OSDefineMetaClassAndStructors(IOTimerEventSource, IOEventSource)
    IOTimerEventSource* IOTimerEventSource::timerEventSource(OSObject* owner, Action action) {
    auto* t = new IOTimerEventSource;
    t->owner_ = owner;
    t->action_ = action;
    return t;
}
IOReturn IOTimerEventSource::setTimeoutUS(UInt32 us) {
    if (!workLoop_) return kIOReturnNoResources;
    iokitsim::StandInScope aside;
    std::lock_guard<std::mutex> g(timersMutex());
    // Widened before multiplying: 5,000,000 us gives 5,000,000,000 ns, more than 32 bits hold.
    // Arming again replaces the deadline, as the set keeps one entry per timer.
    deadline_ = iokitsim::now() + uint64_t{us} * 1000;
    timers().insert(this);
    return kIOReturnSuccess;
}
IOReturn IOTimerEventSource::setTimeoutMS(UInt32 ms) { return setTimeoutUS(ms * 1000); }
void IOTimerEventSource::cancelTimeout() {
    std::lock_guard<std::mutex> g(timersMutex());
    deadline_ = 0;
    timers().erase(this);
}
void IOTimerEventSource::free() {
    cancelTimeout();
    IOEventSource::free();
}

void iokitsim::timerStep(uint64_t nowNs) {
    std::vector<IOTimerEventSource*> due;
    {
        std::lock_guard<std::mutex> g(timersMutex());
        for (auto it = timers().begin(); it != timers().end();) {
            IOTimerEventSource* t = *it;
            if (t->deadline_ && t->deadline_ <= nowNs) {
                // Timers are one-shot: the deadline is cleared and the timer leaves the set, so an
                // action that wants another turn arms it again. The reference taken here lasts
                // until the posted closure has run.
                t->deadline_ = 0;
                t->retain();
                due.push_back(t);
                it = timers().erase(it);
            } else {
                ++it;
            }
        }
    }
    for (IOTimerEventSource* t : due)
        post(workLoopWorker(), [t] {
            IOWorkLoop* w = t->workLoop_;
            if (w) {
                std::lock_guard<std::recursive_mutex> g(implOf(w)->gate);
                iokitsim::DriverMeter meter;
                // workLoop_ is read again because removeEventSource may have cleared it while this
                // closure waited for the gate.
                if (t->enabled_ && t->action_ && t->workLoop_) t->action_(t->owner_, t);
            }
            t->release();
        });
}

OSDefineMetaClassAndStructors(IOCommandGate, IOEventSource)
    IOCommandGate* IOCommandGate::commandGate(OSObject* owner, Action action) {
    auto* g = new IOCommandGate;
    g->owner_ = owner;
    g->action_ = action;
    return g;
}
IOReturn IOCommandGate::runAction(Action action, void* a0, void* a1, void* a2, void* a3) {
    if (!action || !workLoop_) return kIOReturnBadArgument;
    iokitsim::BlockScope b;
    // Recursive, so an action already holding this gate may call runAction again on the same loop.
    std::lock_guard<std::recursive_mutex> g(implOf(workLoop_)->gate);
    return action(owner_, a0, a1, a2, a3);
}
