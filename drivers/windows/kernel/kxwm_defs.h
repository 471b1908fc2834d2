// Names, tags, records and fixed tables shared by the parts of the kernel driver.
#pragma once

#include <wdm.h>

// The driver is built once per model: 1103 (the KZ-03) by default, 1127 for the
// companion device whose ASIO driver and settings panel share the control interface.
#if defined(KXWM_MODEL_1127)
#define KXWM_DRIVER_NAME TEXT("Kxwm1127")
#define KXWM_INFO_NODE TEXT("KXID0127")
#else
#define KXWM_DRIVER_NAME TEXT("Kxwm1103")
#define KXWM_INFO_NODE TEXT("KXID0103")
#endif
constexpr ULONG kKxwmPoolTag = 0x72436350;    // "PcCr"
constexpr ULONG kKxwmMaxUnits = 4;

// The rate table of the shared stream core: rate, delay, offset, delay in ms, delay in
// eighths of a ms, two unused columns. Rows without a rate are zero.
constexpr int kRateRows = 10;
constexpr int kRateColumns = 7;

struct DeviceFormatState {
  LONG rows[kRateRows][kRateColumns];
  ULONG reserved280;     // default 1
  ULONG AsioSmaller;     // 284
  ULONG BufSize2;        // 288: buffer level index 0 to 8
  ULONG sample32;        // 292: 32-bit samples
  ULONG inAdjustEnable;  // 296
  LONG inAdjust;         // 300
  ULONG outAdjustEnable; // 304
  LONG outAdjust;        // 308
  ULONG MidiInLite;      // 312: first field of the start-time part
  ULONG reserved316;     // default 1
  ULONG reserved320;     // default 0
};
static_assert(sizeof(DeviceFormatState) == 324, "the record's layout is fixed");
constexpr ULONG kFormatPartBytes = 312;

struct RateDefault {
  LONG rate, delay, offset;
};
constexpr RateDefault kRateDefaults[] = {{32000, 90, -64},   {44100, 94, -88},   {48000, 97, -96},
                                         {88200, 110, -176}, {96000, 112, -192}, {176400, 139, -353},
                                         {192000, 145, -384}};
constexpr int kRateDefaultCount = sizeof(kRateDefaults) / sizeof(kRateDefaults[0]);

constexpr ULONG kMaxBufSize2 = 8;
constexpr ULONG kTransferMultiplier[kMaxBufSize2 + 1] = {1, 1, 1, 2, 2, 3, 4, 6, 10};
constexpr ULONG kTransfersPrimed[kMaxBufSize2 + 1] = {3, 4, 5, 3, 4, 4, 4, 5, 7};

struct AsioBufferSize {
  LONG minSize;
  LONG maxSize;
  LONG preferredSize;
  LONG granularity;
};
static_assert(sizeof(AsioBufferSize) == 16, "record size");

// Packet size by rate, in bytes, for "AsioSmaller" set and clear.
inline ULONG kxwmPacketBytes(ULONG rate, bool smaller) {
  if (rate <= 44100) return smaller ? 96 : 144;
  if (rate <= 48000) return smaller ? 112 : 160;
  if (rate <= 88200) return smaller ? 208 : 288;
  if (rate <= 96000) return smaller ? 224 : 320;
  if (rate <= 192000) return smaller ? 464 : 672;
  const ULONGLONG k = smaller ? 24 : 34;
  return static_cast<ULONG>(((rate * k + 9999) / 10000 + 15) / 16 * 16);
}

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

