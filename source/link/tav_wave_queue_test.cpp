#include "tav_wave.h"

#include "mem.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> liveBlocks;
void noteBlock(const char* line) { liveBlocks.push_back(line); }
// Lines of the allocator's report: one per block still allocated.
std::vector<std::string> live() {
    liveBlocks.clear();
    memSetOutputHook(noteBlock);
    memReport();
    memSetOutputHook(nullptr);
    return liveBlocks;
}

struct Front {
    std::vector<uint8_t> bytes;
    int tag;
};

bool front(CtavWDeviceMgr& m, Front* out) {
    void* data;
    int count, tag;
    if (!tavWaveQueueFront(&m, &data, &count, &tag)) return false;
    out->bytes.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + count);
    out->tag = tag;
    return true;
}

// Blocks come out oldest first as private copies, and every one is freed again.
TEST(WaveQueue, KeepsOrderCopiesAndFreesEveryBlock) {
    memLockCreate();
    const size_t before = live().size();
    {
        CtavWDeviceMgr m;
        EXPECT_EQ(tavWaveQueuePeek(&m), nullptr);
        EXPECT_EQ(tavWaveQueuePop(&m), 0);
        uint8_t a[] = {1, 2, 3, 4}, b[] = {9, 8};
        ASSERT_EQ(tavWaveQueuePush(&m, a, 4, kWaveTagFrames), 1);
        ASSERT_EQ(tavWaveQueuePush(&m, b, 2, kWaveTagLater), 1);
        a[0] = 77;  // the queue holds its own copy
        Front f;
        ASSERT_TRUE(front(m, &f));
        EXPECT_EQ(f.bytes, (std::vector<uint8_t>{1, 2, 3, 4}));
        EXPECT_EQ(f.tag, kWaveTagFrames);
        EXPECT_EQ(tavWaveQueuePop(&m), 1);
        ASSERT_TRUE(front(m, &f));
        EXPECT_EQ(f.bytes, (std::vector<uint8_t>{9, 8}));
        EXPECT_EQ(tavWaveQueuePop(&m), 1);
        EXPECT_EQ(m.front, nullptr);
        EXPECT_EQ(m.back, nullptr);
        // A block after the queue ran empty is front and back again.
        ASSERT_EQ(tavWaveQueuePush(&m, b, 2, kWaveTagFirst), 1);
        EXPECT_EQ(m.front, m.back);
        tavWaveQueuePush(&m, a, 4, kWaveTagFrames);
        tavWaveQueueClear(&m);
        EXPECT_EQ(tavWaveQueuePeek(&m), nullptr);
        tavWaveQueuePush(&m, a, 4, kWaveTagFrames);  // left for the destructor
    }
    EXPECT_EQ(live().size(), before);
}

// Capture threads push while the main thread takes: nothing is lost or doubled.
TEST(WaveQueue, ThreadsPushWhileTheConsumerPops) {
    memLockCreate();
    CtavWDeviceMgr m;
    const int kBlocks = 2000;
    std::thread producer([&] {
        for (int i = 0; i < kBlocks; ++i) tavWaveQueuePush(&m, &i, sizeof i, kWaveTagFrames);
    });
    int expected = 0;
    while (expected < kBlocks) {
        void* data;
        int count, tag;
        if (!tavWaveQueueFront(&m, &data, &count, &tag)) continue;
        int v;
        memcpy(&v, data, sizeof v);
        ASSERT_EQ(v, expected);
        tavWaveQueuePop(&m);
        ++expected;
    }
    producer.join();
    EXPECT_EQ(tavWaveQueuePeek(&m), nullptr);
}

}  // namespace
