/*
 * Checks the engine's size arithmetic, controls, locking and behaviour without hardware. The size
 * test uses a bare CkWaveIo and the last test a bare engine; the two between them plug in a full
 * simulated unit through KxRig.
 */
#include "audio_engine.h"

#include <gtest/gtest.h>

#include <IOKit/audio/IOAudioToggleControl.h>

#include "kext_test_rig.h"

TEST(KextEngine, RingAndPacketSizesByRateAndSpeed) {
    struct {
        UInt32 rate;
        UInt8 highSpeed;
        // A frame is 8 bytes. At 44100 a full-speed packet holds 44 frames, or 352 bytes, and a
        // high-speed one 6, or 48 bytes. Each ring holds 0.22 seconds: 44100 gives 9702 frames.
        UInt32 nominal, maxOut, ringFrames;
    } table[] = {
        {44100, 0, 352, 416, 9702},
        {44100, 1, 48, 64, 9702},
        {96000, 1, 96, 120, 21120},
        {192000, 1, 192, 240, 42240},
    };
    for (auto& row : table) {
        CkWaveIo* w = new CkWaveIo();
        ASSERT_TRUE(w->Init(nullptr, nullptr, nullptr, nullptr, row.highSpeed, row.rate));
        EXPECT_EQ(w->wo.nominalPacketBytes, row.nominal) << row.rate;
        EXPECT_EQ(w->wo.maxPacketBytes, row.maxOut) << row.rate;
        EXPECT_EQ(w->ringFrames, row.ringFrames) << row.rate;
        EXPECT_EQ(w->wo.framesPerTransfer, row.highSpeed ? 8u : 1u);
        w->Close();
        delete w;
    }
}

TEST(KextEngine, ControlsClampVolumeToggleMuteAndSendVendorRequests) {
    KxRig rig;
    ASSERT_TRUE(rig.plug());
    auto* e = rig.engine();
    EXPECT_EQ(iokitSimSetControl(e, 1, 0x20000), kIOReturnSuccess);
    EXPECT_EQ(e->Gain(), 0xffff);
    EXPECT_EQ(iokitSimSetControl(e, 1, -5), kIOReturnSuccess);
    EXPECT_EQ(e->Gain(), 0);
    EXPECT_EQ(iokitSimSetControl(e, 2, 1), kIOReturnSuccess);
    EXPECT_TRUE(e->Muted());
    // Id 4 takes the vendor request path and selects switch 1, hence the values 0x0001 and 0x8001
    // below.
    IOAudioToggleControl* c = IOAudioToggleControl::createMuteControl(false, 0, "x", 4, 0);
    EXPECT_EQ(velmoraco_KXUSB0111Dev_AudioEngine::CcHandler(e, c, 0, 1), kIOReturnSuccess);
    EXPECT_EQ(velmoraco_KXUSB0111Dev_AudioEngine::CcHandler(e, c, 1, 0), kIOReturnSuccess);
    ASSERT_EQ(rig.unit.vendorRequests.size(), 2u);
    EXPECT_EQ(rig.unit.vendorRequests[0].request, 2);
    EXPECT_EQ(rig.unit.vendorRequests[0].value, 0x0001);
    EXPECT_EQ(rig.unit.vendorRequests[1].value, 0x8001);
    // 9 lies outside the ids CcHandler() knows.
    c->id_ = 9;
    EXPECT_EQ(velmoraco_KXUSB0111Dev_AudioEngine::CcHandler(e, c, 0, 1), kIOReturnBadArgument);
    EXPECT_EQ(velmoraco_KXUSB0111Dev_AudioEngine::CcHandler(nullptr, c, 0, 1),
              kIOReturnBadArgument);
    c->release();
}

TEST(KextEngine, ATickThatFindsTheWaveLockBusyDoesNoWaveWork) {
    KxRig rig;
    ASSERT_TRUE(rig.plug());
    auto* e = rig.engine();
    ASSERT_EQ(iokitSimStartEngine(e), kIOReturnSuccess);
    iokitSimRun(100000000);
    CkDevIo* io = rig.device()->UserOpenDevIo();
    io->recoveryMs = 140;
    // Holding the lock makes the ticks skip wave work: the sample position stands still while
    // recoveryMs still runs down to 0.
    IOLockLock(io->wave.waveLock);
    const UInt32 at = e->getCurrentSampleFrame();
    iokitSimRun(60000000);
    EXPECT_EQ(e->getCurrentSampleFrame(), at);
    EXPECT_EQ(io->recoveryMs, 0u);
    // Unlocked before the engine stops, because performAudioEngineStop() takes the same lock.
    IOLockUnlock(io->wave.waveLock);
    rig.device()->UserCloseDevIo(io);
    iokitSimStopEngine(e);
}

TEST(KextEngine, StartWithoutADeviceFails) {
    auto* e = new velmoraco_KXUSB0111Dev_AudioEngine;
    ASSERT_TRUE(e->init(nullptr));
    EXPECT_EQ(e->performAudioEngineStart(), kIOReturnError);
    EXPECT_EQ(e->getCurrentSampleFrame(), 0u);
    float mix[2] = {1, 1};
    SInt32 out[2] = {5, 5};
    EXPECT_EQ(e->clipOutputSamples(mix, out, 0, 1, nullptr, nullptr), kIOReturnSuccess);
    // The buffer keeps its 5, and the null format is never looked at, because the missing wave I/O
    // ends the call first.
    EXPECT_EQ(out[0], 5);
    e->release();
}
