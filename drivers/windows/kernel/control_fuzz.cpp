// Fuzz target: control codes with arbitrary records and lengths on a started unit.
#include <usb_unit.h>
#include <wdm_sim.h>
#include <win32_registry_store.h>
#include <win32_sim.h>

#include "adapter.h"
#include "device_context.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <vector>

namespace {

struct Setup {
    simusb::SimUsbController controller{u"fuzz-hcd"};
    simusb::SimUsbUnit unit{simusb::Speed::High, &controller};
    PDEVICE_OBJECT control = nullptr;
    PVOID file = nullptr;
    Setup() {
        win32SimUseVirtualClock(true, 1000);
        NTSTATUS st;
        PDRIVER_OBJECT driver = wdmSimLoadDriver(DriverEntry, u"Kxwm1103", &st);
        PDEVICE_OBJECT pdo = wdmSimPlugUnit(driver, &unit, &st);
        wdmSimStartDevice(pdo);
        control = adapterExtension(wdmSimTopOfStack(pdo))->context->controlDevice;
    }
};

// The queue codes and the pin-side open keep the caller's memory past the call: their own
// tests cover them.
constexpr ULONG kCodes[] = {0x222034,
                            0x222038,
                            0x22203c,
                            0x222040,
                            0x222044,
                            0x222048,
                            0x22204c,
                            0x2221e8,
                            0x2221ec,
                            0x222050,
                            0x22211c,
                            0x222120,
                            0x222124,
                            0x222128,
                            0x222130,
                            0x222138,
                            0x22213c,
                            0x222144,
                            0x222150,
                            0x222154,
                            0x222158,
                            0x22215c,
                            0x222160,
                            IOCTL_KXWM_ASIO_RESERVED_12C,
                            IOCTL_KXWM_ASIO_CONFIRM_RATE,
                            IOCTL_KXWM_RENDER_START,
                            IOCTL_KXWM_CAPTURE_START,
                            IOCTL_KXWM_RENDER_POSITION,
                            IOCTL_KXWM_PIN_REQUEST_2,
                            IOCTL_KXWM_PIN_SET_START,
                            0x222230,
                            IOCTL_KXWM_RENDER_STOP,
                            IOCTL_KXWM_RENDER_RUN,
                            IOCTL_KXWM_RENDER_COMPLETE,
                            IOCTL_KXWM_RENDER_RESET,
                            IOCTL_KXWM_CAPTURE_STOP,
                            IOCTL_KXWM_CAPTURE_REQUEST,
                            IOCTL_KXWM_CAPTURE_POSITIONS,
                            IOCTL_KXWM_CAPTURE_RESET,
                            IOCTL_KXWM_CAPTURE_POSITION,
                            IOCTL_KXWM_PIN_CLOSE,
                            IOCTL_KXWM_PIN_SET_FORMAT,
                            IOCTL_KXWM_PIN_REQUEST,
                            IOCTL_KXWM_PIN_STOP,
                            IOCTL_KXWM_PIN_SET_FORMAT_2,
                            0x222168,
                            0x22216c,
                            0x222170,
                            0x222178,
                            0x22217c,
                            0x222194,
                            0x222198,
                            0x22219c,
                            0x2221a0,
                            0x2221a4,
                            0x2221a8,
                            0x222999};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup* setup = new Setup;
    if (size < 5) return 0;
    const ULONG code = kCodes[data[0] % (sizeof(kCodes) / sizeof(kCodes[0]))];
    const ULONG inLength = data[1] | (static_cast<ULONG>(data[2] & 0x0F) << 8);
    const ULONG outLength = data[3] | (static_cast<ULONG>(data[4] & 0x0F) << 8);
    std::vector<uint8_t> in(inLength), out(outLength);
    const size_t payload = size - 5 < inLength ? size - 5 : inLength;
    if (payload) memcpy(in.data(), data + 5, payload);
    ULONG bytes = 0;
    wdmSimDeviceIoControl(setup->control, code, in.data(), inLength, out.data(), outLength, &bytes,
                          &setup->file);
    if (bytes > outLength) __builtin_trap();
    return 0;
}
