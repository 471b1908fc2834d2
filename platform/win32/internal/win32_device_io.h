// The link between the Win32 stand-in's device handles and a kernel stand-in in the
// same process. The kernel stand-in registers its hooks; the Win32 side never depends
// on it. Stand-ins and tests use this header; the system never includes it.
#pragma once

#include <stdint.h>

#include <string>

// One request of a device handle. The kernel side calls complete exactly once, during
// the ioctl hook or later from any thread; the object is not used after that.
class Win32DeviceRequest {
public:
    virtual void complete(uint32_t win32Error, uint32_t bytes) = 0;

protected:
    ~Win32DeviceRequest() = default;
};

struct Win32DeviceHooks {
    // Opens the device "\\.\<name>"; NULL with *win32Error set on failure.
    void* (*open)(const std::u16string& name, uint32_t* win32Error);
    void (*ioctl)(void* file, uint32_t code, const void* in, uint32_t inLength, void* out,
                  uint32_t outLength, Win32DeviceRequest* request);
    // Cancels the handle's pending requests.
    void (*cancel)(void* file);
    // The last handle closed: cleanup, then close.
    void (*close)(void* file);
};
void win32RegisterDeviceHooks(const Win32DeviceHooks& hooks);

// Event handles as the kernel stand-in sees them: a counted reference to the event
// object (NULL when the handle names no event), its signalling and its release.
void* win32EventReference(void* handle);
void win32EventSignalRef(void* ref);
void win32EventReleaseRef(void* ref);
