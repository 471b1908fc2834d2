// The window dispatchers of commandQueue and the drains of outgoingParamQueue.
#include "app_dispatch.h"

#include "alist_commands.h"
#include "alist_recorder.h"
#include "app_windows.h"
#include "app_connect.h"
#include "link_glue.h"
#include "alist_screen.h"
#include "patch_file.h"

#include "app_state.h"
#include "lang_strings.h"
#include "os_language.h"
#include "os_system.h"
#include "os_window.h"
#include "queues.h"
#include "wave_services.h"

#include <string.h>

namespace {

// Fixed commands of the instrument.
enum : int32_t {
    kCmdInitialize = 467,
    kCmdManual = 468,
    // Slot 63 gives 532, the last number before kCmdWriteUser, so the slot range cannot grow
    // without running into it.
    kCmdWriteSlot = 469,  // + slot 0-63
    kCmdWriteUser = 533,
    kCmdWriteUsb = 534,
    kCmdConnect = 538,
};
// System parameters the commands send.
enum : int32_t {
    kIdBankMsb = 135,
    kIdBankLsb = 136,
    kIdProgram = 137,
    kIdWriteProtect = 159,  // + slot 0-63
    kIdEffectsSw = 253,
};
const int32_t kBankMsb = 87;
// The category under which button operations enter the action list; their effect on the instrument
// is sent separately.
const int32_t kCatToneOperation = 543;
const int kStringWriteProtected = 66;

// The array starts at parameter 135, so kIdBankMsb is cell 0 and the write protection of slot 63
// (id 222) is cell 87. The id is not checked here; callers pass only the ids named above.
int32_t systemValue(int32_t id) { return paramSystemValues[id - 135]; }

// Only raises the flag. Reopening the ports is left to appRecoverSendFailure, so a command handler
// runs on to its end after a failure.
void fail() { linkSendFailed = 1; }

// A fixed command, or the send-failure flag without an output port; then the requests go.
void fixedCommand(int32_t a, int32_t b) {
    // The requests are flushed in both cases, whether or not the command could be sent.
    if (!currentMidiOut || !currentMidiOut->sendPacketRQ(a, b)) fail();
    flushRequests();
}

void recordOperation(int32_t id, int32_t value, int32_t previous) {
    alistRecordEvent(kCatToneOperation, id, value, previous, 0, 0);
}

// The order is that of a MIDI bank select: MSB, LSB, then the program change that makes the new
// bank take effect. Callers that only change the bank pass the current program again.
void sendBank(int32_t lsb, int32_t program) {
    sendParameter(kBankMsb, kCatSystem, kIdBankMsb);
    sendParameter(lsb, kCatSystem, kIdBankLsb);
    sendParameter(program, kCatSystem, kIdProgram);
    flushParameterSends();
}

// The editor's side of a bank or program change: the callers pass it the same ids and values that
// they send to the instrument.
void applySystem(int32_t id, int32_t value) { applyParameter(value, kCatSystem, id, 0, 1); }

// Bank select followed by a dump (commands 3 and 4).
void selectBankAndDump(int32_t lsb) {
    appRestoreActionListPatch();
    sendBank(lsb, systemValue(kIdProgram));
    requestAllData(0);
    applySystem(kIdBankMsb, kBankMsb);
    applySystem(kIdBankLsb, lsb);
}

// Bank select without a dump (commands 250 to 252).
void selectBankOnly(int32_t lsb) {
    // Here a recording is stopped, where selectBankAndDump puts back the action list's patch
    // instead.
    if (alistScreenExists()) alistRecStop();
    sendBank(lsb, systemValue(kIdProgram));
    applySystem(kIdBankMsb, kBankMsb);
    applySystem(kIdBankLsb, lsb);
}

// The default patch is loaded whether or not an output is open; the command then initializes the
// instrument, and the dump request comes last so that it asks for the data after that.
void initializePatch() {
    loadDefaultPatch();
    if (currentMidiOut && midiOutIsOpen) {
        if (!currentMidiOut->sendPacketRQ(kCmdInitialize, 0)) fail();
    } else {
        fail();
    }
    flushRequests();
    requestAllData(0);
}

// Command 50 arrives here as program 2. The bank values held now are sent along with it, so the
// program is chosen within the current bank; only the program itself has to be applied afterwards.
void programChange(int32_t program) {
    appRestoreActionListPatch();
    sendParameter(systemValue(kIdBankMsb), kCatSystem, kIdBankMsb);
    sendParameter(systemValue(kIdBankLsb), kCatSystem, kIdBankLsb);
    sendParameter(program, kCatSystem, kIdProgram);
    flushParameterSends();
    applySystem(kIdProgram, program);
    requestAllData(0);
}

void writeUserSlot(int slot) {
    // Slot 5 is checked at parameter 164. A protected slot returns before the action list's patch
    // is restored, so a refused write changes nothing.
    if (systemValue(kIdWriteProtect + slot)) {
        appWindowMessageBox(appDialogParent(), getString(kStringWriteProtected), 0);
        return;
    }
    appRestoreActionListPatch();
    // Slot 5 goes out as command 533 with 474 as its argument.
    fixedCommand(kCmdWriteUser, kCmdWriteSlot + slot);
}

void connectionCheck() {
    // Raised before the request goes out, because appConnectCheckFailed ignores an answer while no
    // check is pending.
    appConnect.connectCheckPending = 1;
    if (currentMidiOut && midiOutIsOpen) {
        if (!currentMidiOut->sendPacketRQ(kCmdConnect, 0)) fail();
    } else {
        fail();
        // Nothing went out, so no answer can come: the check is withdrawn and the next
        // appConnectStep shows the notice.
        appConnect.connectCheckPending = 0;
        appConnect.noConnectionNotice = 1;
    }
    flushRequests();
}

// The section switches of a tone as the current patch has them.
void sendToneSwitches(int tone) {
    // Tones count from 1 and each section has its switches in three neighbouring cells, hence the
    // less one.
    const int32_t* c = paramImageCurrent.cells;
    sendToneSwitch(kSectionLfo, tone, c[kCellLfoSw + tone - 1]);
    sendToneSwitch(kSectionFilter, tone, c[kCellFilterSw + tone - 1]);
    sendToneSwitch(kSectionAmp, tone, c[kCellAmpSw + tone - 1]);
}

// The section switch buttons: three commands in a row per section, one for each tone,
// each recorded as an operation of its own.
struct SectionSwitchRun {
    int32_t firstCommand;
    int section;
    int32_t firstOperation;
};
// Command 34 is the second of the first run: tone 2, recorded as operation 551. The operations
// fill 550 to 558 without a gap, between those of the tone copies (544 to 549) and of toneSolo
// (559 to 561), so none can be moved alone.
constexpr SectionSwitchRun kSectionSwitchRuns[] = {
    {33, kSectionLfo, 550},
    {42, kSectionFilter, 553},
    {45, kSectionAmp, 556},
};

// A section switch recorded and sent; false for any other command.
bool sectionSwitchCommand(const WemQueCmd& c) {
    for (const SectionSwitchRun& r : kSectionSwitchRuns) {
        const int32_t k = c.id - r.firstCommand;  // the tone less one
        // The runs do not overlap, so at most one of them accepts a command.
        if (k < 0 || k > 2) continue;
        recordOperation(r.firstOperation + k, c.a, c.b);
        sendToneSwitch(r.section, k + 1, c.a);
        return true;
    }
    return false;
}

// The command's two values go into the record only. What is sent is read from paramImageCurrent,
// so the image must hold the new switches before this command is drained.
void toneSolo(const WemQueCmd& c, int tone) {
    recordOperation(558 + tone, c.a, c.b);
    sendToneSwitches(tone);
    sendParameter(paramImageCurrent.cells[kCellEffectsSw], kCatCommon, kIdEffectsSw);
    flushParameterSends();
}

void toneCopyCommand(int n) {
    // Command 243 is n = 3: it is recorded as operation 547 and calls toneCopy with 2 and 3. The
    // row order is tied to both the command and the operation numbers. The caller keeps n within 0
    // to 5.
    static constexpr int kPairs[6][2] = {{1, 2}, {1, 3}, {2, 1}, {2, 3}, {3, 1}, {3, 2}};
    recordOperation(544 + n, 0, 0);
    toneCopy(kPairs[n][0], kPairs[n][1], 1);
    appRequests.synthRefreshRequest = 1;
}

void waveViewerCommand() {
    // Only a window that is the viewer's by class and title is sent a close.
    if (waveViewerIsOpen()) {
        waveViewerClose();
        return;
    }
    WCHAR folder[kPathUnits];
    appProgramFolder(folder, kPathUnits);
    // The extra 32 units hold the 20 characters of the program's name and the terminator.
    WCHAR path[kPathUnits + 32];
    swprintf(path, sizeof path / sizeof path[0], TEXT("%lsORVA WAVE VIEWER.exe"), folder);
    if (appSystem) appSystem->shellOpen(path);
}

// Only raises a request, chosen by whether the window exists at this moment.
void toggleNavigator() {
    if (appWindows.navi.win)
        appRequests.naviCloseRequest = 1;
    else
        appRequests.naviOpenRequest = 1;
}

// Handles what the synthesizer window drains. The slot commands are blocks of 64 numbers that
// follow one another from 48 to 239, so each block's offset is the slot or program. They and the
// section switches are tested before the switch statement, which must not reuse their numbers. An
// id with no case is dropped without effect.
void synthCommand(const WemQueCmd& c, void*) {
    const int32_t id = c.id;
    if (id >= 48 && id <= 111) return programChange(id - 48);
    if (id >= 112 && id <= 175) return writeUserSlot(id - 112);
    if (id >= 176 && id <= 239) {
        appRestoreActionListPatch();
        // Command 176 sends slot number 469 and command 239 sends 532, the same slot numbers that
        // writeUserSlot uses.
        return fixedCommand(kCmdWriteUsb, kCmdWriteSlot + id - 176);
    }
    if (id >= 240 && id <= 245) return toneCopyCommand(id - 240);
    if (sectionSwitchCommand(c)) return;
    switch (id) {
    case 3: selectBankAndDump(64); break;
    case 4: selectBankAndDump(0); break;
    case 5: {
        const int32_t lsb = c.a ? 32 : 0;
        appRestoreActionListPatch();
        sendBank(lsb, systemValue(kIdProgram));
        applySystem(kIdBankMsb, kBankMsb);
        applySystem(kIdBankLsb, lsb);
        requestAllData(0);
        break;
    }
    case 6:
        appRestoreActionListPatch();
        appRequests.synthRefreshRequest = 1;
        initializePatch();
        break;
    case 7: requestAllData(0); break;
    case 9:
        appRestoreActionListPatch();
        fixedCommand(kCmdManual, 0);
        requestAllData(0);
        break;
    case 10:
        // 1 opens and 0 closes, the latter only if the window is there; other values do nothing.
        if (c.a == 1)
            appRequestActionListWindow();
        else if (c.a == 0 && appWindows.alist.win)
            appRequests.alistCloseRequest = 1;
        break;
    case 11: waveViewerCommand(); break;
    case 17: connectionCheck(); break;
    case 39:
    case 40:
    case 41: toneSolo(c, id - 38); break;
    // The effect commands carry no values of their own: the settings are taken from the current
    // patch image.
    case 246: sendEffectSettings(kEffectDistortion, &paramImageCurrent); break;
    case 247: sendEffectSettings(kEffectFlanger, &paramImageCurrent); break;
    case 248: sendEffectSettings(kEffectDelay, &paramImageCurrent); break;
    case 249: sendEffectSettings(kEffectReverb, &paramImageCurrent); break;
    case 250: selectBankOnly(64); break;
    case 251: selectBankOnly(0); break;
    case 252: selectBankOnly(c.a ? 32 : 0); break;
    case 253: toggleNavigator(); break;
    case 255:
    case 265: appOpenSettingFile(); break;
    case 260: appOpenActionList(); break;
    case 262: appToggleViewOption1(); break;
    case 263: appToggleViewOption2(); break;
    case 264: appToggleViewOption4(); break;
    case 266: appSaveSettingFile(); break;
    case 267: appRequests.synthPrintRequest = 1; break;
    case 268: appMidiSettingDialog(appWindows.synth.win); break;
    case 269:
        // Opening happens at once, while closing is left to a request flag, as for the setting
        // window below.
        if (appWindows.system.win)
            appRequests.systemCloseRequest = 1;
        else
            systemWindowOpen();
        break;
    case 270:
        if (appWindows.setting.win)
            appRequests.settingCloseRequest = 1;
        else
            settingWindowOpen();
        break;
    case 271: appOpenHelpDocumentAbs(); break;
    case 272: appRequests.synthCloseRequest = 1; break;
    default: break;
    }
}

// The action-list window's handler. Its numbers mean something only here: synthCommand has no case
// for 21 to 26, so the window that drains the queue decides whether they act.
void alistCommand(const WemQueCmd& c, void*) {
    if (c.id >= 22 && c.id <= 24 && appWindows.alist.win)
        appWindows.alist.win->deltaX = appWindows.alist.win->deltaY = 0;
    switch (c.id) {
    case 21: appNewActionList(2); break;
    case 22: appOpenActionList(); break;
    case 23: appSaveActionList(1); break;
    case 24: appExportActionListText(1); break;
    case 25: appRequests.alistPrintRequest = 1; break;
    case 26: appRequests.alistPrintTextRequest = 1; break;
    default: break;
    }
}

void naviCommand(const WemQueCmd& c, void*) {
    switch (c.id) {
    case 254:
        // Command 6 of the synthesizer window initializes too, but restores the action list's
        // patch first; from the navigator a running recording is stopped instead.
        if (alistScreenExists()) alistRecStop();
        initializePatch();
        appRequests.synthRefreshRequest = 1;
        break;
    case 259:
        // Does nothing when the window is already open, so this command never closes it.
        if (!appWindows.alist.win) appRequests.alistOpenRequest = 1;
        break;
    default: break;
    }
}

bool commandsWaiting() { return wemQuePeek(commandQueue) != 0; }

bool paramsWaiting() {
    const midiQ* q = outgoingParamQueue;
    // The last entry decides: with category 0 there, the queue counts as having nothing to drain.
    // The count is tested first, which keeps the index from going below zero.
    return q && q->count > 0 && q->entries[q->count - 1].category != 0;
}

// The category a change of a selected tone goes out with: every selected tone at once.
int32_t selectedToneCategory() {
    const int32_t* c = paramImageCurrent.cells;
    const bool t1 = c[toneBase(0) + kToneSelect] != 0, t2 = c[toneBase(1) + kToneSelect] != 0,
               t3 = c[toneBase(2) + kToneSelect] != 0;
    // From the widest selection to the narrowest: with all three selected the pair tests would
    // match as well. Tones 1 and 3 give 111; tone 1 alone and no selection at all both give 107.
    if (t1 && t2 && t3) return 113;
    if (t1 && t2) return 110;
    if (t1 && t3) return 111;
    if (t2 && t3) return 112;
    if (t2) return 108;
    if (t3) return 109;
    return 107;
}

struct DrainPass {
    // Worked out once before the drain, so that every entry of a pass goes by the same selection.
    int32_t toneCategory;
    bool system;
    // Raised by the first entry that is sent; synthDrainParams flushes the batch only then.
    bool sent;
};

// Takes one queued change through three stages: choosing its category, recording it, sending it.
// Both windows' drains use it, and pass.system selects how it is flushed.
void drainEntry(const MidiQEntry& e, void* ctx) {
    DrainPass& pass = *static_cast<DrainPass*>(ctx);
    int32_t category = e.category;
    if (category == kCatArpPattern16 && e.paramId == 449 && (appFlags & kAppBulkTransfer))
        requestMissingData();
    // A change goes to the whole selection only if its own tone belongs to it. With tones 1 and 2
    // selected, a change of tone 2 goes out under 110, while one of tone 3 keeps its own category.
    if (category >= kCatTone1 && category <= kCatTone3 &&
        paramImageCurrent.cells[toneBase(category - kCatTone1) + kToneSelect])
        category = pass.toneCategory;
    // Recorded under the category chosen above, so the list holds what is sent. This comes before
    // the test of e.send, so changes that are not to be sent are recorded too.
    const int recorded =
        alistRecordEvent(category, e.paramId, e.value, e.previous, (int32_t)e.timeMs, 0);
    if (pass.system && recorded == 0 && appWindows.system.win)
        appWindows.system.win->window->makeCurrent();
    if (!e.send) return;
    sendParameter(e.value, category, e.paramId);
    pass.sent = true;
    if (!pass.system) {
        // Reached only from the synthesizer window's drain, and only for sent changes: system
        // changes do not mark the patch as modified.
        patchModified = 1;
        return;
    }
    // The system window's changes go out one by one, as the user turns them.
    if (!currentMidiOut || !currentMidiOut->flushSendBatch()) fail();
}

}  // namespace

