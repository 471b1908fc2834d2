// The editor's connection sequence against the simulated instrument on the "KZ-03" ports:
// the synthesizer window's passes, what reached the instrument and what the user was told.
#include "alist_doc.h"
#include "alist_file.h"
#include "app_connect.h"
#include "app_events.h"
#include "app_main.h"
#include "app_windows.h"
#include "link_glue.h"
#include "patch_file.h"
#include "user_settings.h"

#include "lang_strings.h"
#include "mem.h"
#include "os_event.h"
#include "os_system.h"
#include "os_window.h"
#include "queues.h"
#include "ruk_file.h"
#include "sysex.h"
#include "tav_system.h"

#include "testing/editor_session_testing.h"

#include <gtest/gtest.h>
#include <win32_midi_sim.h>
#include <win32_sim.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

using editor_testing::windowsPath;

class EditorConnect : public editor_testing::EditorSession {
protected:
    void SetUp() override {
        makeTempFolder("connect");
        win32SimMidiClearFaults();
        editor_testing::resetInstrument();
        // The pack and the string tables the build laid out beside the editor.
        ASSERT_NO_FATAL_FAILURE(openSession(KZ_BIN_DIR));
        userSettings.navigatorAtStart = 1;
        appConnectReset();
        alistContextReset();
        pendingPatchFlag = pendingActionListFlag = 0;
        linkSendFailed = 0;
        transferTimedOut = 0;
        synthWindowOpen();
        ASSERT_NE(appWindows.synth.win, nullptr);
        sim().clearLog();
    }
    void TearDown() override {
        appWindowsReset();
        alistContextReset();
        releaseDevices();
        win32SimMidiWaitIdle();
        pendingPatchFlag = pendingActionListFlag = 0;
        win32SimMidiClearFaults();
        closeSession();
    }

    // One pass of the main loop once the instrument's answers have arrived; the clock then
    // moves on by `ms`.
    static void pass(uint64_t ms = 0) {
        win32SimMidiWaitIdle();
        appMainLoopPass();
        win32SimAdvanceMs(ms);
    }
    static void passes(int n, uint64_t ms = 0) {
        for (int i = 0; i < n; ++i) pass(ms);
    }
    // Passes until `done` holds, at most `n`: the receive path hands the instrument's answers
    // over on its own thread, so a dump may take a pass more or less.
    static bool passesUntil(const std::function<bool()>& done, int n = 20) {
        for (int i = 0; i < n && !done(); ++i) pass();
        return done();
    }

    // The identity reply as the instrument sends it, with this last byte.
    static void answerIdentity(uint8_t value) {
        sim().sendToHost({0xF0, 0x7E, 0x10, 0x06, 0x02, KzSimInstrument::kManufacturerId, 0x41,
                          0x02, 0x00, 0x00, 0x00, 0x03, 0x00, value, 0xF7});
    }

    // How many of the dump's data requests the instrument received.
    static int dumpRequests() {
        int n = 0;
        for (const auto& e : sim().log())
            for (int r = 0; r < kDataRequestEntries; ++r)
                if (e.bytes ==
                    Bytes(RequestTable[r].bytes, RequestTable[r].bytes + RequestTable[r].length))
                    ++n;
        return n;
    }
    static int identityRequests() {
        const SysExEntry& e = RequestTable[kIdentityRequestEntry];
        int n = 0;
        for (const auto& l : sim().log()) n += l.bytes == Bytes(e.bytes, e.bytes + e.length);
        return n;
    }
    // Data-set messages for the patch's common block, as a patch file's sending makes.
    static int commonBlockSets() {
        int n = 0;
        for (const auto& l : sim().log())
            n += l.bytes.size() > 12 && l.bytes[6] == 0x12 && l.bytes[7] == 0x10 &&
                 l.bytes[8] == 0x00 && l.bytes[9] == 0x00;
        return n;
    }

    // The command-line patch went out: a set of the common block that starts with its name.
    static bool patchNameSent() {
        for (const auto& l : sim().log())
            if (l.bytes.size() > 12 && l.bytes[6] == 0x12 && l.bytes[7] == 0x10 &&
                l.bytes[8] == 0x00 && l.bytes[9] == 0x00 && l.bytes[10] == 0x00 &&
                l.bytes[11] == 'C')
                return true;
        return false;
    }

