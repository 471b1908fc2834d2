#include "mem.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> lines;
void captureLine(const char* line) { lines.push_back(line); }

TrackedBlock* headerOf(void* p) { return (TrackedBlock*)((char*)p - sizeof(TrackedBlock)); }

// Every test starts and ends with an empty block list: the report is the check.
class MemTest : public ::testing::Test {
protected:
    void SetUp() override {
        memLockCreate();
        lines.clear();
        memSetOutputHook(captureLine);
        memReport();
        ASSERT_TRUE(lines.empty()) << lines[0];
    }
    void TearDown() override {
        lines.clear();
        memReport();
        EXPECT_TRUE(lines.empty()) << lines[0];
        memSetOutputHook(nullptr);
    }
    // A block withdrawn from the list never reaches the C heap; give it back
    // here so that leak checkers stay quiet.
    static void releaseWithdrawn(void* p) { free(headerOf(p)); }
};

TEST_F(MemTest, SizesAreRaisedAndTheTrailerSitsRightBehindTheData) {
    void* empty = memAlloc(0, "zero");
    void* five = memCalloc(5, "five");
    ASSERT_NE(empty, nullptr);
    ASSERT_NE(five, nullptr);
    EXPECT_NE(empty, five);
    EXPECT_EQ(headerOf(empty)->size, 0u);
    EXPECT_EQ(memcmp(empty, "OCK!", 4), 0);
    EXPECT_EQ(headerOf(five)->size, 8u);
    EXPECT_EQ(memcmp((char*)five + 8, "OCK!", 4), 0);
    EXPECT_EQ(memcmp(five, "\0\0\0\0\0\0\0\0", 8), 0);
    EXPECT_EQ((uintptr_t)five % 16, 0u);
    EXPECT_EQ(memcmp(&headerOf(five)->magic, "MEMO", 4), 0);
    EXPECT_EQ(memcmp(&headerOf(five)->magic2, "RYBL", 4), 0);
    EXPECT_STREQ(headerOf(five)->tag, "five");
    EXPECT_EQ(memFree(empty), 0);
    EXPECT_EQ(memFree(five), 0);
    EXPECT_TRUE(lines.empty());
}

TEST_F(MemTest, ReportListsLiveBlocksOldestFirst) {
    void* a = memAlloc(10, "EvQue");
    void* b = memAlloc(3, nullptr);
    void* c = memAlloc(1, "sWin");
    memFree(c);
    memReport();
    char expectA[128], expectB[128];
    snprintf(expectA, sizeof expectA, "EvQue Size: 12, %p\n", a);
    snprintf(expectB, sizeof expectB, "(null) Size: 4, %p\n", b);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], expectA);
    EXPECT_EQ(lines[1], expectB);
    // The older block names the newer one in its neighbour tag.
    EXPECT_EQ(headerOf(a)->neighbourTag, nullptr);
    EXPECT_EQ(headerOf(a)->next, headerOf(b));
    memFree(a);
    memFree(b);
}

TEST_F(MemTest, RefusedPointers) {
    void* p = memAlloc(16, "twice");
    ASSERT_EQ(memFree(p), 0);
    alignas(16) char foreign[128] = {};

    struct Case {
        void* pointer;
        const char* line;
    } cases[] = {
        {nullptr, "Memory block free: attempt to free NULL pointer\n"},
        {foreign + 34, "Memory block free: attempt to free illegal pointer\n"},
        {p, "Memory block twice: double free\n"},
        {foreign + 64, "Memory block free: pointer not in memlist\n"},
    };
    for (const Case& c : cases) {
        lines.clear();
        EXPECT_EQ(memFree(c.pointer), -1);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], c.line);
    }
}

TEST_F(MemTest, DamagedTrailerWithdrawsTheBlock) {
    void* a = memAlloc(8, "first");
    void* b = memAlloc(8, "second");
    memcpy((char*)b + 8, "XXXX", 4);
    EXPECT_EQ(memFree(b), 2);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Memory block second: end corrupt\n");

    // The oldest block has no older neighbour to name it.
    lines.clear();
    memcpy((char*)a + 8, "XXXX", 4);
    EXPECT_EQ(memFree(a), 2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Memory block first: end corrupt\n");
    EXPECT_EQ(lines[1], "Memory block No name found: is also corrupt\n");
    releaseWithdrawn(a);
    releaseWithdrawn(b);
}

TEST_F(MemTest, DamagedHeaders) {
    void* blocks[5];
    const char* tags[5] = {"b0", "b1", "b2", "b3", "b4"};
    for (int i = 0; i < 5; ++i) blocks[i] = memAlloc(4, tags[i]);

    // One damaged header: named by its older neighbour and cut out.
    memcpy(&headerOf(blocks[2])->magic2, "oops", 4);
    EXPECT_EQ(memFree(blocks[2]), -1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Memory block b2: error in header\n");
    EXPECT_EQ(headerOf(blocks[1])->next, headerOf(blocks[3]));
    EXPECT_STREQ(headerOf(blocks[1])->neighbourTag, "b3");
    releaseWithdrawn(blocks[2]);

    // Two damaged headers: nothing is cut.
    lines.clear();
    memcpy(&headerOf(blocks[1])->magic, "oops", 4);
    memcpy(&headerOf(blocks[3])->magic, "oops", 4);
    EXPECT_EQ(memFree(blocks[1]), -1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Memory block MORE THAN 1 MEMORYBLOCK CORRUPT: error in header\n");

    // A size word that no longer matches counts as a damaged header, so the
    // trailer is never looked for at a wrong place.
    lines.clear();
    memcpy(&headerOf(blocks[1])->magic, "MEMO", 4);
    memcpy(&headerOf(blocks[3])->magic, "MEMO", 4);
    headerOf(blocks[4])->size = 0x10000000;
    EXPECT_EQ(memFree(blocks[4]), -1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Memory block b4: error in header\n");
    releaseWithdrawn(blocks[4]);

    for (int i : {0, 1, 3}) EXPECT_EQ(memFree(blocks[i]), 0);
}

TEST_F(MemTest, ThreadsAllocateAtOnce) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t] {
            void* held[64] = {};
            for (int i = 0; i < 20000; ++i) {
                int slot = (i * 7 + t) % 64;
                if (held[slot]) memFree(held[slot]);
                held[slot] = (i % 3) ? memAlloc(i % 200, "RecvPk") : memCalloc(i % 50, "wave");
            }
            for (void* p : held)
                if (p) memFree(p);
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_TRUE(lines.empty());
}

}  // namespace
