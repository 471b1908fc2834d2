// The kernel extension's audio device: it matches the unit, opens its interfaces, starts the
// MIDI and the one audio engine, and drives streaming and MIDI restarts from a 20 ms timer.
#pragma once

#include <IOKit/audio/IOAudioDevice.h>

#include "ck_dev_io.h"
#include "kx_defs.h"

constexpr int kKxMaxClients = 10;

class velmoraco_KXUSB0111Dev_AudioDevice : public IOAudioDevice {
    OSDeclareDefaultStructors(velmoraco_KXUSB0111Dev_AudioDevice);

public:
    IOService* probe(IOService* provider, SInt32* score) override;
    bool init(OSDictionary* dictionary) override;
    bool initHardware(IOService* provider) override;
    bool handleOpen(IOService* client, IOOptionBits options, void* arg) override;
    void handleClose(IOService* client, IOOptionBits options) override;
    bool handleIsOpen(const IOService* client) const override;
    IOReturn message(UInt32 type, IOService* provider, void* arg) override;
    bool willTerminate(IOService* provider, IOOptionBits options) override;
    bool didTerminate(IOService* provider, IOOptionBits options, bool* defer) override;
    void stop(IOService* provider) override;

    void OnTimer();
    static void TimerEntry(OSObject* owner, IOTimerEventSource* source);
    void CloseTimerMidiIo();
    void CloseDev();
    CkDevIo* UserOpenDevIo();
    void UserCloseDevIo(CkDevIo* io);
    CkMidiIo* MidiIo() { return midiIo; }
    // Stops and restarts streaming and MIDI around sleep (the engine calls these).
    void PowerDown();
    void PowerUp();
    UInt8 Ready() const { return ready; }

protected:
    void free() override;

private:
    bool StartTimer();
    void CloseUsb();

    IOService* clients[kKxMaxClients] = {};
    UInt8 ready = 0;
    CkDevIo io;
    velmoraco_KXUSB0111Dev_AudioEngine* engine = nullptr;
    CkMidiIo* midiIo = nullptr;
};
