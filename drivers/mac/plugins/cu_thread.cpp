/*
 * Provides semaphores, worker threads, owner-aware locks, and run-loop sources and timers on top
 * of Mach, pthreads and Core Foundation. A worker's Start blocks until OnStart has answered, and
 * Stop blocks until OnStop has finished, each through its own semaphore. The run-loop worker
 * installs an idle source so that its loop stays up for timers, sources and functions handed to
 * it. Sources and timers carry raw object pointers, so an object must outlive what it has
 * installed; the destructors take these down.
 */
#include "cu_thread.h"

#include <mach/mach_time.h>

void CuSleepMs(UInt32 ms) { mach_wait_until(mach_absolute_time() + UInt64(ms) * 1000000); }

// ---- CuWaitSync ----

bool CuWaitSync::Reinit() {
    // Replaces the semaphore, so signals left from earlier use are dropped and the count starts at
    // 0.
    Destroy();
    mExists = semaphore_create(mach_task_self(), &mSem, SYNC_POLICY_FIFO, 0) == KERN_SUCCESS;
    return mExists;
}

void CuWaitSync::Destroy() {
    if (mExists) semaphore_destroy(mach_task_self(), mSem);
    mExists = false;
}

void CuWaitSync::Signal() {
    if (mExists) semaphore_signal(mSem);
}

void CuWaitSync::Wait() {
    if (mExists) semaphore_wait(mSem);
}

bool CuWaitSync::WaitMs(UInt32 ms) {
    if (!mExists) return false;
    // Split into seconds and nanoseconds: 1500 ms becomes 1 s and 500000000 ns.
    mach_timespec_t t = {ms / 1000, int(ms % 1000) * 1000000};
    return semaphore_timedwait(mSem, t) == KERN_SUCCESS;
}

// ---- CuWorkThread ----

CuWorkThread::~CuWorkThread() = default;

bool CuWorkThread::Start(bool detach) {
    // A thread that has ended still counts as started until Stop has been called.
    if (mThreadValid) return false;
    // Fresh semaphores keep a signal of the previous run from satisfying a wait of this one.
    mStartSync.Reinit();
    mStopSync.Reinit();
    if (pthread_create(&mThread, nullptr, Entry, this) != 0) return false;
    mThreadValid = true;
    if (detach) pthread_detach(mThread);
    mDetached = detach;
    // mStarted is written before the signal, so it holds the result of OnStart once this returns.
    mStartSync.Wait();
    if (mStarted) return true;
    // OnStart refused; wait for OnStop and collect the thread, so that Start can be tried again.
    Stop();
    return false;
}

void* CuWorkThread::Entry(void* p) {
    auto* self = static_cast<CuWorkThread*>(p);
    self->mStarted = self->OnStart();
    const bool started = self->mStarted;
    self->mStartSync.Signal();
    if (started) self->Do();
    // Runs after a failed OnStart too, so it has to cope with a partial setup.
    self->OnStop(started);
    self->mStopSync.Signal();
    return nullptr;
}

// Waits for the thread to end but does not ask it to; the derived class must first make Do return.
bool CuWorkThread::Stop() {
    if (!mThreadValid) return false;
    // The worker cannot wait for its own end.
    if (pthread_equal(mThread, pthread_self())) return false;
    mStopSync.Wait();
    // A detached thread cannot be joined, which is why the semaphore above marks the end for both
    // kinds.
    if (!mDetached) pthread_join(mThread, nullptr);
    mThreadValid = false;
    mDetached = false;
    mStarted = false;
    return true;
}

// ---- CuLock ----

bool CuLock::OwnedByCaller() const { return mOwned && pthread_equal(mOwner, pthread_self()); }

bool CuLock::Lock() {
    // The mutex is not recursive, so a nested call is turned away here instead of blocking on
    // itself. False also tells CuLockMan not to unlock.
    if (OwnedByCaller()) return false;
    if (pthread_mutex_lock(&mMutex) != 0) return false;
    mOwner = pthread_self();
    mOwned = true;
    return true;
}

bool CuLock::TryLock() {
    if (OwnedByCaller()) return false;
    if (pthread_mutex_trylock(&mMutex) != 0) return false;
    mOwner = pthread_self();
    mOwned = true;
    return true;
}

void CuLock::Unlock() {
    if (!OwnedByCaller()) return;
    // Cleared while the mutex is still held; done later, it could wipe the flag just set by the
    // next owner.
    mOwned = false;
    pthread_mutex_unlock(&mMutex);
}

// ---- CuEvSrc ----

bool CuEvSrc::Start(CuEvSrcTo* target, UInt32 value, void* context, CFStringRef mode) {
    CuLockMan l(mLock);
    mTarget = target;
    mValue = value;
    mContext = context;
    mMode = mode;
    // Binds to the calling thread's loop, so Start must run on the thread that is to receive
    // OnEvSrc.
    mRunLoop = CFRunLoopGetCurrent();
    if (!mRunLoop) {
        mTarget = nullptr;
        mMode = nullptr;
        return false;
    }
    CFRunLoopSourceContext ctx = {};
    ctx.info = this;
    ctx.perform = EvEntry;
    mSource = CFRunLoopSourceCreate(kCFAllocatorDefault, 0, &ctx);
    if (!mSource) return false;
    CFRunLoopAddSource(mRunLoop, mSource, mode);
    return true;
}

