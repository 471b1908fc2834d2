// The pin-side shared-buffer stream: codes by speed, index and record size; the caller's
// buffer played into the unit's OUT packets; its pages let go on every way out.
#include "kxwm_test_rig.h"

#include <stdint.h>

namespace {

// Must match the rate the fixture's units run at, as the driver refuses a format at another rate.
constexpr ULONG kRate = 48000;

// Derives the align from channels and bits, so that formats differ from a usable one only where a
// test wants it.
KxwmPinFormat pinFormat(USHORT channels, USHORT bits, ULONG rate = kRate) {
    const USHORT align = static_cast<USHORT>(channels * bits / 8);
    return KxwmPinFormat{1, channels, rate, rate * align, align, bits, 0, 0, 0};
}
// Repeats the driver's own sizing, which is local to its source, and must change with it. Two
// channels of 16 bits give 2883 bytes.
ULONG bufferBytes(const KxwmPinFormat& f) {
    return (f.samplesPerSec + 50) * f.blockAlign / 100 * 3 / 2;
}

class KxwmPin : public KxwmFixture {
protected:
    KxwmPinRecord record(const KxwmPinFormat& f, ULONG value = 0, ULONG looping = 0) {
        KxwmPinRecord r{};
        r.value = value;
        r.looping = looping;
        r.buffer = reinterpret_cast<uintptr_t>(shared_.data());
        r.bufferBytes = static_cast<ULONG>(shared_.size());
        r.format = f;
        return r;
    }
    // The slot picks the handle that sends the request, so different slots stand for different
    // owners.
    NTSTATUS send(size_t u, ULONG code, KxwmPinRecord r, int slot = 0,
                  KxwmPinRecord* answer = nullptr) {
        KxwmPinRecord out{};
        const NTSTATUS st = ioctl(u, code, &r, sizeof(r), &out, sizeof(out), nullptr, slot);
        if (answer) *answer = out;
        return st;
    }
    // Larger than the biggest format used here needs: two channels of 32 bits take 5766 bytes.
    std::vector<UCHAR> shared_ = std::vector<UCHAR>(64 * 1024);
};

// Goes from refusals on a closed stream, through opens that fail at successive stages, to the
// ownership and format rules of an open one. The count of locked MDLs shows whether pages were
// left behind.
TEST_F(KxwmPin, CodesBySpeedIndexAndRecord) {
    const size_t hs = plugAndStart();
    const size_t fs = plugAndStart(simusb::Speed::Full);
    const ULONG codes[] = {IOCTL_KXWM_PIN_OPEN,         IOCTL_KXWM_PIN_CLOSE,
                           IOCTL_KXWM_PIN_SET_FORMAT,   IOCTL_KXWM_PIN_SET_START,
                           IOCTL_KXWM_PIN_REQUEST,      IOCTL_KXWM_PIN_STOP,
                           IOCTL_KXWM_PIN_SET_FORMAT_2, IOCTL_KXWM_PIN_REQUEST_2};
    const KxwmPinFormat f = pinFormat(2, 16);
    for (ULONG code : codes) {
        SCOPED_TRACE(testing::Message() << std::hex << code);
        KxwmPinRecord r = record(f);
        r.format.formatTag = 3;  // an open with it fails, so every code meets a closed stream
        EXPECT_EQ(send(fs, code, r), STATUS_NOT_IMPLEMENTED);
        // Both a tiny record and one a single byte short are refused, before the stream's state is
        // looked at.
        EXPECT_EQ(ioctl(hs, code, &r, 4, nullptr, 0), STATUS_BUFFER_TOO_SMALL);
        EXPECT_EQ(ioctl(hs, code, &r, sizeof(r) - 1, nullptr, 0), STATUS_BUFFER_TOO_SMALL);
        EXPECT_EQ(send(hs, code, r), code == IOCTL_KXWM_PIN_OPEN ? STATUS_INVALID_PARAMETER
                                                                 : STATUS_INVALID_DEVICE_STATE);
        r.index = 1;
        EXPECT_EQ(send(hs, code, r), STATUS_INVALID_PARAMETER);
    }
    // Opens that fail leave nothing locked.
    KxwmPinRecord small = record(f);
    small.bufferBytes = bufferBytes(f) - 1;
    KxwmPinRecord null = record(f);
    null.buffer = 0;
    KxwmPinRecord wrapping = record(f);
    // This address passes the null and size checks, so the refusal has to come from locking the
    // pages.
    wrapping.buffer = UINTPTR_MAX - 16;
    EXPECT_EQ(send(hs, IOCTL_KXWM_PIN_OPEN, small), STATUS_BUFFER_TOO_SMALL);
    EXPECT_EQ(send(hs, IOCTL_KXWM_PIN_OPEN, null), STATUS_INVALID_PARAMETER);
    EXPECT_EQ(send(hs, IOCTL_KXWM_PIN_OPEN, wrapping), STATUS_ACCESS_VIOLATION);
    EXPECT_EQ(send(hs, IOCTL_KXWM_PIN_OPEN, record(pinFormat(2, 16, 44100))),
              STATUS_INVALID_PARAMETER);
    // The failures set here must not outlast the opens they are meant for, since the plain open
    // further down has to succeed.
    wdmSimProbeFail();
    EXPECT_EQ(send(hs, IOCTL_KXWM_PIN_OPEN, record(f)), STATUS_ACCESS_VIOLATION);
    wdmSimPoolFailTag(0x206C644D);  // the MDL
    EXPECT_EQ(send(hs, IOCTL_KXWM_PIN_OPEN, record(f)), STATUS_INSUFFICIENT_RESOURCES);
    EXPECT_EQ(wdmSimLockedMdls(), 0u);
    // Opened by one handle: the others are refused, a second open by it too.
    ASSERT_EQ(send(hs, IOCTL_KXWM_PIN_OPEN, record(f)), STATUS_SUCCESS);
    EXPECT_EQ(wdmSimLockedMdls(), 1u);
    for (ULONG code : codes)
        EXPECT_EQ(send(hs, code, record(f), 1), STATUS_ACCESS_DENIED) << std::hex << code;
    EXPECT_EQ(send(hs, IOCTL_KXWM_PIN_OPEN, record(f)), STATUS_INVALID_DEVICE_STATE);
    // A format needing more than the locked range, or another rate, is refused.
    EXPECT_EQ(send(hs, IOCTL_KXWM_PIN_SET_FORMAT, record(pinFormat(2, 32))),
              STATUS_BUFFER_TOO_SMALL);
    // One channel of 16 bits needs 1441 bytes and fits; the period shrinks to 720.
    EXPECT_EQ(send(hs, IOCTL_KXWM_PIN_SET_FORMAT_2, record(pinFormat(1, 16))), STATUS_SUCCESS);
    EXPECT_EQ(send(hs, IOCTL_KXWM_PIN_SET_FORMAT_2, record(pinFormat(1, 16, 96000))),
              STATUS_INVALID_PARAMETER);
    EXPECT_EQ(send(hs, IOCTL_KXWM_PIN_SET_START, record(f, 1u << 20)), STATUS_INVALID_PARAMETER);
    EXPECT_EQ(send(hs, IOCTL_KXWM_PIN_CLOSE, record(f)), STATUS_SUCCESS);
    EXPECT_EQ(wdmSimLockedMdls(), 0u);
    // A run mode of zero shows that the close also gave up the stream's registration.
    EXPECT_EQ(context(hs)->engine.runMode, 0u);
}

TEST_F(KxwmPin, ChannelsFromTheBufferStartAndThePeriodOffsetUntilTheEnd) {
    const size_t u = plugAndStart();
    const KxwmPinFormat f = pinFormat(2, 16);
    // The driver's period: 2883 / 2 = 1441, rounded down to 1440 bytes. That makes 360 frames, or
    // 7.5 ms at 48000 Hz.
    const ULONG period = bufferBytes(f) / 2 / 4 * 4;
    const ULONG frames = period / 4;
    // Frame k carries k + 1 on channel 0 and -(k + 1) on channel 1.
    for (ULONG k = 0; k < frames; ++k) {
        // Adding 1.0 makes the sum a double; negating the unsigned k + 1 would wrap round instead
        // of going below zero.
        const int16_t left = static_cast<int16_t>(k + 1), right = static_cast<int16_t>(-(k + 1.0));
        // Each channel has its own run but steps by the full align of 4 bytes, so a 16-bit sample
        // fills only half of each step.
        memcpy(&shared_[k * 4], &left, 2);
        memcpy(&shared_[period + k * 4], &right, 2);
    }
    ASSERT_EQ(send(u, IOCTL_KXWM_PIN_OPEN, record(f)), STATUS_SUCCESS);
    // A start value inside a frame is kept on the frame.
    const ULONG first = 100;
    // The start value is 403, and the answer below must report 400.
    ASSERT_EQ(send(u, IOCTL_KXWM_PIN_SET_START, record(f, first * 4 + 3)), STATUS_SUCCESS);
    KxwmPinRecord answer;
    ASSERT_EQ(send(u, IOCTL_KXWM_PIN_REQUEST, record(f, 1), 0, &answer), STATUS_SUCCESS);
    EXPECT_EQ(answer.value, first * 4);
    // The 260 frames left last under 6 ms, so the stream has long ended by then.
    wdmSimAdvanceMs(40);
    // Not looping: the frames from the start value to the end, in order, once.
    std::vector<int> played;
    // Silent slots are skipped. This loses no frame, as the samples written start at 1 and are
    // never zero. The 16-bit sample sits in the slot's upper half, hence the shift.
    for (const auto& packet : unit(u).outPackets)
        for (size_t i = 0; i + 1 < packet.slots.size(); i += 2)
            if (packet.slots[i] != 0) {
                EXPECT_EQ(packet.slots[i + 1], -packet.slots[i]);
                played.push_back(packet.slots[i] >> 16);
            }
    // 360 - 100 = 260 frames, carrying 101 to 360.
    ASSERT_EQ(played.size(), frames - first);
    for (size_t i = 0; i < played.size(); ++i)
        ASSERT_EQ(played[i], static_cast<int>(first + 1 + i));
    // The value 0 only asks for the position, which has stayed at the end of the period, 1440.
    ASSERT_EQ(send(u, IOCTL_KXWM_PIN_REQUEST_2, record(f, 0), 0, &answer), STATUS_SUCCESS);
    EXPECT_EQ(answer.value, period);
    EXPECT_FALSE(context(u)->queued.pin.running);
    // Looping from the start: it wraps, and the stop code halts it.
    EXPECT_EQ(send(u, IOCTL_KXWM_PIN_CLOSE, record(f)), STATUS_SUCCESS);
    ASSERT_EQ(send(u, IOCTL_KXWM_PIN_OPEN, record(f, 0, 1)), STATUS_SUCCESS);
    ASSERT_EQ(send(u, IOCTL_KXWM_PIN_REQUEST, record(f, 1)), STATUS_SUCCESS);
    unit(u).outPackets.clear();
    wdmSimAdvanceMs(40);
    size_t wraps = 0;
    for (const auto& packet : unit(u).outPackets)
        for (size_t i = 0; i < packet.slots.size(); i += 2) wraps += packet.slots[i] == 1 << 16;
    EXPECT_GE(wraps, 2u);
    EXPECT_EQ(send(u, IOCTL_KXWM_PIN_STOP, record(f)), STATUS_SUCCESS);
    EXPECT_FALSE(context(u)->queued.pin.running);
}

// Covers the ways out other than the close code: cleanup of the owning handle, and removal of the
// unit with the stream open.
TEST_F(KxwmPin, CleanupAndRemovalLetThePagesGo) {
    const size_t u = plugAndStart();
    const KxwmPinFormat f = pinFormat(2, 24);
    ASSERT_EQ(send(u, IOCTL_KXWM_PIN_OPEN, record(f), 2), STATUS_SUCCESS);
    ASSERT_EQ(send(u, IOCTL_KXWM_PIN_REQUEST, record(f, 1), 2), STATUS_SUCCESS);
    wdmSimAdvanceMs(5);
    // Another handle's cleanup leaves it open.
    ASSERT_EQ(send(u, IOCTL_KXWM_PIN_SET_START, record(f), 1), STATUS_ACCESS_DENIED);
    // Slot 1 does not own the stream, so its cleanup must leave the one MDL locked.
    closeFile(u, 1);
    EXPECT_EQ(wdmSimLockedMdls(), 1u);
    closeFile(u, 2);
    EXPECT_EQ(wdmSimLockedMdls(), 0u);
    EXPECT_EQ(context(u)->engine.runMode, 0u);
    // Open when the unit goes away.
    ASSERT_EQ(send(u, IOCTL_KXWM_PIN_OPEN, record(f)), STATUS_SUCCESS);
    wdmSimAdvanceMs(5);
    // The stream was opened through slot 0 this time, so this cleanup frees it for the open
    // through slot 3.
    closeFile(u, 0);
    ASSERT_EQ(send(u, IOCTL_KXWM_PIN_OPEN, record(f), 3), STATUS_SUCCESS);
    remove(u);
    // The owner's handle closes only after the removal; the count below covers both steps.
    closeFile(u, 3);
    EXPECT_EQ(wdmSimLockedMdls(), 0u);
}

}  // namespace
