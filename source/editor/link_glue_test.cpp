// The editor's link against the simulated instrument on the stand-in's ports.
#include "link_glue.h"

#include "app_state.h"
#include "alist_screen.h"
#include "mem.h"
#include "os_system.h"
#include "patch_file.h"
#include "queues.h"
#include "user_settings.h"

#include "testing/editor_session_testing.h"

#include <win32_midi_sim.h>
#include <win32_sim.h>

#include <gtest/gtest.h>

#include <string.h>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Fixture that puts the link's globals into a known state before each test and takes the ports
// down afterwards. Tests that need live ports call connect(). The others hand packets straight to
// onDevicePacket or call applyParameter, and no port is open then.
class Link : public testing::Test {
protected:
    // The images and system values start at zero, so a nonzero cell found later was written during
    // the test. Both saved port names are emptied too, so connectDevice starts without a
    // remembered port.
    void SetUp() override {
        memLockCreate();
        win32SimUseVirtualClock(true, 5000);
        win32SimMidiClearFaults();
        editor_testing::resetInstrument();
        userSettings.midiInName[0] = 0;
        userSettings.midiOutName[0] = 0;
        appFlags = 0;
        incomingParamQueue = static_cast<midiQ*>(memCalloc(sizeof(midiQ), "MidiQ"));
        memset(&paramImageCurrent, 0, sizeof paramImageCurrent);
        memset(&paramImageDefault, 0, sizeof paramImageDefault);
        memset(paramSystemValues, 0, sizeof paramSystemValues);
        identityState = -1;
        gRecvEfTypeCheck = 0;
        dumpSkipProgram = 0;
        linkSendFailed = 0;
    }
    // The order matters: received packets are recorded in incomingParamQueue, so the ports are
    // closed and the simulated MIDI traffic has come to rest before the queue is freed. The
    // virtual clock stays on until that is done.
    void TearDown() override {
        releaseDevices();
        win32SimMidiWaitIdle();
        memFree(incomingParamQueue);
        incomingParamQueue = nullptr;
        win32SimUseVirtualClock(false);
    }
    static KzSimInstrument& sim() { return win32SimMidiInstrument(); }
    static void pump() { editor_testing::pumpLink(); }
    // Brings the link up to identityState 1, then empties the instrument's log and the queue, so a
    // test's counts cover only its own traffic. A failed ASSERT here leaves only this helper; the
    // calling test carries on.
    void connect() {
        ASSERT_EQ(connectDevice(), 0);
        pump();
        ASSERT_EQ(identityState, 1);
        sim().clearLog();
        incomingParamQueue->count = 0;
    }
    // Copies n bytes of the instrument's block, addressed by its two varying address bytes. There
    // is no bounds check, so offset + n must stay inside the block.
    static Bytes memory(uint8_t a1, uint8_t a3, int offset, int n) {
        const uint8_t* b = sim().block(a1, a3);
        return Bytes(b + offset, b + offset + n);
    }
    // Queued entries, oldest first.
    static std::vector<MidiQEntry> queued() {
        std::vector<MidiQEntry> out;
        // New entries go in at index 0, so walking from count - 1 down to 0 gives the order of
        // arrival. Testing i before decrementing it lets the unsigned index end at zero and makes
        // an empty queue give an empty vector.
        for (uint32_t i = incomingParamQueue->count; i-- > 0;)
            out.push_back(incomingParamQueue->entries[i]);
        return out;
    }
};

// Writes v as n four-bit digits, one per byte, highest first: 99 with n = 2 gives 6, 3, and 32773
// with n = 4 gives 8, 0, 0, 5. Bits above 4 * n are dropped.
void units(uint8_t* out, uint32_t v, int n) {
    for (int k = 0; k < n; ++k) out[k] = uint8_t((v >> (4 * (n - 1 - k))) & 0x0F);
}

}  // namespace

