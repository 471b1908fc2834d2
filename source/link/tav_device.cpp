/*
 * Queues outgoing MIDI messages per port and moves them through the Windows multimedia API.
 * Channel messages and parameter writes collect in sendBatch, which leaves as one long message;
 * data requests wait in requestQueue and leave one by one. Both end in sendSysEx(), which lends a
 * copy of the bytes to the driver until midiOutCallback() returns the header. Input goes from
 * midiInCallback() to receiveMessage(), and the port's single buffer is queued again unless
 * disconnectIn() has raised stopFlag. Output headers pass between threads through dwBufferLength,
 * where 0 means free.
 */
#include "tav_device.h"

#include "mem.h"
#include "tav_system.h"

#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

// The acquire load pairs with the release store in releaseHeader(): a thread that reads 0 here
// also sees the rest of the release and may refill the header.
DWORD headerLength(MIDIHDR* hdr) {
    return std::atomic_ref<DWORD>(hdr->dwBufferLength).load(std::memory_order_acquire);
}

// Keeps a status byte's kind: a channel outside 0-15 must not turn it into another message.
uint8_t withChannel(uint8_t status, int32_t channel) {
    // The mask wraps the channel, so 17 becomes 1 and -1 becomes 15. The status must come in with
    // its low four bits clear.
    return static_cast<uint8_t>(status | (static_cast<uint32_t>(channel) & 0x0F));
}

struct ControllerOf {
    int16_t id;
    uint8_t controllers[3];  // tone 1, 2, 3
};

// Columns follow categories 107 to 109, so id 266 in category 108 uses controller 74.
// kControllerTable in tav_packet.cpp maps the same numbers back on input, so change both together.
constexpr ControllerOf kToneControllers[] = {
    {265, {70, 71, 72}},    {266, {73, 74, 75}},    {267, {76, 77, 78}},    {268, {79, 80, 81}},
    {271, {85, 86, 87}},    {274, {102, 103, 104}}, {277, {105, 106, 107}}, {282, {108, 109, 110}},
    {283, {114, 115, 116}}, {291, {16, 17, 18}},    {294, {19, 20, 21}},    {296, {22, 23, 24}},
    {297, {25, 26, 27}},    {298, {28, 29, 30}},
};

}  // namespace

// --- Send buffers ---------------------------------------------------------------------------

int CtavDeviceI::flushSendBatch() {
    if (sendBatchCount == 0) return 1;  // an empty long message is never sent
    const int r = sendSysEx(sendBatch, sendBatchCount);
    // The batch is emptied even when the send failed; its messages are dropped, not repeated by
    // the next flush.
    memset(sendBatch, 0, sizeof sendBatch);
    sendBatchCount = 0;
    return r;
}

int CtavDeviceI::flushRequestQueue() {
    if (requestCount == 0) return 1;
    const int r = sendRequestQueue(requestQueue, requestCount);
    memset(requestArea, 0, sizeof requestArea);
    requestTotal = 0;
    requestCount = 0;
    return r;
}

// The message is stored even if the flush that made room for it failed. With valid arguments, a 0
// therefore reports a failed flush and does not mean that this message was refused.
int CtavDeviceI::appendSendBatch(const uint8_t* message, int n) {
    if (!message || n <= 0 || n > kSendBatchSize) return 0;
    int r = 1;
    // With 230 bytes queued, a 27-byte message would reach 257, so the old batch leaves first and
    // the message is never split.
    if (sendBatchCount + n > kSendBatchSize) r = flushSendBatch();
    memcpy(sendBatch + sendBatchCount, message, n);
    sendBatchCount += n;
    // The flush stands left of && so that it runs even when r is already 0.
    if (sendBatchCount > kSendBatchFlushAbove) r = flushSendBatch() && r;
    return r;
}

