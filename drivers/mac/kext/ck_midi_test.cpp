/*
 * Drives OnReceive by hand, without a pipe, to check how two started clients share one received
 * buffer and how a failed read is handled.
 */
#include "ck_midi.h"

#include <gtest/gtest.h>

TEST(KextMidi, AFullClientKeepsWhatFitsAndLosesTheRest) {
    CkMiDev dev;
    ASSERT_TRUE(dev.devLock.Alloc());
    dev.open = 1;
    dev.shut = 0;
    dev.stopRequested = 0;
    dev.inFlight = 1;
    CkMiUserItem full, empty;
    ASSERT_TRUE(full.Alloc() && empty.Alloc());
    ASSERT_TRUE(full.UserStart(&dev));
    ASSERT_TRUE(empty.UserStart(&dev));
    // Holding 505 packets leaves room for 6 of the 10, stored at 505 to 510. Packet 5 is the last
    // one kept, hence 0x00950009 at index 510.
    full.wr = 505;
    alignas(8) uint8_t buffer[48 + 40] = {};
    auto* head = reinterpret_cast<CkIoBuf*>(buffer);
    head->length = 40;
    for (uint32_t i = 0; i < 10; ++i) {
        const uint32_t packet = 0x00900009 | (i << 16);
        memcpy(buffer + 48 + i * 4, &packet, 4);
    }
    dev.OnReceive(head, kIOReturnSuccess, 0);
    EXPECT_EQ(full.Held(), 511u);
    EXPECT_EQ(empty.Held(), 10u);
    EXPECT_EQ(full.ring[510], 0x00950009u);
    EXPECT_EQ(dev.inFlight, 0);
    // An error marks the side and stores nothing.
    dev.inFlight = 1;
    dev.OnReceive(head, kIOUSBPipeStalled, 0);
    EXPECT_EQ(dev.error, 1);
    EXPECT_EQ(empty.Held(), 10u);
    full.ForceStop();
    empty.ForceStop();
    EXPECT_EQ(dev.users, nullptr);
    full.Free();
    empty.Free();
    dev.devLock.Free();
}