// Prepares recognisable values in the instrument's memory, runs a full dump, and looks for them
// decoded in the editor's image. A second connectDevice while connected must return -1 and leave
// the open ports alone.
TEST_F(Link, ConnectsByNameIdentifiesAndDumps) {
    ASSERT_EQ(connectDevice(), 0);
    EXPECT_EQ(connectDevice(), -1);
    EXPECT_TRUE(midiInIsOpen && midiOutIsOpen);
    EXPECT_EQ(wcscmp(currentMidiOutName, TEXT("KZ-03")), 0);
    EXPECT_EQ(wcscmp(userSettings.midiInName, TEXT("KZ-03")), 0);
    EXPECT_EQ(midiInCount(), 2);
    EXPECT_EQ(midiOutUsableCount(), 2);
    WCHAR name[kPortNameUnits];
    EXPECT_EQ(midiInPortName(0, name), 0);
    EXPECT_EQ(wcscmp(name, TEXT("MIDI Loopback")), 0);
    pump();
    EXPECT_EQ(identityState, 1);

    // The block holds pitch with 64 added, so 70 must arrive as 6. Tones count from 0 in toneBase,
    // which makes tone 2 toneBase(1).
    sim().block(0x10, 0x02)[0x03] = 70;  // tone 2 pitch +6
    sim().block(0x10, 0x00)[0x00] = 'X';
    sim().block(0x10, 0x04)[0x00] = 2;                    // distortion type 2
    units(sim().block(0x10, 0x04) + 0x01, 32768 + 5, 4);  // its level
    units(sim().block(0x10, 0x04) + 0x05, 32768 + 9, 4);  // its control 1
    units(sim().block(0x10, 0x1C) + 0x40, 99, 2);         // pattern 16, step 32
    // The connection has already produced traffic of its own. Without this reset the 26 requests
    // and 892 queue entries counted below would be too many.
    sim().clearLog();
    incomingParamQueue->count = 0;
    EXPECT_NE(requestAllData(0), 0u);
    pump();
    const auto log = sim().log();
    ASSERT_EQ(log.size(), 26u);
    // The instrument must have seen the requests in table order, 17 bytes each and byte for byte
    // equal to RequestTable.
    for (int e = 0; e < 26; ++e) {
        EXPECT_TRUE(log[e].valid);
        EXPECT_EQ(log[e].bytes, Bytes(RequestTable[e].bytes, RequestTable[e].bytes + 17)) << e;
    }
    // One bit for each of the nine tracked entries: (1 << 9) - 1 = 0x1FF. The remaining 17 of the
    // 26 requests have no bit here.
    EXPECT_EQ(dumpBlocksReceived, 0x1FFu);
    EXPECT_EQ(dumpBlocksRequested, 0u);
    // With no block outstanding, this call requests nothing more and marks the transfer as
    // finished.
    requestMissingData();
    EXPECT_TRUE(appFlags & kAppTransferFinished);
    EXPECT_EQ(paramImageCurrent.cells[toneBase(1) + 14], 6);
    EXPECT_EQ(paramImageCurrent.cells[kCellName], 'X');
    EXPECT_EQ(paramImageCurrent.cells[kCellDistType], 2);
    EXPECT_EQ(paramImageCurrent.cells[173 + 8], 5);
    EXPECT_EQ(paramImageCurrent.cells[170 + 8], 9);
    // Each pattern takes 33 cells with its steps at 1 to 32, so step 32 of pattern 16 is cell 33 *
    // 15 + 32 = 527 from the start of the patterns.
    EXPECT_EQ(paramImageCurrent.cells[kCellArpPattern + 33 * 15 + 32], 99);
    // paramSystemValues is indexed by id - 135, so id 139 is element 4. The same tuning must also
    // appear in the patch image.
    EXPECT_EQ(paramSystemValues[139 - 135], 1024);
    EXPECT_EQ(paramImageCurrent.cells[kCellMasterTune], 1024);
    EXPECT_EQ(incomingParamQueue->count, 892u);  // every value of the 26 blocks
    EXPECT_EQ(dumpSkipProgram, 0);               // the dump's own programme number started nothing
}

