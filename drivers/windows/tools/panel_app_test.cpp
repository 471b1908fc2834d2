// The settings panel as a user meets it: started with a command line, against the kernel
// driver on the kernel stand-in with simulated units, its dialogs driven by scripts.
#include "panel_app.h"
#include "panel_build.h"
#include "panel_device.h"
#include "resource.h"

#include <mfc_sim.h>
#include <win32_registry_store.h>
#include <win32_sim.h>

#ifdef KXDP_BUILD_1127
#include "asio_test_rig.h"
#else
#include "kxwm_test_rig.h"
#endif
#include "settings.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// The program's one application object. Every run() here starts and ends this same object, so
// ExitInstance must leave it ready for another start.
extern CDrvPropApp theApp;

namespace {

using Step = Win32SimDialogStep;
const std::u16string kTitle = u"KZ-03 Driver Settings";

#ifdef KXDP_BUILD_1127
// Both PanelRig variants offer plugUnits and the SetUp and TearDown that PanelTest calls, so the
// shared tests compile against either driver rig.
class PanelRig : public ::testing::Test {
protected:
    void plugUnits(int n) {
        for (int i = 0; i < n; ++i) rig_.plug(false, 48000);
    }
    AsioRig rig_;
};
#else
class PanelRig : public KxwmFixture {
protected:
    void plugUnits(int n) {
        for (int i = 0; i < n; ++i) plugAndStart();
    }
};
#endif

// Gives each test a fresh simulated desktop and its own place for mutexes. A test first plugs
// units and scripts the dialogs it expects, then calls run(), which returns once the dialog has
// closed, and then reads the recorded dialog state and the driver's settings.
class PanelTest : public PanelRig {
protected:
    void SetUp() override {
        PanelRig::SetUp();
        // Named mutexes are seen by every process: each test program keeps its own.
        const char* tmp = getenv("KZ_TEST_TMP");
        const std::string dir =
            std::string(tmp && *tmp ? tmp : "/tmp") + "/panel-mutex-" + std::to_string(getpid());
        setenv("KZ_WIN32_RUNTIME_DIR", dir.c_str(), 1);
        win32SimResetDesktop();
        win32SimSetStrictDialogs(true);
        // 0x0409 is US English. The compared texts depend on the user's language, so it is fixed
        // here rather than taken from the machine.
        win32SimSetUserDefaultLCID(0x0409);
        win32SimClearShellCalls();
        mfcSimReset();
    }
    void TearDown() override {
        win32SimSetUserDefaultLCID(0);
        win32SimSetModulePath(u"");
        unsetenv("KZ_WIN32_RUNTIME_DIR");
        PanelRig::TearDown();
    }

    // Runs the program's start as the framework does; true when the mutex was held while
    // it ran (the panel itself ran).
    void run(const std::vector<std::u16string>& args) {
        std::vector<std::u16string> line = {u"Kxdp.exe"};
        line.insert(line.end(), args.begin(), args.end());
        mfcSimSetCommandLine(line);
        // Cleared on each run, since a test may call run() several times and an earlier result
        // would hide a panel that did not start.
        ranPanel_ = false;
        // The dialog runs to its end inside InitInstance. FALSE tells MFC not to enter its message
        // loop; ExitInstance, normally called by the framework, is called by hand and ends the
        // hold on the mutex.
        EXPECT_FALSE(theApp.InitInstance());
        theApp.ExitInstance();
    }
    // A step that notes the panel ran with its mutex taken.
    Step notePanelRunning() {
        Step s{Step::Call, 0, 0, u""};
        // Runs while the dialog is up, when the mutex must exist. OpenMutexW does not create one,
        // so a handle proves that the panel made it. Closing the handle at once keeps this probe
        // from holding the name alive after the panel ends.
        s.call = [this] {
            HANDLE m = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, panelMutexName());
            ranPanel_ = m != nullptr;
            if (m) CloseHandle(m);
        };
        return s;
    }
    static Step click(int id) { return Step{Step::Click, id, 0, u""}; }
    static Step slide(int id, int pos) { return Step{Step::Slide, id, pos, u""}; }
    static Step wait(int ms) { return Step{Step::Wait, 0, ms, u""}; }

