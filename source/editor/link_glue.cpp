/*
 * Opens and closes the MIDI and audio ports, keeps the link's shared state and runs the transfer
 * that fetches the instrument's data. connectDevice creates the device system, registers
 * onDevicePacket for incoming packets, opens both ports and unpacks the presets. requestAllData
 * starts a transfer; arriving packets mark blocks as received, and requestMissingData asks again
 * for the gaps until none is left. A failed send only raises linkSendFailed, so the functions here
 * carry on after it. releaseDevices must close the ports before it deletes the system that owns
 * them.
 */
#include "link_glue.h"

#include "app_state.h"
#include "alist_screen.h"
#include "os_system.h"
#include "pack_patch.h"
#include "user_settings.h"

#include <string.h>

int linkConnected = 0;
CtavDeviceI* currentMidiIn = nullptr;
int midiInIsOpen = 0;
int midiOutIsOpen = 0;
WCHAR currentMidiInName[kPortNameUnits];
WCHAR currentMidiOutName[kPortNameUnits];
CtavWDeviceI* currentAudioIn = nullptr;
int currentAudioKind = -1;
WCHAR currentAudioInName[kPortNameUnits];
int captureRunning = 0;
uint64_t dumpRequestMs = 0;
uint32_t dumpBlocksReceived = 0;
// Blocks asked for again and not yet received, with the same bit numbers as dumpBlocksReceived. A
// new round of requests waits until this is zero.
uint32_t dumpBlocksRequested = 0;
int dumpSkipProgram = 0;
int32_t gRecvEfTypeCheck = 0;
ParamImage presetImages[64];
LinkAppliedChange lastAppliedChange;
int32_t identityState = -1;

namespace {

const WCHAR kModelName[] = TEXT("KZ-03");

CtavDeviceMgr* manager() { return tavSystem ? tavSystem->deviceMgr : nullptr; }

// The first port, in enumeration order, that exists, names itself, is usable and
// carries exactly this name.
CtavDeviceI* findPort(std::vector<CtavDeviceI*>& ports, LPCWSTR name) {
    WCHAR buffer[kPortNameUnits];
    for (CtavDeviceI* p : ports) {
        if (!p || !p->copyName(buffer) || !p->usable()) continue;
        if (wcscmp(buffer, name) == 0) return p;
    }
    return nullptr;
}

void copyName(WCHAR* dst, LPCWSTR src) {
    wcsncpy(dst, src, kPortNameUnits - 1);
    // wcsncpy writes no terminator when the source fills the space, so the last unit is set by
    // hand.
    dst[kPortNameUnits - 1] = 0;
}

// Picks the port of one direction at connect time.
CtavDeviceI* choosePort(std::vector<CtavDeviceI*>& ports, LPCWSTR saved, void (*store)(LPCWSTR)) {
    // A saved name is binding: if that port is absent the result is null, with no fallback to
    // another port. Only an empty name leads to a search for the model's own name, which is then
    // saved for next time.
    if (saved[0]) return findPort(ports, saved);
    CtavDeviceI* p = findPort(ports, kModelName);
    if (p) store(kModelName);
    return p;
}

void failSend() { linkSendFailed = 1; }

// The main loop's clock (appGetTicks), which times the transfer out.
uint64_t ticks() {
    return appSystem ? appSystem->getTime() : static_cast<uint64_t>(GetTickCount());
}

}  // namespace