    // A patch file named "CLI..." in the temporary folder; its Windows path.
    std::u16string writePatch() {
        ParamImage image = paramImageDefault;
        image.cells[kCellName] = 'C';
        image.cells[kCellName + 1] = 'L';
        image.cells[kCellName + 2] = 'I';
        FILE* f = fopen((host + "/cli.k3e").c_str(), "wb");
        EXPECT_NE(f, nullptr);
        settingFileWrite(&image, f);
        fclose(f);
        return windowsPath(host + "/cli.k3e");
    }
    std::u16string writeActionList() {
        sAlist* doc = alistNew();
        AlistI* g = alistNewGroup(doc, kCatCommon, 237, nullptr, nullptr);
        AlistI* p = alistNewChild(g, kAlistPart, 237, nullptr, nullptr, kCatCommon, 0, -1);
        alistNewChild(p, kAlistStep, 237, nullptr, nullptr, kCatCommon, 90, 12);
        const std::u16string path = windowsPath(host + "/take.k3a");
        const std::u16string base = baseFolder;
        baseFolder[0] = 0;
        rukNode* node = rukNodeOpenFile(u"wb", path.c_str());
        EXPECT_NE(node, nullptr);
        EXPECT_EQ(alistWriteFile(doc, rukNodeFile(node)), 0);
        rukNodeCloseFile(node);
        wcscpy(baseFolder, base.c_str());
        alistFree(doc);
        return path;
    }
    void nameFilesOnCommandLine(bool patch, bool list) {
        if (patch) {
            wcscpy(pendingPatchPath, writePatch().c_str());
            pendingPatchFlag = 1;
        }
        if (list) {
            wcscpy(pendingActionListPath, writeActionList().c_str());
            pendingActionListFlag = 1;
        }
    }

    // The last box shown: its text, and the window it was shown over.
    static void expectBox(int stringIndex, const AppWindowSlot& over) {
        const Win32SimMessageBox box = win32SimLastMessageBox();
        EXPECT_EQ(box.text, std::u16string(getString(stringIndex)));
        ASSERT_NE(over.win, nullptr);
        EXPECT_EQ(box.owner, static_cast<CosWinWin32*>(over.win->window)->hwnd);
    }
    static int connectRequests() {
        uint8_t m[kRequestLength];
        const int n = sysexBuildCommand(m, 538, 0);
        int count = 0;
        for (const auto& l : sim().log()) count += l.bytes == Bytes(m, m + n);
        return count;
    }
    static bool listLoaded() {
        return alistCurrentDoc && std::u16string(alistCurrentDoc->fileName) == u"take";
    }
};

TEST_F(EditorConnect, IdentifiedWithinTheWaitReadsTheInstrument) {
    sim().setNoAnswer(true);  // the reply comes late, by hand
    sim().block(0x10, 0x00)[0x00] = 'Z';
    passes(2);
    EXPECT_EQ(identityRequests(), 1);
    EXPECT_EQ(appConnect.connectState & kConnectWaitStarted, kConnectWaitStarted);
    passes(9, 111);  // 999 ms after the wait started
    EXPECT_EQ(appConnect.connectState & kConnectIdentified, 0u);
    EXPECT_EQ(dumpRequests(), 0);
    sim().setNoAnswer(false);
    answerIdentity(1);
    const int unscripted = win32SimUnscriptedCount();
    passes(4);

    EXPECT_EQ(appConnect.connectState & (kConnectIdentified | kConnectWaitGaveUp),
              kConnectIdentified);
    EXPECT_EQ(dumpRequests(), kDataRequestEntries);
    EXPECT_EQ(connectRequests(), 1);
    EXPECT_EQ(paramImageCurrent.cells[kCellName], 'Z');
    EXPECT_EQ(appFlags & kAppBulkTransfer, 0u);
    EXPECT_EQ(win32SimUnscriptedCount(), unscripted);  // nothing to tell
    EXPECT_NE(appWindows.alist.win, nullptr);
    EXPECT_NE(appWindows.navi.win, nullptr);  // after the dump, as configured
}

