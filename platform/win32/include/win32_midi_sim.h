// Test control of the multimedia MIDI stand-in. The system never includes it.
//
// The stand-in knows two pairs of ports, in this enumeration order: a decoy pair
// "MIDI Loopback" (what goes out on its output comes back on its input) and the
// simulated instrument's "KZ-03" pair. Input is delivered, and MOM_DONE reported,
// on the stand-in's driver thread.
#pragma once

#include <sim_instrument.h>

#include <stddef.h>
#include <stdint.h>

// The instrument behind the "KZ-03" ports.
KzSimInstrument& win32SimMidiInstrument();
// Returns when the driver thread has handed out everything queued so far (input
// messages, done reports) and is idle.
void win32SimMidiWaitIdle();
// Faults: opening the named port fails with MMSYSERR_ALLOCATED; every send fails with
// MIDIERR_NOTREADY; the "KZ-03" ports vanish (open handles answer MMSYSERR_NODRIVER).
void win32SimMidiFailOpen(const char* portName, bool on);
void win32SimMidiFailSend(bool on);
void win32SimMidiUnplug(bool on);
// While held, long messages stay in flight (no MOM_DONE) until released or reset.
void win32SimMidiHoldDone(bool on);
// Long messages sent and not yet reported done, over all open outputs.
int win32SimMidiInFlight();
// Input bytes lost because no buffer was queued or the input was not started.
uint64_t win32SimMidiLostBytes();
// Clears every fault and the lost count (open handles stay open).
void win32SimMidiClearFaults();
