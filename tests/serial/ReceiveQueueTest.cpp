#include "serial/ReceiveQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Take(ReceiveQueue& queue, std::size_t size)
{
    std::vector<char> into(size);
    return std::string(into.data(), queue.Take(into.data(), size));
}

TEST(ReceiveQueue, KeepsTheOldestBytesAndLosesWhatComesWhileFull)
{
    ReceiveQueue queue;
    const std::string first(ReceiveQueue::Capacity - 2, 'a');
    EXPECT_EQ(queue.Push(first.data(), first.size()), first.size());
    EXPECT_EQ(queue.Push("bcd", 3), 2u);
    EXPECT_EQ(queue.Size(), ReceiveQueue::Capacity);
    EXPECT_EQ(queue.Push("e", 1), 0u);

    EXPECT_EQ(Take(queue, first.size()), first);
    EXPECT_EQ(Take(queue, 10), "bc");
    EXPECT_EQ(queue.Size(), 0u);
    EXPECT_EQ(Take(queue, 10), "");
}

TEST(ReceiveQueue, KeepsTheOrderAcrossTheEndOfItsStorage)
{
    ReceiveQueue queue;
    std::string expected;
    std::string got;
    // Pushes and takes of sizes that share no factor with the capacity, so the start wraps
    // at a different place each round.
    for (int round = 0; round < 50; ++round) {
        const std::string piece(1000 + round, static_cast<char>('A' + round % 26));
        ASSERT_EQ(queue.Push(piece.data(), piece.size()), piece.size());
        expected += piece;
        got += Take(queue, 997);
        ASSERT_LE(queue.Size(), ReceiveQueue::Capacity);
    }
    got += Take(queue, ReceiveQueue::Capacity);
    EXPECT_EQ(got, expected);
}

}  // namespace
