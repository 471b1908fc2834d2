/*
 * Runs a high-speed USB audio and MIDI unit as an IOAudioDevice. initHardware() opens the device,
 * its ports and MIDI, activates the engine and last starts a 20 ms timer, whose OnTimer() steps
 * the wave transfer and restarts streams that stay in error. These parts share the io record,
 * which user clients borrow through UserOpenDevIo(). CloseDev() undoes the set-up and is reached
 * from failed starts, didTerminate(), stop() and free(), so it has to bear being called again on a
 * closed device. Where both are held, the timer's lock is taken before the wave lock.
 */
#include "audio_device.h"

#include <IOKit/IOWorkLoop.h>

#include "audio_engine.h"

#define super IOAudioDevice
OSDefineMetaClassAndStructors(velmoraco_KXUSB0111Dev_AudioDevice, IOAudioDevice)

    IOService* velmoraco_KXUSB0111Dev_AudioDevice::probe(IOService* provider, SInt32* score) {
    auto* usb = OSDynamicCast(IOUSBDevice, provider);
    // Returning null declines the match, so a unit on a slower bus is left alone.
    if (!usb || usb->GetSpeed() != kUSBDeviceSpeedHigh) return nullptr;
    return super::probe(provider, score);
}

bool velmoraco_KXUSB0111Dev_AudioDevice::init(OSDictionary* dictionary) {
    engine = nullptr;
    midiIo = nullptr;
    return super::init(dictionary);
}

// Works from the users down to what they use: ports, then pipes and interfaces, then the device.
void velmoraco_KXUSB0111Dev_AudioDevice::CloseUsb() {
    io.midiPorts.Close(this);
    io.audioPorts.Close(this);
    for (CkIfEntry& e : io.ifs) {
        if (e.opened && e.interface) {
            for (IOUSBPipe*& p : e.pipes)
                if (p) {
                    p->release();
                    p = nullptr;
                }
            e.interface->close(this);
        }
        // Resetting the whole slot means a second call finds no pipe to release and no interface
        // to close.
        e = CkIfEntry{};
    }
    if (io.usbDevice) io.devDev.Close();
    // io.conf is a second view of the bytes held in io.devDev.conf, so it is only cleared here,
    // not freed.
    io.conf = {nullptr, 0};
    io.usbDevice = nullptr;
}

