// The synthesizer screen with its real panels against the simulated instrument: widgets
// driven by injected pointer and keys send their System Exclusive messages, values changed
// on the instrument move the widgets, and the patch-write sequence reaches the instrument.
#include "synth_panels.h"
#include "synth_screen.h"

#include "testing/dispatch_testing.h"

#include "param_model.h"
#include "wem_button.h"
#include "wem_edit.h"
#include "wem_slider.h"

#include <windows.h>

namespace {

using namespace dispatch_testing;

std::u16string windowsFolder(const std::string& host) {
    std::u16string w = u"Z:";
    for (char c : host) w += c == '/' ? u'\\' : (char16_t)c;
    return w + u"\\";
}

class SynthLive : public Dispatch {
protected:
    void SetUp() override {
        Dispatch::SetUp();
        if (HasFatalFailure()) return;
        // The screen opens on the pack the build made, as the editor finds it beside itself.
        wcscpy(baseFolder, windowsFolder(KZ_BIN_DIR).c_str());
        ASSERT_EQ(appLoadResources(), 0);
        AppWindowSlot& slot = appWindows.synth;
        if (slot.screen) {
            slot.screen->close();
            delete slot.screen;
            slot.screen = nullptr;
        }
        paramImageCurrent = paramImageDefault;
        for (int t = 0; t < 3; ++t)  // the section switches start on
            paramImageCurrent.cells[kCellLfoSw + t] = paramImageCurrent.cells[kCellFilterSw + t] =
                paramImageCurrent.cells[kCellAmpSw + t] = 1;
        appFlags = kViewBalloons;
        synthWindowOpen();
        s = static_cast<CwemUISynth*>(slot.screen);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->built, 1);
        connect();
        Sleep(5000);  // the balloon's quiet time after the start
        tick();
        settle();
        drainQueues();
    }

    void ev(int id, int arg = 0) { s->onEvent(id, arg, 0); }
    void tick() { ev(0); }
    void moveTo(float x, float y) {
        ev(kEvPointerX, (int)x);
        ev(kEvPointerY, (int)y);
    }
    void down(float x, float y) {
        moveTo(x, y);
        ev(kEvLeftButton, kArgPress);
    }
    void up(float x, float y) {
        moveTo(x, y);
        ev(kEvLeftButton, kArgRelease);
    }
    void click(float x, float y) {
        down(x, y);
        up(x, y);
    }
    void click(const CwemUIObjBase* w) {
        const WemPoint p = wemSpriteAbsPos(w->sprite);
        click(p.x, p.y);
    }
    void drainQueues() {
        WemQueCmd c;
        while (wemQuePop(commandQueue, &c)) {}
        MidiQEntry e;
        while (midiQPop(outgoingParamQueue, &e)) {}
    }
    // What the window loop sends of the changes the screen queued: the parameter drain,
    // then the commands.
    Log sendQueued() {
        sim().clearLog();
        synthDrainParams();
        appDispatchCommands();
        return received();
    }
    CwemUIObjBase* widget(int kind, int id) { return s->frames[kind]->findObjByParam(id); }
    int32_t& toneCell(int tone, int id) {
        return paramImageCurrent.cells[toneBase(tone) + toneCellOffset(id)];
    }

    CwemUISynth* s = nullptr;
};

const int kTone1Filter = kFrTonePanels + kPanelFilter;

TEST_F(SynthLive, TurningAKnobSendsItsValue) {
    auto* cutoff = dynamic_cast<CwemUIVolume*>(widget(kTone1Filter, 274));
    ASSERT_NE(cutoff, nullptr);
    const WemPoint c = wemSpriteAbsPos(cutoff->sprite);
    // Pressed right of the centre, the knob points at three o'clock.
    down(c.x + 12, c.y);
    moveTo(c.x + 12, c.y + 1);
    up(c.x + 12, c.y + 1);
    const int v = toneCell(0, 274);
    EXPECT_GT(v, 64);
    EXPECT_EQ(cutoff->getValue(), v);
    // Each step of the turn goes out as tone 1's cutoff control change, the last with the
    // value the knob stopped at.
    const Log log = sendQueued();
    ASSERT_FALSE(log.empty());
    for (const Bytes& m : log) EXPECT_EQ(Bytes(m.begin(), m.begin() + 2), Bytes({0xB0, 0x66}));
    EXPECT_EQ(log.back(), Bytes({0xB0, 0x66, (uint8_t)v}));
}

