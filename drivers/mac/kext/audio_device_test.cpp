/*
 * Plugs a simulated USB unit into the device class and checks what comes up and what remains after
 * it goes. Each test builds its own KxRig, sets the unit's speed, layout or location before
 * plug(), and then reads the device through UserOpenDevIo(), its properties or its open state. The
 * two teardown tests compare the count of live simulator objects before and after the rig's whole
 * life.
 */
#include "audio_device.h"

#include <gtest/gtest.h>

#include "kext_test_rig.h"

TEST(KextDevice, MatchesHighSpeedUnitAndStartsEngineMidiAndTimer) {
    KxRig rig;
    ASSERT_TRUE(rig.plug());
    auto* d = rig.device();
    EXPECT_EQ(d->Ready(), 1);
    ASSERT_NE(rig.engine(), nullptr);
    CkDevIo* io = d->UserOpenDevIo();
    EXPECT_EQ(io->locationID, 0x14200000u);
    EXPECT_TRUE(io->outInfo.valid);
    EXPECT_TRUE(io->inInfo.valid);
    EXPECT_EQ(io->inInfo.sampleRate, 48000u);
    EXPECT_TRUE(io->midi.running);
    // The MIDI interface number follows the audio layout: 2 here with both directions present, 1
    // on the output-only unit below.
    EXPECT_EQ(io->midiPorts.side[0].number, 2u);
    EXPECT_TRUE(io->timer.running);
    d->UserCloseDevIo(io);
    auto* name = OSDynamicCast(OSString, d->getProperty("IOAudioDeviceName"));
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name->getCStringNoCopy(), "KZ-03 48kHz");
    // Two reads stay pending on the bulk-in pipe; the timer keeps running.
    iokitSimRun(100000000);
    EXPECT_TRUE(io->timer.running);
}

TEST(KextDevice, FullSpeedUnitIsNotMatched) {
    KxRig rig(simusb::Speed::Full);
    EXPECT_FALSE(rig.plug());
}

TEST(KextDevice, MissingLocationReadsZero) {
    KxRig rig;
    rig.info.hasLocationId = false;
    ASSERT_TRUE(rig.plug());
    CkDevIo* io = rig.device()->UserOpenDevIo();
    EXPECT_EQ(io->locationID, 0u);
    rig.device()->UserCloseDevIo(io);
    rig.device()->UserCloseDevIo(nullptr);
}

TEST(KextDevice, OutputOnlyUnitIsNamedPlayAndMidiMovesToInterfaceOne) {
    KxRig rig;
    rig.layout.input = false;
    // SetNames() tells the directions apart only at 96 and 192 kHz, so PLAY would not show at
    // 48000, where the name is plain KZ-03 48kHz.
    rig.layout.rate = 96000;
    ASSERT_TRUE(rig.plug());
    auto* name = OSDynamicCast(OSString, rig.device()->getProperty("IOAudioDeviceName"));
    EXPECT_STREQ(name->getCStringNoCopy(), "KZ-03 96kHz PLAY");
    CkDevIo* io = rig.device()->UserOpenDevIo();
    EXPECT_EQ(io->midiPorts.side[0].number, 1u);
    EXPECT_TRUE(io->midi.running);
    rig.device()->UserCloseDevIo(io);
}

TEST(KextDevice, TenClientsOpenTheEleventhFailsAndOneOpenReachesTheSuperclass) {
    KxRig rig;
    ASSERT_TRUE(rig.plug());
    auto* d = rig.device();
    std::vector<IOService*> clients;
    // Eleven callers, one more than the kKxMaxClients slots.
    for (int i = 0; i < 11; ++i) {
        auto* s = new IOService;
        s->init();
        clients.push_back(s);
    }
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(d->open(clients[i])) << i;
    // A repeated open by the same caller takes no second slot.
    EXPECT_TRUE(d->open(clients[3]));
    EXPECT_FALSE(d->open(clients[10]));
    // The superclass sees the device itself as its one client, however many callers hold slots.
    EXPECT_EQ(d->openClient_, d);
    d->close(clients[4]);
    EXPECT_TRUE(d->open(clients[10]));
    // clients[4] is closed for the second time here, which must be harmless.
    for (IOService* s : clients) d->close(s);
    EXPECT_FALSE(d->isOpen());
    EXPECT_EQ(d->openClient_, nullptr);
    // Closing an unknown caller does nothing.
    d->close(clients[0]);
    for (IOService* s : clients) s->release();
}

TEST(KextDevice, UnplugFreesEverything) {
    // Counted before the rig exists and again after its scope ends, so the rig's own objects
    // cancel out.
    const int before = iokitSimLiveObjects();
    {
        KxRig rig;
        ASSERT_TRUE(rig.plug());
        iokitSimRun(50000000);
        rig.unplug();
        iokitSimRun(10000000);
    }
    EXPECT_EQ(iokitSimLiveObjects(), before);
    EXPECT_EQ(iokitSimUnbalancedDescriptors(), 0);
}

TEST(KextDevice, AnEngineThatCannotStartLeavesNoTimerMidiOrOpenInterface) {
    const int before = iokitSimLiveObjects();
    {
        KxRig rig;
        rig.layout.rate = 0;  // a format the engine cannot stream
        EXPECT_FALSE(rig.plug());
        auto* nub = OSDynamicCast(IOUSBDevice, rig.nub);
        ASSERT_NE(nub, nullptr);
        EXPECT_FALSE(nub->isOpen());
        for (IOUSBInterface* i : nub->interfaces_) EXPECT_FALSE(i->isOpen()) << int(i->number_);
        // A timer or MIDI pipe left running would add bytes to midiFromHost during the run below.
        const size_t sent = rig.unit.midiFromHost.size();
        iokitSimRun(100000000);
        EXPECT_EQ(rig.unit.midiFromHost.size(), sent);
    }
    EXPECT_EQ(iokitSimLiveObjects(), before);
}