bool velmoraco_KXUSB0111Dev_AudioDevice::initHardware(IOService* provider) {
    auto* usb = OSDynamicCast(IOUSBDevice, provider);
    if (!usb || !super::initHardware(provider)) return false;
    midiIo = nullptr;
    // A device still recorded from an earlier start is closed before this one is opened.
    if (io.usbDevice) {
        io.midi.Close(false);
        CloseUsb();
    }
    io.owner = this;
    if (usb->GetSpeed() != kUSBDeviceSpeedHigh || !usb->open(this)) return false;
    // Recorded straight after the open, because CloseDev() closes the USB side only when
    // io.usbDevice is set; the failure paths below depend on it.
    io.usbDevice = usb;
    io.devDev.device = usb;
    io.devDev.client = this;
    auto* loc = OSDynamicCast(OSNumber, usb->getProperty("locationID"));
    io.locationID = loc ? loc->unsigned32BitValue() : 0;
    io.highSpeed = usb->GetSpeed() == kUSBDeviceSpeedHigh;

    const IOUSBConfigurationDescriptor* cd = usb->GetFullConfigurationDescriptor(0);
    // The length has to cover at least the fixed header, since bytes 4 and 5 of the copy are read
    // below.
    if (!cd || cd->wTotalLength < sizeof(IOUSBConfigurationDescriptor)) {
        CloseDev();
        return false;
    }
    const UInt32 total = cd->wTotalLength;
    // One spare byte holds a closing zero: a descriptor of 200 bytes takes 201, while the recorded
    // length stays 200.
    auto* copy = static_cast<UInt8*>(IOMalloc(total + 1));
    if (!copy) {
        CloseDev();
        return false;
    }
    memcpy(copy, cd, total);
    copy[total] = 0;
    io.devDev.conf = {copy, total};
    io.conf = io.devDev.conf;
    io.release = usb->GetDeviceRelease();

    CkDscLeastInfo::GetIFInfo(io.conf, 0, 1, &io.outInfo);
    CkDscLeastInfo::GetIFInfo(io.conf, 1, 1, &io.inInfo);

    // Byte 5 of the descriptor is the configuration's value. The false keeps IOKit from matching
    // other drivers to the interfaces, which this driver opens itself.
    if (usb->SetConfiguration(this, copy[5], false) != kIOReturnSuccess) {
        CloseDev();
        return false;
    }
    io.devDev.lock = IOLockAlloc();
    if (!io.devDev.lock) {
        CloseDev();
        return false;
    }
    // Byte 4 is the number of interfaces, capped at the size of io.ifs.
    const UInt32 count = copy[4] < kCkMaxInterfaces ? copy[4] : kCkMaxInterfaces;
    IOUSBFindInterfaceRequest req = {kIOUSBFindInterfaceDontCare, kIOUSBFindInterfaceDontCare,
                                     kIOUSBFindInterfaceDontCare, kIOUSBFindInterfaceDontCare};
    for (IOUSBInterface* i = usb->FindNextInterface(nullptr, &req); i;
         i = usb->FindNextInterface(i, &req)) {
        const UInt8 n = i->GetInterfaceNumber();
        // The interface number serves as the index into io.ifs, so one at or beyond count has no
        // slot.
        if (n >= count) continue;
        io.ifs[n] = CkIfEntry{usb, &io.devDev, i, 0, {}};
    }
    if (!io.audioPorts.Open(this, io.ifs, io.outInfo, io.inInfo, 4) ||
        !io.midiPorts.Open(this, io.ifs, io.outInfo, io.inInfo, 2)) {
        CloseDev();
        return false;
    }
    if (!io.midi.Open(io.midiPorts.side[0].entry)) {
        CloseDev();
        return false;
    }
    // Published only once MIDI is open; OnTimer() tests it before it restarts anything.
    midiIo = &io.midi;

    auto* e = new velmoraco_KXUSB0111Dev_AudioEngine;
    // Set before init() and activation, so io already names the engine while they run. Each
    // failure path below clears it before the release.
    io.engine = e;
    if (!e->init(nullptr) || activateAudioEngine(e) != kIOReturnSuccess) {
        io.engine = nullptr;
        e->release();
        ready = 0;
        CloseDev();
        return false;
    }
    e->SetNames(this);
    if (!StartTimer()) {
        io.engine = nullptr;
        e->release();
        CloseDev();
        return false;
    }
    engine = e;
    // Activation took its own reference, so the one from new is dropped and the engine lives on
    // through the base class.
    e->release();
    ready = 1;
    return true;
}

// Makes the timer on the device's work loop and arms it for one shot; OnTimer() arms each later
// one. Any failure before that frees what was allocated.
bool velmoraco_KXUSB0111Dev_AudioDevice::StartTimer() {
    CkEvTimerDev& t = io.timer;
    io.periodMs = 20;
    IOWorkLoop* w = getWorkLoop();
    if (!w || !t.Alloc()) return false;
    t.owner = this;
    t.source = IOTimerEventSource::timerEventSource(this, &TimerEntry);
    if (!t.source || w->addEventSource(t.source) != kIOReturnSuccess) {
        t.Free();
        return false;
    }
    return t.Arm(io.periodMs);
}

bool velmoraco_KXUSB0111Dev_AudioDevice::handleOpen(IOService* client, IOOptionBits options,
                                                    void* arg) {
    if (!client) return false;
    // One caller holds one slot, however often it opens.
    for (IOService* c : clients)
        if (c == client) return true;
    // The base class is opened once, in this object's own name, for the first client only. If A
    // holds slot 0 and B slot 1, and A leaves, then C takes slot 0 without a second base open,
    // because B still holds the device.
    if (!clients[0]) {
        bool any = false;
        for (int i = 1; i < kKxMaxClients; ++i) any = any || clients[i];
        if (!any && !super::handleOpen(this, options, arg)) return false;
        clients[0] = client;
        return true;
    }
    for (int i = 1; i < kKxMaxClients; ++i)
        if (!clients[i]) {
            clients[i] = client;
            return true;
        }
    // Every slot is taken by another client, so the open is refused.
    return false;
}

