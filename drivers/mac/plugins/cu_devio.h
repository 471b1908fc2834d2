// The device I/O shell: one USB unit bound to a 20 ms watchdog timer and to sleep and wake.
#pragma once

#include "cu_pnp.h"
#include "cu_wave.h"

class CuDevIoTimer : public CuUsbDevWave, public CuEvTimerTo {
public:
    static constexpr UInt32 kWatchDogUsec = 20000;
    // ~CuDevIo has already closed by the time this runs; the second Close finds the timer gone and
    // the members cleared.
    ~CuDevIoTimer() override { Close(); }
    bool Open(UInt32 service, UInt16 vendorId, UInt16 productId, CFRunLoopRef loop);
    void Close();
    void OnTimer() override;
    // Virtual because the power manager calls both through its owner pointer.
    virtual void Sleep();
    virtual void Wakeup();

protected:
    CuEvTimerWithLock mTimer;
    CFRunLoopRef mRunLoop = nullptr;
};

class CuDevIo : public CuDevIoTimer {
public:
    ~CuDevIo() override { Close(); }
    bool Open(UInt32 service, UInt16 vendorId, UInt16 productId, CFRunLoopRef loop);
    void Close();

    class CuPowerMgr : public CuPowerListener {
    public:
        enum { kSuspended = 0, kRunning = 1, kClosed = 2 };
        void OnSuspend() override;
        void OnResume() override;
        int mState = kClosed;
        // Set by Open and cleared by Close, so a power event after closing reaches no device.
        CuDevIo* mOwner = nullptr;
        CPMNotifier mNotifier;
    };
    // One of the CuPowerMgr states; kClosed until Open has got as far as the power setup.
    int PowerState() const { return mPower.mState; }

private:
    CuPowerMgr mPower;
};

class CuWvDevIo : public CuDevIo {};
