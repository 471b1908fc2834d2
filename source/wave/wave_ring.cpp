// The capture ring: the audio input's blocks copied into 110 seconds of stereo frames,
// written a lead ahead of the trace and cleared a few seconds ahead of the writing.
#include "wave_screen.h"
#include "wave_services.h"

#include "link_glue.h"

#include "mem.h"
#include "os_system.h"

#include <string.h>

namespace {

// Above this the ring (rate x 440 bytes) would not fit an int: such a rate is a fault.
const int kWaveMaxRate = 1000000;

// Counts the bytes of a copied block; a wrap is told to the trace.
void countWritten(CwemUIWave* s, int bytes) {
    WaveRing& r = s->ring;
    r.written += bytes;
    while (r.written >= r.size) {
        r.written -= r.size;
        r.wrapped = 1;
        if (s->graph) s->graph->wrapMarker = 0;
    }
}

// Moves the write pointer on by `bytes`, across the end to the start.
void advance(WaveRing& r, int bytes) {
    if (bytes > r.left) {
        const int rest = bytes - r.left;
        r.write = r.buffer + rest;
        r.left = r.size - rest;
    } else {
        r.write += bytes;
        r.left -= bytes;
    }
}

bool copying(const CwemUIWave* s) { return s && s->run && s->ring.buffer && s->capture; }

}  // namespace

uint64_t waveNow() { return appSystem ? appSystem->getTime() : 0; }

void waveRingFree(CwemUIWave* s) {
    if (!s) return;
    if (s->ring.buffer) memFree(s->ring.buffer);
    s->ring = {};
}

void waveRingAlloc() {
    CwemUIWave* s = waveCtx.screen;
    if (!s) return;
    waveRingFree(s);
    WaveRing& r = s->ring;
    CtavWDeviceI* d = currentAudioIn;
    r.rate = d ? d->getSampleRate() : 0;
    r.bits = d ? d->getBitsPerSample() : 0;
    // The ring's frames are always two channels; a device that captures at all gives them.
    r.channels = d && d->isUsable() ? 2 : 0;
    if (r.rate <= 0 || r.rate > kWaveMaxRate) {
        r = {};
        return;
    }
    r.size = r.rate * kWaveRingBytesPerHz;
    r.buffer = static_cast<uint8_t*>(memCalloc((size_t)r.size, "WaveRing"));
    if (!r.buffer) {
        // Nothing is copied into a ring that is not there.
        r.size = 0;
        return;
    }
    const int base = s->graph ? s->graph->timeBase : 0;
    const double perDiv = waveSecondsPerDiv(base);
    if (s->graph) s->graph->ringTimeBase = base;
    const int lead = (int)(perDiv * r.rate * kWaveFrameBytes) & ~3;
    r.write = r.buffer + lead;
    r.left = r.size - lead;
    r.written = 0;
    r.wrapped = 0;
    r.startMs = waveNow();
    r.leadMs = (uint64_t)(int)perDiv * 1000;
}

void waveRingCopyBytes(CwemUIWave* s, const void* data, int byteCount) {
    if (!copying(s) || !data || byteCount <= 0) return;
    if (s->graph) s->graph->setTiming(1);
    countWritten(s, byteCount);
    WaveRing& r = s->ring;
    const uint8_t* from = static_cast<const uint8_t*>(data);
    // A block longer than the ring keeps its newest part: the rest would be overwritten.
    if (byteCount > r.size) {
        from += byteCount - r.size;
        byteCount = r.size;
    }
    if (byteCount > r.left) {
        const int first = r.left;
        memcpy(r.write, from, (size_t)first);
        memcpy(r.buffer, from + first, (size_t)(byteCount - first));
    } else {
        memcpy(r.write, from, (size_t)byteCount);
    }
    advance(r, byteCount);
}

void waveRingCopySamples(CwemUIWave* s, const void* data, int byteCount, int channelTag) {
    if (!copying(s) || !data || byteCount <= 0) return;
    if (channelTag != kWaveTagFirst && channelTag != kWaveTagLater) return;
    if (s->graph) s->graph->setTiming(1);
    countWritten(s, byteCount);
    WaveRing& r = s->ring;
    const uint8_t* from = static_cast<const uint8_t*>(data);
    int samples = byteCount / 2;
    const int frames = r.size / kWaveFrameBytes;
    if (samples > frames) {
        from += (samples - frames) * 2;
        samples = frames;
    }
    // A left block fills the first half of the frames from the write pointer on, its right
    // block the second half of the same frames, and only that one moves the pointer on.
    const int half = channelTag == kWaveTagFirst ? 0 : 2;
    uint8_t* const end = r.buffer + r.size;
    uint8_t* p = r.write;
    for (int i = 0; i < samples; ++i) {
        if (p + kWaveFrameBytes > end) p = r.buffer;
        memcpy(p + half, from + 2 * i, 2);
        p += kWaveFrameBytes;
    }
    if (channelTag == kWaveTagLater) advance(r, samples * kWaveFrameBytes);
}

void waveRingClearAhead(CwemUIWave* s, int index) {
    if (!s || !s->ring.buffer || index < 0 || index >= kWaveRingSeconds) return;
    WaveRing& r = s->ring;
    const size_t block = (size_t)r.rate * kWaveFrameBytes;
    const int last = kWaveRingSeconds - kWaveClearBlocks;  // 105: the last index that fits
    if (index <= last) {
        memset(r.buffer + index * block, 0, kWaveClearBlocks * block);
    } else {
        memset(r.buffer + index * block, 0, (size_t)(kWaveRingSeconds - index) * block);
        memset(r.buffer, 0, (size_t)(index - last) * block);
    }
}

int waveRingClearIndex(const WaveRing& r, uint64_t now) {
    const uint64_t elapsed = now > r.startMs ? now - r.startMs : 0;
    const uint64_t ringMs = (uint64_t)kWaveRingSeconds * 1000;
    return (int)(((elapsed + r.leadMs + kWaveClearAheadMs) % ringMs) / 1000);
}

void waveDrainInput(CwemUIWave* s) {
    for (;;) {
        if (!tavSystem || !tavSystem->waveMgr || !currentAudioIn) return;
        CtavWDeviceMgr* mgr = tavSystem->waveMgr;
        void* data = nullptr;
        int bytes = 0, tag = 0;
        if (!tavWaveQueueFront(mgr, &data, &bytes, &tag)) return;
        if (tag == kWaveTagFrames)
            waveRingCopyBytes(s, data, bytes);
        else
            waveRingCopySamples(s, data, bytes, tag);
        tavWaveQueuePop(mgr);
    }
}
