#include "protocol/GuardCodes.h"
#include "protocol/RegisterMap.h"
#include "protocol/ReplyDecoders.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>

namespace {

using namespace ReplyDecoders;
namespace Kind = RegisterMap::Kind;

constexpr int NoType = -1;
const std::optional<int> Unchanged;
const std::optional<float> NoLastValue;
const std::optional<std::string> NoMessage;
const std::optional<std::string> NoRefusal;

std::string ResetCodeHex()
{
    char text[6];
    std::snprintf(text, sizeof text, "%02X %02X", GuardCodes::ResetCode >> 8, GuardCodes::ResetCode & 0xFF);
    return text;
}

// One reply (written without its CRC) to a request of one kind, and all it says.
struct Row {
    const char* name;
    int kind;
    std::string reply;
    int analogPosition;
    std::vector<std::string> values;
    std::optional<int> entry = {};
    std::optional<float> lastValue = {};
    std::optional<std::string> message = {};
    std::optional<std::string> refusal = {};
    std::optional<std::string> signal = {};
};

void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.name << ": kind " << row.kind << ", reply " << row.reply;
}

class ReplyDecodersTest : public testing::TestWithParam<Row> {};

TEST_P(ReplyDecodersTest, ShowsWhatTheReplyMeans)
{
    const Row& row = GetParam();
    const Decoded decoded = Decode(row.kind, Module1::AppendCrc(*Module1::HexTextToBytes(row.reply)), row.analogPosition);
    EXPECT_EQ(decoded.values, row.values);
    EXPECT_EQ(decoded.entry, row.entry);
    EXPECT_EQ(decoded.signal, row.signal);
    EXPECT_EQ(decoded.LastValue, row.lastValue);
    EXPECT_EQ(decoded.message, row.message);
    EXPECT_EQ(decoded.refusal ? std::optional(ExceptionReplies::MonitorLine(*decoded.refusal)) : std::nullopt,
              row.refusal);
}

const std::string AllEight = "01 03 10 00 FA 00 FD F8 00 FF FB 00 00 7F FF 80 00 00 01";

