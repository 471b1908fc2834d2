/*
 * Checks the queues through their public functions and, where order or stamps matter, by reading
 * entries directly. Index 0 is the newest entry there, so expectations on entries run backwards
 * from the order of the pushes. The drain tests share one seen vector across passes, which makes
 * each expectation cumulative. The parameter test also switches appSystem and the simulated clock,
 * and puts both back before it ends.
 */
#include "queues.h"

#include "os_system.h"

#include <gtest/gtest.h>
#include <win32_sim.h>

#include <memory>
#include <vector>

namespace {

TEST(QueuesTest, CommandQueueKeepsTheFirst4096AndPopsOldestFirst) {
    auto q = std::make_unique<WemQue>();
    // One push more than fits: 4097 is dropped, so the last command popped below is 4096.
    for (int i = 1; i <= 4097; ++i) wemQuePush(q.get(), i, -i, 2 * i);
    EXPECT_EQ(q->count, 4096u);
    WemQueCmd cmd;
    ASSERT_TRUE(wemQuePop(q.get(), &cmd));
    EXPECT_EQ(cmd.id, 1);
    EXPECT_EQ(cmd.a, -1);
    EXPECT_EQ(cmd.b, 2);
    int last = 0;
    while (wemQuePop(q.get(), &cmd)) last = cmd.id;
    EXPECT_EQ(last, 4096);
    EXPECT_EQ(wemQuePeek(q.get()), 0);
}

// The context pointer carries the vector, since a plain function pointer cannot capture it.
void collect(const WemQueCmd& cmd, void* ctx) { ((std::vector<int>*)ctx)->push_back(cmd.id); }

TEST(QueuesTest, IdZeroEndsADrainPass) {
    auto q = std::make_unique<WemQue>();
    std::vector<int> seen;
    EXPECT_EQ(wemQueDrain(q.get(), collect, &seen), -1);
    wemQuePush(q.get(), 5, 0, 0);
    wemQuePush(q.get(), 0, 0, 0);
    wemQuePush(q.get(), 7, 0, 0);
    // Takes 5, then consumes the 0 and stops, which leaves only 7 for the next pass.
    EXPECT_EQ(wemQueDrain(q.get(), collect, &seen), 0);
    EXPECT_EQ(seen, std::vector<int>{5});
    EXPECT_EQ(q->count, 1u);
    EXPECT_EQ(wemQueDrain(q.get(), collect, &seen), 0);
    EXPECT_EQ(seen, (std::vector<int>{5, 7}));
}

void collectParam(const MidiQEntry& e, void* ctx) {
    ((std::vector<int>*)ctx)->push_back(e.paramId);
}

TEST(QueuesTest, ParameterQueue) {
    auto q = std::make_unique<midiQ>();
    CosSystemWin32 system;
    win32SimUseVirtualClock(true, 50000);

    // Before the system object exists a zero time stays 0.
    appSystem = nullptr;
    midiQPush(q.get(), 106, 1, 10, 9, 1, 0);
    appSystem = &system;
    midiQPush(q.get(), 106, 2, 20, 19, 0, 0);
    midiQPush(q.get(), 0, 3, 0, 0, 0, 0);
    EXPECT_EQ(midiQPush(q.get(), 40, 4, 30, 29, 1, 777), 4u);
    appSystem = nullptr;

    // The first push has been shifted three times by the later ones and now sits at index 3.
    EXPECT_EQ(q->entries[3].timeMs, 0u);
    EXPECT_EQ(q->entries[2].timeMs, 50000u);
    EXPECT_EQ(q->entries[0].timeMs, 777u);
    EXPECT_EQ(q->entries[0].category, 40);
    EXPECT_EQ(q->entries[0].send, 1);

    std::vector<int> seen;
    EXPECT_EQ(midiQDrain(q.get(), collectParam, &seen), 0);
    // Parameter 3 is missing because its category is 0: it ended the pass and was consumed.
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    EXPECT_EQ(midiQDrain(q.get(), collectParam, &seen), 0);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(midiQDrain(q.get(), collectParam, &seen), -1);

    // Setting count by hand makes the queue look full without 4096 pushes; the refused push
    // returns before touching an entry.
    q->count = kQueueCapacity;
    EXPECT_EQ(midiQPush(q.get(), 40, 1, 1, 1, 1, 1), kQueueCapacity);
    win32SimUseVirtualClock(false, 0);
}

TEST(QueuesTest, EventQueue) {
    auto q = std::make_unique<EvQue>();
    EXPECT_EQ(evQuePeek(q.get()), 0);
    evQuePush(q.get(), 0, 1, 'a');
    EXPECT_EQ(q->count, 0u);

    struct {
        uint8_t in, out;
    } chars[] = {{'a', 'a'}, {0x20, 0x20}, {0x7E, 0x7E}, {0x1F, 0}, {0x7F, 0}, {0x85, 0}};
    // The raw byte also travels as arg, which is not filtered, so the order can be checked even
    // where the character comes back as 0.
    for (auto c : chars) evQuePush(q.get(), 3, c.in, c.in);
    EXPECT_EQ(evQuePeek(q.get()), 3);
    for (auto c : chars) {
        uint16_t arg;
        uint8_t ch;
        EXPECT_EQ(evQuePop(q.get(), &arg, &ch), 3);
        EXPECT_EQ(arg, c.in);
        EXPECT_EQ(ch, c.out) << "character " << (int)c.in;
    }
    uint16_t arg;
    uint8_t ch;
    EXPECT_EQ(evQuePop(q.get(), &arg, &ch), 0);

    // Ids start at 1 because a push with id 0 would be ignored; id 4097 finds the queue full.
    for (int i = 0; i < 4097; ++i) evQuePush(q.get(), (uint16_t)(i + 1), 0, 0);
    EXPECT_EQ(q->count, 4096u);
    EXPECT_EQ(evQuePop(q.get(), &arg, &ch), 1);
}

}  // namespace
