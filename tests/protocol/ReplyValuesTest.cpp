#include "protocol/ExceptionReplies.h"
#include "protocol/ReplyValues.h"

#include <gtest/gtest.h>

namespace {

using namespace ReplyValues;

TEST(ReplyValuesTest, ByteToIntegerReadsTheRegisterSigned)
{
    const struct {
        std::uint8_t high, low;
        float value;
    } cases[] = {{0x00, 0xFA, 250}, {0x7F, 0xFF, 32767}, {0x80, 0x00, -32768}, {0xF8, 0x00, -2048}, {0xFF, 0xFF, -1}};
    for (const auto& c : cases) {
        float LastValue = 99;
        byte_to_Integer(LastValue, c.high, c.low);
        EXPECT_EQ(LastValue, c.value) << int(c.high) << " " << int(c.low);
    }
}

TEST(ReplyValuesTest, TenthsAreWrittenInTheirShortestForm)
{
    const struct {
        float tenths;
        const char* text;
    } cases[] = {{250, "25"},         {253, "25.3"},         {-5, "-0.5"}, {0, "0"},       {1, "0.1"},
                 {32767, "3276.7"}, {-32768, "-3276.8"}, {-2048, "-204.8"}, {125, "12.5"}, {-15, "-1.5"}};
    for (const auto& c : cases)
        EXPECT_EQ(TenthsText(c.tenths), c.text) << c.tenths;
}

TEST(ReplyValuesTest, UnitTextHasThreeDecimalsRoundedAsTheDecimalReads)
{
    const struct {
        double y;
        const char* unit;
        const char* text;
    } cases[] = {
        {2.5, "V", "2.500V"},
        {0.0, "mA", "0.000mA"},
        {20.0, "mA", "20.000mA"},
        {65.535, "Ma", "65.535Ma"},
        {-5.0, "V", "-5.000V"},
        {6.5524, "V", "6.552V"},
        {0.3125, "V", "0.313V"},     // an exact tie goes away from zero
        {-0.3125, "V", "-0.313V"},
        {20005 / 10000.0, "V", "2.001V"},  // the double lies just below 2.0005
        {0.0004, "V", "0.000V"},
        {-0.0004, "V", "0.000V"},    // no sign on a value that rounds to zero
        {0.0005, "V", "0.001V"},
        {9.9996, "V", "10.000V"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnitText(c.y, c.unit), c.text) << c.y;
}

TEST(ExceptionRepliesTest, AFlaggedFunctionWithItsCodeIsARefusal)
{
    using ExceptionReplies::AsException;
    const auto refusal = AsException(Module1::AppendCrc({0x01, 0x83, 0x02}));
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->function, 0x03);
    EXPECT_EQ(refusal->code, 0x02);

    EXPECT_FALSE(AsException(Module1::AppendCrc({0x01, 0x03, 0x02, 0x00, 0xFA})));
    EXPECT_FALSE(AsException(Module1::AppendCrc({0x01, 0x83}))) << "no code before the CRC";
    EXPECT_FALSE(AsException({}));
}

TEST(ExceptionRepliesTest, TheMonitorLineNamesFunctionCodeAndMeaning)
{
    using ExceptionReplies::MonitorLine;
    EXPECT_EQ(MonitorLine({0x03, 0x02}), "异常响应: 功能码 03, 异常码 02 (非法数据地址)");
    EXPECT_EQ(MonitorLine({0x06, 0x01}), "异常响应: 功能码 06, 异常码 01 (非法功能)");
    EXPECT_EQ(MonitorLine({0x06, 0x03}), "异常响应: 功能码 06, 异常码 03 (非法数据值)");
    EXPECT_EQ(MonitorLine({0x04, 0x04}), "异常响应: 功能码 04, 异常码 04 (从站设备故障)");
    // A Modbus TCP gateway answers for the module behind it.
    EXPECT_EQ(MonitorLine({0x03, 0x0A}), "异常响应: 功能码 03, 异常码 0A (网关路径不可用)");
    EXPECT_EQ(MonitorLine({0x03, 0x0B}), "异常响应: 功能码 03, 异常码 0B (网关目标设备无响应)");
    EXPECT_EQ(MonitorLine({0x03, 0x05}), "异常响应: 功能码 03, 异常码 05 (未知异常)");
    EXPECT_EQ(MonitorLine({0x7F, 0x00}), "异常响应: 功能码 7F, 异常码 00 (未知异常)");
    EXPECT_EQ(MonitorLine({0x03, 0xAB}), "异常响应: 功能码 03, 异常码 AB (未知异常)");
}

}  // namespace
