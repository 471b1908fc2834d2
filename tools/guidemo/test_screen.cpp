/*
 * Builds a single panel of toolkit widgets, feeds input to it and draws it with captions. The
 * resource pack has to be loaded first, because opening the screen loads its pictures into the
 * screen's own pools. Parameter widgets are bound to cells of the shared paramImageCurrent, so a
 * value written there shows after an update. Each event goes to the object manager first and then
 * to the panel, which passes over the widgets the manager was already holding. Work on the widgets
 * runs inside a WemCurrentScope that makes this screen's pools the current ones.
 */
#include "test_screen.h"

#include "app_state.h"
#include "link_manager.h"
#include "queues.h"
#include "ruk_file.h"

#include <stdio.h>
#include <string.h>

// Returns 1 at once when the pack is already loaded, and 0 for a null or overlong folder, a
// missing file or a pack that fails its check.
int guiDemoLoadPack(LPCWSTR folder) {
    if (!folder || wcslen(folder) >= (size_t)kPathUnits) return 0;
    // Once a program: the pack stays open until it ends.
    if (appLinkManager && appGetPackEntry(kPackFirstPicture)) return 1;
    // Copied before the open below, whose file name is relative to this folder.
    wcscpy(baseFolder, folder);
    if (!appLinkManager) appLinkManager = new CLinkManager;
    packResolved = 0;
    rukNode* pack = rukNodeOpenFile(TEXT("rb"), TEXT("resource/pack.bin"));
    if (!pack) return 0;
    rukFile* f = rukNodeFile(pack);
    // Only a rejected pack has its node freed. A good one is left in place, as the entries are
    // read from it later.
    if (!packIsValid(f->data, f->size)) {
        rukNodeFree(pack, &rukFileNodes);
        return 0;
    }
    return 1;
}

namespace {

// Places are given in window coordinates, while a child sprite is positioned from its parent's
// centre; add() subtracts these to convert.
const float kCentreX = kDesignWidth / 2.0f, kCentreY = kDesignHeight / 2.0f;
const int kToneFrame = 16;
// The count must match the list's setRowCount(5) and the loop that hands out the labels.
const char* const kModeLabels[5] = {"LPF", "HPF", "BPF", "PKG", "OFF"};

// Index 0 is tone 1. The pointer leads into the shared image itself, so a write through it changes
// the edited patch.
int32_t* toneCell(int id) { return &paramImageCurrent.cells[toneBase(0) + toneCellOffset(id)]; }

}  // namespace

// Registers a widget with the panel, hangs its sprite under the panel's and, if there is a
// parameter, binds its cell. The panel's sprite must exist by then. A widget at the centre of the
// design gets the offset 0, 0.
template <class W>
W* CwemFrGuiTest::add(W* w, int paramId, float x, float y) {
    addWidget(w);
    if (w->sprite) {
        w->sprite->parent = sprite;
        wemSpriteSetPos(w->sprite, x - kCentreX, y - kCentreY);
    }
    // Parameter 0 stands for none: plates, labels and scroll parts stay unbound.
    if (paramId) {
        w->setParamId(paramId);
        w->bindCell(toneCell(paramId));
    }
    return w;
}

// Makes a plate of the given size with no parameter. Widgets are drawn in the order they were
// added, so a plate meant as background has to be made before its control.
CwemUIBg* CwemFrGuiTest::picturePlate(int picture, float w, float h, float x, float y) {
    CwemUIBg* p = new CwemUIBg();
    p->createFromTexture(wemTexture(picture));
    add(p, 0, x, y);
    p->setSize(w, h);
    return p;
}

// A vertical scroll bar: the plate, the thumb on its track between two arrows.
void CwemFrGuiTest::buildScroll() {
    // The 20 leaves room for two arrows of 10 each. The thumb takes the same share of the track as
    // the visible part takes of the content: 120 shown of 300 gives a travel of 100 and a thumb of
    // 120 * 100 / 300 = 40.
    const float shown = kGuiTestScrollShown, travel = shown - 20;
    const float thumbLength = shown * travel / kGuiTestScrollContent;
    const float x = kGuiTestScroll.x, y = kGuiTestScroll.y;
    scrollPlate = picturePlate(kPicFaderTrack, 10, shown, x, y);
    scroll = new CwemUISlider2();
    const int pictures[2] = {kPicScrollTrack, kPicScrollThumb};
    scroll->createFromTextures(pictures);
    scroll->hideTrack = 0;
    scroll->unitsPerPixel = 1.0f;
    add(scroll, 0, x, y);
    scroll->setSize(10, travel);
    if (scroll->thumb) {
        scroll->thumb->width = 10;
        scroll->thumb->height = thumbLength;
    }
    scroll->minimum = 0;
    // The thumb's top can move only over what its own length leaves free: with a travel of 100 and
    // a thumb of 40, values run from 0 to 60.
    scroll->maximum = travel - thumbLength;
    scroll->centre = (scroll->minimum + scroll->maximum) / 2;
    scroll->thumbX = 0;                      // on its track
    scroll->setValue((int)scroll->maximum);  // at the top of the content
    const int down[2] = {kPicScrollDown, kPicScrollDownHeld};
    const int up[2] = {kPicScrollUp, kPicScrollUpHeld};
    scrollDown = new CwemUIButton();
    scrollDown->createFromTextures(down, 2);
    // Each arrow's centre lies 5 beyond the end of the track, half its height. y grows downward,
    // so adding puts this one at the bottom.
    add(scrollDown, 0, x, y + travel / 2 + 5);
    scrollUp = new CwemUIButton();
    scrollUp->createFromTextures(up, 2);
    add(scrollUp, 0, x, y - travel / 2 - 5);
}