// Control codes (device type 0x22, FILE_ANY_ACCESS).
enum ControlIoctl : ULONG {
  IOCTL_KXWM_GET_INF_PATH = 0x222034,
  IOCTL_KXWM_GET_BUSY = 0x222038,
  IOCTL_KXWM_GET_CONTROLLER_NAME = 0x22203c,
  IOCTL_KXWM_GET_CAPS = 0x222040,
  IOCTL_KXWM_GET_PRESENT = 0x222044,
  IOCTL_KXWM_RESERVED_48 = 0x222048,
  IOCTL_KXWM_RESERVED_4C = 0x22204c,
  IOCTL_KXWM_GET_SETTINGS = 0x2221e8,
  IOCTL_KXWM_SET_SETTINGS = 0x2221ec,
};
enum AsioIoctl : ULONG {
  IOCTL_KXWM_GET_SAMPLE_RATE = 0x222050,
  IOCTL_KXWM_ASIO_ATTACH = 0x22211c,
  IOCTL_KXWM_ASIO_DETACH = 0x222120,
  IOCTL_KXWM_ASIO_STOP = 0x222124,
  IOCTL_KXWM_ASIO_GET_LATENCIES = 0x222128,
  IOCTL_KXWM_ASIO_GET_BUFFER_SIZE = 0x222130,
  IOCTL_KXWM_ASIO_GET_SAMPLE_BYTES = 0x222138,
  IOCTL_KXWM_ASIO_GET_POSITION = 0x22213c,
  IOCTL_KXWM_ASIO_MAP_BUFFER = 0x222142,
  IOCTL_KXWM_VENDOR_REQUEST = 0x222144,
  IOCTL_KXWM_ASIO_OPEN_STREAM = 0x222150,
  IOCTL_KXWM_ASIO_CLOSE_STREAM = 0x222154,
  IOCTL_KXWM_ASIO_SYNC_TIME = 0x222158,
  IOCTL_KXWM_ASIO_SET_CLIENT_INFO = 0x22215c,
  IOCTL_KXWM_ASIO_GET_CLIENT_INFO = 0x222160,
};
enum MidiIoctl : ULONG {
  IOCTL_KXWM_MIDI_CONTEXT = 0x222168,
  IOCTL_KXWM_MIDI_OUT_OPEN = 0x22216c,
  IOCTL_KXWM_MIDI_OUT_SHORT = 0x222170,
  IOCTL_KXWM_MIDI_OUT_LONG = 0x222174,
  IOCTL_KXWM_MIDI_OUT_RESET = 0x222178,
  IOCTL_KXWM_MIDI_OUT_CLOSE = 0x22217c,
  IOCTL_KXWM_MIDI_IN_ATTACH = 0x222194,
  IOCTL_KXWM_MIDI_IN_START = 0x222198,
  IOCTL_KXWM_MIDI_IN_COUNT = 0x22219c,
  IOCTL_KXWM_MIDI_IN_ENTRIES = 0x2221a0,
  IOCTL_KXWM_MIDI_IN_STOP = 0x2221a4,
  IOCTL_KXWM_MIDI_IN_DETACH = 0x2221a8,
};

// Records of the control codes.
struct ControllerName {
  ULONG reserved;
  ULONG byteLength;
  USHORT name[1024];
};
static_assert(sizeof(ControllerName) == 2056, "record size");
struct KxwmCaps {
  ULONG version;
  UCHAR countA;
  UCHAR countB;
  USHORT reserved;
};
struct KxwmSettingsRecord {
  DeviceFormatState state;
  ULONG status;
};
static_assert(sizeof(KxwmSettingsRecord) == 328, "record size");
#pragma pack(push, 4)
struct KxwmAttachRecord {
  ULONG reserved0, reserved1, isMaster, reserved3;
  ULONGLONG eventHandle;
};
struct KxwmStreamRecord {
  ULONG reserved;
  ULONG withFirst;
  ULONGLONG handle1, token1, handle2, token2;
};
#pragma pack(pop)
static_assert(sizeof(KxwmAttachRecord) == 24 && sizeof(KxwmStreamRecord) == 40, "record sizes");
struct KxwmDetachRecord {
  ULONG reserved0, isMaster, reserved2;
};
struct KxwmLatencyRecord {
  ULONG reserved;
  LONG inputLatency, outputLatency;
};
struct KxwmPositionRecord {
  ULONG reserved, callerTimeMs, switchTimeMs, currentHalf;
};
struct KxwmMapInput {
  ULONG reserved, bufferFrames, reserved2;
};
struct KxwmClientInfo {
  ULONG reserved, clientCount, sampleRate, bufferFrames;
  AsioBufferSize bufferSize;
};
static_assert(sizeof(KxwmClientInfo) == 32, "record size");
struct KxwmTwoWords {
  ULONG reserved, value;
};
