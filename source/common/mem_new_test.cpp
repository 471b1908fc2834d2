#include "mem.h"

#include <gtest/gtest.h>

#include <string.h>

namespace {

char lastLine[256];
void captureLine(const char* line) { strncpy(lastLine, line, sizeof lastLine - 1); }

TEST(MemNewTest, NewAndDeleteGoThroughTheTrackedAllocator) {
    memLockCreate();
    int* p = new int[3];
    TrackedBlock* header = (TrackedBlock*)((uintptr_t)p - sizeof(TrackedBlock));
    EXPECT_EQ(memcmp(&header->magic, "MEMO", 4), 0);
    EXPECT_EQ(header->tag, nullptr);
    EXPECT_EQ(header->size, 12u);
    delete[] p;

    memSetOutputHook(captureLine);
    ::operator delete(nullptr);
    memSetOutputHook(nullptr);
    EXPECT_STREQ(lastLine, "Memory block free: attempt to free NULL pointer\n");
}

}  // namespace
