/*
 * Exercises the simulated Core Foundation objects, run loops, dispatch queue and Mach semaphores
 * through their public C functions, with the cfsim hooks used to control time and count objects.
 * The object tests check ownership by comparing the live count before and after, and check that
 * lossy conversions are reported. The timing tests switch to the virtual clock first, so that they
 * can advance it by exact amounts and compare results with computed dates. The run loop test needs
 * its loop to be running on a second thread before the clock moves.
 */
#include <CoreFoundation/CoreFoundation.h>
#include <dispatch/dispatch.h>
#include <gtest/gtest.h>
#include <mach/mach.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "cf_sim.h"

TEST(CoreFoundation, ObjectsAreCountedAndReleasedOnce) {
    const size_t before = cfsim::liveObjects();
    cfsim::resetBadReleases();
    int32_t v = -5;
    CFNumberRef n = CFNumberCreate(nullptr, kCFNumberSInt32Type, &v);
    CFMutableDictionaryRef d = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                         &kCFTypeDictionaryValueCallBacks);
    CFDictionarySetValue(d, CFSTR("k"), n);
    CFRelease(n);
    // The number survives its creator's release because the dictionary retains it, so the number
    // and the dictionary are the two extra objects. The constant key adds nothing to the count.
    EXPECT_EQ(cfsim::liveObjects(), before + 2);
    CFNumberRef got = static_cast<CFNumberRef>(CFDictionaryGetValue(d, CFSTR("k")));
    int32_t out = 0;
    EXPECT_TRUE(CFNumberGetValue(got, kCFNumberSInt32Type, &out));
    EXPECT_EQ(out, -5);
    CFRelease(d);
    EXPECT_EQ(cfsim::liveObjects(), before);
    EXPECT_EQ(cfsim::badReleases(), 0u);
    CFRelease(d);  // one too many: counted, not a crash
    EXPECT_EQ(cfsim::badReleases(), 1u);
    cfsim::resetBadReleases();
}

TEST(CoreFoundation, NumberConversionsReportLoss) {
    const int64_t big = 0xFA130000ll;
    CFNumberRef n = CFNumberCreate(nullptr, kCFNumberSInt64Type, &big);
    int32_t small = 0;
    // 0xFA130000 is 4195549184, above the int32_t maximum of 2147483647, so the conversion must
    // report loss.
    EXPECT_FALSE(CFNumberGetValue(n, kCFNumberSInt32Type, &small));
    int64_t back = 0;
    EXPECT_TRUE(CFNumberGetValue(n, kCFNumberSInt64Type, &back));
    EXPECT_EQ(back, big);
    CFRelease(n);
    const double f = 44100.5;
    n = CFNumberCreate(nullptr, kCFNumberFloat64Type, &f);
    EXPECT_FALSE(CFNumberGetValue(n, kCFNumberSInt32Type, &small));
    // The truncated value is written even though the call returns false.
    EXPECT_EQ(small, 44100);
    CFRelease(n);
}

TEST(CoreFoundation, StringsFormatAndCompare) {
    CFStringRef s =
        CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%s:%08x"), "dev", 0xfa130000u);
    char buf[32];
    ASSERT_TRUE(CFStringGetCString(s, buf, sizeof buf, kCFStringEncodingUTF8));
    EXPECT_STREQ(buf, "dev:fa130000");
    // The text has 12 characters and needs 13 bytes with its terminator, so a size of 5 is
    // refused.
    EXPECT_FALSE(CFStringGetCString(s, buf, 5, kCFStringEncodingUTF8));
    CFStringRef t = CFStringCreateWithCString(nullptr, "dev:fa130000", kCFStringEncodingUTF8);
    EXPECT_TRUE(CFEqual(s, t));
    CFRelease(s);
    CFRelease(t);
}

namespace {
struct TimerCount {
    std::atomic<int> fired{0};
};
void onTimer(CFRunLoopTimerRef, void* info) { static_cast<TimerCount*>(info)->fired++; }
}  // namespace

TEST(CoreFoundation, TimersFollowTheVirtualClockAndQueuesDrain) {
    cfsim::useVirtualClock(true);
    TimerCount count;
    std::atomic<CFRunLoopRef> loop{nullptr};
    CFRunLoopTimerContext ctx = {0, &count, nullptr, nullptr, nullptr};
    CFRunLoopTimerRef timer =
        CFRunLoopTimerCreate(nullptr, CFAbsoluteTimeGetCurrent() + 0.02, 0.02, 0, 0, onTimer, &ctx);
    std::thread t([&] {
        CFRunLoopRef rl = CFRunLoopGetCurrent();
        CFRunLoopAddTimer(rl, timer, kCFRunLoopCommonModes);
        // Published after the timer is added, so the main thread can't advance the clock before
        // the loop owns it.
        loop = rl;
        CFRunLoopRun();
    });
    while (!loop) std::this_thread::yield();
    // The loop is published just before CFRunLoopRun, and a clock advance kicks only running
    // loops; the real sleep gives the thread time to get there.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // inside CFRunLoopRun
    cfsim::advanceMs(110);                                       // due at 20, 40, 60, 80 and 100 ms
    // Five firings require the loop to run at each due time on the way. A single jump to 110 would
    // give one firing and a next date of 120.
    EXPECT_EQ(count.fired.load(), 5);
    CFRunLoopTimerInvalidate(timer);
    CFRelease(timer);
    CFRunLoopStop(loop);
    t.join();

    std::atomic<int> ran{0};
    dispatch_async_f(dispatch_get_global_queue(0, 0), &ran,
                     [](void* p) { static_cast<std::atomic<int>*>(p)->fetch_add(1); });
    cfsim::drain();
    EXPECT_EQ(ran.load(), 1);
}

TEST(CoreFoundation, TimedSemaphoreWaitsAdvanceVirtualTime) {
    cfsim::useVirtualClock(true);
    semaphore_t s;
    ASSERT_EQ(semaphore_create(mach_task_self(), &s, SYNC_POLICY_FIFO, 0), KERN_SUCCESS);
    const uint64_t t0 = mach_absolute_time();
    // 50000000 ns is 50 ms; with no signal pending the wait must time out and move the clock by at
    // least that much.
    EXPECT_EQ(semaphore_timedwait(s, mach_timespec_t{0, 50000000}), KERN_OPERATION_TIMED_OUT);
    EXPECT_GE(mach_absolute_time() - t0, 50000000u);
    semaphore_signal(s);
    // The signal sent before the wait is kept by the semaphore, so this wait succeeds at once.
    EXPECT_EQ(semaphore_timedwait(s, mach_timespec_t{1, 0}), KERN_SUCCESS);
    EXPECT_EQ(semaphore_destroy(mach_task_self(), s), KERN_SUCCESS);
    EXPECT_EQ(semaphore_signal(s), KERN_INVALID_ARGUMENT);
    const uint64_t t1 = mach_absolute_time();
    mach_wait_until(t1 + 100000000);
    // Exact equality can be expected because virtual time stops at the requested deadline; a real
    // clock would run past it.
    EXPECT_EQ(mach_absolute_time(), t1 + 100000000);
}