AppDispatch appDispatch;

void appDispatchReset() { memset(&appDispatch, 0, sizeof appDispatch); }

// Returns -1 when nothing waits, otherwise the result of the drain. During a bulk transfer the
// missing data is asked for before the commands run.
int appDispatchCommands() {
    if (!commandsWaiting()) return -1;
    if (appFlags & kAppBulkTransfer) requestMissingData();
    return wemQueDrain(commandQueue, synthCommand, nullptr);
}

// Unlike the other two dispatchers it does not look at the queue first, so an empty queue gives
// whatever wemQueDrain returns, not a -1 of its own.
int alistDispatchCommands() { return wemQueDrain(commandQueue, alistCommand, nullptr); }

int naviDispatchCommands() {
    if (!commandsWaiting()) return -1;
    requestMissingData();  // does nothing unless a dump runs
    return wemQueDrain(commandQueue, naviCommand, nullptr);
}

// Collects all changes of the pass into one batch and flushes it after the drain. Returns -1 when
// nothing waits and 0 otherwise; a failed send shows in linkSendFailed, not in the result.
int synthDrainParams() {
    if (!paramsWaiting()) return -1;
    DrainPass pass = {selectedToneCategory(), false, false};
    setSendDelayFast();
    midiQDrain(outgoingParamQueue, drainEntry, &pass);
    if (pass.sent) {
        if (!currentMidiOut) {
            fail();
            return 0;
        }
        if (!currentMidiOut->flushSendBatch()) fail();
    }
    setSendDelayNormal();
    return 0;
}

