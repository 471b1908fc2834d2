// The audio family: devices, engines, streams, controls, and the I/O cycle that clips the mix
// into output sample buffers ahead of the engine's position and converts input behind it.
#include <IOKit/IOWorkLoop.h>
#include <IOKit/audio/IOAudioDevice.h>
#include <IOKit/audio/IOAudioEngine.h>
#include <IOKit/audio/IOAudioLevelControl.h>
#include <IOKit/audio/IOAudioToggleControl.h>

#include <algorithm>
#include <mutex>
#include <set>

#include "sim_core.h"

namespace {
// I/O state of one engine, hung on its untyped cycle_ pointer: cycleOf creates it and the engine's
// free deletes it. outNext and inNext are frame indices within the ring, while outFrames counts on
// from the engine start without wrapping.
struct Cycle {
    std::function<float(uint64_t, int)> source;
    std::vector<float> captured;
    // Interleaved float samples for a whole ring, shared by the engine's streams.
    std::vector<float> mix;
    UInt32 outNext = 0, inNext = 0;
    uint64_t outFrames = 0;
    bool outStarted = false, inStarted = false;
    // Thousandths of a frame left over from earlier cycles, kept below 1000 by cycleFrames.
    uint32_t outCarry = 0, inCarry = 0;
};
// Guards the running set and the creation and deletion of Cycle objects. Never destroyed, so it
// stays usable during process exit.
std::mutex& engineMutex() {
    static auto* m = new std::mutex;
    return *m;
}
// Holds no references: an engine must leave the set before its memory goes, which both
// stopAudioEngine and free see to.
std::set<IOAudioEngine*>& running() {
    static auto* s = new std::set<IOAudioEngine*>;
    return *s;
}
// Call with engineMutex held, or two threads could each create a Cycle.
Cycle* cycleOf(IOAudioEngine* e) {
    if (!e->cycle_) e->cycle_ = new Cycle;
    return static_cast<Cycle*>(e->cycle_);
}

// Frames of one 1 ms I/O cycle at the engine's rate.
UInt32 cycleFrames(IOAudioEngine* e, uint32_t* carry) {
    // At 44100 Hz a call gives 44 frames and carries 100; the tenth call reaches 1000 and gives
    // 45, so 10 ms come to exactly 441 frames. At 48000 Hz each call gives 48.
    const UInt32 rate = e->getSampleRate()->whole;
    UInt32 n = rate / 1000;
    *carry += rate % 1000;
    if (*carry >= 1000) {
        *carry -= 1000;
        ++n;
    }
    return n;
}

// Like a client doing I/O every millisecond: the first cycle mixes the sample offset ahead of
// the engine's position, every cycle after it one millisecond more; input is read the input
// offset behind the position.
void runCycle(IOAudioEngine* e) {
    // Checked here because the cycle was posted earlier and the engine may have left the running
    // state since.
    if (e->getState() != kIOAudioEngineRunning) return;
    const UInt32 n = e->getNumSampleFramesPerBuffer();
    // Without a ring size the modulo below would divide by zero.
    if (!n) return;
    // The driver may report a position beyond the ring, so it is wrapped here; the streams of this
    // cycle share the one reading.
    const UInt32 pos = e->getCurrentSampleFrame() % n;
    Cycle* c;
    {
        // Held for the lookup only. The driver calls below run without it, so a slow driver does
        // not block starting or stopping other engines.
        std::lock_guard<std::mutex> g(engineMutex());
        c = cycleOf(e);
    }
    for (IOAudioStream* s : e->streams_) {
        const IOAudioStreamFormat* f = s->getFormat();
        if (!s->getSampleBuffer() || !f) continue;
        const UInt32 ch = f->fNumChannels;
        // Grows to the largest ring and channel count met so far and does not shrink.
        if (c->mix.size() < size_t{n} * ch) c->mix.assign(size_t{n} * ch, 0.0f);
        if (s->getDirection() == kIOAudioStreamDirectionOutput) {
            UInt32 count = cycleFrames(e, &c->outCarry);
            if (!c->outStarted) {
                c->outStarted = true;
                c->outNext = pos;
                // The first cycle fills the lead. With position 100, offset 64 and 48 kHz it
                // writes frames 100 to 163, and the next cycle 164 to 211. The limit of n - 1
                // keeps the lead shorter than the ring.
                count = std::min(e->sampleOffset_, n - 1);
            }
            while (count) {
                // Splits a run at the end of the ring: with n = 512, outNext = 500 and 48 frames,
                // it writes 12 frames at 500 and then 36 at 0.
                const UInt32 first = c->outNext, len = std::min(count, n - first);
                // The source is asked by running frame number, the mix is indexed by ring frame.
                // No source means silence.
                for (UInt32 i = 0; i < len; ++i)
                    for (UInt32 k = 0; k < ch; ++k)
                        c->mix[size_t{first + i} * ch + k] =
                            c->source ? c->source(c->outFrames + i, static_cast<int>(k)) : 0.0f;
                // Created after the mix is filled, so the source's own time is not metered as
                // driver time.
                iokitsim::DriverMeter meter;
                // Gets the base of both buffers; the driver finds its part through `first` and
                // `len`.
                e->clipOutputSamples(c->mix.data(), s->getSampleBuffer(), first, len, f, s);
                c->outFrames += len;
                c->outNext = (first + len) % n;
                count -= len;
            }
        } else {
            const UInt32 back = std::min(e->inputOffset_, n - 1);
            UInt32 count = cycleFrames(e, &c->inCarry);
            if (!c->inStarted) {
                // Too little has been recorded to read that far behind the position, so the start
                // waits for a later cycle.
                if (e->getCurrentSampleFrame() < back) {
                    // Still the engine's cycle: the driver gets its call.
                    e->convertInputSamples(s->getSampleBuffer(), c->mix.data(), 0, 0, f, s);
                    continue;
                }
                c->inStarted = true;
                // Adding n first keeps the unsigned subtraction from wrapping: with n = 512 and
                // back = 64, position 100 gives 36 and position 10 gives 458.
                c->inNext = (pos + n - back) % n;
            }
            while (count) {
                const UInt32 first = c->inNext, len = std::min(count, n - first);
                {
                    // The inner scope ends the metering before the lock below, so waiting for the
                    // mutex is not counted.
                    iokitsim::DriverMeter meter;
                    e->convertInputSamples(s->getSampleBuffer(), c->mix.data(), first, len, f, s);
                }
                // iokitSimTakeInput may swap the vector out from another thread.
                std::lock_guard<std::mutex> g(engineMutex());
                c->captured.insert(c->captured.end(), c->mix.begin() + size_t{first} * ch,
                                   c->mix.begin() + size_t{first + len} * ch);
                c->inNext = (first + len) % n;
                count -= len;
            }
        }
    }
}
}  // namespace

