#include "ctl/bus/BusPairing.h"
#include "tests/ctl/bus/BusFrames.h"

#include <gtest/gtest.h>

namespace {

using namespace Vk35Ctl;
using namespace BusFrames;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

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
    // The listener came in after the first write went out: its echo is the first frame heard,
    // a reply, not a request that timed out.
    const auto events = Hear({writeUpper, writeLower, writeLower, ReadStation, StationReply});
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].heard, Heard::Unpaired);
    EXPECT_EQ(events[1].meaning, "写 下限 CH1 = 0 → 确认");
    EXPECT_EQ(events[2].meaning, "读 站地址设置 → 1");
}

TEST_F(Pairing, RepliesThatDoNotFitTheirRequestAreMismatchesAndOtherFunctionsArePlainModbus)
{
    const Module1::Bytes writeUpper = Framed({1, 0x06, 0x00, 0x3C, 0x03, 0xE8});
    const Module1::Bytes otherValue = Framed({1, 0x06, 0x00, 0x3C, 0x03, 0xE9});
    const Module1::Bytes readInput = Framed({1, 0x04, 0x00, 0x00, 0x00, 0x01});
    const Module1::Bytes writeSeveral = Framed({1, 0x10, 0x01, 0x00, 0x00, 0x02, 0x04, 0x00, 0x01, 0x00, 0x02});
    const Module1::Bytes severalWritten = Framed({1, 0x10, 0x01, 0x00, 0x00, 0x02});
    const struct {
        const char* what;
        std::vector<Module1::Bytes> frames;
        Heard heard;
        std::string meaning;
    } cases[] = {
        {"a write echoed with another value", {ReadStation, StationReply, writeUpper, otherValue}, Heard::Mismatch,
         "写 上限 CH1 = 100 → 回复不符: " + Module1::BytesToHexText(otherValue)},
        {"function 04 answered by function 03", {ReadStation, StationReply, readInput, StationReply}, Heard::Mismatch,
         "读 CH1 实时AD值（16Bit)协议2 → 回复不符: " + Module1::BytesToHexText(StationReply)},
        {"a write of several registers", {ReadStation, StationReply, writeSeveral, severalWritten}, Heard::Answered,
         "功能10 寄存器 0x0100 数量 2 值 0x0001 0x0002 → 确认"},
        {"a write of several registers refused", {ReadStation, StationReply, writeSeveral, Framed({1, 0x90, 0x01})},
         Heard::Refused, "功能10 寄存器 0x0100 数量 2 值 0x0001 0x0002 → 异常 01 (非法功能)"},
        {"a write's echo as the capture's only frame", {writeUpper}, Heard::Unpaired,
         "未配对的帧: " + Module1::BytesToHexText(writeUpper)},
    };
    for (const auto& c : cases) {
        BusPairing fresh{1s};
        for (const Module1::Bytes& bytes : c.frames)
            fresh.Hear({bytes, bytes.size(), {}}, now += 10ms);
        fresh.Finish();
        const auto events = fresh.Take();
        ASSERT_FALSE(events.empty()) << c.what;
        EXPECT_EQ(events.size(), c.frames.size() / 2 + c.frames.size() % 2) << c.what;
        EXPECT_EQ(events.back().heard, c.heard) << c.what;
        EXPECT_EQ(events.back().meaning, c.meaning) << c.what;
    }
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
