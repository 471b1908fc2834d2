// ASIO input on the driver's thread: what one buffer switch costs with every input channel
// converted and queued, by sample type, and the consumer's pop of the blocks.
#include "tav_system.h"
#include "tav_wave.h"
#include "tav_wave_asio.h"

#include <benchmark/benchmark.h>

#include <vector>

static void BM_AsioSwitch(benchmark::State& state) {
    const long inputs = state.range(0);
    const long n = state.range(1);
    const ASIOSampleType type = static_cast<ASIOSampleType>(state.range(2));
    tavSystemCreate();
    std::vector<std::vector<unsigned char>> halves(static_cast<size_t>(inputs),
                                                   std::vector<unsigned char>(8 * n, 0x11));
    asioHostStateClear();
    AsioHostState& s = asioHostState;
    s.preferredSize = n;
    s.inputBuffers = inputs;
    for (long i = 0; i < inputs; ++i) {
        s.bufferInfos[i] = {ASIOTrue, i, {halves[i].data(), halves[i].data()}};
        s.channelInfos[i].type = type;
    }
    for (auto _ : state) {
        asioOnBufferSwitchTimeInfo(nullptr, 0, ASIOFalse);
        while (tavWaveQueuePop(tavSystem->waveMgr)) {}
    }
    state.SetItemsProcessed(state.iterations() * inputs * n);
    asioHostStateClear();
    delete tavSystem;
}
BENCHMARK(BM_AsioSwitch)
    ->Args({2, 512, ASIOSTInt32LSB})
    ->Args({32, 512, ASIOSTInt32LSB})
    ->Args({32, 512, ASIOSTInt24LSB})
    ->Args({32, 512, ASIOSTFloat32LSB});