// Posts one cycle per running engine to the audio worker on one step in eight: mf 4, 12, 20 and so
// on.
void iokitsim::audioStep(uint64_t mf) {
    // Half a millisecond off the millisecond marks, where the drivers' timers fall: a client's
    // I/O and the work loop's timer are not in step, and run in the same instant the timer
    // would find the wave lock taken by the client's call on every tick.
    if (mf % 8 != 4) return;
    std::lock_guard<std::mutex> g(engineMutex());
    for (IOAudioEngine* e : running()) {
        // The posted job owns this reference, since the engine may be stopped and released before
        // the worker reaches it. The job gives it back with engineMutex not held, which matters
        // because a last release enters free, and free takes that mutex.
        e->retain();
        post(audioWorker(), [e] {
            runCycle(e);
            e->release();
        });
    }
}

// ---------------------------------------------------------------- device
OSDefineMetaClassAndStructors(IOAudioDevice, IOService)

    bool IOAudioDevice::init(OSDictionary* properties) {
    return IOService::init(properties);
}
bool IOAudioDevice::start(IOService* provider) {
    if (!IOService::start(provider)) return false;
    // Created before initHardware so that a driver's override can already use it.
    if (!workLoop_) workLoop_ = IOWorkLoop::workLoop();
    return initHardware(provider);
}
bool IOAudioDevice::initHardware(IOService*) { return true; }
void IOAudioDevice::stop(IOService* provider) {
    // Engines go first, while the device they run on is still started.
    deactivateAllAudioEngines();
    IOService::stop(provider);
}
IOReturn IOAudioDevice::activateAudioEngine(IOAudioEngine* engine) {
    if (!engine || !engine->attach(this)) return kIOReturnBadArgument;
    if (!engine->start(this)) {
        // Undoes the attach, so a failed engine does not stay a client of the device.
        engine->detach(this);
        return kIOReturnError;
    }
    engine->started_ = true;
    // The device's own reference, given back by deactivateAllAudioEngines; the caller keeps its
    // own and still has to release it.
    engine->retain();
    audioEngines_.push_back(engine);
    // Comes last, so whoever is told of the engine finds it started and listed.
    engine->registerService();
    return kIOReturnSuccess;
}
void IOAudioDevice::deactivateAllAudioEngines() {
    std::vector<IOAudioEngine*> engines;
    // Empties the member before any engine is touched. The second call, from free after stop,
    // finds nothing, so no engine is released twice.
    engines.swap(audioEngines_);
    for (IOAudioEngine* e : engines) {
        // Ends the I/O cycle and the hardware before termination takes the engine down.
        e->stopAudioEngine();
        e->terminate();
        e->release();
    }
}
void IOAudioDevice::setDeviceName(const char* name) { setProperty("IOAudioDeviceName", name); }
void IOAudioDevice::setDeviceShortName(const char* name) {
    setProperty("IOAudioDeviceShortName", name);
}
void IOAudioDevice::setManufacturerName(const char* name) {
    setProperty("IOAudioDeviceManufacturerName", name);
}
// Null until start has run.
IOWorkLoop* IOAudioDevice::getWorkLoop() const { return workLoop_; }
void IOAudioDevice::free() {
    // Covers a device that is freed without stop; the engines go before the work loop.
    deactivateAllAudioEngines();
    if (workLoop_) workLoop_->release();
    workLoop_ = nullptr;
    IOService::free();
}

