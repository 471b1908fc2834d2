// The scope trace and its grid drawn over a whole 1011 x 837 window, frame after frame, as
// the wave viewer's window draws them (through OpenGL, on Mesa's renderer here), with the
// trace made anew from a full ring of two sines each frame.
#include "wave_graph.h"
#include "wave_screen.h"

#include "mem.h"
#include "os_system.h"
#include "os_window.h"
#include "wem_widget.h"

#include <win32_sim.h>

#include <benchmark/benchmark.h>

#include <math.h>
#include <string.h>

#include <vector>

namespace {

void traceAndGrid(benchmark::State& state) {
    memLockCreate();
    win32SimResetDesktop();
    CosSystemWin32 system;
    system.init();
    appSystem = &system;
    CosWinWin32* window =
        system.createWindow(TEXT("bench"), 0, 0, kDesignWidth, kDesignHeight, 0, 0, kDesignWidth,
                            kDesignHeight, 0, kContextOpenGL, 0, 0, 0, 0);
    window->makeCurrent();

    WaveRing ring = {};
    ring.rate = 44100;
    ring.size = ring.rate * kWaveRingBytesPerHz;
    std::vector<uint8_t> buffer(ring.size);
    ring.buffer = buffer.data();
    for (int i = 0; i < ring.size / kWaveFrameBytes; ++i) {
        const int16_t s[2] = {(int16_t)(20000 * sin(2 * M_PI * 440 * i / 44100.0)),
                              (int16_t)(9000 * sin(2 * M_PI * 660 * i / 44100.0))};
        memcpy(ring.buffer + i * kWaveFrameBytes, s, 4);
    }
    ring.write = ring.buffer + ring.size / 2;
    ring.left = ring.size / 2;

    CwemFrGraph graph;
    graph.ring = &ring;
    graph.reset();
    graph.setTiming(1);
    graph.timeBase = (int)state.range(0);
    graph.left = 0;
    graph.top = 0;
    graph.width = kDesignWidth;
    graph.height = kDesignHeight;
    for (auto _ : state) {
        wemSetViewport(kDesignHeight, 1, 0, 0, kDesignWidth, kDesignHeight);
        graph.flags |= kFrameRedraw;
        graph.update();
        graph.drawChildren();
        window->swapBuffers();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    system.destroyWindow(window);
    system.term();
    appSystem = nullptr;
}
// 1 ms a division (one point a frame), 10 ms and 100 ms (the lowest and highest a column).
BENCHMARK(traceAndGrid)->Arg(3)->Arg(6)->Arg(9)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
