// Fuzz target: scripts of the queued stream codes and the pin-side stream on one handle:
// starts with any format, buffers of any length queued and played, the shared buffer
// opened, run and closed, time passing between them. Whatever a script did, closing the
// handle gives back every queued request and every locked page.
#include "kxwm_fuzz_test_rig.h"

#include <memory>
#include <vector>

namespace {

// The record startCode reads: the format sits at byte 8, after two ULONGs. The assertion below
// ties this layout to the length the driver demands.
struct QueuedStart {
    ULONG index, reserved;
    KxwmQueuedFormat format;
};
static_assert(sizeof(QueuedStart) == kQueuedStartRecord, "record layout");

// The closing 0 is no rate of its own: pinFormat replaces it with the rate passed in, so some
// formats match what the unit runs at.
constexpr ULONG kRates[] = {44100, 48000, 96000, 192000, 0};

constexpr ULONG kQueuedCodes[] = {IOCTL_KXWM_RENDER_STOP,     IOCTL_KXWM_RENDER_RUN,
                                  IOCTL_KXWM_RENDER_COMPLETE, IOCTL_KXWM_RENDER_RESET,
                                  IOCTL_KXWM_RENDER_POSITION, IOCTL_KXWM_CAPTURE_STOP,
                                  IOCTL_KXWM_CAPTURE_REQUEST, IOCTL_KXWM_CAPTURE_POSITIONS,
                                  IOCTL_KXWM_CAPTURE_RESET,   IOCTL_KXWM_CAPTURE_POSITION};
constexpr ULONG kPinCodes[] = {IOCTL_KXWM_PIN_CLOSE,     IOCTL_KXWM_PIN_SET_FORMAT,
                               IOCTL_KXWM_PIN_SET_START, IOCTL_KXWM_PIN_REQUEST,
                               IOCTL_KXWM_PIN_STOP,      IOCTL_KXWM_PIN_SET_FORMAT_2,
                               IOCTL_KXWM_PIN_REQUEST_2};

// The modulo keeps any byte inside the table. With the five rates, byte 9 gives index 4, the 0
// entry.
template <class T, size_t N>
T pick(const T (&table)[N], uint8_t b) {
    return table[b % N];
}

KxwmPinFormat pinFormat(KxwmFuzzInput& in, ULONG rate) {
    KxwmPinFormat f{};
    f.formatTag = in.byte() & 1 ? 1 : in.byte();
    f.channels = static_cast<uint16_t>(in.byte() % 4);
    const uint16_t bits[] = {16, 24, 32, 8};
    f.bitsPerSample = bits[in.byte() % 4];
    // An odd byte gives the alignment that fits the format, such as 2 * 24 / 8 = 6 for 24-bit
    // stereo. An even one takes the next byte as it comes, so mismatched alignments are tried too.
    f.blockAlign =
        static_cast<uint16_t>(in.byte() & 1 ? f.channels * f.bitsPerSample / 8 : in.byte());
    const ULONG r = pick(kRates, in.byte());
    f.samplesPerSec = r ? r : rate;
    f.avgBytesPerSec = f.samplesPerSec * f.blockAlign;
    return f;
}

struct Script {
    KxwmFuzzUnit& u;
    PVOID file = nullptr;
    // Caller memory the driver may hold until the handle closes.
    std::vector<std::unique_ptr<uint8_t[]>> held;

