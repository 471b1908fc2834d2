/*
 * Drives the simulated MIDI devices through the ordinary Windows multimedia calls and checks the
 * result codes a program would see. One test takes an output handle through the life of a
 * long-message buffer while faults are switched on and off, one follows two queued input buffers,
 * and one checks the clock. The fault switches and the callback counters outlive a single test, so
 * faults are cleared first, counters are zeroed before use, and a switch that is turned on is
 * turned off again.
 */
#include <mmsystem.h>
#include <win32_midi_sim.h>
#include <win32_sim.h>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

// Counts returned long-message buffers, the empty ones included. Atomic because the driver side
// may call back on another thread.
std::atomic<int> longData{0};
std::atomic<int> emptyReturns{0};

// For MIM_LONGDATA the first parameter is the MIDIHDR being returned. Zero recorded bytes mark a
// buffer handed back unfilled, as a reset does.
void CALLBACK inProc(HMIDIIN, UINT msg, DWORD_PTR, DWORD_PTR p1, DWORD_PTR) {
    if (msg != MIM_LONGDATA) return;
    ++longData;
    if (reinterpret_cast<MIDIHDR*>(p1)->dwBytesRecorded == 0) ++emptyReturns;
}

void CALLBACK outProc(HMIDIOUT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) {}

const UINT kKz = 1;  // the decoy comes first

}  // namespace

