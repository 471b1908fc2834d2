// The window dispatchers and the parameter drain against the simulated instrument.
#include "app_dispatch.h"

#include "testing/dispatch_testing.h"

#include <stdlib.h>
#include <unistd.h>

namespace {

using namespace dispatch_testing;

// Each row queues one command from the same starting values 87, 32 and 5 and compares the complete
// log, so an extra message fails as surely as a missing one. The slot commands run in step with
// their messages: 112 + 63 = 175 goes with 469 + 63 = 532. The range from 176 repeats the same 64
// values with 534 in place of 533.
TEST_F(Dispatch, CommandsSendWhatTheInstrumentExpects) {
    connect();
    struct Case {
        const char* what;
        int id, a;
        Log expected;
        int32_t msb, lsb, program;  // the system values afterwards
    };
    // The rows at the ends of each range (48 and 111, 112 and 175, 176 and 239) pin its limits.
    // The last four rows are ids this dispatcher drops, which must leave both the log and the
    // system values as they were.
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
        // The index is the system parameter's id less 135, so 147 lands in cell 12. These cells
        // are written again for every row because a bank or program command changes them: after
        // the first row cell 1 holds 64, not 32.
        paramSystemValues[147 - 135] = 0;  // MIDI channel 1
        paramSystemValues[0] = 87;
        paramSystemValues[1] = 32;
        paramSystemValues[2] = 5;
        EXPECT_EQ(run(c.id, c.a), c.expected);
        EXPECT_EQ(paramSystemValues[0], c.msb);
        EXPECT_EQ(paramSystemValues[1], c.lsb);
        EXPECT_EQ(paramSystemValues[2], c.program);
        // With a port connected no row may raise the flag;
        // WithoutAnOutputPortTheSendFailureIsRaised covers the opposite case.
        EXPECT_EQ(linkSendFailed, 0);
    }
    // Raised by the connection check row, command 17. The rows after it leave it standing, so it
    // can be checked once at the end.
    EXPECT_EQ(appConnect.connectCheckPending, 1);
}

TEST_F(Dispatch, WriteProtectedSlotIsRefusedWithTheBox) {
    connect();
    // Cell 24 belongs to the slot that command 112 writes, the first of the user range.
    paramSystemValues[159 - 135] = 1;  // WRITE PROTECT A1
    // Taken after connect(), so the comparison below sees only what the refused write adds to the
    // count.
    const int unscripted = win32SimUnscriptedCount();
    win32SimScriptMessageBox(IDOK);
    EXPECT_EQ(run(112), Log{});
    EXPECT_EQ(win32SimUnscriptedCount(), unscripted);
    EXPECT_EQ(win32SimLastMessageBox().text, u"s66");
    EXPECT_EQ(win32SimLastMessageBox().owner, synthHwnd());
    // The USB slot has no protection, and the next user slot none set.
    EXPECT_EQ(run(176), command(469, 534));
    // Command 113 is the slot after the protected one and gets 470, one above the 469 of slot A1.
    // It shows that the protection is looked up per slot and does not block the whole range.
    EXPECT_EQ(run(113), command(470, 533));
}

// toneBase counts tones from 0 and toneLfo from 1, so toneBase(1) and toneLfo(2, ...) mean the
// same tone.
TEST_F(Dispatch, ToneSwitchesAreRecordedAndSent) {
    connect();
    sAlist* doc = alistNew();
    recordInto(doc);
    // Switching on sends the section of the current image and switching off that of the default
    // image. With equal values in both, the two messages would not show which image was used.
    paramImageCurrent.cells[toneBase(1) + kToneLfo] = 9;  // tone 2's LFO differs from the default
    EXPECT_EQ(run(34, 1, 0), toneLfo(2, true));
    EXPECT_EQ(run(34, 0, 1), toneLfo(2, false));
    // The tone operations become steps of the recording list.
    ASSERT_NE(alistFirst(doc->items), nullptr);
    // Category 543 marks a tone operation in the list, as opposed to the parameter categories 107
    // to 113 that the drain records.
    EXPECT_EQ(alistFirst(doc->items)->category, 543);

    // A solo sends the tone's sections as they stand and the effects switch.
    paramImageCurrent.cells[kCellLfoSw] = 1;
    paramImageCurrent.cells[kCellEffectsSw] = 1;
    // Four messages are expected: the three sections of tone 1 (LFO, filter, amp) and then the
    // effects switch. The first and last are compared in full, which fixes the order, and the two
    // between them only count.
    const Log solo = run(39, 1, 0);
    ASSERT_EQ(solo.size(), 4u);
    EXPECT_EQ(solo[0], toneLfo(1, true)[0]);
    EXPECT_EQ(solo[3], parameter(253, 106, 1)[0]);
}

