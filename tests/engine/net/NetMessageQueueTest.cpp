// The received queue: order, its limit, taking everything at once, and a waiting thread woken by the
// append that asks for it or by Wake, never left asleep with a message queued.
#include "engine/net/NetMessageQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <thread>
#include <vector>

namespace {

// The queue only carries the pointers; these stand in for messages.
NetMessage* Fake(int n) {
    return reinterpret_cast<NetMessage*>(static_cast<uintptr_t>(0x1000 + 16 * n));
}

TEST(NetMessageQueueTest, KeepsOrderRefusesBeyondItsLimitAndGivesEverythingAtOnce) {
    NetMessageQueue queue;
    for (int i = 0; i < NetMessageQueue::kMaxMessages; ++i)
        ASSERT_TRUE(queue.Push(Fake(i)));
    EXPECT_FALSE(queue.Push(Fake(-1)));
    EXPECT_EQ(queue.Pop(), Fake(0));
    std::deque<NetMessage*> all{Fake(-2)};
    EXPECT_EQ(queue.PopAll(all), NetMessageQueue::kMaxMessages - 1);
    ASSERT_EQ(all.size(), static_cast<size_t>(NetMessageQueue::kMaxMessages));
    EXPECT_EQ(all[0], Fake(-2));
    EXPECT_EQ(all[1], Fake(1));
    EXPECT_EQ(all.back(), Fake(NetMessageQueue::kMaxMessages - 1));
    EXPECT_EQ(queue.Count(), 0);
    EXPECT_EQ(queue.Pop(), nullptr);
    // The nodes are used again after PopAll.
    ASSERT_TRUE(queue.Push(Fake(7)));
    EXPECT_EQ(queue.Pop(), Fake(7));
}

TEST(NetMessageQueueTest, AWaitEndsWithTheMessageOrItsTime) {
    using Clock = std::chrono::steady_clock;
    NetMessageQueue queue;
    Clock::time_point start = Clock::now();
    EXPECT_FALSE(queue.WaitForMessage(20));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(20));

    // A waker that asks for it, and one that pushes quietly and wakes afterwards: both end the wait long
    // before its time.
    for (bool quiet : {false, true}) {
        std::thread worker([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            queue.Push(Fake(1), !quiet);
            if (quiet)
                queue.Wake();
        });
        start = Clock::now();
        EXPECT_TRUE(queue.WaitForMessage(10000)) << quiet;
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(5)) << quiet;
        worker.join();
        EXPECT_EQ(queue.Pop(), Fake(1));
    }
    // A message queued before the wait starts ends it at once.
    queue.Push(Fake(2), false);
    EXPECT_TRUE(queue.WaitForMessage(10000));
}

} // namespace