INSTANTIATE_TEST_SUITE_P(
    EveryKind, ReplyDecodersTest,
    testing::Values(
        // Channel values and the temperature: tenths, -2048 an error.
        Row{"Ch1Reads25", Kind::Ch1, "01 03 02 00 FA", NoType, {"25"}, Unchanged, 250},
        Row{"Ch1Error", Kind::Ch1, "01 03 02 F8 00", NoType, {"错误"}, Unchanged, -2048},
        Row{"Ch2Tenths", Kind::Ch2, "01 03 02 00 FD", NoType, {"25.3"}, Unchanged, 253},
        Row{"Ch3Top", Kind::Ch3, "01 03 02 7F FF", NoType, {"3276.7"}, Unchanged, 32767},
        Row{"Ch4Bottom", Kind::Ch4, "01 03 02 80 00", NoType, {"-3276.8"}, Unchanged, -32768},
        Row{"Ch5Negative", Kind::Ch5, "01 03 02 FF FB", NoType, {"-0.5"}, Unchanged, -5},
        Row{"Ch6", Kind::Ch6, "01 03 02 00 00", NoType, {"0"}, Unchanged, 0},
        Row{"Ch7", Kind::Ch7, "01 03 02 00 01", NoType, {"0.1"}, Unchanged, 1},
        Row{"Ch8", Kind::Ch8, "01 03 02 03 E8", NoType, {"100"}, Unchanged, 1000},
        Row{"Temperature", Kind::ModuleTemperature, "01 03 02 00 FA", NoType, {"25"}, Unchanged, 250},
        Row{"TemperatureError", Kind::ModuleTemperature, "01 03 02 F8 00", NoType, {"错误"}, Unchanged, -2048},
        Row{"AllChannelsInOrderOneInError", Kind::AllChannels, AllEight, NoType,
            {"25", "25.3", "错误", "-0.5", "0", "3276.7", "-3276.8", "0.1"},
            Unchanged, 1},
        // Settings in tenths: -2048 is a value.
        Row{"UpperLimitMinus2048", Kind::UpperLimit, "01 03 02 F8 00", NoType, {"-204.8"}, Unchanged, -2048},
        Row{"LowerLimit", Kind::LowerLimit, "01 03 02 00 7D", NoType, {"12.5"}, Unchanged, 125},
        Row{"Calibration", Kind::Calibration, "01 03 02 FF F1", NoType, {"-1.5"}, Unchanged, -15},
        // Unsigned numbers.
        Row{"StationAddress", Kind::StationAddress, "01 03 02 01 2C", NoType, {"300"}},
        Row{"RandomId", Kind::RandomId, "01 03 02 FF FF", NoType, {"65535"}},
        // List positions from the low byte; one the list has not changes nothing.
        Row{"BaudPosition8", Kind::ModuleBaudRate, "01 03 02 00 08", NoType, {}, 8},
        Row{"BaudLastPosition", Kind::ModuleBaudRate, "01 03 02 01 0B", NoType, {}, 11},
        Row{"BaudPosition12", Kind::ModuleBaudRate, "01 03 02 00 0C", NoType, {}},
        Row{"StopBits", Kind::StopBits, "01 03 02 00 02", NoType, {}, 2},
        Row{"StopBitsBeyondList", Kind::StopBits, "01 03 02 00 03", NoType, {}},
        Row{"Parity", Kind::Parity, "01 03 02 00 01", NoType, {}, 1},
        Row{"AnalogEnable", Kind::AnalogEnable, "01 03 02 00 01", NoType, {}, 1},
        Row{"AnalogEnableBeyondList", Kind::AnalogEnable, "01 03 02 00 02", NoType, {}},
        Row{"SensorEnable", Kind::SensorEnable, "01 03 02 00 00", NoType, {}, 0},
        // Type codes through the module's tables.
        Row{"SensorTypeN", Kind::SensorType, "01 03 02 00 17", NoType, {}, 9},
        Row{"SensorTypeUnknownShowsPT100", Kind::SensorType, "01 03 02 00 25", NoType, {}, 0},
        Row{"AnalogType4To20", Kind::AnalogType, "01 03 02 00 42", NoType, {}, 5},
        Row{"AnalogTypeUnknownSelectsNothing", Kind::AnalogType, "01 03 02 00 25", NoType, {}, -1},
        // The reset of the communication parameters.
        Row{"ResetEchoed", Kind::CommReset, "01 06 01 09 " + ResetCodeHex(), NoType, {}, Unchanged, NoLastValue, "复位成功"},
        Row{"ResetOtherValue", Kind::CommReset, "01 06 01 09 00 00", NoType, {}},
        Row{"ResetTooShort", Kind::CommReset, "01 06 01 09 " + ResetCodeHex().substr(0, 2), NoType, {}},
        // Raw AD values in three formats, shown in volts or milliamperes of the chosen type.
        Row{"Protocol1ZeroAtMidScale", Kind::AdProtocol1, "01 03 02 7F FF", 0, {"32767"}, Unchanged, NoLastValue, NoMessage, NoRefusal, "0.000V"},
        Row{"Protocol1Top0To5V", Kind::AdProtocol1, "01 03 02 FF FF", 0, {"65535"}, Unchanged, NoLastValue, NoMessage, NoRefusal, "5.000V"},
        Row{"Protocol1Bottom0To10V", Kind::AdProtocol1, "01 03 02 00 00", 2, {"0"}, Unchanged, NoLastValue, NoMessage, NoRefusal, "-10.000V"},
        Row{"Protocol1Live1To5V", Kind::AdProtocol1, "01 03 02 80 00", 1, {"32768"}, Unchanged, NoLastValue, NoMessage, NoRefusal, "3.000V"},
        Row{"Protocol1Live2To10V", Kind::AdProtocol1, "01 03 02 FF FF", 3, {"65535"}, Unchanged, NoLastValue, NoMessage, NoRefusal, "10.000V"},
        Row{"Protocol1Mid0To20mA", Kind::AdProtocol1, "01 03 02 BF FF", 4, {"49151"}, Unchanged, NoLastValue, NoMessage, NoRefusal, "10.000mA"},
        Row{"Protocol1Bottom4To20mA", Kind::AdProtocol1, "01 03 02 00 00", 5, {"0"}, Unchanged, NoLastValue, NoMessage, NoRefusal, "4.000mA"},
        Row{"Protocol1NoTypeKeepsLabel", Kind::AdProtocol1, "01 03 02 7F FF", NoType, {"32767"}},
        Row{"Protocol2Top4To20mA", Kind::AdProtocol2, "01 04 02 FF FF", 5, {"65535"}, Unchanged, NoLastValue, NoMessage, NoRefusal, "20.000mA"},
        Row{"Protocol2Half0To5V", Kind::AdProtocol2, "01 04 02 80 00", 0, {"32768"}, Unchanged, NoLastValue, NoMessage, NoRefusal, "2.500V"},
        Row{"Protocol2Top0To10V", Kind::AdProtocol2, "01 04 02 FF FF", 2, {"65535"}, Unchanged, NoLastValue, NoMessage, NoRefusal, "10.000V"},
        Row{"Protocol2Bottom1To5V", Kind::AdProtocol2, "01 04 02 00 00", 1, {"0"}, Unchanged, NoLastValue, NoMessage, NoRefusal, "1.000V"},
        Row{"Protocol2Top2To10V", Kind::AdProtocol2, "01 04 02 FF FF", 3, {"65535"}, Unchanged, NoLastValue, NoMessage, NoRefusal, "10.000V"},
        Row{"Protocol2Top0To20mA", Kind::AdProtocol2, "01 04 02 FF FF", 4, {"65535"}, Unchanged, NoLastValue, NoMessage, NoRefusal, "20.000mA"},
        Row{"Protocol2NoTypeKeepsLabel", Kind::AdProtocol2, "01 04 02 FF FF", NoType, {"65535"}},
        Row{"NevraShort4To20mA", Kind::AdNevra, "01 03 02 7F FF", 5, {"32767"}, Unchanged, NoLastValue, NoMessage, NoRefusal, "短路"},
        Row{"NevraOverRange1To5V", Kind::AdNevra, "01 03 02 7F FF", 1, {"32767"}, Unchanged, NoLastValue, NoMessage, NoRefusal, "超限"},
        Row{"NevraOverRange2To10V", Kind::AdNevra, "01 03 02 7F FF", 3, {"32767"}, Unchanged, NoLastValue, NoMessage, NoRefusal, "超限"},
        Row{"NevraOpen4To20mA", Kind::AdNevra, "01 03 02 7F F0", 5, {"32752"}, Unchanged, NoLastValue, NoMessage, NoRefusal, "开路"},
        Row{"NevraOpen1To5V", Kind::AdNevra, "01 03 02 7F F0", 1, {"32752"}, Unchanged, NoLastValue, NoMessage, NoRefusal, "开路"},
        Row{"NevraStatusIsANumberFor0To5V", Kind::AdNevra, "01 03 02 7F FF", 0, {"32767"}, Unchanged, NoLastValue, NoMessage, NoRefusal, "3.277V"},
        Row{"NevraStatusIsANumberFor0To10V", Kind::AdNevra, "01 03 02 7F F0", 2, {"32752"}, Unchanged, NoLastValue, NoMessage, NoRefusal, "32.752V"},
        Row{"NevraStatusIsANumberFor0To20mA", Kind::AdNevra, "01 03 02 7F FF", 4, {"32767"}, Unchanged, NoLastValue, NoMessage, NoRefusal, "32.767Ma"},
        Row{"Nevra0To20mAWritesMa", Kind::AdNevra, "01 03 02 07 D0", 4, {"2000"}, Unchanged, NoLastValue, NoMessage, NoRefusal, "2.000Ma"},
        Row{"NevraUnsigned0To5V", Kind::AdNevra, "01 03 02 FF F4", 0, {"65524"}, Unchanged, NoLastValue, NoMessage, NoRefusal, "6.552V"},
        Row{"Nevra1To5V", Kind::AdNevra, "01 03 02 C3 50", 1, {"50000"}, Unchanged, NoLastValue, NoMessage, NoRefusal, "5.000V"},
        Row{"Nevra2To10V", Kind::AdNevra, "01 03 02 13 88", 3, {"5000"}, Unchanged, NoLastValue, NoMessage, NoRefusal, "6.000V"},
        Row{"Nevra4To20mA", Kind::AdNevra, "01 03 02 27 10", 5, {"10000"}, Unchanged, NoLastValue, NoMessage, NoRefusal, "12.000Ma"},
        Row{"NevraNoTypeKeepsLabel", Kind::AdNevra, "01 03 02 7F FF", NoType, {"32767"}},
        // A refusal is named, never decoded: not as -1614.3, not as a reset done.
        Row{"RefusedChannelRead", Kind::Ch1, "01 83 02", NoType, {}, Unchanged, NoLastValue, std::nullopt,
            "异常响应: 功能码 03, 异常码 02 (非法数据地址)"},
        Row{"RefusedWrite", Kind::Write, "01 86 03", NoType, {}, Unchanged, NoLastValue, std::nullopt,
            "异常响应: 功能码 06, 异常码 03 (非法数据值)"},
        Row{"RefusedReset", Kind::CommReset, "01 86 04", NoType, {}, Unchanged, NoLastValue, std::nullopt,
            "异常响应: 功能码 06, 异常码 04 (从站设备故障)"},
        Row{"RefusalWithRoomForAValue", Kind::RandomId, "01 83 02 00 FA", NoType, {}, Unchanged, NoLastValue, std::nullopt,
            "异常响应: 功能码 03, 异常码 02 (非法数据地址)"},
        Row{"RefusedAdRead", Kind::AdProtocol2, "01 84 01", 5, {}, Unchanged, NoLastValue, std::nullopt,
            "异常响应: 功能码 04, 异常码 01 (非法功能)"},
        // A reply too short for its kind decodes to nothing: no stale value, no fallback choice.
        Row{"ChannelTooShort", Kind::Ch1, "01 03 02 00", NoType, {}},
        Row{"AllChannelsOneByteShort", Kind::AllChannels, AllEight.substr(0, AllEight.size() - 3), NoType, {}},
        Row{"SensorTypeTooShort", Kind::SensorType, "01 03 02 00", NoType, {}},
        Row{"AnalogTypeTooShort", Kind::AnalogType, "01 03 02", NoType, {}},
        Row{"BaudTooShort", Kind::ModuleBaudRate, "01 03", NoType, {}},
        Row{"Protocol1TooShort", Kind::AdProtocol1, "01 03 02 7F", 0, {}},
        Row{"NevraTooShort", Kind::AdNevra, "01 03 02 7F", 5, {}},
        Row{"AddressTooShort", Kind::StationAddress, "01 03 02 01", NoType, {}},
        // Writes and kinds without a decoder show nothing.
        Row{"WriteEcho", Kind::Write, "01 06 00 3C 00 7D", NoType, {}},
        Row{"UnknownKind", 99, "01 03 02 00 FA", NoType, {}}),
    [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