TEST_F(EditorConnect, NoAnswerWithinTheWaitIsTold) {
    sim().setNoAnswer(true);
    nameFilesOnCommandLine(true, true);
    passes(2);
    passes(10, 100);  // 1000 ms
    win32SimScriptMessageBox(IDOK);
    pass();
    expectBox(53, appWindows.synth);
    EXPECT_EQ(appConnect.connectState & kConnectWaitGaveUp, kConnectWaitGaveUp);
    EXPECT_NE(appWindows.alist.win, nullptr);
    // A reply after the wait is ignored: no dump, and the files stay unopened.
    answerIdentity(1);
    passes(4);
    EXPECT_EQ(dumpRequests(), 0);
    EXPECT_EQ(commonBlockSets(), 0);
    EXPECT_FALSE(listLoaded());
    EXPECT_EQ(win32SimUnscriptedCount(), 0);
}

TEST_F(EditorConnect, AnotherDeviceIsToldOnceAndTheWaitGoesOn) {
    sim().setConnected(0);
    nameFilesOnCommandLine(true, false);
    win32SimScriptMessageBox(IDOK);
    passes(3);
    expectBox(54, appWindows.synth);
    answerIdentity(0);
    answerIdentity(2);  // a revision this editor does not know: still waiting
    passes(3, 2000);
    EXPECT_EQ(win32SimUnscriptedCount(), 0);  // one box only, and no 53 either
    EXPECT_EQ(dumpRequests(), 0);
    EXPECT_EQ(commonBlockSets(), 0);
    EXPECT_EQ(pendingPatchFlag, 1);

    // The instrument gets ready: the connection completes with the file.
    answerIdentity(1);
    passes(3);
    EXPECT_EQ(appConnect.connectState & kConnectIdentified, kConnectIdentified);
    EXPECT_GT(commonBlockSets(), 0);
    EXPECT_EQ(sim().block(0x10, 0x00)[0x00], 'C');
    EXPECT_EQ(dumpRequests(), 0);  // the file replaces the dump
    EXPECT_EQ(pendingPatchFlag, 0);
}

TEST_F(EditorConnect, WithoutAnInputPortTheFilesOpenAtOnce) {
    wcscpy(userSettings.midiInName, u"MIDI Gone");  // a saved port that is not there
    nameFilesOnCommandLine(true, true);
    win32SimScriptMessageBox(IDOK);
    passes(4);
    expectBox(53, appWindows.synth);
    EXPECT_EQ(appConnect.connectState & (kConnectNoPort | kConnectFilesWithoutInput),
              kConnectNoPort | kConnectFilesWithoutInput);
    EXPECT_EQ(appConnect.connectState & kConnectWaitStarted, 0u);
    EXPECT_TRUE(patchNameSent());  // the patch went out on the output
    EXPECT_EQ(dumpRequests(), 0);
    // The action list came after it: made current, it replays its own image.
    EXPECT_TRUE(listLoaded());
    EXPECT_EQ(paramImageCurrent.cells[kCellName], paramImageDefault.cells[kCellName]);
    EXPECT_EQ(pendingPatchFlag, 0);
    EXPECT_EQ(pendingActionListFlag, 0);
    EXPECT_NE(appWindows.alist.win, nullptr);
    EXPECT_NE(appWindows.navi.win, nullptr);
    passes(3, 2000);
    EXPECT_EQ(win32SimUnscriptedCount(), 0);
}

TEST_F(EditorConnect, ConnectedTheCommandLineFilesReplaceTheDump) {
    nameFilesOnCommandLine(true, true);
    passes(5);
    EXPECT_TRUE(patchNameSent());
    EXPECT_EQ(dumpRequests(), 0);
    // The action list was queued after the patch and, made current, replays its own image.
    EXPECT_TRUE(listLoaded());
    EXPECT_EQ(paramImageCurrent.cells[kCellName], paramImageDefault.cells[kCellName]);
    EXPECT_EQ(sim().block(0x10, 0x00)[0x00], paramImageDefault.cells[kCellName]);
    EXPECT_EQ(win32SimUnscriptedCount(), 0);
}

