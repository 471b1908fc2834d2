// Unit arrival and removal through I/O Kit notifications, the location id, and system sleep
// and wake notifications.
#pragma once

#include <IOKit/IOKitLib.h>
#include <IOKit/pwr_mgt/IOPMLib.h>

// Gives 0 when no usable location is found.
extern "C" UInt32 GetLocationIDFromIOReg(io_service_t service);

// The maker's USB vendor id and the unit's product id.
constexpr UInt16 kKxVendorId = 0x7A5C;
constexpr UInt16 kKxProductId = 0x0111;

class CuEvPnpTo {
public:
    virtual ~CuEvPnpTo() = default;
    // Return true to take the unit. The listener then owns interestNotification and must release
    // it; on false the manager releases it. The service itself is borrowed for the length of the
    // call.
    virtual bool PnpPublished(UInt32 service, UInt32 interestNotification) = 0;
    virtual void PnpTerminated(UInt32 service) = 0;
};

class CuPnpMgr {
public:
    // By this time the derived part is gone, so no callback may arrive during destruction; destroy
    // the manager where its run loop cannot deliver one.
    virtual ~CuPnpMgr() { Free(); }
    bool Init(CFRunLoopRef loop, CFMutableDictionaryRef matching);
    void ScanServices();
    void Free();

protected:
    // Called from Walk, both for units found in a scan and for new arrivals, with the same
    // ownership rule as PnpPublished.
    virtual bool Published(UInt32 service, UInt32 interestNotification) = 0;
    virtual void Terminated(UInt32 service) = 0;

private:
    static void OnPublish(void* refcon, io_iterator_t iterator);
    static void OnInterest(void* refcon, io_service_t service, natural_t type, void* arg);
    void Walk(io_iterator_t iterator);

    CFRunLoopRef mRunLoop = nullptr;
    mach_port_t mMasterPort = MACH_PORT_NULL;
    IONotificationPortRef mPort = nullptr;
    CFRunLoopSourceRef mPortSource = nullptr;
    CFMutableDictionaryRef mMatching = nullptr;
    // Kept until Free: releasing it would end the arrival notification.
    io_iterator_t mPublishIter = IO_OBJECT_NULL;
    // True from a successful Init until the first ScanServices.
    bool mInitialPending = false;
};

class CuEvPnpMgr : public CuPnpMgr {
public:
    bool Init(CFRunLoopRef loop, CuEvPnpTo* listener);

protected:
    bool Published(UInt32 service, UInt32 interestNotification) override;
    void Terminated(UInt32 service) override;

private:
    // Not owned, and it must outlive the manager's notifications.
    CuEvPnpTo* mListener = nullptr;
};

class CuPowerListener {
public:
    virtual ~CuPowerListener() = default;
    virtual void OnSuspend() = 0;
    virtual void OnResume() = 0;
};

class CPMNotifier {
public:
    ~CPMNotifier() { Stop(); }
    void SetListener(CuPowerListener* l) { mListener = l; }
    // Clears the two flags but releases no handle, so it belongs before Start on a stopped
    // notifier.
    void Reset() {
        mStarted = false;
        mAwake = true;
    }
    bool Start(CFRunLoopRef loop);
    void Stop();
    bool Awake() const { return mAwake; }

private:
    static void OnPower(void* refcon, io_service_t service, natural_t type, void* arg);
    // Also the port on which sleep messages are answered, so it has to stay open as long as they
    // can arrive.
    io_connect_t mRootPort = IO_OBJECT_NULL;
    IONotificationPortRef mPort = nullptr;
    io_object_t mNotifier = IO_OBJECT_NULL;
    CFRunLoopRef mRunLoop = nullptr;
    CFRunLoopSourceRef mSource = nullptr;
    bool mStarted = false;
    // Last state told to the listener; it filters repeated messages.
    bool mAwake = true;
    CuPowerListener* mListener = nullptr;
};