void systemDrainParams() {
    if (!paramsWaiting()) return;
    DrainPass pass = {selectedToneCategory(), true, false};
    // No flush follows, since drainEntry has already flushed after each change.
    midiQDrain(outgoingParamQueue, drainEntry, &pass);
}

// Gives the folder of the running program with its closing separator, so callers can append a name
// directly. The result is an empty string if the path cannot be had or does not fit.
void appProgramFolder(WCHAR* folder, int capacity) {
    if (!folder || capacity <= 0) return;
    folder[0] = 0;
    WCHAR path[kPathUnits];
    const DWORD n = GetModuleFileNameW(nullptr, path, kPathUnits);
    // GetModuleFileNameW returns 0 on failure and the full buffer size when it had to cut the
    // path; a cut path is not used.
    if (n == 0 || n >= (DWORD)kPathUnits) return;
    // Drive and directory: everything up to the last separator, which stays.
    int cut = 0;
    for (DWORD i = 0; i < n; ++i)
        if (path[i] == '\\' || path[i] == '/' || path[i] == ':') cut = (int)i + 1;
    // Equal is already too long, because the terminator needs a unit: 8 characters take a capacity
    // of 9.
    if (cut >= capacity) return;
    memcpy(folder, path, cut * sizeof(WCHAR));
    folder[cut] = 0;
}