    static std::u16string text(const Win32SimDialogState& s, int id) {
        const Win32SimDialogControl* c = s.control(id);
        return c ? c->text : u"<none>";
    }

    bool ranPanel_ = false;
};

std::vector<std::u16string> validArgs() { return {u"DrvConfig", u"0"}; }

TEST_F(PanelTest, NoUnitShowsTheNoDeviceDialogAndEnds) {
    win32SimScriptDialog(IDD_DRVPROP_NODEV, {notePanelRunning(), click(IDOK)});
    run(validArgs());
    EXPECT_TRUE(ranPanel_);
    const Win32SimDialogState shown = win32SimDialogOpened();
    EXPECT_EQ(shown.templateId, IDD_DRVPROP_NODEV);
    EXPECT_EQ(shown.caption, kTitle);
    EXPECT_EQ(text(shown, IDC_TXT_NODEV),
              u"To make settings, connect the device and then execute once again.");
    EXPECT_EQ(text(shown, IDC_BTN_README), u"Show \"README\"");
    // The mutex went with the program.
    EXPECT_EQ(OpenMutexW(MUTEX_ALL_ACCESS, FALSE, panelMutexName()), nullptr);
}

#ifndef KXDP_BUILD_1127
TEST_F(PanelTest, CommandLinesThatEndAtOnce) {
    // Exactly two arguments are wanted, the first matched whole and by letter case. A leading / or
    // - makes the word a switch, which CCmdArg does not keep, so only the 0 is left of those
    // lines.
    const std::vector<std::vector<std::u16string>> refused = {
        {},
        {u"DrvConfig"},
        {u"DrvConfig", u"0", u"1"},
        {u"drvconfig", u"0"},
        {u"/DrvConfig", u"0"},
        {u"-DrvConfig", u"0"},
        {u"DrvConfigX", u"0"},
    };
    // Strict dialogs: any dialog shown here would fail the test.
    for (const auto& args : refused) run(args);
    EXPECT_EQ(win32SimUnscriptedCount(), 0);

    // The second argument must be given but its value is not judged: 3 and x start the panel as 0
    // does.
    for (const std::u16string unit : {u"0", u"3", u"x"}) {
        win32SimScriptDialog(IDD_DRVPROP_NODEV, {notePanelRunning(), click(IDOK)});
        run({u"DrvConfig", unit});
        EXPECT_TRUE(ranPanel_) << unit.size();
    }
}

TEST_F(PanelTest, MutexNameFollowsTheProgramsFolder) {
    win32SimSetModulePath(u"C:\\Drivers\\A\\Kxdp1103.exe");
    const CString a = panelMutexName();
    win32SimSetModulePath(u"C:\\Drivers\\B\\Kxdp1103.exe");
    const CString b = panelMutexName();
    // The path is upper-cased and loses its backslashes, which Windows reserves in object names
    // for the namespace prefix. The folder's A stays in the name and sets it apart from B's.
    EXPECT_EQ(std::u16string(static_cast<LPCTSTR>(a)), u"C:DRIVERSAKXDP1103.EXE");
    EXPECT_NE(a, b);
}
#else
TEST_F(PanelTest, AnyCommandLineRunsThePanel) {
    for (const auto& args :
         std::vector<std::vector<std::u16string>>{{}, {u"/x"}, {u"a", u"b", u"c"}}) {
        win32SimScriptDialog(IDD_DRVPROP_NODEV, {notePanelRunning(), click(IDOK)});
        run(args);
        EXPECT_TRUE(ranPanel_);
    }
    EXPECT_EQ(std::u16string(static_cast<LPCTSTR>(panelMutexName())), u"velmoraco. ");
}
#endif