// Gives 0 when both ports opened, 1 when one was not found and -1 when one would not open. The
// output is judged second and overrides the input: an input that fails to open and a missing
// output give 1.
int connectDevice() {
    if (linkConnected) return -1;
    tavSystemCreate();
    if (manager()) tavAddConsumer(new CtavPacketConsumer(onDevicePacket));
    CtavDeviceMgr* mgr = manager();
    if (mgr) {
        currentMidiIn = choosePort(mgr->inputs, userSettings.midiInName, userSetMidiInName);
        currentMidiOut = choosePort(mgr->outputs, userSettings.midiOutName, userSetMidiOutName);
    }
    if (currentMidiIn) currentMidiIn->copyName(currentMidiInName);
    if (currentMidiOut) currentMidiOut->copyName(currentMidiOutName);
    int result = 0;
    if (!currentMidiIn) {
        result = 1;
    } else if (currentMidiIn->openIn()) {
        midiInIsOpen = 1;
    } else {
        result = -1;
    }
    if (!currentMidiOut) {
        result = 1;
    } else if (currentMidiOut->openOut()) {
        midiOutIsOpen = 1;
        const SysExEntry& e = RequestTable[kIdentityRequestEntry];
        if (!currentMidiOut->sendSysEx(e.bytes, e.length)) failSend();
    } else {
        result = -1;
    }
    for (int i = 0; i < 64; ++i) linkPackPatch(398 + i, &presetImages[i]);
    // Set whatever the result, even with no port found. Another call then returns -1 until
    // releaseDevices clears the flag.
    linkConnected = 1;
    return result;
}

int openMidiIn(LPCWSTR name) {
    if (!tavSystem) return -1;
    // The open port is closed before the new one is looked up, so an unknown name returns -1 with
    // the input closed and its name empty.
    if (midiInIsOpen) {
        if (currentMidiIn) currentMidiIn->disconnectIn();
        midiInIsOpen = 0;
        currentMidiInName[0] = 0;
    }
    CtavDeviceMgr* mgr = manager();
    CtavDeviceI* port = mgr ? findPort(mgr->inputs, name) : nullptr;
    if (!port) return -1;
    currentMidiIn = port;
    copyName(currentMidiInName, name);
    // A port that is found but will not open still gives 0, so midiInIsOpen is what tells whether
    // input works.
    if (port->openIn()) midiInIsOpen = 1;
    return 0;
}

int openMidiOut(LPCWSTR name, int startDump) {
    if (!tavSystem) return -1;
    if (midiOutIsOpen) {
        if (currentMidiOut) currentMidiOut->closeOut();
        midiOutIsOpen = 0;
        currentMidiOutName[0] = 0;
    }
    CtavDeviceMgr* mgr = manager();
    CtavDeviceI* port = mgr ? findPort(mgr->outputs, name) : nullptr;
    if (!port) return -1;
    currentMidiOut = port;
    copyName(currentMidiOutName, name);
    if (!port->openOut()) return 0;
    midiOutIsOpen = 1;
    // TX EDIT DATA is switched on and flushed first, ahead of the 538 command, the optional dump
    // and the identity request.
    sendParameter(1, kCatSystem, 155);
    flushParameterSends();
    uint8_t m[kRequestLength];
    const int n = sysexBuildCommand(m, 538, 0);
    if (!port->appendRequest(m, n)) failSend();
    flushRequests();
    if (startDump) requestAllData(0);
    sendIdentityRequest();
    return 0;
}

int midiInCount() {
    if (!tavSystem) return -1;
    return manager() ? static_cast<int>(manager()->inputs.size()) : 0;
}

int midiOutCount() {
    if (!tavSystem) return -1;
    return manager() ? static_cast<int>(manager()->outputs.size()) : 0;
}

namespace {

int usableCount(std::vector<CtavDeviceI*>& ports) {
    int n = 0;
    for (CtavDeviceI* p : ports) n += p && p->usable() ? 1 : 0;
    return n;
}

CtavDeviceI* portAt(std::vector<CtavDeviceI*>* ports, int n) {
    // The index counts through the full list, including ports that are not usable, so it must not
    // be taken from the usable counts. The entry itself may be null, which the callers test.
    if (!ports || n < 0 || n >= static_cast<int>(ports->size())) return nullptr;
    return (*ports)[n];
}

}  // namespace

int midiInUsableCount() { return manager() ? usableCount(manager()->inputs) : 0; }
int midiOutUsableCount() { return manager() ? usableCount(manager()->outputs) : 0; }

int midiInIsUsable(int n) {
    CtavDeviceI* p = portAt(manager() ? &manager()->inputs : nullptr, n);
    return p ? p->usable() : 0;
}

int midiOutIsUsable(int n) {
    CtavDeviceI* p = portAt(manager() ? &manager()->outputs : nullptr, n);
    return p ? p->usable() : 0;
}

