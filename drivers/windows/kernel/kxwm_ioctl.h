// The control device's interface: its codes and records, shared by the kernel driver
// and the user-mode programs that open it (the ASIO driver, the settings panel).
// Plain fixed-width types, so both sides include it as it is.
#pragma once

#include <stdint.h>

// Control codes (device type 0x22, FILE_ANY_ACCESS).
enum ControlIoctl : uint32_t {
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
enum AsioIoctl : uint32_t {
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
    IOCTL_KXWM_ASIO_CONFIRM_RATE = 0x2223e8,  // no operation; its failure is ignored
    IOCTL_KXWM_ASIO_RESERVED_12C = 0x22212c,  // no operations
    IOCTL_KXWM_ASIO_RESERVED_134 = 0x222134,
    IOCTL_KXWM_ASIO_RESERVED_148 = 0x222148,
};
// The queued render and capture streams (no client among the deliverables sends them):
// the stream index is the record's first word.
enum QueuedIoctl : uint32_t {
    IOCTL_KXWM_RENDER_START = 0x222054,  // in: index, word, format; out: result word
    IOCTL_KXWM_RENDER_STOP = 0x222058,
    IOCTL_KXWM_RENDER_RUN = 0x222064,
    IOCTL_KXWM_RENDER_COMPLETE = 0x222068,  // completes the buffers played
    IOCTL_KXWM_RENDER_RESET = 0x22206c,
    IOCTL_KXWM_RENDER_POSITION = 0x222074,  // out: u64 at byte 8
    IOCTL_KXWM_RENDER_BUFFER = 0x22208a,    // out direct: the buffer, pending until played
    IOCTL_KXWM_CAPTURE_START = 0x2220a4,
    IOCTL_KXWM_CAPTURE_STOP = 0x2220a8,
    IOCTL_KXWM_CAPTURE_REQUEST = 0x2220b4,    // not supported
    IOCTL_KXWM_CAPTURE_POSITIONS = 0x2220b8,  // out: u64 position at 8, u64 queued at 16
    IOCTL_KXWM_CAPTURE_RESET = 0x2220bc,
    IOCTL_KXWM_CAPTURE_POSITION = 0x2220c0,
    IOCTL_KXWM_CAPTURE_BUFFER = 0x2220da,
};
// The code families the control device serves besides the named codes.
constexpr uint32_t kKxwmQueuedFirst = 0x222054, kKxwmQueuedLast = 0x2220da;
constexpr uint32_t kKxwmPinFirst = 0x2220f4, kKxwmPinLast = 0x222114;
// Index checks that succeed, for the streams of the index.
constexpr uint32_t kKxwmIndexCheckFirst = 0x222230, kKxwmIndexCheckLast = 0x222240;
// The ASIO family, not served at full speed.
constexpr uint32_t kKxwmAsioFirst = 0x222054, kKxwmAsioLast = 0x222160;
enum MidiIoctl : uint32_t {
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

// Records of the MIDI codes: each begins with a word and the port index (only 0).
// The parser state is the driver's, kept by the caller between calls.
struct KxwmMidiState {
    uint8_t status, data1, data2, count;
    uint32_t result;
};
struct KxwmMidiPortRecord {
    uint32_t result, port;  // open: result 1 when the port was opened
};
struct KxwmMidiShortRecord {
    uint32_t reserved, port;
    KxwmMidiState state;
    uint32_t message;  // packed: status in the low byte
};
struct KxwmMidiResetRecord {
    uint32_t reserved, port;
    KxwmMidiState state;
};
#pragma pack(push, 4)
struct KxwmMidiLongRecord {
    uint32_t reserved, port;
    KxwmMidiState state;
    uint64_t bytes;  // the caller's address; answered: past what was taken
    uint32_t left;   // answered: the count not taken (the output ring was full)
    uint32_t reserved2;
};
struct KxwmMidiAttachRecord {
    uint32_t result, port;
    uint64_t client;  // answered: the client identifier
    uint64_t eventHandle;
};
struct KxwmMidiClientRecord {
    uint32_t reserved, port;
    uint64_t client;
};
#pragma pack(pop)
struct KxwmMidiCountRecord {
    uint32_t reserved, port;
    uint32_t client;
    uint32_t count;  // answered: 0
};
static_assert(sizeof(KxwmMidiState) == 8 && sizeof(KxwmMidiShortRecord) == 20 &&
                  sizeof(KxwmMidiResetRecord) == 16 && sizeof(KxwmMidiLongRecord) == 32 &&
                  sizeof(KxwmMidiAttachRecord) == 24 && sizeof(KxwmMidiClientRecord) == 16 &&
                  sizeof(KxwmMidiCountRecord) == 16,
              "MIDI record sizes");

struct AsioBufferSize {
    int32_t minSize;
    int32_t maxSize;
    int32_t preferredSize;
    int32_t granularity;
};
static_assert(sizeof(AsioBufferSize) == 16, "record size");

// Records of the control codes.
struct ControllerName {
    uint32_t reserved;
    uint32_t byteLength;
    uint16_t name[1024];
};
static_assert(sizeof(ControllerName) == 2056, "record size");
struct KxwmCaps {
    uint32_t version;
    uint8_t countA;
    uint8_t countB;
    uint16_t reserved;
};
#pragma pack(push, 4)
struct KxwmAttachRecord {
    uint32_t reserved0, reserved1, isMaster, reserved3;
    uint64_t eventHandle;
};
struct KxwmStreamRecord {
    uint32_t reserved;
    uint32_t withFirst;
    uint64_t handle1, token1, handle2, token2;
};
#pragma pack(pop)
static_assert(sizeof(KxwmAttachRecord) == 24 && sizeof(KxwmStreamRecord) == 40, "record sizes");
struct KxwmDetachRecord {
    uint32_t reserved0, isMaster, reserved2;
};
struct KxwmLatencyRecord {
    uint32_t reserved;
    int32_t inputLatency, outputLatency;
};
struct KxwmPositionRecord {
    uint32_t reserved, callerTimeMs, switchTimeMs, currentHalf;
};
struct KxwmMapInput {
    uint32_t reserved, bufferFrames, reserved2;
};
struct KxwmClientInfo {
    uint32_t reserved, clientCount, sampleRate, bufferFrames;
    AsioBufferSize bufferSize;
};
static_assert(sizeof(KxwmClientInfo) == 32, "record size");
struct KxwmTwoWords {
    uint32_t reserved, value;
};
// The rate confirmation the ASIO driver sends.
struct KxwmRateConfirm {
    uint32_t reserved, rate, one;
};

// The pin-side shared-buffer stream: one record for all its codes (index in the second
// word). The buffer is the caller's address and length, locked while the stream is open.
enum PinIoctl : uint32_t {
    IOCTL_KXWM_PIN_OPEN = 0x2220f4,
    IOCTL_KXWM_PIN_CLOSE = 0x2220f8,
    IOCTL_KXWM_PIN_SET_FORMAT = 0x2220fc,
    IOCTL_KXWM_PIN_SET_START = 0x222104,
    IOCTL_KXWM_PIN_REQUEST = 0x222108,
    IOCTL_KXWM_PIN_STOP = 0x22210c,
    IOCTL_KXWM_PIN_SET_FORMAT_2 = 0x222110,
    IOCTL_KXWM_PIN_REQUEST_2 = 0x222114,
};
// The wave format of the record: a PCM format, padded to 24 bytes.
struct KxwmPinFormat {
    uint16_t formatTag;  // 1: PCM
    uint16_t channels;   // 1 or 2
    uint32_t samplesPerSec;
    uint32_t avgBytesPerSec;
    uint16_t blockAlign;
    uint16_t bitsPerSample;  // 16, 24 or 32
    uint16_t extraBytes;
    uint16_t reserved;
    uint32_t reserved2;
};
static_assert(sizeof(KxwmPinFormat) == 24, "record size");
struct KxwmPinRecord {
    uint32_t reserved;
    uint32_t index;
    uint32_t value;    // start value; request: 1 = run; answered: the position in bytes
    uint32_t looping;  // at open: 1 = wrap at the end of the period
    uint64_t buffer;   // the caller's shared buffer
    uint32_t bufferBytes;
    uint32_t reserved3;
    KxwmPinFormat format;
};
static_assert(sizeof(KxwmPinRecord) == 56, "record size");

// The settings record of IOCTL_KXWM_GET_SETTINGS and IOCTL_KXWM_SET_SETTINGS as the
// user-mode clients see it: the driver's DeviceFormatState (kxwm_defs.h) field for
// field, then the status word.
struct KxwmClientFormat {
    int32_t rows[10][7];  // the rate table; rows without a rate are zero
    uint32_t reserved280;
    uint32_t AsioSmaller;
    uint32_t BufSize2;  // buffer level 0 to 8
    uint32_t sample32;
    uint32_t inAdjustEnable;
    int32_t inAdjust;
    uint32_t outAdjustEnable;
    int32_t outAdjust;
    uint32_t MidiInLite;  // 312: first field of the start-time part
    uint32_t reserved316;
    uint32_t reserved320;
};
struct KxwmClientSettings {
    KxwmClientFormat state;
    // GET: 1. SET: bit 0 the format part waits for the last stream to stop, bit 1 the
    // start-time part waits for the next device start.
    uint32_t status;
};
static_assert(sizeof(KxwmClientFormat) == 324 && sizeof(KxwmClientSettings) == 328, "record sizes");

// The defaults of the fields after the rate table, for the driver's record and the
// clients' copy of it (the two share field names and layout).
template <class Format>
inline void kxwmFormatTailDefaults(Format* s) {
    s->reserved280 = 1;
    s->AsioSmaller = 0;
    s->BufSize2 = 5;
    s->sample32 = 1;
    s->inAdjustEnable = 1;
    s->inAdjust = 0;
    s->outAdjustEnable = 1;
    s->outAdjust = 0;
    s->MidiInLite = 0;
    s->reserved316 = 1;
    s->reserved320 = 0;
}

// By buffer level (the settings' BufSize2): packets per transfer are 8 times the
// multiplier, and that many transfers are primed.
constexpr uint32_t kMaxBufSize2 = 8;
constexpr uint32_t kTransferMultiplier[kMaxBufSize2 + 1] = {1, 1, 1, 2, 2, 3, 4, 6, 10};
constexpr uint32_t kTransfersPrimed[kMaxBufSize2 + 1] = {3, 4, 5, 3, 4, 4, 4, 5, 7};

// The ASIO base size by rate, for "AsioSmaller" set and clear: the driver's packet
// unit, which its clients show scaled by the buffer level.
inline uint32_t kxwmAsioBaseSize(uint32_t rate, bool smaller) {
    if (rate <= 44100) return smaller ? 96 : 144;
    if (rate <= 48000) return smaller ? 112 : 160;
    if (rate <= 88200) return smaller ? 208 : 288;
    if (rate <= 96000) return smaller ? 224 : 320;
    if (rate <= 192000) return smaller ? 464 : 672;
    const uint64_t k = smaller ? 24 : 34;
    return static_cast<uint32_t>(((k * rate + 9999) / 10000 + 15) / 16 * 16);
}