TEST_F(Link, SingleChangesReachTheInstrument) {
    connect();
    // Each row sends a value and names the bytes expected in the instrument's memory. Some ids go
    // as one plain byte and some with 64 added (-3 becomes 61). Others are split into four-bit
    // digits: 300 is 0x12C, so 1, 2, 12. Several effect controls have the top bit of a 16-bit
    // number set: 100 becomes 0x8064, so 8, 0, 6, 4.
    struct Case {
        int32_t value, category, id;
        uint8_t a1, a3;
        int offset;
        Bytes bytes;
    } cases[] = {
        {1024, 40, 139, 0x01, 0x00, 0x04, {0x00, 0x04, 0x00, 0x00}},
        {120, 40, 142, 0x01, 0x00, 0x0A, {0x00, 0x07, 0x08}},
        {100, 40, 138, 0x01, 0x00, 0x03, {100}},
        {300, 106, 238, 0x10, 0x00, 0x0D, {0x01, 0x02, 0x0C}},
        {-3, 106, 243, 0x10, 0x00, 0x15, {61}},
        {9, 107, 241, 0x10, 0x00, 0x13, {9}},
        {3, 108, 263, 0x10, 0x02, 0x00, {3}},
        {-63, 109, 289, 0x10, 0x03, 0x1B, {0}},
        {90, 107, 274, 0x10, 0x01, 0x0C, {90}},  // a control change
        {44, 106, 241, 0x10, 0x00, 0x13, {44}},  // a control change
        {2, 114, 309, 0x10, 0x04, 0x00, {2}},
        {5, 114, 451, 0x10, 0x04, 0x05, {0x08, 0x00, 0x00, 0x05}},
        {100, 116, 459, 0x10, 0x08, 0x05, {0x08, 0x00, 0x06, 0x04}},
        {-20000, 117, 388, 0x10, 0x0A, 0x01, {0x0B, 0x01, 0x0E, 0x00}},
        {3, 118, 409, 0x10, 0x0C, 0x00, {3}},
        {16, 118, 415, 0x10, 0x0C, 0x06, {0x01, 0x00}},
        {60, 119, 418, 0x10, 0x0D, 0x02, {0x03, 0x0C}},
        {1, 134, 449, 0x10, 0x1C, 0x40, {0x00, 0x01}},
    };
    // Memory is read only after the send has been flushed and the simulated port is idle. Two rows
    // write offset 0x13 of block 0x00, first 9 and later 44, so the second cannot pass on what the
    // first left there.
    for (const Case& c : cases) {
        sendParameter(c.value, c.category, c.id);
        flushParameterSends();
        win32SimMidiWaitIdle();
        EXPECT_EQ(memory(c.a1, c.a3, c.offset, static_cast<int>(c.bytes.size())), c.bytes) << c.id;
    }
    EXPECT_EQ(sim().invalidCount(), 0);
    EXPECT_EQ(linkSendFailed, 0);
    // A control change carries the channel; PITCH of tone 2 to +12.
    paramSystemValues[147 - 135] = 1;
    // Element 12 holds the channel counted from 0, so 1 gives status byte 0xB1. The controller
    // route scales differently from the block: +12 goes out as 97, whereas adding 64 would give
    // 76.
    sendParameter(12, 108, 265);
    flushParameterSends();
    win32SimMidiWaitIdle();
    EXPECT_EQ(sim().log().back().bytes, (Bytes{0xB1, 71, 97}));
}