// copyName is given no size, so the buffer needs room for kPortNameUnits units, as in findPort.
int midiInPortName(int n, WCHAR* buffer) {
    CtavDeviceI* p = portAt(manager() ? &manager()->inputs : nullptr, n);
    return p && p->copyName(buffer) ? 0 : -1;
}

int midiOutPortName(int n, WCHAR* buffer) {
    CtavDeviceI* p = portAt(manager() ? &manager()->outputs : nullptr, n);
    return p && p->copyName(buffer) ? 0 : -1;
}

int audioDeviceCount(int kind) {
    if (!tavSystem || !tavSystem->waveMgr || kind < 0 || kind > 1) return 0;
    return static_cast<int>(tavSystem->waveMgr->devices[kind].size());
}

int selectAudioDevice(int n, int kind) {
    if (!tavSystem || !tavSystem->waveMgr || kind < 0 || kind > 1) return -1;
    std::vector<CtavWDeviceI*>& list = tavSystem->waveMgr->devices[kind];
    // The device is opened before the current one is replaced, so a bad index or a failed open
    // leaves the selection as it was.
    if (n < 0 || n >= static_cast<int>(list.size()) || !list[n] || !list[n]->open()) return -1;
    currentAudioIn = list[n];
    currentAudioKind = kind;
    if (!currentAudioIn->copyName(currentAudioInName)) currentAudioInName[0] = 0;
    return 0;
}

int closeAudioDevice() {
    if (!currentAudioIn) return -1;
    currentAudioIn->close();
    currentAudioIn = nullptr;
    currentAudioKind = -1;
    return 0;
}

int stopAudioCapture() {
    // The tests run in order, so stop is called only for a running capture with a device. If it
    // fails, captureRunning stays set and the call can be repeated.
    if (!captureRunning || !currentAudioIn || !currentAudioIn->stop()) return -1;
    captureRunning = 0;
    return 0;
}

void clearWaveQueue() {
    if (tavSystem && tavSystem->waveMgr && currentAudioIn) tavWaveQueueClear(tavSystem->waveMgr);
}

uint64_t requestAllData(int force) {
    if (!currentMidiOut) {
        failSend();
        return 0;
    }
    // A request during a running transfer is only noted in the flags, unless force is set, which
    // starts over. Returning 0 tells the caller that nothing was sent.
    if ((appFlags & kAppBulkTransfer) && !force) {
        appFlags |= kAppDeferredDump;
        return 0;
    }
    // onDevicePacket measures its 3000 ms from here, so that the replies to this request are not
    // mistaken for edits.
    dumpRequestMs = appSystem ? appSystem->getTime() : 0;
    resetEffectControls(&paramImageCurrent);
    appFlags = (appFlags & ~kAppDeferredDump) | kAppBulkTransfer;
    for (int cell : {kCellDistType, kCellFlangerType, kCellDelayType, kCellReverbSw})
        paramImageDefault.cells[cell] = 0;
    // Both masks must be cleared before the first request goes out, or blocks from an earlier
    // transfer would count as received in this one.
    dumpBlocksRequested = 0;
    dumpBlocksReceived = 0;
    dumpSkipProgram = 1;
    for (int e = 0; e < kDataRequestEntries; ++e) {
        if (!currentMidiOut->sendSysEx(RequestTable[e].bytes, RequestTable[e].length)) failSend();
        if (!currentMidiOut->flushRequestQueue()) failSend();
    }
    transferStartMs = ticks();
    return transferStartMs;
}

void requestMissingData() {
    // Does nothing outside a transfer, after its end, or while requests of the last round are
    // still open; completeBlock relies on this and calls it after each block that was asked for
    // again.
    if (!(appFlags & kAppBulkTransfer) || (appFlags & kAppTransferFinished) || dumpBlocksRequested)
        return;
    if (!currentMidiOut) {
        failSend();
        return;
    }
    for (int e = 0; e < kDumpTrackedEntries; ++e) {
        const uint32_t bit = 1u << e;
        if (dumpBlocksReceived & bit) continue;
        if (currentMidiOut->sendSysEx(RequestTable[e].bytes, RequestTable[e].length)) {
            if (!currentMidiOut->flushRequestQueue()) failSend();
            // Marked only after a successful send, so a block whose request failed is not waited
            // for and is tried again in the next round.
            dumpBlocksRequested |= bit;
        } else {
            failSend();
        }
    }
    // Open requests restart the timeout for this round. With none open, either all tracked blocks
    // are in or no request could be sent, and the transfer ends.
    if (dumpBlocksRequested)
        transferStartMs = ticks();
    else
        appFlags |= kAppTransferFinished;
}