void CuEvSrc::Stop() {
    CuLockMan l(mLock);
    if (!mSource) return;
    CFRunLoopRemoveSource(mRunLoop, mSource, mMode);
    CFRelease(mSource);
    mSource = nullptr;
    mRunLoop = nullptr;
}

void CuEvSrc::Signal() {
    CuLockMan l(mLock);
    if (!mSource) return;
    CFRunLoopSourceSignal(mSource);
    // Signalling just marks the source; a sleeping loop has to be woken to look at it.
    CFRunLoopWakeUp(mRunLoop);
}

void CuEvSrc::EvEntry(void* info) {
    auto* self = static_cast<CuEvSrc*>(info);
    if (self->mSource && self->mTarget) self->mTarget->OnEvSrc(self->mValue, self->mContext);
}

// ---- CuWorkRunLoop ----

bool CuWorkRunLoop::OnStart() {
    CFRunLoopRef rl = CFRunLoopGetCurrent();
    if (!rl) return false;
    // Kept alive for use from other threads; the worker gives this reference back in OnStop.
    mRunLoop = static_cast<CFRunLoopRef>(const_cast<void*>(CFRetain(rl)));
    // A source that never fires keeps CFRunLoopRun running while nothing else is installed.
    return mSrc.Start(nullptr, 0, nullptr, kCFRunLoopDefaultMode);
}

void CuWorkRunLoop::Do() { CFRunLoopRun(); }

void CuWorkRunLoop::OnStop(bool) {
    mSrc.Stop();
    if (mRunLoop) CFRelease(mRunLoop);
}

bool CuWorkRunLoop::Start(bool detach) {
    if (CuWorkThread::Start(detach) && mRunLoop && mSrc.Exists()) return true;
    mSrc.Stop();
    mRunLoop = nullptr;
    return false;
}

bool CuWorkRunLoop::Stop() {
    if (!mRunLoop) return false;
    // Makes CFRunLoopRun return, so Do ends and the base Stop can finish its wait.
    CFRunLoopStop(mRunLoop);
    if (!CuWorkThread::Stop()) return false;
    mRunLoop = nullptr;
    return true;
}

// ---- CuEvTimer ----

bool CuEvTimer::SetInUsec(CuEvTimerTo* target, UInt32 periodUsec, CFRunLoopRef loop) {
    if (!loop) return false;
    const CFTimeInterval period = CFTimeInterval(periodUsec) / 1000000.0;
    CFRunLoopTimerContext ctx = {0, this, nullptr, nullptr, nullptr};
    mTimer = CFRunLoopTimerCreate(kCFAllocatorDefault, CFAbsoluteTimeGetCurrent() + period, period,
                                  0, 0, Fire, &ctx);
    if (!mTimer) return false;
    mRunLoop = loop;
    mTarget = target;
    CFRunLoopAddTimer(loop, mTimer, kCFRunLoopCommonModes);
    return true;
}

void CuEvTimer::Fire(CFRunLoopTimerRef timer, void* info) {
    auto* self = static_cast<CuEvTimer*>(info);
    // The handler may kill or replace the timer, so the member is compared with the fired timer
    // again before rescheduling.
    if (!self->mTimer) return;
    if (self->mTarget) self->mTarget->OnTimer();
    // The period counts from the end of the handler; missed ticks are not made up.
    if (self->mTimer == timer)
        CFRunLoopTimerSetNextFireDate(
            timer, CFAbsoluteTimeGetCurrent() + CFRunLoopTimerGetInterval(timer));
}

void CuEvTimer::Kill() {
    if (!mTimer) return;
    CFRunLoopRemoveTimer(mRunLoop, mTimer, kCFRunLoopCommonModes);
    CFRunLoopTimerInvalidate(mTimer);
    CFRelease(mTimer);
    mTimer = nullptr;
    mRunLoop = nullptr;
    mTarget = nullptr;
}

namespace {
struct LoopCall {
    void (*fn)(void*);
    void* context;
    CuWaitSync done;
};
void loopCallPerform(void* info) {
    auto* c = static_cast<LoopCall*>(info);
    c->fn(c->context);
    c->done.Signal();
}
}  // namespace

// False means that fn was not run. The loop must be running in its default mode on another thread;
// called from the loop's own thread, the wait would block the very loop that has to run fn.
bool CuRunOnLoop(CFRunLoopRef loop, void (*fn)(void*), void* context) {
    if (!loop || !fn) return false;
    LoopCall call{fn, context, {}};
    CFRunLoopSourceContext ctx = {};
    ctx.info = &call;
    ctx.perform = loopCallPerform;
    CFRunLoopSourceRef src = CFRunLoopSourceCreate(kCFAllocatorDefault, 0, &ctx);
    if (!src) return false;
    CFRunLoopAddSource(loop, src, kCFRunLoopDefaultMode);
    CFRunLoopSourceSignal(src);
    CFRunLoopWakeUp(loop);
    // The call record and the source context are on this stack, so returning before fn is done
    // would leave the loop with dangling pointers.
    call.done.Wait();
    CFRunLoopRemoveSource(loop, src, kCFRunLoopDefaultMode);
    CFRelease(src);
    return true;
}
