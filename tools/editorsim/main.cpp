// The editor with the simulated KZ-03 behind its "KZ-03" MIDI ports: what the run command
// starts, so that a newcomer's editor has an instrument to talk to.
#include <app_main.h>
#include <win32_midi_sim.h>

int main(int argc, char** argv) {
    win32SimMidiInstrument();  // plugged in before the editor lists its ports
    return appMain(argc, argv);
}
