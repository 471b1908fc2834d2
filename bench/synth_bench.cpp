// The synthesizer screen at 1011 x 837 on the built pack: a full redraw of every frame
// presented through the renderer, and one knob turn from the pointer to the value queued
// for sending.
#include "app_main.h"
#include "synth_screen.h"
#include "user_settings.h"

#include "app_state.h"
#include "dl_context.h"
#include "mem.h"
#include "os_system.h"
#include "os_window.h"
#include "queues.h"
#include "ruk_file.h"
#include "wem_widget.h"

#include <win32_sim.h>

#include <benchmark/benchmark.h>

#include <string.h>

#include <string>

namespace {

// Starts the application's services and one synthesizer screen, and takes them down again, so each
// benchmark begins from a fresh session.
struct Session {
    CosSystemWin32 system;
    CosWinWin32* window = nullptr;
    CwemUISynth* screen = nullptr;

    Session() {
        win32SimResetDesktop();
        win32SimUseVirtualClock(true, 1000);
        // The lock and the queues come first, before the system, the resources and the screen are
        // set up.
        memLockCreate();
        appCreateQueues();
        system.init();
        appSystem = &system;
        std::u16string folder = u"Z:";
        // Turns the build folder into a path on drive Z with backslashes and a closing one: /a/b
        // becomes Z:\a\b\. Each char is widened singly, which holds for ASCII paths. The result
        // has to be in baseFolder before appLoadResources(), which takes no path.
        for (const char* c = KZ_BIN_DIR; *c; ++c) folder += *c == '/' ? u'\\' : (char16_t)*c;
        folder += u'\\';
        wcscpy(baseFolder, folder.c_str());
        appLoadResources();
        // Settings left by an earlier session would otherwise carry over into this one.
        memset(&userSettings, 0, sizeof userSettings);
        window =
            system.createWindow(TEXT("synth"), 0, 0, kDesignWidth, kDesignHeight, 50, 50,
                                kDesignWidth, kDesignHeight, 0, kContextDisplayList, 0, 0, 0, 0);
        window->makeCurrent();
        screen = static_cast<CwemUISynth*>(synthScreenNew());
        screen->open();
        Sleep(5000);  // past the balloon's quiet time after the start
        screen->onEvent(0, 0, 0);
    }
    ~Session() {
        // The screen goes first, while its window, system and queues still exist; the desktop and
        // clock are reset last.
        delete screen;
        osGDIEnd();
        system.destroyWindow(window);
        system.term();
        appSystem = nullptr;
        appReleaseQueues();
        win32SimResetDesktop();
        win32SimUseVirtualClock(false);
    }
    void ev(int id, int arg) { screen->onEvent(id, arg, 0); }
};

void FullScreen(benchmark::State& state) {
    Session s;
    for (auto _ : state) {
        // Both the flag and the resize event are given again for each frame, so no pass gets by
        // with a partial redraw.
        s.screen->fullRedraw = 1;
        s.ev(kEvResized, 1);
        s.screen->draw();
        s.window->swapBuffers();
    }
    state.counters["frames/s"] =
        benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}
// Without UseRealTime the rate is taken over CPU time, not wall time.
BENCHMARK(FullScreen)->Unit(benchmark::kMillisecond);

void KnobTurn(benchmark::State& state) {
    Session s;
    // The knob is found by its parameter number, so the benchmark does not depend on the order of
    // the panel's widgets.
    CwemUIObjBase* knob = s.screen->panel(0, kPanelAmp)->findObjByParam(283);
    const WemPoint c = wemSpriteAbsPos(knob->sprite);
    int queued = 0;
    int turn = 0;
    for (auto _ : state) {
        // Each turn presses 20 above the knob's position and then drags to its right on even turns
        // and to its left on odd ones, so successive turns go opposite ways.
        const int side = (turn++ & 1) ? -20 : 20;
        s.ev(kEvPointerX, (int)c.x);
        s.ev(kEvPointerY, (int)c.y - 20);
        s.ev(kEvLeftButton, kArgPress);
        s.ev(kEvPointerX, (int)c.x + side);
        s.ev(kEvPointerY, (int)c.y);
        s.ev(kEvLeftButton, kArgRelease);
        MidiQEntry e;
        while (midiQPop(outgoingParamQueue, &e)) ++queued;
    }
    // The queue is emptied after every turn, so this is the average number of entries one turn
    // produces.
    state.counters["queued/turn"] = (double)queued / (double)state.iterations();
}
BENCHMARK(KnobTurn)->Unit(benchmark::kMicrosecond);

}  // namespace