int CtavDeviceI::appendRequest(const uint8_t* message, int n) {
    if (!message || n <= 0 || n > kSysExArea) return 0;
    int r = 1;
    // Making room first keeps the index below the 128 entries of the queue.
    if (requestCount >= kRequestQueueEntries) r = flushRequestQueue();
    SysExEntry& e = requestQueue[requestCount++];
    memcpy(e.bytes, message, n);
    e.length = n;
    requestTotal += n;
    // Flushes as soon as one more request of kRequestLength would take the total past kSysExArea,
    // not when that request arrives.
    if (requestTotal + kRequestLength > kSysExArea) r = flushRequestQueue() && r;
    return r;
}

int CtavDeviceI::sendPacketDT(int32_t id, int32_t category, int32_t value) {
    // Four data bytes are the longest form a single value takes: 32868 is sent as 08 00 06 04.
    uint8_t m[kDataSetOverhead + 4];
    const int n = sysexBuildParameter(m, id, category, value);
    if (n == 0) return 0;
    return appendSendBatch(m, n);
}

int CtavDeviceI::sendPacketCtrlDT(int32_t id, int32_t category, int32_t value, int32_t channel) {
    // Only seven bits fit in a data byte, so larger values wrap: 128 is sent as 0.
    const uint8_t v = static_cast<uint8_t>(value & 0x7F);
    // -1 stands for no match, because 0 is itself a valid controller number.
    int controller = -1;
    if (category == 40) {
        if (id == 137) {
            const uint8_t m[2] = {withChannel(0xC0, channel), v};
            return appendSendBatch(m, 2);
        }
        if (id == 135) controller = 0;
        if (id == 136) controller = 32;
        if (controller < 0) printf("CtavDeviceI::sendPacketCtrlDT(): non status.\n");
    } else if (category == 106) {
        if (id == 241)
            controller = 5;
        else
            printf("CtavDeviceI::sendPacketCtrlDT(): COMMON non.\n");
    } else if (category >= 107 && category <= 109) {
        for (const ControllerOf& c : kToneControllers)
            if (c.id == id) controller = c.controllers[category - 107];
        if (controller < 0)
            printf("CtavDeviceI::sendPacketCtrlDT(): TONE%d non.\n", category - 106);
    } else {
        printf("CtavDeviceI::sendPacketCtrlDT(): non status.\n");
    }
    if (controller < 0) return 0;
    const uint8_t m[3] = {withChannel(0xB0, channel), static_cast<uint8_t>(controller), v};
    return appendSendBatch(m, 3);
}

// The command may stand in either argument: (469, 533) and (533, 469) both mean command 469 with
// destination 533. This works because 533 and 534 lie outside isCommand(). Without a command, the
// pair is read as an id and its category.
int CtavDeviceI::sendPacketRQ(int32_t idOrDestination, int32_t commandOrCategory) {
    uint8_t m[kRequestLength];
    int32_t command = 0, destination = 0;
    const auto isCommand = [](int32_t v) { return (v >= 467 && v <= 532) || v == 538; };
    if (isCommand(commandOrCategory)) {
        command = commandOrCategory;
        destination = idOrDestination;
    } else if (isCommand(idOrDestination)) {
        command = idOrDestination;
        destination = commandOrCategory;
    }
    int n = 0;
    if (command) {
        n = sysexBuildCommand(m, command, destination);
    } else {
        // A data request for the whole block of the id.
        uint8_t address[4] = {}, size[4] = {};
        const int32_t id = idOrDestination;
        // An id without a block leaves size untouched, so the zeros set above are what the next
        // line recognises.
        parameterBlockSize(id, size);
        if (size[2] == 0 && size[3] == 0) return 0;
        if (parameterToAddress(id, commandOrCategory, address) != 0) return 0;
        // The request has to start where the block starts, because size covers the whole block. Id
        // 142 lies at 01 00 00 0A, and its request begins at 01 00 00 00.
        address[3] = 0;
        n = sysexBuildRequest(m, address, size);
    }
    if (n == 0) return 0;
    return appendRequest(m, n);
}

int CtavDeviceI::sendNoteMessage(int32_t kind, int32_t note, int32_t velocity, int32_t channel) {
    if (kind != 1 && kind != 2) return 0;
    const uint8_t m[3] = {withChannel(kind == 1 ? 0x90 : 0x80, channel),
                          static_cast<uint8_t>(note & 0x7F), static_cast<uint8_t>(velocity & 0x7F)};
    return appendSendBatch(m, 3);
}

