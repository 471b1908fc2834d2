// A push moves every queued element; this shows what a nearly full queue costs.
#include "queues.h"

#include <benchmark/benchmark.h>

#include <memory>

static void BM_WemQuePushPop(benchmark::State& state) {
    auto q = std::make_unique<WemQue>();
    for (int i = 0; i < state.range(0); ++i) wemQuePush(q.get(), 1, i, i);
    WemQueCmd cmd;
    for (auto _ : state) {
        wemQuePush(q.get(), 2, 0, 0);
        wemQuePop(q.get(), &cmd);
        benchmark::DoNotOptimize(cmd);
    }
}
BENCHMARK(BM_WemQuePushPop)->Arg(0)->Arg(64)->Arg(4000);
