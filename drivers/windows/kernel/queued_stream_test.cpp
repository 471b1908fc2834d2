// The queued render and capture streams: codes by speed and index, buffers played into
// the unit's OUT packets and filled from its IN packets, and no request left behind.
#include "kxwm_test_rig.h"

#include <fileapi.h>
#include <ioapiset.h>
#include <synchapi.h>
#include <windows.h>

#include <stdint.h>

namespace {

// Same layout as the driver reads: eight bytes of index and reserved space, then the format.
struct StartRecord {
    ULONG index, reserved;
    KxwmQueuedFormat format;
};
static_assert(sizeof(StartRecord) == kQueuedStartRecord, "record layout");

// Derives the alignment and byte rate from the arguments: 2 channels of 24 bits at 48000 give 6
// and 288000. A record with a bad channel count or width is therefore consistent otherwise, and is
// refused for that one value.
StartRecord startRecord(USHORT channels, USHORT bits, ULONG rate = 48000) {
    const USHORT align = static_cast<USHORT>(channels * bits / 8);
    return StartRecord{0, 0, {1, channels, rate, rate * align, align, bits}};
}

class KxwmQueued : public KxwmFixture {
protected:
    HANDLE open() {
        // Opened overlapped, so that a queued buffer can stay pending while the test goes on.
        HANDLE h = CreateFileW(u"\\\\.\\Kxwm1103001", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                               OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
        EXPECT_NE(h, INVALID_HANDLE_VALUE);
        return h;
    }
    static bool start(HANDLE h, ULONG code, StartRecord r) {
        // Starts at 7, a value the driver does not return, so a success has to have written the 1
        // itself.
        ULONG result = 7;
        DWORD bytes = 0;
        const bool ok =
            DeviceIoControl(h, code, &r, sizeof(r), &result, sizeof(result), &bytes, nullptr);
        EXPECT_TRUE(!ok || result == 1u);
        return ok;
    }
    // A queued buffer: its overlapped request, pending until the stream is done with it.
    struct Pending {
        // The system uses this structure and the data until the request completes, so a Pending
        // must neither move nor go out of scope before then.
        OVERLAPPED ov{};
        std::vector<UCHAR> data;
    };
    static void queue(HANDLE h, ULONG code, Pending* p, size_t bytes) {
        // Data already prepared at this length is kept, as the playback test needs; otherwise the
        // buffer starts as zeros.
        if (p->data.size() != bytes) p->data.assign(bytes, 0);
        // A manual-reset event stays set once signalled, so finished can be asked more than once.
        // The caller closes it.
        p->ov.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        ULONG index = 0;
        // A queued request makes the call return FALSE with ERROR_IO_PENDING. Any other result
        // means the driver refused the buffer or completed it at once.
        EXPECT_FALSE(DeviceIoControl(h, code, &index, 4, p->data.data(), static_cast<DWORD>(bytes),
                                     nullptr, &p->ov));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
    }
    static bool finished(Pending* p) {
        // A timeout of 0 only looks at the event. Time moves through wdmSimAdvanceMs, so a wait
        // here would not help a buffer along.
        return WaitForSingleObject(p->ov.hEvent, 0) == WAIT_OBJECT_0;
    }
};

TEST_F(KxwmQueued, CodesByIndexAndSpeed) {
    struct Case {
        ULONG code;
        ULONG outLength;
        NTSTATUS highSpeed;  // index 0, no stream started
    };
    const Case cases[] = {
        {IOCTL_KXWM_RENDER_START, 4, STATUS_UNSUCCESSFUL},
        {IOCTL_KXWM_CAPTURE_START, 4, STATUS_UNSUCCESSFUL},  // no usable format
        {IOCTL_KXWM_RENDER_STOP, 0, STATUS_SUCCESS},
        {IOCTL_KXWM_CAPTURE_STOP, 0, STATUS_SUCCESS},
        {IOCTL_KXWM_RENDER_RUN, 0, STATUS_SUCCESS},
        {IOCTL_KXWM_RENDER_COMPLETE, 0, STATUS_SUCCESS},
        {IOCTL_KXWM_RENDER_RESET, 0, STATUS_SUCCESS},
        {IOCTL_KXWM_CAPTURE_RESET, 0, STATUS_SUCCESS},
        {IOCTL_KXWM_RENDER_POSITION, 16, STATUS_SUCCESS},
        {IOCTL_KXWM_CAPTURE_POSITION, 16, STATUS_SUCCESS},
        {IOCTL_KXWM_CAPTURE_POSITIONS, 24, STATUS_SUCCESS},
        {IOCTL_KXWM_CAPTURE_REQUEST, 0, STATUS_NOT_SUPPORTED},
        {IOCTL_KXWM_RENDER_POSITION, 15, STATUS_BUFFER_TOO_SMALL},
        {IOCTL_KXWM_CAPTURE_POSITIONS, 16, STATUS_BUFFER_TOO_SMALL},
        {0x22205c, 0, STATUS_INVALID_PARAMETER},
        {0x222078, 0, STATUS_NOT_IMPLEMENTED},
        {0x22207c, 0, STATUS_NOT_IMPLEMENTED},
        {0x222080, 0, STATUS_NOT_IMPLEMENTED},
        {0x2220c4, 0, STATUS_NOT_IMPLEMENTED},
        {0x2220d0, 0, STATUS_NOT_IMPLEMENTED},
        {0x222100, 0, STATUS_NOT_IMPLEMENTED},
        {kKxwmIndexCheckFirst, 0, STATUS_SUCCESS},
        {kKxwmIndexCheckLast, 0, STATUS_SUCCESS},
    };
    const size_t hs = plugAndStart();
    const size_t fs = plugAndStart(simusb::Speed::Full);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code << " out " << c.outLength);
        // Marks the rows that are also sent with index 1. Codes beyond the last buffer code and
        // those that are not implemented are left out.
        const bool indexed =
            c.code <= IOCTL_KXWM_CAPTURE_BUFFER && c.highSpeed != STATUS_NOT_IMPLEMENTED;
        UCHAR record[32] = {};
        UCHAR out[32];
        // The record is all zeros, so its format tag is 0 and both start codes fail in
        // formatUsable while the other codes need no format.
        EXPECT_EQ(ioctl(hs, c.code, record, sizeof(record), out, c.outLength), c.highSpeed);
        // The same calls on a full-speed unit must all be refused, whatever the high-speed unit
        // answered.
        EXPECT_EQ(ioctl(fs, c.code, record, sizeof(record), out, c.outLength),
                  STATUS_NOT_IMPLEMENTED);
        // The low byte of the index becomes 1, and each indexed code must now be refused before
        // its handler acts.
        record[0] = 1;
        if (indexed && c.highSpeed != STATUS_BUFFER_TOO_SMALL) {
            EXPECT_EQ(ioctl(hs, c.code, record, sizeof(record), out, c.outLength),
                      STATUS_INVALID_PARAMETER);
        }
    }
    // A usable format starts once; a running stream refuses a second start.
    StartRecord r = startRecord(2, 24);
    ULONG result = 0;
    EXPECT_EQ(ioctl(hs, IOCTL_KXWM_RENDER_START, &r, sizeof(r), &result, 4), STATUS_SUCCESS);
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(ioctl(hs, IOCTL_KXWM_RENDER_START, &r, sizeof(r), &result, 4), STATUS_UNSUCCESSFUL);
    // One byte short. The length is checked before the handler runs, so the answer is the size
    // error and not the refusal a running stream gives.
    EXPECT_EQ(ioctl(hs, IOCTL_KXWM_RENDER_START, &r, sizeof(r) - 1, &result, 4),
              STATUS_BUFFER_TOO_SMALL);
    // The render stream is the engine's only client here: its start sets the engine going and its
    // stop below must bring runMode back to 0.
    EXPECT_TRUE(context(hs)->engine.runMode != 0);
    EXPECT_EQ(ioctl(hs, IOCTL_KXWM_RENDER_STOP, &r, 4, nullptr, 0), STATUS_SUCCESS);
    EXPECT_EQ(context(hs)->engine.runMode, 0u);
    // Formats the stream cannot carry.
    for (StartRecord bad : {startRecord(3, 16), startRecord(2, 8), startRecord(2, 16, 44100)})
        EXPECT_EQ(ioctl(hs, IOCTL_KXWM_CAPTURE_START, &bad, sizeof(bad), &result, 4),
                  STATUS_UNSUCCESSFUL);
    // A buffer of a partial frame is refused, not queued.
    StartRecord c16 = startRecord(2, 16);
    EXPECT_EQ(ioctl(hs, IOCTL_KXWM_CAPTURE_START, &c16, sizeof(c16), &result, 4), STATUS_SUCCESS);
    // Six bytes are one and a half frames of 16-bit stereo, whose alignment is 4.
    UCHAR odd[6];
    ULONG index = 0;
    EXPECT_EQ(ioctl(hs, IOCTL_KXWM_CAPTURE_BUFFER, &index, 4, odd, sizeof(odd)),
              STATUS_INVALID_PARAMETER);
    EXPECT_EQ(ioctl(hs, IOCTL_KXWM_CAPTURE_STOP, &index, 4, nullptr, 0), STATUS_SUCCESS);
}

