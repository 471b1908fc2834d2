// Fuzz target: control codes with arbitrary records and lengths on a started unit.
#include "kxwm_fuzz_test_rig.h"

#include <vector>

namespace {

// The queue buffers and the pin-side open keep the caller's memory past the call: the
// queued stream target covers them.
constexpr ULONG kCodes[] = {
    IOCTL_KXWM_GET_INF_PATH,
    IOCTL_KXWM_GET_BUSY,
    IOCTL_KXWM_GET_CONTROLLER_NAME,
    IOCTL_KXWM_GET_CAPS,
    IOCTL_KXWM_GET_PRESENT,
    IOCTL_KXWM_RESERVED_48,
    IOCTL_KXWM_RESERVED_4C,
    IOCTL_KXWM_GET_SETTINGS,
    IOCTL_KXWM_SET_SETTINGS,
    IOCTL_KXWM_GET_SAMPLE_RATE,
    IOCTL_KXWM_ASIO_ATTACH,
    IOCTL_KXWM_ASIO_DETACH,
    IOCTL_KXWM_ASIO_STOP,
    IOCTL_KXWM_ASIO_GET_LATENCIES,
    IOCTL_KXWM_ASIO_GET_BUFFER_SIZE,
    IOCTL_KXWM_ASIO_GET_SAMPLE_BYTES,
    IOCTL_KXWM_ASIO_GET_POSITION,
    IOCTL_KXWM_VENDOR_REQUEST,
    IOCTL_KXWM_ASIO_OPEN_STREAM,
    IOCTL_KXWM_ASIO_CLOSE_STREAM,
    IOCTL_KXWM_ASIO_SYNC_TIME,
    IOCTL_KXWM_ASIO_SET_CLIENT_INFO,
    IOCTL_KXWM_ASIO_GET_CLIENT_INFO,
    IOCTL_KXWM_ASIO_RESERVED_12C,
    IOCTL_KXWM_ASIO_CONFIRM_RATE,
    IOCTL_KXWM_RENDER_START,
    IOCTL_KXWM_CAPTURE_START,
    IOCTL_KXWM_RENDER_POSITION,
    IOCTL_KXWM_PIN_REQUEST_2,
    IOCTL_KXWM_PIN_SET_START,
    kKxwmIndexCheckFirst,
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
    IOCTL_KXWM_MIDI_CONTEXT,
    IOCTL_KXWM_MIDI_OUT_OPEN,
    IOCTL_KXWM_MIDI_OUT_SHORT,
    IOCTL_KXWM_MIDI_OUT_RESET,
    IOCTL_KXWM_MIDI_OUT_CLOSE,
    IOCTL_KXWM_MIDI_IN_ATTACH,
    IOCTL_KXWM_MIDI_IN_START,
    IOCTL_KXWM_MIDI_IN_COUNT,
    IOCTL_KXWM_MIDI_IN_ENTRIES,
    IOCTL_KXWM_MIDI_IN_STOP,
    IOCTL_KXWM_MIDI_IN_DETACH,
    0x222999,  // no code
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static KxwmFuzzUnit* u = new KxwmFuzzUnit;
    static PVOID file = nullptr;
    if (size < 5) return 0;
    const ULONG code = kCodes[data[0] % (sizeof(kCodes) / sizeof(kCodes[0]))];
    const ULONG inLength = data[1] | (static_cast<ULONG>(data[2] & 0x0F) << 8);
    const ULONG outLength = data[3] | (static_cast<ULONG>(data[4] & 0x0F) << 8);
    std::vector<uint8_t> in(inLength), out(outLength);
    const size_t payload = size - 5 < inLength ? size - 5 : inLength;
    if (payload) memcpy(in.data(), data + 5, payload);
    u->ioctl(code, in.data(), inLength, out.data(), outLength, &file);
    return 0;
}
