// Test control of the multimedia MIDI stand-in with the simulated instrument on its "KZ-03"
// ports (see win32_midi_ports.h for the ports and faults). The system never includes it.
#pragma once

#include <sim_instrument.h>
#include <win32_midi_ports.h>

// The simulated instrument, plugged into the "KZ-03" ports as the program starts. It comes
// with the simulated world (sim_instrument_ports, which platform_win32_sim links), not with
// the stand-in.
KzSimInstrument& win32SimMidiInstrument();
