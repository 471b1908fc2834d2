// The synthesizer screen's pop-ups and small panels, built standalone on a screen's pools
// and driven by injected input; the commands they queue go through the window dispatcher
// to the simulated instrument.
#include "synth_fr_patch.h"
#include "synth_fr_small.h"
#include "synth_fr_tonecopy.h"

#include "testing/popups_testing.h"

namespace {

using namespace popups_testing;

// This comes to 425, 205. The press test goes 120 left and 85 down from it to 305, 290, the same
// plate point that the drawing test samples.
const float kPatchCentreX = 300 + 125, kPatchCentreY = 115 + 90;

class PopupsTest : public Popups {
protected:
    // What the screen does with the patch-write pop-up's buttons and the instrument's
    // answer to the USB connection request.
    void actAsScreenForPatchWrite(CwemFrPatchW* popup) {
        // The handler keeps a bare pointer to the pop-up, so the pop-up has to live for as long as
        // the screen can report a release.
        screen.released = [popup](CwemUIObjBase* w) {
            // A release that leaves the value where it was is not a click, so it must not light a
            // slot or start a write.
            if (w->owner != popup || w->getValue() == w->lastValue) return;
            // A slot is told by its command id and its index is the distance from the first one, 0
            // to 63. This has to come before the switch, which looks only at the parameter id.
            if (w->commandId >= kCmdPatchWriteFirst && w->commandId < kCmdPatchWriteFirst + 64)
                return patchSelectSlot(popup, w->commandId - kCmdPatchWriteFirst);
            switch (w->getParamId()) {
            case kPatchWWrite: {
                popup->flags |= kFrameHidden;
                // The write is queued ahead of the selection below, so the dispatcher stores the
                // patch before the instrument is told to move to that slot.
                patchWSendWrite(popup);
                const int s = patchLitSlot(popup);
                if (s < 0) break;
                // Outside the user memory no protection is looked up: 252 and the slot's select
                // command always follow the write.
                if (popup->userMemory == 0) {
                    wemQuePush(commandQueue, 252, 1, 1);
                    wemQuePush(commandQueue, kCmdPatchSelectFirst + s, 1, 1);
                } else if (paramSystemValues[159 - 135 + s] != 1) {
                    wemQuePush(commandQueue, 251, 1, 1);
                    wemQuePush(commandQueue, kCmdPatchSelectFirst + s, 1, 1);
                }
                break;
            }
            case kPatchWCancel: popup->flags |= kFrameHidden; break;
            case kPatchWUsbMemory: patchWCheckUsb(popup); break;
            case kPatchWUserMemory: patchWChooseUserMemory(popup); break;
            default: break;
            }
        };
    }
    // Runs what the widgets queued through the dispatcher and hands the answers on: a USB
    // CONNECT answer reaches the pop-up as the screen's parameter flow passes it.
    Log dispatchAndAnswer(CwemFrPatchW* popup) {
        // Earlier traffic is delivered and the log cleared first, so that the returned log holds
        // just what this dispatch caused.
        pump();
        sim().clearLog();
        EXPECT_EQ(appDispatchCommands(), 0);
        pump();
        MidiQEntry e;
        // The queue is emptied completely. Values with ids other than 538 are dropped, and an
        // answer other than 1 counts as not connected.
        while (midiQPop(incomingParamQueue, &e))
            if (e.paramId == 538) patchWSetConnectState(popup, e.value == 1 ? kUsbConnected : 0);
        return received();
    }
    // Tests that write without clicking a memory button rely on this call to start them in the
    // user memory.
    void openPatchWrite(CwemFrPatchW* popup) {
        show(popup);
        patchWSetConnectState(popup, 0);  // the first bank is chosen
    }
};

TEST_F(PopupsTest, ProgramNumberLightsItsSlotAndAWrongOneKeepsTheLitSlot) {
    auto* patch = make<CwemFrPatch>();
    auto* write = make<CwemFrPatchW>();
    ASSERT_EQ(patch->widgetCount, 64);
    ASSERT_EQ(write->widgetCount, 68);
    // The pop-up is built hidden, so a test that clicks on it or expects it to be drawn has to
    // show it first.
    EXPECT_EQ(patch->flags, kFrameRedraw | kFrameHidden | kFrameKeepBackground | kFrameFixedV);
    patchSelectSlot(patch, 9);
    patchSelectSlot(write, 9);
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(patch->slotCells[i], i == 9 ? 1 : 0) << i;
        EXPECT_EQ(write->slotCells[i], i == 9 ? 1 : 0) << i;
    }
    // B2: row 1, column 1.
    EXPECT_EQ(patch->widgets[9]->sprite->x, -66.0f);
    EXPECT_EQ(patch->widgets[9]->sprite->y, -42.0f);
    // The right half of the grid stands 7 units further out. Column 1 is at 29 - 95 = -66, while
    // column 4 is at 116 - 88 = 28, where even spacing would give 21.
    EXPECT_EQ(patch->widgets[12]->sprite->x, 29.0f * 4 - 88);
    EXPECT_EQ(write->widgets[9]->sprite->x, -34.0f);
    EXPECT_EQ(write->widgets[9]->sprite->y, -51.0f);
    // Row 7, column 7. The same 7 unit gap shows here: column 1 above is 29 - 63, this one 203 -
    // 56 = 147.
    EXPECT_EQ(write->widgets[63]->sprite->x, 29.0f * 7 - 56);
    EXPECT_EQ(patch->widgets[9]->getValue(), 1);  // the slot shows lit