// Controller 0x7B is All Notes Off. The message is only queued, so a caller that needs silence at
// once must flush the batch.
int CtavDeviceI::sendAllNotesOff(int32_t channel) {
    const uint8_t m[3] = {withChannel(0xB0, channel), 0x7B, 0x00};
    return appendSendBatch(m, 3);
}

// --- Port ---------------------------------------------------------------------------------

CtavDeviceWin32::CtavDeviceWin32(UINT index, int isInput) : portIndex(index) {
    const WCHAR* caps = nullptr;
    if (isInput) {
        if (midiInGetDevCapsW(index, &inCaps, sizeof inCaps) == MMSYSERR_NOERROR)
            caps = inCaps.szPname;
    } else {
        if (midiOutGetDevCapsW(index, &outCaps, sizeof outCaps) == MMSYSERR_NOERROR)
            caps = outCaps.szPname;
    }
    // A port that cannot be queried keeps an empty name but is still constructed.
    if (!caps) return;
    char narrow[MAXPNAMELEN + 1];
    int i = 0;
    // The low byte of each unit is taken as one byte of multibyte text, which mbstowcs() then
    // decodes. Plain ASCII such as KZ-03 passes through unchanged.
    for (; i < MAXPNAMELEN && (caps[i] & 0xFF) != 0; ++i)
        narrow[i] = static_cast<char>(caps[i] & 0xFF);
    narrow[i] = 0;
    // Must precede mbstowcs(), which decodes by the current locale. The setting applies to the
    // whole process.
    setlocale(LC_ALL, "Japanese");
    if (mbstowcs(name, narrow, kPortNameUnits) == static_cast<size_t>(-1)) name[0] = 0;
    name[kPortNameUnits - 1] = 0;
}

CtavDeviceWin32::~CtavDeviceWin32() {
    closeOut();
    disconnectIn();
}

int CtavDeviceWin32::openIn() {
    HMIDIIN h = nullptr;
    if (midiInOpen(&h, portIndex, reinterpret_cast<DWORD_PTR>(&midiInCallback),
                   reinterpret_cast<DWORD_PTR>(this),
                   CALLBACK_FUNCTION | MIDI_IO_STATUS) != MMSYSERR_NOERROR)
        return 0;
    inHandle = h;
    memset(&inHeader, 0, sizeof inHeader);
    inHeader.lpData = static_cast<LPSTR>(memAlloc(kReceiveBufferSize, "RecvPk"));
    inHeader.dwBufferLength = kReceiveBufferSize;
    if (!inHeader.lpData) {
        // Undoes the open, so that a null inHandle keeps meaning that the port is closed.
        midiInClose(h);
        inHandle = nullptr;
        return 0;
    }
    // The driver accepts only a prepared buffer, and the buffer is queued before input starts so
    // that an early long message has somewhere to go.
    midiInPrepareHeader(h, &inHeader, sizeof inHeader);
    midiInAddBuffer(h, &inHeader, sizeof inHeader);
    midiInStart(h);
    return 1;
}

// The driver keeps this object's address for midiOutCallback(), so the object must stay in place
// until closeOut() has succeeded.
int CtavDeviceWin32::openOut() {
    HMIDIOUT h = nullptr;
    if (midiOutOpen(&h, portIndex, reinterpret_cast<DWORD_PTR>(&midiOutCallback),
                    reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION) != MMSYSERR_NOERROR)
        return 0;
    outHandle = h;
    return 1;
}

