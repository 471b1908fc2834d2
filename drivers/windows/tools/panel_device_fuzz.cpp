// Fuzz target: the panel's reading of the driver's answers. Up to four fake units answer
// each code the panel sends with any status, any byte count (also more than asked for)
// and any record; the panel's operations must keep to their records and their slots.
#include <wdm_sim.h>
#include <win32_sim.h>

#include "panel_device.h"
#include "panel_fake_test_rig.h"

#include <memory>

namespace {

constexpr ULONG kPanelCodes[] = {IOCTL_KXWM_GET_CONTROLLER_NAME, IOCTL_KXWM_GET_SAMPLE_RATE,
                                 IOCTL_KXWM_GET_PRESENT,         IOCTL_KXWM_GET_SETTINGS,
                                 IOCTL_KXWM_SET_SETTINGS,        IOCTL_KXWM_ASIO_GET_CLIENT_INFO};
constexpr NTSTATUS kStatuses[] = {STATUS_SUCCESS, STATUS_INVALID_PARAMETER, STATUS_BUFFER_OVERFLOW,
                                  STATUS_BUFFER_TOO_SMALL};

struct Units {
    std::unique_ptr<FakeControl> fakes[kPanelSlots];
    DeviceSlot slots[kPanelSlots];
    Units() {
        win32SimUseVirtualClock(true, 1000);
        for (int i = 0; i < kPanelSlots; ++i) fakes[i] = std::make_unique<FakeControl>(i + 1);
        panelFillSlots(slots);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Units* u = new Units;
    size_t at = 0;
    auto byte = [&] { return at < size ? data[at++] : uint8_t{0}; };
    for (auto& f : u->fakes) f->forget();
    // Per answer: the unit, the code, the status, the count and the record's bytes.
    while (at < size) {
        FakeControl& f = *u->fakes[byte() % kPanelSlots];
        const ULONG code = kPanelCodes[byte() % (sizeof(kPanelCodes) / sizeof(kPanelCodes[0]))];
        const NTSTATUS st = kStatuses[byte() % (sizeof(kStatuses) / sizeof(kStatuses[0]))];
        const long bytes = static_cast<long>(byte()) * 16 - 1;
        const size_t n = size_t{byte()} * 4;
        std::vector<uint8_t> record(data + at, data + at + (n < size - at ? n : size - at));
        at += record.size();
        f.answer(code, FakeAnswer(st, bytes, record));
    }
    countOpenableUnits(u->slots);
    SettingsRecord r{};
    readSettings(u->slots, &r);
    r.status = 0;
    writeSettings(u->slots, &r);
    if (r.status > 3) __builtin_trap();
    int count = -1, clients = -1;
    ULONG rate = 0;
    if (enumerateDevices(u->slots, &count, &rate) && (count < 1 || count > kPanelSlots))
        __builtin_trap();
    readAsioLoad(u->slots, &clients, &rate);
    return 0;
}
