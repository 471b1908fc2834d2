// Building and queueing a whole patch, and parsing received dumps.
#include <link_send.h>
#include <sysex.h>
#include <tav_packet.h>
#include <tav_system.h>
#include <link_testing.h>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// A port that takes long messages without a device or a pause.
class CountingPort : public NullPort {
public:
    int sendSysEx(const uint8_t*, int length) override {
        bytes += length;
        return 1;
    }
    int64_t bytes = 0;
};

void BM_SendPatchImage(benchmark::State& state) {
    CountingPort port;
    currentMidiOut = &port;
    for (int i = 0; i < kParamCells; ++i) paramImageCurrent.cells[i] = i % 3;
    for (auto _ : state) sendPatchImage(&paramImageCurrent, 1);
    state.SetBytesProcessed(port.bytes);
    currentMidiOut = nullptr;
}
BENCHMARK(BM_SendPatchImage);

std::vector<std::vector<uint8_t>> dumpMessages() {
    std::vector<std::vector<uint8_t>> out;
    for (int e = 0; e < 26; ++e) {
        const uint8_t* rq = RequestTable[e].bytes;
        const int size = (rq[13] << 7) | rq[14];
        std::vector<uint8_t> data(size);
        for (int i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(i % 15);
        std::vector<uint8_t> m(13 + size);
        sysexBuildDataSet(m.data(), rq + 7, data.data(), size);
        out.push_back(m);
    }
    return out;
}

// Parsing alone: a whole dump into packet lists.
void BM_ParseDump(benchmark::State& state) {
    const auto messages = dumpMessages();
    int64_t bytes = 0;
    for (auto _ : state) {
        for (const auto& m : messages) {
            PacketList list;
            packetToParameter(static_cast<int>(m.size()), m.data(), &list);
            packetListFree(&list);
            bytes += static_cast<int64_t>(m.size());
        }
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ParseDump);

// What the input callback does: parse and append to the packet vector under its lock;
// the packets are then dropped in one go.
void BM_ReceiveDump(benchmark::State& state) {
    tavSystemCreate();
    CtavDeviceMgr* mgr = tavSystem->deviceMgr;
    const auto messages = dumpMessages();
    int64_t bytes = 0;
    for (auto _ : state) {
        for (const auto& m : messages) {
            receiveMessage(tavSystem, m.data(), static_cast<int>(m.size()));
            bytes += static_cast<int64_t>(m.size());
        }
        for (CtavPacket* p : mgr->packets) delete p;
        mgr->packets.clear();
    }
    state.SetBytesProcessed(bytes);
    delete tavSystem;
}
BENCHMARK(BM_ReceiveDump);

}  // namespace
