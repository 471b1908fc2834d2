// ASIO input: the driver is loaded, initialised and given its buffers by open; from start
// on, its thread calls asioOnBufferSwitch, which queues every input channel's half as one
// block of 16-bit samples and silences the outputs. Locks are taken in the order: ASIO
// lock, wave lock, allocator lock.
#include "tav_wave_asio.h"

#include "mem.h"
#include "tav_system.h"

#include <asiodrivers.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <new>

// Turns a driver's channel buffers into 16-bit mono blocks on the device manager's queue.
// asioWaveDriversCreate has to run before asioWaveEnumerate, which adds a device object per
// registered driver; a device then goes through open, start, stop and close. The devices share the
// one asioHostState: open fills it with the buffer records, channel types and block size, and the
// callbacks read them back at every buffer switch. Its lockMade flag is what lets a switch
// through, and asioWaveRelease uses it to stop a driver that is still running. Conversion is
// driven by a table, from formatOf through readRaw to one short per sample.
AsioHostState asioHostState;

namespace {

// A buffer half longer than this is not a buffer the driver meant.
const long kAsioMaxSamples = 1 << 20;

struct InitLine {
    ASIOError code;
    const char* line;
};
// open searches this table after ruling out ASE_OK and ASE_SUCCESS; a match prints its line and
// makes open return 0.
constexpr InitLine kInitFailures[] = {
    {ASE_NotPresent, "ASIOInit(): ASE_NotPresent\n"},
    {ASE_HWMalfunction, "ASIOInit(): ASE_HWMalfunction\n"},
    {ASE_InvalidParameter, "ASIOInit(): ASE_InvalidParameter\n"},
    {ASE_InvalidMode, "ASIOInit(): ASE_InvalidMode\n"},
    {ASE_SPNotAdvancing, "ASIOInit(): ASE_SPNotAdvancing\n"},
    {ASE_NoClock, "ASIOInit(): ASE_NoClock\n"},
    {ASE_NoMemory, "ASIOInit(): ASE_NoMemory\n"},
};

// How a sample type lies in memory.
enum class SampleKind { Int, Aligned, Float };
// An Aligned sample has fewer significant bits than its container holds, and they sit at the low
// end: ASIOSTInt32LSB18 takes 4 bytes, of which the low 18 bits count. A Float entry has 0 bits
// because its width follows from bytes alone.
struct SampleFormat {
    ASIOSampleType type;
    int bytes;  // of one sample
    bool bigEndian;
    SampleKind kind;
    int bits;  // significant bits of an integer sample
};
constexpr SampleFormat kSampleFormats[] = {
    {ASIOSTInt16MSB, 2, true, SampleKind::Int, 16},
    {ASIOSTInt24MSB, 3, true, SampleKind::Int, 24},
    {ASIOSTInt32MSB, 4, true, SampleKind::Int, 32},
    {ASIOSTFloat32MSB, 4, true, SampleKind::Float, 0},
    {ASIOSTFloat64MSB, 8, true, SampleKind::Float, 0},
    {ASIOSTInt32MSB16, 4, true, SampleKind::Aligned, 16},
    {ASIOSTInt32MSB18, 4, true, SampleKind::Aligned, 18},
    {ASIOSTInt32MSB20, 4, true, SampleKind::Aligned, 20},
    {ASIOSTInt32MSB24, 4, true, SampleKind::Aligned, 24},
    {ASIOSTInt16LSB, 2, false, SampleKind::Int, 16},
    {ASIOSTInt24LSB, 3, false, SampleKind::Int, 24},
    {ASIOSTInt32LSB, 4, false, SampleKind::Int, 32},
    {ASIOSTFloat32LSB, 4, false, SampleKind::Float, 0},
    {ASIOSTFloat64LSB, 8, false, SampleKind::Float, 0},
    {ASIOSTInt32LSB16, 4, false, SampleKind::Aligned, 16},
    {ASIOSTInt32LSB18, 4, false, SampleKind::Aligned, 18},
    {ASIOSTInt32LSB20, 4, false, SampleKind::Aligned, 20},
    {ASIOSTInt32LSB24, 4, false, SampleKind::Aligned, 24},
};

// The result points into the constant table, so it stays valid for the whole run. Null means that
// neither the size nor the layout of the type is known, and callers must not step through such a
// buffer.
const SampleFormat* formatOf(ASIOSampleType type) {
    for (const SampleFormat& f : kSampleFormats)
        if (f.type == type) return &f;
    return nullptr;
}

uint64_t readRaw(const unsigned char* p, const SampleFormat& f) {
    uint64_t v = 0;
    for (int i = 0; i < f.bytes; ++i) {
        // The first byte of a big-endian sample gets the highest shift: 12 34 56 is shifted by 16,
        // 8 and 0 and gives 0x123456. The byte is widened to 64 bits first, since an 8-byte sample
        // needs shifts up to 56.
        const int shift = 8 * (f.bigEndian ? f.bytes - 1 - i : i);
        v |= uint64_t{p[i]} << shift;
    }
    return v;
}

// The low `bits` bits as a signed value.
int32_t signExtend(uint64_t v, int bits) {
    // A 32-bit shift of a 32-bit value is undefined in C++, so the full width gets its mask as a
    // constant.
    const uint32_t mask = bits >= 32 ? 0xFFFFFFFFu : (uint32_t{1} << bits) - 1;
    const uint32_t low = static_cast<uint32_t>(v) & mask;
    // With 18 bits, 0x20000 has its top bit set; filling in the bits above the mask gives
    // 0xFFFE0000, which is -131072.
    if (bits < 32 && (low & (uint32_t{1} << (bits - 1)))) return static_cast<int32_t>(low | ~mask);
    return static_cast<int32_t>(low);
}

// The two halves scale separately because the signed ranges are lopsided: 2147483647 must reach
// 32767 and -2147483648 must reach -32768. The cast drops the fraction, so 65536 becomes 0 (just
// under 1), while -65536 becomes exactly -1.
short fromInt32(int32_t s) {
    if (s > 0) return static_cast<short>(s / 2147483647.0 * 32767.0);
    return static_cast<short>(s * (1.0 / 2147483648.0) * 32768.0);
}

short fromFloat(double f) {
    // NaN is the one value unequal to itself. It has to go before the cast, because it would pass
    // both range checks below and converting it to an integer is undefined.
    if (!(f == f)) return 0;  // NaN
    if (f >= 1.0) return 32767;
    if (f <= -1.0) return -32768;
    // Only values strictly between -1 and 1 get here, so the product fits a short. The fraction is
    // dropped: 0.5 gives 16383 and -0.5 gives -16384.
    return static_cast<short>(f > 0 ? f * 32767.0 : f * 32768.0);
}

short convertOne(const unsigned char* p, const SampleFormat& f) {
    const uint64_t raw = readRaw(p, f);
    switch (f.kind) {
    case SampleKind::Float:
        // The raw bits are copied into the floating type rather than converted; readRaw has
        // already put them in the machine's order.
        if (f.bytes == 4) {
            const uint32_t bits = static_cast<uint32_t>(raw);
            float v;
            memcpy(&v, &bits, 4);
            return fromFloat(v);
        } else {
            double v;
            memcpy(&v, &raw, 8);
            return fromFloat(v);
        }
    case SampleKind::Int:
    case SampleKind::Aligned: {
        const int32_t s = signExtend(raw, f.bits);
        // Full-width samples take the scaled path, which rounds differently from the division
        // below: 65536 gives 0 here, whereas dividing by 65536 would give 1.
        if (f.bits == 32) return fromInt32(s);
        // Narrower samples keep their top 16 bits, truncated toward zero.
        return static_cast<short>(s / (int32_t{1} << (f.bits - 16)));
    }
    }
    return 0;
}

// The list can exist with no driver loaded, in which case the current index is negative; both
// conditions must hold before a driver is stopped or removed.
bool driverLoaded() { return asioDrivers && asioDrivers->getCurrentDriverIndex() >= 0; }

void sampleRateDidChange(ASIOSampleRate) {}

}  // namespace

