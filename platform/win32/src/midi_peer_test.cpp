// The peer behind the "KZ-03" ports, plugged in through the test control. This program does
// not link the simulated instrument's plug, so the peer here is the only one.
#include <mmsystem.h>
#include <win32_midi_ports.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace {

const UINT kKz = 1;  // the decoy comes first

std::mutex gLock;
std::vector<std::vector<uint8_t>> gReceived;
std::atomic<int> gLongData{0};

void record(const uint8_t* bytes, size_t n) {
    std::lock_guard<std::mutex> g(gLock);
    gReceived.emplace_back(bytes, bytes + n);
}

std::vector<std::vector<uint8_t>> received() {
    std::lock_guard<std::mutex> g(gLock);
    return gReceived;
}

void CALLBACK inProc(HMIDIIN, UINT msg, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
    if (msg == MIM_LONGDATA) ++gLongData;
}

MMRESULT sendLong(HMIDIOUT out, std::vector<char> bytes) {
    MIDIHDR h = {};
    h.lpData = bytes.data();
    h.dwBufferLength = static_cast<DWORD>(bytes.size());
    midiOutPrepareHeader(out, &h, sizeof h);
    const MMRESULT r = midiOutLongMsg(out, &h, sizeof h);
    win32SimMidiWaitIdle();
    midiOutUnprepareHeader(out, &h, sizeof h);
    return r;
}

}  // namespace

TEST(MidiPeer, GetsWhatIsSentToTheKzPortsAnswersThroughItsSinkAndCanBeTakenOff) {
    win32SimMidiClearFaults();
    const Win32SimMidiBytes toHost = win32SimMidiAttachPeer(record);
    HMIDIOUT out = nullptr;
    ASSERT_EQ(midiOutOpen(&out, kKz, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutShortMsg(out, 0x007F4090), MMSYSERR_NOERROR);
    EXPECT_EQ(sendLong(out, {char(0xF0), 0x7E, 0x10, 0x06, 0x01, char(0xF7)}), MMSYSERR_NOERROR);
    const std::vector<std::vector<uint8_t>> want = {{0x90, 0x40, 0x7F},
                                                    {0xF0, 0x7E, 0x10, 0x06, 0x01, 0xF7}};
    EXPECT_EQ(received(), want);

    // The peer's answer arrives at the port's open input.
    HMIDIIN in = nullptr;
    ASSERT_EQ(midiInOpen(&in, kKz, reinterpret_cast<DWORD_PTR>(&inProc), 0, CALLBACK_FUNCTION),
              MMSYSERR_NOERROR);
    std::vector<char> buffer(16);
    MIDIHDR h = {};
    h.lpData = buffer.data();
    h.dwBufferLength = 16;
    ASSERT_EQ(midiInPrepareHeader(in, &h, sizeof h), MMSYSERR_NOERROR);
    ASSERT_EQ(midiInAddBuffer(in, &h, sizeof h), MMSYSERR_NOERROR);
    ASSERT_EQ(midiInStart(in), MMSYSERR_NOERROR);
    const uint8_t answer[] = {0xF0, 0x7E, 0x10, 0x06, 0x02, 0xF7};
    toHost(answer, sizeof answer);
    win32SimMidiWaitIdle();
    EXPECT_EQ(gLongData.load(), 1);
    EXPECT_EQ(h.dwBytesRecorded, sizeof answer);

    // Taken off, the ports stay and what is sent goes nowhere.
    win32SimMidiAttachPeer(nullptr);
    EXPECT_EQ(midiOutShortMsg(out, 0x00004090), MMSYSERR_NOERROR);
    win32SimMidiWaitIdle();
    EXPECT_EQ(received().size(), want.size());

    midiInReset(in);
    midiInUnprepareHeader(in, &h, sizeof h);
    EXPECT_EQ(midiInClose(in), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutClose(out), MMSYSERR_NOERROR);
}
