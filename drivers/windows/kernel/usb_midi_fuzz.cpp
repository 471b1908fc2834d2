// Fuzz target: USB-MIDI packets from the unit through the MIDI input completion into a
// control-code client's ring, the same packets through the depacketizer on their own, and
// the input's bytes through the packetizer as a long message would bring them.
#include <synchapi.h>
#include <windows.h>

#include "kxwm_fuzz_test_rig.h"
#include "usb_midi.h"

#include <vector>

namespace {

struct MidiFuzz {
    KxwmFuzzUnit u;
    PVOID file = nullptr;
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ULONGLONG client = 0;
    MidiFuzz() {
        KxwmMidiAttachRecord a{0, 0, 0, reinterpret_cast<ULONGLONG>(event)};
        u.ioctl(IOCTL_KXWM_MIDI_IN_ATTACH, &a, sizeof(a), &a, sizeof(a), &file);
        client = a.client;
        KxwmMidiClientRecord c{0, 0, client};
        u.ioctl(IOCTL_KXWM_MIDI_IN_START, &c, sizeof(c), nullptr, 0, &file);
    }
};

struct CountingSink final : UsbMidiByteSink {
    size_t bytes = 0;
    void put(UCHAR) override { ++bytes; }
};

struct RingSink final : UsbMidiPacketSink {
    size_t packets = 0;
    void emit(ULONG) override { ++packets; }
    bool room() override { return packets < 4096; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static MidiFuzz* f = new MidiFuzz;
    const size_t packets = size / 4;
    CountingSink direct;
    for (size_t i = 0; i < packets; ++i) {
        ULONG p;
        memcpy(&p, data + i * 4, 4);
        usbMidiDepacketize(p, &direct);
        f->u.unit.sendMidi(p);
    }
    // A packet gives at most three bytes.
    if (direct.bytes > packets * 3) __builtin_trap();
    // The unit answers one maximum packet per transfer; each completion takes what came.
    for (int ms = 0; ms < 64 && f->u.unit.bulkInReady(); ++ms) wdmSimAdvanceMs(1);
    UCHAR ring[4096];
    while (midiReadClient(&f->u.ctx->midi, f->client, ring, sizeof(ring)) != 0) {}

    RingSink sink;
    UsbMidiPacketizer packetizer(&sink, 0);
    UsbMidiParserState state{};
    const UCHAR* cursor = data;
    ULONG left = static_cast<ULONG>(size);
    state = packetizer.feedBuffer(state, &cursor, &left);
    if (cursor < data || cursor > data + size || left > size) __builtin_trap();
    return 0;
}
