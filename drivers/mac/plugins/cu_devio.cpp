/*
 * Ties a USB unit to a repeating watchdog timer and to system sleep and wake. Opening goes unit,
 * timer, power notifier, and a failed step closes what was opened before it. Sleep stops the timer
 * and the wave side; wake resumes them on the run loop remembered from Open.
 */
#include "cu_devio.h"

bool CuDevIoTimer::Open(UInt32 service, UInt16 vendorId, UInt16 productId, CFRunLoopRef loop) {
    if (!CuUsbDevWave::Open(service, vendorId, productId)) return false;
    mRunLoop = loop;
    mTimer.Kill();
    if (!mTimer.SetInUsec(this, kWatchDogUsec, loop)) {
        mTimer.Kill();
        mRunLoop = nullptr;
        CuUsbDevWave::Close();
        return false;
    }
    return true;
}

void CuDevIoTimer::Close() {
    mTimer.Kill();
    mRunLoop = nullptr;
    CuUsbDevWave::Close();
}

void CuDevIoTimer::OnTimer() {
    // The watchdog takes milliseconds, so 20000 us is passed as 20.
    if (mTimer.Valid()) WatchDog(kWatchDogUsec / 1000);
}

void CuDevIoTimer::Sleep() {
    // The timer goes first, so no watchdog tick runs against a sleeping wave side.
    mTimer.Kill();
    Wave().Sleep();
}

void CuDevIoTimer::Wakeup() {
    Wave().Resume();
    mTimer.Kill();
    // The run loop is null after Close, and then no timer is started.
    if (mRunLoop) mTimer.SetInUsec(this, kWatchDogUsec, mRunLoop);
}

bool CuDevIo::Open(UInt32 service, UInt16 vendorId, UInt16 productId, CFRunLoopRef loop) {
    if (!loop) return false;
    if (!CuDevIoTimer::Open(service, vendorId, productId, loop)) return false;
    mPower.mOwner = this;
    mPower.mState = CuPowerMgr::kRunning;
    mPower.mNotifier.Reset();
    // Must come before Start, which refuses to run without a listener; Stop clears it again.
    mPower.mNotifier.SetListener(&mPower);
    if (!mPower.mNotifier.Start(loop)) {
        Close();
        return false;
    }
    return true;
}

void CuDevIo::Close() {
    CuDevIoTimer::Close();
    mPower.mNotifier.Stop();
    mPower.mOwner = nullptr;
    mPower.mState = CuPowerMgr::kClosed;
}

void CuDevIo::CuPowerMgr::OnSuspend() {
    // The state check makes a repeated suspend do nothing.
    if (mState != kSuspended && mOwner) mOwner->Sleep();
    mState = kSuspended;
}

void CuDevIo::CuPowerMgr::OnResume() {
    if (mState != kRunning && mOwner) mOwner->Wakeup();
    mState = kRunning;
}