// Each section switch command is its own tone's section, recorded as an operation of its own.
TEST_F(Dispatch, EverySectionSwitchSendsItsToneAndSection) {
    using Build = int (*)(uint8_t*, const ParamImage*, int, int);
    struct Case {
        int command;
        Build build;
        int tone, operation;
    };
    // The operation ids follow section and tone: 550 + 3 * section + (tone - 1), with LFO, filter
    // and amp as sections 0, 1 and 2. Command 43 is the filter of tone 2, so 550 + 3 + 1 = 554.
    const Case cases[] = {
        {33, sysexBuildToneLfo, 1, 550},    {34, sysexBuildToneLfo, 2, 551},
        {35, sysexBuildToneLfo, 3, 552},    {42, sysexBuildToneFilter, 1, 553},
        {43, sysexBuildToneFilter, 2, 554}, {44, sysexBuildToneFilter, 3, 555},
        {45, sysexBuildToneAmp, 1, 556},    {46, sysexBuildToneAmp, 2, 557},
        {47, sysexBuildToneAmp, 3, 558},
    };
    connect();
    // The tones get 9, 10 and 11, so an LFO message built from the wrong tone differs in its data
    // and not just in its address.
    for (int t = 0; t < 3; ++t) paramImageCurrent.cells[toneBase(t) + kToneLfo] = 9 + t;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.command);
        // A fresh list for each row makes its first step the one this row recorded.
        sAlist* doc = alistNew();
        recordInto(doc);
        uint8_t m[kSysExArea];
        // The expected bytes come from the same builders the program uses, so this checks which
        // section, tone and image a command picks, not the encoding itself.
        int n = k.build(m, &paramImageCurrent, k.tone, 0);
        EXPECT_EQ(run(k.command, 1, 0), Log{Bytes(m, m + n)});
        // Switching off is expected from the default image, with the builder's last argument 1
        // instead of 0.
        n = k.build(m, &paramImageDefault, k.tone, 1);
        EXPECT_EQ(run(k.command, 0, 1), Log{Bytes(m, m + n)});
        const AlistI* step = alistFirst(doc->items);
        ASSERT_NE(step, nullptr);
        EXPECT_EQ(step->category, 543);
        EXPECT_EQ(step->id, k.operation);
    }
}

// The effect resends are checked for sending something at all; their content is not compared. The
// tone copy is checked through its effect on the current image as well.
TEST_F(Dispatch, EffectResendsAndToneCopiesReachTheInstrument) {
    connect();
    for (int id = 246; id <= 249; ++id) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(run(id).empty());
    }
    paramImageCurrent.cells[toneBase(0) + kToneOsc] = 3;
    // Cleared first, so that the 1 below can come from nothing but the copy. The copy changes
    // cells behind the screen's back, and the request makes synthFeed refresh it.
    appRequests.synthRefreshRequest = 0;
    EXPECT_FALSE(run(240).empty());  // tone 1 onto tone 2
    EXPECT_EQ(paramImageCurrent.cells[toneBase(1) + kToneOsc], 3);
    EXPECT_EQ(appRequests.synthRefreshRequest, 1);
}

// There is no connect() here, which is what leaves the link without an output port.
TEST_F(Dispatch, WithoutAnOutputPortTheSendFailureIsRaised) {
    // Not connected: every command that sends raises the flag and goes on.
    for (int id : {3, 6, 9, 48, 176, 250}) {
        SCOPED_TRACE(id);
        // Cleared for each id, so that every command has to raise the flag itself and cannot pass
        // on what an earlier one left.
        linkSendFailed = 0;
        wemQuePush(commandQueue, id, 0, 0);
        EXPECT_EQ(appDispatchCommands(), 0);
        EXPECT_EQ(linkSendFailed, 1);
    }
    linkSendFailed = 0;
    // A connection check that could not be sent must not wait for an answer: the pending flag
    // stays 0 and the notice is raised instead.
    wemQuePush(commandQueue, 17, 0, 0);
    appDispatchCommands();
    EXPECT_EQ(linkSendFailed, 1);
    EXPECT_EQ(appConnect.connectCheckPending, 0);
    EXPECT_EQ(appConnect.noConnectionNotice, 1);
}

