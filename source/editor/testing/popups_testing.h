// Test support of the synthesizer screen's pop-ups and small panels: the dispatch session
// (the windows and the link against the simulated instrument) with a screen's pools on the
// synthesizer window, pictures made in memory at the sizes the panels are laid out for, a
// parameter image in the screen's input record, and input injected the way the screen
// routes it: captured widgets first, then a press offered to the frame.
#pragma once

#include "testing/dispatch_testing.h"

#include "gui_test_support.h"
#include "wem_frame.h"
#include "wem_screen.h"
#include "wem_sprite.h"
#include "wem_tex.h"
#include "wem_widget.h"

#include <functional>
#include <vector>

namespace popups_testing {

using namespace dispatch_testing;

// Stands for the synthesizer screen: what it does with a released widget is the test's.
struct ScreenStandIn : CwemUI {
    void onWidgetReleased(CwemUIObjBase* w) override {
        if (released) released(w);
    }
    std::function<void(CwemUIObjBase*)> released;
    int routePending = 0;
};

// Sizes of the pictures the panels use; every other picture is 8 x 8.
struct PictureSize {
    int picture, width, height;
};
constexpr PictureSize kPictureSizes[] = {
    {41, 20, 16},    {42, 20, 16},  {178, 25, 15},   {179, 25, 15}, {180, 25, 15},
    {181, 25, 15},   {184, 25, 15}, {185, 25, 15},   {186, 6, 6},   {191, 50, 20},
    {192, 50, 20},   {193, 50, 20}, {194, 50, 20},   {260, 25, 15}, {261, 25, 15},
    {262, 25, 15},   {263, 25, 15}, {241, 250, 180},  // patch grid
    {242, 380, 250},  // patch-write grid with its memory and write buttons
    {272, 180, 80},   // bend ranges
    {273, 220, 100},  // tone copy
    {311, 90, 60},    // modulation
};
const int kLastPicture = 320;

class Popups : public Dispatch {
protected:
    void SetUp() override {
        Dispatch::SetUp();
        if (HasFatalFailure()) return;
        static_cast<CosWinWin32*>(appWindows.synth.win->window)->makeCurrent();
        texMng = new CwemTexMng();
        spriteMng = new CwemSpriteMng();
        texMng->create(kLastPicture + 1);
        spriteMng->create(400);
        objMng.screen = &screen;
        scope = new WemCurrentScope(texMng, spriteMng, &objMng);
        for (int n = 0; n <= kLastPicture; ++n) {
            int w = 8, h = 8;
            for (const PictureSize& p : kPictureSizes)
                if (p.picture == n) w = p.width, h = p.height;
            pictures.push_back(guitest::tga(w, h, 32, [](int, int) { return 0x808080FFu; }));
            ASSERT_EQ(wemTexLoad(pictures.back().data(), pictures.back().size()), n);
        }
        memset(&image, 0, sizeof image);
        screen.input.image = &image;
        screen.input.width = screen.width;
        screen.input.height = screen.height;
    }
    void TearDown() override {
        for (CwemFrame* f : frames) delete f;
        frames.clear();
        wemObjClear();
        delete scope;
        delete spriteMng;
        delete texMng;
        Dispatch::TearDown();
    }

    // A frame given the screen's record, built and laid out as the screen does it.
    template <class F>
    F* make() {
        F* f = new F();
        f->screenInput = &screen.input;
        f->build();
        f->place(screen.input);
        frames.push_back(f);
        return f;
    }
    static void show(CwemFrame* f) {
        f->flags &= ~kFrameHidden;
        f->update();
    }

    // One event as the screen routes it: captured widgets first; a press the released
    // widget did not end the route for is then offered to the frame.
    int route(CwemFrame* f, int id, int arg) {
        const InputState in = screen.foldEvent(id, arg, 0);
        if (wemIsPress(in, kEvLeftButton)) screen.routePending = 1;
        wemObjDispatch(in);
        int used = 0;
        if (screen.routePending && f) used = f->offerInput(in);
        screen.routePending = 0;
        return used;
    }
    void moveTo(float x, float y) {
        route(nullptr, kEvPointerX, (int)x);
        route(nullptr, kEvPointerY, (int)y);
    }
    int press(CwemFrame* f, float x, float y) {
        moveTo(x, y);
        return route(f, kEvLeftButton, kArgPress);
    }
    int release(CwemFrame* f, float x, float y) {
        moveTo(x, y);
        return route(f, kEvLeftButton, kArgRelease);
    }
    void click(CwemFrame* f, float x, float y) {
        press(f, x, y);
        release(f, x, y);
    }
    // Where a widget's sprite is on the window.
    static WemPoint at(const CwemUIObjBase* w) { return wemSpriteAbsPos(w->sprite); }
    void clickWidget(CwemFrame* f, const CwemUIObjBase* w) {
        const WemPoint p = at(w);
        click(f, p.x, p.y);
    }
    static std::vector<MidiQEntry> sent() {
        std::vector<MidiQEntry> out;
        MidiQEntry e;
        while (midiQPop(outgoingParamQueue, &e)) out.push_back(e);
        return out;
    }
    std::vector<WemQueCmd> queued() {
        std::vector<WemQueCmd> out;
        for (uint32_t i = commandQueue->count; i > 0; --i)
            out.push_back(commandQueue->entries[i - 1]);
        return out;
    }

    CwemTexMng* texMng = nullptr;
    CwemSpriteMng* spriteMng = nullptr;
    CwemObjectMng objMng;
    ScreenStandIn screen;
    WemCurrentScope* scope = nullptr;
    ParamImage image;
    std::vector<std::vector<uint8_t>> pictures;
    std::vector<CwemFrame*> frames;
};

}  // namespace popups_testing

inline bool operator==(const WemQueCmd& a, const WemQueCmd& b) {
    return a.id == b.id && a.a == b.a && a.b == b.b;
}
inline void PrintTo(const WemQueCmd& c, std::ostream* os) {
    *os << "{" << c.id << ", " << c.a << ", " << c.b << "}";
}