TEST_F(KxwmQueued, RenderBufferReachesTheOutPacketsAndCompletes) {
    const size_t u = plugAndStart();
    HANDLE h = open();
    ASSERT_TRUE(start(h, IOCTL_KXWM_RENDER_START, startRecord(2, 32)));
    Pending p;
    // 480 frames are 10 ms at 48000, well within the 40 ms that pass below.
    const ULONG frames = 480;
    p.data.resize(frames * 8);
    for (ULONG f = 0; f < frames; ++f) {
        // A 32-bit sample counts by its upper 24 bits. 0xFFFFF900 is -1792, which reads as -7 and
        // must come out in the slot as -7 * 256.
        const int32_t frame[2] = {0x123456 << 8,
                                  static_cast<int32_t>(0xFFFFF900)};  // -7 in the upper bits
        memcpy(p.data.data() + f * 8, frame, 8);
    }
    queue(h, IOCTL_KXWM_RENDER_BUFFER, &p, p.data.size());
    wdmSimAdvanceMs(40);
    ASSERT_TRUE(finished(&p));
    DWORD bytes = 0;
    EXPECT_TRUE(GetOverlappedResult(h, &p.ov, &bytes, FALSE));
    // The byte count comes from the used bytes takeEntry worked out: 480 * 8 = 3840 for a buffer
    // played to its end.
    EXPECT_EQ(bytes, frames * 8);
    // Frames are recognised by their left sample and counted over all packets. An exact match
    // shows that none was lost or played twice, and silence before or after the buffer does not
    // count.
    ULONG played = 0;
    for (const auto& packet : unit(u).outPackets)
        for (size_t i = 0; i + 1 < packet.slots.size(); i += 2)
            if (packet.slots[i] == 0x123456 << 8) {
                EXPECT_EQ(packet.slots[i + 1], -7 * 256);
                ++played;
            }
    EXPECT_EQ(played, frames);
    ULONGLONG position[2] = {};
    ULONG index = 0;
    DeviceIoControl(h, IOCTL_KXWM_RENDER_POSITION, &index, 4, position, sizeof(position), &bytes,
                    nullptr);
    // The reply holds the position at byte 8, the second element. It is still 3840 although the
    // stream ran on, because an empty queue does not move it.
    EXPECT_EQ(position[1], frames * 8u);
    CloseHandle(p.ov.hEvent);
    CloseHandle(h);
    // No stop code was sent: closing the handle that started the stream has to stop the engine.
    EXPECT_EQ(context(u)->engine.runMode, 0u);
}

