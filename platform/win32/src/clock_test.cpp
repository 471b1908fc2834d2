#include <windows.h>
#include <win32_sim.h>

#include <gtest/gtest.h>

namespace {

class VirtualClock : public testing::Test {
protected:
    void TearDown() override { win32SimUseVirtualClock(false); }
};

TEST_F(VirtualClock, MovesOnlyWhenAdvancedOrSlept) {
    win32SimUseVirtualClock(true, 1000);
    EXPECT_TRUE(win32SimClockIsVirtual());
    EXPECT_EQ(GetTickCount(), 1000u);
    EXPECT_EQ(GetTickCount(), 1000u);
    Sleep(25);
    EXPECT_EQ(GetTickCount64(), 1025u);
    win32SimAdvanceMs(5);
    win32SimAdvanceUs(1500);
    // 1025 ms plus 5 ms plus 1500 us; the tick count below drops the half millisecond.
    EXPECT_EQ(win32SimNowUs(), 1031500u);
    EXPECT_EQ(GetTickCount(), 1031u);
    for (int i = 0; i < 100; ++i) Sleep(1);  // a polling loop moves 1 ms per pass
    EXPECT_EQ(GetTickCount(), 1131u);
    Sleep(0);
    win32SimSleepUs(125);
    EXPECT_EQ(win32SimNowUs(), 1131625u);
}

TEST_F(VirtualClock, TickCountWrapsAfter49Days) {
    // Five milliseconds before the 32-bit count wraps, so a sleep of 10 ends at 5.
    const uint64_t start = (uint64_t{1} << 32) - 5;
    win32SimUseVirtualClock(true, start);
    const DWORD before = GetTickCount();
    EXPECT_EQ(before, 0xFFFFFFFBu);
    Sleep(10);
    EXPECT_EQ(GetTickCount(), 5u);
    EXPECT_EQ(GetTickCount64(), start + 10);
    EXPECT_EQ(static_cast<DWORD>(GetTickCount() - before), 10u);  // differences survive the wrap
}

TEST_F(VirtualClock, RealModeFollowsTheHostClock) {
    win32SimUseVirtualClock(true, 0);
    win32SimUseVirtualClock(false);
    EXPECT_FALSE(win32SimClockIsVirtual());
    const ULONGLONG start = GetTickCount64();
    win32SimAdvanceMs(3600 * 1000);  // ignored in real mode
    Sleep(5);
    const ULONGLONG end = GetTickCount64();
    EXPECT_GE(end - start, 5u);
    // An hour's advance that took effect would break this bound.
    EXPECT_LT(end - start, 3600u * 1000u);
}

}  // namespace
