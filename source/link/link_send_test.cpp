/*
 * Runs the send functions against a port that records messages in memory, then checks the bytes,
 * the number of messages and the flag linkSendFailed. The fixture zeroes the images it uses and
 * the system values, installs the port as currentMidiOut and clears the flag, so the tests do not
 * depend on each other. Single changes collect in port.sendBatch and commands in a request queue.
 * Both reach port.sent only when they are flushed, so a test either flushes first or looks at the
 * waiting bytes as well.
 */
#include "link_send.h"

#include "link_testing.h"

#include <gtest/gtest.h>

#include <string.h>
#include <vector>

namespace {

// A port that records every long message instead of sending it, and can be made to fail.
class RecordingPort : public LogPort {
public:
    int setPause() override {
        pause = kPauseNormalMs;
        return 1;
    }
    // Notes how many messages one flush of the queue carried, then passes them on one at a time,
    // so they also appear in sent.
    int sendRequestQueue(const SysExEntry* entries, int count) override {
        queueSends.push_back(count);
        int ok = 1;
        // The call stands to the left of &&, so the remaining entries are still sent after one has
        // failed, and ok ends as 0 if any did.
        for (int i = 0; i < count; ++i) ok = sendSysEx(entries[i].bytes, entries[i].length) && ok;
        return ok;
    }
    // The message is recorded before the result is chosen, so a send that is made to fail still
    // shows up in sent.
    int sendSysEx(const uint8_t* bytes, int length) override {
        LogPort::sendSysEx(bytes, length);
        return fail ? 0 : 1;
    }
    // One element per flush of the request queue, holding its message count.
    std::vector<int> queueSends;
    bool fail = false;
};

class SendPath : public testing::Test {
protected:
    void SetUp() override {
        memset(&paramImageCurrent, 0, sizeof paramImageCurrent);
        memset(&paramImageDefault, 0, sizeof paramImageDefault);
        memset(paramSystemValues, 0, sizeof paramSystemValues);
        // Id 147 lives at index 147 - 135 = 12. The channel goes into the low half of the status
        // byte, hence 0xB1 and 0xC1 in the expected messages.
        paramSystemValues[147 - 135] = 1;  // channel
        currentMidiOut = &port;
        linkSendFailed = 0;
    }
    // The port is a member and dies with the fixture, so the global pointer must not outlive it.
    void TearDown() override { currentMidiOut = nullptr; }
    // Everything sent so far, then the unsent batch.
    Bytes all() {
        Bytes out;
        for (const Bytes& b : port.sent) out.insert(out.end(), b.begin(), b.end());
        out.insert(out.end(), port.sendBatch, port.sendBatch + port.sendBatchCount);
        return out;
    }
    // Empties the log and the batch first, so the result holds the bytes of this one change,
    // whether they were flushed or still wait.
    Bytes change(int32_t value, int32_t category, int32_t id) {
        port.sent.clear();
        port.sendBatchCount = 0;
        sendParameter(value, category, id);
        return all();
    }
    RecordingPort port;
};

}  // namespace

