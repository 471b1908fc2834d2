#include "test_screen.h"

#include "app_state.h"
#include "link_manager.h"
#include "queues.h"
#include "ruk_file.h"

#include <string.h>

int guiDemoLoadPack(LPCWSTR folder) {
    if (!folder || wcslen(folder) >= (size_t)kPathUnits) return 0;
    // Once a program: the pack stays open until it ends.
    if (appLinkManager && appGetPackEntry(kPackFirstPicture)) return 1;
    wcscpy(baseFolder, folder);
    if (!appLinkManager) appLinkManager = new CLinkManager;
    packResolved = 0;
    rukNode* pack = rukNodeOpenFile(TEXT("rb"), TEXT("resource/pack.bin"));
    if (!pack) return 0;
    rukFile* f = rukNodeFile(pack);
    if (!packIsValid(f->data, f->size)) {
        rukNodeFree(pack, &rukFileNodes);
        return 0;
    }
    return 1;
}

namespace {

const float kCentreX = kDesignWidth / 2.0f, kCentreY = kDesignHeight / 2.0f;
const int kToneFrame = 16;
const char* const kModeLabels[5] = {"LPF", "HPF", "BPF", "PKG", "OFF"};

int32_t* toneCell(int id) { return &paramImageCurrent.cells[toneBase(0) + toneCellOffset(id)]; }

}  // namespace

template <class W>
W* CwemFrGuiTest::add(W* w, int paramId, float x, float y) {
    addWidget(w);
    if (w->sprite) {
        w->sprite->parent = sprite;
        wemSpriteSetPos(w->sprite, x - kCentreX, y - kCentreY);
    }
    if (paramId) {
        w->setParamId(paramId);
        w->bindCell(toneCell(paramId));
    }
    return w;
}

void CwemFrGuiTest::build() {
    sprite = wemSpriteNew(-1);
    if (!sprite) return;
    sprite->width = kDesignWidth;
    sprite->height = kDesignHeight;
    wemSpriteSetPos(sprite, kCentreX, kCentreY);
    flags |= kFrameFixedH | kFrameFixedV | kFrameNoPlate;
    kind = kToneFrame;

    // A light panel behind everything, so that the black texts of the widgets read.
    back = new CwemUIBg();
    back->createDefault();
    add(back, 0, kCentreX, kCentreY);
    if (back->sprite) {
        back->sprite->width = kDesignWidth;
        back->sprite->height = kDesignHeight - 2 * kTopBand;
        back->sprite->tintR = 0.72f;
        back->sprite->tintG = 0.73f;
        back->sprite->tintB = 0.75f;
    }

    button = new CwemUIButton();
    const int buttonPictures[2] = {kPicButton, kPicButtonPressed};
    button->createFromTextures(buttonPictures, 2);
    add(button, kGuiTestButton.paramId, kGuiTestButton.x, kGuiTestButton.y);

    radio = new CwemUIRadio();
    radio->createDefault();
    add(radio, kGuiTestRadio.paramId, kGuiTestRadio.x, kGuiTestRadio.y);

    spin = new CwemUISpin();
    spin->createDefault();
    add(spin, kGuiTestSpin.paramId, kGuiTestSpin.x, kGuiTestSpin.y);

    group = new CwemUIGroupButton();
    group->createDefault();
    add(group, kGuiTestGroup.paramId, kGuiTestGroup.x, kGuiTestGroup.y);

    fader = new CwemUISlider();
    fader->createDefault();
    add(fader, kGuiTestFader.paramId, kGuiTestFader.x, kGuiTestFader.y);

    knob = new CwemUIVolume();
    knob->createDefault();
    add(knob, kGuiTestKnob.paramId, kGuiTestKnob.x, kGuiTestKnob.y);

    edit = new CwemUIEdit();
    edit->createWithFont(0);
    edit->editable = 1;
    edit->plusSign = 0;
    add(edit, 0, kGuiTestEdit.x, kGuiTestEdit.y);
    edit->paramId = kGuiTestEdit.paramId;

    list = new CwemUIListEdit();
    list->createDefault();
    list->setRowCount(5);
    for (int i = 0; i < 5; ++i) list->item[i] = kModeLabels[i];
    add(list, kGuiTestList.paramId, kGuiTestList.x, kGuiTestList.y);

    toneLabel = new CwemUIToneLabel();
    toneLabel->create(0);
    add(toneLabel, 0, kGuiTestToneLabel.x, kGuiTestToneLabel.y);

    plate = new CwemUIBg();
    plate->createDefault();
    add(plate, 0, kGuiTestPlate.x, kGuiTestPlate.y);
    if (plate->sprite) {
        plate->sprite->width = 120;
        plate->sprite->height = 60;
        plate->sprite->tintR = 0.2f;
        plate->sprite->tintG = 0.2f;
        plate->sprite->tintB = 0.25f;
    }

    balloon = new CwemUIBalloon();
    balloon->createDefault();
    add(balloon, 0, kGuiTestBalloon.x, kGuiTestBalloon.y);
    balloon->setWide(1);
    balloon->setText(ParamNameTable[kGuiTestBalloon.paramId]);
    balloon->bindCell(toneCell(kGuiTestBalloon.paramId));

    scroll = new CwemUISlider2();
    const int scrollPictures[2] = {kPicFaderTrack, kPicFaderThumb};
    scroll->createFromTextures(scrollPictures);
    scroll->hideTrack = 0;
    add(scroll, 0, kGuiTestScroll.x, kGuiTestScroll.y);
    scroll->setValue(0);

    caption = wemNewFont(kPicGlyphAscii, kPicGlyphSymbols, 12, 10, kAlignCentre, 1);
    caption->setColor(kThemeR, kThemeG, kThemeB, 1);
    update();
}

