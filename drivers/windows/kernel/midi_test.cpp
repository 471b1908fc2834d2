/*
 * Drives the driver's MIDI path end to end on simulated units, through the control codes and
 * through streams of the port-class MIDI port. Output is checked in the packets collected in the
 * unit's midiFromHost; input is injected with sendMidi and read from a client or a capture stream.
 * Time is virtual, so a test advances the clock before it looks for traffic. Several tests finish
 * by checking open counts, timer users or locked MDLs, so that something left behind shows up.
 */
#include "kxwm_test_rig.h"

#include <sim_instrument.h>
#include <usb_midi_link.h>

#include "midi_miniport.h"

#include <synchapi.h>
#include <windows.h>

namespace {

class KxwmMidi : public KxwmFixture {
protected:
    // The record is answered in place, so result shows the driver's own word, 1 for an opened
    // port, beside the request's status.
    NTSTATUS openOut(size_t u, ULONG port = 0, ULONG* result = nullptr) {
        KxwmMidiPortRecord r{0, port};
        NTSTATUS st = ioctlRecord(u, IOCTL_KXWM_MIDI_OUT_OPEN, &r);
        if (result) *result = r.result;
        return st;
    }
    // Input takes two steps: ATTACH answers the client identifier, and START, sent with that
    // identifier, turns delivery on. The event must be a real handle, or the attach is refused.
    ULONGLONG attach(size_t u, HANDLE event) {
        KxwmMidiAttachRecord a{0, 0, 0, reinterpret_cast<ULONGLONG>(event)};
        EXPECT_EQ(ioctlRecord(u, IOCTL_KXWM_MIDI_IN_ATTACH, &a), STATUS_SUCCESS);
        EXPECT_EQ(a.result, 1u);
        KxwmMidiClientRecord c{0, 0, a.client};
        EXPECT_EQ(ioctl(u, IOCTL_KXWM_MIDI_IN_START, &c, sizeof(c), nullptr, 0), STATUS_SUCCESS);
        return a.client;
    }
    // Finds the port by its subdevice name and gives null when the device has none of that name.
    void* midiPort(size_t u) {
        for (auto& s : wdmSimSubdevices(fdo(u)))
            if (s.name == u"Midi1-1") return s.port;
        return nullptr;
    }
    // A refused open must give the status named in expect; the caller then checks for a null
    // stream.
    PVOID openStream(size_t u, bool capture, NTSTATUS expect = STATUS_SUCCESS) {
        NTSTATUS st;
        PVOID s = wdmSimMidiOpenStream(midiPort(u), capture ? kMidiPinCapture : kMidiPinRender,
                                       capture, &st);
        EXPECT_EQ(st, expect);
        return s;
    }
    // The bytes the unit received, as the instrument's end unpacks them.
    std::vector<UCHAR> bytesFromHost(size_t u) {
        struct Sink final : UsbMidiByteSink {
            std::vector<UCHAR> bytes;
            void put(UCHAR b) override { bytes.push_back(b); }
        } sink;
        // The packet list is not cleared here, so the result begins with the first packet the unit
        // still holds from the host.
        for (uint32_t p : unit(u).midiFromHost) usbMidiDepacketize(p, &sink);
        return sink.bytes;
    }
    std::vector<UCHAR> read(size_t u, ULONGLONG id) {
        UCHAR buf[256];
        // Asks the transport directly instead of sending a control code, and takes at most 256
        // bytes a call.
        ULONG n = midiReadClient(&context(u)->midi, id, buf, sizeof(buf));
        return std::vector<UCHAR>(buf, buf + n);
    }
};

TEST_F(KxwmMidi, BytesReachTheInstrumentAndRepliesReachTheClient) {
    size_t u = plugAndStart();
    ASSERT_EQ(openOut(u), STATUS_SUCCESS);
    // An open output counts as one user of the raised timer resolution; the close at the end of
    // the test must bring the count back to 0.
    EXPECT_EQ(wdmSimTimerResolutionUsers(), 1);
    // The message is packed from the low byte up: status 0x90, note 0x3C, velocity 0x7F.
    KxwmMidiShortRecord s{0, 0, {}, 0x7F3C90};
    ASSERT_EQ(ioctlRecord(u, IOCTL_KXWM_MIDI_OUT_SHORT, &s), STATUS_SUCCESS);
    EXPECT_EQ(s.state.status, 0x90);
    const UCHAR sysex[] = {0xF0, 0x41, 0x10, 0x42, 0xF7};
    KxwmMidiLongRecord l{0, 0, {}, reinterpret_cast<ULONGLONG>(sysex), sizeof(sysex), 0};
    ASSERT_EQ(ioctlRecord(u, IOCTL_KXWM_MIDI_OUT_LONG, &l), STATUS_SUCCESS);
    EXPECT_EQ(l.left, 0u);
    wdmSimAdvanceMs(2);
    // The low half of a packet's first byte tells how many bytes count: 9 is a three-byte note-on,
    // 4 a SysEx piece of three bytes, 6 a SysEx end with two. The five SysEx bytes therefore split
    // into 3 and 2, the last byte padded with 0.
    EXPECT_EQ(unit(u).midiFromHost, (std::vector<uint32_t>{usbMidiPacket(0x09, 0x90, 0x3C, 0x7F),
                                                           usbMidiPacket(0x04, 0xF0, 0x41, 0x10),
                                                           usbMidiPacket(0x06, 0x42, 0xF7, 0)}));

    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ULONGLONG id = attach(u, event);
    unit(u).sendMidi(usbMidiPacket(0x09, 0x90, 0x40, 0x10));
    unit(u).sendMidi(usbMidiPacket(0x19, 0x90, 0x41, 0x10));  // cable 1: no port
    // Code 0x0F carries a single byte, so only 0xF8 of this packet reaches the client, after the
    // three bytes of the note.
    unit(u).sendMidi(usbMidiPacket(0x0F, 0xF8, 0, 0));
    wdmSimAdvanceMs(2);
    EXPECT_EQ(read(u, id), (std::vector<UCHAR>{0x90, 0x40, 0x10, 0xF8}));
    // A wait of 0 ms does not block; it only tests that the driver has set the event.
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    KxwmMidiClientRecord c{0, 0, id};
    EXPECT_EQ(ioctl(u, IOCTL_KXWM_MIDI_IN_DETACH, &c, sizeof(c), nullptr, 0), STATUS_SUCCESS);
    // The first detach ended the client, so its identifier no longer names anything.
    EXPECT_EQ(ioctl(u, IOCTL_KXWM_MIDI_IN_DETACH, &c, sizeof(c), nullptr, 0),
              STATUS_INVALID_HANDLE);
    KxwmMidiPortRecord close{0, 0};
    EXPECT_EQ(ioctl(u, IOCTL_KXWM_MIDI_OUT_CLOSE, &close, sizeof(close), nullptr, 0),
              STATUS_SUCCESS);
    EXPECT_EQ(wdmSimTimerResolutionUsers(), 0);
    CloseHandle(event);
}

TEST_F(KxwmMidi, TheInstrumentAnswersAnIdentityRequestThroughTheDriver) {
    size_t u = plugAndStart();
    KzSimInstrument instrument;
    simusb::SimUsbMidiLink link(&unit(u), &instrument);
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ULONGLONG id = attach(u, event);
    ASSERT_EQ(openOut(u), STATUS_SUCCESS);
    // The universal identity request: sub-identifiers 06 01 ask, and the reply carries 06 02 in
    // the same places, at indexes 3 and 4.
    const UCHAR request[] = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
    KxwmMidiLongRecord l{0, 0, {}, reinterpret_cast<ULONGLONG>(request), sizeof(request), 0};
    ASSERT_EQ(ioctlRecord(u, IOCTL_KXWM_MIDI_OUT_LONG, &l), STATUS_SUCCESS);
    wdmSimAdvanceMs(3);
    ASSERT_EQ(instrument.log().size(), 1u);
    EXPECT_EQ(instrument.log()[0].bytes, std::vector<uint8_t>(request, request + sizeof(request)));
    std::vector<UCHAR> reply = read(u, id);
    // Must stop the test on a short reply, because the indexes below and back() need those bytes
    // to exist.
    ASSERT_GE(reply.size(), 6u);
    EXPECT_EQ(reply[0], 0xF0);
    EXPECT_EQ(reply[3], 0x06);
    EXPECT_EQ(reply[4], 0x02);
    EXPECT_EQ(reply.back(), 0xF7);
    CloseHandle(event);
}

TEST_F(KxwmMidi, ALongMessageIsReadOnlyFromCallerMemoryThatLocks) {
    size_t u = plugAndStart();
    ASSERT_EQ(openOut(u), STATUS_SUCCESS);
    const UCHAR sysex[] = {0xF0, 0x41, 0x10, 0x42, 0xF7};
    struct Case {
        ULONGLONG address;
        size_t probeFailures;
        NTSTATUS status;
    };
    // Each refusal has its own cause. In the wrapping case the address is 3 below the top of the
    // 64-bit range, so 5 bytes would end at address 2. A null address counts as a bad parameter,
    // not as an access violation.
    const Case cases[] = {
        {0x10, 0, STATUS_ACCESS_VIOLATION},  // no caller page there
        {reinterpret_cast<ULONGLONG>(sysex), 1, STATUS_ACCESS_VIOLATION},
        {~ULONGLONG{0} - 2, 0, STATUS_ACCESS_VIOLATION},  // the range wraps
        {0, 0, STATUS_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        // Set anew for each case, so that a failure meant for one case cannot reach the next.
        wdmSimProbeFail(c.probeFailures);
        KxwmMidiLongRecord l{0, 0, {}, c.address, sizeof(sysex), 0};
        EXPECT_EQ(ioctlRecord(u, IOCTL_KXWM_MIDI_OUT_LONG, &l), c.status) << std::hex << c.address;
    }
    wdmSimProbeFail(0);
    wdmSimAdvanceMs(2);
    // A refused message must leave nothing behind: no packet sent and, below, no page still
    // locked.
    EXPECT_TRUE(unit(u).midiFromHost.empty());
    EXPECT_EQ(wdmSimLockedMdls(), 0u);
    // The same bytes from real caller memory go out.
    KxwmMidiLongRecord l{0, 0, {}, reinterpret_cast<ULONGLONG>(sysex), sizeof(sysex), 0};
    ASSERT_EQ(ioctlRecord(u, IOCTL_KXWM_MIDI_OUT_LONG, &l), STATUS_SUCCESS);
    EXPECT_EQ(l.left, 0u);
    EXPECT_EQ(wdmSimLockedMdls(), 0u);
    wdmSimAdvanceMs(2);
    EXPECT_EQ(bytesFromHost(u), std::vector<UCHAR>(sysex, sysex + sizeof(sysex)));
}

TEST_F(KxwmMidi, OpenLimitsAndPortIndex) {
    size_t u = plugAndStart();
    ULONG result = 0;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(openOut(u), STATUS_SUCCESS);
    // Four opens are the limit; the fifth fails and leaves the result word at 0.
    EXPECT_EQ(openOut(u, 0, &result), STATUS_INVALID_HANDLE);
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(openOut(u, 1), STATUS_INVALID_HANDLE);
    KxwmMidiPortRecord close{0, 0};
    // Six closes answer four opens: the surplus ones succeed too and must not push the count of
    // timer users below 0.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(ioctl(u, IOCTL_KXWM_MIDI_OUT_CLOSE, &close, sizeof(close), nullptr, 0),
                  STATUS_SUCCESS);
    EXPECT_EQ(wdmSimTimerResolutionUsers(), 0);
    // The value 0x1234 is not the handle of an event, so the attach must fail.
    KxwmMidiAttachRecord a{0, 0, 0, 0x1234};
    EXPECT_EQ(ioctlRecord(u, IOCTL_KXWM_MIDI_IN_ATTACH, &a), STATUS_INVALID_HANDLE);
}

TEST_F(KxwmMidi, OutputPumpsAfterAPowerUpAndIsDroppedWhenRemoved) {
    size_t u = plugAndStart();
    wdmSimSetDevicePower(units_[u].pdo, PowerDeviceD3);
    wdmSimSetSystemPower(units_[u].pdo, PowerSystemWorking);
    wdmSimSetDevicePower(units_[u].pdo, PowerDeviceD0);
    // The rest of the test is only worth running if the power cycle really ended in this state.
    ASSERT_EQ(context(u)->state, kStateWorkingAgain);
    KxwmMidiShortRecord s{0, 0, {}, 0x7F3C90};
    // No output open comes before this: a short message is sent even without one.
    ASSERT_EQ(ioctlRecord(u, IOCTL_KXWM_MIDI_OUT_SHORT, &s), STATUS_SUCCESS);
    wdmSimAdvanceMs(2);
    EXPECT_EQ(unit(u).midiFromHost.size(), 1u);
    // Written while removed (on a handle already open): the ring is emptied.
    wdmSimSurpriseRemove(units_[u].pdo);
    ASSERT_EQ(ioctlRecord(u, IOCTL_KXWM_MIDI_OUT_SHORT, &s), STATUS_SUCCESS);
    wdmSimAdvanceMs(2);
    EXPECT_EQ(unit(u).midiFromHost.size(), 1u);
    // An idle transport shows that the message was dropped, not kept waiting for a unit that is
    // gone.
    EXPECT_FALSE(midiBusy(&context(u)->midi));
    // A new handle is refused.
    EXPECT_EQ(ioctl(u, IOCTL_KXWM_GET_BUSY, nullptr, 0, nullptr, 0, nullptr, 1),
              STATUS_DELETE_PENDING);
}

TEST_F(KxwmMidi, AFailedInputCompletionStopsThePipeUntilTheRestart) {
    size_t u = plugAndStart();
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ULONGLONG id = attach(u, event);
    // A stall: the pending input transfer fails at a reset of its pipe by the unit.
    MidiTransport& t = context(u)->midi;
    // The unit is away for 250 microseconds, long enough for the pending transfer to fail, and is
    // back before the driver tries the pipe again.
    unit(u).removed = true;
    wdmSimAdvanceUs(250);
    unit(u).removed = false;
    EXPECT_TRUE(t.in.stopped);
    unit(u).sendMidi(usbMidiPacket(0x09, 0x90, 0x40, 0x10));
    wdmSimAdvanceMs(50);
    // After 50 ms the pipe is still stopped, so the event waits at the unit and the client has
    // nothing.
    EXPECT_TRUE(read(u, id).empty());
    // About 110 ms after the event was sent the pipe runs again and the client gets it: the stop
    // delays this input but does not lose it.
    wdmSimAdvanceMs(60);
    wdmSimSettle();
    wdmSimAdvanceMs(2);
    EXPECT_FALSE(t.in.stopped);
    EXPECT_EQ(read(u, id), (std::vector<UCHAR>{0x90, 0x40, 0x10}));
    CloseHandle(event);
}

TEST_F(KxwmMidi, AnInputCompletionWithoutItsBufferStopsThePipe) {
    size_t u = plugAndStart();
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ULONGLONG id = attach(u, event);
    MidiTransport& t = context(u)->midi;
    MidiTransfer* pending = nullptr;
    // Finds a transfer that is waiting for input; if several are busy, the last one is used.
    for (ULONG i = 0; i < kMidiTransfers; ++i)
        if (t.in.pool[i].busy) pending = &t.in.pool[i];
    ASSERT_NE(pending, nullptr);
    UCHAR* const buffer = pending->buffer;
    // With the buffer pointer taken away, the completion has no data to hand on; the driver must
    // stop the pipe and deliver nothing.
    pending->buffer = nullptr;
    unit(u).sendMidi(usbMidiPacket(0x09, 0x90, 0x40, 0x10));
    wdmSimAdvanceMs(1);
    // Put back before teardown, so the transport is taken down with the buffer it was set up with.
    pending->buffer = buffer;
    EXPECT_TRUE(t.in.stopped);
    EXPECT_TRUE(read(u, id).empty());
    CloseHandle(event);
}

TEST_F(KxwmMidi, TheMidiPortCarriesAnIdentityRequestToTheInstrumentAndItsReplyBack) {
    size_t u = plugAndStart();
    KzSimInstrument instrument;
    simusb::SimUsbMidiLink link(&unit(u), &instrument);
    PVOID out = openStream(u, false);
    PVOID in = openStream(u, true);
    ASSERT_TRUE(out && in);
    // A control-code client of the same input port sees the reply too.
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    // The capture stream and this client are attached together, and the comparison further down
    // shows that both get the complete reply.
    ULONGLONG id = attach(u, event);
    const std::vector<uint8_t> request = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
    wdmSimMidiWrite(out, request);
    // All six bytes are accepted within the write itself, before the clock moves.
    EXPECT_EQ(wdmSimMidiPendingBytes(out), 0u);
    wdmSimAdvanceMs(3);
    ASSERT_EQ(instrument.log().size(), 1u);
    EXPECT_EQ(instrument.log()[0].bytes, request);
    const std::vector<uint8_t> reply = wdmSimMidiTakeRead(in);
    ASSERT_GE(reply.size(), 6u);
    EXPECT_EQ(reply[0], 0xF0);
    EXPECT_EQ(reply[3], 0x06);
    EXPECT_EQ(reply[4], 0x02);
    EXPECT_EQ(reply.back(), 0xF7);
    EXPECT_EQ(read(u, id), reply);
    wdmSimMidiCloseStream(out);
    wdmSimMidiCloseStream(in);
    KxwmMidiClientRecord c{0, 0, id};
    EXPECT_EQ(ioctl(u, IOCTL_KXWM_MIDI_IN_DETACH, &c, sizeof(c), nullptr, 0), STATUS_SUCCESS);
    // The count is back at 0 only after both streams and the client are closed.
    EXPECT_EQ(wdmSimTimerResolutionUsers(), 0);
    CloseHandle(event);
}

TEST_F(KxwmMidi, AFullOutputRingResumesWithNothingLostOrRepeated) {
    size_t u = plugAndStart();
    PVOID out = openStream(u, false);
    ASSERT_TRUE(out);
    // Far more than the ring's 10,239 packets of three bytes, in one write.
    std::vector<uint8_t> bytes = {0xF0};
    // The values run from 0 to 0x7E, so none looks like a status byte. The pattern repeats after
    // 127 bytes, which is no multiple of 3, so a lost or repeated packet shows in the comparison.
    for (int i = 0; i < 100000; ++i) bytes.push_back(static_cast<uint8_t>(i % 0x7F));
    bytes.push_back(0xF7);
    // Three messages of 3, 1 and 2 bytes follow the SysEx and take one packet each.
    const std::vector<uint8_t> tail = {0x90, 0x3C, 0x64, 0xF8, 0xC1, 0x05};
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    wdmSimMidiWrite(out, bytes);
    const size_t refused = wdmSimMidiPendingBytes(out);
    // Of 100,008 bytes, the first write must take more than 30,600 and fewer than 30,717, which
    // leaves between 69,291 and 69,408 refused.
    EXPECT_GT(refused, bytes.size() - 10239 * 3);
    EXPECT_LT(refused, bytes.size() - 10200 * 3);
    wdmSimAdvanceMs(5);
    // As packets leave the ring, the port offers the refused bytes again until none are left.
    EXPECT_EQ(wdmSimMidiPendingBytes(out), 0u);
    EXPECT_EQ(bytesFromHost(u), bytes);
    // The SysEx is 1 + 100,000 + 1 bytes, exactly 33,334 full packets; with the three short
    // messages that makes 33,337.
    EXPECT_EQ(unit(u).midiFromHost.size(), 100002 / 3 + 3);
    wdmSimMidiCloseStream(out);
}

TEST_F(KxwmMidi, StreamsShareThePortsOpenCountWithTheControlCodes) {
    size_t u = plugAndStart();
    std::vector<PVOID> outs;
    for (int i = 0; i < 3; ++i) outs.push_back(openStream(u, false));
    // Three streams and one control-code open reach the limit of four together, so the next stream
    // is refused.
    ASSERT_EQ(openOut(u), STATUS_SUCCESS);
    EXPECT_EQ(openStream(u, false, STATUS_INSUFFICIENT_RESOURCES), nullptr);
    wdmSimMidiCloseStream(outs.back());
    outs.pop_back();
    // The place given up by the closed stream can be taken by a control code.
    EXPECT_EQ(openOut(u), STATUS_SUCCESS);
    // A pin of the other direction is refused and takes no open.
    NTSTATUS st;
    EXPECT_EQ(wdmSimMidiOpenStream(midiPort(u), kMidiPinRender, true, &st), nullptr);
    EXPECT_EQ(st, STATUS_INVALID_PARAMETER);
    // Pin and direction are compared before the transport is asked, so the input count has not
    // moved.
    EXPECT_EQ(context(u)->midi.inOpens, 0);
    // A capture stream's client (the first client: identifier 1) is not the control codes'.
    PVOID in = openStream(u, true);
    KxwmMidiClientRecord c{0, 0, 1};
    EXPECT_EQ(ioctl(u, IOCTL_KXWM_MIDI_IN_STOP, &c, sizeof(c), nullptr, 0), STATUS_INVALID_HANDLE);
    EXPECT_EQ(ioctl(u, IOCTL_KXWM_MIDI_IN_DETACH, &c, sizeof(c), nullptr, 0),
              STATUS_INVALID_HANDLE);
    // The stream still receives, so the refused STOP and DETACH have not touched its client.
    unit(u).sendMidi(usbMidiPacket(0x09, 0x90, 0x40, 0x10));
    wdmSimAdvanceMs(2);
    EXPECT_EQ(wdmSimMidiTakeRead(in), (std::vector<uint8_t>{0x90, 0x40, 0x10}));
    wdmSimMidiCloseStream(in);
    EXPECT_EQ(context(u)->midi.inOpens, 0);
    for (PVOID s : outs) wdmSimMidiCloseStream(s);
    KxwmMidiPortRecord close{0, 0};
    // Two closes match the two control-code opens; the streams gave their own opens back when they
    // closed, so the count ends at exactly 0.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(ioctl(u, IOCTL_KXWM_MIDI_OUT_CLOSE, &close, sizeof(close), nullptr, 0),
                  STATUS_SUCCESS);
    EXPECT_EQ(context(u)->midi.outOpens, 0);
    EXPECT_EQ(wdmSimTimerResolutionUsers(), 0);
}

}  // namespace
