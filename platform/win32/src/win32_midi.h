// Multimedia MIDI stand-in internals (not for the system).
#pragma once

#include <mmsystem.h>
#include <win32_midi_ports.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct Win32MidiPort {
    std::string name;
    bool instrument;  // false: the loopback decoy
};

struct Win32MidiIn {
    const Win32MidiPort* port;
    DWORD_PTR callback;
    DWORD_PTR instance;
    bool started = false;
    uint64_t startMs = 0;
    std::deque<MIDIHDR*> buffers;
};

struct Win32MidiOut {
    const Win32MidiPort* port;
    DWORD_PTR callback;
    DWORD_PTR instance;
    std::deque<MIDIHDR*> inFlight;
    // Splits the byte stream into messages for the peer.
    std::vector<uint8_t> partial;
    uint8_t runningStatus = 0;
};

// Global state; never destroyed, so late callbacks at exit find it.
struct Win32Midi {
    std::mutex lock;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<std::function<void()>> tasks;
    bool busy = false;
    std::thread::id driverThread;
    std::vector<Win32MidiPort> ports;  // decoy, instrument (one entry serves both directions)
    std::map<uintptr_t, Win32MidiIn> inputs;
    std::map<uintptr_t, Win32MidiOut> outputs;
    uintptr_t nextHandle = 0x1000;
    Win32SimMidiBytes peer;  // behind the "KZ-03" pair; empty while none is plugged in
    std::vector<std::string> failOpen;
    bool failSend = false;
    bool unplugged = false;
    bool holdDone = false;
    uint64_t lostBytes = 0;
};

Win32Midi& win32Midi();
// Runs on the driver thread after everything queued before it.
void win32MidiPost(std::function<void()> task);
// The present ports of one direction (both directions list the same pairs).
std::vector<const Win32MidiPort*> win32MidiPresentPorts(Win32Midi& m);
bool win32MidiPortDead(Win32Midi& m, const Win32MidiPort* port);
// The number of present ports, the same for input and output.
UINT win32MidiPortCount();
// The present port's name as a capabilities record holds it (MAXPNAMELEN units);
// MMSYSERR_BADDEVICEID past the present ports.
MMRESULT win32MidiPortName(UINT_PTR id, WCHAR name[MAXPNAMELEN]);
// The checks an open of either direction makes before it takes the port.
MMRESULT win32MidiCheckOpen(Win32Midi& m, UINT id, DWORD_PTR callback, DWORD fdwOpen,
                            const Win32MidiPort** port);
// Header preparation is the same for inputs and outputs once the handle is known.
MMRESULT win32MidiPrepareHeader(LPMIDIHDR pmh, UINT cbmh);
MMRESULT win32MidiUnprepareHeader(LPMIDIHDR pmh, UINT cbmh);
// Hands one complete message to the input side of a port (called without the lock).
void win32MidiDeliver(const Win32MidiPort* port, const uint8_t* bytes, size_t n);
// Hands an outgoing byte stream to the port's peer (called without the lock).
void win32MidiToPeer(const Win32MidiPort* port, const std::vector<std::vector<uint8_t>>& messages);
void win32MidiCallIn(HMIDIIN h, const Win32MidiIn& in, UINT msg, DWORD_PTR p1, DWORD_PTR p2);
void win32MidiCallOut(HMIDIOUT h, DWORD_PTR callback, DWORD_PTR instance, UINT msg, DWORD_PTR p1);
// Runs on the driver thread and waits for it (inline when already there), so that
// resets return buffers in order with the deliveries before them.
void win32MidiRunOnDriver(std::function<void()> task);