    // 64 is the first number past the last slot. A number out of range is ignored as a whole and
    // does not clear the slot that is lit.
    for (int wrong : {-1, 64, 127, -100000}) {
        SCOPED_TRACE(wrong);
        patchSelectSlot(patch, wrong);
        patchSelectSlot(write, wrong);
        EXPECT_EQ(patch->slotCells[9], 1);
        EXPECT_EQ(write->slotCells[9], 1);
        EXPECT_EQ(patchLitSlot(write), 9);
    }
}

TEST_F(PopupsTest, APatchSlotSendsItsProgramChangeAndNeverAWrite) {
    connect();
    auto* patch = make<CwemFrPatch>();
    for (int i = 0; i < 64; ++i) {
        const CwemUIObjBase* w = patch->widgets[i];
        // The command ids run on from 48, so the click on slot 9 below must queue 57.
        EXPECT_EQ(w->commandId, 48 + i);
        EXPECT_TRUE(w->flags & kWidgetCommand);
        EXPECT_TRUE(w->flags & kWidgetNotify);
    }
    show(patch);
    settle();
    clickWidget(patch, patch->widgets[9]);
    ASSERT_EQ(queued().size(), 1u);
    EXPECT_EQ(queued()[0].id, 57);
    EXPECT_EQ(appDispatchCommands(), 0);
    EXPECT_EQ(received(), cc(87, 32, 9) + dump());
}

