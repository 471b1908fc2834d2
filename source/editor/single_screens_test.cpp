// The title, loading, setting and system windows with their screens, driven through
// their own queues and loops on the virtual clock.
#include "fr_setting.h"
#include "fr_system.h"
#include "single_screens.h"
#include "splash.h"

#include "os_font.h"
#include "param_model.h"
#include "link_glue.h"
#include "testing/single_screens_testing.h"

#include <sys/stat.h>

#include <cmath>

namespace {

using smalltest::SmallScreens;

// The slot is read again on each call, so the result follows a window that was closed and opened
// again; a pointer kept from before would not.
CwemUITitle* titleScreen() { return static_cast<CwemUITitle*>(appWindows.title.screen); }
CwemFrSplash* splash() { return static_cast<CwemFrSplash*>(titleScreen()->frame); }
// The slot holds only the base screen type, and the frame belongs to CwemUISingle, hence the two
// casts. The screen must exist: a null one would be dereferenced here.
CwemFrSetting* settingPanel() {
    return static_cast<CwemFrSetting*>(
        static_cast<CwemUISingle*>(appWindows.setting.screen)->frame);
}
CwemFrSystem* systemPanel() {
    return static_cast<CwemFrSystem*>(static_cast<CwemUISingle*>(appWindows.system.screen)->frame);
}
// A missing label and a label without text both give the empty string, so a comparison reports a
// mismatch instead of reading through null.
std::u16string labelText(const CwemFrSetting* p) {
    return p->folderLabel && p->folderLabel->text ? std::u16string(p->folderLabel->text) : u"";
}
// The system cells start at id 135, so id 138 is cell 3. It returns a reference, so a test can
// write the cell as well as read it; an id below 135 would index before the array.
int32_t& systemValue(int id) { return paramSystemValues[id - 135]; }

// --- Title and splash --------------------------------------------------------------------

TEST_F(SmallScreens, TheTitleEndsAfterItsLengthOrAtEscape) {
    titleWindowOpen();
    ASSERT_NE(titleScreen(), nullptr);
    ASSERT_EQ(titleScreen()->built, 1);
    const std::vector<Win32SimSoundCall> sounds = win32SimSoundCalls();
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_NE(sounds[0].sound.find(u"ORVA_StartUp.wav"), std::u16string::npos);
    titleWindowLoop();
    // Each pass of the loop takes time of its own: the rule is seen by the screen.
    const uint64_t start = titleScreen()->startTime;
    // Moves the clock to exactly 8000 ms after the start, whatever the loop above has used up. The
    // arithmetic is unsigned, so the clock must not be past that point yet or the step would wrap
    // to a huge one.
    win32SimAdvanceMs(start + kTitleLengthMs - titleClock());
    titleScreen()->onEvent(0, 0, 0);
    EXPECT_EQ(appRequests.titleDone, 0) << "8000 ms is not yet more than its length";
    // At 8001 ms the elapsed time exceeds the length for the first time, which pins the comparison
    // as strictly greater.
    win32SimAdvanceMs(1);
    titleScreen()->onEvent(0, 0, 0);
    EXPECT_EQ(appRequests.titleDone, 1);
    // The screen only raises the request; it takes another pass of the loop to close the title
    // window and leave the synthesizer's in place.
    titleWindowLoop();
    EXPECT_EQ(appWindows.title.win, nullptr);
    EXPECT_NE(appWindows.synth.win, nullptr);

    titleWindowOpen();
    titleWindowLoop();
    feed(appWindows.title, titleWindowLoop, {{kEvEscape, 1}});
    titleWindowLoop();
    EXPECT_EQ(appWindows.title.win, nullptr) << "escape ends it at once";
}

TEST_F(SmallScreens, ATitleThatCannotBeBuiltStillHandsOver) {
    // Without the pack the screen has no pictures: the window ends by its own clock.
    while (rukFileNodes.head) rukNodeFree((rukNode*)rukFileNodes.head, &rukFileNodes);
    packResolved = 0;
    titleWindowOpen();
    ASSERT_NE(titleScreen(), nullptr);
    // The screen object exists although building it failed, so the built flag, not the pointer,
    // tells whether it can be used.
    EXPECT_EQ(titleScreen()->built, 0);
    titleWindowLoop();
    // With no built screen the time counts from the opening of the window, and one millisecond
    // beyond the length is enough to end it.
    win32SimAdvanceMs(kTitleLengthMs + 1);
    titleWindowLoop();
    EXPECT_EQ(appWindows.title.win, nullptr);
}

TEST_F(SmallScreens, TheSplashTintsOverTime) {
    titleWindowOpen();
    ASSERT_EQ(titleScreen()->built, 1);
    const uint64_t start = titleScreen()->startTime;
    CwemFrSplash* f = splash();
    CwemSprite* logo = f->pieces[3];
    EXPECT_FLOAT_EQ(f->pieces[0]->y, -350);
    struct Step {
        uint64_t t;
        float plate;  // grey of the plate's tint
        int logoShown;
    };
    // The plate's grey is t / 2500 while fading in, so 1250 gives 0.5 and 2000 gives 0.8. Fading
    // out it is 1 - (t - 6500) / 1500, so 7250 gives 0.5 and 8000 gives 0. The logo is hidden
    // before 1500. The times must ascend, since the clock is only moved forward.
    const Step steps[] = {
        {0, 0.0f, 0}, {1250, 0.5f, 0}, {2000, 0.8f, 1}, {7250, 0.5f, 1}, {8000, 0.0f, 1},
    };
    for (const Step& s : steps) {
        win32SimAdvanceMs(start + s.t - titleClock());
        // The first pass stores the time, the next animates by it.
        titleScreen()->onEvent(0, 0, 0);
        titleScreen()->onEvent(0, 0, 0);
        EXPECT_EQ(f->mode, kSplashTitleMode);
        EXPECT_NEAR(f->sprite->tintR, s.plate, 1e-4) << "at " << s.t;
        EXPECT_EQ(logo->visible, s.logoShown) << "at " << s.t;
        // At time 0 the scroll is skipped and the pieces keep the -350 of their table; the scroll
        // formulas would already put them at 100 and 150.
        if (s.t == 0) {
            EXPECT_FLOAT_EQ(f->pieces[0]->y, -350) << "the scrolling pieces wait for time";
            EXPECT_FLOAT_EQ(f->pieces[1]->y, -350);
            EXPECT_EQ(f->pieces[4]->visible, 0);
            EXPECT_EQ(f->pieces[5]->visible, 0);
        }
        if (s.t == 2000) {
            // The logo appears from 1500 over 1500 ms, so at 2000 it has done 500 / 1500, a third,
            // of its fade.
            EXPECT_NEAR(logo->tintA, 1.0f / 3, 1e-3);
            // The slide is 500 ms into its 2500, a sine of about 0.309, which puts the logo near
            // -118.4 on its way from -140 to -70.
            EXPECT_NEAR(logo->y, 70 * std::sin(500 * 1.5707964 / 2500) - 140, 1e-3);
            EXPECT_GT(logo->y, -140);
        }
    }
    // The scroll has no end of its own, so the last step at 8000 leaves the slow picture near
    // -516.7 and the fast one near -1366.7.
    EXPECT_NEAR(f->pieces[1]->y, 150 - 8000.0f * 500 / 6000, 1e-3);
    EXPECT_NEAR(f->pieces[0]->y, 100 - 8000.0f * 1100 / 6000, 1e-3);
}

TEST_F(SmallScreens, EarlierSplashModesFadeAndShowTogether) {
    titleWindowOpen();
    CwemFrSplash* f = splash();
    // Modes and times are passed straight to the animation, without the clock. In mode 1 the three
    // pieces share the start 1500, so at 2250 each is halfway, 750 / 1500.
    f->animate(1, 2250);
    for (int k = 3; k < 6; ++k) EXPECT_NEAR(f->pieces[k]->tintR, 0.5f, 1e-4);
    // Mode 0 begins its fade to black at 3500, so 4250 is again halfway.
    f->animate(0, 4250);
    EXPECT_NEAR(f->sprite->tintR, 0.5f, 1e-4);
    // Going back to time 0 must hide the pieces that the mode 1 call made visible. The band's
    // slide starts at 220 because the sine of 0 takes nothing off.
    f->animate(2, 0);
    EXPECT_FLOAT_EQ(f->pieces[2]->y, 220);
    EXPECT_EQ(f->pieces[3]->visible, 0);
}

// --- System panel ------------------------------------------------------------------------

TEST_F(SmallScreens, MasterTuneReadsAsThePitchOfA4) {
    // The value is centred on 1024. 24 lies 1000 below and reads a semitone lower, 2024 lies 1000
    // above and reads a semitone higher, and a single step up already changes the shown tenth.
    const struct {
        int value;
        const char* shown;
    } cases[] = {{1024, "440.0"}, {24, "415.3"}, {2024, "466.2"}, {1025, "440.1"}};
    systemWindowOpen();
    ASSERT_NE(appWindows.system.screen, nullptr);
    CwemUI* screen = appWindows.system.screen;
    for (const auto& c : cases) {
        // The cell is written behind the panel's back, so the text changes only once the panel is
        // refreshed.
        systemValue(kParamMasterTune) = c.value;
        // Any pending action refreshes the panel once.
        screen->pendingAction = 7;
        systemWindowLoop();
        EXPECT_EQ(screen->pendingAction, -1);
        EXPECT_STREQ(systemPanel()->tune->edit->text, c.shown) << c.value;
    }
    EXPECT_EQ(kTuneTable[0], -1000);
    EXPECT_EQ(kTuneTable[247], 0);
    EXPECT_EQ(kTuneTable[kTuneEntries - 1], 997);
}

TEST_F(SmallScreens, ChoosingAClockSourceSendsItAndRefreshesTheSynthesizer) {
    // Starts from another source than the one chosen below, so that the choice is a real change.
    systemValue(kParamClockSource) = 0;
    linkSendFailed = 0;
    systemWindowOpen();
    systemWindowLoop();
    // Drops what opening the window may have sent, so the later checks see only the effect of the
    // choice.
    sent();
    click(appWindows.system, systemWindowLoop, 245, 54);
    EXPECT_EQ(systemPanel()->clockSource->isOpen, 1);
    // Opening the list is not yet a choice, so the synthesizer must not be asked for anything.
    EXPECT_EQ(synth->pendingAction, -1);
    // The third row of the open list: "MIDI".
    feed(appWindows.system, systemWindowLoop,
         {{kWinEvCursorX, 232}, {kWinEvCursorY, 89}, {kWinEvLeft, 1}, {kWinEvLeft, 0}});
    EXPECT_EQ(systemPanel()->clockSource->isOpen, 0);
    // Rows count from 0, so the third row stores 2.
    EXPECT_EQ(systemValue(kParamClockSource), 2);
    EXPECT_EQ(synth->pendingAction, 1);
    // The system window's loop drains the change at once to the send path, which finds no
    // output port in this fixture.
    EXPECT_TRUE(sent().empty());
    // An empty record of sent data alone could also mean that nothing was tried; this mark,
    // cleared at the start, shows that the send path was reached.
    EXPECT_EQ(linkSendFailed, 1);

    // The list's own button closes the open list, keeping its choice.
    click(appWindows.system, systemWindowLoop, 245, 54);
    EXPECT_EQ(systemPanel()->clockSource->isOpen, 1);
    click(appWindows.system, systemWindowLoop, 245, 54);
    EXPECT_EQ(systemPanel()->clockSource->isOpen, 0);
    EXPECT_EQ(systemValue(kParamClockSource), 2);
    EXPECT_TRUE(sent().empty());
}

TEST_F(SmallScreens, TempoRedrawsReachTheSynthesizerOnlyOnTheSystemClock) {
    systemWindowOpen();
    CwemUI* screen = appWindows.system.screen;
    CwemFrSystem* p = systemPanel();
    for (int clock : {0, 1}) {
        systemValue(kParamClockSource) = clock;
        // Put back before each case, so that an action left by opening the window or by the
        // previous case is not taken for a new one.
        synth->pendingAction = -1;
        screen->onWidgetRedraw(p->systemTempo);
        // With source 1 the redraw leaves action 0 for the synthesizer; with source 0 the action
        // stays at -1, meaning none.
        EXPECT_EQ(synth->pendingAction, clock == 1 ? 0 : -1) << clock;
    }
    // A tune change shows its frequency again.
    systemValue(kParamMasterTune) = 24;
    p->tune->refresh();
    screen->onWidgetRedraw(p->tune);
    EXPECT_STREQ(p->tune->edit->text, "415.3");
}

TEST_F(SmallScreens, PatchTempoIsNeverShownNorTakesInput) {
    systemWindowOpen();
    systemWindowLoop();
    CwemFrSystem* p = systemPanel();
    EXPECT_EQ(p->patchTempo->sprite->visible, 0);
    EXPECT_EQ(p->systemTempo->sprite->visible, 1);
    // Both tempo widgets occupy the same place, so only their visibility decides which one is seen
    // and which one gets the pointer.
    EXPECT_EQ(p->patchTempo->sprite->x, p->systemTempo->sprite->x);
    EXPECT_EQ(p->patchTempo->sprite->y, p->systemTempo->sprite->y);
    // The press falls on both widgets at once, which makes it a real test that the hidden one is
    // passed over.
    feed(appWindows.system, systemWindowLoop, {{kWinEvCursorX, 310}, {kWinEvCursorY, 80}, {1, 1}});
    EXPECT_EQ(p->systemTempo->dragging, 1);
    EXPECT_EQ(p->patchTempo->dragging, 0);
}

// --- Setting panel -----------------------------------------------------------------------

TEST_F(SmallScreens, TheFolderTextIsCutAfter24Units) {
    const struct {
        const char16_t* path;
        const char16_t* shown;
    } cases[] = {
        {u"", u""},
        {u"C:\\abcdefghijklmnopqrstu", u"C:\\abcdefghijklmnopqrstu"},    // 24
        {u"C:\\abcdefghijklmnopqrstuv", u"C:\\abcdefghijklmnopqrstu~"},  // 25
    };
    for (const auto& c : cases) {
        // Room for the 24 kept units, the tilde that marks a cut and the terminator. A path of
        // exactly 24 units is shown whole; the tilde comes in addition to the 24, not in place of
        // the last.
        WCHAR out[kFolderLabelUnits + 2];
        settingFolderText(c.path, out);
        EXPECT_EQ(std::u16string(out), c.shown);
    }
}

TEST_F(SmallScreens, AMissingOrDamagedFolderShowsTheDocumentsFolder) {
    WCHAR documents[kPathUnits];
    wcscpy(documents, appDocumentsFolder());
    // With an empty documents folder the expected label would be empty too, and a panel that shows
    // nothing would pass.
    ASSERT_NE(documents[0], 0);
    WCHAR expected[kFolderLabelUnits + 2];
    settingFolderText(documents, expected);

    // This folder is never created, so the setting is well formed but names nothing.
    wcscpy(userSettings.settingFolder, (smalltest::windowsPath(host) + u"\\gone\\").c_str());
    settingWindowOpen();
    ASSERT_NE(appWindows.setting.screen, nullptr);
    EXPECT_EQ(labelText(settingPanel()), expected);
    // The folder is looked up when the panel is built, so the next case needs a fresh window.
    settingWindowClose();

    // A settings slot without its terminator is read no further than the slot.
    for (int i = 0; i < kPathUnits; ++i) userSettings.settingFolder[i] = 'A';
    wcscpy(userSettings.recentFiles[0], (smalltest::windowsPath(host) + u"\\").c_str());
    settingWindowOpen();
    EXPECT_EQ(labelText(settingPanel()), expected);
}

TEST_F(SmallScreens, TheFolderButtonChoosesTheFolder) {
    const std::string chosen = host + "/patches";
    mkdir(chosen.c_str(), 0755);
    // The dialog answers without a closing backslash, while the settings are expected to hold the
    // folder with one.
    const std::u16string folder = smalltest::windowsPath(chosen) + u"\\";
    settingWindowOpen();
    settingWindowLoop();

    // Cancelled: nothing changes.
    win32SimScriptFileDialog(Win32SimDialogKind::Folder, false);
    click(appWindows.setting, settingWindowLoop, 243, 46);
    // Both settings must still be empty, so a cancelled dialog writes neither the chosen folder
    // nor the last one.
    EXPECT_EQ(userSettings.settingFolder[0], 0);
    EXPECT_EQ(userSettings.lastFolder[0], 0);

    win32SimScriptFileDialog(Win32SimDialogKind::Folder, true, smalltest::windowsPath(chosen));
    click(appWindows.setting, settingWindowLoop, 243, 46);
    EXPECT_EQ(std::u16string(userSettings.settingFolder), folder);
    EXPECT_EQ(std::u16string(userSettings.lastFolder), folder);
    WCHAR shown[kFolderLabelUnits + 2];
    // The length of the host path varies between machines, so the expected label goes through the
    // same cut as the panel's.
    settingFolderText(folder.c_str(), shown);
    EXPECT_EQ(labelText(settingPanel()), shown);
}

TEST_F(SmallScreens, TicksSetTheNavigatorAndAskForThe100StepDisplay) {
    settingWindowOpen();
    settingWindowLoop();
    EXPECT_EQ(settingPanel()->viewOptionCell, 1);
    EXPECT_EQ(settingPanel()->navigatorCell, 0);
    click(appWindows.setting, settingWindowLoop, 48, 79);
    // The first tick changes no setting here; it leaves action 3 for the synthesizer screen to
    // carry out.
    EXPECT_EQ(synth->pendingAction, 3);
    click(appWindows.setting, settingWindowLoop, 48, 99);
    EXPECT_EQ(userSettings.navigatorAtStart, 1);
    EXPECT_TRUE(sent().empty()) << "the panel's buttons send nothing";

    // A new window builds a new panel, so a tick seen there must come from the user settings and
    // not from the old panel's cell.
    settingWindowClose();
    settingWindowOpen();
    CwemFrSetting* p = settingPanel();
    EXPECT_EQ(p->navigatorCell, 1);
    CwemUISingle* screen = static_cast<CwemUISingle*>(appWindows.setting.screen);
    // Textures are compared by address within this screen's own pool, since each screen loads its
    // pictures into a pool of its own.
    EXPECT_EQ(p->buttons[1]->sprite->texture, &screen->texMng->pool[180]) << "shown ticked";
}

TEST_F(SmallScreens, APressIsTakenAtOnceAndPresentedOnThePointersNextMove) {
    settingWindowOpen();
    settingWindowLoop();
    CwemUI* screen = appWindows.setting.screen;
    CwemFrSetting* p = settingPanel();
    // The press carries no position, so both coordinates have to be in the record before it.
    screen->onEvent(kEvPointerX, 48, 0);
    screen->onEvent(kEvPointerY, 99, 0);
    screen->onEvent(kEvLeftButton, kArgPress, 0);
    EXPECT_EQ(p->buttons[1]->pressed, 1) << "the frame took the press";
    // The press only marks a change to present; that mark is acted on by an idle or pointer event,
    // so no draw is pending yet.
    EXPECT_EQ(screen->drawPending, 0);
    // The position is the same as before: what matters is the kind of event, not a real movement.
    screen->onEvent(kEvPointerX, 48, 0);
    EXPECT_EQ(screen->drawPending, 1);
    screen->onEvent(kEvPointerX, 48, 0);
    EXPECT_EQ(screen->drawPending, 0) << "presented once";
}

// --- Pictures ----------------------------------------------------------------------------

TEST_F(SmallScreens, EachScreenShowsItsPictures) {
    titleWindowOpen();
    settingWindowOpen();
    systemWindowOpen();
    loadingWindowOpen();
    // The title fades in and its pieces come up one after another.
    for (int t = 0; t < 4200; t += 100) {
        // The 42 passes add up to 4200 ms, after the last piece has started at 3000 and well
        // before the fade to black at 6500, so the title is caught lit and still open.
        win32SimAdvanceMs(100);
        titleWindowLoop();
    }
    struct Shot {
        AppWindowSlot* slot;
        const char* name;
        int x, y;  // a point of the plate's panel colour
    };
    const Shot shots[] = {{&appWindows.title, "title", 20, 20},
                          {&appWindows.setting, "setting", 5, 60},
                          {&appWindows.system, "system", 5, 110},
                          {&appWindows.loading, "loading", 5, 64}};
    // The pictures are written only when this variable is set; the checks do not depend on it.
    const char* dir = getenv("KZ_WIN32_PNG_DIR");
    for (const Shot& s : shots) {
        ASSERT_NE(s.slot->win, nullptr) << s.name;
        EXPECT_GT(colours(*s.slot), 16u) << s.name << " shows more than a flat plate";
        // A black or never drawn window would give 0 at this point.
        EXPECT_NE(pixel(*s.slot, s.x, s.y), 0u) << s.name;
        if (dir)
            win32SimWritePng(hwnd(*s.slot),
                             (std::string(dir) + "/small-" + s.name + ".png").c_str());
    }
}

}  // namespace