// Sends a whole image and checks its duration and a few far-apart bytes, then has the instrument
// copy one tone over another.
TEST_F(Link, PatchSendWithPausesAndToneCopy) {
    connect();
    paramImageCurrent.cells[kCellName] = 'P';
    paramImageCurrent.cells[toneBase(2) + 14] = -24;
    paramImageCurrent.cells[kCellArpPattern + 33 * 15 + 32] = 7;
    for (int t = 0; t < 3; ++t)
        for (int base : {kCellLfoSw, kCellFilterSw, kCellAmpSw})
            paramImageCurrent.cells[base + t] = 1;
    // Gives the cells of tone 1 differing values, so its block cannot match that of tone 2 before
    // the copy is made.
    for (int i = 2; i < kToneCells; ++i) paramImageCurrent.cells[toneBase(0) + i] = i;
    const uint64_t start = win32SimNowUs();
    sendPatchImage(&paramImageCurrent, 1);
    win32SimMidiWaitIdle();
    // The virtual clock makes an exact comparison possible: 34 * 85 ms is 2,890,000 microseconds
    // of simulated time.
    EXPECT_EQ(win32SimNowUs() - start,
              34u * 85u * 1000u);  // 34 long messages, each followed by the pause
    EXPECT_EQ(memory(0x10, 0x00, 0, 1), Bytes{'P'});
    // Tone 3 pitch of -24 is stored as -24 + 64 = 40.
    EXPECT_EQ(memory(0x10, 0x03, 0x03, 1), Bytes{40});
    EXPECT_EQ(memory(0x10, 0x1C, 0x40, 2), (Bytes{0x00, 0x07}));
    EXPECT_EQ(sim().invalidCount(), 0);

    // The blocks must differ first, otherwise the equality after the copy would prove nothing.
    EXPECT_NE(memory(0x10, 0x01, 0, 0x30), memory(0x10, 0x02, 0, 0x30));
    sendParameter(0, 0, 544);  // tone 1 -> 2
    flushParameterSends();
    win32SimMidiWaitIdle();
    EXPECT_EQ(memory(0x10, 0x01, 0, 0x30), memory(0x10, 0x02, 0, 0x30));
    EXPECT_EQ(memory(0x10, 0x00, 0x1B, 2), (Bytes{1, 1}));  // tone 2 SW and SELECT
    EXPECT_EQ(sim().invalidCount(), 0);
}

// Runs the commands that act on the instrument as a whole and checks both its memory and the
// answers that come back into the queue.
TEST_F(Link, FixedCommands) {
    connect();
    sendFixedCommand(0, 468);  // MANUAL: the instrument's answer starts a dump
    flushRequests();
    pump();
    EXPECT_EQ(sim().log()[0].bytes.size(), 14u);
    EXPECT_TRUE(appFlags & kAppBulkTransfer);
    EXPECT_EQ(dumpBlocksReceived, 0x1FFu);
    // Clears the transfer flags the first dump left, so INITIALIZE starts outside a transfer.
    appFlags = 0;
    sendFixedCommand(0, 467);  // INITIALIZE
    flushRequests();
    pump();
    EXPECT_EQ(memory(0x10, 0x00, 0, 4), (Bytes{'I', 'N', 'I', 'T'}));
    // The new name is also in the editor's image, so the command's result has been read back and
    // not only carried out by the instrument.
    EXPECT_EQ(paramImageCurrent.cells[kCellName], 'I');

    // The destination picks the memory (533 is 0, 534 is 1) and the command picks the slot as
    // command - 469, so 532 is slot 63. The rows cover the first and last slot of both memories.
    struct Write {
        int32_t destination, command;
        int memory, slot;
    } writes[] = {{533, 469, 0, 0}, {533, 532, 0, 63}, {534, 469, 1, 0}, {534, 532, 1, 63}};
    for (const Write& w : writes) {
        // Marks the current patch with a letter that differs in each row: a, l, b, m, since 63 %
        // 26 is 11. A write that landed in another row's slot would leave the wrong letter there.
        sim().block(0x10, 0x00)[0] = static_cast<uint8_t>('a' + w.slot % 26 + w.memory);
        incomingParamQueue->count = 0;
        sendFixedCommand(w.destination, w.command);
        flushRequests();
        pump();
        EXPECT_EQ(sim().slot(w.memory, w.slot)[0], 'a' + w.slot % 26 + w.memory) << w.command;
        const auto q = queued();
        // A successful write answers with two reports, 535 and then 536, and the second carries
        // the slot number.
        ASSERT_EQ(q.size(), 2u);
        EXPECT_EQ(q[0].paramId, 535);
        EXPECT_EQ(q[1].paramId, 536);
        EXPECT_EQ(q[1].value, w.command - 469);
    }
    // H8 is the last slot, 7 * 8 + 7 = 63, which command 532 writes to. With the protection on,
    // the last report must be 537.
    sendParameter(1, 40, 222);  // protect user H8
    flushParameterSends();
    incomingParamQueue->count = 0;
    sendFixedCommand(533, 532);
    flushRequests();
    pump();
    EXPECT_EQ(queued().back().paramId, 537);

    incomingParamQueue->count = 0;
    // The connect request is answered with a single report under its own id, and 1 is the good
    // answer.
    sendFixedCommand(538, 0);
    flushRequests();
    pump();
    ASSERT_EQ(queued().size(), 1u);
    EXPECT_EQ(queued()[0].paramId, 538);
    EXPECT_EQ(queued()[0].value, 1);
    EXPECT_EQ(sim().invalidCount(), 0);
}