TEST_F(PanelTest, SecondStartRaisesTheRunningPanel) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"PanelTestWindow";
    RegisterClassW(&wc);
    // Stands in for the running panel's window. Its caption goes on after the title, so a search
    // for the exact title would miss it. It starts hidden, so the visibility check below proves
    // that the second start showed it.
    HWND panel =
        CreateWindowExW(0, u"PanelTestWindow", u"KZ-03 Driver Settings - running",
                        WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    HWND other = CreateWindowExW(0, u"PanelTestWindow", u"Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    SetForegroundWindow(other);
    // The mutex is created unowned (FALSE), so its existence alone must make the second start give
    // way. It has to be there before run().
    HANDLE first = CreateMutexW(nullptr, FALSE, panelMutexName());
    ASSERT_NE(first, nullptr);

    run(validArgs());  // strict dialogs: the second start shows nothing of its own
    EXPECT_TRUE(IsWindowVisible(panel));
    EXPECT_EQ(GetForegroundWindow(), panel);
    EXPECT_EQ(win32SimTopLevelWindows().front(), panel);
    CloseHandle(first);
}

TEST_F(PanelTest, StartShowsTheDriversSettings) {
    plugUnits(1);
    win32SimScriptDialog(IDD_DRVPROP_DIALOG, {click(IDCANCEL)});
    run(validArgs());
    const Win32SimDialogState s = win32SimDialogOpened();
    ASSERT_EQ(s.templateId, IDD_DRVPROP_DIALOG);
    EXPECT_EQ(s.caption, kTitle);
    // Level 5, normal buffer, one unit at the driver's 48000 Hz: 160 x 3.
    EXPECT_EQ(text(s, IDC_TXT_ASIO_SIZE), u"ASIO Buffer Size:  480 samples");
    // At level 5 with the normal buffer, stability is 5 + 1 + 1 = 7 marks, and real time gets the
    // rest of 8 + 3 = 11, which is 4.
    EXPECT_EQ(text(s, IDC_BAR_STABILITY), u"OOOOOOO");
    EXPECT_EQ(text(s, IDC_BAR_REALTIME), u"OOOO");
    EXPECT_EQ(text(s, IDC_GRP_BUFFER), u"Audio Buffer Size");
    EXPECT_EQ(text(s, IDC_BTN_APPLY), u"Apply");
    EXPECT_EQ(text(s, IDC_TXT_VERSION), u"");  // no driver information key
    EXPECT_EQ(text(s, IDC_TXT_NOTICE), u"Copyright 2026 the KZ-03 developers");
#ifdef KXDP_BUILD_1127
    EXPECT_EQ(text(s, IDC_TXT_ASIO_TECH), u"ASIO Technology by\nSteinberg Media Technologies GmbH");
    EXPECT_EQ(text(s, IDC_GRP_MIDI_IN), u"MIDI IN Setting");
#else
    EXPECT_EQ(text(s, IDC_TXT_ASIO_TECH), u"ASIO Technology by Steinberg");
    EXPECT_EQ(s.control(IDC_GRP_MIDI_IN), nullptr);
#endif
}

TEST_F(PanelTest, SliderAndCheckboxChangeTheDisplayAndOkWritesEveryUnit) {
    plugUnits(2);
    win32SimScriptDialog(IDD_DRVPROP_DIALOG, {slide(IDC_SLD_BUFFER, 8), click(IDC_CHK_ASIO_SMALLER),
                                              wait(400), click(IDOK)});
    run(validArgs());
    const Win32SimDialogState s = win32SimDialogClosed();
    // Two units on one controller at one rate stream together: 112 x 10 x 3 / 2.
    EXPECT_EQ(text(s, IDC_TXT_ASIO_SIZE), u"ASIO Buffer Size: 1680 samples");
    EXPECT_EQ(text(s, IDC_BAR_STABILITY), u"OOOOOOOOO");
    EXPECT_EQ(text(s, IDC_BAR_REALTIME), u"OO");
    EXPECT_EQ(gSettings.current.BufSize2, 8u);
    EXPECT_EQ(gSettings.current.AsioSmaller, 1u);
}

TEST_F(PanelTest, ChangeWhileStreamingWaitsForTheLastStop) {
    plugUnits(1);
    const ULONG before = gSettings.current.BufSize2;
    // Reports a running stream to the driver directly, with no ASIO client. Until the matching
    // stop below, the write stays in gSettings.pending; the stop then moves level 2 into current.
    settingsStreamStarted();
    win32SimScriptDialog(IDD_DRVPROP_DIALOG, {slide(IDC_SLD_BUFFER, 2), click(IDOK)});
    win32SimScriptMessageBox(IDOK);
    run(validArgs());
    const Win32SimMessageBox box = win32SimLastMessageBox();
    EXPECT_EQ(box.text,
              u"Device currently used by another application.\nTo have settings take effect, quit "
              u"all such "
              u"applications, then restart the application.");
    EXPECT_EQ(box.caption, u" ");
    EXPECT_EQ(gSettings.current.BufSize2, before);
    EXPECT_EQ(gSettings.pending.BufSize2, 2u);
    settingsStreamStopped();
    EXPECT_EQ(gSettings.current.BufSize2, 2u);
}

TEST_F(PanelTest, ApplyKeepsThePanelOpenAndDisablesItself) {
    plugUnits(1);
    win32SimScriptDialog(IDD_DRVPROP_DIALOG,
                         {slide(IDC_SLD_BUFFER, 0), click(IDC_BTN_APPLY), click(IDCANCEL)});
    run(validArgs());
    // Cancel by itself writes nothing, so the level 0 found here comes from the Apply click.
    EXPECT_EQ(gSettings.current.BufSize2, 0u);
    EXPECT_EQ(win32SimDialogClosed().templateId, IDD_DRVPROP_DIALOG);
}

TEST_F(PanelTest, CancelWritesNothing) {
    plugUnits(1);
    const ULONG before = gSettings.current.BufSize2;
    win32SimScriptDialog(IDD_DRVPROP_DIALOG, {slide(IDC_SLD_BUFFER, 1), click(IDCANCEL)});
    run(validArgs());
    EXPECT_EQ(gSettings.current.BufSize2, before);
    // Pending is checked too, because a write that had to wait would show up there and not in
    // current.
    EXPECT_EQ(gSettings.pending.BufSize2, before);
}

TEST_F(PanelTest, MidiLightLoad) {
    plugUnits(1);
    const ULONG before = gSettings.current.MidiInLite;
#ifdef KXDP_BUILD_1127
    // A start-time change needs a power cycle.
    win32SimScriptDialog(IDD_DRVPROP_DIALOG, {click(IDC_CHK_MIDI_LITE), click(IDOK)});
    win32SimScriptMessageBox(IDOK);
    run({});
    EXPECT_EQ(win32SimLastMessageBox().text,
              u"To have settings changes take effect, switch the power off, then on again.");
    // The click flips whatever was stored, so 0 becomes 1 and a set value becomes 0. The result is
    // looked for in pending because the change waits for the power cycle.
    EXPECT_EQ(gSettings.pending.MidiInLite, before ? 0u : 1u);
#else
    // The checkbox cannot be used: the stored value goes through a save unchanged.
    win32SimScriptDialog(IDD_DRVPROP_DIALOG,
                         {click(IDC_CHK_MIDI_LITE), slide(IDC_SLD_BUFFER, 3), click(IDOK)});
    // The slider move gives OK something to save: level 3 in current shows that a write took
    // place, while MidiInLite kept its value.
    run(validArgs());
    EXPECT_EQ(gSettings.pending.MidiInLite, before);
    EXPECT_EQ(gSettings.current.BufSize2, 3u);
#endif
}

TEST_F(PanelTest, DriverInformationAndReadme) {
    plugUnits(1);
    const char* tmp = getenv("KZ_TEST_TMP");
    const std::filesystem::path folder = std::filesystem::path(tmp && *tmp ? tmp : "/tmp") /
                                         ("panel-driver-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "Readme");
    std::ofstream(folder / "Readme" / "Readme_EN.htm") << "<html></html>";
    std::u16string windowsFolder = u"Z:";
    for (char c : folder.string()) windowsFolder += c == '/' ? u'\\' : static_cast<char16_t>(c);

    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, KXDP_DRIVER_INFO_KEY, 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The size counts the terminating null: "1.2.3" is stored as 12 bytes and the 180 nines used
    // later as 362, just past the limit. A null name sets the key's default value, here the
    // driver's folder.
    auto set = [&](LPCWSTR name, const std::u16string& value) {
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(char16_t)));
    };
    set(nullptr, windowsFolder);
    set(u"version", u"1.2.3");
    set(u"copyright", u"");

    win32SimScriptDialog(IDD_DRVPROP_DIALOG, {click(IDC_BTN_README), click(IDCANCEL)});
    run(validArgs());
    Win32SimDialogState s = win32SimDialogOpened();
    EXPECT_EQ(text(s, IDC_TXT_VERSION), u"KZ-03 Driver 1.2.3");
    EXPECT_EQ(text(s, IDC_TXT_NOTICE), u"");  // an empty value is still the notice
    const auto calls = win32SimShellCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].operation, u"open");
    EXPECT_EQ(calls[0].file, windowsFolder + u"\\Readme\\Readme_EN.htm");
    EXPECT_EQ(calls[0].show, SW_SHOWNORMAL);

    // A value of 360 bytes or more is not used.
    set(u"version", std::u16string(180, u'9'));
    // The folder stays registered while the file goes, so the second click on the button has
    // nothing to open and must make no shell call.
    std::filesystem::remove(folder / "Readme" / "Readme_EN.htm");
    win32SimScriptDialog(IDD_DRVPROP_DIALOG, {click(IDC_BTN_README), click(IDCANCEL)});
    win32SimClearShellCalls();
    run(validArgs());
    s = win32SimDialogOpened();
    EXPECT_EQ(text(s, IDC_TXT_VERSION), u"");
    EXPECT_TRUE(win32SimShellCalls().empty());
    RegCloseKey(key);
}

