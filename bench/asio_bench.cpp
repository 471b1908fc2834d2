// CPU time of the ASIO driver's stream thread per second of audio, as a
// fraction of one core: the thread's own clock, read from its buffer-switch callback,
// covers its waits, the position polls into the kernel driver and the switches. The
// simulated bus and units run on the benchmark's thread and are not counted.
#include <benchmark/benchmark.h>

#include <windows.h>

#include <string.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

#include <win32_registry_store.h>

#include "asio_ours.h"
#include "asio_test_rig.h"

namespace {

std::atomic<double> gThreadCpu{0};
std::atomic<int64_t> gSwitches{0};
std::vector<ASIOBufferInfo> gInfos;
long gSize = 0;

void bufferSwitch(long half, ASIOBool) {
    // A host's least work: fill the outputs.
    for (ASIOBufferInfo& i : gInfos)
        if (!i.isInput) memset(i.buffers[half], 0, static_cast<size_t>(gSize) * 4);
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    gThreadCpu = ts.tv_sec + ts.tv_nsec * 1e-9;
    ++gSwitches;
}

void BM_AsioStreamThread(benchmark::State& state) {
    auto rig = std::make_unique<AsioRig>();
    const uint32_t rate = static_cast<uint32_t>(state.range(1));
    if (state.range(3)) {
        // The smallest buffers the settings give: level 0 with the smaller packets.
        const std::u16string common =
            u"HKEY_LOCAL_"
            u"MACHINE\\SYSTEM\\CurrentControlSet\\Services\\Kxwm1127\\Parameters\\Common";
        win32reg::createKey(common);
        win32reg::setValue(common, u"BufSize2", {REG_DWORD, {0, 0, 0, 0}});
        win32reg::setValue(common, u"AsioSmaller", {REG_DWORD, {1, 0, 0, 0}});
    }
    for (int i = 0; i < state.range(2); ++i) rig->plug(false, rate);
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
    // 0: the preferred size; 1: the smallest.
    gSize = state.range(0) == 0 ? pref : state.range(0) == 1 ? mn : state.range(0);
    ASIOCallbacks callbacks{bufferSwitch, nullptr, nullptr, nullptr};
    if (driver->createBuffers(gInfos.data(), static_cast<long>(gInfos.size()), gSize, &callbacks) !=
            ASE_OK ||
        driver->start() != ASE_OK) {
        state.SkipWithError("the driver did not start");
        return;
    }
    rig->advanceMs(100);
    double cpu = 0;
    int64_t seconds = 0, switches = 0;
    for (auto _ : state) {
        const double before = gThreadCpu;
        const int64_t counted = gSwitches;
        rig->advanceMs(1000);
        cpu += gThreadCpu - before;
        switches += gSwitches - counted;
        ++seconds;
    }
    driver->stop();
    driver->disposeBuffers();
    driver->Release();
    rig.reset();
    state.counters["core_percent"] = 100.0 * cpu / static_cast<double>(seconds);
    state.counters["buffer_frames"] = static_cast<double>(gSize);
    state.counters["us_per_switch"] = switches ? 1e6 * cpu / static_cast<double>(switches) : 0.0;
}
BENCHMARK(BM_AsioStreamThread)
    ->ArgNames({"frames", "rate", "units", "smallest"})
    ->Args({0, 44100, 4, 0})
    ->Args({2176, 44100, 4, 0})
    ->Args({1, 192000, 4, 1})
    ->Args({1, 192000, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The floor under the figures above: one thread woken by an event and straight back to its
// wait, the only work a buffer switch cannot do without, on the same thread clock.
struct Waker {
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    std::atomic<bool> quit{false};
    double cpu = 0;
    int64_t wakes = 0;
};
DWORD WINAPI wakeLoop(LPVOID p) {
    auto* w = static_cast<Waker*>(p);
    timespec a, b;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &a);
    while (WaitForSingleObject(w->event, INFINITE) == WAIT_OBJECT_0 && !w->quit) ++w->wakes;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &b);
    w->cpu = (b.tv_sec - a.tv_sec) + (b.tv_nsec - a.tv_nsec) * 1e-9;
    SetEvent(w->done);
    return 0;
}

void BM_BareEventWake(benchmark::State& state) {
    Waker w;
    HANDLE thread = CreateThread(nullptr, 0, wakeLoop, &w, 0, nullptr);
    const auto gap = std::chrono::microseconds(state.range(0));
    for (auto _ : state) {
        SetEvent(w.event);
        const auto until = std::chrono::steady_clock::now() + gap;
        while (std::chrono::steady_clock::now() < until) {}
    }
    w.quit = true;
    SetEvent(w.event);
    WaitForSingleObject(w.done, INFINITE);
    CloseHandle(thread);
    CloseHandle(w.event);
    CloseHandle(w.done);
    state.counters["us_per_wake"] = w.wakes ? 1e6 * w.cpu / static_cast<double>(w.wakes) : 0.0;
}
BENCHMARK(BM_BareEventWake)->Arg(100)->Arg(2400)->Iterations(2000);

}  // namespace
