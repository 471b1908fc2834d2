/*
 * Checks the descriptor parser against configurations built by the simulated unit, both intact and
 * damaged, and the lock helpers for a balanced release. The descriptor cases go through parse,
 * which hands the bytes over with their exact length and returns whatever the parser left in the
 * info block.
 */
#include "ck_usb.h"

#include <gtest/gtest.h>

#include <usb_descriptors.h>

namespace {
IFInfo parse(std::vector<uint8_t> d, UInt8 number, UInt8 alt, bool* found) {
    CkUsbConfDesc conf = {d.data(), static_cast<UInt32>(d.size())};
    IFInfo info;
    // The fill pattern makes untouched fields visible: a valid of 0 after a failed parse must have
    // been written by GetIFInfo, since it would otherwise read 0xEE.
    memset(&info, 0xEE, sizeof(info));
    *found = CkDscLeastInfo::GetIFInfo(conf, number, alt, &info);
    return info;
}
}  // namespace

TEST(KextDescriptors, StreamingInterfacesOfTheUnit) {
    simusb::DescriptorLayout l;
    l.rate = 96000;
    bool found;
    IFInfo out = parse(simusb::buildConfiguration(l, simusb::Speed::High), 0, 1, &found);
    EXPECT_TRUE(found);
    EXPECT_EQ(out.valid, 1);
    EXPECT_EQ(out.sampleRate, 96000u);
    EXPECT_EQ(out.bNrChannels, 2);
    EXPECT_EQ(out.bBitResolution, 24);
    EXPECT_EQ(out.isIn, 0);
    EXPECT_EQ(out.isIsoc, 1);
    IFInfo in = parse(simusb::buildConfiguration(l, simusb::Speed::High), 1, 1, &found);
    EXPECT_TRUE(found);
    EXPECT_EQ(in.isIn, 1);
    // 104 bytes are 13 sample frames of 8 bytes, one more than the 96000 / 8000 = 12 that a
    // high-speed microframe carries on average.
    EXPECT_EQ(in.wMaxPacketSize, 104);
    parse(simusb::buildConfiguration(l, simusb::Speed::High), 2, 1, &found);
    EXPECT_FALSE(found);
}

TEST(KextDescriptors, DamagedOrUnusualDescriptorsYieldNoInfo) {
    struct {
        const char* what;
        simusb::DescriptorLayout layout;
    } table[4];
    table[0].what = "format descriptor of another length";
    table[0].layout.formatLength = 14;
    table[1].what = "no endpoint before the next interface";
    table[1].layout.endpointlessOutput = true;
    table[2].what = "a descriptor of length 0 stops the walk";
    table[2].layout.zeroLengthDescriptor = true;
    table[3].what = "format descriptor too short";
    table[3].layout.formatLength = 2;
    for (auto& row : table) {
        // Starts as true so that a row passes only when the parser reports the failure itself.
        bool found = true;
        IFInfo info =
            parse(simusb::buildConfiguration(row.layout, simusb::Speed::High), 0, 1, &found);
        EXPECT_FALSE(found) << row.what;
        EXPECT_EQ(info.valid, 0) << row.what;
    }
    // A copy cut short inside a descriptor is never read past its end.
    auto d = simusb::buildConfiguration({}, simusb::Speed::High);
    for (size_t n = 0; n < d.size(); ++n) {
        // The copy holds exactly n bytes, so a memory checker can notice a read beyond them. The
        // result is not checked, because some cuts may still contain the whole interface.
        std::vector<uint8_t> cut(d.begin(), d.begin() + static_cast<long>(n));
        bool found;
        parse(cut, 1, 1, &found);
    }
}

TEST(KextLocks, UnlockTwiceReleasesOnce) {
    CkLock lock;
    ASSERT_TRUE(lock.Alloc());
    {
        CkLockMan held(lock.lock);
        held.UnLock();
        held.UnLock();
        // Taking the lock succeeds only if the first UnLock released it. It is given back here
        // because the destructor of held sees its flag at 0 and leaves the lock alone.
        EXPECT_TRUE(IOLockTryLock(lock.lock));
        IOLockUnlock(lock.lock);
    }
    lock.Free();
    CkWaitSyncA wait;
    EXPECT_FALSE(wait.Wait());
}
