// The editor with the simulated KZ-03 behind its "KZ-03" MIDI ports and its audio output on
// the "KZ-03 Audio In" capture device: what the run command starts, so that a newcomer's
// editor has an instrument to talk to.
#include <app_main.h>
#include <win32_midi_sim.h>
#include <win32_wave_source.h>

int main(int argc, char** argv) {
    win32SimMidiInstrument();  // plugged in before the editor lists its ports
    win32SimWaveKzSource();    // and before it lists its audio inputs
    return appMain(argc, argv);
}
