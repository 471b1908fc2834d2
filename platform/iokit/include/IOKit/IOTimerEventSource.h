// A one-shot timer that runs its action on its work loop.
#pragma once

#include <IOKit/IOEventSource.h>
#include <IOKit/IOWorkLoop.h>

class IOTimerEventSource : public IOEventSource {
    OSDeclareDefaultStructors(IOTimerEventSource);

public:
    typedef void (*Action)(OSObject* owner, IOTimerEventSource* sender);
    static IOTimerEventSource* timerEventSource(OSObject* owner, Action action = nullptr);
    virtual IOReturn setTimeoutMS(UInt32 ms);
    virtual IOReturn setTimeoutUS(UInt32 us);
    virtual void cancelTimeout();

protected:
    void free() override;

public:
    Action action_ = nullptr;
    uint64_t deadline_ = 0;  // virtual ns, 0 = not armed
};
