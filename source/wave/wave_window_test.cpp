// The wave window: where it opens, the input it chooses at start, Run/Stop and the menu's
// input change through the command queue, and the ring cleared ahead on the clock.
#include "testing/wave_testing.h"

#include "app_dispatch.h"
#include "resource.h"

#include <gtest/gtest.h>
#include <win32_sim_desktop.h>

#include <math.h>

namespace {

using wave_testing::FakeInput;
using wave_testing::WaveSession;

// Adds to the shared session a way to pass one event through the real window loop, so the tests
// exercise the queue, the screen and the commands together.
class WaveWindowTest : public WaveSession {
protected:
    // One turn of the window loop after the event.
    void send(uint16_t id, uint16_t arg = 1) {
        // The loop goes on until it takes id 0, so one call handles the event, any command it
        // queued and an idle turn in which a pending draw is made.
        evQuePush(waveCtx.queue, id, arg, 0);
        waveWindowLoop();
    }
};

TEST_F(WaveWindowTest, OpensCentredAt544By435WithItsTitleAndClass) {
    ASSERT_EQ(waveStartup(), 0);
    ASSERT_NE(waveCtx.win, nullptr);
    ASSERT_NE(screen(), nullptr);
    // The client size reaches the screen through openScreen, before the parts are built.
    EXPECT_EQ(screen()->width, 544);
    EXPECT_EQ(screen()->height, 435);
    HWND h = static_cast<CosWinWin32*>(waveCtx.win->window)->hwnd;
    EXPECT_EQ(FindWindowW(TEXT("WindowClass3"), TEXT("ORVA WAVE VIEWER")), h);
    EXPECT_EQ(waveViewerIsOpen(), 1);
    RECT client, outer;
    GetClientRect(h, &client);
    GetWindowRect(h, &outer);
    EXPECT_EQ(client.right, 544);
    EXPECT_EQ(client.bottom, 435);
    int sw = 0, sh = 0;
    appSystem->getScreenSize(&sw, &sh);
    // With no saved rectangle the outer corner is centred using the client size: a screen 1920
    // wide would give (1920 - 544) / 2 = 688.
    EXPECT_EQ(outer.left, (sw - 544) / 2);
    EXPECT_EQ(outer.top, (sh - 435) / 2);
    // No input named for the instrument and none saved: nothing opened, no ring.
    EXPECT_EQ(currentAudioIn, nullptr);
    // waveChooseInput returned -1 before inputOpened, so neither Run nor the capture command was
    // issued.
    EXPECT_EQ(screen()->ring.buffer, nullptr);
    EXPECT_EQ(screen()->run, 0);
    // The input selection opens under the menu bar, at the frame's left edge.
    int x = 0, y = 0, frame = 0, caption = 0, menu = 0;
    EXPECT_EQ(waveDialogPos(&x, &y), 0);
    waveCtx.win->window->getFrameWidth(&frame);
    waveCtx.win->window->getCaptionHeight(&caption);
    waveCtx.win->window->getMenuHeight(&menu);
    EXPECT_GT(menu, 0) << "the viewer's window has its menu";
    EXPECT_EQ(x, outer.left - frame);
    EXPECT_EQ(y, outer.top + caption + menu + 38);
}

TEST_F(WaveWindowTest, ADamagedSavedRectangleOpensCentred) {
    // Saved by no window: inverted, empty, or larger than any screen.
    const int rects[][4] = {{500, 400, 100, 100}, {10, 10, 10, 10}, {0, 0, 900000, 900000}};
    for (const auto& r : rects) {
        // The fixture is set up once for the whole test, so each rectangle tears that session down
        // and starts from a new one.
        TearDown();
        SetUp();
        // Clears the default placement, otherwise the rectangle would not be looked at.
        userSettings.waveDefaultPlacement = 0;
        memcpy(userSettings.waveRect, r, sizeof r);
        ASSERT_EQ(waveStartup(), 0);
        RECT client;
        GetClientRect(static_cast<CosWinWin32*>(waveCtx.win->window)->hwnd, &client);
        // The widths are -400, 0 and 900000. The first two fall below the minimum of 272 and the
        // last exceeds 4096, so each case opens at the normal size.
        EXPECT_EQ(client.right, 544) << r[0] << "," << r[1] << "," << r[2] << "," << r[3];
        EXPECT_EQ(client.bottom, 435);
    }
}

TEST_F(WaveWindowTest, StartChoosesTheInstrumentOrTheSavedInput) {
    struct Case {
        const char* saved;
        int kind;
        int openedKind;  // -1: nothing opened
        // Position within the list of openedKind; it is not read when nothing is opened.
        int openedIndex;
    };
    // MME: "Line In", "KZ-03 Audio", "Shared"; ASIO: "KZ-03 ASIO", "Shared".
    const Case cases[] = {
        {"", -1, 0, 1},           // the first MME device whose name holds "KZ-03"
        {"Line In", 0, 0, 0},     // the saved name in its kind
        {"KZ-03 ASIO", 1, 1, 0},  // in the ASIO list
        {"Shared", 2, 0, 2},      // any other kind: the MME list first
        {"Shared", 1, 1, 1},     {"KZ-03", 0, -1, 0},  // the saved name must match whole
        {"Line In", 1, -1, 0},                         // and in the saved kind only
        {"Gone", 2, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "saved '" << c.saved << "' kind " << c.kind);
        TearDown();
        SetUp();
        FakeInput* mme[3] = {addInput(0, "Line In"), addInput(0, "KZ-03 Audio"),
                             addInput(0, "Shared")};
        FakeInput* asio[2] = {addInput(1, "KZ-03 ASIO"), addInput(1, "Shared")};
        // An empty name is left unsaved, which sends waveChooseInput to its search for the model.
        if (c.saved[0]) saveInput(c.saved, c.kind);
        ASSERT_EQ(waveStartup(), 0);
        if (c.openedKind < 0) {
            EXPECT_EQ(currentAudioIn, nullptr);
            EXPECT_EQ(screen()->ring.buffer, nullptr);
            continue;
        }
        FakeInput* d = c.openedKind == 0 ? mme[c.openedIndex] : asio[c.openedIndex];
        EXPECT_EQ(currentAudioIn, d);
        EXPECT_EQ(currentAudioKind, c.openedKind);
        // One start shows that the capture command ran during waveStartup, without a turn of the
        // window loop.
        EXPECT_EQ(d->starts, 1);
        EXPECT_EQ(screen()->run, 1);
        EXPECT_EQ(screen()->capture, 1);
        EXPECT_NE(screen()->ring.buffer, nullptr);
        EXPECT_EQ(std::u16string(userSettings.audioInName), std::u16string(d->name));
        // The saved kind is replaced by the one opened: "Shared" saved with kind 2 ends with kind
        // 0.
        EXPECT_EQ(userSettings.audioDriverKind, c.openedKind);
        EXPECT_EQ(inputName(), std::u16string(d->name));
    }
}

TEST_F(WaveWindowTest, RunAgainMakesANewRingWithoutRestartingAndStopStopsTheInput) {
    FakeInput* d = addInput(0, "KZ-03 Audio");
    ASSERT_EQ(waveStartup(), 0);
    ASSERT_EQ(d->starts, 1);
    // Left in the queue on purpose, since no turn runs before the next Run has to drop it.
    d->push({100, -100, 200, -200});
    // The clock must move, or the new ring's start time could equal the old one's.
    win32SimAdvanceMs(50);
    const uint64_t firstStart = screen()->ring.startMs;

    // Run is already 1 here; the command is queued all the same, and draining it rebuilds the
    // ring.
    waveSetRun(screen(), 1);
    waveOnCommand();
    EXPECT_EQ(d->starts, 1) << "the running input is not started again";
    EXPECT_GT(screen()->ring.startMs, firstStart);
    EXPECT_EQ(tavSystem->waveMgr->front, nullptr) << "blocks of the old ring are dropped";
    EXPECT_EQ(screen()->capture, 1);

    waveSetStop();
    waveOnCommand();
    EXPECT_EQ(screen()->run, 0);
    // waveSetStop changes the button and queues the command; the capture flag falls only when
    // waveOnCommand drains it.
    EXPECT_EQ(screen()->capture, 0);
    EXPECT_EQ(d->stops, 1);
    EXPECT_EQ(screen()->panel->widget(kWaveWidgetRun)->getValue(), 0);
    // Stopped, blocks are taken from the queue but not copied.
    d->push({1, 2, 3, 4});
    // Read after the push but before the turn, because blocks reach the ring only when onEvent
    // drains the queue.
    const int written = screen()->ring.written;
    send(0);
    EXPECT_EQ(tavSystem->waveMgr->front, nullptr);
    EXPECT_EQ(screen()->ring.written, written);

    waveSetRun(screen(), 1);
    waveOnCommand();
    // The stop cleared the running state, so this Run starts the device a second time.
    EXPECT_EQ(d->starts, 2);
    EXPECT_EQ(screen()->panel->widget(kWaveWidgetRun)->getValue(), 1);
}

TEST_F(WaveWindowTest, InputChosenInTheMenuAllocatesTwiceInOneTurnAndTheSecondWins) {
    FakeInput* d = addInput(0, "KZ-03 Audio");
    ASSERT_EQ(waveStartup(), 0);
    // waveStartup has read the rate already, so the check below counts from here.
    const int reads = d->rateReads;
    d->push({5, 5, 5, 5});
    win32SimAdvanceMs(20);
    const uint64_t before = appSystem->getTime();
    send(kWaveEvSetInput);
    // Each new ring reads the input's rate once, so two reads mean two allocations: one from
    // ownEvent and one from the command drained at the end of that turn.
    EXPECT_EQ(d->rateReads, reads + 2) << "1030, then the 273/1 it pushed";
    EXPECT_EQ(waveCommandQueue->count, 0u);
    EXPECT_EQ(d->starts, 1);
    const WaveRing& r = screen()->ring;
    ASSERT_NE(r.buffer, nullptr);
    // The block pushed above is gone. ownEvent empties the input queue before the screen gets a
    // chance to drain it.
    EXPECT_EQ(r.written, 0);
    EXPECT_GE(r.startMs, before);
    EXPECT_EQ(screen()->capture, 1);
    EXPECT_EQ(screen()->run, 1);
}

TEST_F(WaveWindowTest, BlocksArriveInTheRingAndTheRingIsClearedAheadOnTheClock) {
    // At 100 frames a second and 4 bytes a frame, each one-second block is 400 bytes and the whole
    // ring of 110 blocks is 44000.
    FakeInput* d = addInput(0, "KZ-03 Audio", 100);  // 400-byte seconds
    ASSERT_EQ(waveStartup(), 0);
    CwemUIWave* s = screen();
    ASSERT_NE(s->ring.buffer, nullptr);
    // The write pointer need not start at the front of the buffer, so the place of the first block
    // is taken before anything is written.
    const int lead = (int)(s->ring.write - s->ring.buffer);
    d->push({7, -7, 8, -8});
    send(0);
    int16_t got[4];
    // Four samples make two stereo frames, 8 bytes in all, stored as left, right, left, right.
    memcpy(got, s->ring.buffer + lead, 8);
    EXPECT_EQ(got[0], 7);
    EXPECT_EQ(got[3], -8);
    EXPECT_TRUE(s->graph->timing);

    // 104 s on, the blocks from 107 on (and round to 1) are cleared.
    memset(s->ring.buffer, 0x55, s->ring.size);
    // Subtracts the time already gone, so that the ring's age is exactly 104 seconds when the next
    // turn runs.
    win32SimAdvanceMs(104000 - (appSystem->getTime() - s->ring.startMs));
    send(0);
    // Looks at the last byte of a block, which shows that the clearing reached its end. For block
    // 107 that is byte 107 * 400 + 399 = 43199.
    auto cleared = [&](int block) { return s->ring.buffer[block * 400 + 399] == 0; };
    EXPECT_FALSE(cleared(106));
    // Clearing starts 3 seconds ahead, at 104 + 3 = 107, and covers 5 blocks. After block 109 it
    // goes on at block 0.
    for (int b : {107, 108, 109, 0, 1}) EXPECT_TRUE(cleared(b)) << b;
    EXPECT_FALSE(cleared(2));
}

TEST_F(WaveWindowTest, ButtonsAndMenuEventsGoThroughTheCommandQueue) {
    addInput(0, "KZ-03 Audio");
    ASSERT_EQ(waveStartup(), 0);
    waveQuePush(0);  // dropped
    EXPECT_EQ(waveCommandQueue->count, 0u);
    // Nothing is drained during these pushes, so the last three meet a full queue.
    for (uint32_t i = 0; i < kQueueCapacity + 3; ++i) waveQuePush(kWaveCmdWindowAction);
    EXPECT_EQ(waveCommandQueue->count, kQueueCapacity) << "a full queue drops the command";
    waveOnCommand();
    EXPECT_EQ(waveCommandQueue->count, 0u);
    // However many window actions were queued, they set the same flag, which is why a single print
    // job is expected below.
    EXPECT_EQ(waveCtx.actionRequest, 1);
    // The window action prints the window's picture.
    makeTempFolder("wave_print");
    win32SimSetPrintFolder(host.c_str());
    win32SimClearPrintJobs();
    win32SimScriptPrintDialog(true);
    // Printing happens after the loop has finished its events, so an idle turn is enough to carry
    // it out.
    send(0);
    EXPECT_EQ(waveCtx.actionRequest, 0);
    const auto jobs = win32SimPrintJobs();
    ASSERT_EQ(jobs.size(), 1u);
    ASSERT_FALSE(jobs[0].pages.empty());
    ASSERT_FALSE(jobs[0].pages[0].images.empty());
    const auto& image = jobs[0].pages[0].images[0];
    // The longer side is compared, so the check holds whether the picture is printed upright or
    // turned.
    EXPECT_EQ(std::max(image.sourceWidth, image.sourceHeight), 544);
    win32SimSetPrintFolder(nullptr);

    // The close button posts WM_CLOSE to the viewer, which comes back as its close event.
    waveQuePush(kWaveCmdClose);
    waveOnCommand();
    // The close message was only posted; pumping and dispatching bring it into the viewer's queue.
    // The window loop is not used here because it would take the close event and shut the program
    // down.
    appSystem->pumpMessages(0);
    appSystem->dispatchEvents();
    bool closing = false;
    for (uint32_t i = 0; i < waveCtx.queue->count; ++i)
        closing |= waveCtx.queue->entries[i].id == kWinEvClose;
    EXPECT_TRUE(closing);
}

TEST_F(WaveWindowTest, AnInputChosenInTheAudioSettingReplacesTheRunningOne) {
    FakeInput* first = addInput(0, "KZ-03 Audio");
    FakeInput* other = addInput(0, "Line In");
    ASSERT_EQ(waveStartup(), 0);
    ASSERT_EQ(currentAudioIn, first);
    // The dialog's answer: the second device of the same kind.
    audioSettingData& d = appDispatch.audio;
    memset(&d, 0, sizeof d);
    d.count[0] = 2;
    memcpy(d.devices[0][0], first->name, sizeof d.devices[0][0]);
    memcpy(d.devices[0][1], other->name, sizeof d.devices[0][1]);
    d.storedKind = d.currentKind = 0;
    // The saved device is number 0 and the chosen one number 1 within the same kind, so the dialog
    // reports a change of device only, which is audio selection 2.
    d.savedIndex[0] = 0;
    d.selection[0] = 1;
    d.ok = 1;
    appDispatch.audioOver = waveCtx.win;
    appAudioSettingDone();
    EXPECT_EQ(first->stops, 1);
    EXPECT_EQ(first->closes, 1);
    EXPECT_EQ(waveCtx.audioSelection, 2);
    // Peeked and not popped, because the turn below has to handle this event.
    EXPECT_EQ(evQuePeek(waveCtx.queue), kWaveEvSetInput) << "the window hears of it";
    send(0);
    EXPECT_EQ(currentAudioIn, other);
    // The old device was stopped and closed by the dialog's answer; the new one starts when the
    // queued event reaches captureOn.
    EXPECT_EQ(captureRunning, 1);
    EXPECT_EQ(screen()->run, 1);
    EXPECT_EQ(screen()->capture, 1);
    EXPECT_NE(screen()->ring.buffer, nullptr);
    EXPECT_EQ(inputName(), u"Line In");
    EXPECT_EQ(std::u16string(userSettings.audioInName), u"Line In");
    other->push({3, 3, 4, 4});
    send(0);
    // Four 16-bit samples are 8 bytes, counted from zero because the change of input made a new
    // ring.
    EXPECT_EQ(screen()->ring.written, 8);
}

TEST_F(WaveWindowTest, PlacementAndInputAreKeptInTheViewersPartOfTheSettings) {
    makeTempFolder("wave_settings");
    // Sends the settings to a temporary folder, so the test neither reads nor changes the user's
    // own.
    setenv("XDG_DATA_HOME", host.c_str(), 1);
    userSettingsLoad();  // the defaults, written
    // Kept to show later that the editor's value in the store did not change.
    const std::u16string midiIn(userSettings.midiInName);
    addInput(0, "KZ-03 Audio");
    ASSERT_EQ(waveStartup(), 0);
    CosWinI* w = waveCtx.win->window;
    w->moveTo(40, 30);
    // The move event makes ownEvent store the window's outer rectangle.
    send(kWinEvMove);
    EXPECT_EQ(userSettings.waveDefaultPlacement, 0);
    CosRect outer;
    w->getWindowRect(&outer);
    EXPECT_EQ(userSettings.waveRect[0], 40);
    EXPECT_EQ(userSettings.waveRect[2], 40 + outer.width());
    const std::vector<int> rect(userSettings.waveRect, userSettings.waveRect + 4);
    userSettings.midiInName[0] = 'X';  // the editor's part is not the viewer's to write
    userSettingsSaveWavePart();

    // Wipes the values in memory, so what is checked below can only have come from the store.
    memset(&userSettings, 0, sizeof userSettings);
    userSettingsLoad();
    EXPECT_EQ(std::u16string(userSettings.audioInName), u"KZ-03 Audio");
    EXPECT_EQ(userSettings.audioDriverKind, 0);
    EXPECT_EQ(userSettings.waveDefaultPlacement, 0);
    EXPECT_EQ(std::vector<int>(userSettings.waveRect, userSettings.waveRect + 4), rect);
    // The 'X' written in memory was not saved, so the editor's earlier name comes back.
    EXPECT_EQ(std::u16string(userSettings.midiInName), midiIn);

    // The next start opens where the window was, at the same outer size.
    waveWindowDestroy();
    releaseDevices();
    ASSERT_EQ(tavSystemCreate(), 1);
    addInput(0, "KZ-03 Audio");
    // The rectangle now comes from the settings, so this start goes through the step that takes
    // the frame off again.
    ASSERT_EQ(waveStartup(), 0);
    CosRect again;
    waveCtx.win->window->getWindowRect(&again);
    EXPECT_EQ(std::vector<int>(
                  {again.left, again.top, again.left + again.width(), again.top + again.height()}),
              rect);
    // A resize reaches the screen and is kept too.
    waveCtx.win->window->setClientSize(700, 500);
    send(0);
    EXPECT_EQ(screen()->width, 700);
    EXPECT_EQ(screen()->height, 500);
    waveCtx.win->window->getWindowRect(&again);
    // What is stored is the outer width, which includes the frame, and not the client width of
    // 700.
    EXPECT_EQ(userSettings.waveRect[2] - userSettings.waveRect[0], again.width());
    unsetenv("XDG_DATA_HOME");
}

TEST_F(WaveWindowTest, ThePanelsControlsDriveTheCaptureAndTheTrace) {
    FakeInput* d = addInput(0, "KZ-03 Audio");
    ASSERT_EQ(waveStartup(), 0);
    auto click = [&](int x, int y) {
        // The pointer is placed before the press, because a press takes its position from the last
        // pointer events.
        send(kEvPointerX, (uint16_t)x);
        send(kEvPointerY, (uint16_t)y);
        send(kEvLeftButton, kArgPress);
        send(kEvLeftButton, kArgRelease);
    };
    CwemFrGraph* g = screen()->graph;
    click(40, 52);  // RUN/STOP
    EXPECT_EQ(screen()->run, 0);
    EXPECT_EQ(screen()->capture, 0);
    // Each click runs whole turns of the loop, so the queued capture command has already been
    // carried out here.
    EXPECT_EQ(d->stops, 1);
    click(40, 52);
    EXPECT_EQ(screen()->run, 1);
    EXPECT_EQ(d->starts, 2);
    click(104, 68);  // CH2 off
    EXPECT_EQ(g->showLeft, 1);
    EXPECT_EQ(g->showRight, 0);
    // The TIME/DIV knob turned by a drag round its centre (166, 54): up is the middle base.
    send(kEvPointerX, 166);
    // The drag begins below the centre, passes its left side and ends above it: half a turn
    // clockwise in two quarter turns, with the button held throughout.
    send(kEvPointerY, 54 + 18);
    send(kEvLeftButton, kArgPress);
    send(kEvPointerX, 166 - 18);
    send(kEvPointerY, 54);
    send(kEvPointerX, 166);
    send(kEvPointerY, 54 - 18);
    send(kEvLeftButton, kArgRelease);
    EXPECT_EQ(g->timeBase, 7) << "180 degrees of 300 over 14 steps";
    const int fast = g->timeBase;
    EXPECT_LT(fast, kWaveFirstSlowBase);
    click(216, 72);  // SLOW
    // The slow button changes both values through onWidgetRedraw: the graph gets a new time base
    // and starts rolling.
    EXPECT_EQ(g->rolling, 1);
    EXPECT_GE(g->timeBase, kWaveFirstSlowBase);
    // INPUT opens the input selection, the AUDIO SETTING dialog.
    win32SimScriptDialog(IDD_AUDIO_SETTING, {{Win32SimDialogStep::Click, IDCANCEL, 0, u""}});
    // The dialog opens inside this click, when the loop drains the input command, so its answer
    // had to be scripted beforehand.
    click(344, 68);
    EXPECT_EQ(win32SimDialogOpened().templateId, IDD_AUDIO_SETTING);
    EXPECT_EQ(waveCommandQueue->count, 0u);
}

TEST_F(WaveWindowTest, TheScreenDrawsAsAScope) {
    FakeInput* d = addInput(0, "KZ-03 Audio");
    ASSERT_EQ(waveStartup(), 0);
    // Two sines, 440 Hz and 660 Hz, for a tenth of a second.
    std::vector<int16_t> frames;
    // 4410 frames at 44100 a second last 0.1 s. Each pass adds the left sample and then the right,
    // the order the ring keeps.
    for (int i = 0; i < 4410; ++i) {
        frames.push_back((int16_t)(20000 * sin(2 * M_PI * 440 * i / 44100.0)));
        frames.push_back((int16_t)(9000 * sin(2 * M_PI * 660 * i / 44100.0)));
    }
    d->push(frames);
    // More than the refresh interval of 100 ms, so the next turn marks both parts for redrawing.
    win32SimAdvanceMs(150);
    send(0);
    EXPECT_TRUE(screen()->graph->triggered);
    EXPECT_GT(screen()->graph->pointCount, 100);
    const std::string png = std::string(KZ_BUILD_DIR) + "/wave_screen.png";
    // Checks that the picture can be written; its contents are not compared with anything.
    EXPECT_TRUE(
        win32SimWritePng(static_cast<CosWinWin32*>(waveCtx.win->window)->hwnd, png.c_str()));
}

}  // namespace