// ---------------------------------------------------------------- engine
OSDefineMetaClassAndStructors(IOAudioEngine, IOService)

    bool IOAudioEngine::init(OSDictionary* properties) {
    return IOService::init(properties);
}
bool IOAudioEngine::start(IOService* provider) {
    if (!IOService::start(provider)) return false;
    // Null for a provider that is not an audio device, which makes start fail. Set before
    // initHardware so that the driver can use it there.
    audioDevice = OSDynamicCast(IOAudioDevice, provider);
    return audioDevice && initHardware(provider);
}
void IOAudioEngine::stop(IOService* provider) {
    stopAudioEngine();
    IOService::stop(provider);
}
bool IOAudioEngine::initHardware(IOService*) { return true; }
IOReturn IOAudioEngine::performAudioEngineStart() { return kIOReturnSuccess; }
IOReturn IOAudioEngine::performAudioEngineStop() { return kIOReturnSuccess; }
// Default for an engine without hardware: the position never moves.
UInt32 IOAudioEngine::getCurrentSampleFrame() { return 0; }
IOReturn IOAudioEngine::performFormatChange(IOAudioStream*, const IOAudioStreamFormat*,
                                            const IOAudioSampleRate*) {
    return kIOReturnSuccess;
}
// Silences the output buffers only, so samples of an earlier run are not played again; input
// buffers keep their contents.
void IOAudioEngine::performErase() {
    for (IOAudioStream* s : streams_)
        if (s->getDirection() == kIOAudioStreamDirectionOutput && s->getSampleBuffer())
            memset(s->getSampleBuffer(), 0, s->getSampleBufferSize());
}
// Drivers with output override this; the I/O cycle ignores the result.
IOReturn IOAudioEngine::clipOutputSamples(const void*, void*, UInt32, UInt32,
                                          const IOAudioStreamFormat*, IOAudioStream*) {
    return kIOReturnUnsupported;
}
IOReturn IOAudioEngine::convertInputSamples(const void*, void*, UInt32, UInt32,
                                            const IOAudioStreamFormat*, IOAudioStream*) {
    return kIOReturnUnsupported;
}
// Prepares the cycle, then starts the hardware, then joins the running set. Starting a running
// engine does nothing.
IOReturn IOAudioEngine::startAudioEngine() {
    if (state_ == kIOAudioEngineRunning) return kIOReturnSuccess;
    {
        std::lock_guard<std::mutex> g(engineMutex());
        Cycle* c = cycleOf(this);
        // Positions and carries begin anew, but the source and any captured input not yet taken
        // are kept.
        c->outNext = c->inNext = 0;
        c->outFrames = 0;
        c->outStarted = c->inStarted = false;
        c->outCarry = c->inCarry = 0;
    }
    performErase();
    const IOReturn r = performAudioEngineStart();
    // A failed start leaves the state unchanged and the engine out of the running set.
    if (r != kIOReturnSuccess) return r;
    // Set before joining the set, because runCycle drops an engine that is not in this state.
    state_ = kIOAudioEngineRunning;
    std::lock_guard<std::mutex> g(engineMutex());
    running().insert(this);
    return kIOReturnSuccess;
}
// Leaves the running set first so that no new cycle is posted, then waits for posted ones, and
// only then stops the hardware. The lock is given up before the wait, because a cycle under way
// takes it too and would never finish.
IOReturn IOAudioEngine::stopAudioEngine() {
    {
        std::lock_guard<std::mutex> g(engineMutex());
        running().erase(this);
    }
    // A cycle already under way finishes before the engine stops.
    iokitsim::drain(iokitsim::audioWorker());
    // Stopping twice is harmless: performAudioEngineStop is called just once per start.
    if (state_ != kIOAudioEngineRunning) return kIOReturnSuccess;
    state_ = kIOAudioEngineStopped;
    return performAudioEngineStop();
}
void IOAudioEngine::setSampleRate(const IOAudioSampleRate* rate) {
    if (rate) sampleRate_ = *rate;
}
void IOAudioEngine::setNumSampleFramesPerBuffer(UInt32 n) { framesPerBuffer_ = n; }
IOReturn IOAudioEngine::addAudioStream(IOAudioStream* stream) {
    if (!stream) return kIOReturnBadArgument;
    // The engine's own reference, released in free. The order of adding is the order in which the
    // cycle serves the streams.
    stream->retain();
    streams_.push_back(stream);
    return kIOReturnSuccess;
}
IOReturn IOAudioEngine::addDefaultAudioControl(IOAudioControl* control) {
    if (!control) return kIOReturnBadArgument;
    control->retain();
    controls_.push_back(control);
    return kIOReturnSuccess;
}
// Drivers call this when the hardware wraps to the start of the ring. Without a stamp the current
// virtual time is taken.
void IOAudioEngine::takeTimeStamp(bool increment, AbsoluteTime* stamp) {
    if (increment) ++loopCount_;
    lastStamp_ = stamp ? *stamp : iokitsim::now();
}
// Only counts the change; the engine keeps running.
void IOAudioEngine::beginConfigurationChange() { ++configChanges_; }
void IOAudioEngine::completeConfigurationChange() {}
void IOAudioEngine::free() {
    {
        std::lock_guard<std::mutex> g(engineMutex());
        // An engine may be freed without a stop. Leaving the set and deleting the state under one
        // lock keeps audioStep from picking up a dying engine.
        running().erase(this);
        // The cast is needed because cycle_ is untyped, and deleting it as such would not run the
        // destructors of its members.
        delete static_cast<Cycle*>(cycle_);
        cycle_ = nullptr;
    }
    for (IOAudioStream* s : streams_) s->release();
    for (IOAudioControl* c : controls_) c->release();
    streams_.clear();
    controls_.clear();
    IOService::free();
}