// The queue is shared by the three dispatchers, so whichever runs first consumes the commands,
// including those meant for another window.
TEST_F(Dispatch, EachDispatcherDrainsTheWholeQueue) {
    EXPECT_EQ(appDispatchCommands(), -1);
    EXPECT_EQ(alistDispatchCommands(), -1);
    EXPECT_EQ(naviDispatchCommands(), -1);
    // An action-list command taken by the synthesizer window is dropped, and the other
    // way round; a command 0 ends a pass.
    wemQuePush(commandQueue, 25, 0, 0);
    wemQuePush(commandQueue, 267, 0, 0);
    // The first pass takes 25, 267 and the 0 and stops there, which leaves 272 queued. It still
    // returns 0 because real commands came before the 0.
    wemQuePush(commandQueue, 0, 0, 0);
    wemQuePush(commandQueue, 272, 0, 0);
    EXPECT_EQ(appDispatchCommands(), 0);
    EXPECT_EQ(appRequests.alistPrintRequest, 0);
    EXPECT_EQ(appRequests.synthPrintRequest, 1);
    EXPECT_EQ(appRequests.synthCloseRequest, 0);
    // This pass finds the 272 left behind, drops it as unknown to the action list and empties the
    // queue, so the close request stays 0 for good.
    EXPECT_EQ(alistDispatchCommands(), 0);
    EXPECT_EQ(appRequests.synthCloseRequest, 0);
    EXPECT_EQ(commandQueue->count, 0u);

    // The same for the navigator: 26 is consumed without effect, and 259 behind it in the queue is
    // still carried out.
    wemQuePush(commandQueue, 26, 0, 0);
    wemQuePush(commandQueue, 259, 0, 0);
    EXPECT_EQ(naviDispatchCommands(), 0);
    EXPECT_EQ(appRequests.alistPrintTextRequest, 0);
    EXPECT_EQ(appRequests.alistOpenRequest, 1);
}

// Commands for windows with a loop of their own raise a request flag that the loop acts on later,
// so the flags are checked here and not the windows.
TEST_F(Dispatch, WindowCommandsRaiseTheirRequests) {
    struct Case {
        int id, a;
        // A pointer to member lets one loop check a different flag for each row.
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

// Each file dialog is scripted as cancelled, so the commands stop after asking and neither read
// nor write a file. What is checked is the kind of dialog and the file type it offers.
TEST_F(Dispatch, FileAndSettingCommandsOpenTheirDialogs) {
    struct Case {
        int id;
        Win32SimDialogKind kind;
        std::u16string extension;
    };
    const Case cases[] = {
        {255, Win32SimDialogKind::Open, u"k3e"},
        {265, Win32SimDialogKind::Open, u"k3e"},
        {260, Win32SimDialogKind::Open, u"k3a"},
        {266, Win32SimDialogKind::Save, u"k3e"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        win32SimScriptFileDialog(c.kind, false);
        wemQuePush(commandQueue, c.id, 0, 0);
        EXPECT_EQ(appDispatchCommands(), 0);
        const Win32SimFileDialogCall call = win32SimLastFileDialog();
        EXPECT_EQ(call.kind, c.kind);
        bool offered = false;
        // The extension may stand in any of the filter's strings, so they are searched one after
        // another and one hit is enough.
        for (const std::u16string& f : call.filter) offered |= f.find(c.extension) != f.npos;
        EXPECT_TRUE(offered);
    }
    // Command 268 runs dialog template 102, and the script presses Cancel so that the modal call
    // returns.
    win32SimScriptDialog(102, {{Win32SimDialogStep::Click, IDCANCEL, 0, u""}});
    wemQuePush(commandQueue, 268, 0, 0);
    appDispatchCommands();
    EXPECT_EQ(win32SimDialogClosed().templateId, 102);
    EXPECT_EQ(win32SimUnscriptedCount(), 0);
}

TEST_F(Dispatch, ViewOptionsToggleFlagEventAndCheckMark) {
    // All options start set, so round 0 must clear the bit and its check mark and round 1 must set
    // them again.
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
            // The queue is emptied before each toggle, so that the count of 1 below means exactly
            // one event per toggle.
            q->count = 0;
            wemQuePush(commandQueue, c.id, 0, 0);
            appDispatchCommands();
            const bool on = round == 1;
            EXPECT_EQ((appFlags & c.bit) != 0, on);
            ASSERT_EQ(q->count, 1u);
            EXPECT_EQ(q->entries[0].id, c.event);
            // Option 4 has no menu entry with a check mark; its flag and event have been checked
            // by now.
            if (!c.menuItem) continue;
            UINT flags = 0;
            ASSERT_TRUE(win32SimMenuItem(synthHwnd(), c.menuItem, nullptr, &flags));
            EXPECT_EQ((flags & MF_CHECKED) != 0, on);
        }
    }
}

TEST_F(Dispatch, HelpAndWaveViewerOpenFromTheProgramFolder) {
    // Both paths are expected below this folder, so the file name has to be cut off the module
    // path and the last separator kept.
    win32SimSetModulePath(u"Z:\\opt\\kz03\\editor.exe");
    languageCodeSet(TEXT("ja"));
    wemQuePush(commandQueue, 271, 0, 0);
    wemQuePush(commandQueue, 11, 0, 0);
    appDispatchCommands();
    const auto calls = win32SimShellCalls();
    // The calls come in the order the commands were queued: the document of 271 first, then the
    // viewer of 11.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].file, u"Z:\\opt\\kz03\\document\\ORVA_SYNTHESIZER_TIMBRELUX_ja.pdf");
    EXPECT_EQ(calls[1].file, u"Z:\\opt\\kz03\\ORVA WAVE VIEWER.exe");
    languageCodeSet(nullptr);
}

// Command 11 is a toggle: it closes a running viewer and starts one otherwise. Class and title
// must both match before a window counts as the viewer.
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
    // The first half left one call in the list; without clearing it the check for no start would
    // fail.
    win32SimClearShellCalls();
    wemQuePush(commandQueue, 11, 0, 0);
    appDispatchCommands();
    EXPECT_TRUE(win32SimShellCalls().empty());
    // The messages are pumped before the check, so a close that was posted and not sent has been
    // delivered by then.
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    EXPECT_FALSE(IsWindow(viewer));
    EXPECT_TRUE(IsWindow(other));
    DestroyWindow(other);
}

