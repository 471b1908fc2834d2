// The synthesizer screen's structure, input routing and parameter flow.
#include "testing/synth_testing.h"

#include <windows.h>

namespace {

using synthtest::SynthScreen;

// Stands in for a frame to see what the screen hands it: the records its input got and
// the order in which it was drawn.
class SpyFrame : public CwemFrame {
public:
    // The parameter hides the inherited kind, so the assignment goes through this->. A null list
    // means that this spy's draws are not recorded.
    SpyFrame(int kind, std::vector<int>* drawn) : drawn(drawn) { this->kind = kind; }
    void setMode(int) override {}
    // The record is copied at the moment of the call, so a test can look at it after the screen
    // has changed its own input again. The result is whatever take holds, 0 unless a test sets it.
    int handleInput(InputState in) override {
        seen.push_back(in.rec);
        return take;
    }
    void drawChildren() override {
        if (drawn) drawn->push_back(kind);
    }
    // Borrowed from the test and shared by several spies, so the list has to outlive every draw of
    // the screen.
    std::vector<int>* drawn;
    std::vector<WemInputRecord> seen;
    int take = 0;
};

// Replaces a frame of the screen by a spy over the whole window.
SpyFrame* spy(CwemUISynth* s, int kind, unsigned flags, std::vector<int>* drawn = nullptr) {
    // The allocation and the pool access below work on the current managers, not on one passed in.
    // The scope makes this screen's managers current, so that the sprite comes from the pool the
    // screen uses.
    WemCurrentScope scope(s->texMng, s->spriteMng, s->objMng);
    auto* f = new SpyFrame(kind, drawn);
    const int at = wemSpriteAlloc(wemTexture(0));
    // The allocator returns an index. The frame wants a pointer into the pool.
    f->sprite = &wemCurSpriteMng->pool[at];
    f->sprite->visible = 1;
    // At the full design size from the top left corner, every point the tests press lies over the
    // spy, whichever kind it replaces.
    f->sprite->width = kDesignWidth;
    f->sprite->height = kDesignHeight;
    wemSpriteSetTopLeft(f->sprite, 0, 0);
    f->kind = kind;
    // The frame shares the screen's own input record, as the opening test checks for the real
    // frames.
    f->screenInput = &s->input;
    f->flags = flags | kFrameRedraw;
    f->place(s->input);
    // The real frame is destroyed here. Pointers to it or its widgets that were taken before this
    // call must not be used afterwards.
    delete s->frames[kind];
    s->frames[kind] = f;
    return f;
}

TEST_F(SynthScreen, OpensEveryFrameWithTheNavigatorHidden) {
    CwemUISynth* s = openScreen();
    EXPECT_EQ(s->built, 1);
    EXPECT_EQ(s->width, 1011);
    EXPECT_EQ(s->height, 837);
    EXPECT_EQ(s->paramImage, &paramImageCurrent);
    EXPECT_EQ(s->input.image, &paramImageCurrent);
    for (int k = 0; k < kSynthFrames; ++k) {
        ASSERT_NE(s->frames[k], nullptr) << k;
        EXPECT_EQ(s->frames[k]->kind, k);
        EXPECT_EQ(s->frames[k]->screenInput, &s->input);
        // Nothing but the kinds listed here may be hidden after opening. The comparison works both
        // ways: a pop-up left open fails as surely as a main frame left hidden.
        EXPECT_EQ(hidden(k), k >= kFrNavigator || k == kFrScrollV || k == kFrScrollH ||
                                 k == kFrPatch || k == kFrPatchW || k == kFrToneCopy ||
                                 k == kFrBend || k == kFrBalloon || k == kFrEffect ||
                                 k == kFrToneMini)
            << k;
    }
    EXPECT_EQ(s->screenFlags & kSynthNavigator, 0u);
    // The panels hang on their header's sprite, so moving a header carries its four panels along
    // and their positions are relative to it.
    for (int tone = 0; tone < 3; ++tone)
        for (int f = 0; f < 4; ++f)
            EXPECT_EQ(s->panel(tone, f)->sprite->parent, s->header(tone)->sprite);
    EXPECT_EQ(synthNaviPage(s), kFrNavigator);
    EXPECT_EQ(synthScreen, s);
    // The pointer is cleared together with the delete, so nothing can reach the destroyed screen
    // through it. The destructor itself has to reset the global synthScreen.
    delete screen;
    screen = nullptr;
    EXPECT_EQ(synthScreen, nullptr);
}

TEST_F(SynthScreen, NavigatorAtStartShowsItAndTakesThePresses) {
    // Has to be set before the screen opens, because the setting is applied while it opens.
    userSettings.navigatorAtStart = 1;
    CwemUISynth* s = openScreen();
    EXPECT_TRUE(s->screenFlags & kSynthNavigator);
    // Both spies cover the whole window, so the position of the press cannot decide which of them
    // gets it. Only the navigator mode can.
    SpyFrame* page = spy(s, kFrNavigator, kFrameFixedV | kFrameFixedH);
    SpyFrame* panel = spy(s, kFrTonePanels, 0);
    press(300, 300);
    EXPECT_EQ(page->seen.size(), 1u);
    EXPECT_TRUE(panel->seen.empty());
}

TEST_F(SynthScreen, MissingPictureLeavesNoFrame) {
    // Picture 200 refused: its size in the loaded pack's index set to nothing.
    auto* sizeWord = const_cast<uint8_t*>(appLinkManager->index) + 8 * 200 + 4;
    // The index belongs to the loaded pack, which other tests use too, so the four bytes are kept
    // and put back.
    uint8_t saved[4];
    memcpy(saved, sizeWord, 4);
    memset(sizeWord, 0, 4);
    // The screen is built by hand here because open is expected to fail and return 0.
    screen = static_cast<CwemUISynth*>(synthScreenNew());
    EXPECT_EQ(screen->open(), 0);
    // Restored directly after open. EXPECT does not leave the test on a failure, so this line is
    // reached even when open returns something else.
    memcpy(sizeWord, saved, 4);
    EXPECT_EQ(screen->built, 0);
    // A failed open keeps the managers but not a single frame. They go away with close, which
    // therefore has to work on a screen that was never built.
    EXPECT_NE(screen->texMng, nullptr);
    EXPECT_NE(screen->spriteMng, nullptr);
    for (CwemFrame* f : screen->frames) EXPECT_EQ(f, nullptr);
    ev(kEvLeftButton, kArgPress);  // does nothing on a screen that is not built
    screen->close();
    EXPECT_EQ(screen->texMng, nullptr);
    EXPECT_EQ(screen->objMng, nullptr);
}

TEST_F(SynthScreen, DrawsInDrawOrderOnlyWhenAsked) {
    CwemUISynth* s = openScreen();
    std::vector<int> drawn;
    // Every kind gets a spy on the same list, so the list ends up holding the kinds in the order
    // of their draws.
    for (int k = 0; k < kSynthFrames; ++k) spy(s, k, 0, &drawn);
    // Without a pending draw the call must reach no frame at all.
    s->drawPending = 0;
    s->draw();
    EXPECT_TRUE(drawn.empty());
    s->drawPending = 1;
    // A one-time request: draw serves it and sets it back to 0.
    s->fullRedraw = 1;
    s->draw();
    EXPECT_EQ(s->fullRedraw, 0);
    // The draw order is not the order of the kinds: 9 and 10 come first, 1 and 2 last. Each kind
    // from 0 to 37 stands here once, so the comparison also fails when a frame is left out or
    // drawn twice.
    const std::vector<int> order = {9,  10, 0,  13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
                                    23, 24, 25, 26, 27, 12, 11, 28, 6,  8,  3,  4,  29,
                                    7,  5,  30, 37, 31, 32, 33, 34, 35, 36, 1,  2};
    EXPECT_EQ(drawn, order);
}

TEST_F(SynthScreen, ScrollBarsFollowTheClientSize) {
    CwemUISynth* s = openScreen();
    // A client size and the bars expected at that size.
    struct Case {
        int w, h;
        bool vShown, hShown;
    };
    // The content is 1011 x 837. Being 6 pixels short on both axes still brings no bar, while 11
    // short in width or 137 in height does. The last case shows that the axes are judged apart.
    for (const Case& c : {Case{1011, 837, false, false}, Case{1005, 831, false, false},
                          Case{1000, 700, true, true}, Case{1011, 700, true, false}}) {
        s->width = c.w;
        s->height = c.h;
        // Width and height are written directly, so the event is what makes the screen work out
        // its bars and offsets again.
        ev(kEvResized, 1);
        EXPECT_EQ(!hidden(kFrScrollV), c.vShown) << c.w << "x" << c.h;
        EXPECT_EQ(!hidden(kFrScrollH), c.hShown) << c.w << "x" << c.h;
        // Without a bar the user could not scroll back, so the offset of a hidden bar's axis has
        // to be 0.
        if (!c.vShown) {
            EXPECT_EQ(s->input.scrollY, 0);
        }
        if (!c.hShown) {
            EXPECT_EQ(s->input.scrollX, 0);
        }
    }
    // At 1000 x 700 the offsets run down to -11 and -137 with the thumbs at their start.
    s->width = 1000;
    ev(kEvResized, 1);
    // Setting a thumb alone does not move the content here. The resize event that follows turns
    // the thumb positions into offsets.
    setThumb(kFrScrollV, 0);
    setThumb(kFrScrollH, 0);
    ev(kEvResized, 1);
    EXPECT_EQ(s->input.scrollX, -11);
    EXPECT_EQ(s->input.scrollY, -137);
    // 1000 lies far past the end of either thumb's travel.
    setThumb(kFrScrollV, 1000);
    setThumb(kFrScrollH, 1000);
    ev(kEvResized, 1);  // clamped to the end of the travel
    EXPECT_EQ(s->input.scrollX, 0);
    EXPECT_EQ(s->input.scrollY, 0);
    setThumb(kFrScrollV, 0);
    ev(kEvResized, 1);
    // The wheel moves the vertical bar, and does nothing while it is hidden.
    ev(kEvWheelForward);
    EXPECT_EQ(s->scrollBar(kFrScrollV)->thumb()->getValue(), 10);
    // 700 high: travel 558, thumb 558 x 578 / 715 long, so 106 steps; trunc(137 x (10 / 106 - 1)).
    EXPECT_EQ(s->input.scrollY, -124);
    s->width = 1011;
    s->height = 837;
    ev(kEvResized, 1);
    // Cleared first, so that a wheel event acting on the hidden bar would show up as a new
    // request.
    s->relayoutPending = 0;
    ev(kEvWheelForward);
    EXPECT_EQ(s->relayoutPending, 0);
    EXPECT_EQ(s->input.scrollY, 0);
}

// Frames that scroll get the pointer in content coordinates; the fixed ones (scroll bars,
// the navigator pages, the menu's fixed axis) where they are drawn.
TEST_F(SynthScreen, PressesReachFramesWithTheirOwnScrollShift) {
    CwemUISynth* s = openScreen();
    s->width = 1000;
    s->height = 700;
    ev(kEvResized, 1);
    setThumb(kFrScrollV, 0);
    setThumb(kFrScrollH, 0);
    // The first resize brings up the bars. The second one is needed to read the thumbs that were
    // set after it.
    ev(kEvResized, 1);
    // Asserted rather than expected, because the 11 and 137 in the table below mean nothing with
    // other offsets.
    ASSERT_EQ(s->input.scrollX, -11);
    ASSERT_EQ(s->input.scrollY, -137);
    // dx and dy are what the frame should see added to the pointer. The scroll offset is
    // subtracted, so (400, 300) becomes (400 + 11, 300 + 137) = (411, 437) for a frame that
    // scrolls both ways.
    struct Case {
        int kind;
        unsigned flags;
        float dx, dy;
    };
    const Case cases[] = {
        {kFrScrollV, kFrameFixedH | kFrameFixedV, 0, 0},
        {kFrMenu, kFrameFixedV, 11, 0},
        {kFrTonePanels, 0, 11, 137},
        {kFrEffect, 0, 11, 137},
        {kFrNavigator, kFrameFixedH | kFrameFixedV, 0, 0},
    };
    for (const Case& c : cases) {
        SpyFrame* f = spy(s, c.kind, c.flags);
        press(400, 300);
        ASSERT_EQ(f->seen.size(), 1u) << c.kind;
        EXPECT_FLOAT_EQ(f->seen[0].x, 400 + c.dx) << c.kind;
        EXPECT_FLOAT_EQ(f->seen[0].y, 300 + c.dy) << c.kind;
        // The position where the press began has to be shifted like the current one, or a drag
        // would start with a jump of 11 pixels.
        EXPECT_FLOAT_EQ(f->seen[0].pressX, 400 + c.dx) << c.kind;
        // The spy covers the whole window, so it is hidden before the next kind has its turn.
        f->flags |= kFrameHidden;
    }
    // Navigator mode offers the pages what is drawn where it is drawn, too.
    spy(s, kFrTonePanels, 0)->flags |= kFrameHidden;
    // Set directly, so that the test depends on the routing alone and not on what else opening the
    // navigator does.
    s->screenFlags |= kSynthNavigator;
    SpyFrame* page = spy(s, 33, kFrameFixedH | kFrameFixedV);
    press(400, 300);
    ASSERT_EQ(page->seen.size(), 1u);
    EXPECT_FLOAT_EQ(page->seen[0].x, 400);
    EXPECT_FLOAT_EQ(page->seen[0].y, 300);
    // The shift belongs to the routing only. Afterwards neither shift flag may be left, and the
    // screen's own record holds the window position 400, not the content position 411.
    EXPECT_EQ(s->flags & (kSynthShiftedX | kSynthShiftedY), 0u);
    EXPECT_FLOAT_EQ(s->input.x, 400);
}

TEST_F(SynthScreen, PressElsewhereClosesThePopups) {
    CwemUISynth* s = openScreen();
    s->setView(1, 1);
    EXPECT_FALSE(hidden(kFrBend));
    // The left panel's flag has to follow the pop-up, both when it opens and when a press
    // elsewhere closes it.
    EXPECT_TRUE(frame<CwemFrLeft>(kFrLeft)->panelFlags & kLeftBendOn);
    // Taken while the pop-up is open, so that the next press surely lands on it, 5 pixels in from
    // its left edge and halfway down.
    const WemRect bend = s->frames[kFrBend]->getRect();
    press((int)(bend.left + 5), (int)(bend.top + bend.height / 2));  // on the pop-up
    EXPECT_FALSE(hidden(kFrBend));
    press(600, 500);
    EXPECT_TRUE(hidden(kFrBend));
    EXPECT_FALSE(frame<CwemFrLeft>(kFrLeft)->panelFlags & kLeftBendOn);

    // Two pop-ups are open together, and the single press below has to close both. The menu's
    // writeOpen must go back to 0 with the write pop-up.
    synthShowPatchWrite(s, 1);
    synthShowToneCopy(s, 1);
    EXPECT_EQ(frame<CwemFrMenu>(kFrMenu)->writeOpen, 1);
    press(600, 700);
    EXPECT_TRUE(hidden(kFrPatchW));
    EXPECT_TRUE(hidden(kFrToneCopy));
    EXPECT_EQ(frame<CwemFrMenu>(kFrMenu)->writeOpen, 0);
}

TEST_F(SynthScreen, PendingActions) {
    CwemUISynth* s = openScreen();
    // An action number, the command it should queue and that command's first argument. A command
    // of -1 stands for an action that queues nothing.
    struct Case {
        int action, command, arg;
    };
    for (const Case& c :
         {Case{12, 48, 1}, Case{75, 111, 1}, Case{3, 264, 1}, Case{6, 3, 0}, Case{7, 4, 0},
          Case{2, -1, 0}, Case{4, -1, 0}, Case{10, -1, 0}, Case{76, -1, 0}}) {
        s->pendingAction = c.action;
        // Cleared for each case, so that the 1 found afterwards comes from this action.
        s->inputUsed = 0;
        // The action runs with the next event of whatever sort, so a plain pointer move is enough.
        // It is used up at once: pendingAction returns to -1.
        ev(kEvMove);
        EXPECT_EQ(s->pendingAction, -1);
        EXPECT_EQ(s->inputUsed, 1) << c.action;
        // Reading the commands also takes them off the queue, so each case sees only its own.
        const auto cmds = commands();
        if (c.command < 0) {
            EXPECT_TRUE(cmds.empty()) << c.action;
        } else {
            ASSERT_EQ(cmds.size(), 1u) << c.action;
            EXPECT_EQ(cmds[0].id, c.command);
            EXPECT_EQ(cmds[0].a, c.arg);
        }
    }
    // Action 5 stands apart from the table because it does more than queue a command: it also
    // raises the close request and leaves the navigator mode, which has to be on beforehand for
    // that to show.
    s->screenFlags |= kSynthNavigator;
    s->pendingAction = 5;
    ev(kEvMove);
    EXPECT_EQ(commands()[0].id, 6);
    EXPECT_EQ(appRequests.naviCloseRequest, 1);
    EXPECT_EQ(s->screenFlags & kSynthNavigator, 0u);
    // The requests are global and outlive the screen, so the flag is taken back for the tests that
    // follow.
    appRequests.naviCloseRequest = 0;
}

TEST_F(SynthScreen, ShiftEntersTheAlternateModeUnlessPlayingBack) {
    CwemUISynth* s = openScreen();
    ev(kEvShift1, 1);
    EXPECT_EQ(s->input.shiftHeld, 1);
    EXPECT_TRUE(s->frames[kFrTonePanels]->flags & kFrameAltMode);
    ev(kEvShift1, 0);
    EXPECT_FALSE(s->frames[kFrTonePanels]->flags & kFrameAltMode);
    // During playback the key is still noted in shiftHeld, but the frames keep their normal mode.
    alistCtx.state |= kAlistPlaying;
    ev(kEvShift2, 1);
    EXPECT_EQ(s->input.shiftHeld, 1);
    EXPECT_FALSE(s->frames[kFrTonePanels]->flags & kFrameAltMode);
}

// Parameter flow: received values reach the widgets that show them and travel on.
TEST_F(SynthScreen, ReceivedValuesReachTheWidgets) {
    CwemUISynth* s = openScreen();
    // The cast gives access to the angle and its scale, which the common widget type does not
    // offer here.
    auto* cutoff = dynamic_cast<CwemUIVolume*>(widget(kFrTonePanels + kPanelFilter, 274));
    ASSERT_NE(cutoff, nullptr);
    // The cell gets its value before the message is queued, so the tick finds 90 in both places.
    toneCell(0, toneCellOffset(274)) = 90;
    receive(107, 274, 90);
    tick();
    EXPECT_EQ(cutoff->getValue(), 90);
    // The knob itself turned, not only its value.
    EXPECT_FLOAT_EQ(cutoff->angle,
                    (90 - cutoff->minimum) * cutoff->degreesPerStep + cutoff->startAngle);
    // The sprite is what gets drawn, so its angle is checked besides the widget's own.
    EXPECT_FLOAT_EQ(cutoff->sprite->angle, cutoff->angle);
    EXPECT_EQ(frame<CwemFrBalloon>(kFrBalloon)->balloonTarget, cutoff);
    EXPECT_FALSE(hidden(kFrBalloon));
    const auto out = sent();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].category, 107);
    EXPECT_EQ(out[0].paramId, 274);
    EXPECT_EQ(out[0].value, 90);
    EXPECT_EQ(out[0].send, 0);  // not sent back to the instrument
    // Entries are passed on with a time stamp, which must have been filled in.
    EXPECT_NE(out[0].timeMs, 0u);

    // Tone 2 while tone 1 is selected: refreshed, no balloon; so for send 2 and dumps.
    synthHideBalloon(s);
    toneCell(0, kToneSelect) = 1;
    toneCell(1, toneCellOffset(274)) = 33;
    // Category 108 addresses tone 2 with the same parameter id that 107 uses for tone 1. The
    // widget is therefore looked up four kinds further on, among tone 2's panels.
    receive(108, 274, 33);
    tick();
    EXPECT_EQ(widget(kFrTonePanels + 4 + kPanelFilter, 274)->getValue(), 33);
    EXPECT_TRUE(hidden(kFrBalloon));
    toneCell(0, toneCellOffset(274)) = 12;
    receive(107, 274, 12, 2);
    tick();
    EXPECT_EQ(cutoff->getValue(), 12);
    EXPECT_TRUE(hidden(kFrBalloon));
    appFlags |= kAppBulkTransfer;
    receive(107, 274, 12);
    tick();
    EXPECT_TRUE(hidden(kFrBalloon));
    // A plain assignment, which ends the bulk transfer and leaves only the balloon option set.
    appFlags = kViewBalloons;
    drain();

    // A received value switches its section on when the editor switch is off.
    cell(kCellFilterSw) = 0;
    // Needed after writing the cell by hand: the panel keeps its own switched-off flag, and this
    // brings it in line with the cell.
    s->refreshAll();
    EXPECT_TRUE(panelFlagsOf(s->panel(0, kPanelFilter)) & kPanelSwitchedOff);
    receive(107, 274, 5);
    tick();
    EXPECT_EQ(cell(kCellFilterSw), 1);
    EXPECT_FALSE(panelFlagsOf(s->panel(0, kPanelFilter)) & kPanelSwitchedOff);
}

