// Test-only: shared by the link's and the editor's tests and benchmarks: a data-set message
// as the instrument expects it, a port that sends nowhere and one that keeps what it is sent.
#pragma once

#include "kz_ids.h"
#include "tav_device.h"

#include <stdint.h>

#include <vector>

using Bytes = std::vector<uint8_t>;

inline Bytes sysexHead(uint8_t command) {
    return {0xF0, kzManufacturerId, 0x10, 0x00, 0x00, 0x41, command};
}

// F0 ... 12, address, data, checksum, F7.
inline Bytes dataSet(const Bytes& address, const Bytes& data) {
    Bytes m = sysexHead(0x12);
    m.insert(m.end(), address.begin(), address.end());
    m.insert(m.end(), data.begin(), data.end());
    unsigned sum = 0;
    for (size_t i = 7; i < m.size(); ++i) sum += m[i];
    m.push_back(uint8_t((128 - sum % 128) % 128));
    m.push_back(0xF7);
    return m;
}

// A port with no device behind it: every call succeeds and sends nothing.
class NullPort : public CtavDeviceI {
public:
    int openIn() override { return 1; }
    int openOut() override { return 1; }
    int disconnectIn() override { return 1; }
    int closeOut() override { return 1; }
    int copyName(WCHAR* dst) override {
        dst[0] = 0;
        return 1;
    }
    int usable() override { return 1; }
    int setPause() override { return 1; }
    int sendRequestQueue(const SysExEntry*, int) override { return 1; }
    int sendSysEx(const uint8_t*, int) override { return 1; }
};

// A port that keeps every long message it is given instead of sending it.
class LogPort : public NullPort {
public:
    std::vector<Bytes> sent;
    int sendSysEx(const uint8_t* bytes, int length) override {
        sent.emplace_back(bytes, bytes + length);
        return 1;
    }
};
