#include "sim/LineFaults.h"

#include <gtest/gtest.h>

namespace {

using namespace Vk35Sim;
using namespace std::chrono_literals;

const Module1::Bytes ReadId = Module1::AppendCrc({1, 0x03, 0x00, 0x21, 0x00, 0x01});

// The replies to `count` reads of the ID through faults with these options.
std::vector<Module1::Bytes> Replies(const FaultOptions& options, int count)
{
    ModuleSetup setup;
    setup.randomId = 0x1234;
    Module module(setup, 0ms);
    LineFaults faults(options, setup, 0ms);
    std::vector<Module1::Bytes> replies;
    for (int i = 0; i < count; ++i)
        replies.push_back(faults.Deliver(ReadId, module.Serve(ReadId, 10ms), 10ms).value());
    return replies;
}

int WrongCrcs(const std::vector<Module1::Bytes>& replies)
{
    return static_cast<int>(std::count_if(replies.begin(), replies.end(), [](const Module1::Bytes& reply) {
        return !Module1::CheckFrameCrc(reply, static_cast<int>(reply.size()));
    }));
}

TEST(LineFaults, NoiseFlipsOneBitInTheShareAskedTheSameWayForTheSameSeed)
{
    const auto first = Replies({.noise = 0.25, .seed = 42}, 400);
    EXPECT_EQ(first, Replies({.noise = 0.25, .seed = 42}, 400));
    EXPECT_NE(first, Replies({.noise = 0.25, .seed = 43}, 400));
    const int flipped = WrongCrcs(first);
    EXPECT_GT(flipped, 60);
    EXPECT_LT(flipped, 140);
    for (const Module1::Bytes& reply : first)
        EXPECT_EQ(reply.size(), 7u);
    EXPECT_EQ(WrongCrcs(Replies({}, 50)), 0);
}

TEST(LineFaults, ClashingModulesOverlapIntoOneLongerGarbledFrame)
{
    const auto replies = Replies({.clash = true}, 1);
    ASSERT_EQ(replies.front().size(), 7u + 3u);
    EXPECT_EQ(WrongCrcs(replies), 1);
    EXPECT_EQ(Overlap({0xF0, 0xFF}, {0x3C, 0x0F}, 1), (Module1::Bytes{0xF0, 0x3C, 0x0F}));
}

TEST(LineFaults, NothingIsAnsweredWhilePoweringUp)
{
    ModuleSetup setup;
    Module module(setup, 1000ms);
    LineFaults faults({.boot = 1000ms}, setup, 1000ms);
    EXPECT_FALSE(faults.Deliver(ReadId, module.Serve(ReadId, 999ms), 999ms));
    EXPECT_TRUE(faults.Deliver(ReadId, module.Serve(ReadId, 1000ms), 1000ms));
}

}  // namespace
