// The KZ-03's audio output on the multimedia wave-input stand-in: a capture device
// "KZ-03 Audio In" (2 channels, the standard formats up to 48 kHz) with the simulated
// unit's signal. It comes with the simulated world (platform_win32_sim), plugged in as the
// program starts; the system never includes this.
#pragma once

// The device's number for the test control of win32_wave_sim.h (plugged once).
int win32SimWaveKzSource();
