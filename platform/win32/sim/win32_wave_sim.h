// Test control of the multimedia wave-input stand-in. Tests, the simulated world and the
// stand-in itself use it; the system never includes it.
//
// The stand-in starts with no capture device; the simulated world plugs the KZ-03's (see
// win32_wave_source.h). A device fills the queued buffers of its open inputs at the capture
// rate of the stand-in clock, on the stand-in's driver thread: in real mode as time passes,
// in virtual mode when the clock has been advanced (win32SimWaveRunDue makes that happen at
// once). Any PCM format of 1 or 2 channels and 8 or 16 bits opens, whatever the device
// reports, as the system's audio engine converts: a mono device delivers its one channel
// on both channels of a stereo input.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

// The sample of frame `index` (counted from the start of capture), channel `channel` of
// the device, at the rate the input captures at; in [-1, 1].
using Win32SimWaveSignal = std::function<double(uint64_t index, int channel, uint32_t rate)>;

struct Win32SimWaveDevice {
    std::string name;           // the capabilities' product name (31 characters at most)
    WORD channels = 2;          // the capabilities' channel count
    DWORD formats = 0;          // WAVE_FORMAT_* bits the capabilities report
    Win32SimWaveSignal signal;  // empty: silence
};

// Plugs a device in behind the present ones; the result names it in the calls below.
int win32SimWavePlug(const Win32SimWaveDevice& device);
// Takes the device away (open inputs on it then answer MMSYSERR_NODRIVER and capture
// nothing) or plugs it back at its place.
void win32SimWavePresent(int device, bool present);
// The device of that name, present or not; -1 when none was plugged.
int win32SimWaveFind(const char* name);
void win32SimWaveSetSignal(int device, Win32SimWaveSignal signal);

// Delivers every buffer due at the present time of the stand-in clock and returns when
// their callbacks have run.
void win32SimWaveRunDue();

// The bytes the device wrote into buffers, in order, since it was plugged or last cleared
// (the first 4 MiB of them).
std::vector<uint8_t> win32SimWaveDelivered(int device);
// Frames captured while no buffer was queued.
uint64_t win32SimWaveLostFrames(int device);
void win32SimWaveClearLog(int device);
// Inputs open on the device.
int win32SimWaveOpenCount(int device);

// The next waveInClose answers `result` and leaves the input open (MMSYSERR_NOERROR: none).
void win32SimWaveFailClose(MMRESULT result);