TEST_F(PopupsTest, APressOnAPlateBetweenTheWidgetsIsTaken) {
    paramSystemValues[0] = 87;
    struct Case {
        const char* what;
        CwemFrame* frame;
        float x, y;  // on the plate, on no widget
    };
    const Case cases[] = {
        {"patch", make<CwemFrPatch>(), kPatchCentreX - 120, kPatchCentreY + 85},
        {"patch write", make<CwemFrPatchW>(), 300 + 5, 115 + 5},
        {"tone copy", make<CwemFrToneCopy>(), 72 + 5, 117 + 95},
        {"bend", make<CwemFrBend>(), 72 + 90, 647 + 75},
        {"modulation", make<CwemFrMod>(), 120 + 40, 355 + 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        show(c.frame);
        // A result of 1 means that the frame took the press although no widget lies under the
        // point.
        EXPECT_EQ(press(c.frame, c.x, c.y), 1);
        release(c.frame, c.x, c.y);
        EXPECT_EQ(press(c.frame, 1005, 830), 0);  // off the plate
        release(c.frame, 1005, 830);
        // Hidden, nothing is offered.
        c.frame->flags |= kFrameHidden;
        EXPECT_EQ(press(c.frame, c.x, c.y), 0);
        release(c.frame, c.x, c.y);
    }
    // Checked once for all the cases: no press on a plate or beside it queued a command or a
    // parameter.
    EXPECT_EQ(commandQueue->count, 0u);
    EXPECT_EQ(outgoingParamQueue->count, 0u);
}

TEST_F(PopupsTest, PatchWriteButtonsSendNothingThemselves) {
    auto* write = make<CwemFrPatchW>();
    show(write);
    // Two slots and the four widgets that follow the 64 slots, among them 65 for the USB memory
    // and 66 for WRITE. No release handler is installed here, so anything queued would come from
    // the widgets themselves.
    for (int k : {0, 9, 64, 65, 66, 67}) {
        SCOPED_TRACE(k);
        clickWidget(write, write->widgets[k]);
        EXPECT_EQ(write->widgets[k]->getValue(), 1);  // released in place: the value moved
        EXPECT_EQ(commandQueue->count, 0u);
        EXPECT_EQ(outgoingParamQueue->count, 0u);
    }
}

TEST_F(PopupsTest, TheWriteGoesToTheLitSlotOfTheChosenMemory) {
    auto* write = make<CwemFrPatchW>();
    patchWSendWrite(write);  // nothing lit
    EXPECT_EQ(commandQueue->count, 0u);
    struct Case {
        int slot, userMemory, command;
    };
    // The two ranges adjoin: user memory slots use 112 to 175, the others 176 to 239. Slot 63
    // gives 112 + 63 = 175 and 176 + 63 = 239, which proves both ends.
    for (const Case& c : {Case{0, 1, 112}, Case{0, 0, 176}, Case{63, 1, 175}, Case{63, 0, 239}}) {
        patchSelectSlot(write, c.slot);
        write->userMemory = c.userMemory;
        patchWSendWrite(write);
        ASSERT_EQ(queued().size(), 1u);
        EXPECT_EQ(queued()[0], (WemQueCmd{c.command, 0, 0}));
        // Emptied by hand, so that the next case again finds exactly one command.
        commandQueue->count = 0;
    }
    // A full queue drops the write.
    commandQueue->count = kQueueCapacity;
    patchWSendWrite(write);
    patchWCheckUsb(write);
    EXPECT_EQ(commandQueue->count, kQueueCapacity);
    commandQueue->count = 0;
}

TEST_F(PopupsTest, UsbMemoryIsLitOnlyByTheAnswerToItsOwnRequest) {
    auto* write = make<CwemFrPatchW>();
    // "Connected" that nobody asked for leaves the memory as it was.
    write->userMemory = 1;
    patchWSetConnectState(write, kUsbConnected);
    EXPECT_EQ(write->userMemory, 1);
    EXPECT_EQ(write->usbMemory, 0);

    patchWCheckUsb(write);
    EXPECT_EQ(queued().size(), 1u);
    EXPECT_EQ(queued()[0].id, 17);
    // While the answer is awaited neither memory is lit; the answer settles which one it becomes.
    EXPECT_EQ(write->userMemory + write->usbMemory, 0);
    EXPECT_TRUE(write->popFlags & kPatchWAwaitingUsb);
    patchWSetConnectState(write, kUsbConnected);
    EXPECT_EQ(write->usbMemory, 1);
    EXPECT_EQ(write->userMemory, 0);
    EXPECT_FALSE(write->popFlags & kPatchWAwaitingUsb);

    // An answer that is not "connected" is taken too: a late USB CONNECT then cannot move
    // the write off the user memory and past its protection check.
    patchWCheckUsb(write);
    patchWSetConnectState(write, 0);
    EXPECT_EQ(write->userMemory, 1);
    EXPECT_FALSE(write->popFlags & kPatchWAwaitingUsb);
    // The refusal above ended the wait, so this late answer counts as one that nobody asked for.
    patchWSetConnectState(write, kUsbConnected);
    EXPECT_EQ(write->userMemory, 1);
    EXPECT_EQ(write->usbMemory, 0);

    // A user memory lit by the screen itself, with the bit left set, ends the wait too.
    patchWCheckUsb(write);
    write->userMemory = 1;
    patchWSetConnectState(write, kUsbConnected);
    EXPECT_EQ(write->userMemory, 1);
    EXPECT_EQ(write->usbMemory, 0);

    // So is the user's own choice of the user memory while the answer is awaited.
    patchWCheckUsb(write);
    patchWChooseUserMemory(write);
    EXPECT_FALSE(write->popFlags & kPatchWAwaitingUsb);
    patchWSetConnectState(write, kUsbConnected);
    EXPECT_EQ(write->userMemory, 1);
    EXPECT_EQ(write->usbMemory, 0);
}

TEST_F(PopupsTest, WritingToAnUnprotectedUserSlotReachesTheInstrument) {
    connect();
    auto* write = make<CwemFrPatchW>();
    actAsScreenForPatchWrite(write);
    openPatchWrite(write);
    paramSystemValues[0] = 87;
    paramSystemValues[1] = 32;
    // Program 5 differs from the slot written to, so the log can tell the change of bank from the
    // selection of slot 9.
    paramSystemValues[2] = 5;
    clickWidget(write, write->widgets[9]);  // B2
    EXPECT_EQ(patchLitSlot(write), 9);
    clickWidget(write, write->widgets[66]);  // WRITE
    EXPECT_TRUE(write->flags & kFrameHidden);
    // In order: the write, 112 + 9 = 121; then 251; then the selection, 48 + 9 = 57.
    const std::vector<WemQueCmd> want = {{112 + 9, 0, 0}, {251, 1, 1}, {57, 1, 1}};
    EXPECT_EQ(queued(), want);
    // 251 resends the current program 5 with the second value changed from 32 to 0, and only then
    // does 57 move to program 9. The USB test expects 534 where the write has 533 here.
    EXPECT_EQ(dispatchAndAnswer(write),
              command(469 + 9, 533) + cc(87, 0, 5) + cc(87, 0, 9) + dump());
    EXPECT_EQ(sim().slot(0, 9), sim().temporaryPatch());
}

TEST_F(PopupsTest, AProtectedUserSlotIsNeitherWrittenNorSelected) {
    connect();
    auto* write = make<CwemFrPatchW>();
    actAsScreenForPatchWrite(write);
    openPatchWrite(write);
    paramSystemValues[159 - 135 + 9] = 1;  // WRITE PROTECT B2
    const std::vector<uint8_t> before = sim().slot(0, 9);
    // The answer has to be scripted before the dispatch, because the message box comes up while
    // the queued write is being handled.
    win32SimScriptMessageBox(IDOK);
    clickWidget(write, write->widgets[9]);
    clickWidget(write, write->widgets[66]);
    const std::vector<WemQueCmd> want = {{112 + 9, 0, 0}};
    // The pop-up queues the write even for a protected slot. It is the dispatcher that refuses it,
    // which is why the log below stays empty.
    EXPECT_EQ(queued(), want);
    EXPECT_EQ(dispatchAndAnswer(write), Log{});
    EXPECT_EQ(win32SimLastMessageBox().text, u"s66");
    EXPECT_EQ(sim().slot(0, 9), before);
}

TEST_F(PopupsTest, WritingToUsbMemoryAsksTheInstrumentFirst) {
    connect();
    auto* write = make<CwemFrPatchW>();
    actAsScreenForPatchWrite(write);
    openPatchWrite(write);
    paramSystemValues[0] = 87;
    paramSystemValues[1] = 32;
    paramSystemValues[2] = 5;
    paramSystemValues[159 - 135 + 9] = 1;    // the user slot's protection does not apply
    clickWidget(write, write->widgets[65]);  // USB memory
    EXPECT_EQ(write->usbMemory + write->userMemory, 0);
    // The request and its answer share the id 538, so the helper passes the answer on and the USB
    // memory lights.
    EXPECT_EQ(dispatchAndAnswer(write), command(538));
    EXPECT_EQ(write->usbMemory, 1);
    EXPECT_EQ(write->userMemory, 0);

    clickWidget(write, write->widgets[9]);
    clickWidget(write, write->widgets[66]);
    // With 252 the second value stays 32 for both program changes, where the user memory test has
    // 0.
    EXPECT_EQ(dispatchAndAnswer(write),
              command(469 + 9, 534) + cc(87, 32, 5) + cc(87, 32, 9) + dump());
    EXPECT_EQ(sim().slot(1, 9), sim().temporaryPatch());
}

TEST_F(PopupsTest, WithoutTheUsbMemoryTheWriteStaysInUserMemory) {
    connect();
    // Set after connecting and before the click, so that the request is answered with not
    // connected.
    sim().setConnected(0);
    auto* write = make<CwemFrPatchW>();
    actAsScreenForPatchWrite(write);
    openPatchWrite(write);
    clickWidget(write, write->widgets[65]);
    dispatchAndAnswer(write);
    EXPECT_EQ(write->userMemory, 1);
    EXPECT_EQ(write->usbMemory, 0);
    // Connected later, unasked: the write still goes to the user memory, checked.
    patchWSetConnectState(write, kUsbConnected);
    clickWidget(write, write->widgets[0]);
    clickWidget(write, write->widgets[66]);
    // 112 is slot 0 of the user memory. Had the unasked answer moved the choice, the first command
    // would be 176.
    EXPECT_EQ(queued().front().id, 112);
}

TEST_F(PopupsTest, ToneCopyCommandsByTonePair) {
    // Rows are the source tone and columns the destination. The ids 240 to 245 run row by row and
    // skip the diagonal, since a tone is not copied onto itself: source 1 to destination 2 gives
    // 243.
    const int want[3][3] = {{-1, 240, 241}, {242, -1, 243}, {244, 245, -1}};
    for (int s = 0; s < 3; ++s)
        for (int d = 0; d < 3; ++d) EXPECT_EQ(toneCopyCommandOf(s, d), want[s][d]);
    EXPECT_EQ(toneCopyCommandOf(3, 0), -1);
    EXPECT_EQ(toneCopyCommandOf(0, -1), -1);
    auto* copy = make<CwemFrToneCopy>();
    // Equal tones have no command, so the push must leave the queue empty.
    copy->source = copy->destination = 0;
    toneCopyPushCommand(copy);
    copy->source = 7;  // out of range
    toneCopyPushCommand(copy);
    EXPECT_EQ(commandQueue->count, 0u);
}

TEST_F(PopupsTest, ToneCopyChosenInTheListsReachesTheInstrument) {
    connect();
    auto* copy = make<CwemFrToneCopy>();
    ASSERT_EQ(copy->widgetCount, 4);
    screen.released = [this, copy](CwemUIObjBase* w) {
        if (w->owner != copy || w->getValue() == w->lastValue) return;
        switch (w->getParamId()) {
        case kToneCopyCopy:
            toneCopyPushCommand(copy);
            copy->flags |= kFrameHidden;
            break;
        case kToneCopyCancel: copy->flags |= kFrameHidden; break;
        default:
            // Reached when a list is released with a new value. Clearing the flag gives the
            // buttons back, without which the later click on the copy button would be passed over.
            copy->popFlags &= ~kToneCopyListsOnly;
            screen.routePending = 0;
            break;
        }
    };
    show(copy);
    copy->popFlags = 0;
    // Opens a list with one click and chooses a row with a second. Both lists go through the
    // handler above, so each pick ends with the buttons usable again.
    auto pick = [&](CwemUIObjBase* list, int row) {
        const WemPoint c = at(list);
        click(copy, c.x, c.y);  // opens
        EXPECT_TRUE(static_cast<CwemUIListEdit*>(list)->isOpen);
        EXPECT_TRUE(copy->popFlags & kToneCopyListsOnly);
        // While it is open the buttons take nothing.
        EXPECT_EQ(copy->widgets[0]->handleInput(screen.foldEvent(0, 0, 0)), 0);
        // Rows are 10 high and begin 9.5 below the list's centre, and 5 more reaches the middle of
        // a row. Row 1 is therefore clicked 24.5 below the centre.
        click(copy, c.x - 13, c.y + 9.5f + 10.0f * row + 5);
        EXPECT_FALSE(static_cast<CwemUIListEdit*>(list)->isOpen);
    };
    pick(copy->widgets[2], 1);  // TONE 2
    pick(copy->widgets[3], 2);  // TONE 3
    EXPECT_EQ(copy->source, 1);
    EXPECT_EQ(copy->destination, 2);
    EXPECT_EQ(outgoingParamQueue->count, 0u);  // the lists send nothing themselves
    EXPECT_EQ(commandQueue->count, 0u);
    EXPECT_FALSE(copy->popFlags & kToneCopyListsOnly);
    // A marker value in the source tone, looked for in the destination tone at the end to show
    // that the copy took place.
    paramImageCurrent.cells[toneBase(1) + kToneOsc] = 3;
    clickWidget(copy, copy->widgets[0]);
    EXPECT_TRUE(copy->flags & kFrameHidden);
    const std::vector<WemQueCmd> want = {{243, 0, 0}};
    EXPECT_EQ(queued(), want);
    settle();
    EXPECT_EQ(appDispatchCommands(), 0);
    EXPECT_FALSE(received().empty());
    EXPECT_EQ(paramImageCurrent.cells[toneBase(2) + kToneOsc], 3);
}

TEST_F(PopupsTest, WhileAListIsOpenTheButtonsArePassedOver) {
    auto* copy = make<CwemFrToneCopy>();
    show(copy);
    // The flag is set by hand, so the test covers the passing over alone, without any list being
    // open.
    copy->popFlags = kToneCopyListsOnly;
    const WemPoint p = at(copy->widgets[1]);
    EXPECT_EQ(press(copy, p.x, p.y), 1);  // on the plate
    EXPECT_EQ(static_cast<CwemUIButton*>(copy->widgets[1])->pressed, 0);
    release(copy, p.x, p.y);
    copy->popFlags = 0;
    // The same point as before; only the flag differs, so it alone decides whether the button goes
    // down.
    press(copy, p.x, p.y);
    EXPECT_EQ(static_cast<CwemUIButton*>(copy->widgets[1])->pressed, 1);
    release(copy, p.x, p.y);
}

TEST_F(PopupsTest, BendRangeSpinsAndModSwitchWorkOnTheImage) {
    auto* bend = make<CwemFrBend>();
    auto* mod = make<CwemFrMod>();
    ASSERT_EQ(bend->widgetCount, 2);
    ASSERT_EQ(mod->widgetCount, 1);
    EXPECT_EQ(bend->flags, kFrameRedraw | kFrameHidden | kFrameKeepBackground);
    // Unlike the bend panel, the modulation panel is built visible, so it is clicked below without
    // being shown first.
    EXPECT_EQ(mod->flags, kFrameRedraw | kFrameKeepBackground);
    EXPECT_EQ(bend->widgets[0]->getCell(), &image.cells[kCellBendRangeUp]);
    EXPECT_EQ(bend->widgets[1]->getCell(), &image.cells[kCellBendRangeDown]);
    EXPECT_EQ(mod->widgets[0]->getCell(), &image.cells[kCellModSw]);
    EXPECT_EQ(wemSpriteAbsPos(mod->sprite).x, 120.0f);
    EXPECT_EQ(wemSpriteAbsPos(mod->widgets[0]->sprite).y, 355.0f - 12);

    show(bend);
    image.cells[kCellBendRangeUp] = 2;
    // The cell was written directly, so the panel has to take up the 2 before the click steps it
    // to 3.
    bend->update();
    clickWidget(bend, bend->widgets[0]);  // the up arrow of BEND RANGE UP
    EXPECT_EQ(image.cells[kCellBendRangeUp], 3);
    std::vector<MidiQEntry> out = sent();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].paramId, kParamBendRangeUp);
    EXPECT_EQ(out[0].value, 3);

    clickWidget(mod, mod->widgets[0]);  // MOD SW on
    EXPECT_EQ(image.cells[kCellModSw], 1);
    // The first call already took the bend message, so the single entry here belongs to the
    // switch.
    out = sent();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].paramId, kParamModSw);
    EXPECT_EQ(out[0].value, 1);
}

