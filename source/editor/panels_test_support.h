// Shared by the panel tests: a design-size window with the screen's pools, a picture for
// every pack number the panels name (the panel pictures at their drawn sizes), a patch
// image, and a frame given its screen input record, built, laid out and driven.
#pragma once

#include "app_state.h"
#include "gui_test_support.h"
#include "param_model.h"
#include "wem_frame.h"
#include "wem_widget.h"

#include <string.h>

namespace paneltest {

struct PictureSize {
    int picture, width, height;
};
// The sizes the layout depends on; every other picture is 12 x 12.
constexpr PictureSize kSizes[] = {
    {143, 40, 40},   {144, 30, 30},   {189, 40, 40},   {190, 40, 40},   {184, 20, 14},
    {185, 20, 14},   {180, 20, 14},   {181, 20, 14},   {187, 16, 10},   {275, 30, 16},
    {276, 30, 16},   {277, 30, 16},   {278, 30, 16},   {280, 24, 12},   {281, 24, 12},
    {282, 24, 12},   {283, 24, 12},   {294, 24, 12},   {295, 24, 12},   {296, 24, 12},
    {297, 24, 12},   {286, 157, 230}, {287, 157, 230}, {288, 157, 230}, {289, 157, 230},
    {290, 157, 230}, {291, 157, 230}, {292, 14, 10},   {293, 14, 10},   {298, 225, 230},
    {299, 14, 10},   {300, 225, 230}, {301, 225, 230}, {302, 225, 230}, {303, 214, 230},
    {304, 14, 10},   {305, 214, 230}, {306, 214, 230}, {307, 150, 230}, {308, 14, 10},
    {309, 150, 230}, {310, 150, 230}, {341, 700, 480}, {351, 700, 480},
};

class Panels : public guitest::Screen {
protected:
    void SetUp() override {
        guitest::Screen::SetUp();
        delete scope;
        delete texMng;
        delete spriteMng;
        texMng = new CwemTexMng();
        texMng->create(400);
        spriteMng = new CwemSpriteMng();
        spriteMng->create(2048);
        scope = new WemCurrentScope(texMng, spriteMng, &objMng);
        for (int n = 0; n < 397; ++n) {
            int w = 12, h = 12;
            for (const PictureSize& s : kSizes)
                if (s.picture == n) {
                    w = s.width;
                    h = s.height;
                }
            ASSERT_EQ(load(guitest::tga(w, h, 32, [](int, int) { return 0xFFFFFFFFu; })), n);
        }
        memset(&image, 0, sizeof image);
        screen.input.image = &image;
        screen.input.width = kW;
        screen.input.height = kH;
        appFlags = 0;
        row = wemSpriteNew(-1);
        wemSpriteSetPos(row, 505, 300);
    }
    void TearDown() override {
        wemObjClear();
        appFlags = 0;
        guitest::Screen::TearDown();
    }
    // Builds a frame of a kind as the screen does: its input record, build, the normal set,
    // the values and the layout. Tone panels hang from the row sprite.
    template <class F>
    void open(F& f, int kind, bool onRow = true) {
        f.kind = kind;
        f.screenInput = &screen.input;
        f.build();
        ASSERT_NE(f.sprite, nullptr);
        if (onRow) f.sprite->parent = row;
        f.setMode(0);
        f.update();
        f.place(screen.input);
    }
    CwemTexObj* pic(int n) { return &texMng->pool[n]; }
    int32_t& cell(int n) { return image.cells[n]; }

    // Events folded into the live record as the window loop does; a captured widget
    // takes them first, as the screen's routing gives them.
    InputState fold(int id, int arg) { return screen.foldEvent(id, arg, 0); }
    // A press that ends a capture is offered to the frame too.
    void feed(CwemFrame& f, const InputState& in) {
        if (wemCurObjMng->count) {
            wemObjDispatch(in);
            if (wemCurObjMng->count || !wemIsPress(in, kEvLeftButton)) return;
        }
        f.offerInput(in);
    }
    // Turns a knob by pressing at a point and moving through the others.
    void turn(CwemFrame& f, std::initializer_list<WemPoint> path) {
        bool first = true;
        for (WemPoint p : path) {
            moveTo(f, p.x, p.y);
            if (first) feed(f, fold(kEvLeftButton, kArgPress));
            first = false;
        }
        feed(f, fold(kEvLeftButton, kArgRelease));
    }
    void moveTo(CwemFrame& f, float x, float y) {
        feed(f, fold(kEvPointerX, (int)x));
        feed(f, fold(kEvPointerY, (int)y));
    }
    void click(CwemFrame& f, WemPoint p) {
        moveTo(f, p.x, p.y);
        feed(f, fold(kEvLeftButton, kArgPress));
        feed(f, fold(kEvLeftButton, kArgRelease));
    }
    // Presses at one point, drags to another and lets go.
    void drag(CwemFrame& f, WemPoint from, WemPoint to) {
        moveTo(f, from.x, from.y);
        feed(f, fold(kEvLeftButton, kArgPress));
        moveTo(f, to.x, to.y);
        feed(f, fold(kEvLeftButton, kArgRelease));
    }
    static WemPoint at(const CwemUIObjBase* w) { return wemSpriteAbsPos(w->sprite); }
    std::vector<MidiQEntry> sent() {
        std::vector<MidiQEntry> out;
        MidiQEntry e;
        while (midiQPop(outgoingParamQueue, &e)) out.push_back(e);
        return out;
    }
    std::vector<WemQueCmd> commands() {
        std::vector<WemQueCmd> out;
        WemQueCmd c;
        while (wemQuePop(commandQueue, &c)) out.push_back(c);
        return out;
    }

    ParamImage image;
    CwemSprite* row = nullptr;
};

}  // namespace paneltest
