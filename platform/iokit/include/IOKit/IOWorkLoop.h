// A serial work loop: one thread runs its event sources' actions and its command gates'
// actions, one at a time.
#pragma once

#include <IOKit/IOEventSource.h>

class IOWorkLoop : public OSObject {
    OSDeclareDefaultStructors(IOWorkLoop);

public:
    static IOWorkLoop* workLoop();
    virtual IOReturn addEventSource(IOEventSource* source);
    virtual IOReturn removeEventSource(IOEventSource* source);
    bool inGate() const;

protected:
    void free() override;

public:
    void* impl_ = nullptr;
};
