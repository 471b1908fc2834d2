// Test helper for replay and playback: the link's port that keeps every message it is given
// as the current output, and the incoming parameter queue read back as (category, id, value)
// entries.
#pragma once

#include "link_send.h"
#include "link_testing.h"
#include "queues.h"

#include "mem.h"

#include <stdint.h>

#include <tuple>
#include <vector>

namespace alist_testing {

using ::LogPort;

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