// Each widget driven as a person drives it; the instrument gets the message of the value
// it ends at.
TEST_F(SynthLive, SliderSwitchAndChoiceListSendTheirMessages) {
    // A slider dragged by its thumb: ten pixels up from the bottom.
    auto* env = dynamic_cast<CwemUISlider*>(widget(kTone1Filter, 278));
    ASSERT_NE(env, nullptr);
    const WemPoint t = wemSpriteAbsPos(env->thumb);
    down(t.x, t.y);
    moveTo(t.x, t.y - 10);
    up(t.x, t.y - 10);
    EXPECT_EQ(toneCell(0, 278), 18);
    EXPECT_EQ(sendQueued(), parameter(278, 107, 18));

    // A switch: MONO of the left panel.
    CwemUIObjBase* mono = widget(kFrLeft, 242);
    ASSERT_NE(mono, nullptr);
    click(mono);
    EXPECT_EQ(paramImageCurrent.cells[6], 1);
    EXPECT_EQ(sendQueued(), parameter(242, 106, 1));

    // A choice list: tone 1's filter MODE steps on to its next entry.
    CwemUIObjBase* mode = widget(kTone1Filter, 272);
    ASSERT_NE(mode, nullptr);
    click(mode);
    EXPECT_EQ(toneCell(0, 272), 1);
    EXPECT_EQ(sendQueued(), parameter(272, 107, 1));
}

TEST_F(SynthLive, AnEditFieldTakesTypedDigits) {
    auto* cutoff = dynamic_cast<CwemUIVolume*>(widget(kTone1Filter, 274));
    ASSERT_NE(cutoff, nullptr);
    const WemPoint e = wemSpriteAbsPos(cutoff->edit->sprite);
    click(e.x, e.y);
    for (int i = 0; i < 4; ++i) ev(kEvBackspace, 1);
    ev('5', 1);
    ev('0', 1);
    ev(kEvEnter, 1);
    EXPECT_EQ(toneCell(0, 274), 50);
    EXPECT_EQ(cutoff->getValue(), 50);
    EXPECT_EQ(sendQueued(), Log({{0xB0, 0x66, 50}}));
}

TEST_F(SynthLive, AGroupButtonOnTheEffectPageSendsTheType) {
    s->setView(0, 1);
    tick();
    ASSERT_FALSE(s->frames[kFrEffect]->flags & kFrameHidden);
    CwemFrEffect* fx = synthEffect(s);
    ASSERT_NE(fx, nullptr);
    auto* type = dynamic_cast<CwemUIGroupButton*>(fx->findObjByParam(309));
    ASSERT_NE(type, nullptr);
    const WemPoint b = wemSpriteAbsPos(type->buttons[1]);
    click(b.x, b.y);
    EXPECT_EQ(type->getValue(), 2);
    const Log log = sendQueued();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), parameter(309, 106, 2)[0]);
}

// A value turned on the instrument turns the knob and shows the balloon at it; a button
// changed there gets no balloon.
TEST_F(SynthLive, ValuesFromTheInstrumentMoveTheWidgets) {
    auto* cutoff = dynamic_cast<CwemUIVolume*>(widget(kTone1Filter, 274));
    ASSERT_NE(cutoff, nullptr);
    sim().sendToHost({0xB0, 0x66, 90});
    pump();
    tick();
    EXPECT_EQ(toneCell(0, 274), 90);
    EXPECT_EQ(cutoff->getValue(), 90);
    EXPECT_FLOAT_EQ(cutoff->sprite->angle,
                    (90 - cutoff->minimum) * cutoff->degreesPerStep + cutoff->startAngle);
    CwemFrBalloon* balloon = synthBalloon(s);
    ASSERT_NE(balloon, nullptr);
    EXPECT_EQ(balloon->balloonTarget, cutoff);
    EXPECT_FALSE(balloon->flags & kFrameHidden);
    EXPECT_EQ(balloon->balloonValue, cutoff->displayValue());
    // Nothing goes back to the instrument.
    EXPECT_EQ(sendQueued(), Log{});
}

// The patch-write pop-up through the screen: a slot, WRITE, and the instrument's user slot
// holds the edited patch, and the slot is chosen afterwards.
TEST_F(SynthLive, PatchWriteThroughTheScreen) {
    click(widget(kFrLeft, 242));  // MONO on: the patch differs from what the slots hold
    sendQueued();
    {
        const struct {
            int slot, protect;
            std::vector<int> commands;
        } c = {9, 0, {kCmdPatchWriteFirst + 9, 251, kCmdPatchSelectFirst + 9}};
        ASSERT_NE(sim().slot(0, c.slot), sim().temporaryPatch()) << c.slot;
        paramSystemValues[159 - 135 + c.slot] = c.protect;
        synthShowPatchWrite(s, 1);
        CwemFrPatchW* popup = synthPatchW(s);
        ASSERT_NE(popup, nullptr);
        ASSERT_FALSE(popup->flags & kFrameHidden);
        EXPECT_EQ(popup->userMemory, 1);  // the user bank is chosen
        CwemUIObjBase* slot = nullptr;
        CwemUIObjBase* write = nullptr;
        for (int i = 0; i < popup->widgetCount; ++i) {
            CwemUIObjBase* w = popup->widgets[i];
            const bool isSlot =
                w->commandId >= kCmdPatchWriteFirst && w->commandId < kCmdPatchWriteFirst + 64;
            if (isSlot && w->commandId == kCmdPatchWriteFirst + c.slot) slot = w;
            if (!isSlot && w->getParamId() == kPatchWWrite) write = w;
        }
        ASSERT_NE(slot, nullptr);
        ASSERT_NE(write, nullptr);
        click(slot);
        EXPECT_EQ(patchLitSlot(popup), c.slot);
        click(write);
        EXPECT_TRUE(popup->flags & kFrameHidden);
        std::vector<int> ids;
        for (uint32_t i = commandQueue->count; i > 0; --i)
            ids.push_back(commandQueue->entries[i - 1].id);
        EXPECT_EQ(ids, c.commands) << c.slot;
        sendQueued();
        pump();
        EXPECT_EQ(sim().slot(0, c.slot), sim().temporaryPatch()) << c.slot;
    }
}

