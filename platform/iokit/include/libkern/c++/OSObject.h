// The reference-counted root of kernel objects: the last release frees the object.
#pragma once

#include <libkern/c++/OSMetaClass.h>

#include <atomic>

class OSObject : public OSMetaClassBase {
public:
    static const OSMetaClass gMetaClass;
    const OSMetaClass* getMetaClass() const override;

    OSObject();
    // Kernel objects start zero-filled.
    static void* operator new(size_t size);
    static void operator delete(void* memory, size_t size);
    virtual bool init() { return true; }
    virtual void retain() const;
    virtual void release() const;
    virtual int getRetainCount() const { return count_.load(); }

protected:
    ~OSObject() override;
    // The last release calls it; subclasses free their resources and call the superclass.
    virtual void free();

private:
    mutable std::atomic<int> count_{1};
};

#define OSSafeReleaseNULL(inst) \
    do {                        \
        if (inst) {             \
            (inst)->release();  \
            (inst) = nullptr;   \
        }                       \
    } while (0)