int CtavDeviceWin32::disconnectIn() {
    if (!inHandle) return 1;
    // The reset returns the buffer through the callback; the stop flag keeps it from
    // being queued again.
    stopFlag.store(1);
    // midiInCallback() finds the stop flag through currentInput, not through its own instance
    // argument. Without this step it would not see the flag raised above.
    makeCurrent();
    if (midiInStop(inHandle) == MMSYSERR_INVALHANDLE)
        printf("CtavDeviceWin32::disconnectIn(): midiInStop = MMSYSERR_INVALHANDLE\n");
    if (midiInReset(inHandle) == MMSYSERR_INVALHANDLE)
        printf("CtavDeviceWin32::disconnectIn(): midiInReset = MMSYSERR_INVALHANDLE\n");
    // Has to follow the reset, since a buffer still queued in the driver cannot be unprepared.
    midiInUnprepareHeader(inHandle, &inHeader, sizeof inHeader);
    clearCurrent();
    stopFlag.store(0);
    // If the close fails, the handle and the buffer are kept, so the call can be repeated.
    const MMRESULT r = midiInClose(inHandle);
    if (r == MMSYSERR_NOERROR) {
        inHandle = nullptr;
        memFree(inHeader.lpData);
        inHeader.lpData = nullptr;
        return 1;
    }
    if (r == MMSYSERR_INVALHANDLE)
        printf("CtavDeviceWin32::disconnectIn(): midiInClose = MMSYSERR_INVALHANDLE\n");
    if (r == MMSYSERR_NOMEM)
        printf("CtavDeviceWin32::disconnectIn(): midiInClose = MMSYSERR_NOMEM\n");
    if (r == MIDIERR_STILLPLAYING)
        printf("CtavDeviceWin32::disconnectIn(): midiInClose = MIDIERR_STILLPLAYING\n");
    return 0;
}

int CtavDeviceWin32::closeOut() {
    if (!outHandle) return 1;
    // The reset makes the driver return unfinished buffers, without which the close would fail as
    // still playing. outHandle stays set meanwhile because releaseHeader() needs it.
    midiOutReset(outHandle);
    if (midiOutClose(outHandle) != MMSYSERR_NOERROR) return 0;
    outHandle = nullptr;
    return 1;
}

int CtavDeviceWin32::makeCurrent() {
    if (!tavSystem) return 0;
    tavSystem->currentInput = this;
    return 1;
}

int CtavDeviceWin32::clearCurrent() {
    if (!tavSystem || tavSystem->currentInput != this) return 0;
    tavSystem->currentInput = nullptr;
    return 1;
}

// There is no length check: dst must hold kPortNameUnits characters.
int CtavDeviceWin32::copyName(WCHAR* dst) {
    wcscpy(dst, name);
    return 1;
}

int CtavDeviceWin32::usable() { return 1; }

int CtavDeviceWin32::setPause() {
    pause = kPauseNormalMs;
    return 1;
}

// A failed entry does not stop the ones after it, but makes the result 0. Each message sent costs
// one pause, so three take 255 ms at the normal setting.
int CtavDeviceWin32::sendRequestQueue(const SysExEntry* entries, int count) {
    int ok = 1;
    for (int i = 0; i < count; ++i)
        if (!sendSysEx(entries[i].bytes, entries[i].length)) ok = 0;
    return ok;
}

// Reached from the done callback and from the failure paths of sendSysEx(). The header is
// unprepared while lpData still points at the copy, and only then is the copy freed.
void CtavDeviceWin32::releaseHeader(MIDIHDR* hdr) {
    char* copy = hdr->lpData;
    if (hdr->dwFlags & MHDR_PREPARED) midiOutUnprepareHeader(outHandle, hdr, sizeof *hdr);
    hdr->lpData = nullptr;
    if (copy) memFree(copy);
    std::atomic_ref<DWORD>(hdr->dwBufferLength).store(0, std::memory_order_release);
}

// The count is a snapshot: the driver's thread may release headers during the loop.
int CtavDeviceWin32::headersInUse() const {
    int n = 0;
    for (int i = 0; i < kOutputHeaders; ++i)
        n += headerLength(const_cast<MIDIHDR*>(&outHeaders[i])) != 0 ? 1 : 0;
    return n;
}