TEST_F(SynthScreen, QueueTickTakesOnlyTheActionListCommand) {
    CwemUISynth* s = openScreen();
    // Three commands go in. One of them has a visible effect, and the tick still empties the whole
    // queue, so the other two are dropped and not kept for later.
    wemQuePush(commandQueue, 48, 1, 0);
    wemQuePush(commandQueue, 10, 1, 0);
    wemQuePush(commandQueue, 252, 1, 0);
    tick();
    EXPECT_EQ(s->input.screen[kRecAlistOpen], 1);
    EXPECT_EQ(commandQueue->count, 0u);
}

TEST_F(SynthScreen, UsbConnectLeavesThePatchWritePopupOpen) {
    CwemUISynth* s = openScreen();
    synthShowPatchWrite(s, 1);
    synthShowPatch(s, 1);
    // Both the write pop-up and the menu ask about the connection, and the one answer received
    // below has to reach both.
    patchWCheckUsb(frame<CwemFrPatchW>(kFrPatchW));
    frame<CwemFrMenu>(kFrMenu)->startConnectionCheck();
    receive(538, 538, 1);
    tick();
    EXPECT_FALSE(hidden(kFrPatchW));
    // The same message closes the patch pop-up, which tells the two pop-ups apart.
    EXPECT_TRUE(hidden(kFrPatch));
    EXPECT_EQ(frame<CwemFrPatchW>(kFrPatchW)->usbMemory, 1);
    EXPECT_EQ(frame<CwemFrMenu>(kFrMenu)->bankWords[2], 1);
    // This message does close the write pop-up, so it was not merely stuck open.
    receive(40, 138, 100);
    tick();
    EXPECT_TRUE(hidden(kFrPatchW));
}