// Walks one modified list through every answer to the save question. The scripted boxes and
// dialogs are used up in the order they are queued, so each script must stand in the order the
// user would meet the questions.
TEST_F(Dispatch, ActionListIsDiscardedOnlyOnceItIsSaved) {
    alistWindowOpen();
    ASSERT_NE(appWindows.alist.win, nullptr);
    sAlist* doc = alistNew();
    // The question depends on this mark; an unmodified list would be replaced without any box.
    doc->modified = 1;
    alistSetCurrent(doc);
    auto newList = [] {
        wemQuePush(commandQueue, 21, 0, 0);
        EXPECT_EQ(alistDispatchCommands(), 0);
    };
    // Yes, then the save dialog cancelled, or a file that cannot be made: the list stays.
    win32SimScriptMessageBox(IDYES);
    win32SimScriptFileDialog(Win32SimDialogKind::Save, false);
    newList();
    EXPECT_EQ(alistCurrentDoc, doc);
    // A folder where the file should be: it cannot be written, and the user is told.
    const char* tmp = getenv("KZ_TEST_TMP");
    // The process id keeps parallel test runs apart. The last part, take.k3a, is created as a
    // folder on purpose.
    const std::string folder =
        std::string(tmp ? tmp : "/tmp") + "/dispatch_" + std::to_string(getpid()) + "/take.k3a";
    ASSERT_EQ(system(("mkdir -p '" + folder + "'").c_str()), 0);
    // Turns the POSIX path into the form the program expects: /tmp/dispatch_7/take.k3a becomes
    // Z:\tmp\dispatch_7\take.k3a.
    std::u16string path = u"Z:";
    for (char ch : folder) path += ch == '/' ? u'\\' : (char16_t)ch;
    win32SimScriptMessageBox(IDYES);
    win32SimScriptFileDialog(Win32SimDialogKind::Save, true, path);
    // The third script answers the box that reports the failed write; the first two are the save
    // question and the file dialog.
    win32SimScriptMessageBox(IDOK);
    newList();
    EXPECT_EQ(alistCurrentDoc, doc);
    // A failed save must leave the mark set, or the next request would throw the list away without
    // asking.
    EXPECT_EQ(doc->modified, 1);
    // Cancel keeps it too; no discards it unsaved.
    win32SimScriptMessageBox(IDCANCEL);
    newList();
    EXPECT_EQ(alistCurrentDoc, doc);
    win32SimScriptMessageBox(IDNO);
    newList();
    EXPECT_NE(alistCurrentDoc, doc);
    // Saved: written, then replaced.
    sAlist* saved = alistCurrentDoc;
    saved->modified = 1;
    win32SimScriptMessageBox(IDYES);
    win32SimScriptFileDialog(Win32SimDialogKind::Save, true,
                             path.substr(0, path.rfind(u'\\') + 1) + u"kept.k3a");
    newList();
    EXPECT_NE(alistCurrentDoc, saved);
    // Looks the file up by its POSIX path, which proves that it was written before the list was
    // replaced.
    EXPECT_EQ(access((folder.substr(0, folder.rfind('/')) + "/kept.k3a").c_str(), F_OK), 0);
    // Zero here means that each box and dialog above found its script, so no extra question was
    // asked.
    EXPECT_EQ(win32SimUnscriptedCount(), 0);
    system(("rm -rf '" + folder.substr(0, folder.rfind('/')) + "'").c_str());
}