// open calls this after loading the driver and before ASIOInit, so no counts, buffer pointers or
// channel types of an earlier driver survive into the new set-up.
void asioHostStateClear() {
    AsioHostState& s = asioHostState;
    memset(&s.driverInfo, 0, sizeof(s.driverInfo));
    s.inputChannels = s.outputChannels = 0;
    s.minSize = s.maxSize = s.preferredSize = s.granularity = 0;
    s.sampleRate = 0;
    s.postOutput = false;
    s.inputLatency = s.outputLatency = 0;
    s.inputBuffers = s.outputBuffers = 0;
    memset(s.bufferInfos, 0, sizeof(s.bufferInfos));
    memset(s.channelInfos, 0, sizeof(s.channelInfos));
    memset(&s.callbacks, 0, sizeof(s.callbacks));
}

bool asioConvertTo16(ASIOSampleType type, const void* src, long n, short* dst) {
    const SampleFormat* f = formatOf(type);
    if (!f || !src || !dst) return false;
    const auto* p = static_cast<const unsigned char*>(src);
    // The source advances by the sample's container size and the destination by one short. src
    // must hold n times f->bytes bytes; an n of 0 converts nothing and still returns true.
    for (long i = 0; i < n; ++i) dst[i] = convertOne(p + i * f->bytes, *f);
    return true;
}

