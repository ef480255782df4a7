#include "ctl/BusPairing.h"
#include "ctl/FrameCutter.h"
#include "ctl/ProbeReplies.h"

#include <gtest/gtest.h>

namespace {

using namespace Vk35Ctl;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

Module1::Bytes Framed(Module1::Bytes bytes)
{
    return Module1::AppendCrc(std::move(bytes));
}

Module1::Bytes Joined(Module1::Bytes first, const Module1::Bytes& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

const Module1::Bytes ReadStation = Framed({1, 0x03, 0x00, 0x1E, 0x00, 0x01});
const Module1::Bytes StationReply = Framed({1, 0x03, 0x02, 0x00, 0x01});

TEST(ClassifyProbe, TellsEachShapeOfWhatCameBack)
{
    Module1::Bytes wrongCrc = StationReply;
    wrongCrc.back() ^= 0x40;
    const Module1::Bytes overlapped = Joined(StationReply, {0x01, 0x03, 0x02});
    const Module1::Bytes otherStation = Framed({2, 0x03, 0x02, 0x00, 0x01});
    const struct {
        const char* what;
        Module1::Bytes heard;
        ProbeShape shape;
        bool echoed;
    } cases[] = {
        {"nothing", {}, ProbeShape::Silence, false},
        {"the echo alone", ReadStation, ProbeShape::EchoOnly, true},
        {"the reply", StationReply, ProbeShape::Reply, false},
        {"echo, then the reply", Joined(ReadStation, StationReply), ProbeShape::Reply, true},
        {"a refusal", Framed({1, 0x83, 0x02}), ProbeShape::Exception, false},
        {"a flipped bit", wrongCrc, ProbeShape::WrongCrc, false},
        {"two whole replies", Joined(StationReply, StationReply), ProbeShape::Double, false},
        {"a reply with a tail", overlapped, ProbeShape::Garbled, false},
        {"another station's reply", otherStation, ProbeShape::Garbled, false},
        {"too short", {0x01, 0x03}, ProbeShape::Garbled, false},
    };
    for (const auto& c : cases) {
        const ProbeReply probe = ClassifyProbe(ReadStation, c.heard);
        EXPECT_EQ(probe.shape, c.shape) << c.what;
        EXPECT_EQ(probe.echoed, c.echoed) << c.what;
    }
}

TEST(FrameCutter, CutsAtTheSilenceAndKeepsMemoryBounded)
{
    FrameCutter cutter(2ms);
    const auto start = Clock::now();
    const auto wall = std::chrono::system_clock::now();
    cutter.Feed(ReadStation.data(), 3, start, wall);
    cutter.Feed(ReadStation.data() + 3, ReadStation.size() - 3, start + 1ms, wall);
    cutter.Feed(StationReply.data(), StationReply.size(), start + 4ms, wall);
    const std::vector<std::uint8_t> flood(1000, 0x55);
    cutter.Feed(flood.data(), flood.size(), start + 10ms, wall);
    cutter.Feed(flood.data(), flood.size(), start + 11ms, wall);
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

class Pairing : public ::testing::Test {
protected:
    std::vector<BusEvent> Hear(const std::vector<Module1::Bytes>& frames)
    {
        for (const Module1::Bytes& bytes : frames) {
            now += 10ms;
            pairing.Hear({bytes, bytes.size(), {}}, now);
        }
        pairing.Finish();
        return pairing.Take();
    }

    BusPairing pairing{1s};
    Clock::time_point now = Clock::now();
};

TEST_F(Pairing, ARequestAnsweredByTheNextRequestTimesOut)
{
    const auto events = Hear({ReadStation, ReadStation, StationReply});
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].heard, Heard::Timeout);
    EXPECT_EQ(events[1].heard, Heard::Answered);
    EXPECT_EQ(events[1].meaning, "读 站地址设置 → 1");
}

TEST_F(Pairing, AWriteEchoHeardWithoutItsRequestDoesNotPutLaterExchangesOutOfStep)
{
    const Module1::Bytes writeUpper = Framed({1, 0x06, 0x00, 0x3C, 0x03, 0xE8});
    const Module1::Bytes writeLower = Framed({1, 0x06, 0x00, 0x50, 0x00, 0x00});
    // The listener came in after the first write went out: its echo is the first frame heard.
    const auto events = Hear({writeUpper, writeLower, writeLower, ReadStation, StationReply});
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].heard, Heard::Timeout);
    EXPECT_EQ(events[1].meaning, "写 下限 CH1 = 0 → 确认");
    EXPECT_EQ(events[2].meaning, "读 站地址设置 → 1");
}

TEST_F(Pairing, AReplyWhoseStationBitTheLineFlippedIsStillTheReplyWithAWrongCrc)
{
    Module1::Bytes flipped = StationReply;
    flipped[0] ^= 0x10;
    const auto events = Hear({ReadStation, flipped, ReadStation, StationReply});
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].heard, Heard::WrongCrc);
    EXPECT_EQ(events[0].meaning, "读 站地址设置 → CRC 错误");
    EXPECT_EQ(events[1].heard, Heard::Answered);
}

TEST_F(Pairing, ARequestWaitsNoLongerThanTheReplyWindow)
{
    pairing.Hear({ReadStation, ReadStation.size(), {}}, now);
    pairing.Settle(now + 999ms);
    EXPECT_TRUE(pairing.Take().empty());
    pairing.Settle(now + 1s);
    const auto events = pairing.Take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].heard, Heard::Timeout);
}

}  // namespace
