// Test helper for replay and playback: an output port that keeps every message it is
// given, and the incoming parameter queue read back as (category, id, value) entries.
#pragma once

#include "link_send.h"
#include "queues.h"

#include "mem.h"

#include <stdint.h>

#include <tuple>
#include <vector>

namespace alist_testing {

class LogPort : public CtavDeviceI {
public:
    std::vector<std::vector<uint8_t>> sent;
    int openIn() override { return 1; }
    int openOut() override { return 1; }
    int disconnectIn() override { return 1; }
    int closeOut() override { return 1; }
    int copyName(WCHAR* dst) override {
        dst[0] = 0;
        return 1;
    }
    int usable() override { return 1; }
    int setPause() override { return 1; }
    int sendRequestQueue(const SysExEntry*, int) override { return 1; }
    int sendSysEx(const uint8_t* bytes, int length) override {
        sent.emplace_back(bytes, bytes + length);
        return 1;
    }
};

using Applied = std::tuple<int32_t, int32_t, int32_t>;  // category, id, value

// The port as the current output and a fresh incoming queue, for one test.
struct Wiring {
    LogPort port;
    Wiring() {
        currentMidiOut = &port;
        linkSendFailed = 0;
        incomingParamQueue = (midiQ*)memCalloc(sizeof(midiQ), "midiQ");
    }
    ~Wiring() {
        currentMidiOut = nullptr;
        memFree(incomingParamQueue);
        incomingParamQueue = nullptr;
    }
    // Everything applied with queueing on since the last call, oldest first.
    std::vector<Applied> applied() {
        std::vector<Applied> out;
        MidiQEntry e;
        while (midiQPop(incomingParamQueue, &e)) out.emplace_back(e.category, e.paramId, e.value);
        return out;
    }
};

}  // namespace alist_testing
