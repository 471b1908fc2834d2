// The editor's audio input end to end: the glue selects the unit's capture device from the
// real list, capture fills the wave queue with the unit's signal in tenth-of-a-second
// blocks, and the glue's stop leaves nothing running.
#include "link_glue.h"
#include "mem.h"
#include "tav_system.h"
#include "tav_wave_mme.h"

#include <audio_signal.h>
#include <win32_sim.h>
#include <win32_wave_sim.h>
#include <win32_wave_source.h>

#include <gtest/gtest.h>

#include <string.h>

#include <string>

// Drives one capture by hand on the virtual clock: audio falls due only when the clock is advanced
// and the due wave work is then run. The queue is drained front then pop, and after the stop the
// clock moves again to show that no late block arrives. The device is closed before the devices
// are released.
TEST(AudioCapture, TheUnitsSignalThroughTheGlue) {
    memLockCreate();
    win32SimUseVirtualClock(true, 1000);
    const int kz = win32SimWaveKzSource();
    ASSERT_EQ(tavSystemCreate(), 1);
    int index = -1;
    for (int i = 0; i < audioDeviceCount(kWaveKindMME); ++i) {
        WCHAR name[kWaveNameUnits];
        tavSystem->waveMgr->devices[kWaveKindMME][i]->copyName(name);
        if (std::u16string(reinterpret_cast<const char16_t*>(name)).find(u"KZ-03") !=
            std::u16string::npos)
            index = i;
    }
    // No matching name leaves -1, which ends the test here; with several matches the last one
    // wins.
    ASSERT_GE(index, 0);
    ASSERT_EQ(selectAudioDevice(index, kWaveKindMME), 0);
    EXPECT_EQ(std::u16string(currentAudioInName), u"KZ-03 Audio In");
    ASSERT_NE(currentAudioIn->start(), 0);
    // The device was started directly, so the running flag is set by hand before
    // stopAudioCapture() is called.
    captureRunning = 1;

    // 200 ms at 44100 Hz is 8820 frames, exactly two blocks of 4410, so the queue must be empty
    // after the loop.
    win32SimAdvanceMs(200);
    win32SimWaveRunDue();
    CtavWDeviceMgr* mgr = tavSystem->waveMgr;
    uint64_t frame = 0;
    for (int block = 0; block < 2; ++block) {
        void* data;
        int bytes, tag;
        ASSERT_EQ(tavWaveQueueFront(mgr, &data, &bytes, &tag), 1);
        EXPECT_EQ(tag, kWaveTagFrames);
        ASSERT_EQ(bytes, 4410 * 4);
        const int16_t* s = static_cast<const int16_t*>(data);
        // Checks ten frames per block; frame carries on across blocks, so the second starts at
        // 4410 and a gap between them would show.
        for (int f = 0; f < 4410; f += 441, frame += 441) {
            EXPECT_NEAR(s[2 * f], simusb::audioSample(frame, 0, 44100) * 32767, 1.0);
            EXPECT_NEAR(s[2 * f + 1], simusb::audioSample(frame, 1, 44100) * 32767, 1.0);
        }
        tavWaveQueuePop(mgr);
    }
    EXPECT_EQ(tavWaveQueuePeek(mgr), nullptr);

    EXPECT_EQ(stopAudioCapture(), 0);
    EXPECT_EQ(stopAudioCapture(), -1);  // no longer running
    win32SimAdvanceMs(500);
    win32SimWaveRunDue();
    EXPECT_EQ(tavWaveQueuePeek(mgr), nullptr);
    EXPECT_EQ(closeAudioDevice(), 0);
    EXPECT_EQ(win32SimWaveOpenCount(kz), 0);
    releaseDevices();
    win32SimUseVirtualClock(false);
}
