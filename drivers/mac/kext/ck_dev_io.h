// The device's I/O aggregate: the USB device and its interfaces, the port sets, the wave I/O,
// the MIDI holder and the latency settings. The user client reads it through the device.
#pragma once

#include "ck_midi.h"
#include "ck_usb.h"
#include "ck_wave.h"

class velmoraco_KXUSB0111Dev_AudioDevice;
class velmoraco_KXUSB0111Dev_AudioEngine;

class CkDevIoWave {
public:
    virtual ~CkDevIoWave() = default;
    virtual void* GetCpDevForProps() { return nullptr; }
};
class CkDevIoMidi {
public:
    virtual ~CkDevIoMidi() = default;
};
class CkDevIoTimer {
public:
    virtual ~CkDevIoTimer() = default;
    UInt8 useTimer = 1;
    UInt32 periodMs = 20;
    CkEvTimerDev timer;
};

class CkDevIo : public CkDevIoWave, public CkDevIoMidi, public CkDevIoTimer {
public:
    velmoraco_KXUSB0111Dev_AudioDevice* owner = nullptr;
    IOUSBDevice* usbDevice = nullptr;
    CkUsbConfDesc conf = {nullptr, 0};
    UInt16 release = 0;
    UInt32 locationID = 0;
    IFInfo outInfo = {};
    IFInfo inInfo = {};
    UInt8 highSpeed = 0;
    CkIfEntry ifs[kCkMaxInterfaces] = {};
    CkUsbDevDev devDev;
    CkUsbPorts audioPorts;
    CkUsbPorts midiPorts;
    CkWaveIo wave;
    CkMidiIo midi;
    UInt32 recoveryMs = 0, midiInRestartMs = 0, midiOutRestartMs = 0;
    velmoraco_KXUSB0111Dev_AudioEngine* engine = nullptr;
};
