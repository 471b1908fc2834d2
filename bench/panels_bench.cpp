// The twelve tone panels of the synthesizer screen drawn from the pack at 1011 x 837
// through the display list and the GDI renderer, and one knob turn from the pointer
// events to the parameter change queued for sending.
#include "app_state.h"
#include "bench_window.h"
#include "link_manager.h"
#include "os_system.h"
#include "os_window.h"
#include "param_model.h"
#include "queues.h"
#include "synth_fr_tone.h"
#include "test_screen.h"
#include "wem_screen.h"

#include <win32_sim.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Holds its own texture, sprite and object managers, which take effect only while a
// WemCurrentScope names them. Code that reaches build(), draw() or the widgets must run inside
// such a scope.
struct Rig : BenchWindow {
    Rig() : BenchWindow(KZ_BIN_DIR) {
        outgoingParamQueue = new midiQ();
        texMng.create(512);
        spriteMng.create(2048);
        objMng.screen = &screen;
        WemCurrentScope scope(&texMng, &spriteMng, &objMng);
        // A failed load returns with ok still 0 and panels empty, so callers test ok before they
        // index panels.
        if (!wemTexLoadPack(kPackLastPicture)) return;
        screen.input.image = &paramImageCurrent;
        screen.input.width = kDesignWidth;
        screen.input.height = kDesignHeight;
        // Each row lies 241 below the one before: y is 228, 469 and 710 for t = 0, 1 and 2.
        for (int t = 0; t < 3; ++t) {
            CwemSprite* row = wemSpriteNew(-1);
            wemSpriteSetPos(row, 509.5f, 113 + 115 + 241.0f * t);
            // Kinds run on without a gap, 16 to 19 in the first row and 24 to 27 in the last. The
            // order of the four calls also fixes the index: panels[2] is the first row's filter,
            // which knobChange() relies on.
            add(new CwemFrLFO(), 16 + 4 * t, row);
            add(new CwemFrOSC(), 17 + 4 * t, row);
            add(new CwemFrFilter(), 18 + 4 * t, row);
            add(new CwemFrAmp(), 19 + 4 * t, row);
        }
        ok = 1;
    }
    ~Rig() {
        {
            // The objects and panels go while the managers are current and still alive; the member
            // managers are destroyed only after this body ends.
            WemCurrentScope scope(&texMng, &spriteMng, &objMng);
            wemObjClear();
            panels.clear();
        }
        delete outgoingParamQueue;
        outgoingParamQueue = nullptr;
    }
    // Takes ownership of f. The kind and the input pointer are set before build(), and the sprite
    // is tested afterwards because a panel may have none to hang under the row.
    void add(CwemFrToneSection* f, int kind, CwemSprite* row) {
        panels.emplace_back(f);
        f->kind = kind;
        f->screenInput = &screen.input;
        f->build();
        if (f->sprite) f->sprite->parent = row;
        f->setMode(0);
        f->update();
        f->place(screen.input);
    }
    void draw() {
        WemCurrentScope scope(&texMng, &spriteMng, &objMng);
        screen.setViewport();
        wemSetDrawState();
        for (auto& f : panels) {
            // Set again on every pass, so each frame asks for a redraw whatever the last draw()
            // did with the flag.
            f->flags |= kFrameRedraw;
            f->draw();
        }
        window->swapBuffers();
    }
    // One event as the screen routes it: the captured widget first, else the panel.
    void event(CwemFrame* f, int id, int arg) {
        const InputState in = screen.foldEvent(id, arg, 0);
        if (objMng.count) {
            wemObjDispatch(in);
            // After a dispatch the event goes on to the panel only if it is a left press and no
            // object is left. A release that ends the capture therefore stops here.
            if (objMng.count || !wemIsPress(in, kEvLeftButton)) return;
        }
        f->offerInput(in);
    }
    CwemTexMng texMng;
    CwemSpriteMng spriteMng;
    CwemObjectMng objMng;
    CwemUI screen;
    std::vector<std::unique_ptr<CwemFrToneSection>> panels;
    int ok = 0;
};

void tonePanels(benchmark::State& state) {
    Rig rig;
    if (!rig.ok) {
        state.SkipWithError("the pack's pictures cannot be loaded");
        return;
    }
    for (auto _ : state) rig.draw();
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(tonePanels)->Unit(benchmark::kMillisecond)->UseRealTime();

// Press on tone 1's CUTOFF, turn it a quarter (left to top, or back), let go, and take
// the queued change.
void knobChange(benchmark::State& state) {
    Rig rig;
    if (!rig.ok) {
        state.SkipWithError("the pack's pictures cannot be loaded");
        return;
    }
    // event() opens no scope of its own, unlike draw(), so the managers stay current for the whole
    // loop.
    WemCurrentScope scope(&rig.texMng, &rig.spriteMng, &rig.objMng);
    CwemFrToneSection* filter = rig.panels[2].get();
    const WemPoint c = wemSpriteAbsPos(filter->widgets[0]->sprite);
    int queued = 0, k = 0;
    MidiQEntry e;
    for (auto _ : state) {
        // Even passes go from 15 left of the knob's position to 15 above it, and odd passes go
        // back, so the turns cancel in pairs instead of adding up one way.
        const WemPoint from = (k & 1) ? WemPoint{c.x, c.y - 15} : WemPoint{c.x - 15, c.y};
        const WemPoint to = (k & 1) ? WemPoint{c.x - 15, c.y} : WemPoint{c.x, c.y - 15};
        ++k;
        // The position goes in before the button, so the press is folded with the pointer already
        // at the start point.
        rig.event(filter, kEvPointerX, (int)from.x);
        rig.event(filter, kEvPointerY, (int)from.y);
        rig.event(filter, kEvLeftButton, kArgPress);
        rig.event(filter, kEvPointerX, (int)to.x);
        rig.event(filter, kEvPointerY, (int)to.y);
        rig.event(filter, kEvLeftButton, kArgRelease);
        while (midiQPop(outgoingParamQueue, &e)) ++queued;
    }
    state.counters["queued"] = (double)queued / (double)state.iterations();
}
BENCHMARK(knobChange)->Unit(benchmark::kMicrosecond);

}  // namespace