TEST_F(PopupsTest, ShownPanelsDrawTheirPlatesAndHiddenOnesNothing) {
    struct Case {
        const char* what;
        CwemFrame* frame;
        int x, y;  // on the plate, on no widget
    };
    const Case cases[] = {
        {"patch", make<CwemFrPatch>(), 305, 290},
        {"patch write", make<CwemFrPatchW>(), 305, 120},
        {"tone copy", make<CwemFrToneCopy>(), 77, 212},
        {"bend", make<CwemFrBend>(), 162, 722},
        {"modulation", make<CwemFrMod>(), 160, 380},
    };
    auto* window = static_cast<CosWinWin32*>(appWindows.synth.win->window);
    auto pixel = [&](int x, int y) {
        std::vector<uint32_t> px;
        int w = 0, h = 0;
        win32SimWindowPixels(window->hwnd, &px, &w, &h);
        // The top byte is masked off, so a point outside the window returns a value that no masked
        // pixel can equal.
        return x < w && y < h ? px[(size_t)y * w + x] & 0xFFFFFF : 0xDEADBEEFu;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The hidden pass comes first, since a plate already painted at this point would make the
        // check below fail. The redraw flag is set too, so that hiding is the only reason to draw
        // nothing.
        c.frame->flags |= kFrameHidden | kFrameRedraw;
        wemSetDrawState();
        screen.setViewport();
        c.frame->draw();
        window->swapBuffers();
        EXPECT_NE(pixel(c.x, c.y), 0x808080u);
        show(c.frame);
        c.frame->flags |= kFrameRedraw;
        wemSetDrawState();
        c.frame->draw();
        window->swapBuffers();
        EXPECT_EQ(pixel(c.x, c.y), 0x808080u);
        EXPECT_FALSE(c.frame->flags & kFrameRedraw);  // drawn once
        c.frame->flags |= kFrameHidden;
    }
}

}  // namespace