void loadDefaultPatch() {
    linkPackPatch(397, &paramImageDefault);
    resetEffectControls(&paramImageDefault);
    for (int cell : {kCellDistType, kCellFlangerType, kCellDelayType, kCellReverbSw})
        paramImageDefault.cells[cell] = 0;
    // The copy comes last, so the current image also gets the reset controls and the cleared
    // effect types.
    paramImageCurrent = paramImageDefault;
}

int paramListSection(int32_t category, int32_t id) {
    if (category == 40 || category == 538 || category == 540) return 1;
    if (category == 106) return 2;
    int tone = -1;
    if (category == 107 || (category >= 110 && category <= 113)) tone = 0;
    if (category == 108) tone = 1;
    if (category == 109) tone = 2;
    if (tone >= 0) {
        int s = 0;
        if (id >= 290 && id <= 299)
            s = 3;
        else if (id >= 263 && id <= 271)
            s = 4;
        else if (id >= 272 && id <= 282)
            s = 5;
        else if (id >= 283 && id <= 289)
            s = 6;
        else if (id >= 300 && id <= 307)
            s = 7;
        // Each tone has five sections, beginning at 3: category 108 with id 275 gives 5 + 5 = 10.
        // The multi-tone categories 110 to 113 count as the first tone, and an id outside the
        // ranges gives 0.
        return s ? s + 5 * tone : 0;
    }
    if (category >= 114 && category <= 117) return 18 + (category - 114);
    if (category >= 543 && category <= 561) return 22;
    if (category == 562) return id == 255 ? 24 : 23;
    return 0;
}

int paramPanelSection(int32_t category, int32_t id) {
    const int s = paramListSection(category, id);
    // Id 289 is listed in the tone's fourth section; two less is its second: for category 109, 16
    // becomes 14.
    if (id == 289 && s >= 3 && s <= 17) return s - 2;  // PAN sits with the oscillator
    return s;
}

void releaseDevices() {
    // The devices are closed while their objects still exist, because deleting the system below
    // takes them with it.
    if (currentAudioIn) currentAudioIn->close();
    currentAudioIn = nullptr;
    currentAudioKind = -1;
    if (midiInIsOpen) {
        if (currentMidiIn) currentMidiIn->disconnectIn();
        midiInIsOpen = 0;
    }
    if (midiOutIsOpen) {
        if (currentMidiOut) currentMidiOut->closeOut();
        midiOutIsOpen = 0;
    }
    // The port objects go with the system, so nothing may keep pointing at them.
    currentMidiIn = nullptr;
    currentMidiOut = nullptr;
    if (tavSystem) {
        delete tavSystem;
        tavSystem = nullptr;
    }
    linkConnected = 0;
}

// Unlike releaseDevices, this keeps the system and leaves linkConnected as it is, so connectDevice
// still returns -1 afterwards.
int disconnectDevices() {
    if (!tavSystem) return -1;
    if (midiInIsOpen && currentMidiIn) currentMidiIn->disconnectIn();
    if (midiOutIsOpen && currentMidiOut) currentMidiOut->closeOut();
    // Both current ports are forgotten even when they were found but never opened:
    // the lists below are emptied, so they would point at dropped ports.
    midiInIsOpen = 0;
    midiOutIsOpen = 0;
    currentMidiIn = nullptr;
    currentMidiOut = nullptr;
    currentMidiInName[0] = 0;
    currentMidiOutName[0] = 0;
    tavSystem->clearPackets();
    // Failures of the dropped link must not be counted against the next one.
    linkSendFailed = 0;
    return 0;
}
