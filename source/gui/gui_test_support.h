// Shared by the toolkit's tests: a headless window with a display-list context, the
// screen's three pools made current, pictures built in memory, and the recorded nodes.
#pragma once

#include "dl_context.h"
#include "os_system.h"
#include "os_window.h"
#include "queues.h"
#include "sim_desktop_test_support.h"
#include "wem_frame.h"
#include "wem_screen.h"
#include "wem_sprite.h"
#include "wem_tex.h"

#include <win32_sim.h>

#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <vector>

namespace guitest {

using Bytes = std::vector<uint8_t>;

// An uncompressed TGA picture; px(x, y) gives R, G, B, A of the image's row y from the top
// (rows are stored bottom-up, as the pack stores them).
inline Bytes tga(int w, int h, int depth, const std::function<uint32_t(int, int)>& px) {
    Bytes t(18, 0);
    t[2] = 2;
    t[12] = (uint8_t)w;
    t[13] = (uint8_t)(w >> 8);
    t[14] = (uint8_t)h;
    t[15] = (uint8_t)(h >> 8);
    t[16] = (uint8_t)depth;
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x) {
            const uint32_t c = px(x, y);  // 0xRRGGBBAA
            t.push_back((uint8_t)(c >> 8));
            t.push_back((uint8_t)(c >> 16));
            t.push_back((uint8_t)(c >> 24));
            if (depth == 32) t.push_back((uint8_t)c);
        }
    return t;
}

struct Node {
    uint32_t op;
    const uint8_t* data;
    int32_t i(int k) const {
        int32_t v;
        memcpy(&v, data + 4 * k, 4);
        return v;
    }
    float f(int k) const {
        float v;
        memcpy(&v, data + 4 * k, 4);
        return v;
    }
};

inline std::vector<Node> recorded() {
    std::vector<Node> out;
    if (!dlCurrentContext) return out;
    for (uint32_t at = dlCurrentContext->firstNode; at != kZliNone;) {
        DlNode* n = dlNodeAt(at);
        out.push_back({n->opcode, n->operands()});
        at = n->next;
    }
    return out;
}

inline std::vector<Node> only(const std::vector<Node>& nodes, uint32_t op) {
    std::vector<Node> out;
    for (const Node& n : nodes)
        if (n.op == op) out.push_back(n);
    return out;
}

// A frame with no behaviour of its own, to hold widgets.
class PlainFrame : public CwemFrame {
public:
    int handleInput(InputState) override { return 0; }
    void drawChildren() override {}
    void setMode(int) override {}
};

// A window of the design size on the headless desktop, with the pools of a screen.
class Screen : public simtest::Desktop {
protected:
    void SetUp() override {
        freshDesktop();
        startSystem();
        window = system.createWindow(TEXT("gui"), 0, 0, kW, kH, 50, 50, kW, kH, 0,
                                     kContextDisplayList, 0, 0, 0, 0);
        ASSERT_NE(window, nullptr);
        window->makeCurrent();
        texMng = new CwemTexMng();
        spriteMng = new CwemSpriteMng();
        texMng->create(256);
        spriteMng->create(128);
        objMng.screen = &screen;
        scope = new WemCurrentScope(texMng, spriteMng, &objMng);
        commandQueue = new WemQue();
        waveCommandQueue = new WemQue();
        outgoingParamQueue = new midiQ();
    }
    void TearDown() override {
        discard();
        delete scope;
        delete spriteMng;
        delete texMng;
        delete commandQueue;
        delete waveCommandQueue;
        delete outgoingParamQueue;
        commandQueue = waveCommandQueue = nullptr;
        outgoingParamQueue = nullptr;
        closeAllWindows();
        endSystem();
    }
    // Loads a picture; pictures are kept for the texture's life.
    int load(const Bytes& picture) {
        pictures.push_back(picture);
        return wemTexLoad(pictures.back().data(), pictures.back().size());
    }
    // Renders what was recorded and reads a pixel of the window (0xRRGGBB).
    void present() { window->swapBuffers(); }
    uint32_t at(int x, int y) {
        std::vector<uint32_t> px;
        int w = 0, h = 0;
        win32SimWindowPixels(window->hwnd, &px, &w, &h);
        if (x < 0 || y < 0 || x >= w || y >= h) return 0xDEADBEEF;
        return px[(size_t)y * w + x] & 0xFFFFFF;
    }
    // Drops the recorded nodes by rendering them.
    void discard() {
        if (window && dlCurrentContext) osGDIEnd();
    }

    static const int kW = kDesignWidth, kH = kDesignHeight;
    CosWinWin32* window = nullptr;
    CwemTexMng* texMng = nullptr;
    CwemSpriteMng* spriteMng = nullptr;
    CwemObjectMng objMng;
    CwemUI screen;
    WemCurrentScope* scope = nullptr;
    std::vector<Bytes> pictures;
};

// A screen whose pool holds a small picture for every number the widgets name: picture n
// is (n % 7 + 2) by (n % 5 + 2) pixels, so a texture can be told by its size.
class WidgetScreen : public Screen {
protected:
    void SetUp() override {
        Screen::SetUp();
        delete texMng;
        texMng = new CwemTexMng();
        texMng->create(512);
        delete scope;
        scope = new WemCurrentScope(texMng, spriteMng, &objMng);
        for (int n = 0; n < 300; ++n)
            ASSERT_EQ(load(tga(n % 7 + 2, n % 5 + 2, 32, [](int, int) { return 0xFFFFFFFFu; })), n);
    }
    CwemTexObj* pic(int n) { return &texMng->pool[n]; }
    // Events folded into the live record as a window loop would.
    InputState ev(int id, int arg) { return screen.foldEvent(id, arg, 0); }
    InputState move(float x, float y) {
        screen.foldEvent(kEvPointerX, (int)x, 0);
        InputState in = screen.foldEvent(kEvPointerY, (int)y, 0);
        in.rec.x = x;
        in.rec.y = y;
        screen.input.x = x;
        screen.input.y = y;
        return in;
    }
    InputState press(float x, float y, int arg = kArgPress) {
        move(x, y);
        return ev(kEvLeftButton, arg);
    }
    InputState release(float x, float y) {
        move(x, y);
        return ev(kEvLeftButton, kArgRelease);
    }
    InputState key(int id, int down = 1) { return ev(id, down); }
    std::vector<MidiQEntry> sent() {
        std::vector<MidiQEntry> out;
        MidiQEntry e;
        while (midiQPop(outgoingParamQueue, &e)) out.push_back(e);
        return out;
    }
};

}  // namespace guitest