TEST_F(KxwmQueued, CaptureBufferFillsFromTheInSamples) {
    const size_t u = plugAndStart();
    // A constant signal for each channel, so the result does not depend on which packet the
    // capture begins with.
    unit(u).signal = [](uint64_t, int channel) { return channel == 0 ? 0x0ABCDE : -0x300; };
    HANDLE h = open();
    ASSERT_TRUE(start(h, IOCTL_KXWM_CAPTURE_START, startRecord(2, 16)));
    Pending p;
    const ULONG frames = 96;
    // 96 frames of 4 bytes, or 2 ms of sound.
    queue(h, IOCTL_KXWM_CAPTURE_BUFFER, &p, frames * 4);
    wdmSimAdvanceMs(30);
    ASSERT_TRUE(finished(&p));
    DWORD bytes = 0;
    EXPECT_TRUE(GetOverlappedResult(h, &p.ov, &bytes, FALSE));
    EXPECT_EQ(bytes, frames * 4);
    for (ULONG f = 0; f < frames; ++f) {
        int16_t frame[2];
        memcpy(frame, p.data.data() + f * 4, 4);
        // Going to 16 bits drops the low eight: 0x0ABCDE becomes 0x0ABC and -0x300 becomes -3.
        // Checking each frame from the first also shows that no gap or swapped channel slipped in.
        ASSERT_EQ(frame[0], 0x0ABC) << f;
        ASSERT_EQ(frame[1], -3) << f;
    }
    CloseHandle(p.ov.hEvent);
    CloseHandle(h);
}