void velmoraco_KXUSB0111Dev_AudioDevice::handleClose(IOService* client, IOOptionBits options) {
    bool found = false;
    for (IOService*& c : clients)
        if (c && c == client) {
            c = nullptr;
            found = true;
        }
    // A close from a caller that holds no slot changes nothing; otherwise the base is closed only
    // when the last client has gone, under the same name it was opened with.
    if (!found) return;
    for (IOService* c : clients)
        if (c) return;
    super::handleClose(this, options);
}

// A null client asks whether anyone at all has the device open.
bool velmoraco_KXUSB0111Dev_AudioDevice::handleIsOpen(const IOService* client) const {
    for (IOService* c : clients)
        if (c && (!client || c == client)) return true;
    return false;
}

IOReturn velmoraco_KXUSB0111Dev_AudioDevice::message(UInt32 type, IOService* provider, void* arg) {
    return super::message(type, provider, arg);
}

void velmoraco_KXUSB0111Dev_AudioDevice::TimerEntry(OSObject* owner, IOTimerEventSource*) {
    if (auto* d = OSDynamicCast(velmoraco_KXUSB0111Dev_AudioDevice, owner)) d->OnTimer();
}

void velmoraco_KXUSB0111Dev_AudioDevice::OnTimer() {
    CkEvTimerDev& t = io.timer;
    if (!io.useTimer || !t.lock) return;
    // Held to the end of the tick. The running flag is tested again under it, because the timer
    // may have been stopped between firing and getting the lock.
    IOLockLock(t.lock);
    if (!t.running) {
        IOLockUnlock(t.lock);
        return;
    }
    CkWaveIo& w = io.wave;
    if (w.HasDevice() && w.waveLock) {
        // A busy wave lock means another thread is at work on the stream, so the tick skips its
        // step rather than wait, and the recovery count starts over.
        if (!IOLockTryLock(w.waveLock)) {
            IOSimpleLockLock(w.waveSimpleLock);
            io.recoveryMs = 0;
            IOSimpleLockUnlock(w.waveSimpleLock);
        } else {
            w.RunStep();
            const bool restart = w.state == kWaveRestart;
            IOLockUnlock(w.waveLock);
            bool recover = false;
            IOSimpleLockLock(w.waveSimpleLock);
            if (restart) {
                io.recoveryMs += io.periodMs;
                // Fifteen ticks in a row in the restart state make 15 x 20 = 300 ms and trigger a
                // recovery; a single tick in another state sets the count back to 0.
                if (io.recoveryMs >= 300) {
                    io.recoveryMs = 0;
                    recover = true;
                }
            } else {
                io.recoveryMs = 0;
            }
            IOSimpleLockUnlock(w.waveSimpleLock);
            if (recover) {
                IOLockLock(w.waveLock);
                // The flag is up only while this stop and start run, both under the wave lock.
                w.recovering = 1;
                w.StopNoLock();
                w.StartNoLock();
                w.recovering = 0;
                // If the start did not reach polling, the state goes back to restart, so the next
                // 300 ms of ticks lead to another try.
                if (w.state != kWavePolling) w.state = kWaveRestart;
                IOLockUnlock(w.waveLock);
            }
        }
    }
    if (midiIo && io.midi.running) {
        // Counts only an input that is open, not shut and in error. The restart comes on the 75th
        // such tick in a row, 1500 ms, and the count then begins again. The output below is
        // counted separately by the same rule.
        const bool inDown = io.midi.in.open && !io.midi.in.shut && io.midi.in.error;
        io.midiInRestartMs = inDown ? io.midiInRestartMs + io.periodMs : 0;
        if (io.midiInRestartMs > 1499) {
            io.midiInRestartMs = 0;
            io.midi.RestartIn();
        }
        const bool outDown = io.midi.out.open && !io.midi.out.shut && io.midi.out.error;
        io.midiOutRestartMs = outDown ? io.midiOutRestartMs + io.periodMs : 0;
        if (io.midiOutRestartMs > 1499) {
            io.midiOutRestartMs = 0;
            io.midi.RestartOut();
        }
    }
    // The timeout is a one-shot, set again after the work, so ticks do not overlap and the time
    // they take adds to the period.
    if (t.running && t.source) t.source->setTimeoutMS(io.periodMs);
    IOLockUnlock(t.lock);
}

