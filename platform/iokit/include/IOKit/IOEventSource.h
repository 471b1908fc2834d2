// An event source of a work loop.
#pragma once

#include <IOKit/IOService.h>

// Holds what event sources have in common: an owner, a work loop, both null at first, and an
// enabled flag that the base enable and disable merely flip.
class IOEventSource : public OSObject {
    OSDeclareDefaultStructors(IOEventSource);

public:
    typedef void (*Action)(OSObject* owner, ...);
    virtual void enable() { enabled_ = true; }
    virtual void disable() { enabled_ = false; }
    bool isEnabled() const { return enabled_; }
    OSObject* getOwner() const { return owner_; }
    IOWorkLoop* getWorkLoop() const { return workLoop_; }

    OSObject* owner_ = nullptr;
    IOWorkLoop* workLoop_ = nullptr;
    bool enabled_ = true;
};