// The driver reads the data after this call returns, so it gets its own copy. That lets
// flushSendBatch() clear its buffer straight away.
int CtavDeviceWin32::sendSysEx(const uint8_t* bytes, int length) {
    if (!outHandle || !bytes || length <= 0) return 0;
    MIDIHDR* hdr = nullptr;
    // A header is claimed only by the length store further down, so one thread at a time may send
    // on a port. If all 512 are taken the call fails instead of waiting.
    for (int i = 0; i < kOutputHeaders && !hdr; ++i)
        if (headerLength(&outHeaders[i]) == 0) hdr = &outHeaders[i];
    if (!hdr) return 0;
    char* copy = static_cast<char*>(memAlloc(length, "SendPk"));
    if (!copy) return 0;
    memcpy(copy, bytes, length);
    hdr->lpData = copy;
    hdr->dwBytesRecorded = length;
    // Clears flags left from the header's last use, which releaseHeader() would otherwise misread.
    hdr->dwFlags = 0;
    std::atomic_ref<DWORD>(hdr->dwBufferLength).store(length, std::memory_order_release);
    MMRESULT r = midiOutPrepareHeader(outHandle, hdr, sizeof *hdr);
    if (r != MMSYSERR_NOERROR) {
        if (r == MMSYSERR_INVALHANDLE)
            printf("CtavDeviceWin32: 指定されたデバイスハンドルは無効です。 \n");
        if (r == MMSYSERR_NOMEM)
            printf(
                "CtavDeviceWin32: システムはメモリを割り当てられないか、またはロックできません。 "
                "\n");
        if (r == MMSYSERR_INVALPARAM)
            printf(
                "CtavDeviceWin32: "
                "指定されたアドレスが無効か、または提供されたストリームバッファのサイズが 64KB "
                "を超えています。 \n");
        releaseHeader(hdr);
        return 0;
    }
    r = midiOutLongMsg(outHandle, hdr, sizeof *hdr);
    // A rejected message brings no MOM_DONE, so the header has to be released here.
    if (r != MMSYSERR_NOERROR) {
        releaseHeader(hdr);
        return 0;
    }
    // Blocks the calling thread after each message, 85 ms by default, to space out the transfers.
    Sleep(static_cast<DWORD>(pause));
    return 1;
}

// --- Multimedia callbacks ----------------------------------------------------------------------

void CALLBACK midiInCallback(HMIDIIN hMidiIn, UINT wMsg, DWORD_PTR, DWORD_PTR dwParam1, DWORD_PTR) {
    if (wMsg == MIM_DATA) {
        // The driver packs the status in the lowest byte: 0x4047B0 becomes B0 47 40, controller 71
        // with value 64. Three bytes are passed on even for shorter messages.
        const uint8_t m[3] = {static_cast<uint8_t>(dwParam1 & 0xFF),
                              static_cast<uint8_t>((dwParam1 >> 8) & 0xFF),
                              static_cast<uint8_t>((dwParam1 >> 16) & 0xFF)};
        if (tavSystem) receiveMessage(tavSystem, m, 3);
        return;
    }
    if (wMsg != MIM_LONGDATA || !dwParam1) return;
    MIDIHDR* hdr = reinterpret_cast<MIDIHDR*>(dwParam1);
    // A buffer returned empty by a reset has length 0 and yields no packets.
    if (tavSystem)
        receiveMessage(tavSystem, reinterpret_cast<const uint8_t*>(hdr->lpData),
                       static_cast<int>(hdr->dwBytesRecorded));
    hdr->dwFlags = 0;
    // The cast relies on CtavDeviceWin32::makeCurrent(), which stores a port of this class.
    CtavDeviceWin32* current =
        tavSystem ? static_cast<CtavDeviceWin32*>(tavSystem->currentInput) : nullptr;
    if (current && current->stopFlag.load()) return;
    midiInPrepareHeader(hMidiIn, hdr, sizeof *hdr);
    midiInAddBuffer(hMidiIn, hdr, sizeof *hdr);
}

void CALLBACK midiOutCallback(HMIDIOUT, UINT wMsg, DWORD_PTR dwInstance, DWORD_PTR dwParam1,
                              DWORD_PTR) {
    // dwInstance is the port that openOut() registered, and dwParam1 the header it sent.
    if (wMsg != MOM_DONE || !dwParam1 || !dwInstance) return;
    reinterpret_cast<CtavDeviceWin32*>(dwInstance)
        ->releaseHeader(reinterpret_cast<MIDIHDR*>(dwParam1));
}
