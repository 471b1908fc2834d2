// Names, tags, records and fixed tables shared by the parts of the kernel driver.
#pragma once

#include <wdm.h>

#include "kxwm_ioctl.h"

// The driver is built once per model: 1103 (the KZ-03) by default, 1127 for the
// companion device whose ASIO driver and settings panel share the control interface.
#if defined(KXWM_MODEL_1127)
#define KXWM_DRIVER_NAME TEXT("Kxwm1127")
#define KXWM_INFO_NODE TEXT("KXID0127")
#else
#define KXWM_DRIVER_NAME TEXT("Kxwm1103")
#define KXWM_INFO_NODE TEXT("KXID0103")
#endif
constexpr ULONG kKxwmPoolTag = 0x72436350;  // "PcCr"
constexpr ULONG kKxwmMaxUnits = 4;

// The rate table of the shared stream core: rate, delay, offset, delay in ms, delay in
// eighths of a ms, two unused columns. Rows without a rate are zero.
constexpr int kRateRows = 10;
constexpr int kRateColumns = 7;

struct DeviceFormatState {
    LONG rows[kRateRows][kRateColumns];
    ULONG reserved280;      // default 1
    ULONG AsioSmaller;      // 284
    ULONG BufSize2;         // 288: buffer level index 0 to 8
    ULONG sample32;         // 292: 32-bit samples
    ULONG inAdjustEnable;   // 296
    LONG inAdjust;          // 300
    ULONG outAdjustEnable;  // 304
    LONG outAdjust;         // 308
    ULONG MidiInLite;       // 312: first field of the start-time part
    ULONG reserved316;      // default 1
    ULONG reserved320;      // default 0
};
static_assert(sizeof(DeviceFormatState) == 324, "the record's layout is fixed");
constexpr ULONG kFormatPartBytes = 312;

struct RateDefault {
    LONG rate, delay, offset;
};
constexpr RateDefault kRateDefaults[] = {
    {32000, 90, -64},   {44100, 94, -88},    {48000, 97, -96},   {88200, 110, -176},
    {96000, 112, -192}, {176400, 139, -353}, {192000, 145, -384}};
constexpr int kRateDefaultCount = sizeof(kRateDefaults) / sizeof(kRateDefaults[0]);

// Packet size by rate, in bytes, for "AsioSmaller" set and clear.
inline ULONG kxwmPacketBytes(ULONG rate, bool smaller) { return kxwmAsioBaseSize(rate, smaller); }

inline ULONG kxwmClampLevel(ULONG level) { return level > kMaxBufSize2 ? kMaxBufSize2 : level; }

inline AsioBufferSize kxwmBufferSize(ULONG rate, const DeviceFormatState& s) {
    const ULONG m = kTransferMultiplier[kxwmClampLevel(s.BufSize2)];
    const LONG d = static_cast<LONG>(kxwmPacketBytes(rate, s.AsioSmaller != 0) * m);
    return AsioBufferSize{d, d * static_cast<LONG>(64 / m), d, d};
}

// Latencies in frames for the rate: input = delay - offset; output = offset + the
// buffer time. A rate without a row gives 0 for the row terms.
inline void kxwmLatencies(ULONG rate, const DeviceFormatState& s, LONG* input, LONG* output) {
    const ULONG level = kxwmClampLevel(s.BufSize2);
    const ULONG bufferMs = kTransferMultiplier[level] * kTransfersPrimed[level];
    LONG delay = 0, offset = 0;
    for (int i = 0; i < kRateRows && s.rows[i][0] != 0; ++i)
        if (static_cast<ULONG>(s.rows[i][0]) == rate) {
            delay = s.rows[i][1];
            offset = s.rows[i][2];
            break;
        }
    *input = delay - offset;
    *output = offset + static_cast<LONG>((ULONGLONG{rate} * bufferMs + 500) / 1000);
}

struct KxwmSettingsRecord {
    DeviceFormatState state;
    ULONG status;
};
static_assert(sizeof(KxwmSettingsRecord) == 328, "record size");

// A control code with the lengths its request must have at least and its handler; each
// family of codes is one constexpr table of these. The flags are the family's own.
template <class Request>
struct KxwmCode {
    ULONG code;
    ULONG inSize, outSize;
    ULONG flags;
    NTSTATUS (*handler)(const Request&);
};
template <class Request, unsigned N>
const KxwmCode<Request>* kxwmFindCode(const KxwmCode<Request> (&table)[N], ULONG code) {
    for (const KxwmCode<Request>& c : table)
        if (c.code == code) return &c;
    return NULL;
}