TEST_F(SynthScreen, ProgramNumberOutsideTheSlotsKeepsTheSelection) {
    CwemUISynth* s = openScreen();
    // The link keeps the program number in the system values before passing it on.
    paramSystemValues[137 - 135] = 10;
    receive(40, 137, 10);
    tick();
    // Gives the lit slot only if exactly one is lit. With none or with two it gives -1, so a slot
    // left lit beside the new one fails the test too.
    auto lit = [this](int kind) {
        const int32_t* cells = kind == kFrPatch ? frame<CwemFrPatch>(kind)->slotCells
                                                : frame<CwemFrPatchW>(kind)->slotCells;
        int n = -1, count = 0;
        for (int i = 0; i < kPatchSlots; ++i)
            if (cells[i] == 1) n = i, ++count;
        return count == 1 ? n : -1;
    };
    EXPECT_EQ(lit(kFrPatch), 10);
    EXPECT_EQ(lit(kFrPatchW), 10);
    // Number and letter both count from zero: 10 = 8 x 1 + 2, so letter 1 and number 2.
    EXPECT_EQ(frame<CwemFrMenu>(kFrMenu)->patchNumber, 2);
    EXPECT_EQ(frame<CwemFrMenu>(kFrMenu)->patchLetter, 1);
    // 64 is the first number past the last slot, -1 lies below the first. The bad number also
    // stands in the system values, so every reader has to check the range itself.
    for (int bad : {64, -1, 1000}) {
        paramSystemValues[137 - 135] = bad;
        receive(40, 137, bad);
        tick();
        EXPECT_EQ(lit(kFrPatch), 10) << bad;
        EXPECT_EQ(lit(kFrPatchW), 10) << bad;
        EXPECT_EQ(frame<CwemFrMenu>(kFrMenu)->patchNumber, 2) << bad;
    }
    (void)s;
}

