#include "tav_wave_mme.h"

#include "mem.h"
#include "tav_system.h"

#include <audio_signal.h>
#include <win32_sim.h>
#include <win32_wave_sim.h>
#include <win32_wave_source.h>

#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

class WaveMME : public testing::Test {
protected:
    void SetUp() override {
        memLockCreate();  // the callback thread allocates too
        win32SimUseVirtualClock(true, 1000);
        kz = win32SimWaveKzSource();
        win32SimWaveClearLog(kz);
        ASSERT_EQ(tavSystemCreate(), 1);
        mgr = tavSystem->waveMgr;
    }
    void TearDown() override {
        delete tavSystem;
        for (int d : plugged) win32SimWavePresent(d, false);
        win32SimUseVirtualClock(false);
    }
    // The device of that name in the manager's list, or null.
    CtavWDeviceMME* listed(const std::u16string& wanted) {
        for (CtavWDeviceI* d : mgr->devices[kWaveKindMME]) {
            WCHAR name[kWaveNameUnits];
            d->copyName(name);
            if (wanted == reinterpret_cast<const char16_t*>(name))
                return static_cast<CtavWDeviceMME*>(d);
        }
        return nullptr;
    }
    // A further device; its number is the last of those present.
    UINT plug(const char* name, WORD channels, DWORD formats) {
        Win32SimWaveDevice d;
        d.name = name;
        d.channels = channels;
        d.formats = formats;
        plugged.push_back(win32SimWavePlug(d));
        return waveInGetNumDevs() - 1;
    }
    // Every queued block, oldest first, popped.
    std::vector<Bytes> drain() {
        std::vector<Bytes> out;
        void* data;
        int bytes, tag;
        while (tavWaveQueueFront(mgr, &data, &bytes, &tag)) {
            EXPECT_EQ(tag, kWaveTagFrames);
            const uint8_t* p = static_cast<const uint8_t*>(data);
            out.emplace_back(p, p + bytes);
            tavWaveQueuePop(mgr);
        }
        return out;
    }
    void advance(uint64_t ms) {
        win32SimAdvanceMs(ms);
        win32SimWaveRunDue();
    }
    int kz = -1;
    CtavWDeviceMgr* mgr = nullptr;
    std::vector<int> plugged;
};

// The left and right 16-bit samples of frame `f` in a block, checked against the model.
void expectModelFrame(const Bytes& block, size_t f, uint64_t index) {
    int16_t s[2];
    memcpy(s, block.data() + f * 4, 4);
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_NEAR(s[ch], simusb::audioSample(index, ch, 44100) * 32767.0, 1.0)
            << "frame " << index << " channel " << ch;
}

std::string captured(const std::function<void()>& run) {
    testing::internal::CaptureStdout();
    run();
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST_F(WaveMME, ListsTheSimulatedSourceWithItsFormat) {
    ASSERT_EQ(mgr->devices[kWaveKindMME].size(), size_t(waveInGetNumDevs()));
    CtavWDeviceMME* d = listed(u"KZ-03 Audio In");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->isUsable(), 1);
    EXPECT_EQ(d->getSampleRate(), 44100);
    EXPECT_EQ(d->getBitsPerSample(), 16);
    EXPECT_EQ(d->format.nChannels, 2);
    EXPECT_EQ(d->format.nBlockAlign, 4);
    EXPECT_EQ(d->format.nAvgBytesPerSec, 176400u);
    EXPECT_EQ(d->captureBufferBytes(), 4410 * 4);
}

// What the source makes arrives in the queue in tenth-of-a-second blocks as the clock
// moves, sample for sample.
TEST_F(WaveMME, CapturesTheSourceInTenthOfASecondBlocks) {
    CtavWDeviceMME* d = listed(u"KZ-03 Audio In");
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->open(), 1);
    ASSERT_EQ(d->start(), 1);
    EXPECT_EQ(tavSystem->currentAudioInput.load(), d);
    advance(99);
    EXPECT_EQ(tavWaveQueuePeek(mgr), nullptr);
    advance(251);  // 350 ms: three buffers full, the fourth partly
    std::vector<Bytes> blocks = drain();
    ASSERT_EQ(blocks.size(), 3u);
    Bytes all;
    for (const Bytes& b : blocks) {
        EXPECT_EQ(b.size(), 4410u * 4);
        all.insert(all.end(), b.begin(), b.end());
    }
    const Bytes delivered = win32SimWaveDelivered(kz);
    ASSERT_GE(delivered.size(), all.size());
    EXPECT_TRUE(std::equal(all.begin(), all.end(), delivered.begin()));
    for (size_t f : {0u, 1u, 25u, 4409u}) expectModelFrame(blocks[0], f, f);
    expectModelFrame(blocks[2], 7, 2 * 4410 + 7);
    // Two buffers taking turns lose nothing, however far the clock jumps.
    advance(1000);
    EXPECT_EQ(drain().size(), 10u);
    EXPECT_EQ(win32SimWaveLostFrames(kz), 0u);
    EXPECT_EQ(d->stop(), 1);
    EXPECT_EQ(d->close(), 1);
}

