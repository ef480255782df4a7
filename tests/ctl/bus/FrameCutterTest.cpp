/*
 * Checks the silence-based cutter and the splitting of glued frames. Bytes closer together than
 * the cutter's 2 ms silence join one frame, and a longer gap starts the next. An overlong run
 * keeps only Capacity bytes while its length still counts them all. SplitGluedFrames cuts where a
 * CRC closes and leaves the bytes whole when no cut fits.
 */
#include "ctl/bus/FrameCutter.h"
#include "tests/ctl/bus/BusFrames.h"

#include <gtest/gtest.h>

namespace {

using namespace Vk35Ctl;
using namespace BusFrames;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(FrameCutter, CutsAtTheSilenceAndKeepsMemoryBounded)
{
    FrameCutter cutter(2ms);
    const auto start = Clock::now();
    const auto wall = std::chrono::system_clock::now();
    cutter.Feed(ReadStation.data(), 3, start, wall);
    // These come 1 ms after the first three bytes, below the 2 ms silence, so they join the same
    // frame; the reply 3 ms later starts a new one.
    cutter.Feed(ReadStation.data() + 3, ReadStation.size() - 3, start + 1ms, wall);
    cutter.Feed(StationReply.data(), StationReply.size(), start + 4ms, wall);
    const std::vector<std::uint8_t> flood(1000, 0x55);
    cutter.Feed(flood.data(), flood.size(), start + 10ms, wall);
    cutter.Feed(flood.data(), flood.size(), start + 11ms, wall);
    // Settle closes the flood, whose last piece came 3 ms earlier; its two 1000-byte pieces, 1 ms
    // apart, make one 2000-byte frame.
    cutter.Settle(start + 14ms);

    const auto frames = cutter.Take();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].bytes, ReadStation);
    EXPECT_EQ(frames[1].bytes, StationReply);
    EXPECT_TRUE(frames[2].Cut());
    EXPECT_EQ(frames[2].length, 2000u);
    EXPECT_EQ(frames[2].bytes.size(), FrameCutter::Capacity);
}

TEST(FrameCutter, SplitsFramesHeardBackToBackWhereTheirCrcsClose)
{
    EXPECT_EQ(SplitGluedFrames(Joined(ReadStation, StationReply)),
              (std::vector<Module1::Bytes>{ReadStation, StationReply}));
    const Module1::Bytes noise{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x11};
    EXPECT_EQ(SplitGluedFrames(noise), std::vector<Module1::Bytes>{noise});
    EXPECT_EQ(SplitGluedFrames(Joined(ReadStation, {0x01, 0x02})).size(), 1u);
}

}  // namespace
