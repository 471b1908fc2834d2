// The parameter drain of a burst of knob changes: every change recorded and sent as data
// sets batched into long messages. Reports the changes drained per second beside what the
// MIDI wire itself carries (31250 baud, 10 bits a byte).
#include <app_dispatch.h>
#include <link_send.h>
#include <patch_file.h>
#include <queues.h>
#include <link_testing.h>

#include <benchmark/benchmark.h>

#include <stdlib.h>

namespace {

const double kWireBytesPerSecond = 31250.0 / 10.0;

// A port that takes long messages without a device or a pause, and counts them.
class CountingPort : public NullPort {
public:
    int sendSysEx(const uint8_t*, int length) override {
        bytes += length;
        ++messages;
        return 1;
    }
    int64_t bytes = 0;
    int64_t messages = 0;
};

void BM_DrainKnobBurst(benchmark::State& state) {
    const int burst = static_cast<int>(state.range(0));
    CountingPort port;
    currentMidiOut = &port;
    outgoingParamQueue = static_cast<midiQ*>(calloc(1, sizeof(midiQ)));
    int64_t changes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A knob turned through its range: tone 1 cutoff, each change to be sent.
        for (int i = 0; i < burst; ++i)
            midiQPush(outgoingParamQueue, 107, 272, i % 128, (i + 127) % 128, 1, 1 + i);
        state.ResumeTiming();
        synthDrainParams();
        changes += burst;
    }
    const double bytesPerChange = changes ? static_cast<double>(port.bytes) / changes : 0;
    state.counters["changes_per_s"] =
        benchmark::Counter(static_cast<double>(changes), benchmark::Counter::kIsRate);
    state.counters["wire_changes_per_s"] =
        bytesPerChange ? kWireBytesPerSecond / bytesPerChange : 0;
    state.counters["messages_per_burst"] =
        state.iterations() ? static_cast<double>(port.messages) / state.iterations() : 0;
    state.SetBytesProcessed(port.bytes);
    free(outgoingParamQueue);
    outgoingParamQueue = nullptr;
    currentMidiOut = nullptr;
    patchModified = 0;
}
BENCHMARK(BM_DrainKnobBurst)->Arg(16)->Arg(256)->Arg(4000);

}  // namespace
