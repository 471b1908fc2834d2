/*
 * Checks the GDI+ startup and shutdown contract: what status a call returns and whether the
 * library counts as started afterwards. The tests hand tokens from GdiplusStartup back to
 * GdiplusShutdown and ask win32SimGdiplusStarted() in between. That query takes no token, so its
 * answer is shared by the tests. Each one therefore has to end with its successful startups shut
 * down again, or the next test's "not started" check would fail.
 */
#include <gdiplus.h>
#include <win32_sim.h>

#include <gtest/gtest.h>

namespace {

using namespace Gdiplus;

// Callers may compare or store the raw numbers, so the values are pinned at compile time.
static_assert(Ok == 0 && GenericError == 1 && InvalidParameter == 2 && Win32Error == 7 &&
              UnsupportedGdiplusVersion == 17 && PropertyNotSupported == 20);

TEST(Gdiplus, StartupAndShutdownAreCounted) {
    GdiplusStartupInput input;
    EXPECT_EQ(input.GdiplusVersion, 1u);
    EXPECT_EQ(input.DebugEventCallback, nullptr);
    EXPECT_FALSE(input.SuppressBackgroundThread);

    ULONG_PTR first = 0, second = 0;
    EXPECT_EQ(GdiplusStartup(&first, &input, nullptr), Ok);
    EXPECT_EQ(GdiplusStartup(&second, &input, nullptr), Ok);
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);
    EXPECT_TRUE(win32SimGdiplusStarted());
    GdiplusShutdown(first);
    EXPECT_TRUE(win32SimGdiplusStarted());
    // The second startup is still open, so a repeated shutdown must not use up its count.
    GdiplusShutdown(first);  // twice, or an unknown token: nothing happens
    GdiplusShutdown(12345);
    EXPECT_TRUE(win32SimGdiplusStarted());
    GdiplusShutdown(second);
    EXPECT_FALSE(win32SimGdiplusStarted());
}

TEST(Gdiplus, BadStartupIsRefused) {
    ULONG_PTR token = 0;
    GdiplusStartupInput input;
    GdiplusStartupInput version2;
    version2.GdiplusVersion = 2;
    // Asks for no background thread; the call below passes no output struct to receive the hooks.
    GdiplusStartupInput noThread(nullptr, TRUE);
    EXPECT_EQ(GdiplusStartup(nullptr, &input, nullptr), InvalidParameter);
    EXPECT_EQ(GdiplusStartup(&token, nullptr, nullptr), InvalidParameter);
    EXPECT_EQ(GdiplusStartup(&token, &version2, nullptr), InvalidParameter);
    EXPECT_EQ(GdiplusStartup(&token, &noThread, nullptr), InvalidParameter);  // needs the hooks
    EXPECT_FALSE(win32SimGdiplusStarted());
}

TEST(Gdiplus, WithoutBackgroundThreadTheCallerGetsHooks) {
    ULONG_PTR token = 0, hookToken = 0;
    GdiplusStartupInput input(nullptr, TRUE);
    GdiplusStartupOutput output{};
    ASSERT_EQ(GdiplusStartup(&token, &input, &output), Ok);
    ASSERT_NE(output.NotificationHook, nullptr);
    ASSERT_NE(output.NotificationUnhook, nullptr);
    EXPECT_EQ(output.NotificationHook(&hookToken), Ok);
    output.NotificationUnhook(hookToken);
    GdiplusShutdown(token);
    EXPECT_FALSE(win32SimGdiplusStarted());
}

}  // namespace
