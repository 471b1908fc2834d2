// The editor's side of the synthesizer link.
#pragma once

// Closes the audio input and both MIDI ports and destroys the device system.
void releaseDevices();