// Block 0x0A is the reverb's, so one lost request leaves 0x1FF - 0x100 = 0xFF. The retry must ask
// for that block alone and not repeat the whole dump. Only one request is dropped, so the second
// one is answered.
TEST_F(Link, DroppedBlockIsRequestedAgain) {
    connect();
    sim().dropNextRequest(0x10, 0x0A);
    requestAllData(0);
    pump();
    EXPECT_EQ(dumpBlocksReceived, 0x0FFu);
    requestMissingData();
    EXPECT_EQ(dumpBlocksRequested, static_cast<uint32_t>(kDumpReverb));
    pump();
    EXPECT_EQ(dumpBlocksReceived, 0x1FFu);
    EXPECT_TRUE(appFlags & kAppTransferFinished);
}

TEST_F(Link, DisconnectForgetsPortsThatFailedToOpen) {
    win32SimMidiFailOpen("KZ-03", true);
    EXPECT_EQ(connectDevice(), -1);
    // A failed open leaves the chosen device object in place with its open flag down, so the
    // pointer alone does not tell whether a port can be used. disconnectDevices must clear the
    // pointers and names in this state too.
    EXPECT_NE(currentMidiOut, nullptr);
    EXPECT_FALSE(midiOutIsOpen);
    EXPECT_EQ(disconnectDevices(), 0);
    EXPECT_EQ(currentMidiOut, nullptr);
    EXPECT_EQ(currentMidiIn, nullptr);
    EXPECT_EQ(currentMidiOutName[0], 0);
    EXPECT_EQ(midiOutCount(), 0);
    sendParameter(1, 40, 138);  // no port: the flag, not a dropped port object
    EXPECT_EQ(linkSendFailed, 1);
    win32SimMidiFailOpen("KZ-03", false);
    // Disconnecting emptied the port lists, as the count of 0 above shows, so they have to be
    // filled again before a port can be found by name.
    tavSystem->enumerate();
    EXPECT_EQ(openMidiIn(TEXT("KZ-03")), 0);
    EXPECT_EQ(openMidiOut(TEXT("KZ-03"), 1), 0);
    pump();
    EXPECT_EQ(dumpBlocksReceived, 0x1FFu);
    // Asking for an unknown name fails and also leaves the output closed, although it was open
    // before the call.
    EXPECT_EQ(openMidiOut(TEXT("nothing"), 0), -1);
    EXPECT_FALSE(midiOutIsOpen);
}