CtavWDeviceASIO::CtavWDeviceASIO(const char* driverNameIn) {
    // driverName stays null here, and that is what open and copyName test to recognise a device
    // without a name.
    if (!driverNameIn || !driverNameIn[0]) return;
    const size_t length = strlen(driverNameIn);
    driverName = new (std::nothrow) char[length + 1];
    if (!driverName) return;
    memcpy(driverName, driverNameIn, length + 1);
    // The run time's multibyte conversion; the name keeps its last unit as terminator.
    if (mbstowcs(name, driverName, kWaveNameUnits - 1) == static_cast<size_t>(-1))
        memset(name, 0, sizeof(name));
    name[kWaveNameUnits - 1] = 0;
    printf("CtavWDeviceASIO(): %s\n", driverName);
}

CtavWDeviceASIO::~CtavWDeviceASIO() { delete[] driverName; }

// The whole array of kWaveNameUnits units is copied even when the result is 0, so dst needs that
// much room and receives an empty string from a nameless device.
int CtavWDeviceASIO::copyName(WCHAR* dst) {
    if (!dst) return 0;
    memcpy(dst, name, sizeof(name));
    return driverName ? 1 : 0;
}

int CtavWDeviceASIO::open() {
    if (!driverName || !loadAsioDriver(driverName)) return 0;
    asioHostStateClear();
    AsioHostState& s = asioHostState;
    const ASIOError result = ASIOInit(&s.driverInfo);
    if (result == ASE_OK) {
        printf("ASIOInit(): ASE_OK\n");
        printf("asioVersion:   %d\ndriverVersion: %d\nName:          %s\nErrorMessage:  %s\n",
               static_cast<int>(s.driverInfo.asioVersion),
               static_cast<int>(s.driverInfo.driverVersion), s.driverInfo.name,
               s.driverInfo.errorMessage);
        // A failure from here on returns with the driver still loaded; close is what unloads it.
        if (asioReadDriverSetup() != 0) return 0;
        // The table lives in the global state because the driver keeps using it after
        // ASIOCreateBuffers returns. It must be filled before asioMakeBuffers passes it on.
        s.callbacks.bufferSwitch = asioOnBufferSwitch;
        s.callbacks.sampleRateDidChange = sampleRateDidChange;
        s.callbacks.asioMessage = asioOnMessage;
        s.callbacks.bufferSwitchTimeInfo = asioOnBufferSwitchTimeInfo;
        if (asioMakeBuffers() != ASE_OK) return 0;
        // Read only after the set-up, so it is the rate in force after any change to 44100, with
        // the fraction cut off.
        sampleRate = static_cast<int>(s.sampleRate);
        return 1;
    }
    if (result == ASE_SUCCESS) {
        printf("ASIOInit(): ASE_SUCCESS\n");
        return 1;
    }
    for (const InitLine& l : kInitFailures) {
        if (l.code != result) continue;
        printf("%s", l.line);
        return 0;
    }
    return 1;
}

int CtavWDeviceASIO::close() {
    // The check lets close be called twice, or after an open that loaded nothing.
    if (driverLoaded()) asioDrivers->removeCurrentDriver();
    return 1;
}

int CtavWDeviceASIO::start() {
    AsioHostState& s = asioHostState;
    // Before ASIOStart: a driver may fill its first half from inside it.
    if (!s.lockMade) {
        InitializeCriticalSection(&s.asioLock);
        // Set only once the section is initialised, because asioOnBufferSwitch takes the flag as
        // leave to enter it.
        s.lockMade = true;
    }
    if (ASIOStart() != ASE_OK) return 0;
    printf("ASIOStart success\n");
    return 1;
}

