// Test control of the multimedia MIDI stand-in's ports, without the simulated instrument
// (win32_midi_sim.h adds it). Tests, the simulated world and the stand-in itself use it; the
// system never includes it.
//
// The stand-in knows two pairs of ports, in this enumeration order: a decoy pair
// "MIDI Loopback" (what goes out on its output comes back on its input) and the "KZ-03"
// pair, behind which a peer is plugged in. Input is delivered, and MOM_DONE reported, on
// the stand-in's driver thread.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <functional>

using Win32SimMidiBytes = std::function<void(const uint8_t* bytes, size_t n)>;

// Puts `receive` behind the "KZ-03" ports: it gets every complete message sent there, on
// the sending thread and outside the stand-in's lock. An empty function takes the peer off
// (what is sent then goes nowhere, as to a unit switched off). Returns the peer's way back:
// what it hands that function arrives at the port's open inputs.
Win32SimMidiBytes win32SimMidiAttachPeer(Win32SimMidiBytes receive);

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