TEST_F(SynthScreen, FullOutgoingQueueStillRefreshesThePanels) {
    CwemUISynth* s = openScreen();
    // Filled to the last entry, so there is no room left for passing the received value on.
    for (uint32_t i = 0; i < kQueueCapacity; ++i)
        midiQPush(outgoingParamQueue, 106, 237, 0, 0, 0, 1);
    toneCell(0, kToneAmp) = 77;
    receive(107, 283, 77);
    tick();
    EXPECT_EQ(widget(kFrTonePanels + kPanelAmp, 283)->getValue(), 77);
    // Still exactly full: the new value was not queued, and its loss must not keep the panel from
    // being refreshed.
    EXPECT_EQ(outgoingParamQueue->count, kQueueCapacity);
    (void)s;
}

}  // namespace

namespace {

// While the action list plays back, the balloon follows every replayed value in its wide
// form, buttons included; a reload request of the window hides it.
TEST_F(SynthScreen, PlaybackBalloonAndReloadRequest) {
    CwemUISynth* s = openScreen();
    alistCtx.state |= kAlistPlaying;
    // The switch cells of the three tones lie side by side, so + 1 is tone 2.
    cell(kCellAmpSw + 1) = 0;
    receive(550, 557, 0);  // AMP SW of tone 2: a button
    tick();
    CwemFrBalloon* b = frame<CwemFrBalloon>(kFrBalloon);
    EXPECT_EQ(b->balloonTarget, widget(kFrTonePanels + 4 + kPanelAmp, 557));
    EXPECT_FALSE(hidden(kFrBalloon));
    alistCtx.state = 0;
    // flags and screenFlags are separate words. The request is made in flags, and the last check
    // makes sure that it does not turn up in screenFlags.
    s->flags |= kSynthHideBalloon;  // as the window's reload request leaves it
    tick();
    EXPECT_TRUE(hidden(kFrBalloon));
    // The tick has to clear the request, or it would hide every later balloon as well.
    EXPECT_EQ(s->flags & kSynthHideBalloon, 0u);
    EXPECT_EQ(s->screenFlags & kSynthHideBalloon, 0u);
}

}  // namespace

