// The MIDI SETTING and AUDIO SETTING dialogs: their lists, and their results applied.
#include "app_dispatch.h"

#include "testing/dispatch_testing.h"

#include <win32_wave_sim.h>
#include <win32_wave_source.h>

namespace {

using namespace dispatch_testing;

// Ports "p0", "p1", ... of which every seventh is not usable.
int fakeUsable(int n) { return n % 7 != 3; }
int fakeName(int n, WCHAR* buffer) {
    swprintf(buffer, kPortNameUnits, TEXT("p%d"), n);
    return 0;
}

TEST(SettingList, TheSavedNameAlwaysFitsTheList) {
    static WCHAR names[kDialogNames][kDialogNameUnits];
    static int unconnected[kDialogNames];
    struct Case {
        int ports;
        const char16_t* saved;
        int entries;
        bool savedAppended;
    };
    const Case cases[] = {
        {0, u"KZ-03", 1, true},
        {0, u"", 1, true},
        {10, u"p4", 9, false},
        {10, u"p3", 10, true},  // p3 is not usable
        // 150 ports hold 129 usable ones, 149 ports 128: the last, p149 or p148, fills the list.
        {150, u"gone", 128, true},
        {150, u"p149", 128, true},
        {150, u"p140", 128, false},
        {149, u"gone", 128, true},
        {149, u"p148", 128, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ports);
        memset(unconnected, 0x55, sizeof unconnected);
        const int n =
            appSettingListFill(c.ports, fakeUsable, fakeName, (LPCWSTR)c.saved, names, unconnected);
        ASSERT_EQ(n, c.entries);
        ASSERT_LE(n, kDialogNames);
        EXPECT_EQ(unconnected[n - 1], c.savedAppended ? 1 : 0);
        if (c.savedAppended) {
            EXPECT_EQ(std::u16string(names[n - 1]), c.saved);
        }
        for (int i = 0; i < n - 1; ++i) EXPECT_EQ(unconnected[i], 0);
    }
    // Without a saved name nothing is appended.
    EXPECT_EQ(appSettingListFill(2, fakeUsable, fakeName, nullptr, names, unconnected), 2);
}

using Step = Win32SimDialogStep;
const int kListIn = 1002, kListOut = 1003;

class SettingDialog : public Dispatch {
protected:
    // Runs the dialog over the synthesizer window and hands its result on as the event
    // loop does.
    void runDialog(const std::vector<Step>& steps) {
        win32SimScriptDialog(102, steps);
        appMidiSettingDialog(appWindows.synth.win);
        sys->pumpMessages(0);
        sys->dispatchEvents();
    }
    static std::vector<std::u16string> listed(int control) {
        const Win32SimDialogState opened = win32SimDialogOpened();
        const Win32SimDialogControl* c = opened.control(control);
        return c ? c->items : std::vector<std::u16string>{};
    }
};

TEST_F(SettingDialog, OkOpensTheChosenPortsAndSavesTheirNames) {
    connect();
    runDialog({{Step::Select, kListIn, 0, u""},
               {Step::Select, kListOut, 1, u""},
               {Step::Click, IDOK, 0, u""}});
    EXPECT_EQ(listed(kListIn), (std::vector<std::u16string>{u"MIDI Loopback", u"KZ-03"}));
    EXPECT_EQ(std::u16string(userSettings.midiInName), u"MIDI Loopback");
    EXPECT_EQ(std::u16string(currentMidiInName), u"MIDI Loopback");
    EXPECT_EQ(std::u16string(userSettings.midiOutName), u"KZ-03");
    EXPECT_TRUE(midiInIsOpen && midiOutIsOpen);
    // The output opened with a dump.
    const Log log = received();
    const Log requests = dump();
    EXPECT_NE(std::search(log.begin(), log.end(), requests.begin(), requests.end()), log.end());
}

TEST_F(SettingDialog, CancelReopensTheSavedPortsWithADump) {
    connect();
    sim().clearLog();
    runDialog({{Step::Click, IDCANCEL, 0, u""}});
    EXPECT_TRUE(midiInIsOpen && midiOutIsOpen);
    EXPECT_EQ(std::u16string(currentMidiOutName), u"KZ-03");
    EXPECT_EQ(std::u16string(currentMidiInName), u"KZ-03");
    const Log log = received();
    const Log requests = dump();
    EXPECT_NE(std::search(log.begin(), log.end(), requests.begin(), requests.end()), log.end());
}

TEST_F(SettingDialog, AnAbsentSavedPortIsListedButNeverOpened) {
    connect();
    userSetMidiInName(TEXT("Gone"));
    userSetMidiOutName(TEXT("Gone"));
    runDialog({{Step::Select, kListIn, 2, u""},
               {Step::Select, kListOut, 2, u""},
               {Step::Click, IDOK, 0, u""}});
    EXPECT_EQ(listed(kListOut),
              (std::vector<std::u16string>{u"MIDI Loopback", u"KZ-03", u"Gone (Unconnect)"}));
    EXPECT_FALSE(midiInIsOpen || midiOutIsOpen);
    EXPECT_EQ(std::u16string(userSettings.midiInName), u"Gone");
    EXPECT_EQ(std::u16string(userSettings.midiOutName), u"Gone");
    // Cancelled with nothing to reopen, the ports stay closed.
    runDialog({{Step::Click, IDCANCEL, 0, u""}});
    EXPECT_FALSE(midiInIsOpen || midiOutIsOpen);
}

// An audio input that notes what was done to it.
struct FakeAudio : CtavWDeviceI {
    explicit FakeAudio(const char16_t* n) : name(n) {}
    int open() override { return ++opened, 1; }
    int close() override { return ++closed, 1; }
    int start() override { return 1; }
    int stop() override { return 1; }
    int getSampleRate() override { return 44100; }
    int getBitsPerSample() override { return 16; }
    int isUsable() override { return 1; }
    int copyName(WCHAR* dst) override {
        wcscpy(dst, (LPCWSTR)name.c_str());
        return 1;
    }
    std::u16string name;
    int opened = 0, closed = 0;
};

TEST_F(SettingDialog, AudioSettingOpensAChangedDeviceOnly) {
    connect();
    FakeAudio* mme = new FakeAudio(u"Line In");
    FakeAudio* asio = new FakeAudio(u"KZ-03 ASIO");
    tavSystem->waveMgr->devices[0].push_back(mme);
    tavSystem->waveMgr->devices[1].push_back(asio);
    userSettings.audioDriverKind = 0;
    userSetAudioInName(TEXT("Line In"));
    EvQue* q = appWindows.synth.queue;
    auto told = [&] {
        int n = 0;
        for (uint32_t i = 0; i < q->count; ++i) n += q->entries[i].id == kWinEvAudioDeviceChanged;
        return n;
    };
    auto runAudio = [&](const std::vector<Step>& steps) {
        q->count = 0;
        win32SimScriptDialog(103, steps);
        appAudioSettingDialog(appWindows.synth.win);
        sys->pumpMessages(0);
        sys->dispatchEvents();
    };
    // The device in use chosen again: nothing changes.
    runAudio({{Step::Click, IDOK, 0, u""}});
    EXPECT_EQ(mme->opened, 0);
    EXPECT_EQ(told(), 0);

    // The other kind: its device opens, its name and kind are saved, the window is told.
    runAudio({{Step::Click, 1004, 0, u""}, {Step::Click, IDOK, 0, u""}});
    EXPECT_EQ(asio->opened, 1);
    EXPECT_EQ(userSettings.audioDriverKind, 1);
    EXPECT_EQ(std::u16string(userSettings.audioInName), u"KZ-03 ASIO");
    EXPECT_EQ(told(), 1);

    // Cancelled: nothing.
    runAudio({{Step::Click, 1003, 0, u""}, {Step::Click, IDCANCEL, 0, u""}});
    EXPECT_EQ(mme->opened, 0);
    EXPECT_EQ(userSettings.audioDriverKind, 1);
    EXPECT_EQ(told(), 0);
}

// The real list: the simulated unit's capture device is listed, and choosing it opens it
// for capture; shutting the link down with capture running leaves nothing open.
TEST_F(SettingDialog, AudioSettingListsAndOpensTheUnitsInput) {
    connect();
    userSettings.audioDriverKind = 0;
    userSetAudioInName(TEXT(""));
    const int kz = win32SimWaveKzSource();
    win32SimScriptDialog(103, {{Step::Select, 1002, 0, u""}, {Step::Click, IDOK, 0, u""}});
    appAudioSettingDialog(appWindows.synth.win);
    sys->pumpMessages(0);
    sys->dispatchEvents();
    const std::vector<std::u16string> names = listed(1002);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names[0], u"KZ-03 Audio In");
    ASSERT_NE(currentAudioIn, nullptr);
    EXPECT_EQ(currentAudioKind, 0);
    EXPECT_EQ(std::u16string(currentAudioInName), u"KZ-03 Audio In");
    EXPECT_EQ(std::u16string(userSettings.audioInName), u"KZ-03 Audio In");
    EXPECT_EQ(win32SimWaveOpenCount(kz), 1);
    EXPECT_EQ(currentAudioIn->getSampleRate(), 44100);

    ASSERT_EQ(currentAudioIn->start(), 1);  // on the fixture's virtual clock
    captureRunning = 1;
    win32SimAdvanceMs(100);
    win32SimWaveRunDue();
    EXPECT_NE(tavWaveQueuePeek(tavSystem->waveMgr), nullptr);
    releaseDevices();
    EXPECT_EQ(win32SimWaveOpenCount(kz), 0);
    captureRunning = 0;
}

}  // namespace