#ifdef KXDP_BUILD_1127
TEST_F(PanelTest, LevelEightWithTheSmallerBufferAt44100) {
    // Plugged directly because plugUnits fixes the rate at 48000. The smaller base at 44100 is 96
    // samples and level 8 multiplies it by 10, so one unit gives 960.
    rig_.plug(false, 44100);
    win32SimScriptDialog(IDD_DRVPROP_DIALOG,
                         {slide(IDC_SLD_BUFFER, 8), click(IDC_CHK_ASIO_SMALLER), click(IDCANCEL)});
    run({});
    const Win32SimDialogState s = win32SimDialogClosed();
    EXPECT_EQ(text(s, IDC_TXT_ASIO_SIZE), u"ASIO Buffer Size:  960 samples");
    EXPECT_EQ(text(s, IDC_BAR_STABILITY), u"OOOOOOOOO");
    EXPECT_EQ(text(s, IDC_BAR_REALTIME), u"OO");
}
#endif

TEST_F(PanelTest, TextsFollowTheUserInterfaceLanguage) {
    plugUnits(1);
    // 0x0407 is German. It replaces the language chosen in SetUp and must be set before the panel
    // starts.
    win32SimSetUserDefaultLCID(0x0407);
    win32SimScriptDialog(IDD_DRVPROP_DIALOG, {click(IDCANCEL)});
    run(validArgs());
    const Win32SimDialogState s = win32SimDialogOpened();
    EXPECT_EQ(s.caption, u"KZ-03 Treibereinstellungen");
    EXPECT_EQ(text(s, IDC_TXT_ASIO_SIZE), u"ASIO-Puffergr\u00f6\u00dfe:  480 Samples");
}
}  // namespace
