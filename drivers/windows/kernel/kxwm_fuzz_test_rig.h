// Fuzz support of the kernel driver: the driver loaded once per fuzz process on the
// kernel stand-in, one started unit at high speed on the virtual clock, and the reader
// of the fuzz input.
#pragma once

#include <usb_unit.h>
#include <wdm_sim.h>
#include <win32_sim.h>

#include "adapter.h"
#include "device_context.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

struct KxwmFuzzUnit {
    simusb::SimUsbController controller{u"fuzz-hcd"};
    simusb::SimUsbUnit unit{simusb::Speed::High, &controller};
    PDRIVER_OBJECT driver = nullptr;
    PDEVICE_OBJECT pdo = nullptr;
    DeviceContext* ctx = nullptr;
    PDEVICE_OBJECT control = nullptr;

    KxwmFuzzUnit() {
        win32SimUseVirtualClock(true, 1000);
        win32SimRegistryUseFile(nullptr);
        NTSTATUS st;
        driver = wdmSimLoadDriver(DriverEntry, u"Kxwm1103", &st);
        pdo = wdmSimPlugUnit(driver, &unit, &st);
        wdmSimStartDevice(pdo);
        ctx = adapterExtension(wdmSimTopOfStack(pdo))->context;
        control = ctx->controlDevice;
    }
    // A request on its own file object (opened and closed around it), or on `file`.
    NTSTATUS ioctl(ULONG code, const void* in, ULONG inLength, void* out, ULONG outLength,
                   PVOID* file = nullptr) {
        ULONG bytes = 0;
        const NTSTATUS st =
            wdmSimDeviceIoControl(control, code, in, inLength, out, outLength, &bytes, file);
        if (bytes > outLength) __builtin_trap();  // more answered than asked for
        return st;
    }
};

// The fuzz input read front to back; past its end every read gives zeros.
class KxwmFuzzInput {
public:
    KxwmFuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool done() const { return at_ >= size_; }
    size_t left() const { return done() ? 0 : size_ - at_; }
    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    uint32_t word() {
        uint32_t w = 0;
        for (int i = 0; i < 4; ++i) w |= uint32_t{byte()} << (8 * i);
        return w;
    }
    // Up to `n` bytes into `out`; the count copied.
    size_t bytes(void* out, size_t n) {
        const size_t k = n < left() ? n : left();
        if (k) memcpy(out, data_ + at_, k);
        at_ += k;
        return k;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};
