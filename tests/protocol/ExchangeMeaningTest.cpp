#include "protocol/ExchangeMeaning.h"

#include <gtest/gtest.h>

namespace {

using namespace ExchangeMeaning;

Request Read(std::uint16_t reg, std::uint16_t count = 1, std::uint8_t function = 0x03)
{
    return {1, function, reg, count};
}

Request Write(std::uint16_t reg, std::uint16_t value)
{
    return {1, 0x06, reg, value};
}

Module1::Bytes Values(std::initializer_list<std::uint16_t> words, std::uint8_t function = 0x03)
{
    Module1::Bytes bytes{1, function, static_cast<std::uint8_t>(words.size() * 2)};
    for (const std::uint16_t word : words) {
        bytes.push_back(static_cast<std::uint8_t>(word >> 8));
        bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
    }
    return Module1::AppendCrc(bytes);
}

Module1::Bytes Echo(const Request& write)
{
    return Module1::AppendCrc({write.station, write.function, static_cast<std::uint8_t>(write.reg >> 8),
                               static_cast<std::uint8_t>(write.reg & 0xFF),
                               static_cast<std::uint8_t>(write.countOrValue >> 8),
                               static_cast<std::uint8_t>(write.countOrValue & 0xFF)});
}

std::string Line(Decoder& decoder, const Request& request, const Module1::Bytes& reply)
{
    const Told told = decoder.Tell(request, reply);
    return told.asked + " → " + told.answered;
}

TEST(ExchangeMeaning, ValuesOutsideTheModulesListsAreShownAsNumbers)
{
    Decoder decoder;
    const struct {
        Request request;
        Module1::Bytes reply;
        const char* told;
    } cases[] = {
        {Read(0xC8), Values({0x25}), "读 CH1 模拟量输入类型 → 未知代码 0x25"},
        {Read(0xDC), Values({0x18}), "读 传感器输入类型 → 未知代码 0x18"},
        {Read(0x1F), Values({12}), "读 波特率 → 列表外 12"},
        {Read(0x1F), Values({8}), "读 波特率 → 43000"},
        {Write(0x109, 0x1111), Echo(Write(0x109, 0x1111)), "写 复位通信参数 = 0x1111 → 确认"},
        {Read(0x1E, 7), Values({1, 5, 250, 7, 0, 0, 0}),
         "功能03 寄存器 0x001E 数量 7 → 00 01 00 05 00 FA 00 07 00 00 00 00 00 00"},
        {Read(0x1E, 2), Values({5, 11}), "读 站地址设置~波特率 → 站地址设置 5, 波特率 115200"},
        {Write(0x28, 5), Echo(Write(0x28, 5)), "功能06 寄存器 0x0028 值 0x0005 → 确认"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Line(decoder, c.request, c.reply), c.told);
}

TEST(ExchangeMeaning, RepliesThatDoNotAnswerAreMismatches)
{
    Decoder decoder;
    const struct {
        Request request;
        Module1::Bytes reply;
    } cases[] = {
        {Read(0x28), Values({1, 2})},
        {Read(0x28), Values({1}, 0x04)},
        {Write(0x3C, 100), Echo(Write(0x3C, 101))},
        {Write(0x3C, 100), Echo(Write(0x3D, 100))},
        {Read(0x28), Module1::AppendCrc({2, 0x03, 0x02, 0x00, 0x01})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decoder.Tell(c.request, c.reply).verdict, Verdict::Mismatch) << Module1::BytesToHexText(c.reply);
    const Told refused = decoder.Tell(Write(0x17C, 200), Module1::AppendCrc({1, 0x86, 0x03}));
    EXPECT_EQ(refused.verdict, Verdict::Refused);
    EXPECT_EQ(refused.answered, "异常 03 (非法数据值)");
}

TEST(ExchangeMeaning, AnAdValueIsShownInItsUnitOnceTheBusHasToldTheChannelsType)
{
    Decoder decoder;
    EXPECT_EQ(Line(decoder, Read(0x190), Values({2000})), "读 CH1 实时AD值（16Bit)NEVRA协议 → 2000");
    decoder.Tell(Write(0xC8, 0x40), Echo(Write(0xC8, 0x40)));
    EXPECT_EQ(Line(decoder, Read(0x190), Values({2000})), "读 CH1 实时AD值（16Bit)NEVRA协议 → 2000 (2.000Ma)");
    // Another station's CH1 is another channel.
    const Request otherStation{2, 0x03, 0x190, 1};
    EXPECT_EQ(decoder.Tell(otherStation, Module1::AppendCrc({2, 0x03, 0x02, 0x07, 0xD0})).answered, "2000");
    // A refused write of the type leaves the type the channel had.
    decoder.Tell(Write(0xC8, 0x2A), Module1::AppendCrc({1, 0x86, 0x03}));
    EXPECT_EQ(decoder.Tell(Read(0x190), Values({2000})).answered, "2000 (2.000Ma)");
}

TEST(ExchangeMeaning, RequestsAreOfTheModulesFunctionsOrWritesOfSeveralRegisters)
{
    EXPECT_TRUE(AsRequest(Echo(Write(0x3C, 1))));
    EXPECT_FALSE(AsRequest(Values({1})));
    // A write of several registers, and its reply, which is no request.
    const auto several = AsRequest(Module1::AppendCrc({1, 0x10, 0x00, 0x3C, 0x00, 0x01, 0x02, 0x00, 0x07}));
    ASSERT_TRUE(several);
    EXPECT_EQ(several->values, std::vector<std::uint16_t>{7});
    EXPECT_FALSE(AsRequest(Module1::AppendCrc({1, 0x10, 0x00, 0x3C, 0x00, 0x01})));
    EXPECT_FALSE(AsRequest(Module1::AppendCrc({1, 0x10, 0x00, 0x3C, 0x00, 0x02, 0x02, 0x00, 0x07})));
    Module1::Bytes broken = Echo(Write(0x3C, 1));
    broken[3] ^= 0x01;
    EXPECT_FALSE(AsRequest(broken));
}

}  // namespace
