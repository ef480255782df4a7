/*
 * Checks that once StoppableMaster's stop callback turns true, a read still passes, and the next
 * write halts it. From then on every call fails with PortLost, even after the callback turns false
 * again.
 */
#include "ctl/line/StoppableMaster.h"
#include "tests/ctl/line/FakeModbusMaster.h"

#include <gtest/gtest.h>

using namespace Vk35Ctl;

TEST(StoppableMaster, AStopLetsTheExchangeUnderWayFinishAndRefusesEveryWriteAndReadAfterIt)
{
    auto inner = std::make_unique<FakeModbusMaster>();
    FakeModbusMaster& module = *inner;
    module.registers = {{0x3C, 1}, {0x3D, 2}};
    bool stop = false;
    StoppableMaster master(std::move(inner), [&] { return stop; });
    std::vector<std::uint16_t> values;

    EXPECT_TRUE(master.Write(1, 0x3C, 10).Ok());
    stop = true;
    // The read-back of the register just written still goes out: it settles that write.
    EXPECT_TRUE(master.Read(1, 0x03, 0x3C, 1, values).Ok());
    EXPECT_FALSE(master.Halted());

    EXPECT_EQ(master.Write(1, 0x3D, 20).failure, Failure::PortLost);
    EXPECT_TRUE(master.Halted());
    EXPECT_EQ(master.Read(1, 0x03, 0x3C, 1, values).failure, Failure::PortLost);
    stop = false;
    EXPECT_EQ(master.Write(1, 0x3D, 20).failure, Failure::PortLost) << "a halt is for good";
    // The fake saw only the first write and one read, so the refused calls never reached it.
    EXPECT_EQ(module.written, (std::vector<std::pair<std::uint16_t, std::uint16_t>>{{0x3C, 10}}));
    EXPECT_EQ(module.reads.size(), 1u);
}
