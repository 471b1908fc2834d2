// The simulated instrument on the multimedia MIDI stand-in's "KZ-03" ports.
#include <win32_midi_sim.h>

KzSimInstrument& win32SimMidiInstrument() {
    // Never destroyed, so that late sends at exit still find it.
    static KzSimInstrument* instrument = [] {
        auto* i = new KzSimInstrument;
        i->setSink(
            win32SimMidiAttachPeer([i](const uint8_t* bytes, size_t n) { i->receive(bytes, n); }));
        return i;
    }();
    return *instrument;
}

namespace {
// A program that links this file has the instrument on its ports from the start.
const bool gPlugged = (win32SimMidiInstrument(), true);
}  // namespace
