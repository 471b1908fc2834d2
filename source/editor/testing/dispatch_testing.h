// Test support of the dispatch tests: the editor's windows on the headless desktop, the
// link against the simulated instrument, and what the instrument received.
#pragma once

#include "alist_doc.h"
#include "app_dispatch.h"
#include "alist_replay.h"
#include "alist_recorder.h"
#include "app_events.h"
#include "app_main.h"
#include "app_windows.h"
#include "app_connect.h"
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

#include "testing/editor_session_testing.h"

#include <win32_midi_sim.h>
#include <win32_sim.h>

#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

namespace dispatch_testing {

using Bytes = std::vector<uint8_t>;
using Log = std::vector<Bytes>;

// Bank select high byte, bank select low byte and program change on the first MIDI channel, as
// three separate log entries. The program byte is sent as given, counted from 0.
inline Log cc(int msb, int lsb, int program) {
    return {{0xB0, 0x00, (uint8_t)msb}, {0xB0, 0x20, (uint8_t)lsb}, {0xC0, (uint8_t)program}};
}

// The expected bytes come from the editor's own builder, so a comparison shows which command was
// sent, not that its encoding is right.
inline Log command(int id, int destination = 0) {
    uint8_t m[kSysExArea];
    const int n = sysexBuildCommand(m, id, destination);
    return {Bytes(m, m + n)};
}

// One entry per data request, in table order, so a comparison also checks the order of sending.
inline Log dump() {
    Log out;
    for (int e = 0; e < kDataRequestEntries; ++e)
        out.emplace_back(RequestTable[e].bytes, RequestTable[e].bytes + RequestTable[e].length);
    return out;
}

// Log is a plain std::vector, so argument lookup does not find this operator from outside; tests
// need this namespace or a using declaration.
inline Log operator+(Log a, const Log& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline Log parameter(int32_t id, int32_t category, int32_t value) {
    uint8_t m[kSysExArea];
    const int n = sysexBuildParameter(m, id, category, value);
    return {Bytes(m, m + n)};
}

// The image is read at the time of the call, so build the expectation while it holds the values
// the message should carry.
inline Log toneLfo(int tone, bool on) {
    uint8_t m[kSysExArea];
    const int n = on ? sysexBuildToneLfo(m, &paramImageCurrent, tone, 0)
                     : sysexBuildToneLfo(m, &paramImageDefault, tone, 1);
    return {Bytes(m, m + n)};
}

class Dispatch : public editor_testing::EditorSession {
protected:
    void SetUp() override {
        useNumberedStrings();
        win32SimMidiClearFaults();
        win32SimClearShellCalls();
        // A failed assertion inside openSession only leaves that function; the wrapper makes SetUp
        // stop too.
        ASSERT_NO_FATAL_FAILURE(openSession());
        // This must follow openSession, which zeroes all the user settings.
        userSettings.audioDriverKind = -1;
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
        appConnect.connectCheckPending = appConnect.noConnectionNotice = 0;
        editor_testing::resetInstrument();
        synthWindowOpen();
        ASSERT_NE(appWindows.synth.win, nullptr);
        // What the synthesizer screen pushes as it opens is the window loop's, not the test's.
        WemQueCmd c;
        while (wemQuePop(commandQueue, &c)) {}
    }
    void TearDown() override {
        // Devices are released and the simulator is idle before closeSession deletes the system
        // object and the queues.
        releaseDevices();
        win32SimMidiWaitIdle();
        win32SimMidiClearFaults();
        win32SimSetModulePath(u"");
        closeSession();
    }

    static void pump() { editor_testing::pumpLink(); }
    // Connected and identified, with nothing logged and no dump running.
    void connect() {
        // A failed assertion returns from connect() only, so wrap the call in
        // ASSERT_NO_FATAL_FAILURE if the test must not go on.
        ASSERT_EQ(connectDevice(), 0);
        pump();
        ASSERT_EQ(identityState, 1);
        settle();
    }
    void settle() {
        // Pending answers are handled first; otherwise they could still set flags, fill the log or
        // queue parameters after the clearing below.
        pump();
        appFlags &= ~(kAppBulkTransfer | kAppTransferFinished | kAppDeferredDump);
        sim().clearLog();
        incomingParamQueue->count = 0;
    }
    static Log received() {
        // Waiting first lets messages still in transit reach the log. Reading does not clear it,
        // so a second call returns the same entries again.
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
        // Commands that the handler queues itself must be consumed in the same pass too.
        EXPECT_EQ(commandQueue->count, 0u);
        return received();
    }
    void recordInto(sAlist* doc) {
        alistSetCurrent(doc);
        alistCtx.state |= kAlistRecording;
    }
    // Relies on SetUp having checked that the window exists.
    HWND synthHwnd() const { return static_cast<CosWinWin32*>(appWindows.synth.win->window)->hwnd; }
};

}  // namespace dispatch_testing
