// Threads, run-loop sources and timers, and locks of the Cu library.
#pragma once

#include <CoreFoundation/CoreFoundation.h>
#include <mach/mach.h>
#include <os/lock.h>
#include <pthread.h>

// Sleeps on the host clock; every retry loop of the library waits through here.
void CuSleepMs(UInt32 ms);

// A counting semaphore: a signal sent before the wait is kept. If creation failed, Signal does
// nothing, Wait returns at once and WaitMs returns false.
class CuWaitSync {
public:
    CuWaitSync() { Reinit(); }
    ~CuWaitSync() { Destroy(); }
    bool Reinit();
    void Destroy();
    bool Exists() const { return mExists; }
    void Signal();
    void Wait();
    // False when the time ran out.
    bool WaitMs(UInt32 ms);

private:
    semaphore_t mSem = 0;
    bool mExists = false;
};

// Derived classes supply OnStart, Do and OnStop, which all run on the new thread. Objects can be
// started again after Stop.
class CuWorkThread {
public:
    // Does not stop the thread; a derived class has to do so in its own destructor, while its
    // overrides still exist.
    virtual ~CuWorkThread();
    // True once OnStart has succeeded on the new thread.
    bool Start(bool detach);
    bool Stop();
    // Stays true after Do has returned, until Stop is called.
    bool Running() const { return mThreadValid; }

protected:
    virtual bool OnStart() = 0;
    virtual void Do() = 0;
    virtual void OnStop(bool /*started*/) {}

private:
    static void* Entry(void* self);
    pthread_t mThread{};
    bool mThreadValid = false;
    bool mDetached = false;
    bool mStarted = false;
    CuWaitSync mStartSync;
    CuWaitSync mStopSync;
};

class CuEvSrcTo {
public:
    virtual ~CuEvSrcTo() = default;
    virtual void OnEvSrc(UInt32 value, void* context) = 0;
};

// A mutex that knows its owner. Locking again on the same thread returns false without blocking,
// and Unlock by a thread that does not hold it does nothing.
class CuLock {
public:
    CuLock() { pthread_mutex_init(&mMutex, nullptr); }
    ~CuLock() { pthread_mutex_destroy(&mMutex); }
    bool Lock();
    bool TryLock();
    void Unlock();
    bool OwnedByCaller() const;

private:
    pthread_mutex_t mMutex;
    pthread_t mOwner{};
    bool mOwned = false;
};

// Unlocks on scope exit only what it locked itself.
class CuLockMan {
public:
    // With tryOnly a busy lock is not waited for; check Locked or Held before touching the guarded
    // data.
    explicit CuLockMan(CuLock& lock, bool tryOnly = false)
        : mLock(lock), mLocked(tryOnly ? lock.TryLock() : lock.Lock()) {}
    ~CuLockMan() {
        if (mLocked) mLock.Unlock();
    }
    bool Locked() const { return mLocked; }
    // True when the caller holds the lock, through this object or an outer one.
    bool Held() const { return mLocked || mLock.OwnedByCaller(); }

private:
    CuLock& mLock;
    bool mLocked;
};

class CuEvSrc {
public:
    ~CuEvSrc() { Stop(); }
    // The mode string is stored without a retain, so it must stay valid until Stop; the callers
    // here pass a constant.
    bool Start(CuEvSrcTo* target, UInt32 value, void* context, CFStringRef mode);
    void Stop();
    bool Exists() const { return mSource != nullptr; }
    void Signal();

private:
    static void EvEntry(void* info);
    CuLock mLock;
    CFRunLoopRef mRunLoop = nullptr;
    CFRunLoopSourceRef mSource = nullptr;
    CFStringRef mMode = nullptr;
    CuEvSrcTo* mTarget = nullptr;
    UInt32 mValue = 0;
    void* mContext = nullptr;
};

// A thread whose work is its run loop. Other code reaches it through RunLoop, for example with
// CuRunOnLoop or a timer.
class CuWorkRunLoop : public CuWorkThread {
public:
    // Stops here because the base destructor would come too late for OnStop to be dispatched.
    ~CuWorkRunLoop() override { Stop(); }
    bool Start(bool detach);
    bool Stop();
    // Null before a successful Start and after Stop.
    CFRunLoopRef RunLoop() const { return mRunLoop; }

protected:
    bool OnStart() override;
    void Do() override;
    void OnStop(bool started) override;

private:
    CFRunLoopRef mRunLoop = nullptr;
    // Started with no target, so it does nothing but keep the loop occupied.
    CuEvSrc mSrc;
};

class CuEvTimerTo {
public:
    virtual ~CuEvTimerTo() = default;
    virtual void OnTimer() = 0;
};

class CuEvTimer {
public:
    virtual ~CuEvTimer() { Kill(); }
    bool SetInUsec(CuEvTimerTo* target, UInt32 periodUsec, CFRunLoopRef loop);
    void Kill();
    // Turns false as soon as Kill has run, even inside the timer's own handler.
    bool Valid() const { return mTimer != nullptr; }

private:
    static void Fire(CFRunLoopTimerRef timer, void* info);
    CFRunLoopTimerRef mTimer = nullptr;
    CFRunLoopRef mRunLoop = nullptr;
    CuEvTimerTo* mTarget = nullptr;
};

class CuEvTimerWithLock : public CuEvTimer {
public:
    CuEvTimerWithLock() { pthread_mutex_init(&mMutex, nullptr); }
    ~CuEvTimerWithLock() override {
        // Stops the ticks before the mutex that their handlers may use is destroyed.
        Kill();
        pthread_mutex_destroy(&mMutex);
    }
    // Public for its users to lock; the timer code itself does not take it.
    pthread_mutex_t mMutex;
};

// Lower-case names fit std::lock_guard and std::unique_lock. An unfair lock is not recursive and
// must be unlocked by the thread that locked it.
class CuSpinLock {
public:
    virtual ~CuSpinLock() = default;
    virtual void lock() { os_unfair_lock_lock(&mLock); }
    virtual bool try_lock() { return os_unfair_lock_trylock(&mLock); }
    virtual void unlock() { os_unfair_lock_unlock(&mLock); }

private:
    os_unfair_lock mLock = OS_UNFAIR_LOCK_INIT;
};

// Runs fn(context) on the thread of a running run loop and waits for it to finish.
bool CuRunOnLoop(CFRunLoopRef loop, void (*fn)(void*), void* context);
