// The KZ-03's audio output plugged into the multimedia wave-input stand-in.
#include "audio_signal.h"

#include <win32_wave_sim.h>
#include <win32_wave_source.h>

int win32SimWaveKzSource() {
    static const int device = [] {
        Win32SimWaveDevice d;
        d.name = "KZ-03 Audio In";
        d.channels = 2;
        d.formats = 0xFFFF;  // 11.025 to 48 kHz, mono and stereo, 8 and 16 bits
        d.signal = simusb::audioSample;
        return win32SimWavePlug(d);
    }();
    return device;
}

namespace {
// A program that links this file has the device from the start.
const bool gPlugged = (win32SimWaveKzSource(), true);
}  // namespace
