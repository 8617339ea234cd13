// KeyQueue: order kept across threads and laps of the ring; a full queue drops.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "app/KeyQueue.h"

// Drives the ring from one thread to pin down its empty and full ends, then from a producer and a
// consumer at once. Both push and pop answer false instead of waiting, so the threaded test
// retries in loops.
TEST(KeyQueue, KeepsOrderAndDropsOnlyWhatDoesNotFit) {
    KeyQueue queue;
    int key = 0;
    EXPECT_FALSE(queue.pop(key));
    for (std::uint32_t i = 0; i < KeyQueue::capacity; ++i) EXPECT_TRUE(queue.push(static_cast<int>(i)));
    EXPECT_FALSE(queue.push(-1));
    for (std::uint32_t i = 0; i < KeyQueue::capacity; ++i) {
        ASSERT_TRUE(queue.pop(key));
        EXPECT_EQ(key, static_cast<int>(i));
    }
    EXPECT_FALSE(queue.pop(key));
    // The ring has been filled and emptied once, so this pair checks that it still works past the
    // first lap.
    EXPECT_TRUE(queue.push(7));
    ASSERT_TRUE(queue.pop(key));
    EXPECT_EQ(key, 7);
}

TEST(KeyQueue, OneProducerAndOneConsumerSeeEveryKeyOnceInOrder) {
    KeyQueue queue;
    constexpr int count = 100000;  // many laps of the ring
    std::thread producer([&] {
        // The index moves on only after an accepted push, so a full queue means the same key is
        // tried again, not lost.
        for (int i = 0; i < count;)
            if (queue.push(i)) ++i;
    });
    std::vector<int> received;
    received.reserve(count);
    for (int key; static_cast<int>(received.size()) < count;)
        if (queue.pop(key)) received.push_back(key);
    producer.join();
    for (int i = 0; i < count; ++i) ASSERT_EQ(received[i], i);
}
