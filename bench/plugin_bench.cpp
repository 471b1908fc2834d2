// CPU time of the Core Audio plug-in's I/O cycle at 192 kHz, as a fraction of one core per
// second of audio: the cycle alone (read input, process and write the mix), and a whole
// second of streaming through the test audio server with the simulated bus and unit.
#include <benchmark/benchmark.h>
#include <time.h>

#include "ca_host_sim.h"
#include "cf_sim.h"
#include "cu_pnp.h"
#include "iousbhost_sim.h"

// Declared by hand because World hands this factory to the test host itself.
extern "C" void* CA_Create(CFAllocatorRef, CFUUIDRef);

namespace {

constexpr UInt32 kRate = 192000;
constexpr UInt32 kFrames = 512;

// Counts the CPU time of all threads in the process, so work done on helper threads is included
// and time spent asleep is not.
double cpuSeconds() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Brings the simulated unit to a running 192 kHz stream. The steps depend on each other: the
// plug-in is loaded, the unit plugged, the device found, the rate set, and only then are the
// streams looked up and I/O started.
struct World {
    World() : ctl(u"bench"), unit(simusb::Speed::High, &ctl) {
        cfsim::useVirtualClock(true);
        unit.recordOut = false;
        // A ramp from 0 to 65535 that starts over: sample 65536 is 0 again. Both channels get the
        // same value.
        unit.signal = [](uint64_t i, int) { return int32_t(i & 0xFFFF); };
        host.load(CA_Create);
        iousbhost::UnitPlug how;
        how.vendorId = kKxVendorId;
        iousbhost::plug(&unit, how);
        // Gives the device up to 50 steps of 100 ms, 5 seconds of simulated time, to appear in the
        // plug-in's list. An id of 0 means not found yet.
        for (int k = 0; k < 50 && device == 0; ++k) {
            cfsim::advanceMs(100);
            auto ids = host.getIDs(kAudioObjectPlugInObject, kAudioPlugInPropertyDeviceList);
            if (!ids.empty()) device = ids[0];
        }
        const Float64 rate = kRate;
        host.set(device, kAudioDevicePropertyNominalSampleRate, 8, &rate);
        // Setting the rate only asks for the change, so it is read back until it matches, for at
        // most 100 rounds.
        for (int k = 0;
             k < 100 && host.getF64(device, kAudioDevicePropertyNominalSampleRate) != rate; ++k) {
            cfsim::drain();
            host.waitConfigChanges();
        }
        inStream =
            host.getIDs(device, kAudioDevicePropertyStreams, kAudioObjectPropertyScopeInput)[0];
        outStream =
            host.getIDs(device, kAudioDevicePropertyStreams, kAudioObjectPropertyScopeOutput)[0];
        host.startIO(device);
        // Ten cycles, 5120 frames or about 27 ms of audio, run before anything is timed.
        host.runCycles(device, 10, kFrames, nullptr, nullptr);
    }
    // The unit is constructed with a pointer to ctl, so ctl has to stay declared before it.
    simusb::SimUsbController ctl;
    simusb::SimUsbUnit unit;
    cahost::TestHost host;
    AudioObjectID device = 0, inStream = 0, outStream = 0;
};

// Built on the first call and shared by both benchmarks. It is never deleted, so the stream keeps
// running between them.
World& world() {
    static World* w = new World;
    return *w;
}

void BM_IoCycle192k(benchmark::State& state) {
    World& w = world();
    AudioServerPlugInDriverRef d = w.host.driver();
    std::vector<float> in(kFrames * 2), out(kFrames * 2, 0.25f);
    AudioServerPlugInIOCycleInfo info = {};
    info.mNominalIOBufferFrameSize = kFrames;
    Float64 t = 100000;
    const double start = cpuSeconds();
    int64_t cycles = 0;
    for (auto _ : state) {
        // Input is read one buffer behind t and output written 2880 frames, or 15 ms, ahead. The
        // first pass uses 99488 and 102880.
        info.mInputTime.mSampleTime = t - kFrames;
        info.mOutputTime.mSampleTime = t + 2880;
        Float64 st;
        UInt64 ht, seed;
        (*d)->GetZeroTimeStamp(d, w.device, 1, &st, &ht, &seed);
        (*d)->DoIOOperation(d, w.device, w.inStream, 1, kAudioServerPlugInIOOperationReadInput,
                            kFrames, &info, in.data(), nullptr);
        (*d)->DoIOOperation(d, w.device, w.outStream, 1, kAudioServerPlugInIOOperationProcessMix,
                            kFrames, &info, out.data(), nullptr);
        (*d)->DoIOOperation(d, w.device, w.outStream, 1, kAudioServerPlugInIOOperationWriteMix,
                            kFrames, &info, out.data(), nullptr);
        benchmark::DoNotOptimize(in.data());
        t += kFrames;
        ++cycles;
    }
    // 375 cycles of 512 frames make exactly one second, so 0.01 in the counter means 10 ms of CPU
    // time for each second of audio.
    const double audioSeconds = double(cycles) * kFrames / kRate;
    state.counters["core_fraction"] = (cpuSeconds() - start) / audioSeconds;
}
BENCHMARK(BM_IoCycle192k);

void BM_StreamOneSecond192k(benchmark::State& state) {
    World& w = world();
    // 192000 / 512 is exactly 375, so no part of the second is lost in the division.
    const int cycles = int(kRate / kFrames);
    double cpu = 0;
    int64_t seconds = 0;
    for (auto _ : state) {
        const double start = cpuSeconds();
        w.host.runCycles(w.device, cycles, kFrames, nullptr, nullptr);
        cpu += cpuSeconds() - start;
        ++seconds;
    }
    // Includes the simulated bus and unit, stepped every microframe.
    state.counters["core_fraction_with_bus"] = cpu / double(seconds);
}
// The count is fixed at three, so the run streams three seconds of audio however long each takes.
BENCHMARK(BM_StreamOneSecond192k)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