// Stopping hands both buffers back without a refill: nothing is queued afterwards, the
// buffers are freed and the device is no longer current. Capture then starts again from
// the beginning of the signal.
TEST_F(WaveMME, StopReturnsTheBuffersAndQueuesNothingMore) {
    CtavWDeviceMME* d = listed(u"KZ-03 Audio In");
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->open(), 1);
    d->start();
    advance(150);
    EXPECT_EQ(drain().size(), 1u);
    EXPECT_EQ(d->stop(), 1);
    EXPECT_EQ(tavWaveQueuePeek(mgr), nullptr);  // the partial buffer was not queued
    EXPECT_EQ(d->headers[0].lpData, nullptr);
    EXPECT_EQ(d->headers[1].lpData, nullptr);
    EXPECT_EQ(tavSystem->currentAudioInput.load(), nullptr);
    EXPECT_EQ(d->stopping.load(), 0);
    const size_t made = win32SimWaveDelivered(kz).size();
    advance(500);
    EXPECT_EQ(tavWaveQueuePeek(mgr), nullptr);
    EXPECT_EQ(win32SimWaveDelivered(kz).size(), made);

    d->start();
    advance(100);
    std::vector<Bytes> blocks = drain();
    ASSERT_EQ(blocks.size(), 1u);
    expectModelFrame(blocks[0], 3, 3);
    d->stop();
    EXPECT_EQ(d->close(), 1);
}

// Starting again while capture runs keeps the driver's buffers (zeroing queued headers
// would lose them to the driver); deleting a capturing device stops it first.
TEST_F(WaveMME, RestartAndDeleteWhileCapturing) {
    CtavWDeviceMME* d = listed(u"KZ-03 Audio In");
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->open(), 1);
    EXPECT_EQ(d->open(), 1);  // the open handle is kept
    EXPECT_EQ(win32SimWaveOpenCount(kz), 1);
    d->start();
    LPSTR first = d->headers[0].lpData;
    EXPECT_EQ(d->start(), 1);
    EXPECT_EQ(d->headers[0].lpData, first);
    advance(300);
    EXPECT_EQ(drain().size(), 3u);

    mgr->devices[kWaveKindMME].erase(
        std::find(mgr->devices[kWaveKindMME].begin(), mgr->devices[kWaveKindMME].end(), d));
    const std::string out = captured([d] { delete d; });
    EXPECT_EQ(out, "");
    EXPECT_EQ(win32SimWaveOpenCount(kz), 0);
    EXPECT_EQ(tavSystem->currentAudioInput.load(), nullptr);
    advance(300);
    EXPECT_EQ(tavWaveQueuePeek(mgr), nullptr);
}

TEST_F(WaveMME, FormatChoice) {
    struct Case {
        const char* name;
        WORD channels;
        DWORD formats;
        int rate, bits, usable;
        WORD formatChannels;
        int bufferBytes, opens;
    } cases[] = {
        {"All", 2, 0xFFF, 44100, 16, 1, 2, 4410 * 4, 1},
        {"44k 8-bit", 2, WAVE_FORMAT_4S08 | WAVE_FORMAT_2S16, 44100, 8, 1, 2, 4410 * 2, 1},
        {"22k 8-bit only", 2, WAVE_FORMAT_2M08 | WAVE_FORMAT_2S08, 22050, 8, 1, 2, 2205 * 2, 1},
        {"22k 16-bit", 2, WAVE_FORMAT_2S16 | WAVE_FORMAT_1S08, 22050, 16, 1, 2, 2205 * 4, 1},
        {"11k", 2, WAVE_FORMAT_1M16, 11025, 16, 1, 2, 1102 * 4, 1},
        {"11k 8-bit", 2, WAVE_FORMAT_1S08, 11025, 8, 1, 2, 1102 * 2, 1},
        {"Mono", 1, WAVE_FORMAT_4M16, 44100, 16, 1, 2, 4410 * 4, 1},
        {"No channels", 0, WAVE_FORMAT_4S16, 44100, 16, 0, 1, 4410 * 2, 1},
        {"No format", 2, 0, 0, 0, 1, 2, 0, 0},
        {"48k only", 2, WAVE_FORMAT_48S16 | WAVE_FORMAT_96S16, 0, 0, 1, 2, 0, 0},
    };
    for (const Case& c : cases) {
        CtavWDeviceMME d(plug(c.name, c.channels, c.formats));
        EXPECT_EQ(d.getSampleRate(), c.rate) << c.name;
        EXPECT_EQ(d.getBitsPerSample(), c.bits) << c.name;
        EXPECT_EQ(d.isUsable(), c.usable) << c.name;
        EXPECT_EQ(d.format.wFormatTag, WAVE_FORMAT_PCM) << c.name;
        EXPECT_EQ(d.format.nChannels, c.formatChannels) << c.name;
        EXPECT_EQ(d.format.nBlockAlign, c.bits / 8 * c.formatChannels) << c.name;
        EXPECT_EQ(d.format.nAvgBytesPerSec, DWORD(c.rate * d.format.nBlockAlign)) << c.name;
        EXPECT_EQ(d.captureBufferBytes(), c.bufferBytes) << c.name;
        EXPECT_EQ(d.open(), c.opens) << c.name;
        if (c.opens) {
            EXPECT_EQ(d.close(), 1) << c.name;
        }
        win32SimWavePresent(plugged.back(), false);
    }
}

