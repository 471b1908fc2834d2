// The connection sequence, driven by the synthesizer window's loop.
#include "app_connect.h"

#include "app_main.h"
#include "app_windows.h"
#include "link_glue.h"
#include "patch_file.h"
#include "user_settings.h"

#include "app_state.h"
#include "lang_strings.h"
#include "link_send.h"
#include "sysex.h"
#include "tav_packet.h"
#include "tav_system.h"

#include <string.h>

// Brings the link to the instrument up in small steps and repairs it after a failed send. The
// first pass opens the ports; each later step handles incoming packets, then acts on identityState
// until the identified bit is set, by an answer or by the timeout. The bits of connectState make
// the one-time actions run once, and appConnectReset clears them all. Notices and the navigator
// are only flagged here and are picked up by a later part of the step or by the next one.
AppConnect appConnect;

namespace {

const int kStringNoInstrument = 53;
// Shown once, when identityState is 0.
const int kStringOtherDevice = 54;
const int kStringNoAnswer = 55;
const int kStringReadAgain = 64;
const int kTxEditData = 155;
// The same number as kCmdConnect in app_dispatch.cpp; the two have to stay equal.
const int kConnectRequest = 538;
const int kAnswerYes = 2;

void notice(int stringIndex) { appWindowMessageBox(appDialogParent(), getString(stringIndex), 0); }

void openNavigatorWhenAsked() {
    if (userSettings.navigatorAtStart) appRequests.naviOpenRequest = 1;
}

// Without a port the first pass has already asked for the navigator, so it is not asked for a
// second time here.
void deferNavigatorWhenAsked() {
    if (!(appConnect.connectState & kConnectNoPort) && userSettings.navigatorAtStart)
        appConnect.naviDeferredOpen = 1;
}

// The command-line files, each taken once: a later reconnection must not read the patch
// again over what the user has changed since.
void openPendingPatch() {
    if (!pendingPatchFlag) return;
    pendingPatchFlag = 0;
    appLoadSettingFile(pendingPatchPath);
}

void queuePendingActionList() {
    if (!pendingActionListFlag) return;
    pendingActionListFlag = 0;
    appQueueActionListLoad(pendingActionListPath);
}

// Runs on each step while identityState is -1. The first call only notes the time: started at
// 5000, the wait still holds at 5999 and ends at the first step from 6000 on.
void identityWaitTick() {
    AppConnect& c = appConnect;
    if (c.connectState & kConnectWaitGaveUp) return;
    const uint64_t now = appGetTicks();
    if (!(c.connectState & kConnectWaitStarted)) {
        c.connectState |= kConnectWaitStarted;
        c.identityStartMs = now;
    }
    if (now < c.identityStartMs + kIdentityWaitMs) return;
    // Giving up also sets the identified bit, so appConnectStep leaves the identity branch and an
    // answer after this point no longer starts identified().
    c.connectState |= kConnectWaitGaveUp | kConnectIdentified;
    appRequestActionListWindow();
    deferNavigatorWhenAsked();
    transferTimedOut = 1;  // the synthesizer window tells the user
}

void identified() {
    AppConnect& c = appConnect;
    // Set first, so that the following steps do not run this sequence again.
    c.connectState |= kConnectIdentified;
    appRequestActionListWindow();
    sendParameter(1, kCatSystem, kTxEditData);
    flushParameterSends();
    if (midiOutIsOpen && currentMidiOut) {
        uint8_t m[kRequestLength];
        const int n = sysexBuildCommand(m, kConnectRequest, 0);
        if (!currentMidiOut->appendRequest(m, n)) linkSendFailed = 1;
    } else {
        // No output port: the failure flag is raised, and a connection check still waiting is
        // turned into the notice, which appConnectStep shows at its end in this same step.
        linkSendFailed = 1;
        if (c.connectCheckPending) {
            c.connectCheckPending = 0;
            c.noConnectionNotice = 1;
        }
    }
    flushRequests();
    if (pendingPatchFlag)
        openPendingPatch();  // the file replaces the instrument's data
    else
        requestAllData(0);
    queuePendingActionList();
    deferNavigatorWhenAsked();
}

// The first usable port of the list that carries the saved name; -1 when none does.
int savedPort(int count, int (*usable)(int), int (*name)(int, WCHAR*), LPCWSTR saved) {
    // An empty saved name matches no port.
    if (!saved[0]) return -1;
    WCHAR buffer[kPortNameUnits];
    for (int n = 0; n < count; ++n)
        if (usable(n) && name(n, buffer) == 0 && wcscmp(buffer, saved) == 0) return n;
    return -1;
}

}  // namespace