TEST(MidiStandIn, DevicesAndErrors) {
    win32SimMidiClearFaults();
    EXPECT_EQ(midiInGetNumDevs(), 2u);
    EXPECT_EQ(midiOutGetNumDevs(), 2u);
    MIDIOUTCAPSW caps;
    ASSERT_EQ(midiOutGetDevCapsW(kKz, &caps, sizeof caps), MMSYSERR_NOERROR);
    EXPECT_EQ(std::u16string(caps.szPname), u"KZ-03");
    EXPECT_EQ(midiOutGetDevCapsW(2, &caps, sizeof caps), MMSYSERR_BADDEVICEID);
    // Device 0 exists, so this refusal comes from the structure size of 3 alone.
    EXPECT_EQ(midiOutGetDevCapsW(0, &caps, 3), MMSYSERR_INVALPARAM);
    HMIDIOUT out = nullptr;
    EXPECT_EQ(midiOutOpen(&out, 5, 0, 0, CALLBACK_NULL), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(midiOutShortMsg(reinterpret_cast<HMIDIOUT>(0x77), 0x90), MMSYSERR_INVALHANDLE);
    ASSERT_EQ(midiOutOpen(&out, kKz, reinterpret_cast<DWORD_PTR>(&outProc), 0, CALLBACK_FUNCTION),
              MMSYSERR_NOERROR);
    char data[6] = {char(0xF0), 0x7E, 0x10, 0x06, 0x01, char(0xF7)};
    MIDIHDR hdr = {};
    hdr.lpData = data;
    hdr.dwBufferLength = 6;
    EXPECT_EQ(midiOutLongMsg(out, &hdr, sizeof hdr), MIDIERR_UNPREPARED);
    ASSERT_EQ(midiOutPrepareHeader(out, &hdr, sizeof hdr), MMSYSERR_NOERROR);
    // With completion held, the buffer stays queued, so unprepare and close must both refuse.
    // Without the hold the send could finish first and the two checks would depend on timing.
    win32SimMidiHoldDone(true);
    ASSERT_EQ(midiOutLongMsg(out, &hdr, sizeof hdr), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutUnprepareHeader(out, &hdr, sizeof hdr), MIDIERR_STILLPLAYING);
    EXPECT_EQ(midiOutClose(out), MIDIERR_STILLPLAYING);
    // Reset gives the held buffer back and marks it done, which is what lets the later unprepare
    // succeed.
    EXPECT_EQ(midiOutReset(out), MMSYSERR_NOERROR);
    EXPECT_TRUE(hdr.dwFlags & MHDR_DONE);
    win32SimMidiHoldDone(false);
    // The header is still prepared here, so the error comes from the forced failure and not from
    // MIDIERR_UNPREPARED.
    win32SimMidiFailSend(true);
    EXPECT_EQ(midiOutLongMsg(out, &hdr, sizeof hdr), MIDIERR_NOTREADY);
    win32SimMidiFailSend(false);
    // Unplugging lowers the count from 2 to 1 but leaves the handle open: sending reports a
    // missing driver, not a bad handle.
    win32SimMidiUnplug(true);
    EXPECT_EQ(midiOutGetNumDevs(), 1u);
    EXPECT_EQ(midiOutShortMsg(out, 0x007F4090), MMSYSERR_NODRIVER);
    win32SimMidiUnplug(false);
    EXPECT_EQ(midiOutUnprepareHeader(out, &hdr, sizeof hdr), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutClose(out), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutClose(out), MMSYSERR_INVALHANDLE);
}

TEST(MidiStandIn, InputFillsOneBufferPerMessageAndResetReturnsTheRest) {
    win32SimMidiClearFaults();
    HMIDIIN in = nullptr;
    ASSERT_EQ(midiInOpen(&in, kKz, reinterpret_cast<DWORD_PTR>(&inProc), 0,
                         CALLBACK_FUNCTION | MIDI_IO_STATUS),
              MMSYSERR_NOERROR);
    HMIDIIN second = nullptr;
    EXPECT_EQ(midiInOpen(&second, kKz, 0, 0, CALLBACK_NULL), MMSYSERR_ALLOCATED);
    std::vector<char> a(8), b(8);
    MIDIHDR ha = {}, hb = {};
    ha.lpData = a.data();
    ha.dwBufferLength = 8;
    hb.lpData = b.data();
    hb.dwBufferLength = 8;
    // Queue order matters: ha goes in first, so the first message must land in it.
    for (MIDIHDR* h : {&ha, &hb}) {
        ASSERT_EQ(midiInPrepareHeader(in, h, sizeof *h), MMSYSERR_NOERROR);
        ASSERT_EQ(midiInAddBuffer(in, h, sizeof *h), MMSYSERR_NOERROR);
    }
    ASSERT_EQ(midiInStart(in), MMSYSERR_NOERROR);
    longData = 0;
    emptyReturns = 0;
    // Six bytes go into an eight-byte buffer, which still comes back at once: a message ends its
    // buffer even when there is room left.
    win32SimMidiInstrument().sendToHost({0xF0, 0x7E, 0x10, 0x06, 0x02, 0xF7});
    win32SimMidiWaitIdle();
    EXPECT_EQ(longData.load(), 1);
    EXPECT_EQ(ha.dwBytesRecorded, 6u);
    EXPECT_TRUE(ha.dwFlags & MHDR_DONE);
    EXPECT_EQ(midiInClose(in), MIDIERR_STILLPLAYING);  // hb is still queued
    // Reset returns hb with nothing recorded, which takes emptyReturns from 0 to 1. Only then can
    // both headers be unprepared and the input closed.
    EXPECT_EQ(midiInReset(in), MMSYSERR_NOERROR);
    EXPECT_EQ(emptyReturns.load(), 1);
    EXPECT_EQ(midiInUnprepareHeader(in, &ha, sizeof ha), MMSYSERR_NOERROR);
    EXPECT_EQ(midiInUnprepareHeader(in, &hb, sizeof hb), MMSYSERR_NOERROR);
    EXPECT_EQ(midiInClose(in), MMSYSERR_NOERROR);
    EXPECT_EQ(midiInStart(in), MMSYSERR_INVALHANDLE);
}

TEST(MidiStandIn, TimeGetTimeFollowsTheStandInClock) {
    // The clock starts at 1234 and Sleep(85) moves it to 1319 exactly; a real clock could not give
    // an exact figure.
    win32SimUseVirtualClock(true, 1234);
    EXPECT_EQ(timeGetTime(), 1234u);
    Sleep(85);
    EXPECT_EQ(timeGetTime(), 1319u);
    win32SimUseVirtualClock(false);
}
