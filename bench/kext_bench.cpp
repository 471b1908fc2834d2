// CPU time per second of audio through the kernel extension's engine at 192 kHz, both
// directions: the extension's own part (completions, its timer, the clip and convert calls with
// the run steps they make, metered by the kernel stand-in) apart from the simulated bus and unit.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#endif

#include "ck_convert.h"
#include "kext_test_rig.h"

namespace {

void BM_EngineOneSecond(benchmark::State& state) {
    const uint32_t rate = static_cast<uint32_t>(state.range(0));
    iokitSimSerialWorkers(true);
    KxRig rig;
    rig.layout.rate = rate;
    rig.unit.inRate = rate;
    rig.unit.recordOut = false;
    rig.unit.signal = [](uint64_t i, int ch) {
        return static_cast<int32_t>(i * 2 + ch) & 0x7FFFFF;
    };
    if (!rig.plug()) {
        state.SkipWithError("no device");
        return;
    }
    auto* e = rig.engine();
    iokitSimSetOutputSource(e, [](uint64_t f, int) { return static_cast<float>(f % 97) / 97.0f; });
    iokitSimStartEngine(e);
    iokitSimRun(200000000);
    std::vector<double> seconds;
#ifdef CALLGRIND_ZERO_STATS
    CALLGRIND_ZERO_STATS;  // kext_callgrind.sh counts the timed seconds only
#endif
    for (auto _ : state) {
        const uint64_t before = iokitSimDriverCpuNs();
        iokitSimRun(1000000000);
        iokitSimTakeInput(e);
        seconds.push_back(static_cast<double>(iokitSimDriverCpuNs() - before) / 1e9);
    }
#ifdef CALLGRIND_DUMP_STATS_AT
    CALLGRIND_DUMP_STATS_AT("engine seconds");
#endif
    iokitSimStopEngine(e);
    iokitSimSerialWorkers(false);
    // Fraction of one core per second of audio; the target is below 0.001. The meter reads
    // elapsed time, which the scheduler only lengthens: the least second is the driver's own.
    std::sort(seconds.begin(), seconds.end());
    state.counters["driver_core_fraction"] = seconds.front();
    state.counters["driver_core_fraction_median"] = seconds[seconds.size() / 2];
}
BENCHMARK(BM_EngineOneSecond)
    ->Arg(192000)
    ->Arg(48000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);

}  // namespace

namespace {
// The per-sample work of one second at 192 kHz stereo, both ways: clipping the mix into the
// unit's 32-bit containers and converting its input back.
void BM_ClipConvertOneSecond(benchmark::State& state) {
    constexpr UInt32 rate = 192000, block = 192;
    std::vector<float> mix(block * 2), back(block * 2);
    std::vector<SInt32> samples(block * 2);
    for (size_t i = 0; i < mix.size(); ++i) mix[i] = static_cast<float>(i % 97) / 97.0f - 0.5f;
    const IOAudioStreamFormat f = {2,
                                   kIOAudioStreamSampleFormatLinearPCM,
                                   kIOAudioStreamNumericRepresentationSignedInt,
                                   24,
                                   32,
                                   1,
                                   1,
                                   1,
                                   0};
    for (auto _ : state) {
        for (UInt32 done = 0; done < rate; done += block) {
            ClipOut(mix.data(), samples.data(), 0, block, &f, 65535);
            ConvertIn(samples.data(), back.data(), 0, block, &f);
        }
        benchmark::DoNotOptimize(back.data());
    }
    state.counters["core_fraction"] = benchmark::Counter(
        1.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ClipConvertOneSecond);
}  // namespace