// Category 113 spreads one change over controllers 70, 71 and 72. Effect values travel with an
// offset: 100 for id 459 is 100 + 32768 = 0x8064, sent as 8 0 6 4, while id 461 stands for device
// parameter 370 with offset 32804, so 0 becomes 0x8024. The value -63 goes out as 1 for id 299 but
// as 0 for id 289.
TEST_F(SendPath, SingleChanges) {
    struct Case {
        int32_t value, category, id;
        Bytes bytes;
    } cases[] = {
        {12, 108, 265, {0xB1, 71, 97}},
        {12, 113, 265, {0xB1, 70, 97, 0xB1, 71, 97, 0xB1, 72, 97}},
        {-50, 107, 266, {0xB1, 73, 0}},
        {7, 106, 241, {0xB1, 5, 7}},
        {3, 40, 137, {0xC1, 3}},
        {2, 40, 135, {0xB1, 0, 2}},
        {7, 107, 241, dataSet({0x10, 0, 0, 0x13}, {7})},
        {100, 116, 459, dataSet({0x10, 0, 0x08, 0x05}, {0x08, 0x00, 0x06, 0x04})},
        {0, 116, 461, dataSet({0x10, 0, 0x08, 0x11}, {0x08, 0x00, 0x02, 0x04})},
        {-3, 106, 243, dataSet({0x10, 0, 0, 0x15}, {61})},
        {-63, 107, 299, dataSet({0x10, 0, 0x01, 0x25}, {1})},
        {-63, 107, 289, dataSet({0x10, 0, 0x01, 0x1B}, {0})},
        {19, 109, 293, dataSet({0x10, 0, 0x03, 0x1F}, {125})},
        {1, 116, 254, dataSet({0x10, 0, 0, 0x22}, {1})},
        {0, 40, 1, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(change(c.value, c.category, c.id), c.bytes) << c.id << "/" << c.category;
    // The last case sends nothing and still leaves the flag clear, so empty output alone does not
    // mean failure.
    EXPECT_EQ(linkSendFailed, 0);
    EXPECT_TRUE(change(65, 106, 225).empty());  // refused ids raise the flag
    EXPECT_EQ(linkSendFailed, 1);
}

TEST_F(SendPath, BatchFlushesAbove236Bytes) {
    // 17-byte messages of 4-unit effect values: 13 make 221, the 14th 238 > 236.
    for (int i = 0; i < 13; ++i) sendParameter(0, 117, 388);
    EXPECT_TRUE(port.sent.empty());
    EXPECT_EQ(port.sendBatchCount, 221);
    // The message that crosses the limit leaves together with the batch: all 238 bytes go out as
    // one send and nothing stays behind.
    sendParameter(0, 117, 388);
    ASSERT_EQ(port.sent.size(), 1u);
    EXPECT_EQ(port.sent[0].size(), 238u);
    EXPECT_EQ(port.sendBatchCount, 0);
    // A message that would not fit behind what is queued flushes first.
    port.sendBatchCount = 230;
    uint8_t m[79] = {0xF0};
    EXPECT_EQ(port.appendSendBatch(m, 30), 1);
    EXPECT_EQ(port.sent.size(), 2u);
    EXPECT_EQ(port.sendBatchCount, 30);
}

// A 538 request has 17 bytes and the queue leaves with the fifteenth, at 255 bytes. A 467 command
// has 14 bytes and the queue leaves with the eighteenth, at 252.
TEST_F(SendPath, RequestQueueFlushesBeforeOverflow) {
    for (int i = 0; i < 14; ++i) sendFixedCommand(538, 0);
    EXPECT_TRUE(port.queueSends.empty());
    sendFixedCommand(538, 0);
    EXPECT_EQ(port.queueSends, std::vector<int>{15});
    for (int i = 0; i < 17; ++i) sendFixedCommand(0, 467);
    EXPECT_EQ(port.queueSends.size(), 1u);
    sendFixedCommand(0, 467);
    EXPECT_EQ(port.queueSends.back(), 18);
    EXPECT_EQ(port.requestTotal, 0);
    // A block request for an id asks for its whole block.
    sendFixedCommand(310, 114);
    // A single request stays queued, so it has to be flushed before port.sent can show it.
    flushRequests();
    EXPECT_EQ(port.sent.back(), Bytes(RequestTable[5].bytes, RequestTable[5].bytes + 17));
    sendFixedCommand(533, 532);  // WRITE_H8 to user memory
    flushRequests();
    // Byte 13 is the third size byte, which carries the id minus 469: 532 - 469 = 63 = 0x3F.
    EXPECT_EQ(port.sent.back()[13], 0x3F);
    EXPECT_EQ(linkSendFailed, 0);
}

TEST_F(SendPath, NoOutputSetsTheFlagAndSendsNothing) {
    currentMidiOut = nullptr;
    sendParameter(1, 40, 138);
    EXPECT_EQ(linkSendFailed, 1);
    linkSendFailed = 0;
    sendPatchImage(&paramImageCurrent, 1);
    EXPECT_EQ(linkSendFailed, 1);
    for (void (*f)() : {flushParameterSends, flushRequests, sendIdentityRequest, setSendDelayFast,
                        setSendDelayNormal}) {
        // Cleared before each call, because a flag left from the previous one would let the check
        // pass by itself.
        linkSendFailed = 0;
        f();
        EXPECT_EQ(linkSendFailed, 1);
    }
    // The fixture's port still exists while detached, so its empty log, batch and queue show that
    // nothing reached it.
    EXPECT_TRUE(port.sent.empty());
    EXPECT_EQ(port.sendBatchCount, 0);
    EXPECT_EQ(port.requestCount, 0);
}

TEST_F(SendPath, EmptyFlushSendsNothing) {
    flushParameterSends();
    flushRequests();
    EXPECT_TRUE(port.sent.empty());
    EXPECT_EQ(linkSendFailed, 0);
    // Something must be waiting for the failure to show, since an empty flush does not reach the
    // port.
    port.fail = true;
    sendParameter(1, 40, 138);
    flushParameterSends();
    EXPECT_EQ(linkSendFailed, 1);
}

TEST_F(SendPath, EffectTypeOutOfRangeIsSentAsOff) {
    // A damaged type cell must not index the control cells past the image.
    paramImageCurrent.cells[kCellReverbSw] = 100000;
    paramImageCurrent.cells[kCellDistType] = -7;
    // For both stored values effectType gives 0: 100000 is above the reverb's maximum of 1, and -7
    // is negative.
    sendEffectSettings(kEffectReverb, &paramImageCurrent);
    sendEffectSettings(kEffectDistortion, &paramImageCurrent);
    ASSERT_EQ(port.sent.size(), 2u);
    const Bytes reverbOff = dataSet({0x10, 0, 0x0A, 0x00}, {0});
    EXPECT_EQ(Bytes(port.sent[0].begin(), port.sent[0].begin() + 14), reverbOff);
    EXPECT_EQ(port.sent[0].size(), 14u + 17u);  // the switch and the level only
}

TEST_F(SendPath, EffectSettingsOfCurrentType) {
    paramImageCurrent.cells[kCellFlangerType] = 3;
    sendEffectSettings(kEffectFlanger, &paramImageCurrent);
    ASSERT_EQ(port.sent.size(), 1u);
    // type, control 1 and 2 (no control 3 for type 3), level.
    EXPECT_EQ(port.sent[0].size(), 14u + 3 * 17u);
    paramImageCurrent.cells[kCellDelayType] = 2;
    paramImageCurrent.cells[kCellDelaySync + 2] = 5;
    sendEffectSettings(kEffectDelay, &paramImageCurrent);
    ASSERT_EQ(port.sent.size(), 2u);
    EXPECT_EQ(port.sent[1].size(), 14u + 5 * 17u);
    // Bytes 31 to 47 are the third message, behind the 14-byte type and one 17-byte control. The 5
    // from cell 209 travels as 32768 + 5 = 0x8005.
    const Bytes sync = dataSet({0x10, 0, 0x08, 0x09}, {0x08, 0x00, 0x00, 0x05});
    EXPECT_EQ(Bytes(port.sent[1].begin() + 31, port.sent[1].begin() + 48), sync);
}

TEST_F(SendPath, PatchImageAndToneSwitches) {
    paramImageCurrent.cells[kCellLfoSw + 1] = 1;
    paramImageCurrent.cells[kCellOscSolo + 2] = 1;
    paramImageDefault.cells[toneBase(0) + kToneAmp] = 77;
    sendPatchImage(&paramImageCurrent, 1);
    // common, 3 tones, 4 effects, arpeggio common, 16 patterns, 9 switched sections.
    EXPECT_EQ(port.sent.size(), 1u + 3 + 4 + 1 + 16 + 9);
    // Lengths are 13 bytes of overhead plus data: 46 for the common section, and 10, 10, 11, 7 and
    // 10 for the five sections of a tone that leave in one send.
    EXPECT_EQ(port.sent[0].size(), 59u);
    EXPECT_EQ(port.sent[1].size(), 23u + 23 + 24 + 20 + 23);
    // Tone 3 is solo: its amp section comes from the default image's tone 1.
    const Bytes& amp3 = port.sent.back();
    // Bytes 7 to 10 are the address, with the tone's section in byte 9 and the start of the amp
    // values in byte 10. Byte 11 is the first data byte.
    EXPECT_EQ(amp3[9], 0x03);
    EXPECT_EQ(amp3[10], 0x15);
    EXPECT_EQ(amp3[11], 77);
    EXPECT_EQ(linkSendFailed, 0);
}

TEST_F(SendPath, ToneCopy) {
    for (int i = 0; i < kToneCells; ++i) paramImageCurrent.cells[toneBase(0) + i] = i + 2;
    paramImageCurrent.cells[toneBase(1) + kToneSelect] = 1;
    sendParameter(0, 0, 545);  // tone 1 -> 3, sent
    EXPECT_EQ(paramImageCurrent.cells[toneBase(2) + 20], 22);
    // A plain copy would leave 3 and 2 in these two cells. The target is switched on and selected
    // instead, and the other tones lose their selection.
    EXPECT_EQ(paramImageCurrent.cells[toneBase(2) + kToneSw], 1);
    EXPECT_EQ(paramImageCurrent.cells[toneBase(2) + kToneSelect], 1);
    EXPECT_EQ(paramImageCurrent.cells[toneBase(0) + kToneSelect], 0);
    EXPECT_EQ(paramImageCurrent.cells[toneBase(1) + kToneSelect], 0);
    ASSERT_EQ(port.sent.size(), 1u);
    EXPECT_EQ(port.sent[0][9], 0x03);
    // These 84 bytes are below the flush limit, so they wait in the batch while the copied tone
    // has already left as its own send.
    EXPECT_EQ(port.sendBatchCount, 6 * 14);  // the six SW and SELECT changes
}

TEST_F(SendPath, OutOfRangeValuesStayInsideTheirMessages) {
    // Channel 16 must not turn a control change into a programme change.
    paramSystemValues[147 - 135] = 16;
    // Added without a mask, 0xB0 + 16 would be 0xC0, the programme change status.
    EXPECT_EQ(change(0, 107, 274), (Bytes{0xB0, 102, 0}));
    sendNote(1, 60, 100);
    // The three bytes of the control change above still lead the batch, so the note starts at
    // offset 3.
    EXPECT_EQ(Bytes(port.sendBatch + 3, port.sendBatch + 6), (Bytes{0x90, 60, 100}));
    // Curves clamp values a damaged patch may carry.
    EXPECT_EQ(sendPitchCurve(99), 127);
    // The clamped results stay within 0-127, the range of a MIDI data byte.
    EXPECT_EQ(sendPitchCurve(-99), 0);
    EXPECT_EQ(sendDetuneCurve(1000), 127);
    EXPECT_EQ(sendRateSyncCurve(-1), 3);
    EXPECT_EQ(sendRateSyncCurve(20), 125);
}