// Feeds raw values to the receiver and checks the stored cell and the queued report. The report
// can carry another category than the packet: id 254 arrives as 106 and is reported as 116.
TEST_F(Link, ReceivedValuesAndTheirReports) {
    struct Case {
        int32_t type, id, value;
        int cell;
        int32_t stored;
        int32_t qCategory, qId, qValue;
    } cases[] = {
        {108, 266, 14, toneBase(1) + 15, -50, 108, 266, -50},
        {107, 271, 1, toneBase(0) + 20, -63, 107, 271, -63},
        {107, 271, 0, toneBase(0) + 20, -63, 107, 271, -63},
        {109, 275, 127, toneBase(2) + 25, 10, 109, 275, 10},
        {106, 243, 60, 7, -4, 106, 243, -4},
        {106, 254, 1, kCellTempoSync, 1, 116, 254, 1},
        {106, 260, 1, 172, 1, 106, 260, 1},
    };
    for (const Case& c : cases) {
        incomingParamQueue->count = 0;
        // 33 is not an expected result of any row, so an untouched cell shows up, and the same
        // number must come back as the previous value. For id 271, raw 0 and raw 1 both give -63.
        paramImageCurrent.cells[c.cell] = 33;
        onDevicePacket(c.type, c.id, c.value, 0, 0);
        EXPECT_EQ(paramImageCurrent.cells[c.cell], c.stored) << c.id;
        ASSERT_EQ(incomingParamQueue->count, 1u) << c.id;
        const MidiQEntry e = incomingParamQueue->entries[0];
        EXPECT_EQ(e.category, c.qCategory);
        EXPECT_EQ(e.paramId, c.qId);
        EXPECT_EQ(e.value, c.qValue);
        EXPECT_EQ(e.previous, 33);
    }
    EXPECT_EQ(paramImageCurrent.cells[kCellEffectsIndex], 2);
    // A note changes nothing.
    incomingParamQueue->count = 0;
    // Comparing the whole image catches a write to any cell, not only to the likely ones.
    const ParamImage before = paramImageCurrent;
    onDevicePacket(1, 60, 100, 0, 0);
    EXPECT_EQ(memcmp(&before, &paramImageCurrent, sizeof before), 0);
    EXPECT_EQ(incomingParamQueue->count, 0u);
    // Ids without meaning are dropped without a trace.
    for (int32_t id : {224, 450, 500, 543, 600, 100}) onDevicePacket(40, id, 1, 0, 0);
    EXPECT_EQ(incomingParamQueue->count, 0u);
}

TEST_F(Link, ReceivedEffectControls) {
    paramImageCurrent.cells[kCellDistType] = 2;
    // With distortion type 2, raw id 311 lands in cell 178 and is reported as 451, so the type has
    // to be set before the packet arrives. The offset of 32768 is taken off before storing.
    onDevicePacket(114, 311, 32768 + 5, 0, 0);
    EXPECT_EQ(paramImageCurrent.cells[178], 5);
    EXPECT_EQ(incomingParamQueue->entries[0].paramId, 451);
    EXPECT_EQ(incomingParamQueue->entries[0].value, 5);
    // A level while the delay is off: nothing stored, flag cleared, queued as 462.
    gRecvEfTypeCheck = 1;
    // The delay type is still 0 from SetUp, which counts as off, so the level has no cell to go to
    // and the report gives 0 as the previous value.
    const ParamImage before = paramImageCurrent;
    onDevicePacket(116, 366, 32768 + 80, 0, 0);
    EXPECT_EQ(memcmp(&before, &paramImageCurrent, sizeof before), 0);
    EXPECT_EQ(gRecvEfTypeCheck, 0);
    EXPECT_EQ(incomingParamQueue->entries[0].paramId, 462);
    EXPECT_EQ(incomingParamQueue->entries[0].previous, 0);
    EXPECT_EQ(incomingParamQueue->entries[0].send, 2);  // the flag was up on entry
    // A type outside its range (a damaged patch, a stray value) counts as off.
    onDevicePacket(117, 387, 200, 0, 0);
    // The switch value is stored as received, without clamping. The guard is therefore in the
    // controls that follow, which must not use 200 to choose a cell.
    EXPECT_EQ(paramImageCurrent.cells[kCellReverbSw], 200);
    const ParamImage after = paramImageCurrent;
    onDevicePacket(117, 389, 32768 + 1, 0, 0);
    onDevicePacket(117, 466, 5, 0, 0);
    EXPECT_EQ(memcmp(&after, &paramImageCurrent, sizeof after), 0);
    // Delay assignment 459 while TEMPO SYNC is on goes through the sync table.
    paramImageCurrent.cells[kCellDelayType] = 1;
    paramImageCurrent.cells[kCellTempoSync] = 1;
    // Raw 127 is step 15 in the delay sync table.
    onDevicePacket(116, 459, 127, 0, 0);
    EXPECT_EQ(paramImageCurrent.cells[kCellDelaySync + 1], 15);
    EXPECT_EQ(incomingParamQueue->entries[0].paramId, 368);
}

