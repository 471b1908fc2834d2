// The window dispatchers and the parameter drain against the simulated instrument.
#include "app_dispatch.h"

#include "alist_doc.h"
#include "alist_pending.h"
#include "alist_recorder.h"
#include "app_events.h"
#include "app_main.h"
#include "app_windows.h"
#include "dispatch_pending.h"
#include "link_glue.h"
#include "patch_file.h"
#include "user_settings.h"

#include "lang_strings.h"
#include "mem.h"
#include "os_event.h"
#include "os_language.h"
#include "os_system.h"
#include "os_window.h"
#include "queues.h"
#include "ruk_file.h"
#include "sysex.h"
#include "tav_packet.h"
#include "zan_array.h"

#include <win32_midi_sim.h>
#include <win32_sim.h>

#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using Log = std::vector<Bytes>;

Log cc(int msb, int lsb, int program) {
    return {{0xB0, 0x00, (uint8_t)msb}, {0xB0, 0x20, (uint8_t)lsb}, {0xC0, (uint8_t)program}};
}

Log command(int id, int destination = 0) {
    uint8_t m[kSysExArea];
    const int n = sysexBuildCommand(m, id, destination);
    return {Bytes(m, m + n)};
}

Log dump() {
    Log out;
    for (int e = 0; e < kDataRequestEntries; ++e)
        out.emplace_back(RequestTable[e].bytes, RequestTable[e].bytes + RequestTable[e].length);
    return out;
}