void appOpenHelpDocumentAbs() {
    WCHAR folder[kPathUnits];
    appProgramFolder(folder, kPathUnits);
    // The fixed part of the name takes 40 of the extra 64 units; the rest is for the language code
    // and the terminator.
    WCHAR path[kPathUnits + 64];
    swprintf(path, sizeof path / sizeof path[0],
             TEXT("%lsdocument\\ORVA_SYNTHESIZER_TIMBRELUX_%ls.pdf"), folder, languageCode());
    if (appSystem) appSystem->shellOpen(path);
}

namespace {

void toggleViewOption(uint32_t bit, uint16_t event, int menuIndex) {
    // The flag flips even without a synthesizer window; only telling the window and ticking its
    // menu are skipped then.
    appFlags ^= bit;
    sWin* w = appWindows.synth.win;
    if (!w) return;
    if (w->sink) w->sink(w, w->sinkData, event, 1, 0);
    // Read after the flip, so the tick shows the new state. A negative index stands for an option
    // without a menu item.
    if (menuIndex >= 0 && w->window) w->window->checkMenuItem(menuIndex, (appFlags & bit) ? 1 : 0);
}

}  // namespace

void appToggleViewOption1() { toggleViewOption(kAppViewOption1, kWinEvViewOption1, 0); }
void appToggleViewOption2() { toggleViewOption(kAppViewOption2, kWinEvViewOption1 + 1, 1); }

void appToggleViewOption4() {
    // The event offset is the option number less one, as for the other two. The list is refreshed
    // only after the flag has its new value.
    toggleViewOption(kAppViewOption4, kWinEvViewOption1 + 3, -1);
    appRefreshActionList();
}
