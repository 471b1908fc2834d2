/*
 * Builds the scope trace and its control panel, feeds them input events and captured audio blocks,
 * and draws them. onEvent updates the shared input record, drains audio into the ring, lets
 * widgets and trace react, and decides through drawPending whether draw has work, so it runs
 * before draw. A released widget changes the run state or sends a command; a redrawn one carries
 * the panel's settings over to the graph. The built flag keeps onEvent and draw idle until open
 * has succeeded.
 */
#include "wave_screen.h"

#include "wave_services.h"

#include "param_model.h"
#include "wem_widget.h"

CwemUIWave::~CwemUIWave() { CwemUIWave::close(); }

int CwemUIWave::open() {
    if (built) return 1;
    const int pools = wemPoolsOpen({texMng, spriteMng, objMng}, this, kWavePoolSize, kWavePoolSize);
    WemCurrentScope scope(texMng, spriteMng, objMng);
    if (!pools || !wemTexLoadPack(kPicWaveLast)) return 0;
    input.image = &paramImageCurrent;
    input.width = width;
    input.height = height;
    graph = new CwemFrGraph();
    graph->kind = 1;
    graph->screenInput = &input;
    graph->ring = &ring;
    graph->build();
    panel = new CwemFrWave();
    panel->kind = 0;
    panel->screenInput = &input;
    panel->build();
    // Both parts must be built by now: the graph takes its first settings from the panel's
    // controls.
    panel->applyTo(graph);
    firstInput = 1;
    redrawAll = 1;
    built = 1;
    return 1;
}

void CwemUIWave::close() {
    waveRingFree(this);
    if (texMng) {
        // The widgets are deleted while their own pools are current, and the pools are released
        // only after both parts are gone.
        WemCurrentScope scope(texMng, spriteMng, objMng);
        wemObjClear();
        delete panel;
        delete graph;
    } else {
        delete panel;
        delete graph;
    }
    panel = nullptr;
    graph = nullptr;
    wemPoolsRelease({texMng, spriteMng, objMng});
    built = 0;
}

void CwemUIWave::onEvent(int id, int arg, int ch) {
    if (!built) return;
    WemCurrentScope scope(texMng, spriteMng, objMng);
    input.width = width;
    input.height = height;
    drawPending = 0;
    switch (id) {
    case kEvLeftButton:
        if (arg == kArgPress || arg == kArgDoubleClick) {
            layout = 1;
            // The press position belongs to the first press: a double click that arrives with the
            // button still held does not move it.
            if (!input.buttonHeld) {
                input.pressX = input.x;
                input.pressY = input.y;
            }
        }
        input.buttonHeld = arg != kArgRelease;
        break;
    // The pointer arrives as a 16-bit word: left of or above the window is negative.
    case kEvPointerX: input.x = (float)(int16_t)(uint16_t)arg; break;
    case kEvPointerY: input.y = (float)(int16_t)(uint16_t)arg; break;
    case kEvShown:
        redrawAll = 1;
        drawRequest = 1;
        break;
    case kEvResized:
        redrawAll = 1;
        drawRequest = 1;
        if (panel) panel->applyTo(graph);
        break;
    case kEvControl1:
    case kEvControl2: input.controlHeld = arg != 0; break;
    case kEvShift1:
    case kEvShift2:
        input.shiftHeld = arg != 0;
        redrawAll = 1;
        break;
    default: break;
    }
    const uint64_t now = waveNow();
    // Both parts are redrawn once 100 ms have passed. A clock that reads earlier than the last
    // refresh also counts as due, so refreshing cannot stall.
    if (now - lastRefreshMs >= kWaveRefreshMs || now < lastRefreshMs) {
        if (panel) panel->flags |= kFrameRedraw;
        if (graph) graph->flags |= kFrameRedraw;
        drawRequest = 1;
        lastRefreshMs = now;
    }
    if (ring.rate && capture) waveRingClearAhead(this, waveRingClearIndex(ring, now));
    // Runs with capture off as well, so blocks leave the queue even when they are not copied into
    // the ring.
    waveDrainInput(this);

    InputState in;
    in.id = id & 0xFFFF;
    in.arg = arg & 0xFFFF;
    in.ch = ch & 0xFF;
    in.rec = input;
    if (wemObjDispatch(in) == 1) drawRequest = 1;
    if (layout) {
        if (panel && panel->offerInput(in) == 1) drawRequest = 1;
        layout = 0;
    }
    if (graph) graph->update();
    if (firstInput) {
        if (panel) panel->place(input);
        if (graph) graph->place(input);
        firstInput = 0;
    }
    if (redrawAll) {
        if (panel) panel->flags |= kFrameRedraw;
        if (graph) graph->flags |= kFrameRedraw;
    }
    // A button or key event leaves drawRequest set for a later turn. The window loop ends on id 0,
    // which takes the request.
    if (drawRequest && (id == 0 || id == kEvPointerX || id == kEvPointerY)) {
        drawPending = 1;
        drawRequest = 0;
    }
}

void CwemUIWave::draw() {
    // drawPending stays 1 after drawing because the window loop reads it to decide whether to swap
    // buffers; the next onEvent resets it.
    if (drawPending != 1 || !built) return;
    WemCurrentScope scope(texMng, spriteMng, objMng);
    wemSetDrawState();
    if (redrawAll) {
        setViewport();
        redrawAll = 0;
    }
    if (panel) panel->showState(run, graph);
    if (graph) graph->draw();
    if (panel) panel->draw();
}

namespace {

int numberOf(const CwemFrWave* panel, const CwemUIObjBase* w) {
    if (!panel || !w) return -1;
    for (int n = 0; n < kWaveWidgetNumbers; ++n)
        if (panel->byNumber[n] == w) return n;
    return -1;
}

}  // namespace

void CwemUIWave::onWidgetReleased(CwemUIObjBase* w) {
    if (!w || !(w->flags & kWidgetReleased)) return;
    switch (numberOf(panel, w)) {
    case kWaveWidgetRun: waveSetRun(this, w->getValue() != 0); break;
    case kWaveWidgetInput: waveQuePush(kWaveCmdInput); break;
    case kWaveWidgetWindow: waveQuePush(kWaveCmdWindowAction); break;
    case kWaveWidgetHelp: waveQuePush(kWaveCmdHelp); break;
    case kWaveWidgetClose: waveViewerClose(); break;
    default: break;
    }
}

void CwemUIWave::onWidgetRedraw(CwemUIObjBase* w) {
    if (!panel || !graph) return;
    switch (numberOf(panel, w)) {
    case kWaveWidgetLeft:
    case kWaveWidgetRight:
    case kWaveWidgetTrigger: panel->applyTo(graph); break;
    case kWaveWidgetTimeBase: graph->timeBase = panel->timeDivIndex(); break;
    case kWaveWidgetSlow:
        // The slow state is recomputed first, since the time base index read next depends on it.
        panel->recomputeSlow();
        graph->timeBase = panel->timeDivIndex();
        break;
    default: return;
    }
    graph->rolling = panel->slow;
    panel->update();
}