// A dialog takes the mouse away from the window. Movement left in the record would be handed to
// the block toolkit by feedBlockInput on the next event and could move something.
TEST_F(Dispatch, ActionListFileCommandsClearTheCursorChange) {
    alistWindowOpen();
    sWin* w = appWindows.alist.win;
    ASSERT_NE(w, nullptr);
    w->deltaX = 4;
    w->deltaY = -3;
    // Command 22 asks for a file; cancelling lets the pass go on to 25 and 26.
    win32SimScriptFileDialog(Win32SimDialogKind::Open, false);
    wemQuePush(commandQueue, 22, 0, 0);
    wemQuePush(commandQueue, 25, 0, 0);
    wemQuePush(commandQueue, 26, 0, 0);
    alistDispatchCommands();
    EXPECT_EQ(w->deltaX, 0);
    EXPECT_EQ(w->deltaY, 0);
    EXPECT_EQ(appRequests.alistPrintRequest, 1);
    EXPECT_EQ(appRequests.alistPrintTextRequest, 1);
}

// --- Parameter drain ----------------------------------------------------------------

const int32_t kIdCutoff = 272;  // a tone parameter that goes out as a data set

// Queues one change whose value differs by one from the argument after it. The send flag defaults
// to 1; with 0 the change is recorded but not transmitted.
void pushChange(int32_t category, int32_t id, int32_t value, int32_t send = 1) {
    midiQPush(outgoingParamQueue, category, id, value, value - 1, send, 0);
}

// Categories 107, 108 and 109 are the single tones. 110, 111, 112 and 113 stand for tones 1+2,
// 1+3, 2+3 and all three. A change on a selected tone goes out once per selected tone but is
// recorded as one step under the combination.
TEST_F(Dispatch, DrainSendsEachSelectedToneAndRecordsTheCombination) {
    connect();
    struct Case {
        bool select[3];
        int32_t category;
        int32_t recorded;
        std::vector<int32_t> sentTo;
    };
    // In the second row tones 1 and 3 are selected and tone 1 changes: it is sent to 107 and 109
    // and recorded as 111. In the row that selects tone 2 but changes tone 1, the change stays
    // with 107.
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
        // The messages are expected in ascending tone order, whichever of the tones was changed.
        for (int32_t t : c.sentTo) expected = expected + parameter(kIdCutoff, t, 40);
        EXPECT_EQ(received(), expected);
        ASSERT_NE(alistFirst(doc->items), nullptr);
        EXPECT_EQ(alistFirst(doc->items)->category, c.recorded);
    }
}

TEST_F(Dispatch, DrainBatchesABurstIntoFewLongMessages) {
    connect();
    EXPECT_EQ(synthDrainParams(), -1);
    // Holding the completions keeps sent messages in flight, so the difference of the two counts
    // is the number of long messages. They must be released before the received data is read.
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
    // The drain must leave the port as other senders expect it: the normal pause back in place and
    // no batch left open.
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
    // An unsent change does not mark the patch as modified, while the sent burst in the test above
    // does.
    EXPECT_EQ(patchModified, 0);
    EXPECT_NE(alistFirst(doc->items), nullptr);

    pushChange(107, kIdCutoff, 1);
    // An entry with category 0 ends the drain. It is taken off the queue itself, so of the three
    // entries only the last one is left, and the result is 0 because a real change came first.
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
    // The changes are consumed although they could not be sent; they are not kept for another
    // attempt.
    EXPECT_EQ(outgoingParamQueue->count, 0u);
}

// Five data sets of 14 bytes would fit into one batch of synthDrainParams. Here five separate
// messages are expected, and the patch must not be marked as modified by system changes.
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

}  // namespace
