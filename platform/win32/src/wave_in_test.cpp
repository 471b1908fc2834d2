#include <mmsystem.h>
#include <win32_sim.h>
#include <win32_wave_sim.h>

#include <gtest/gtest.h>

#include <string.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

struct Returned {
    WAVEHDR* hdr;
    DWORD bytes;
    std::thread::id thread;
};

std::vector<Returned> returned;  // written by the driver thread, read after RunDue
std::atomic<bool> requeue{false};

void CALLBACK inProc(HWAVEIN h, UINT msg, DWORD_PTR, DWORD_PTR p1, DWORD_PTR) {
    if (msg != WIM_DATA) return;
    WAVEHDR* hdr = reinterpret_cast<WAVEHDR*>(p1);
    // The byte count is copied before the buffer is queued again, since waveInAddBuffer sets
    // dwBytesRecorded back to 0.
    returned.push_back({hdr, hdr->dwBytesRecorded, std::this_thread::get_id()});
    if (requeue) waveInAddBuffer(h, hdr, sizeof *hdr);
}

// Frame i carries i on the left and -i on the right (16 bits).
double ramp(uint64_t index, int channel, uint32_t) {
    // Dividing by 32767 cancels the scaling to 16 bits, so frame 7 reads back as exactly 7 and -7.
    // The modulo keeps the ramp below full scale, where it would be clamped.
    return (channel == 0 ? 1.0 : -1.0) * static_cast<double>(index % 30000) / 32767.0;
}

WAVEFORMATEX pcm(WORD channels, DWORD rate, WORD bits) {
    WAVEFORMATEX f = {};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = channels;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = bits;
    f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    return f;
}

class WaveInStandIn : public testing::Test {
protected:
    void SetUp() override {
        win32SimUseVirtualClock(true, 5000);
        returned.clear();
        requeue = false;
        Win32SimWaveDevice d;
        d.name = "Ramp In";
        d.channels = 2;
        d.formats = WAVE_FORMAT_4S16;
        d.signal = ramp;
        device = win32SimWavePlug(d);
        // The device just plugged in enumerates last, so the highest number is its own.
        number = waveInGetNumDevs() - 1;
    }
    void TearDown() override {
        // Keeps this device out of the numbers that later tests see.
        win32SimWavePresent(device, false);
        win32SimUseVirtualClock(false);
    }
    HWAVEIN openInput(WAVEFORMATEX f) {
        HWAVEIN h = nullptr;
        EXPECT_EQ(
            waveInOpen(&h, number, &f, reinterpret_cast<DWORD_PTR>(&inProc), 0, CALLBACK_FUNCTION),
            MMSYSERR_NOERROR);
        return h;
    }
    int device = -1;
    UINT number = 0;
};

}  // namespace

