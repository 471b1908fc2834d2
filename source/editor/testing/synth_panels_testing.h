// Test support of the synthesizer screen's panels: a frame built as the screen builds it,
// with the screen's live input record, its three managers over pictures 0 to 352 made in
// memory, and the current ParamImage, on top of the dispatch tests' windows and link
// against the simulated instrument, so that what a widget queues can be sent.
#pragma once

#include "dispatch_testing.h"

#include "param_model.h"
#include "queues.h"
#include "gui_test_support.h"
#include "wem_frame.h"
#include "wem_screen.h"
#include "wem_sprite.h"
#include "wem_tex.h"
#include "wem_widget.h"

#include <win32_sim_desktop.h>

#include <memory>
#include <vector>

namespace panels_testing {

using Bytes = std::vector<uint8_t>;

const int kPictures = 353;

// The sizes the panels are laid out with; other pictures are 4 by 4.
struct PictureSize {
    int first, last, width, height;
};
constexpr PictureSize kPictureSizes[] = {
    {143, 143, 40, 40},                        // knob face
    {177, 177, 20, 8},    {180, 185, 26, 16},  // keys
    {202, 202, 1011, 75}, {203, 206, 50, 30},   {233, 234, 50, 30},  {237, 240, 70, 18},
    {243, 243, 62, 722},  {244, 271, 34, 22},   {274, 274, 62, 722}, {275, 278, 40, 30},
    {279, 279, 50, 12},   {312, 312, 1011, 37}, {313, 340, 30, 24},
};

inline void pictureSize(int n, int* w, int* h) {
    *w = *h = 4;
    for (const PictureSize& s : kPictureSizes)
        if (n >= s.first && n <= s.last) *w = s.width, *h = s.height;
}

// Stands for the synthesizer screen: keeps the widgets whose releases it was told.
struct ScreenStandIn : CwemUI {
    void onWidgetReleased(CwemUIObjBase* w) override { released.push_back(w); }
    std::vector<CwemUIObjBase*> released;
};

class Panels : public dispatch_testing::Dispatch {
protected:
    void SetUp() override {
        Dispatch::SetUp();
        if (HasFatalFailure()) return;
        appWindows.synth.win->window->makeCurrent();
        texMng = new CwemTexMng();
        spriteMng = new CwemSpriteMng();
        texMng->create(512);
        spriteMng->create(1024);
        objMng.screen = &screen;
        scope = new WemCurrentScope(texMng, spriteMng, &objMng);
        pictures.resize(kPictures);
        for (int n = 0; n < kPictures; ++n) {
            int w, h;
            pictureSize(n, &w, &h);
            pictures[n] = guitest::tga(w, h, 32, [c = pictureColour(n)](int, int) { return c; });
            ASSERT_EQ(wemTexLoad(pictures[n].data(), pictures[n].size()), n);
        }
        screen.input.image = &paramImageCurrent;
        screen.input.width = kDesignWidth;
        screen.input.height = kDesignHeight;
    }
    void TearDown() override {
        wemObjClear();
        frames.clear();
        delete scope;
        delete spriteMng;
        delete texMng;
        Dispatch::TearDown();
    }

    // A frame of the given kind, built and laid out as the screen's open does.
    template <class F>
    F* make(int kind) {
        F* f = new F();
        frames.emplace_back(f);
        f->kind = kind;
        f->screenInput = &screen.input;
        f->build();
        f->update();
        f->place(screen.input);
        return f;
    }
    CwemTexObj* pic(int n) { return &texMng->pool[n]; }
    // The colour picture n is made of, as the window shows it (0xRRGGBB).
    static uint32_t colourOf(int n) { return (pictureColour(n) >> 8) & 0xFFFFFF; }
    static uint32_t pictureColour(int n) { return 0x808080FFu + ((uint32_t)n << 24); }
    // Draws a frame as the screen's draw does, presents it and reads a pixel of the window.
    uint32_t drawnAt(CwemFrame* f, int x, int y) {
        wemSetDrawState();
        f->flags |= kFrameRedraw;
        f->draw();
        appWindows.synth.win->window->swapBuffers();
        std::vector<uint32_t> px;
        int w = 0, h = 0;
        if (!win32SimWindowPixels(synthHwnd(), &px, &w, &h) || x >= w || y >= h) return 0xDEADBEEF;
        return px[(size_t)y * w + x] & 0xFFFFFF;
    }

    // Top-left corner of a widget's sprite in window coordinates.
    static WemPoint topLeft(const CwemUIObjBase* w) {
        const WemPoint c = wemSpriteAbsPos(w->sprite);
        return {c.x - w->sprite->width / 2, c.y - w->sprite->height / 2};
    }
    static WemPoint centre(const CwemUIObjBase* w) { return wemSpriteAbsPos(w->sprite); }

    // Events folded into the live record, as the screen folds the window's.
    InputState move(float x, float y) {
        screen.foldEvent(kEvPointerX, (int)x, 0);
        screen.input.x = x;
        screen.input.y = y;
        return screen.foldEvent(kEvPointerY, (int)y, 0);
    }
    InputState press(float x, float y) {
        move(x, y);
        return screen.foldEvent(kEvLeftButton, kArgPress, 0);
    }
    InputState release(float x, float y) {
        move(x, y);
        return screen.foldEvent(kEvLeftButton, kArgRelease, 0);
    }
    // A click on a widget as the screen routes it: the press offered to the frame, the
    // release to the widgets the press captured.
    void click(CwemFrame* f, const CwemUIObjBase* w) {
        const WemPoint p = centre(w);
        f->offerInput(press(p.x, p.y));
        wemObjDispatch(release(p.x, p.y));
        wemObjClear();
    }

    struct Cmd {
        int32_t id, a, b;
        bool operator==(const Cmd&) const = default;
    };
    std::vector<Cmd> commands() {
        std::vector<Cmd> out;
        WemQueCmd c;
        while (wemQuePop(commandQueue, &c)) out.push_back({c.id, c.a, c.b});
        return out;
    }
    std::vector<MidiQEntry> params() {
        std::vector<MidiQEntry> out;
        MidiQEntry e;
        while (midiQPop(outgoingParamQueue, &e)) out.push_back(e);
        return out;
    }

    CwemTexMng* texMng = nullptr;
    CwemSpriteMng* spriteMng = nullptr;
    CwemObjectMng objMng;
    ScreenStandIn screen;
    WemCurrentScope* scope = nullptr;
    std::vector<Bytes> pictures;
    std::vector<std::unique_ptr<CwemFrame>> frames;
};

}  // namespace panels_testing