namespace {

// Records what a captured widget receives, without needing a sprite or a cell.
class SpyWidget : public CwemUIObjBase {
public:
    int handleInput(InputState in) override {
        seen.push_back(in.rec);
        return 0;
    }
    std::vector<WemInputRecord> seen;
};

// A captured widget gets the pointer shifted only along the axes its frame scrolls.
TEST_F(SynthScreen, CapturedWidgetsGetTheirFramesShift) {
    CwemUISynth* s = openScreen();
    s->width = 1000;
    s->height = 700;
    ev(kEvResized, 1);
    setThumb(kFrScrollV, 0);
    setThumb(kFrScrollH, 0);
    ev(kEvResized, 1);
    struct Case {
        int kind;
        float dx, dy;
    };
    // One frame for each sort of scrolling: fixed on both axes (a scroll bar and a navigator
    // page), fixed on the vertical axis only, and free on both.
    for (const Case& c : {Case{kFrScrollV, 0, 0}, Case{kFrNavigator + 2, 0, 0},
                          Case{kFrMenu, 11, 0}, Case{kFrTonePanels + 1, 11, 137}}) {
        SpyWidget w;
        // The shift is chosen by the owner frame, so the widget needs one although the frame does
        // not list it.
        w.owner = s->frames[c.kind];
        {
            // Capturing works on the current object manager. The block ends this scope before the
            // move is sent.
            WemCurrentScope scope(s->texMng, s->spriteMng, s->objMng);
            wemObjCapture(&w);
        }
        moveTo(400, 300);
        ASSERT_FALSE(w.seen.empty()) << c.kind;
        EXPECT_FLOAT_EQ(w.seen.back().x, 400 + c.dx) << c.kind;
        EXPECT_FLOAT_EQ(w.seen.back().y, 300 + c.dy) << c.kind;
        // The widget lives on the stack for one round of the loop. Its capture is cleared and its
        // owner unset before it dies, or the manager would be left with a pointer to it.
        WemCurrentScope scope(s->texMng, s->spriteMng, s->objMng);
        wemObjClear();
        w.owner = nullptr;
    }
    // After all these shifted deliveries the screen's own position is still the unshifted one.
    EXPECT_FLOAT_EQ(s->input.x, 400);
    EXPECT_FLOAT_EQ(s->input.y, 300);
}

}  // namespace