Log operator+(Log a, const Log& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Log parameter(int32_t id, int32_t category, int32_t value) {
    uint8_t m[kSysExArea];
    const int n = sysexBuildParameter(m, id, category, value);
    return {Bytes(m, m + n)};
}

Log toneLfo(int tone, bool on) {
    uint8_t m[kSysExArea];
    const int n = on ? sysexBuildToneLfo(m, &paramImageCurrent, tone, 0)
                     : sysexBuildToneLfo(m, &paramImageDefault, tone, 1);
    return {Bytes(m, m + n)};
}

class Dispatch : public ::testing::Test {
protected:
    void SetUp() override {
        // Record n of the string table reads "s<n>", so that every box tells which it is.
        strings.assign(70 * kZanRecordBytes, 0);
        for (int n = 0; n < 70; ++n) {
            const std::string text = "s" + std::to_string(n);
            for (size_t i = 0; i < text.size(); ++i) strings[n * kZanRecordBytes + 2 * i] = text[i];
        }
        appStringTable = strings.data();
        appStringCount = 70;

        win32SimResetDesktop();
        win32SimUseVirtualClock(true, 100000);
        win32SimMidiClearFaults();
        win32SimClearShellCalls();
        memLockCreate();
        ASSERT_EQ(appCreateQueues(), 0);
        sys = new CosSystemWin32;
        appSystem = sys;
        sys->init();
        consumer = new CosEventConsumerWin32(appOnSystemEvent, nullptr);
        sys->addEventConsumer(consumer);
        rukFileNodes = {nullptr, nullptr};
        memset(&userSettings, 0, sizeof userSettings);
        userSettings.defaultPlacement = 1;
        userSettings.audioDriverKind = -1;
        appFlags = 0;
        appSetBaseFolder();
        appDispatchReset();
        alistContextReset();
        memset(&paramImageCurrent, 0, sizeof paramImageCurrent);
        memset(&paramImageDefault, 0, sizeof paramImageDefault);
        memset(paramSystemValues, 0, sizeof paramSystemValues);
        paramSystemValues[0] = 87;
        paramSystemValues[1] = 32;
        paramSystemValues[2] = 5;
        patchModified = 0;
        linkSendFailed = 0;
        connectCheckPending = noConnectionNotice = 0;
        KzSimInstrument& s = sim();
        s.resetMemory();
        s.setConnected(1);
        s.setNoAnswer(false);
        synthWindowOpen();
        ASSERT_NE(appWindows.synth.win, nullptr);
    }
    void TearDown() override {
        releaseDevices();
        win32SimMidiWaitIdle();
        win32SimMidiClearFaults();
        appWindowsReset();
        alistContextReset();
        while (rukFileNodes.head) rukNodeFree((rukNode*)rukFileNodes.head, &rukFileNodes);
        sys->term();
        delete sys;
        delete consumer;
        appSystem = nullptr;
        appReleaseQueues();
        appStringTable = nullptr;
        appStringCount = 0;
        appFlags = 0;
        win32SimSetModulePath(u"");
        win32SimResetDesktop();
        win32SimUseVirtualClock(false);
    }

    static KzSimInstrument& sim() { return win32SimMidiInstrument(); }

    // Hands out everything the instrument has answered, and the answers to that.
    static void pump() {
        for (;;) {
            win32SimMidiWaitIdle();
            CtavDeviceMgr* mgr = tavSystem ? tavSystem->deviceMgr : nullptr;
            if (!mgr || mgr->waiting() == 0) return;
            dispatchAllPackets();
        }
    }
    // Connected and identified, with nothing logged and no dump running.
    void connect() {
        ASSERT_EQ(connectDevice(), 0);
        pump();
        ASSERT_EQ(identityState, 1);
        settle();
    }
    void settle() {
        pump();
        appFlags &= ~(kAppBulkTransfer | kAppTransferFinished | kAppDeferredDump);
        sim().clearLog();
        incomingParamQueue->count = 0;
    }
    static Log received() {
        win32SimMidiWaitIdle();
        Log out;
        for (const auto& e : sim().log()) {
            EXPECT_TRUE(e.valid);
            out.push_back(e.bytes);
        }
        return out;
    }
    // One command through the synthesizer window's dispatcher; what the instrument got.
    // The instrument's answers to earlier commands are taken first.
    Log run(int id, int a = 0, int b = 0) {
        settle();
        wemQuePush(commandQueue, id, a, b);
        EXPECT_EQ(appDispatchCommands(), 0);
        EXPECT_EQ(commandQueue->count, 0u);
        return received();
    }
    void recordInto(sAlist* doc) {
        alistSetCurrent(doc);
        alistCtx.state |= kAlistRecording;
    }
    HWND synthHwnd() const { return static_cast<CosWinWin32*>(appWindows.synth.win->window)->hwnd; }

    std::vector<uint8_t> strings;
    CosSystemWin32* sys = nullptr;
    CosEventConsumerWin32* consumer = nullptr;
};

TEST_F(Dispatch, CommandsSendWhatTheInstrumentExpects) {
    connect();
    struct Case {
        const char* what;
        int id, a;
        Log expected;
        int32_t msb, lsb, program;  // the system values afterwards
    };
    const Case cases[] = {
        {"bank 64 and dump", 3, 0, cc(87, 64, 5) + dump(), 87, 64, 5},
        {"bank 0 and dump", 4, 0, cc(87, 0, 5) + dump(), 87, 0, 5},
        {"bank 32 and dump", 5, 1, cc(87, 32, 5) + dump(), 87, 32, 5},
        {"bank 0 by switch", 5, 0, cc(87, 0, 5) + dump(), 87, 0, 5},
        {"initialize", 6, 0, command(467) + dump(), 87, 32, 5},
        {"dump", 7, 0, dump(), 87, 32, 5},
        {"manual", 9, 0, command(468) + dump(), 87, 32, 5},
        {"connection check", 17, 0, command(538), 87, 32, 5},
        {"program 0", 48, 0, cc(87, 32, 0) + dump(), 87, 32, 0},
        {"program 63", 111, 0, cc(87, 32, 63) + dump(), 87, 32, 63},
        {"write user A1", 112, 0, command(469, 533), 87, 32, 5},
        {"write user H8", 175, 0, command(532, 533), 87, 32, 5},
        {"write USB A1", 176, 0, command(469, 534), 87, 32, 5},
        {"write USB H8", 239, 0, command(532, 534), 87, 32, 5},
        {"bank 64 alone", 250, 0, cc(87, 64, 5), 87, 64, 5},
        {"bank 0 alone", 251, 0, cc(87, 0, 5), 87, 0, 5},
        {"bank 32 alone", 252, 1, cc(87, 32, 5), 87, 32, 5},
        {"an id of no command", 8, 0, {}, 87, 32, 5},
        {"the navigator's initialise", 254, 0, {}, 87, 32, 5},
        {"an action-list command", 21, 0, {}, 87, 32, 5},
        {"beyond the table", 300, 0, {}, 87, 32, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settle();
        paramSystemValues[147 - 135] = 0;  // MIDI channel 1
        paramSystemValues[0] = 87;
        paramSystemValues[1] = 32;
        paramSystemValues[2] = 5;
        EXPECT_EQ(run(c.id, c.a), c.expected);
        EXPECT_EQ(paramSystemValues[0], c.msb);
        EXPECT_EQ(paramSystemValues[1], c.lsb);
        EXPECT_EQ(paramSystemValues[2], c.program);
        EXPECT_EQ(linkSendFailed, 0);
    }
    EXPECT_EQ(connectCheckPending, 1);
}

TEST_F(Dispatch, WriteProtectedSlotIsRefusedWithTheBox) {
    connect();
    paramSystemValues[159 - 135] = 1;  // WRITE PROTECT A1
    const int unscripted = win32SimUnscriptedCount();
    win32SimScriptMessageBox(IDOK);
    EXPECT_EQ(run(112), Log{});
    EXPECT_EQ(win32SimUnscriptedCount(), unscripted);
    EXPECT_EQ(win32SimLastMessageBox().text, u"s66");
    EXPECT_EQ(win32SimLastMessageBox().owner, synthHwnd());
    // The USB slot has no protection, and the next user slot none set.
    EXPECT_EQ(run(176), command(469, 534));
    EXPECT_EQ(run(113), command(470, 533));
}

TEST_F(Dispatch, ToneSwitchesAreRecordedAndSent) {
    connect();
    sAlist* doc = alistNew();
    recordInto(doc);
    paramImageCurrent.cells[toneBase(1) + kToneLfo] = 9;  // tone 2's LFO differs from the default
    EXPECT_EQ(run(34, 1, 0), toneLfo(2, true));
    EXPECT_EQ(run(34, 0, 1), toneLfo(2, false));
    // The tone operations become steps of the recording list.
    ASSERT_NE(alistFirst(doc->items), nullptr);
    EXPECT_EQ(alistFirst(doc->items)->category, 543);

    // A solo sends the tone's sections as they stand and the effects switch.
    paramImageCurrent.cells[kCellLfoSw] = 1;
    paramImageCurrent.cells[kCellEffectsSw] = 1;
    const Log solo = run(39, 1, 0);
    ASSERT_EQ(solo.size(), 4u);
    EXPECT_EQ(solo[0], toneLfo(1, true)[0]);
    EXPECT_EQ(solo[3], parameter(253, 106, 1)[0]);
}

TEST_F(Dispatch, EffectResendsAndToneCopiesReachTheInstrument) {
    connect();
    for (int id = 246; id <= 249; ++id) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(run(id).empty());
    }
    paramImageCurrent.cells[toneBase(0) + kToneOsc] = 3;
    appRequests.synthRefreshRequest = 0;
    EXPECT_FALSE(run(240).empty());  // tone 1 onto tone 2
    EXPECT_EQ(paramImageCurrent.cells[toneBase(1) + kToneOsc], 3);
    EXPECT_EQ(appRequests.synthRefreshRequest, 1);
}

TEST_F(Dispatch, WithoutAnOutputPortTheSendFailureIsRaised) {
    // Not connected: every command that sends raises the flag and goes on.
    for (int id : {3, 6, 9, 48, 176, 250}) {
        SCOPED_TRACE(id);
        linkSendFailed = 0;
        wemQuePush(commandQueue, id, 0, 0);
        EXPECT_EQ(appDispatchCommands(), 0);
        EXPECT_EQ(linkSendFailed, 1);
    }
    linkSendFailed = 0;
    wemQuePush(commandQueue, 17, 0, 0);
    appDispatchCommands();
    EXPECT_EQ(linkSendFailed, 1);
    EXPECT_EQ(connectCheckPending, 0);
    EXPECT_EQ(noConnectionNotice, 1);
}

TEST_F(Dispatch, EachDispatcherDrainsTheWholeQueue) {
    EXPECT_EQ(appDispatchCommands(), -1);
    EXPECT_EQ(alistDispatchCommands(), -1);
    EXPECT_EQ(naviDispatchCommands(), -1);
    // An action-list command taken by the synthesizer window is dropped, and the other
    // way round; a command 0 ends a pass.
    wemQuePush(commandQueue, 25, 0, 0);
    wemQuePush(commandQueue, 267, 0, 0);
    wemQuePush(commandQueue, 0, 0, 0);
    wemQuePush(commandQueue, 272, 0, 0);
    EXPECT_EQ(appDispatchCommands(), 0);
    EXPECT_EQ(appRequests.alistPrintRequest, 0);
    EXPECT_EQ(appRequests.synthPrintRequest, 1);
    EXPECT_EQ(appRequests.synthCloseRequest, 0);
    EXPECT_EQ(alistDispatchCommands(), 0);
    EXPECT_EQ(appRequests.synthCloseRequest, 0);
    EXPECT_EQ(commandQueue->count, 0u);

    wemQuePush(commandQueue, 26, 0, 0);
    wemQuePush(commandQueue, 259, 0, 0);
    EXPECT_EQ(naviDispatchCommands(), 0);
    EXPECT_EQ(appRequests.alistPrintTextRequest, 0);
    EXPECT_EQ(appRequests.alistOpenRequest, 1);
}

TEST_F(Dispatch, WindowCommandsRaiseTheirRequests) {
    struct Case {
        int id, a;
        int AppRequests::*request;
    };
    const Case cases[] = {
        {10, 1, &AppRequests::alistOpenRequest},
        {253, 0, &AppRequests::naviOpenRequest},
        {267, 0, &AppRequests::synthPrintRequest},
        {272, 0, &AppRequests::synthCloseRequest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        appRequests = {};
        wemQuePush(commandQueue, c.id, c.a, 0);
        appDispatchCommands();
        EXPECT_EQ(appRequests.*c.request, 1);
    }
    // Open windows are asked to close instead.
    alistWindowOpen();
    naviWindowOpen();
    appRequests = {};
    wemQuePush(commandQueue, 10, 0, 0);
    wemQuePush(commandQueue, 253, 0, 0);
    appDispatchCommands();
    EXPECT_EQ(appRequests.alistCloseRequest, 1);
    EXPECT_EQ(appRequests.naviCloseRequest, 1);
    EXPECT_EQ(appRequests.alistOpenRequest, 0);

    // The system and setting windows open at once, and close by request.
    for (int id : {269, 270}) {
        wemQuePush(commandQueue, id, 0, 0);
        appDispatchCommands();
    }
    EXPECT_NE(appWindows.system.win, nullptr);
    EXPECT_NE(appWindows.setting.win, nullptr);
    for (int id : {269, 270}) {
        wemQuePush(commandQueue, id, 0, 0);
        appDispatchCommands();
    }
    EXPECT_EQ(appRequests.systemCloseRequest, 1);
    EXPECT_EQ(appRequests.settingCloseRequest, 1);
}

TEST_F(Dispatch, ViewOptionsToggleFlagEventAndCheckMark) {
    appFlags = kAppViewOptions;
    struct Case {
        int id;
        uint32_t bit;
        uint16_t event;
        UINT menuItem;  // 0: no check mark
    };
    const Case cases[] = {
        {262, kAppViewOption1, 1016, kMenuViewOption1},
        {263, kAppViewOption2, 1017, kMenuViewOption2},
        {264, kAppViewOption4, 1019, 0},
    };
    EvQue* q = appWindows.synth.queue;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        for (int round = 0; round < 2; ++round) {
            q->count = 0;
            wemQuePush(commandQueue, c.id, 0, 0);
            appDispatchCommands();
            const bool on = round == 1;
            EXPECT_EQ((appFlags & c.bit) != 0, on);
            ASSERT_EQ(q->count, 1u);
            EXPECT_EQ(q->entries[0].id, c.event);
            if (!c.menuItem) continue;
            UINT flags = 0;
            ASSERT_TRUE(win32SimMenuItem(synthHwnd(), c.menuItem, nullptr, &flags));
            EXPECT_EQ((flags & MF_CHECKED) != 0, on);
        }
    }
}

TEST_F(Dispatch, HelpAndWaveViewerOpenFromTheProgramFolder) {
    win32SimSetModulePath(u"Z:\\opt\\kz03\\editor.exe");
    languageCodeSet(TEXT("ja"));
    wemQuePush(commandQueue, 271, 0, 0);
    wemQuePush(commandQueue, 11, 0, 0);
    appDispatchCommands();
    const auto calls = win32SimShellCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].file, u"Z:\\opt\\kz03\\document\\ORVA_SYNTHESIZER_TIMBRELUX_ja.pdf");
    EXPECT_EQ(calls[1].file, u"Z:\\opt\\kz03\\ORVA WAVE VIEWER.exe");
    languageCodeSet(nullptr);
}