// A type change outside a dump raises gRecvEfTypeCheck. Each report records the flag as it stood
// on entry, 2 for up and 0 for down, so neither the change that raises it nor the one that clears
// it shows its own effect.
TEST_F(Link, TypeCheckMarksTheChangesAfterIt) {
    onDevicePacket(114, 309, 1, 0, 0);  // outside a dump
    EXPECT_EQ(gRecvEfTypeCheck, 1);
    onDevicePacket(106, 237, 90, 0, 0);
    onDevicePacket(106, 261, 0, 0, 0);  // clears the flag, still queued with 2
    onDevicePacket(106, 237, 91, 0, 0);
    const auto q = queued();
    ASSERT_EQ(q.size(), 4u);
    EXPECT_EQ(q[0].send, 0);
    EXPECT_EQ(q[1].send, 2);
    EXPECT_EQ(q[2].send, 2);
    EXPECT_EQ(q[3].send, 0);
}

// dumpSkipProgram swallows exactly one programme number, the one that belongs to a dump. The next
// one starts a dump.
TEST_F(Link, ProgramNumberAndRates) {
    dumpSkipProgram = 1;
    onDevicePacket(40, 137, 5, 0, 0);
    EXPECT_EQ(dumpSkipProgram, 0);
    EXPECT_EQ(linkSendFailed, 0);
    onDevicePacket(40, 137, 6, 0, 0);  // starts a dump: without a port that is a send failure
    EXPECT_EQ(linkSendFailed, 1);
    const int T = toneBase(0);
    paramImageCurrent.cells[T + 4] = 1;  // LFO TEMPO SYNC
    // During a transfer the rate goes to its own cell T + 3 even with tempo sync on. Outside one,
    // the same id is turned into a sync step in T + 5 and reported as 293.
    appFlags = kAppBulkTransfer;
    onDevicePacket(107, 291, 100, 0, 0);
    EXPECT_EQ(paramImageCurrent.cells[T + 3], 100);
    appFlags = 0;
    onDevicePacket(107, 291, 127, 0, 0);
    EXPECT_EQ(paramImageCurrent.cells[T + 5], 19);
    EXPECT_EQ(incomingParamQueue->entries[0].paramId, 293);
}

// Covers changes made in the editor itself, followed by the lookup of the list and panel sections.
TEST_F(Link, EditorChangesAndSections) {
    applyParameter(1, 0, 560, 0, 1);  // solo of tone 2: category 0 is never queued
    EXPECT_EQ(paramImageCurrent.cells[kCellOscSolo + 1], 1);
    EXPECT_EQ(paramImageCurrent.cells[kCellLfoSw + 1], 0);
    EXPECT_EQ(paramImageCurrent.cells[kCellAmpSw + 1], 0);
    EXPECT_EQ(incomingParamQueue->count, 0u);
    // Category 111 with argument 4 reaches tones 1 and 3 and must leave tone 2 alone. The argument
    // is passed on in the send field of the report.
    applyParameter(7, 111, 263, 4, 1);  // tones 1 and 3
    EXPECT_EQ(paramImageCurrent.cells[toneBase(0) + 12], 7);
    EXPECT_EQ(paramImageCurrent.cells[toneBase(1) + 12], 0);
    EXPECT_EQ(paramImageCurrent.cells[toneBase(2) + 12], 7);
    EXPECT_EQ(incomingParamQueue->entries[0].send, 4);
    EXPECT_EQ(lastAppliedChange.id, 263);
    // An ignored change must not overwrite lastAppliedChange, so the id of the change before it is
    // still there.
    applyParameter(1, 40, 420, 0, 1);  // ignored
    EXPECT_EQ(lastAppliedChange.id, 263);
    // The list and the panel number their sections separately: the same id gives 11 in one and 9
    // in the other.
    EXPECT_EQ(paramListSection(108, 289), 11);
    EXPECT_EQ(paramPanelSection(108, 289), 9);
    EXPECT_EQ(paramListSection(562, 255), 24);
    EXPECT_EQ(paramListSection(562, 1), 23);
    EXPECT_EQ(paramListSection(112, 300), 7);
    EXPECT_EQ(paramListSection(107, 308), 0);
    EXPECT_EQ(paramListSection(545, 0), 22);
}

