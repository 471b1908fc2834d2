// Fuzz target: the registry values the kernel driver reads, of any type and length: the
// settings of the service key, the per-rate delays there and in the driver information
// key, and the unit's "InfPath"; then the settings load and the codes that answer them.
#include <win32_registry_store.h>

#include "kxwm_fuzz_test_rig.h"
#include "settings.h"

#include <string>

namespace {

const std::u16string kCommon =
    u"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\Kxwm1103\\Parameters\\Common";
const std::u16string kInfo =
    u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\CLSID\\{1C8A6AA7-9A48-4c8c-A990-EEA1B42D1D93}"
    u"\\KXID0103";
const char16_t* const kNames[] = {u"BufSize2", u"AsioSmaller", u"MidiInLite", u"As32",
                                  u"As44",     u"As48",        u"As88",       u"As96",
                                  u"As176",    u"As192",       u"InfPath"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static KxwmFuzzUnit* u = new KxwmFuzzUnit;
    static const std::u16string driverKey = wdmSimDriverKeyPath(u->pdo);
    KxwmFuzzInput in(data, size);
    win32reg::deleteTree(kCommon);
    win32reg::deleteTree(kInfo);
    win32reg::createKey(kCommon);
    win32reg::createKey(kInfo);
    win32reg::deleteValue(driverKey, u"InfPath");
    while (!in.done()) {
        const uint8_t which = in.byte();
        const char16_t* name = kNames[which % (sizeof(kNames) / sizeof(kNames[0]))];
        const std::u16string& key = name == kNames[10] ? driverKey : which & 0x80 ? kInfo : kCommon;
        win32reg::Value v;
        v.type = in.byte() % 12;
        v.data.resize(in.byte());
        in.bytes(v.data.data(), v.data.size());
        win32reg::setValue(key, name, v);
    }
    settingsLoad();
    KxwmSettingsRecord r{};
    u->ioctl(IOCTL_KXWM_GET_SETTINGS, nullptr, 0, &r, sizeof(r));
    if (r.state.BufSize2 > kMaxBufSize2 || r.state.AsioSmaller > 1) __builtin_trap();
    KxwmLatencyRecord l{};
    u->ioctl(IOCTL_KXWM_ASIO_GET_LATENCIES, &l, sizeof(l), &l, sizeof(l));
    AsioBufferSize b{};
    u->ioctl(IOCTL_KXWM_ASIO_GET_BUFFER_SIZE, nullptr, 0, &b, sizeof(b));
    if (b.minSize <= 0 || b.maxSize < b.minSize) __builtin_trap();
    uint8_t path[300];
    for (ULONG length : {4u, 40u, 255u, 300u})
        u->ioctl(IOCTL_KXWM_GET_INF_PATH, nullptr, 0, path, length);
    return 0;
}