TEST_F(EditorConnect, ASendFailureReopensTheSavedPorts) {
    passes(4);
    ASSERT_EQ(dumpRequests(), kDataRequestEntries);
    struct Case {
        int answer;
        int dumps;
    };
    for (const Case c : {Case{IDYES, kDataRequestEntries}, Case{IDNO, 0}}) {
        SCOPED_TRACE(c.answer);
        sim().clearLog();
        win32SimMidiFailSend(true);
        sendParameter(64, kCatCommon, 237);
        flushParameterSends();
        ASSERT_EQ(linkSendFailed, 1);
        win32SimMidiFailSend(false);
        win32SimScriptMessageBox(c.answer);
        passes(3);
        expectBox(64, appWindows.navi);
        EXPECT_EQ(linkSendFailed, 0);
        EXPECT_TRUE(midiInIsOpen && midiOutIsOpen);
        EXPECT_EQ(std::u16string(currentMidiOutName), u"KZ-03");
        EXPECT_EQ(identityRequests(), 1);
        EXPECT_EQ(dumpRequests(), c.dumps);
        EXPECT_EQ(win32SimUnscriptedCount(), 0);
    }
}

TEST_F(EditorConnect, APortThatKeepsFailingAsksOnce) {
    passes(4);
    win32SimMidiFailSend(true);
    sendParameter(64, kCatCommon, 237);
    flushParameterSends();
    win32SimScriptMessageBox(IDYES);
    passes(5);  // each pass reopens, only the first asks
    EXPECT_EQ(win32SimUnscriptedCount(), 0);
    EXPECT_EQ(linkSendFailed, 1);
    win32SimMidiFailSend(false);
    sim().clearLog();
    passes(3);
    EXPECT_EQ(linkSendFailed, 0);
    // The answer given still holds: the instrument is read again (the dump asked for while
    // the failed one ran follows it).
    EXPECT_TRUE(passesUntil([] { return dumpRequests() >= kDataRequestEntries; }));
    EXPECT_EQ(win32SimUnscriptedCount(), 0);
}

TEST_F(EditorConnect, AReconnectionDoesNotReadTheCommandLinePatchAgain) {
    wcscpy(userSettings.midiInName, u"KZ-03");
    wcscpy(userSettings.midiOutName, u"KZ-03");
    win32SimMidiUnplug(true);
    nameFilesOnCommandLine(true, false);
    win32SimScriptMessageBox(IDOK);
    passes(3);
    expectBox(53, appWindows.synth);
    EXPECT_EQ(pendingPatchFlag, 0);  // taken, though nothing could send it
    EXPECT_EQ(paramImageCurrent.cells[kCellName], 'C');
    paramImageCurrent.cells[kCellName] = 'E';  // the user's edit

    // Plugged in again; the next change fails and the ports come back.
    win32SimMidiUnplug(false);
    sim().clearLog();
    sendParameter(64, kCatCommon, 237);
    flushParameterSends();
    ASSERT_EQ(linkSendFailed, 1);
    win32SimScriptMessageBox(IDNO);
    passes(4);
    expectBox(64, appWindows.navi);
    EXPECT_EQ(appConnect.connectState & kConnectIdentified, kConnectIdentified);
    EXPECT_EQ(commonBlockSets(), 0);  // the file was not sent over the edit
    EXPECT_EQ(dumpRequests(), kDataRequestEntries);
    EXPECT_EQ(win32SimUnscriptedCount(), 0);
}

TEST_F(EditorConnect, AFailedConnectionCheckIsTold) {
    passes(4);
    appConnect.connectCheckPending = 1;  // as the check command leaves it
    sim().setConnected(0);
    uint8_t m[kRequestLength];
    const int n = sysexBuildCommand(m, 538, 0);
    ASSERT_TRUE(currentMidiOut->appendRequest(m, n));
    flushRequests();
    win32SimScriptMessageBox(IDOK);
    passes(2);
    expectBox(55, appWindows.navi);
    EXPECT_EQ(appConnect.connectCheckPending, 0);
    EXPECT_EQ(appConnect.noConnectionNotice, 0);
    // Without a pending check the same answer tells nothing.
    ASSERT_TRUE(currentMidiOut->appendRequest(m, n));
    flushRequests();
    passes(2);
    EXPECT_EQ(win32SimUnscriptedCount(), 0);
}

}  // namespace
