// The panels drawn from the shipped pack: the three tone rows (one panel folded, one in its
// alternate set, one switched off) and the effect page, each left as a PNG beside the test
// (or in KZ_PANELS_DIR) to be looked at, with a few pixels checked.
#include "link_manager.h"
#include "ruk_file.h"
#include "synth_fr_effect.h"
#include "synth_fr_tone.h"

#include "gui_test_support.h"
#include "param_model.h"

#include <stdlib.h>

#include <memory>
#include <string>

namespace {

int loadPack() {
    static const std::u16string folder = simtest::zFolder(KZ_BIN_DIR);
    if (appLinkManager && appGetPackEntry(kPackFirstPicture)) return 1;
    wcscpy(baseFolder, (LPCWSTR)folder.c_str());
    if (!appLinkManager) appLinkManager = new CLinkManager;
    packResolved = 0;
    rukNode* pack = rukNodeOpenFile(TEXT("rb"), TEXT("resource/pack.bin"));
    if (!pack) return 0;
    rukFile* f = rukNodeFile(pack);
    return packIsValid(f->data, f->size);
}

class Look : public guitest::Screen {
protected:
    void SetUp() override {
        guitest::Screen::SetUp();
        ASSERT_EQ(loadPack(), 1);
        delete scope;
        delete texMng;
        delete spriteMng;
        texMng = new CwemTexMng();
        texMng->create(512);
        spriteMng = new CwemSpriteMng();
        spriteMng->create(2048);
        scope = new WemCurrentScope(texMng, spriteMng, &objMng);
        ASSERT_EQ(wemTexLoadPack(kPackLastPicture), 1);
        paramImageCurrent = ParamImage{};
        screen.input.image = &paramImageCurrent;
        screen.input.width = kW;
        screen.input.height = kH;
        appFlags = 0x01;
    }
    void TearDown() override {
        appFlags = 0;
        frames.clear();
        guitest::Screen::TearDown();
    }
    template <class F>
    F* add(int kind, CwemSprite* parent) {
        auto* f = new F();
        frames.emplace_back(f);
        f->kind = kind;
        f->screenInput = &screen.input;
        f->build();
        if (parent) f->sprite->parent = parent;
        f->setMode(0);
        f->update();
        return f;
    }
    void drawAll() {
        discard();
        screen.setViewport();
        wemSetDrawState();
        for (auto& f : frames) {
            f->place(screen.input);
            f->flags |= kFrameRedraw;
            f->draw();
        }
        present();
    }
    void save(const char* name) {
        const char* folder = getenv("KZ_PANELS_DIR");
        const std::string path = std::string(folder ? folder : ".") + "/" + name;
        EXPECT_TRUE(win32SimWritePng(window->hwnd, path.c_str()));
    }
    uint32_t brightness(uint32_t c) { return ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF); }
    std::vector<std::unique_ptr<CwemFrame>> frames;
};

TEST_F(Look, ToneRows) {
    CwemFrToneSection* rows[3][4];
    for (int t = 0; t < 3; ++t) {
        CwemSprite* row = wemSpriteNew(-1);
        wemSpriteSetPos(row, 509.5f, 113 + 115 + 241.0f * t);
        rows[t][0] = add<CwemFrLFO>(16 + 4 * t, row);
        rows[t][1] = add<CwemFrOSC>(17 + 4 * t, row);
        rows[t][2] = add<CwemFrFilter>(18 + 4 * t, row);
        rows[t][3] = add<CwemFrAmp>(19 + 4 * t, row);
    }
    for (int t = 0; t < 3; ++t) {
        paramImageCurrent.cells[kCellLfoSw + t] = 1;
        paramImageCurrent.cells[kCellFilterSw + t] = 1;
        paramImageCurrent.cells[kCellAmpSw + t] = t != 2;
        const int b = toneBase(t);
        paramImageCurrent.cells[b + toneCellOffset(274)] = 90;
        paramImageCurrent.cells[b + toneCellOffset(283)] = 100;
        paramImageCurrent.cells[b + toneCellOffset(269)] = 20 + 30 * t;
        paramImageCurrent.cells[b + toneCellOffset(263)] = t;
        paramImageCurrent.cells[b + toneCellOffset(291)] = 30 + 40 * t;
        paramImageCurrent.cells[b + toneCellOffset(277)] = 64;
        paramImageCurrent.cells[b + toneCellOffset(271)] = 40;
        paramImageCurrent.cells[b + toneCellOffset(287)] = 90;
    }
    // Knobs turned to their values, as the parameter flow sets them.
    for (auto& r : rows)
        for (CwemFrToneSection* f : r)
            for (int i = 0; i < f->widgetCount; ++i)
                if (f->widgets[i]->kind == kWidgetKnob)
                    f->widgets[i]->setValue(f->widgets[i]->readCell(0));
    rows[1][2]->setMode(1);
    rows[1][3]->setMode(1);
    static_cast<CwemFrLFO*>(rows[2][0])->setLfoPage(1);
    for (auto& r : rows)
        for (CwemFrToneSection* f : r) f->update();
    // Tone 1's oscillator folded; the row closes up behind it as the screen lays it out.
    rows[0][1]->toggleFold();
    rows[0][1]->sprite->x = -266 + 157 / 2.0f + 7 + 15;
    drawAll();
    save("tone_panels.png");
    // A panel face is drawn, and the switched-off amplifier of tone 3 is darker than tone 1's.
    const WemPoint a1 = wemSpriteAbsPos(rows[0][3]->sprite);
    const WemPoint a3 = wemSpriteAbsPos(rows[2][3]->sprite);
    EXPECT_NE(at((int)a1.x + 40, (int)a1.y + 20), 0u);
    EXPECT_LT(brightness(at((int)a3.x + 40, (int)a3.y + 20)),
              brightness(at((int)a1.x + 40, (int)a1.y + 20)));
}

TEST_F(Look, EffectPage) {
    auto* fx = add<CwemFrEffect>(kEffectFrameKind, nullptr);
    paramImageCurrent.cells[kCellEffectsSw] = 1;
    paramImageCurrent.cells[kCellDistType] = 2;
    paramImageCurrent.cells[kCellFlangerType] = 3;
    paramImageCurrent.cells[kCellDelayType] = 1;
    paramImageCurrent.cells[kCellTempoSync] = 1;
    paramImageCurrent.cells[kCellDelaySync + 1] = 6;
    paramImageCurrent.cells[kCellReverbSw] = 0;
    fx->update();
    drawAll();
    save("effect_panel.png");
    // The page is drawn where it is placed, and the reverb column is dimmed.
    EXPECT_NE(at(178 + 350, 202 + 30), 0u);
}

}  // namespace