void iokitSimSetOutputSource(IOAudioEngine* e, std::function<float(uint64_t, int)> source) {
    std::lock_guard<std::mutex> g(engineMutex());
    // Creates the state when needed, so a source can be set before the first start.
    cycleOf(e)->source = std::move(source);
}
std::vector<float> iokitSimTakeInput(IOAudioEngine* e) {
    std::lock_guard<std::mutex> g(engineMutex());
    std::vector<float> out;
    // The swap hands over all captured samples and leaves an empty vector, so none is returned
    // twice.
    out.swap(cycleOf(e)->captured);
    return out;
}
IOReturn iokitSimStartEngine(IOAudioEngine* e) { return e->startAudioEngine(); }
IOReturn iokitSimStopEngine(IOAudioEngine* e) { return e->stopAudioEngine(); }
// Goes through setValue, so the driver's handler runs and can refuse. The first control with the
// ID wins; an unknown ID is a bad argument.
IOReturn iokitSimSetControl(IOAudioEngine* e, UInt32 id, SInt32 value) {
    for (IOAudioControl* c : e->controls_)
        if (c->getControlID() == id) return c->setValue(value);
    return kIOReturnBadArgument;
}

// ---------------------------------------------------------------- streams and controls
OSDefineMetaClassAndStructors(IOAudioStream, IOService)

    bool IOAudioStream::initWithAudioEngine(IOAudioEngine* engine, IOAudioStreamDirection direction,
                                            UInt32, const char*, OSDictionary*) {
    if (!engine || !IOService::init(nullptr)) return false;
    // No reference is taken: the engine retains its streams, and a reference back would keep both
    // alive for ever.
    engine_ = engine;
    direction_ = direction;
    return true;
}
void IOAudioStream::setSampleBuffer(void* buffer, UInt32 size) {
    buffer_ = buffer;
    size_ = size;
}
void IOAudioStream::addAvailableFormat(const IOAudioStreamFormat* format,
                                       const IOAudioSampleRate* minRate,
                                       const IOAudioSampleRate* maxRate, void*) {
    if (!format) return;
    // Appended without a check for duplicates.
    formats_.push_back(*format);
    if (minRate) minRate_ = *minRate;
    if (maxRate) maxRate_ = *maxRate;
}
// Takes the format without comparing it with the available ones, and ignores callDriver:
// performFormatChange is not called from here.
IOReturn IOAudioStream::setFormat(const IOAudioStreamFormat* format, bool) {
    if (!format) return kIOReturnBadArgument;
    format_ = *format;
    hasFormat_ = true;
    return kIOReturnSuccess;
}

