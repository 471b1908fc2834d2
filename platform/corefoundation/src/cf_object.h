// The object base of the Core Foundation stand-in and its census.
#pragma once

#include <CoreFoundation/CFBase.h>

#include <atomic>

namespace cfsim {

enum : CFTypeID {
    kTypeString = 7,
    kTypeDictionary = 18,
    kTypeArray = 19,
    kTypeNumber = 22,
    kTypeUUID = 31,
    kTypeRunLoop = 43,
    kTypeRunLoopSource = 46,
    kTypeRunLoopTimer = 47,
};

struct CFObj {
    explicit CFObj(CFTypeID t, bool immortal = false);
    virtual ~CFObj() = default;
    virtual bool equals(const CFObj* other) const { return this == other; }
    virtual CFHashCode hash() const { return reinterpret_cast<CFHashCode>(this); }
    CFTypeID type;
    bool immortal;
    std::atomic<long> rc{1};
};

// The object behind a reference when it is alive and of the type (any type for 0), else null.
CFObj* objectOf(CFTypeRef ref, CFTypeID type = 0);
template <class T>
T* as(CFTypeRef ref, CFTypeID type) {
    return static_cast<T*>(objectOf(ref, type));
}

}  // namespace cfsim