// The USB memory is lit only once the instrument answers that it is connected; the write
// then goes into its USB slot, without the protection check.
TEST_F(SynthLive, PatchWriteIntoTheUsbMemory) {
    click(widget(kFrLeft, 242));  // MONO on: the patch differs from what the slots hold
    sendQueued();
    const int n = 20;
    ASSERT_NE(sim().slot(1, n), sim().temporaryPatch());
    synthShowPatchWrite(s, 1);
    CwemFrPatchW* popup = synthPatchW(s);
    ASSERT_NE(popup, nullptr);
    CwemUIObjBase* usb = nullptr;
    CwemUIObjBase* slot = nullptr;
    CwemUIObjBase* write = nullptr;
    for (int i = 0; i < popup->widgetCount; ++i) {
        CwemUIObjBase* w = popup->widgets[i];
        const bool isSlot =
            w->commandId >= kCmdPatchWriteFirst && w->commandId < kCmdPatchWriteFirst + 64;
        if (isSlot && w->commandId == kCmdPatchWriteFirst + n) slot = w;
        if (!isSlot && w->getParamId() == kPatchWUsbMemory) usb = w;
        if (!isSlot && w->getParamId() == kPatchWWrite) write = w;
    }
    ASSERT_NE(usb, nullptr);
    ASSERT_NE(slot, nullptr);
    ASSERT_NE(write, nullptr);
    click(usb);
    EXPECT_EQ(popup->usbMemory + popup->userMemory, 0);  // asked, not yet answered
    sendQueued();                                        // the connection request
    pump();
    tick();  // the answer reaches the pop-up through the parameter flow
    EXPECT_FALSE(popup->flags & kFrameHidden);
    EXPECT_EQ(popup->usbMemory, 1);
    EXPECT_EQ(popup->userMemory, 0);
    EXPECT_FALSE(popup->popFlags & kPatchWAwaitingUsb);
    click(slot);
    click(write);
    std::vector<int> ids;
    for (uint32_t i = commandQueue->count; i > 0; --i)
        ids.push_back(commandQueue->entries[i - 1].id);
    EXPECT_EQ(ids,
              std::vector<int>({kCmdPatchWriteUncheckedFirst + n, 252, kCmdPatchSelectFirst + n}));
    sendQueued();
    pump();
    EXPECT_EQ(sim().slot(1, n), sim().temporaryPatch());
}

// Tone copy through the screen: the left panel's TONE COPY opens the pop-up, its lists
// choose tone 2 onto tone 3, COPY closes it and the copy reaches the instrument.
TEST_F(SynthLive, ToneCopyThroughTheScreen) {
    CwemUIObjBase* button = synthLeft(s)->widgets[kLeftToneCopy];
    ASSERT_NE(button, nullptr);
    click(button);
    ASSERT_TRUE(s->shown(kFrToneCopy));
    CwemFrToneCopy* copy = synthToneCopy(s);
    ASSERT_NE(copy, nullptr);
    auto pick = [&](CwemUIListEdit* list, int row) {
        const WemPoint c = wemSpriteAbsPos(list->sprite);
        click(c.x, c.y);  // opens
        EXPECT_TRUE(list->isOpen);
        click(c.x - 13, c.y + 9.5f + 10.0f * row + 5);
        EXPECT_FALSE(list->isOpen);
    };
    pick(copy->lists[0], 1);  // TONE 2
    pick(copy->lists[1], 2);  // TONE 3
    EXPECT_EQ(copy->source, 1);
    EXPECT_EQ(copy->destination, 2);
    EXPECT_TRUE(s->shown(kFrToneCopy));
    paramImageCurrent.cells[toneBase(1) + kToneOsc] = 3;
    click(copy->widgets[0]);  // COPY
    EXPECT_FALSE(s->shown(kFrToneCopy));
    EXPECT_FALSE(synthLeft(s)->panelFlags & kLeftToneCopyOn);
    ASSERT_EQ(commandQueue->count, 1u);
    EXPECT_EQ(commandQueue->entries[0].id, 243);
    EXPECT_FALSE(sendQueued().empty());
    EXPECT_EQ(paramImageCurrent.cells[toneBase(2) + kToneOsc], 3);
}

}  // namespace