int CtavWDeviceASIO::stop() {
    AsioHostState& s = asioHostState;
    if (driverLoaded()) ASIOStop();
    // The driver calls no callback once ASIOStop returned.
    if (s.lockMade) {
        DeleteCriticalSection(&s.asioLock);
        s.lockMade = false;
    }
    return 1;
}

int asioReadDriverSetup() {
    AsioHostState& s = asioHostState;
    if (ASIOGetChannels(&s.inputChannels, &s.outputChannels) != ASE_OK) return -1;
    printf("ASIOGetChannels (inputs: %d, outputs: %d);\n", static_cast<int>(s.inputChannels),
           static_cast<int>(s.outputChannels));
    if (ASIOGetBufferSize(&s.minSize, &s.maxSize, &s.preferredSize, &s.granularity) != ASE_OK)
        return -2;
    printf("ASIOGetBufferSize (min: %d, max: %d, preferred: %d, granularity: %d);\n",
           static_cast<int>(s.minSize), static_cast<int>(s.maxSize),
           static_cast<int>(s.preferredSize), static_cast<int>(s.granularity));
    if (ASIOGetSampleRate(&s.sampleRate) != ASE_OK) return -3;
    printf("ASIOGetSampleRate (sampleRate: %f);\n", s.sampleRate);
    // The negated comparison also catches NaN, along with zero and negative rates. Exactly 96000
    // is kept, 96000.5 is replaced.
    if (!(s.sampleRate > 0) || s.sampleRate > 96000) {
        if (ASIOSetSampleRate(44100.0) != ASE_OK) return -5;
        // Read back, so that the state holds the rate the driver reports and not merely the one
        // requested.
        if (ASIOGetSampleRate(&s.sampleRate) != ASE_OK) return -6;
        printf("ASIOGetSampleRate (sampleRate: %f);\n", s.sampleRate);
    }
    // This call is a probe: its answer decides whether the callback signals the driver after each
    // half.
    s.postOutput = ASIOOutputReady() == ASE_OK;
    printf("ASIOOutputReady(); - %s\n", s.postOutput ? "Supported" : "Not supported");
    return 0;
}

// Packs the records without a gap, inputs first, so that record 0 is the first input whenever
// there is one. With 40 inputs and 2 outputs, 32 input records are made and the outputs land at 32
// and 33.
ASIOError asioMakeBuffers() {
    AsioHostState& s = asioHostState;
    auto clampCount = [](long n) {
        return n < 0 ? 0 : (n > kAsioMaxBuffers ? kAsioMaxBuffers : n);
    };
    s.inputBuffers = clampCount(s.inputChannels);
    s.outputBuffers = clampCount(s.outputChannels);
    for (long i = 0; i < s.inputBuffers; ++i) s.bufferInfos[i] = {ASIOTrue, i, {nullptr, nullptr}};
    for (long i = 0; i < s.outputBuffers; ++i)
        s.bufferInfos[s.inputBuffers + i] = {ASIOFalse, i, {nullptr, nullptr}};
    const long count = s.inputBuffers + s.outputBuffers;
    ASIOError r = ASIOCreateBuffers(s.bufferInfos, count, s.preferredSize, &s.callbacks);
    if (r != ASE_OK) return r;
    for (long i = 0; i < count; ++i) {
        // The channel number and direction are the question put to ASIOGetChannelInfo; the type it
        // fills in is what the callback later converts and clears by.
        s.channelInfos[i].channel = s.bufferInfos[i].channelNum;
        s.channelInfos[i].isInput = s.bufferInfos[i].isInput;
        r = ASIOGetChannelInfo(&s.channelInfos[i]);
        if (r != ASE_OK) return r;
    }
    // Latencies depend on the buffer size, so they are asked for once the buffers exist.
    r = ASIOGetLatencies(&s.inputLatency, &s.outputLatency);
    if (r == ASE_OK)
        printf("ASIOGetLatencies (input: %d, output: %d);\n", static_cast<int>(s.inputLatency),
               static_cast<int>(s.outputLatency));
    return r;
}

void asioOnBufferSwitch(long index, ASIOBool processNow) {
    AsioHostState& s = asioHostState;
    if (!s.lockMade) return;  // not started
    EnterCriticalSection(&s.asioLock);
    ASIOTime time;
    memset(&time, 0, sizeof(time));
    // The valid flags are set only when the driver delivered a position; otherwise the zeroed
    // flags mark both fields as unset.
    if (ASIOGetSamplePosition(&time.timeInfo.samplePosition, &time.timeInfo.systemTime) == ASE_OK)
        time.timeInfo.flags = kSystemTimeValid | kSamplePositionValid;
    asioOnBufferSwitchTimeInfo(&time, index, processNow);
    LeaveCriticalSection(&s.asioLock);
}