// The panel's sprite comes first because add() makes it the parent of the others. If it cannot be
// made, the panel stays empty, and update() and drawChildren() test their pointers for that case.
void CwemFrGuiTest::build() {
    sprite = wemSpriteNew(-1);
    if (!sprite) return;
    sprite->width = kDesignWidth;
    sprite->height = kDesignHeight;
    wemSpriteSetPos(sprite, kCentreX, kCentreY);
    flags |= kFrameFixedH | kFrameFixedV | kFrameNoPlate;
    kind = kToneFrame;

    // The charcoal panel of the instrument behind everything.
    back = new CwemUIBg();
    back->createDefault();
    add(back, 0, kCentreX, kCentreY);
    if (back->sprite) {
        back->sprite->width = kDesignWidth;
        back->sprite->height = kDesignHeight - 2 * kTopBand;
        back->sprite->tintR = 0.165f;
        back->sprite->tintG = 0.173f;
        back->sprite->tintB = 0.188f;
    }
    // Added before their controls, so drawn beneath them.
    faderSlot = picturePlate(kPicFaderTrack, 6, 84, kGuiTestFader.x, kGuiTestFader.y);
    // The slot is 84 high, so its top is 42 above the fader's centre. This window, 14 high and
    // centred 48 above, spans 55 to 41 above and just meets it.
    faderWindow = picturePlate(kPicEditPlateSmall, 26, 14, kGuiTestFader.x, kGuiTestFader.y - 48);
    knobWindow = picturePlate(kPicEditPlateSmall, 26, 14, kGuiTestKnob.x, kGuiTestKnob.y + 30);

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
    // Added with parameter 0, so add() binds no cell. The id is stored directly afterwards, and
    // update() writes the number.
    add(edit, 0, kGuiTestEdit.x, kGuiTestEdit.y);
    edit->paramId = kGuiTestEdit.paramId;

    list = new CwemUIListEdit();
    list->createDefault();
    list->setRowCount(5);
    list->whiteText = 1;  // the chosen item, lettered on the dark panel
    for (int i = 0; i < 5; ++i) list->item[i] = kModeLabels[i];
    add(list, kGuiTestList.paramId, kGuiTestList.x, kGuiTestList.y);

    toneLabel = new CwemUIToneLabel();
    toneLabel->create(0);
    toneLabel->selected = 1;  // lit white, as the tone being edited
    add(toneLabel, 0, kGuiTestToneLabel.x, kGuiTestToneLabel.y);

    // A plate with a picture, as panels put one behind a group of controls.
    plate = picturePlate(kPicEditPlate, 120, 60, kGuiTestPlate.x, kGuiTestPlate.y);

    balloon = new CwemUIBalloon();
    balloon->createDefault();
    add(balloon, 0, kGuiTestBalloon.x, kGuiTestBalloon.y);
    balloon->setWide(1);
    balloon->setText(ParamNameTable[kGuiTestBalloon.paramId]);
    // The balloon's parameter is the knob's, 285, so both are bound to the same cell and the
    // balloon follows the knob.
    balloon->bindCell(toneCell(kGuiTestBalloon.paramId));

    buildScroll();

    caption = wemNewFont(kPicGlyphAscii, kPicGlyphSymbols, 7, 7, kAlignCentre, 0);
    caption->setColor(kThemeR, kThemeG, kThemeB, 1);
    title = wemNewFont(kPicGlyphLarge, kPicGlyphSymbols, 18, 18, kAlignLeft, 1);
    title->setColor(kThemeR, kThemeG, kThemeB, 1);
    // Runs last, when every widget exists, to give them their first values.
    update();
}

// Brings the widgets in line with their cells. The knob is handed its cell's value explicitly
// before its refresh, so a 90 written to the cell before opening shows as 90.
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