TEST_F(KxwmQueued, CancelIoAndCleanupCompleteWhatIsPending) {
    const size_t u = plugAndStart();
    HANDLE h = open();
    ASSERT_TRUE(start(h, IOCTL_KXWM_RENDER_START, startRecord(2, 16)));
    // Both streams run on one handle with different formats: frames of 4 bytes for render and 3
    // for mono capture.
    ASSERT_TRUE(start(h, IOCTL_KXWM_CAPTURE_START, startRecord(1, 24)));
    // Buffers far longer than the time that passes.
    Pending render[2], capture;
    // One second of sound, 192000 bytes, against the 20 ms that pass, so the request is certain to
    // be pending when it is cancelled.
    queue(h, IOCTL_KXWM_RENDER_BUFFER, &render[0], 48000 * 4);
    queue(h, IOCTL_KXWM_CAPTURE_BUFFER, &capture, 48000 * 3);
    wdmSimAdvanceMs(20);
    EXPECT_FALSE(finished(&render[0]));
    ULONGLONG record[3] = {};
    ULONG index = 0;
    DWORD bytes = 0;
    DeviceIoControl(h, IOCTL_KXWM_CAPTURE_POSITIONS, &index, 4, record, sizeof(record), &bytes,
                    nullptr);
    EXPECT_GT(record[1], 0u);
    // Filled plus still queued must equal the single buffer's 144000 bytes, as the driver reads
    // both under one lock.
    EXPECT_EQ(record[1] + record[2], 48000u * 3);
    // Cancels both buffers through the driver's cancel routine, which has to find each in its own
    // stream's queue.
    EXPECT_TRUE(CancelIo(h));
    for (Pending* p : {&render[0], &capture}) {
        // Waits for the request to end, so its result is final before the error is read.
        EXPECT_FALSE(GetOverlappedResult(h, &p->ov, &bytes, TRUE));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_OPERATION_ABORTED));
    }
    // The streams still run; a buffer queued now goes with the handle's cleanup.
    EXPECT_TRUE(context(u)->queued.render.registered);
    // Queued after the cancel, which shows that the stream still accepts buffers once its queue
    // was emptied that way.
    queue(h, IOCTL_KXWM_RENDER_BUFFER, &render[1], 48000 * 4);
    wdmSimAdvanceMs(5);
    // The handle goes with a buffer pending and both streams started. Cleanup must cancel the
    // buffer first and then stop the streams.
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_TRUE(finished(&render[1]));
    EXPECT_EQ(render[1].ov.Internal, static_cast<ULONG_PTR>(ERROR_OPERATION_ABORTED));
    EXPECT_FALSE(context(u)->queued.render.registered);
    EXPECT_FALSE(context(u)->queued.capture.registered);
    // Each stream was a client of the engine, so this holds only if both were unregistered.
    EXPECT_EQ(context(u)->engine.runMode, 0u);
    // The events belong to the test and not to the device handle, so they could still be read
    // after the close and are released last.
    for (Pending* p : {&render[0], &render[1], &capture}) CloseHandle(p->ov.hEvent);
}

}  // namespace