ASIOTime* asioOnBufferSwitchTimeInfo(ASIOTime*, long index, ASIOBool) {
    AsioHostState& s = asioHostState;
    const long n = s.preferredSize;
    // index selects one of the two halves of every buffer, so any other value would read outside
    // record.buffers.
    if ((index != 0 && index != 1) || n <= 0 || n > kAsioMaxSamples) return nullptr;
    const long count = s.inputBuffers + s.outputBuffers;
    for (long i = 0; i < count; ++i) {
        const ASIOBufferInfo& record = s.bufferInfos[i];
        void* half = record.buffers[index];
        const SampleFormat* f = formatOf(s.channelInfos[i].type);
        if (record.isInput) {
            CtavWDeviceMgr* mgr = tavSystem ? tavSystem->waveMgr : nullptr;
            // Skips only this input; the loop goes on, so the outputs are still silenced when
            // there is no device system.
            if (!mgr) continue;
            // Two bytes per queued sample; with n at most kAsioMaxSamples the product is at most
            // 2097152 and fits an int.
            const int bytes = static_cast<int>(2 * n);
            auto* block = static_cast<short*>(memCalloc(static_cast<size_t>(bytes), "buf"));
            if (!block) continue;
            // A channel of a type that cannot be read queues silence, so that the
            // consumer still sees one block per channel.
            if (half) asioConvertTo16(s.channelInfos[i].type, half, n, block);
            // The queue makes its own copy of the bytes, which is why the block can be freed
            // straight away.
            tavWaveQueuePush(mgr, block, bytes, i == 0 ? kWaveTagFirst : kWaveTagLater);
            memFree(block);
        } else if (half && f) {
            memset(half, 0, static_cast<size_t>(f->bytes) * static_cast<size_t>(n));
        }
    }
    // Comes after the loop because it tells the driver that the output halves are finished.
    if (s.postOutput) ASIOOutputReady();
    return nullptr;
}

long asioOnMessage(long selector, long value, void*, double*) {
    switch (selector) {
    // Here value is itself a selector, the one the driver asks about.
    case kAsioSelectorSupported:
        return (value == kAsioEngineVersion || value == kAsioResetRequest ||
                value == kAsioResyncRequest || value == kAsioLatenciesChanged ||
                value == kAsioSupportsTimeInfo || value == kAsioSupportsTimeCode ||
                value == kAsioSupportsInputMonitor)
                   ? 1
                   : 0;
    case kAsioEngineVersion: return 2;
    case kAsioResetRequest:
    case kAsioResyncRequest:
    case kAsioLatenciesChanged:
    case kAsioSupportsTimeInfo: return 1;
    default: return 0;
    }
}

bool asioWaveDriversCreate() {
    // An existing list is kept, so repeated calls do not drop a loaded driver.
    if (!asioDrivers) asioDrivers = new (std::nothrow) AsioDrivers;
    return asioDrivers != nullptr;
}

void asioWaveEnumerate(CtavWDeviceMgr* mgr) {
    if (!mgr || !asioDrivers) return;
    const long count = asioDrivers->asioGetNumDev();
    for (long i = 0; i < count; ++i) {
        // Zeroed so that a lookup which writes nothing leaves an empty name, and with it a device
        // that cannot open.
        char driverName[1024] = {};
        asioDrivers->asioGetDriverName(static_cast<int>(i), driverName, sizeof(driverName));
        CtavWDeviceASIO* d = new (std::nothrow) CtavWDeviceASIO(driverName);
        if (d) mgr->devices[kWaveKindASIO].push_back(d);
    }
}

void asioWaveRelease() {
    AsioHostState& s = asioHostState;
    // The driver is stopped before the lock goes, since its callback may be inside it; only then
    // are the driver and the list released.
    if (s.lockMade) {
        ASIOStop();
        DeleteCriticalSection(&s.asioLock);
        s.lockMade = false;
    }
    if (!asioDrivers) return;
    asioDrivers->removeCurrentDriver();
    delete asioDrivers;
    // Back to null, so that asioWaveDriversCreate can build a new list and a second release ends
    // early.
    asioDrivers = nullptr;
}