    // Each block has its own allocation, so a growing vector moves only the pointers and an
    // address already given to the driver stays valid. A length of 0 still yields a real pointer.
    uint8_t* memory(size_t n) {
        held.push_back(std::make_unique<uint8_t[]>(n ? n : 1));
        return held.back().get();
    }
    // Does no close without an open handle, so a script that closes and then ends can run it
    // twice. The order matters: close, let pending work settle, check the locked pages, and only
    // then free the memory those pages cover.
    void close() {
        if (file) wdmSimCloseFile(file);
        file = nullptr;
        wdmSimSettle();
        // Every request answered and every page given back before the memory goes.
        if (wdmSimLockedMdls() != 0) __builtin_trap();
        held.clear();
    }
    void step(KxwmFuzzInput& in) {
        // The same choice of rate as startCode makes, so a generated start has a chance of being
        // accepted.
        const ULONG rate = u.ctx->engine.rate ? u.ctx->engine.rate : u.ctx->sampleRate;
        switch (in.byte() % 8) {
        case 0: {
            QueuedStart r{0, 0, {}};
            KxwmPinFormat f = pinFormat(in, rate);
            r.format = {f.formatTag,      f.channels,   f.samplesPerSec,
                        f.avgBytesPerSec, f.blockAlign, f.bitsPerSample};
            ULONG result = 0;
            const ULONG code = in.byte() & 1 ? IOCTL_KXWM_CAPTURE_START : IOCTL_KXWM_RENDER_START;
            u.ioctl(code, &r, sizeof(r), &result, sizeof(result), &file);
            break;
        }
        case 1: {
            // Lengths run from 0 to 255 * 64 + 63 = 16383, with whole and partial frames among
            // them.
            const size_t n = (size_t{in.byte()} << 6) | (in.byte() & 63);
            const ULONG code = in.byte() & 1 ? IOCTL_KXWM_CAPTURE_BUFFER : IOCTL_KXWM_RENDER_BUFFER;
            ULONG index = 0;
            uint8_t* out = memory(n);
            in.bytes(out, n);
            u.ioctl(code, &index, sizeof(index), out, static_cast<ULONG>(n), &file);
            break;
        }
        case 2: {
            // One array serves as input and output. Its first four bytes are index 0, and output
            // lengths of 0 to 31 fall on both sides of the 16 and 24 bytes the position codes
            // need.
            uint8_t record[32] = {};
            const ULONG code = pick(kQueuedCodes, in.byte());
            const ULONG outLength = in.byte() % sizeof(record);
            u.ioctl(code, record, 4, record, outLength, &file);
            break;
        }
        case 3: {
            KxwmPinRecord r{};
            r.format = pinFormat(in, rate);
            r.looping = in.byte() & 1;
            r.value = in.word();
            // Up to 255 * 1024 + 255 = 261375 bytes. The memory is allocated at exactly this size,
            // so bufferBytes matches what is really there.
            const ULONG bytes = (ULONG{in.byte()} << 10) | in.byte();
            r.bufferBytes = bytes;
            uint8_t* buffer = memory(bytes);
            in.bytes(buffer, bytes);
            // One byte value in 256 passes a null address instead of the buffer.
            r.buffer = in.byte() == 0 ? 0 : reinterpret_cast<uint64_t>(buffer);
            u.ioctl(IOCTL_KXWM_PIN_OPEN, &r, sizeof(r), &r, sizeof(r), &file);
            break;
        }
        case 4: {
            KxwmPinRecord r{};
            in.bytes(&r, sizeof(r));
            // Mostly index 0, so that most calls get past an index check; byte 0 tries index 1.
            r.index = in.byte() == 0 ? 1 : 0;
            r.buffer = 0;  // only the open reads it
            const ULONG code = pick(kPinCodes, in.byte());
            u.ioctl(code, &r, sizeof(r), &r, in.byte() & 1 ? sizeof(r) : 0, &file);
            break;
        }
        case 5: wdmSimAdvanceMs(1 + in.byte() % 8); break;
        case 6: close(); break;
        default: {
            // A record shorter than the code asks for.
            uint8_t record[8] = {};
            const ULONG code =
                in.byte() & 1 ? pick(kQueuedCodes, in.byte()) : pick(kPinCodes, in.byte());
            const ULONG length = in.byte() % sizeof(record);
            u.ioctl(code, record, length, record, length, &file);
            break;
        }
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The unit is built once and kept for every input, so device state outlives a script. That is
    // why each script must end with its handle closed.
    static KxwmFuzzUnit* u = new KxwmFuzzUnit;
    KxwmFuzzInput in(data, size);
    Script s{*u, nullptr, {}};
    // At most 64 steps, which bounds the buffers and simulated time one input can use up.
    for (int steps = 0; steps < 64 && !in.done(); ++steps) s.step(in);
    s.close();
    return 0;
}