OSDefineMetaClassAndStructors(IOAudioControl, IOService) IOReturn
    IOAudioControl::setValueChangeHandler(IntValueChangeHandler handler, OSObject* target) {
    handler_ = handler;
    // No retain here, so the target has to stay alive as long as the handler can be called.
    target_ = target;
    return kIOReturnSuccess;
}
// The handler sees the old and the new value and decides. value_ changes only after it answers
// success, so a refused change leaves the old value; without a handler the change is accepted.
IOReturn IOAudioControl::setValue(SInt32 newValue) {
    IOReturn r = handler_ ? handler_(target_, this, value_, newValue) : kIOReturnSuccess;
    if (r == kIOReturnSuccess) value_ = newValue;
    return r;
}

OSDefineMetaClassAndStructors(IOAudioLevelControl, IOAudioControl)
    IOAudioLevelControl* IOAudioLevelControl::createVolumeControl(SInt32 initial, SInt32 minValue,
                                                                  SInt32 maxValue, IOFixed minDB,
                                                                  IOFixed maxDB, UInt32 channelID,
                                                                  const char* channelName,
                                                                  UInt32 id, UInt32 usage) {
    // The caller owns the first reference. addDefaultAudioControl takes another, so the creator
    // still releases its own.
    auto* c = new IOAudioLevelControl;
    c->init();
    // Set directly, so creation calls no handler and does not compare the value with the range.
    c->value_ = initial;
    c->minValue_ = minValue;
    c->maxValue_ = maxValue;
    c->minDB_ = minDB;
    c->maxDB_ = maxDB;
    c->channel_ = channelID;
    // A null name becomes empty text.
    c->channelName_ = channelName ? channelName : "";
    c->id_ = id;
    c->subType_ = kIOAudioLevelControlSubTypeVolume;
    c->usage_ = usage;
    return c;
}

OSDefineMetaClassAndStructors(IOAudioToggleControl, IOAudioControl)
    IOAudioToggleControl* IOAudioToggleControl::createMuteControl(bool initial, UInt32 channelID,
                                                                  const char* channelName,
                                                                  UInt32 id, UInt32 usage) {
    auto* c = new IOAudioToggleControl;
    c->init();
    // Stored as an integer because handlers receive mute and volume values in the same form.
    c->value_ = initial ? 1 : 0;
    c->channel_ = channelID;
    c->channelName_ = channelName ? channelName : "";
    c->id_ = id;
    c->subType_ = kIOAudioToggleControlSubTypeMute;
    c->usage_ = usage;
    return c;
}
