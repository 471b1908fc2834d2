// CPU time of the ASIO driver's stream thread per second of audio with four units, as a
// fraction of one core: the thread's own clock, read from its buffer-switch callback,
// covers its waits, the position polls into the kernel driver and the switches. The
// simulated bus and units run on the benchmark's thread and are not counted.
#include <benchmark/benchmark.h>

#include <windows.h>

#include <string.h>
#include <time.h>

#include <atomic>
#include <memory>
#include <vector>

#include "asio_ours.h"
#include "asio_test_rig.h"

namespace {

std::atomic<double> gThreadCpu{0};
std::vector<ASIOBufferInfo> gInfos;
long gSize = 0;

void bufferSwitch(long half, ASIOBool) {
    // A host's least work: fill the outputs.
    for (ASIOBufferInfo& i : gInfos)
        if (!i.isInput) memset(i.buffers[half], 0, static_cast<size_t>(gSize) * 4);
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    gThreadCpu = ts.tv_sec + ts.tv_nsec * 1e-9;
}

void BM_AsioStreamThreadFourUnits(benchmark::State& state) {
    auto rig = std::make_unique<AsioRig>();
    for (int i = 0; i < 4; ++i) rig->plug();
    HRESULT hr = S_OK;
    CUnknown* u = AsioOurs::CreateInstance(nullptr, &hr);
    u->NonDelegatingAddRef();
    auto* driver = static_cast<AsioOurs*>(u);
    long in = 0, out = 0, mn, mx, pref, gran;
    driver->getChannels(&in, &out);
    driver->getBufferSize(&mn, &mx, &pref, &gran);
    gInfos.clear();
    for (long i = 0; i < in; ++i) gInfos.push_back({ASIOTrue, i, {nullptr, nullptr}});
    for (long i = 0; i < out; ++i) gInfos.push_back({ASIOFalse, i, {nullptr, nullptr}});
    gSize = state.range(0) ? state.range(0) : pref;
    ASIOCallbacks callbacks{bufferSwitch, nullptr, nullptr, nullptr};
    if (driver->createBuffers(gInfos.data(), static_cast<long>(gInfos.size()), gSize, &callbacks) !=
            ASE_OK ||
        driver->start() != ASE_OK) {
        state.SkipWithError("the driver did not start");
        return;
    }
    rig->advanceMs(100);
    double cpu = 0;
    int64_t seconds = 0;
    for (auto _ : state) {
        const double before = gThreadCpu;
        rig->advanceMs(1000);
        cpu += gThreadCpu - before;
        ++seconds;
    }
    driver->stop();
    driver->disposeBuffers();
    driver->Release();
    rig.reset();
    state.counters["core_percent"] = 100.0 * cpu / static_cast<double>(seconds);
    state.counters["buffer_frames"] = static_cast<double>(gSize);
}
BENCHMARK(BM_AsioStreamThreadFourUnits)
    ->Arg(0)
    ->Arg(2176)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