void velmoraco_KXUSB0111Dev_AudioDevice::CloseTimerMidiIo() {
    io.timer.Free();
    io.midi.Close(false);
}

void velmoraco_KXUSB0111Dev_AudioDevice::CloseDev() {
    // The timer goes first, since its ticks step the wave and restart MIDI; the USB side goes
    // last, since both work over its pipes.
    io.timer.Free();
    midiIo = nullptr;
    io.midi.Close(false);
    io.wave.Close();
    io.engine = nullptr;
    if (io.usbDevice) CloseUsb();
}

// io lives inside this object, so the reference taken here keeps it valid for the borrower. Each
// call needs one matching UserCloseDevIo().
CkDevIo* velmoraco_KXUSB0111Dev_AudioDevice::UserOpenDevIo() {
    retain();
    return &io;
}
void velmoraco_KXUSB0111Dev_AudioDevice::UserCloseDevIo(CkDevIo* devIo) {
    if (devIo) release();
}

void velmoraco_KXUSB0111Dev_AudioDevice::PowerDown() {
    // The timer is stopped first, so no tick restarts a stream that is being halted. The device
    // and its ports stay open for PowerUp().
    io.timer.Cancel();
    io.midi.in.StopIo(false);
    io.midi.out.StopIo(false);
    if (io.wave.waveLock) {
        IOLockLock(io.wave.waveLock);
        io.wave.StopNoLock();
        IOLockUnlock(io.wave.waveLock);
    }
}

void velmoraco_KXUSB0111Dev_AudioDevice::PowerUp() {
    // MIDI resumes only if it was running, and the timer is armed after it.
    if (io.midi.running) {
        io.midi.in.Wakeup();
        io.midi.out.StartIo();
    }
    io.timer.Arm(io.periodMs);
}

bool velmoraco_KXUSB0111Dev_AudioDevice::willTerminate(IOService* provider, IOOptionBits options) {
    // Stops the timer and MIDI transfers ahead of the full close in didTerminate().
    io.timer.Free();
    if (io.midi.running) {
        io.midi.in.StopIo(false);
        io.midi.out.StopIo(false);
        {
            // The list is emptied from its head under the output's lock. Each ForceStop() has to
            // take its user off the list, or the loop would not end.
            CkLockMan g(io.midi.out.GetLock());
            while (io.midi.out.users) io.midi.out.users->ForceStop();
        }
    }
    // From here on OnTimer() and PowerUp() leave MIDI alone.
    io.midi.running = 0;
    return super::willTerminate(provider, options);
}

bool velmoraco_KXUSB0111Dev_AudioDevice::didTerminate(IOService* provider, IOOptionBits options,
                                                      bool* defer) {
    CloseDev();
    return super::didTerminate(provider, options, defer);
}

void velmoraco_KXUSB0111Dev_AudioDevice::stop(IOService* provider) {
    // Cleared before the close, so ready does not stay set while the parts are taken down.
    ready = 0;
    CloseDev();
    super::stop(provider);
}

void velmoraco_KXUSB0111Dev_AudioDevice::free() {
    CloseDev();
    // CloseDev() passes false to this call; true is passed only here, when the object itself is
    // going away.
    io.midi.Close(true);
    io.wave.Close();
    super::free();
}