void CwemFrGuiTest::update() {
    for (int i = 0; i < widgetCount; ++i) {
        if (widgets[i] == knob && knob->getCell()) knob->setValue(*knob->getCell());
        widgets[i]->refresh();
    }
    if (edit) edit->showNumber(edit->getValue());
    if (balloon) {
        balloon->refresh();
        balloon->valueEdit->showNumber(balloon->getValue());
    }
}

int CwemFrGuiTest::handleInput(InputState in) {
    int used = 0;
    for (int i = 0; i < widgetCount; ++i) {
        bool wasHeld = false;
        for (CwemUIObjBase* h : held) wasHeld = wasHeld || h == widgets[i];
        if (!wasHeld && widgets[i]->handleInput(in)) used = 1;
    }
    if (used && balloon) {
        balloon->refresh();
        balloon->valueEdit->showNumber(balloon->getValue());
    }
    return used;
}

void CwemFrGuiTest::drawChildren() {
    for (int i = 0; i < widgetCount; ++i) widgets[i]->draw();
    if (!caption) return;
    struct Caption {
        const GuiTestPlace* at;
        const char* text;
        float dy;
    };
    const Caption captions[] = {
        {&kGuiTestButton, "BUTTON", -60},
        {&kGuiTestRadio, "RADIO", -40},
        {&kGuiTestSpin, "SPIN", -60},
        {&kGuiTestGroup, "GROUP", -40},
        {&kGuiTestFader, "FADER", -100},
        {&kGuiTestKnob, "KNOB", -70},
        {&kGuiTestEdit, "EDIT", -60},
        {&kGuiTestList, "LIST", -40},
        {&kGuiTestToneLabel, "TONE LABEL", -60},
        {&kGuiTestPlate, "PLATE", -60},
        {&kGuiTestBalloon, "BALLOON", 60},
        {&kGuiTestScroll, "SCROLL", -70},
    };
    for (const Caption& c : captions) caption->drawText(c.text, c.at->x, c.at->y + c.dy);
    caption->drawText("KZ-03 GUI TOOLKIT @05 @12", kCentreX, 60);
}

int CwemUIGuiTest::open() {
    if (built) return 1;
    texMng = new CwemTexMng();
    spriteMng = new CwemSpriteMng();
    objMng = new CwemObjectMng();
    objMng->screen = this;
    texMng->create(512);
    spriteMng->create(1024);
    WemCurrentScope scope(texMng, spriteMng, objMng);
    if (!texMng->created || !spriteMng->created || !wemTexLoadPack(kPackLastPicture)) {
        close();
        return 0;
    }
    input.image = &paramImageCurrent;
    input.width = width;
    input.height = height;
    frame = new CwemFrGuiTest();
    frame->screenInput = &input;
    frame->build();
    frame->place(input);
    frame->flags |= kFrameRedraw;
    built = 1;
    return 1;
}

void CwemUIGuiTest::close() {
    if (!texMng) return;
    WemCurrentScope scope(texMng, spriteMng, objMng);
    wemObjClear();
    delete frame;
    frame = nullptr;
    delete objMng;
    delete spriteMng;
    delete texMng;
    objMng = nullptr;
    spriteMng = nullptr;
    texMng = nullptr;
    built = 0;
}

void CwemUIGuiTest::onEvent(int id, int arg, int ch) {
    if (!built) return;
    WemCurrentScope scope(texMng, spriteMng, objMng);
    CwemUI::onEvent(id, arg, ch);
    if (id == kEvResized) frame->place(input);
    InputState in = foldEvent(id, arg, ch);
    // A widget held by the manager has this record already: the panel does not offer it again.
    for (int i = 0; i < kObjSlots; ++i) frame->held[i] = objMng->slots[i];
    inputUsed = wemObjDispatch(in);
    if (frame->offerInput(in)) inputUsed = 1;
    if (inputUsed) drawPending = 1;
}

void CwemUIGuiTest::refreshAll() {
    if (!built) return;
    WemCurrentScope scope(texMng, spriteMng, objMng);
    frame->update();
    frame->flags |= kFrameRedraw;
}

void CwemUIGuiTest::draw() {
    if (!built) return;
    WemCurrentScope scope(texMng, spriteMng, objMng);
    setViewport();
    wemSetDrawState();
    frame->flags |= kFrameRedraw;
    frame->draw();
}