// Offers the record to every widget that was not held and does not stop at the first taker.
// Returns 1 if at least one used it.
int CwemFrGuiTest::handleInput(InputState in) {
    int used = 0;
    for (int i = 0; i < widgetCount; ++i) {
        bool wasHeld = false;
        for (CwemUIObjBase* h : held) wasHeld = wasHeld || h == widgets[i];
        if (wasHeld || !widgets[i]->handleInput(in)) continue;
        used = 1;
        // The lower arrow scrolls toward the value 0, the upper one away from it.
        if (widgets[i] == scrollDown) stepScroll(-10);
        if (widgets[i] == scrollUp) stepScroll(10);
    }
    // Whatever used the record may have changed the cell the balloon shows, so its number is read
    // again.
    if (used && balloon) {
        balloon->refresh();
        balloon->valueEdit->showNumber(balloon->getValue());
    }
    return used;
}

// Keeps the value between 0 and the maximum. With a maximum of 60, a step of 10 from 55 ends at
// 60, and a step of -10 from 5 ends at 0.
void CwemFrGuiTest::stepScroll(int delta) {
    int v = scroll->getValue() + delta;
    if (v > (int)scroll->maximum) v = (int)scroll->maximum;
    if (v < 0) v = 0;
    scroll->setValue(v);
    scroll->refresh();
}

// Text is drawn after all widgets, so that it lies on top of them.
void CwemFrGuiTest::drawChildren() {
    for (int i = 0; i < widgetCount; ++i) widgets[i]->draw();
    if (!caption) return;
    struct Caption {
        const GuiTestPlace* at;
        const char* text;
        float dy;
    };
    // Each caption a little above its control's top.
    const Caption captions[] = {
        {&kGuiTestButton, "BUTTON", -26},
        {&kGuiTestRadio, "RADIO", -48},
        {&kGuiTestSpin, "SPIN", -26},
        {&kGuiTestGroup, "GROUP", -26},
        {&kGuiTestFader, "FADER", -70},
        {&kGuiTestKnob, "KNOB", -40},
        {&kGuiTestEdit, "EDIT", -30},
        {&kGuiTestList, "LIST", -26},
        {&kGuiTestToneLabel, "TONE LABEL", -36},
        {&kGuiTestPlate, "PLATE", -46},
        {&kGuiTestBalloon, "BALLOON", 16},
        {&kGuiTestScroll, "SCROLL", -kGuiTestScrollShown / 2 - 16},
    };
    // A negative dy lies above the centre: the button at y 210 has its caption at 184. Only the
    // balloon's is positive and goes below.
    for (const Caption& c : captions) caption->drawText(c.text, c.at->x, c.at->y + c.dy);
    // The radio's rows, named as a panel's picture names them: the wave shapes.
    if (radio && radio->marker) {
        const float x = kGuiTestRadio.x + 25 + 14, y = kGuiTestRadio.y + radio->rowOffset - 4;
        // Exactly "@00" to "@07" and the terminator; the limit of 8 rows in the loop keeps the
        // number within two digits.
        char row[4];
        for (int r = 0; r < radio->rows && r < 8; ++r) {
            snprintf(row, sizeof row, "@%02d", r);
            caption->drawText(row, x + 7, y + r * radio->rowHeight);
        }
    }
    // Centred by its drawn width: the font's own centring counts whole advances.
    const char* const heading = "KZ-03 GUI TOOLKIT";
    // The title font is left-aligned, so x is the left edge: half the measured width is taken from
    // the centre.
    if (title) title->drawText(heading, kCentreX - title->textWidth("%s", heading) / 2, 56);
}

// Does nothing when already open. A failure part way is undone through close(), and built is set
// only at the end, so events and drawing are ignored until the panel is complete.
int CwemUIGuiTest::open() {
    if (built) return 1;
    const int pools = wemPoolsOpen({texMng, spriteMng, objMng}, this, 512, 1024);
    WemCurrentScope scope(texMng, spriteMng, objMng);
    if (!pools || !wemTexLoadPack(kPackLastPicture)) {
        close();
        return 0;
    }
    // The image and size are filled in before the frame is built and placed, since both the
    // frame's screenInput and place() use this record.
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
    // Tests the pool rather than built, because open() also calls this after a failure, when built
    // is still 0. A second call returns here.
    if (!texMng) return;
    WemCurrentScope scope(texMng, spriteMng, objMng);
    wemObjClear();
    // The panel is deleted while its pools still exist and are current; they are released after
    // it.
    delete frame;
    frame = nullptr;
    wemPoolsRelease({texMng, spriteMng, objMng});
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

// For changes made to the parameter image from outside the widgets: their values are read again
// and the panel is marked for redrawing.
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
    // Marked on each call, so the panel is redrawn even if nothing has changed since the last one.
    frame->flags |= kFrameRedraw;
    frame->draw();
}