void appConnectReset() {
    appConnect = {};
    identityState = -1;
}

void appConnectFirstPass() {
    AppConnect& c = appConnect;
    // The bit is set before connecting, so a failed connection is not tried again by the next
    // pass.
    if (c.connectState & kConnectFirstPassDone) return;
    c.connectState |= kConnectFirstPassDone;
    if (connectDevice() != 1) return;
    c.connectState |= kConnectNoPort;
    notice(kStringNoInstrument);
    appRequestActionListWindow();
    openNavigatorWhenAsked();
}

void appConnectStep() {
    AppConnect& c = appConnect;
    if (tavSystem) dispatchAllPackets();
    // The deferred navigator is looked at only when no bulk transfer runs. A request made by
    // identified() further down therefore waits for at least the next step.
    if (appFlags & kAppBulkTransfer) {
        c.dumpNeedsRecheck = 1;
    } else if (c.naviDeferredOpen) {
        c.naviDeferredOpen = 0;
        appRequests.naviOpenRequest = 1;
    }
    if (!midiInIsOpen) {
        // Without an input no identity can arrive, so the command-line files are taken here once,
        // and only after the first pass has tried the ports.
        if ((c.connectState & kConnectFirstPassDone) &&
            !(c.connectState & kConnectFilesWithoutInput)) {
            c.connectState |= kConnectFilesWithoutInput;
            openPendingPatch();
            queuePendingActionList();
        }
    } else if (!(c.connectState & kConnectIdentified)) {
        switch (identityState) {
        case -1: identityWaitTick(); break;
        case 0:
            if (!(c.connectState & kConnectOtherDeviceShown)) {
                notice(kStringOtherDevice);
                c.connectState = (c.connectState | kConnectOtherDeviceShown) & ~kConnectIdentified;
            }
            break;
        case 1: identified(); break;
        default: break;  // a revision this editor does not know: keep waiting
        }
    }
    // Last in the step, so that a notice raised above is shown at once; lowered before the box
    // opens, so it is shown once.
    if (c.noConnectionNotice) {
        c.noConnectionNotice = 0;
        notice(kStringNoAnswer);
    }
}

void appRecoverSendFailure() {
    AppConnect& c = appConnect;
    if (!tavSystem) {
        // Nothing was ever connected: there are no ports to reopen.
        linkSendFailed = 0;
        return;
    }
    disconnectDevices();
    tavSystem->enumerate();
    // The open routines take the first port of the name, so one match of each is enough.
    const int in =
        savedPort(midiInCount(), midiInIsUsable, midiInPortName, userSettings.midiInName);
    if (in >= 0) openMidiIn(userSettings.midiInName);
    const int out =
        savedPort(midiOutCount(), midiOutIsUsable, midiOutPortName, userSettings.midiOutName);
    // The saved output is not in the list: the repeat mark is lowered, so the next recovery that
    // finds the port asks the user again.
    if (out < 0) {
        c.recoveryRepeating = 0;
        return;
    }
    if (!c.recoveryRepeating)
        c.recoveryDump =
            appWindowMessageBox(appDialogParent(), getString(kStringReadAgain), 1) == kAnswerYes;
    openMidiOut(userSettings.midiOutName, c.recoveryDump);
    // If the flag is up after reopening, the next recovery skips the question and reuses
    // recoveryDump.
    c.recoveryRepeating = linkSendFailed ? 1 : 0;
}

// An answer that no check is waiting for is ignored.
void appConnectCheckFailed() {
    AppConnect& c = appConnect;
    if (!c.connectCheckPending) return;
    c.connectCheckPending = 0;
    c.noConnectionNotice = 1;
}