TEST_F(WaveInStandIn, CapabilitiesAndOpenErrors) {
    WAVEINCAPSW caps;
    ASSERT_EQ(waveInGetDevCapsW(number, &caps, sizeof caps), MMSYSERR_NOERROR);
    EXPECT_EQ(std::u16string(caps.szPname), u"Ramp In");
    EXPECT_EQ(caps.dwFormats, DWORD(WAVE_FORMAT_4S16));
    EXPECT_EQ(caps.wChannels, 2);
    EXPECT_EQ(waveInGetDevCapsW(number + 1, &caps, sizeof caps), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(waveInGetDevCapsW(number, &caps, 4), MMSYSERR_INVALPARAM);

    HWAVEIN h = nullptr;
    WAVEFORMATEX f = pcm(2, 44100, 16);
    EXPECT_EQ(waveInOpen(&h, number + 1, &f, 0, 0, CALLBACK_NULL), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(waveInOpen(&h, number, nullptr, 0, 0, CALLBACK_NULL), MMSYSERR_INVALPARAM);
    EXPECT_EQ(waveInOpen(&h, number, &f, 0, 0, CALLBACK_FUNCTION), MMSYSERR_INVALPARAM);
    // Each entry breaks one rule: three channels, 24 bits, a rate of 0, and a block of 2 bytes
    // where 4 are needed.
    WAVEFORMATEX bad[] = {pcm(3, 44100, 16), pcm(2, 44100, 24), pcm(2, 0, 16), pcm(2, 44100, 16)};
    bad[3].nBlockAlign = 2;  // inconsistent with channels and bits
    for (const WAVEFORMATEX& b : bad)
        EXPECT_EQ(waveInOpen(&h, number, &b, 0, 0, CALLBACK_NULL), WAVERR_BADFORMAT);
    // A query accepts a null handle pointer, and the count below shows that neither it nor the
    // failed opens left an input behind.
    EXPECT_EQ(waveInOpen(nullptr, number, &f, 0, 0, WAVE_FORMAT_QUERY), MMSYSERR_NOERROR);
    EXPECT_EQ(win32SimWaveOpenCount(device), 0);

    win32SimWavePresent(device, false);
    EXPECT_EQ(waveInGetNumDevs(), number);
    win32SimWavePresent(device, true);
    EXPECT_EQ(waveInGetNumDevs(), number + 1);
}

TEST_F(WaveInStandIn, HeaderAndHandleErrors) {
    HWAVEIN h = openInput(pcm(2, 44100, 16));
    // Handles start at 0x2000, so this value is never given out.
    HWAVEIN bogus = reinterpret_cast<HWAVEIN>(0x77);
    std::vector<char> data(400);
    WAVEHDR hdr = {};
    hdr.lpData = data.data();
    hdr.dwBufferLength = 400;
    EXPECT_EQ(waveInStart(bogus), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveInStop(bogus), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveInReset(bogus), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveInClose(bogus), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveInPrepareHeader(bogus, &hdr, sizeof hdr), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveInAddBuffer(h, &hdr, sizeof hdr), WAVERR_UNPREPARED);
    ASSERT_EQ(waveInPrepareHeader(h, &hdr, sizeof hdr), MMSYSERR_NOERROR);
    ASSERT_EQ(waveInAddBuffer(h, &hdr, sizeof hdr), MMSYSERR_NOERROR);
    EXPECT_EQ(waveInAddBuffer(h, &hdr, sizeof hdr), WAVERR_STILLPLAYING);
    EXPECT_EQ(waveInUnprepareHeader(h, &hdr, sizeof hdr), WAVERR_STILLPLAYING);
    EXPECT_EQ(waveInClose(h), WAVERR_STILLPLAYING);
    // Starting needs the device to be present, but the buffer queued earlier stays queued through
    // its absence.
    win32SimWavePresent(device, false);
    EXPECT_EQ(waveInStart(h), MMSYSERR_NODRIVER);
    win32SimWavePresent(device, true);
    EXPECT_EQ(waveInReset(h), MMSYSERR_NOERROR);  // the buffer comes back, not filled
    // No win32SimWaveRunDue is needed, because waveInReset waits until the driver thread has made
    // the callbacks.
    ASSERT_EQ(returned.size(), 1u);
    EXPECT_EQ(returned[0].bytes, 0u);
    EXPECT_TRUE(hdr.dwFlags & WHDR_DONE);
    EXPECT_EQ(waveInUnprepareHeader(h, &hdr, sizeof hdr), MMSYSERR_NOERROR);
    EXPECT_FALSE(hdr.dwFlags & WHDR_PREPARED);
    win32SimWaveFailClose(MMSYSERR_NOMEM);
    // The forced failure works once and leaves the input open; the second close succeeds and the
    // third finds no handle.
    EXPECT_EQ(waveInClose(h), MMSYSERR_NOMEM);
    EXPECT_EQ(waveInClose(h), MMSYSERR_NOERROR);
    EXPECT_EQ(waveInClose(h), MMSYSERR_INVALHANDLE);
}

// Buffers fill at the capture rate on the driver thread as the clock moves; frames with no
// buffer queued are lost; stop returns the partly filled buffer and reset the rest.
TEST_F(WaveInStandIn, CaptureFollowsTheClock) {
    HWAVEIN h = openInput(pcm(2, 1000, 16));  // 1000 frames a second, 4 bytes each
    std::vector<char> a(400), b(400);         // 100 frames each
    WAVEHDR ha = {}, hb = {};
    ha.lpData = a.data();
    hb.lpData = b.data();
    ha.dwBufferLength = hb.dwBufferLength = 400;
    for (WAVEHDR* hdr : {&ha, &hb}) {
        ASSERT_EQ(waveInPrepareHeader(h, hdr, sizeof *hdr), MMSYSERR_NOERROR);
        ASSERT_EQ(waveInAddBuffer(h, hdr, sizeof *hdr), MMSYSERR_NOERROR);
    }
    win32SimWaveClearLog(device);
    win32SimAdvanceMs(500);  // not started: nothing
    win32SimWaveRunDue();
    EXPECT_TRUE(returned.empty());
    ASSERT_EQ(waveInStart(h), MMSYSERR_NOERROR);
    // 99 ms gives 99 frames, one short of the 100 that fill a buffer.
    win32SimAdvanceMs(99);
    win32SimWaveRunDue();
    EXPECT_TRUE(returned.empty());
    win32SimAdvanceMs(1);
    win32SimWaveRunDue();
    ASSERT_EQ(returned.size(), 1u);
    EXPECT_EQ(returned[0].hdr, &ha);
    EXPECT_EQ(returned[0].bytes, 400u);
    EXPECT_NE(returned[0].thread, std::this_thread::get_id());
    int16_t s[4];
    memcpy(s, a.data() + 4 * 7, sizeof s);  // frames 7 and 8
    EXPECT_EQ(s[0], 7);
    EXPECT_EQ(s[1], -7);
    EXPECT_EQ(s[2], 8);

    // 250 ms later: b is full, and 150 frames found no buffer.
    win32SimAdvanceMs(250);
    win32SimWaveRunDue();
    ASSERT_EQ(returned.size(), 2u);
    EXPECT_EQ(win32SimWaveLostFrames(device), 150u);
    // b follows a without a gap and holds frames 100 to 199; frames 200 to 349 are the lost ones.
    memcpy(s, b.data(), 2);
    EXPECT_EQ(s[0], 100);

    // Queued again on the callback, the buffers take the frames that follow.
    requeue = true;
    waveInAddBuffer(h, &ha, sizeof ha);
    // The 230 frames all go through `ha`, the one buffer queued: 350 to 449, then 450 to 549, then
    // 550 to 579 over the start of the same memory.
    win32SimAdvanceMs(230);
    win32SimWaveRunDue();
    ASSERT_EQ(returned.size(), 4u);
    memcpy(s, ha.lpData, 2);
    EXPECT_EQ(s[0], 550);  // 350 captured by the earlier steps, 200 more since
    // Turned off before the stop, or the buffer it returns would be queued again and the reset
    // would hand it back a sixth time.
    requeue = false;
    EXPECT_EQ(waveInStop(h), MMSYSERR_NOERROR);
    ASSERT_EQ(returned.size(), 5u);
    EXPECT_EQ(returned[4].bytes, 30u * 4);
    EXPECT_EQ(waveInReset(h), MMSYSERR_NOERROR);
    EXPECT_EQ(returned.size(), 5u);  // nothing was left queued
    // The log counts the 430 frames that reached a buffer and leaves out the 150 lost.
    EXPECT_EQ(win32SimWaveDelivered(device).size(), (100u + 100u + 200u + 30u) * 4);
    EXPECT_EQ(waveInClose(h), MMSYSERR_NOERROR);
}

// A mono device opened with two channels delivers its channel on both; 8-bit samples are
// unsigned around 128.
TEST_F(WaveInStandIn, MonoDeviceInStereoAnd8Bit) {
    Win32SimWaveDevice d;
    d.name = "Mono In";
    d.channels = 1;
    d.formats = WAVE_FORMAT_2M08;
    // Asking the device for channel 1 would give -1.0, which becomes byte 1, so a wrong channel
    // shows in the data.
    d.signal = [](uint64_t, int channel, uint32_t) { return channel == 0 ? 0.5 : -1.0; };
    const int mono = win32SimWavePlug(d);
    HWAVEIN h = nullptr;
    WAVEFORMATEX f = pcm(2, 22050, 8);
    ASSERT_EQ(waveInOpen(&h, waveInGetNumDevs() - 1, &f, reinterpret_cast<DWORD_PTR>(&inProc), 0,
                         CALLBACK_FUNCTION),
              MMSYSERR_NOERROR);
    uint8_t data[8] = {};
    WAVEHDR hdr = {};
    hdr.lpData = reinterpret_cast<LPSTR>(data);
    hdr.dwBufferLength = sizeof data;
    waveInPrepareHeader(h, &hdr, sizeof hdr);
    waveInAddBuffer(h, &hdr, sizeof hdr);
    waveInStart(h);
    // 220 frames fall due, but the buffer holds 4 of 2 bytes each; it comes back once and the rest
    // are lost.
    win32SimAdvanceMs(10);
    win32SimWaveRunDue();
    ASSERT_EQ(returned.size(), 1u);
    // 0.5 * 127 is 63.5, which rounds to 64 above the middle value of 128.
    for (uint8_t v : data) EXPECT_EQ(v, 128 + 64);
    waveInReset(h);
    EXPECT_EQ(waveInClose(h), MMSYSERR_NOERROR);
    // TearDown withdraws the fixture's device alone, so this one has to be withdrawn here.
    win32SimWavePresent(mono, false);
}
