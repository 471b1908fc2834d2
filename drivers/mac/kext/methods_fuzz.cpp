// The user client's method table under arbitrary selectors, scalars and structure sizes, on a
// connection of its own per input.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "kext_test_rig.h"

// Turns each input into up to eight user-client calls on a fresh connection, while the plugged rig
// and the 8192-byte user region are built once and kept for later inputs. Selectors run from 0 to
// 13, so 11 to 13 fall past the client's eleven-entry table. An odd kind byte turns a 16-bit value
// into an address from 400 bytes before the region to 407 past its end. Bytes beyond the input
// read as zero, so a call cut short still runs. Simulated time passes after the close so that
// pending work can finish.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static KxRig* rig = [] {
        auto* r = new KxRig;
        r->unit.midiEcho = true;
        r->plug();
        return r;
    }();
    static std::vector<uint8_t> user(8192);
    static bool region = [] {
        iokitSimTaskAddRegion(rig->task, user.data(), user.size());
        return true;
    }();
    (void)region;
    IokitSimConnection* c = nullptr;
    if (iokitSimServiceOpen(rig->device(), rig->task, 0, &c) != kIOReturnSuccess) return 0;
    size_t at = 0;
    auto byte = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    for (int call = 0; call < 8 && at < size; ++call) {
        const uint32_t selector = byte() % 14;
        const uint32_t scalars = byte() % 5;
        uint64_t s[4] = {};
        for (uint32_t i = 0; i < scalars; ++i) {
            const uint8_t kind = byte();
            uint64_t v = 0;
            for (int k = 0; k < 2; ++k) v = (v << 8) | byte();
            // Addresses inside and around the task's region, or plain numbers.
            if (kind & 1) v = reinterpret_cast<uintptr_t>(user.data()) + (v % 9000) - 400;
            s[i] = v;
        }
        const size_t inSize = byte() % 48, outSize = byte() % 48;
        uint8_t in[48] = {}, out[48] = {};
        for (size_t i = 0; i < inSize; ++i) in[i] = byte();
        size_t outLen = outSize;
        iokitSimCallMethod(
            c, selector, s, scalars, inSize ? in : nullptr, inSize, outSize ? out : nullptr,
            &outLen,
            (byte() & 1) ? IokitSimAsync([](IOReturn, const io_user_reference_t*, uint32_t) {})
                         : IokitSimAsync());
        if (byte() & 1) iokitSimRun(2000000);
    }
    iokitSimServiceClose(c);
    iokitSimRun(1000000);
    return 0;
}
