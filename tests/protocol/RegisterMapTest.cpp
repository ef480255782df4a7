#include "protocol/RegisterMap.h"

#include <gtest/gtest.h>

using namespace RegisterMap;

namespace {

constexpr std::uint8_t Untouched = 0xEE;

TEST(RegisterMapTest, AnalogPositionsAndCodesRoundTrip)
{
    for (std::uint8_t position = 0; position < AnalogTypes.size(); ++position) {
        std::uint8_t code = Untouched;
        Analog_ListIndex_to_type(position, code);
        std::int16_t back = 99;
        Analog_type_to_ListIndex(code, back);
        EXPECT_EQ(back, position) << "code " << int(code);
    }
    std::uint8_t code = 0;
    Analog_ListIndex_to_type(3, code);
    EXPECT_EQ(code, 0x2F);
}

TEST(RegisterMapTest, SensorPositionsAndCodesRoundTrip)
{
    for (std::uint8_t position = 0; position < SensorTypes.size(); ++position) {
        std::uint8_t code = Untouched;
        ListIndex_to_type(position, code);
        std::uint8_t back = Untouched;
        type_to_ListIndex(code, back);
        EXPECT_EQ(back, position) << "code " << int(code);
    }
    std::uint8_t code = 0;
    ListIndex_to_type(9, code);
    EXPECT_EQ(code, 0x17);
}

TEST(RegisterMapTest, ValuesOutsideTheTablesLeaveOutputAloneExceptAnalogCode)
{
    std::int16_t analogPosition = 3;
    Analog_type_to_ListIndex(0x43, analogPosition);
    EXPECT_EQ(analogPosition, -1);

    std::uint8_t out = Untouched;
    Analog_ListIndex_to_type(6, out);
    EXPECT_EQ(out, Untouched);
    ListIndex_to_type(10, out);
    EXPECT_EQ(out, Untouched);
    type_to_ListIndex(0x18, out);
    EXPECT_EQ(out, Untouched);
    type_to_ListIndex(0x25, out);
    EXPECT_EQ(out, Untouched);
}

TEST(RegisterMapTest, ChannelEightRegisters)
{
    constexpr int ch8 = 7;
    EXPECT_EQ(ChannelRegister(Register::UpperLimit, ch8), 0x0043);
    EXPECT_EQ(ChannelRegister(Register::LowerLimit, ch8), 0x0057);
    EXPECT_EQ(ChannelRegister(Register::Calibration, ch8), 0x0183);
    EXPECT_EQ(ChannelRegister(Register::AdNevra, ch8), 0x0197);
    EXPECT_EQ(ChannelRegister(Register::InputEnable, ch8), 0x025F);
}

}  // namespace