// Checks the points where a table moves to its next step. In key follow, 61 and 67 both give 0 and
// 68 gives 1, so the middle position covers several raw values. In delay sync only the top value
// 127 reaches 15, while 126 is still 14.
TEST_F(Link, ReceiveTables) {
    EXPECT_EQ(recvKeyFollow(6), -10);
    EXPECT_EQ(recvKeyFollow(7), -9);
    EXPECT_EQ(recvKeyFollow(61), 0);
    EXPECT_EQ(recvKeyFollow(67), 0);
    EXPECT_EQ(recvKeyFollow(68), 1);
    EXPECT_EQ(recvKeyFollow(127), 10);
    EXPECT_EQ(recvRateSync(35), 5);
    EXPECT_EQ(recvRateSync(36), 6);
    EXPECT_EQ(recvRateSync(92), 14);
    EXPECT_EQ(recvFlangerType3(0), 0);
    EXPECT_EQ(recvFlangerType3(56), 12);
    EXPECT_EQ(recvFlangerType3(72), 13);
    EXPECT_EQ(recvFlangerType3(127), 24);
    EXPECT_EQ(recvDelaySync(9), 1);
    EXPECT_EQ(recvDelaySync(10), 2);
    EXPECT_EQ(recvDelaySync(126), 14);
    EXPECT_EQ(recvDelaySync(127), 15);
}

TEST_F(Link, ChangesOutsideADumpMarkThePatchModified) {
    CosSystemWin32 system;
    // appSystem points at a local object, so it has to go back to nullptr before the test returns.
    // TearDown runs after that object is gone.
    appSystem = &system;
    patchModified = 0;
    dumpRequestMs = system.getTime();
    win32SimAdvanceMs(3000);
    onDevicePacket(106, 237, 1, 0, 0);
    EXPECT_EQ(patchModified, 0);  // not more than 3000 ms yet
    // From here 3001 ms have passed. The zeros that follow therefore come from the packet's id or
    // from the running transfer, no longer from the time limit.
    win32SimAdvanceMs(1);
    onDevicePacket(538, 538, 1, 0, 0);
    onDevicePacket(539, 539, 1, 0, 0);
    EXPECT_EQ(patchModified, 0);  // connect and identity answers never count
    appFlags = kAppBulkTransfer;
    onDevicePacket(106, 237, 1, 0, 0);
    EXPECT_EQ(patchModified, 0);
    appFlags = 0;
    onDevicePacket(106, 237, 1, 0, 0);
    EXPECT_EQ(patchModified, 1);
    appSystem = nullptr;
}

// Takes the instrument away in the middle of a session and brings it back. Disconnecting clears
// the failure flag, and while it is unplugged only one output is listed and opening by name fails.
TEST_F(Link, UnpluggedInstrumentFailsSendsAndReopensByName) {
    connect();
    win32SimMidiUnplug(true);
    sendParameter(100, 40, 138);
    flushParameterSends();
    EXPECT_EQ(linkSendFailed, 1);
    // The recovery of the connection sequence: close, list again, reopen by name.
    EXPECT_EQ(disconnectDevices(), 0);
    EXPECT_EQ(linkSendFailed, 0);
    tavSystem->enumerate();
    EXPECT_EQ(midiOutCount(), 1);
    EXPECT_EQ(openMidiOut(TEXT("KZ-03"), 1), -1);
    win32SimMidiUnplug(false);
    tavSystem->clearPackets();
    // The ports have to be listed again once the instrument is back, because the list made while
    // it was unplugged does not contain it.
    tavSystem->enumerate();
    EXPECT_EQ(openMidiIn(TEXT("KZ-03")), 0);
    EXPECT_EQ(openMidiOut(TEXT("KZ-03"), 1), 0);
    pump();
    EXPECT_EQ(dumpBlocksReceived, 0x1FFu);
    EXPECT_EQ(linkSendFailed, 0);
}