TEST_F(Dispatch, WaveViewerIsClosedOnlyWhenItIsTheViewer) {
    // A window of the viewer's class under another title is not the viewer: the command
    // starts the viewer and leaves that window alone.
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = kOsWindowClassNames[kOsWaveWindowClass];
    RegisterClassW(&wc);
    HWND other = CreateWindowExW(0, wc.lpszClassName, TEXT("someone else"), WS_OVERLAPPED, 0, 0,
                                 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    wemQuePush(commandQueue, 11, 0, 0);
    appDispatchCommands();
    EXPECT_EQ(win32SimShellCalls().size(), 1u);
    EXPECT_TRUE(IsWindow(other));

    HWND viewer = CreateWindowExW(0, wc.lpszClassName, TEXT("ORVA WAVE VIEWER"), WS_OVERLAPPED, 0,
                                  0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(viewer, nullptr);
    win32SimClearShellCalls();
    wemQuePush(commandQueue, 11, 0, 0);
    appDispatchCommands();
    EXPECT_TRUE(win32SimShellCalls().empty());
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    EXPECT_FALSE(IsWindow(viewer));
    EXPECT_TRUE(IsWindow(other));
    DestroyWindow(other);
}

// --- Parameter drain ----------------------------------------------------------------

const int32_t kIdCutoff = 272;  // a tone parameter that goes out as a data set

void pushChange(int32_t category, int32_t id, int32_t value, int32_t send = 1) {
    midiQPush(outgoingParamQueue, category, id, value, value - 1, send, 0);
}

TEST_F(Dispatch, DrainSendsEachSelectedToneAndRecordsTheCombination) {
    connect();
    struct Case {
        bool select[3];
        int32_t category;
        int32_t recorded;
        std::vector<int32_t> sentTo;
    };
    const Case cases[] = {
        {{true, true, false}, 108, 110, {107, 108}},
        {{true, false, true}, 107, 111, {107, 109}},
        {{false, true, true}, 109, 112, {108, 109}},
        {{true, true, true}, 108, 113, {107, 108, 109}},
        {{false, false, false}, 109, 109, {109}},  // an unselected tone keeps its own
        {{false, false, false}, 107, 107, {107}},
        {{false, true, false}, 107, 107, {107}},
        {{false, true, false}, 108, 108, {108}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.category << " " << c.recorded);
        settle();
        for (int t = 0; t < 3; ++t)
            paramImageCurrent.cells[toneBase(t) + kToneSelect] = c.select[t];
        sAlist* doc = alistNew();
        recordInto(doc);
        pushChange(c.category, kIdCutoff, 40);
        EXPECT_EQ(synthDrainParams(), 0);
        Log expected;
        for (int32_t t : c.sentTo) expected = expected + parameter(kIdCutoff, t, 40);
        EXPECT_EQ(received(), expected);
        ASSERT_NE(alistFirst(doc->items), nullptr);
        EXPECT_EQ(alistFirst(doc->items)->category, c.recorded);
    }
}

TEST_F(Dispatch, DrainBatchesABurstIntoFewLongMessages) {
    connect();
    EXPECT_EQ(synthDrainParams(), -1);
    win32SimMidiHoldDone(true);
    const int before = win32SimMidiInFlight();
    const int burst = 60;
    for (int i = 0; i < burst; ++i) pushChange(107, kIdCutoff, i);
    EXPECT_EQ(synthDrainParams(), 0);
    const int messages = win32SimMidiInFlight() - before;
    win32SimMidiHoldDone(false);
    // A batch goes out once it holds more than 236 bytes: 17 data sets of 14 bytes.
    EXPECT_EQ(messages, (burst + 16) / 17);
    EXPECT_EQ(received().size(), (size_t)burst);
    EXPECT_EQ(patchModified, 1);
    EXPECT_EQ(currentMidiOut->pause, kPauseNormalMs);
    EXPECT_EQ(currentMidiOut->sendBatchCount, 0);
    EXPECT_EQ(linkSendFailed, 0);
}

TEST_F(Dispatch, DrainRecordsUnsentChangesAndStopsAtAnEmptyEntry) {
    connect();
    sAlist* doc = alistNew();
    recordInto(doc);
    pushChange(106, 237, 3, 0);  // recorded, not sent
    EXPECT_EQ(synthDrainParams(), 0);
    EXPECT_TRUE(received().empty());
    EXPECT_EQ(patchModified, 0);
    EXPECT_NE(alistFirst(doc->items), nullptr);

    pushChange(107, kIdCutoff, 1);
    midiQPush(outgoingParamQueue, 0, 0, 0, 0, 0, 0);
    pushChange(107, kIdCutoff, 2);
    EXPECT_EQ(synthDrainParams(), 0);
    EXPECT_EQ(received(), parameter(kIdCutoff, 107, 1));
    EXPECT_EQ(outgoingParamQueue->count, 1u);
}

TEST_F(Dispatch, DrainWithoutAnOutputPortRaisesTheSendFailure) {
    pushChange(107, kIdCutoff, 1);
    EXPECT_EQ(synthDrainParams(), 0);
    EXPECT_EQ(linkSendFailed, 1);
    EXPECT_EQ(outgoingParamQueue->count, 0u);
}

TEST_F(Dispatch, SystemDrainSendsEveryChangeAtOnce) {
    connect();
    systemWindowOpen();
    win32SimMidiHoldDone(true);
    const int before = win32SimMidiInFlight();
    for (int i = 0; i < 5; ++i) pushChange(107, kIdCutoff, i);
    systemDrainParams();
    EXPECT_EQ(win32SimMidiInFlight() - before, 5);
    win32SimMidiHoldDone(false);
    EXPECT_EQ(received().size(), 5u);
    EXPECT_EQ(patchModified, 0);
    EXPECT_EQ(outgoingParamQueue->count, 0u);
}

// --- MIDI SETTING and AUDIO SETTING -------------------------------------------------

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

class MidiSetting : public Dispatch {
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

TEST_F(MidiSetting, OkOpensTheChosenPortsAndSavesTheirNames) {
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

TEST_F(MidiSetting, CancelReopensTheSavedPortsWithADump) {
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

TEST_F(MidiSetting, AnAbsentSavedPortIsListedButNeverOpened) {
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
    int stop() override { return 1; }
    int copyName(WCHAR* dst) override {
        wcscpy(dst, (LPCWSTR)name.c_str());
        return 1;
    }
    std::u16string name;
    int opened = 0, closed = 0;
};

TEST_F(MidiSetting, AudioSettingOpensAChangedDeviceOnly) {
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

}  // namespace
