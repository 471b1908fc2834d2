/*
 * Connects the audio family to the wave I/O that lives in the device's CkDevIo. initHardware()
 * borrows that CkWaveIo, initialises it, lays the streams over its ring buffers and joins power
 * management. From then on the family's start and stop calls drive it under waveLock, and each
 * clip or convert call first gives it a chance to run a step. Control changes only store gain and
 * mute for the next clip, or go out as vendor requests. Termination stops the engine, closes the
 * wave I/O and clears the pointer, after which the audio callbacks return early.
 */
#include "audio_engine.h"

#include <IOKit/audio/IOAudioLevelControl.h>
#include <IOKit/audio/IOAudioToggleControl.h>

#include <stdio.h>

#include "audio_device.h"
#include "ck_convert.h"

#define super IOAudioEngine
OSDefineMetaClassAndStructors(velmoraco_KXUSB0111Dev_AudioEngine, IOAudioEngine)

    namespace {
    // The index is the state number the power callbacks receive: 0 is off with no capability, 1 is
    // usable and needs power. The count passed to registerPowerDriver() must match.
    IOPMPowerState gPowerStates[2] = {
        {kIOPMPowerStateVersion1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {kIOPMPowerStateVersion1, kIOPMDeviceUsable, kIOPMPowerOn, kIOPMPowerOn, 0, 0, 0, 0, 0, 0,
         0, 0},
    };
}  // namespace

bool velmoraco_KXUSB0111Dev_AudioEngine::init(OSDictionary* dictionary) {
    return super::init(dictionary);
}

bool velmoraco_KXUSB0111Dev_AudioEngine::initHardware(IOService* provider) {
    if (!super::initHardware(provider)) return false;
    device = OSDynamicCast(velmoraco_KXUSB0111Dev_AudioDevice, provider);
    if (!device) return false;
    CkDevIo* io = device->UserOpenDevIo();
    device->UserCloseDevIo(io);
    // The pointer is kept beyond the open and close pair above; didTerminate() and stop() clear
    // it.
    wave = &io->wave;
    // Both directions share one rate: a valid input decides, then a valid output, and 44100 stands
    // in when neither is valid.
    const UInt32 rate = io->inInfo.valid    ? io->inInfo.sampleRate
                        : io->outInfo.valid ? io->outInfo.sampleRate
                                            : 44100;
    wave->wi.present = io->inInfo.valid;
    wave->wo.present = io->outInfo.valid;
    wave->wi.maxPacketBytes = io->inInfo.wMaxPacketSize;
    // Init() works out the output packet limit from rate and speed, for example 120 bytes at 96000
    // on high speed.
    wave->wo.maxPacketBytes = 0;
    wave->wi.interface = io->audioPorts.side[1].entry;
    wave->wo.interface = io->audioPorts.side[0].entry;
    // From here on each failure return closes the wave I/O first, because Init() may have
    // succeeded or got part of the way.
    if (!wave->Init(this, device, io->usbDevice, &io->audioPorts, io->highSpeed, rate)) {
        CloseWaveIo();
        return false;
    }
    // Two channels of 24-bit samples, each in the high bytes of a little-endian 32-bit word, so a
    // frame takes 8 bytes.
    IOAudioStreamFormat format = {
        2,  kIOAudioStreamSampleFormatLinearPCM, kIOAudioStreamNumericRepresentationSignedInt, 24,
        32, kIOAudioStreamAlignmentHighByte,     kIOAudioStreamByteOrderLittleEndian,          true,
        0};
    IOAudioSampleRate sr = {rate, 0};
    CkWaveRing* rings[2] = {&wave->wo, &wave->wi};
    for (CkWaveRing* ring : rings) {
        if (!ring->present) continue;
        auto* stream = new IOAudioStream;
        if (!stream->initWithAudioEngine(
                this, ring->isIn ? kIOAudioStreamDirectionInput : kIOAudioStreamDirectionOutput,
                1)) {
            stream->release();
            CloseWaveIo();
            return false;
        }
        // The stream works directly on the ring's memory, so what clipOutputSamples() writes is
        // already in the ring.
        stream->setSampleBuffer(ring->stream.buffer, ring->ringBytes);
        // The same rate as minimum and maximum offers the family no other rate.
        stream->addAvailableFormat(&format, &sr, &sr);
        stream->setFormat(&format);
        addAudioStream(stream);
        stream->release();
    }
    setSampleRate(&sr);
    setNumSampleFramesPerBuffer(wave->HasDevice() ? wave->ringFrames : 65536);
    SetEngineValues();
    if (!CreateControls()) {
        CloseWaveIo();
        return false;
    }
    // Set before registering: with the default 0, the first change to state 1 would look like a
    // wake and call PowerUp().
    powerState = 1;
    pmObject = this;
    PMinit();
    provider->joinPMtree(this);
    registerPowerDriver(this, gPowerStates, 2);
    changePowerStateTo(1);
    return true;
}

void velmoraco_KXUSB0111Dev_AudioEngine::SetNames(velmoraco_KXUSB0111Dev_AudioDevice* d) {
    if (!d || !wave || !wave->HasDevice()) return;
    const bool both = wave->wi.present && wave->wo.present;
    const bool playOnly = wave->wo.present && !wave->wi.present;
    const char* text = "";
    switch (wave->rate) {
    case 32000: text = "32kHz"; break;
    case 44100: text = "44.1kHz"; break;
    case 48000: text = "48kHz"; break;
    case 88200: text = "88.2kHz"; break;
    case 96000: text = both ? "96kHz" : playOnly ? "96kHz PLAY" : "96kHz REC"; break;
    case 192000: text = both ? "192kHz" : playOnly ? "192kHz PLAY" : "192kHz REC"; break;
    default: break;
    }
    snprintf(name, sizeof(name), "%s %s", "KZ-03", text);
    d->setDeviceName(name);
    d->setDeviceShortName(name);
    d->setManufacturerName("Velmora");
}

bool velmoraco_KXUSB0111Dev_AudioEngine::CreateControls() {
    // The range 0 to 0xffff starts at full, like gain. The lowest level is 16.16 fixed point:
    // 0xffea8000 is -21.5 dB. Control ids 1 here and 2 for mute are what CcHandler() switches on.
    IOAudioLevelControl* volume = IOAudioLevelControl::createVolumeControl(
        0xffff, 0, 0xffff, static_cast<IOFixed>(0xffea8000u), 0, kIOAudioControlChannelIDAll,
        kIOAudioControlChannelNameAll, 1, kIOAudioControlUsageOutput);
    if (!volume) return false;
    volume->setValueChangeHandler(&CcHandler, this);
    addDefaultAudioControl(volume);
    // The engine holds its own reference once the control is added, so the creation reference is
    // dropped.
    volume->release();
    IOAudioToggleControl* muteControl = IOAudioToggleControl::createMuteControl(
        false, kIOAudioControlChannelIDAll, kIOAudioControlChannelNameAll, 2,
        kIOAudioControlUsageOutput);
    if (!muteControl) return false;
    muteControl->setValueChangeHandler(&CcHandler, this);
    addDefaultAudioControl(muteControl);
    muteControl->release();
    return true;
}

IOReturn velmoraco_KXUSB0111Dev_AudioEngine::CcHandler(OSObject* target, IOAudioControl* control,
                                                       SInt32, SInt32 newValue) {
    auto* e = OSDynamicCast(velmoraco_KXUSB0111Dev_AudioEngine, target);
    if (!e || !control || !e->wave || !e->wave->HasDevice()) return kIOReturnBadArgument;
    switch (control->getControlID()) {
    case 1:
        // Clamped to the range ClipOut() scales by: 0x20000 becomes 0xffff and -5 becomes 0.
        e->gain = newValue < 0 ? 0 : newValue > 0xffff ? 0xffff : newValue;
        return kIOReturnSuccess;
    case 2: e->mute = newValue != 0; return kIOReturnSuccess;
    case 3:
    case 4:
    case 5: {
        CkDevIo* io = e->device->UserOpenDevIo();
        if (io->usbDevice && io->devDev.lock) {
            IOUSBDevRequest req = {};
            req.bmRequestType = USBmakebmRequestType(kUSBOut, kUSBVendor, kUSBDevice);
            req.bRequest = 2;
            // The low bits select the switch and the top bit means off: id 4 sends 0x0001 for on
            // and 0x8001 for off.
            req.wValue =
                static_cast<UInt16>((control->getControlID() - 3) | (newValue != 0 ? 0 : 0x8000));
            IOLockLock(io->devDev.lock);
            io->usbDevice->DeviceRequest(&req);
            IOLockUnlock(io->devDev.lock);
        }
        e->device->UserCloseDevIo(io);
        return kIOReturnSuccess;
    }
    default: return kIOReturnBadArgument;
    }
}

IOReturn velmoraco_KXUSB0111Dev_AudioEngine::performAudioEngineStart() {
    if (!wave || !wave->HasDevice()) {
        stopAudioEngine();
        return kIOReturnError;
    }
    IOLockLock(wave->waveLock);
    // Leftover flags from an earlier run are cleared before streaming starts, and StartNoLock()
    // relies on the caller holding waveLock.
    wave->starting = wave->late = wave->stopRequest = 0;
    wave->StartNoLock();
    IOLockUnlock(wave->waveLock);
    return kIOReturnSuccess;
}

IOReturn velmoraco_KXUSB0111Dev_AudioEngine::performAudioEngineStop() {
    if (!wave || !wave->waveLock) return kIOReturnSuccess;
    IOLockLock(wave->waveLock);
    wave->StopNoLock();
    wave->starting = wave->stopRequest = wave->recovering = wave->late = 0;
    // Settings that SetUserProps() deferred while streaming take effect now that it has stopped.
    // The family learns the new values inside one configuration change.
    if (wave->ApplyPending()) {
        beginConfigurationChange();
        SetEngineValues();
        completeConfigurationChange();
    }
    IOLockUnlock(wave->waveLock);
    return kIOReturnSuccess;
}

void velmoraco_KXUSB0111Dev_AudioEngine::performErase() {
    if (wave && wave->HasDevice()) super::performErase();
}

UInt32 velmoraco_KXUSB0111Dev_AudioEngine::getCurrentSampleFrame() {
    return wave && wave->HasDevice() ? wave->CurrentSampleFrame() : 0;
}

// Each stream offers a single format and rate, so there is nothing to switch.
IOReturn velmoraco_KXUSB0111Dev_AudioEngine::performFormatChange(IOAudioStream*,
                                                                 const IOAudioStreamFormat*,
                                                                 const IOAudioSampleRate*) {
    return kIOReturnSuccess;
}

void velmoraco_KXUSB0111Dev_AudioEngine::RunWaveStep() {
    AbsoluteTime now;
    clock_get_uptime(&now);
    UInt64 ns;
    absolutetime_to_nanoseconds(now, &ns);
    if (ns - wave->lastStepNs < wave->runIntervalNs) return;
    // Stamped before the lock is tried, so a step skipped for a busy lock is next attempted a full
    // runIntervalNs later.
    wave->lastStepNs = ns;
    // The audio path must not wait here: if start, stop or a settings change holds the lock, this
    // step is dropped.
    if (!IOLockTryLock(wave->waveLock)) return;
    wave->RunStep();
    IOLockUnlock(wave->waveLock);
}

IOReturn velmoraco_KXUSB0111Dev_AudioEngine::clipOutputSamples(const void* mixBuf, void* sampleBuf,
                                                               UInt32 first, UInt32 frames,
                                                               const IOAudioStreamFormat* format,
                                                               IOAudioStream*) {
    if (!wave || !wave->HasDevice()) return kIOReturnSuccess;
    RunWaveStep();
    // The output ring reads the sample buffer with wrapping, so it keeps no wrap area to copy.
    return ClipOut(mixBuf, sampleBuf, first, frames, format, mute ? 0 : static_cast<UInt32>(gain));
}

IOReturn velmoraco_KXUSB0111Dev_AudioEngine::convertInputSamples(const void* sampleBuf,
                                                                 void* destBuf, UInt32 first,
                                                                 UInt32 frames,
                                                                 const IOAudioStreamFormat* format,
                                                                 IOAudioStream*) {
    if (!wave || !wave->HasDevice()) return kIOReturnSuccess;
    RunWaveStep();
    return ConvertIn(sampleBuf, destBuf, first, frames, format);
}

// Called both with and without waveLock held, so CkWaveIo::SetEngineValues() must not take that
// lock: an IOLock is not recursive.
void velmoraco_KXUSB0111Dev_AudioEngine::SetEngineValues() {
    if (wave && wave->HasDevice()) wave->SetEngineValues(this);
}

UInt32 velmoraco_KXUSB0111Dev_AudioEngine::SetUserProps(const CkUserPropsRec& props) {
    if (!wave || !wave->HasDevice() || !wave->waveLock) return 4;
    IOLockLock(wave->waveLock);
    // The running state decides between applying now and deferring. A deferred change, result 2,
    // waits for performAudioEngineStop(); only result 1 publishes new values here.
    const UInt32 r = wave->SetUserProps(props, getState() == kIOAudioEngineRunning);
    if (r == 1) SetEngineValues();
    IOLockUnlock(wave->waveLock);
    return r;
}

IOReturn velmoraco_KXUSB0111Dev_AudioEngine::powerStateWillChangeTo(IOPMPowerFlags,
                                                                    unsigned long state,
                                                                    IOService*) {
    // Streaming and MIDI stop before the power goes. powerState keeps its old value until the
    // change is complete.
    if (state == 0 && powerState == 1 && device) device->PowerDown();
    return IOPMAckImplied;
}

IOReturn velmoraco_KXUSB0111Dev_AudioEngine::powerStateDidChangeTo(IOPMPowerFlags,
                                                                   unsigned long state,
                                                                   IOService*) {
    if (state == 1 && powerState == 0 && device) {
        device->PowerUp();
        // Streaming the audio family still runs goes on after the wake.
        if (getState() == kIOAudioEngineRunning && wave && wave->waveLock) {
            IOLockLock(wave->waveLock);
            // Skipped if the wave I/O is already active again, so it is not started twice.
            if (wave->state == kWaveStopped) wave->StartNoLock();
            IOLockUnlock(wave->waveLock);
        }
    }
    // Updated last, because the test above needs the previous state to recognise a wake.
    powerState = state;
    return IOPMAckImplied;
}

// Close() has to accept a repeated call: after a failed initHardware() wave stays set, and free()
// comes through here again.
void velmoraco_KXUSB0111Dev_AudioEngine::CloseWaveIo() {
    if (wave) wave->Close();
}

bool velmoraco_KXUSB0111Dev_AudioEngine::willTerminate(IOService* provider, IOOptionBits options) {
    return super::willTerminate(provider, options);
}
bool velmoraco_KXUSB0111Dev_AudioEngine::didTerminate(IOService* provider, IOOptionBits options,
                                                      bool* defer) {
    // The engine stops while wave is still valid, since performAudioEngineStop() needs it.
    // Clearing the pointer last makes the same steps in stop() and free() do nothing more.
    stopAudioEngine();
    CloseWaveIo();
    wave = nullptr;
    return super::didTerminate(provider, options, defer);
}
void velmoraco_KXUSB0111Dev_AudioEngine::stop(IOService* provider) {
    stopAudioEngine();
    CloseWaveIo();
    wave = nullptr;
    PMstop();
    super::stop(provider);
}
void velmoraco_KXUSB0111Dev_AudioEngine::free() {
    CloseWaveIo();
    super::free();
}