// A 22.05 kHz 8-bit device captures unsigned bytes, two channels, a tenth of a second a block.
TEST_F(WaveMME, CapturesAt22kHz8Bit) {
    CtavWDeviceMME d(plug("Small In", 2, WAVE_FORMAT_2S08));
    win32SimWaveSetSignal(plugged.back(), simusb::audioSample);
    ASSERT_EQ(d.open(), 1);
    d.start();
    advance(200);
    std::vector<Bytes> blocks = drain();
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[1].size(), 2205u * 2);
    const uint64_t index = 2205 + 10;  // frame 10 of the second block
    EXPECT_NEAR(blocks[1][20], 128 + simusb::audioSample(index, 0, 22050) * 127, 1.0);
    EXPECT_NEAR(blocks[1][21], 128 + simusb::audioSample(index, 1, 22050) * 127, 1.0);
    d.stop();
    EXPECT_EQ(d.close(), 1);
}

TEST_F(WaveMME, CloseAndStopErrors) {
    CtavWDeviceMME& d = *new CtavWDeviceMME(plug("Line In", 2, WAVE_FORMAT_4S16));
    EXPECT_EQ(captured([&] { EXPECT_EQ(d.close(), 0); }),
              "CtavWDeviceMME::disconnectIn(): waveInClose = MMSYSERR_INVALHANDLE\n");
    EXPECT_EQ(captured([&] { EXPECT_EQ(d.stop(), 1); }),
              "CtavWDeviceMME::disconnectIn(): waveInStop = MMSYSERR_INVALHANDLE\n"
              "CtavWDeviceMME::disconnectIn(): waveInReset = MMSYSERR_INVALHANDLE\n");
    ASSERT_EQ(d.open(), 1);
    win32SimWaveFailClose(MMSYSERR_NOMEM);
    EXPECT_EQ(captured([&] { EXPECT_EQ(d.close(), 0); }),
              "CtavWDeviceMME::disconnectIn(): waveInClose = MMSYSERR_NOMEM\n");
    d.start();
    // Buffers still queued: the close fails without a line and the input stays open.
    EXPECT_EQ(captured([&] { EXPECT_EQ(d.close(), 0); }), "");
    d.stop();
    EXPECT_EQ(d.close(), 1);
    EXPECT_EQ(win32SimWaveOpenCount(plugged.back()), 0);
    // Closed once, the destructor does not close again.
    EXPECT_EQ(captured([&] { delete &d; }), "");
}

TEST_F(WaveMME, CurrentAudioInput) {
    CtavWDeviceMME a(plug("A In", 2, WAVE_FORMAT_4S16)), b(plug("B In", 2, WAVE_FORMAT_4S16));
    EXPECT_EQ(a.clearCurrent(), 0);  // none current
    EXPECT_EQ(a.makeCurrent(), 1);
    EXPECT_EQ(b.clearCurrent(), 0);  // another is current
    EXPECT_EQ(tavSystem->currentAudioInput.load(), &a);
    EXPECT_EQ(a.clearCurrent(), 1);
    EXPECT_EQ(tavSystem->currentAudioInput.load(), nullptr);
    CtavSystemI* system = tavSystem;
    tavSystem = nullptr;
    EXPECT_EQ(a.makeCurrent(), 0);
    EXPECT_EQ(a.clearCurrent(), 0);
    tavSystem = system;
}
