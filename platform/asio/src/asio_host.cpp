// The host calls: each goes to the loaded driver's IASIO. Without a driver a call answers
// ASE_NotPresent and sets what it would have filled to zero.
#include <asio.h>
#include <asiodrivers.h>

#include <string.h>

#include "asio_host_driver.h"

namespace {

// The interface version this host speaks.
const long kHostAsioVersion = 2;
// Typed as ASIOError so that both arms of the one-line forwards below have the same type.
const ASIOError kNotPresent = ASE_NotPresent;

// Read afresh on every call and not cached, so loading or removing a driver takes effect from the
// next host call. Null means that no driver is loaded.
IASIO* driver() { return asioHostLibrary().driver; }

// A null output is skipped here, but only on the path without a driver; with one loaded, the
// pointers go to the driver as they came.
void zero(long* p) {
    if (p) *p = 0;
}

// The driver writes into scratch space larger than the record's field, so that a long
// text cannot overrun the caller's record; the field gets what fits.
template <size_t N>
void copyText(char (&field)[N], const char* text) {
    // The text must be terminated, which is why ASIOInit ends the scratch buffer itself before
    // each copy. For a 32-byte field and 40 letters, keep is 31 and the terminator goes to
    // field[31]; an empty text leaves just the terminator.
    const size_t n = strlen(text);
    const size_t keep = n < N - 1 ? n : N - 1;
    memcpy(field, text, keep);
    field[keep] = 0;
}

}  // namespace

// Clears the answer fields before anything can fail, so no early return leaves stale text behind.
// ASE_NotPresent covers both a missing driver and one whose init failed; only the second can come
// with an errorMessage. sysRef is input and is left alone.
ASIOError ASIOInit(ASIODriverInfo* info) {
    if (!info) return ASE_InvalidParameter;
    info->asioVersion = 0;
    info->driverVersion = 0;
    memset(info->name, 0, sizeof(info->name));
    memset(info->errorMessage, 0, sizeof(info->errorMessage));
    IASIO* d = driver();
    if (!d) return ASE_NotPresent;
    // Set before init runs, so a failed init still reports the host's version, while driverVersion
    // stays 0.
    info->asioVersion = kHostAsioVersion;
    char scratch[512] = {};
    if (!d->init(info->sysRef)) {
        d->getErrorMessage(scratch);
        // Ends the text even if the driver filled the whole buffer without a terminator.
        scratch[sizeof(scratch) - 1] = 0;
        copyText(info->errorMessage, scratch);
        return ASE_NotPresent;
    }
    // The name is asked for only after init has succeeded. The scratch buffer is still all zeros
    // here, since the error branch returns.
    d->getDriverName(scratch);
    scratch[sizeof(scratch) - 1] = 0;
    copyText(info->name, scratch);
    info->driverVersion = d->getDriverVersion();
    return ASE_OK;
}

// Succeeds even when no list was ever created. The list object stays; only its current driver is
// let go, after which the other calls answer ASE_NotPresent.
ASIOError ASIOExit(void) {
    if (asioDrivers) asioDrivers->removeCurrentDriver();
    return ASE_OK;
}

ASIOError ASIOStart(void) { return driver() ? driver()->start() : kNotPresent; }
ASIOError ASIOStop(void) { return driver() ? driver()->stop() : kNotPresent; }

// The zeroing covers the missing driver only. When a loaded driver itself returns an error, the
// outputs hold whatever that driver left in them.
ASIOError ASIOGetChannels(long* numInputChannels, long* numOutputChannels) {
    if (!driver()) {
        zero(numInputChannels);
        zero(numOutputChannels);
        return ASE_NotPresent;
    }
    return driver()->getChannels(numInputChannels, numOutputChannels);
}

ASIOError ASIOGetLatencies(long* inputLatency, long* outputLatency) {
    if (!driver()) {
        zero(inputLatency);
        zero(outputLatency);
        return ASE_NotPresent;
    }
    return driver()->getLatencies(inputLatency, outputLatency);
}

ASIOError ASIOGetBufferSize(long* minSize, long* maxSize, long* preferredSize, long* granularity) {
    if (!driver()) {
        zero(minSize);
        zero(maxSize);
        zero(preferredSize);
        zero(granularity);
        return ASE_NotPresent;
    }
    return driver()->getBufferSize(minSize, maxSize, preferredSize, granularity);
}

ASIOError ASIOCanSampleRate(ASIOSampleRate sampleRate) {
    return driver() ? driver()->canSampleRate(sampleRate) : kNotPresent;
}

ASIOError ASIOGetSampleRate(ASIOSampleRate* currentRate) {
    if (!driver()) {
        // The rate is a floating-point type, so the helper for long does not fit.
        if (currentRate) *currentRate = 0;
        return ASE_NotPresent;
    }
    return driver()->getSampleRate(currentRate);
}

ASIOError ASIOSetSampleRate(ASIOSampleRate sampleRate) {
    return driver() ? driver()->setSampleRate(sampleRate) : kNotPresent;
}

// Without a driver the clocks array is not touched; the zero count tells the caller that no entry
// is filled.
ASIOError ASIOGetClockSources(ASIOClockSource* clocks, long* numSources) {
    if (!driver()) {
        zero(numSources);
        return ASE_NotPresent;
    }
    return driver()->getClockSources(clocks, numSources);
}

ASIOError ASIOSetClockSource(long reference) {
    return driver() ? driver()->setClockSource(reference) : kNotPresent;
}

ASIOError ASIOGetSamplePosition(ASIOSamples* sPos, ASIOTimeStamp* tStamp) {
    if (!driver()) {
        if (sPos) *sPos = ASIOSamples{0, 0};
        if (tStamp) *tStamp = ASIOTimeStamp{0, 0};
        return ASE_NotPresent;
    }
    return driver()->getSamplePosition(sPos, tStamp);
}

ASIOError ASIOGetChannelInfo(ASIOChannelInfo* info) {
    if (!driver()) {
        if (info) {
            // The channel and direction are the caller's question.
            info->isActive = ASIOFalse;
            info->channelGroup = 0;
            info->type = 0;
            memset(info->name, 0, sizeof(info->name));
        }
        return ASE_NotPresent;
    }
    return driver()->getChannelInfo(info);
}

ASIOError ASIOCreateBuffers(ASIOBufferInfo* bufferInfos, long numChannels, long bufferSize,
                            ASIOCallbacks* callbacks) {
    if (!driver()) {
        // The null test sits in the loop condition, so a null array or a count of zero or less
        // runs no pass. Only the two buffer pointers of each record are cleared, so the caller's
        // channel choice survives.
        for (long i = 0; bufferInfos && i < numChannels; ++i)
            bufferInfos[i].buffers[0] = bufferInfos[i].buffers[1] = nullptr;
        return ASE_NotPresent;
    }
    // A driver may keep the callbacks pointer, as the test driver does, so the structure has to
    // outlive this call.
    return driver()->createBuffers(bufferInfos, numChannels, bufferSize, callbacks);
}

ASIOError ASIODisposeBuffers(void) { return driver() ? driver()->disposeBuffers() : kNotPresent; }
ASIOError ASIOControlPanel(void) { return driver() ? driver()->controlPanel() : kNotPresent; }
ASIOError ASIOFuture(long selector, void* params) {
    return driver() ? driver()->future(selector, params) : kNotPresent;
}
ASIOError ASIOOutputReady(void) { return driver() ? driver()->outputReady() : kNotPresent; }
