#include "protocol/GuardCodes.h"
#include "sim/Module.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Module1::Bytes;
using Vk35Sim::ChannelInput;
using Vk35Sim::LineSettings;
using Vk35Sim::Module;
using Vk35Sim::SimTime;
using namespace std::chrono_literals;

const std::optional<std::string> Silence;

std::string HexWord(std::uint16_t word)
{
    char text[6];
    std::snprintf(text, sizeof text, "%02X %02X", word >> 8, word & 0xFF);
    return text;
}

const std::string RestartCode = HexWord(GuardCodes::RestartCode);
const std::string ResetCode = HexWord(GuardCodes::ResetCode);

Bytes Frame(const std::string& text)
{
    return Module1::AppendCrc(Module1::HexTextToBytes(text).value());
}

// CH1 at half its span, CH2 open, CH3 over range, then a quarter, bottom, top, three
// quarters and a tenth; every channel 4~20mA over 0 to 100.0 until written otherwise.
Vk35Sim::ModuleSetup FixedSetup(const LineSettings& line = {})
{
    Vk35Sim::ModuleSetup setup;
    setup.line = line;
    setup.randomId = 0x1234;
    setup.fixedInputs = {ChannelInput::Signal(0.5),  ChannelInput::OpenCircuit(), ChannelInput::OverRange(),
                         ChannelInput::Signal(0.25), ChannelInput::Signal(0.0),   ChannelInput::Signal(1.0),
                         ChannelInput::Signal(0.75), ChannelInput::Signal(0.1)};
    return setup;
}

// One request (written without its CRC) and the reply expected (also without its CRC).
struct Exchange {
    std::string request;
    std::optional<std::string> reply;
    SimTime at{};
    bool garbleCrc = false;
};

struct Scenario {
    const char* name;
    std::vector<Exchange> exchanges;
    LineSettings line{};
};

class ModuleExchanges : public testing::TestWithParam<Scenario> {};

TEST_P(ModuleExchanges, RepliesAsTheModuleDoes)
{
    const Scenario& scenario = GetParam();
    Module module(FixedSetup(scenario.line), SimTime{0});
    for (const Exchange& exchange : scenario.exchanges) {
        SCOPED_TRACE(exchange.request);
        Bytes request = Frame(exchange.request);
        if (exchange.garbleCrc)
            request.back() ^= 0x01;
        const auto reply = module.Serve(request, exchange.at);
        if (!exchange.reply) {
            EXPECT_FALSE(reply.has_value()) << Module1::BytesToHexText(*reply);
            continue;
        }
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(Module1::BytesToHexText(*reply), Module1::BytesToHexText(Frame(*exchange.reply)));
    }
}

const LineSettings Station7At19200Even2{7, 6, Vk35Sim::StopBits::Two, Vk35Sim::Parity::Even};
// A write is answered with its own echo.
const std::string Reset7 = "07 06 01 09 " + ResetCode;
const std::string LineRegistersOfFactory = "01 03 0C 00 01 00 05 00 FA 12 34 00 00 00 00";

INSTANTIATE_TEST_SUITE_P(
    Registers, ModuleExchanges,
    testing::Values(
        Scenario{"PhysicalValuesWithFaults",
                 {{"01 03 00 28 00 01", "01 03 02 01 F4"},
                  {"01 03 00 28 00 08", "01 03 10 01 F4 F8 00 F8 00 00 FA 00 00 03 E8 02 EE 00 64"}}},
        Scenario{"RawFormatsOfTheFourToTwentyMilliampType",
                 {{"01 03 00 00 00 05", "01 03 0A 80 00 00 00 FF FF 40 00 00 00"},
                  {"01 04 00 07 00 01", "01 04 02 19 9A"},
                  {"01 03 01 90 00 04", "01 03 08 27 10 7F F0 7F FF 13 88"}}},
        Scenario{"LineRegistersTemperatureAndId", {{"01 03 00 1E 00 06", LineRegistersOfFactory}}},
        Scenario{"ChannelConfigurationAtPowerUp",
                 {{"01 03 00 43 00 01", "01 03 02 03 E8"},
                  {"01 03 00 57 00 01", "01 03 02 00 00"},
                  {"01 03 00 CF 00 01", "01 03 02 00 42"},
                  {"01 03 01 83 00 01", "01 03 02 00 00"},
                  {"01 03 02 5F 00 01", "01 03 02 00 01"},
                  {"01 03 00 DC 00 01", "01 03 02 00 00"}}},
        Scenario{"LimitsReadBackAndRescaleThePhysicalValue",
                 {{"01 06 00 3F 07 D0", "01 06 00 3F 07 D0"},
                  {"01 06 00 53 FC 18", "01 06 00 53 FC 18"},
                  {"01 03 00 3F 00 01", "01 03 02 07 D0"},
                  {"01 03 00 53 00 01", "01 03 02 FC 18"},
                  {"01 03 00 2B 00 01", "01 03 02 FF 06"}}},
        Scenario{"AnalogTypeReadsBackAndReshapesTheRawFormats",
                 {{"01 06 00 C8 00 2A", "01 06 00 C8 00 2A"},
                  {"01 03 00 C8 00 01", "01 03 02 00 2A"},
                  {"01 03 00 00 00 01", "01 03 02 BF FF"},
                  {"01 03 01 90 00 01", "01 03 02 61 A8"}}},
        Scenario{"CalibrationEnableAndSensorTypeReadBack",
                 {{"01 06 01 7C FF F1", "01 06 01 7C FF F1"},
                  {"01 06 02 58 00 00", "01 06 02 58 00 00"},
                  {"01 06 00 DC 00 17", "01 06 00 DC 00 17"},
                  {"01 03 01 7C 00 01", "01 03 02 FF F1"},
                  {"01 03 02 58 00 01", "01 03 02 00 00"},
                  {"01 03 00 DC 00 01", "01 03 02 00 17"}}},
        Scenario{"CalibrationIsRefusedOutsideMinusTwelvePointEightToTwelvePointSeven",
                 {{"01 06 01 7C 00 7F", "01 06 01 7C 00 7F"},
                  {"01 06 01 7D FF 80", "01 06 01 7D FF 80"},
                  {"01 06 01 7C 00 80", "01 86 03"},
                  {"01 06 01 7D FF 7F", "01 86 03"},
                  {"01 06 01 7D 7F FF", "01 86 03"},
                  {"01 03 01 7C 00 02", "01 03 04 00 7F FF 80"}}},
        Scenario{"LineSettingsReadBackButWaitForARestart",
                 {{"01 06 00 1E 00 05", "01 06 00 1E 00 05"},
                  {"01 06 00 1F 00 0B", "01 06 00 1F 00 0B"},
                  {"01 06 00 22 00 02", "01 06 00 22 00 02"},
                  {"01 06 00 23 00 01", "01 06 00 23 00 01"},
                  {"01 03 00 1E 00 02", "01 03 04 00 05 00 0B"},
                  {"01 03 00 22 00 02", "01 03 04 00 02 00 01"},
                  {"05 03 00 1E 00 01", Silence},
                  {"01 06 00 25 " + RestartCode, "01 06 00 25 " + RestartCode},
                  {"01 03 00 1E 00 01", Silence},
                  {"05 03 00 1E 00 01", "05 03 02 00 05"}}},
        Scenario{"StationZeroIsAnsweredOthersAreNot",
                 {{"00 03 00 28 00 01", "00 03 02 01 F4"},
                  {"00 06 00 3C 00 64", "00 06 00 3C 00 64"},
                  {"02 03 00 28 00 01", Silence},
                  {"FF 06 00 3C 00 64", Silence}}},
        Scenario{"WrongCrcIsIgnored", {{"01 03 00 28 00 01", Silence, 0ms, true}}},
        Scenario{"UnknownFunctionsAreRefused",
                 {{"01 05 00 00 FF 00", "01 85 01"}, {"01 10 00 3C 00 01 02 00 64", "01 90 01"}}},
        Scenario{"RegistersItDoesNotHaveAreRefused",
                 {{"01 03 00 24 00 01", "01 83 02"},
                  {"01 03 00 00 00 09", "01 83 02"},
                  {"01 03 00 23 00 02", "01 83 02"},
                  {"01 03 00 25 00 01", "01 83 02"},
                  {"01 03 FF FF 00 02", "01 83 02"},
                  {"01 04 00 08 00 01", "01 84 02"},
                  {"01 04 00 28 00 01", "01 84 02"},
                  {"01 06 00 20 00 00", "01 86 02"},
                  {"01 06 00 28 00 00", "01 86 02"},
                  {"01 06 01 90 00 00", "01 86 02"},
                  {"01 06 00 30 00 00", "01 86 02"}}},
        Scenario{"MalformedReadsAreRefused",
                 {{"01 03 00 28 00 00", "01 83 03"}, {"01 03 00 28 00", "01 83 03"}}},
        Scenario{"ValuesTheModuleCannotTakeAreRefused",
                 {{"01 06 00 C8 00 43", "01 86 03"},
                  {"01 06 00 C8 01 42", "01 86 03"},
                  {"01 06 00 DC 00 18", "01 86 03"},
                  {"01 06 00 1F 00 0C", "01 86 03"},
                  {"01 06 00 22 00 03", "01 86 03"},
                  {"01 06 00 23 00 03", "01 86 03"},
                  {"01 06 02 58 00 02", "01 86 03"},
                  {"01 06 00 1E 00 00", "01 86 03"},
                  {"01 06 00 1E 01 00", "01 86 03"},
                  {"01 06 00 25 " + HexWord(GuardCodes::ResetCode), "01 86 03"},
                  {"01 06 01 09 " + HexWord(GuardCodes::RestartCode), "01 86 03"},
                  {"01 03 00 1E 00 06", LineRegistersOfFactory}}},
        Scenario{"ResetWithinTheWindowEchoesThenAppliesFactorySettings",
                 {{Reset7, Reset7, 1500ms},
                  {"07 03 00 1E 00 01", Silence, 1600ms},
                  {"01 03 00 1E 00 06", LineRegistersOfFactory, 1700ms}},
                 Station7At19200Even2},
        Scenario{"ResetAtTheEndOfTheWindowStillWorks", {{Reset7, Reset7, 2000ms}}, Station7At19200Even2},
        Scenario{"ResetAfterTheWindowIsRefusedAndChangesNothing",
                 {{Reset7, "07 86 04", 2001ms}, {"07 03 00 1E 00 01", "07 03 02 00 07", 2100ms}},
                 Station7At19200Even2},
        Scenario{"RestartOpensTheResetWindowAgain",
                 {{"07 06 00 25 " + RestartCode, "07 06 00 25 " + RestartCode, 5000ms},
                  {Reset7, Reset7, 6500ms}},
                 Station7At19200Even2}),
    [](const testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

TEST(ModuleLine, WrittenSettingsTakeEffectOnlyAtRestart)
{
    const LineSettings initial{};
    Module module(FixedSetup(initial), SimTime{0});
    for (const char* write : {"01 06 00 1E 00 09", "01 06 00 1F 00 08", "01 06 00 22 00 02", "01 06 00 23 00 02"})
        ASSERT_TRUE(module.Serve(Frame(write), SimTime{0}).has_value()) << write;
    EXPECT_EQ(module.ActiveLine(), initial);

    ASSERT_TRUE(module.Serve(Frame("01 06 00 25 " + RestartCode), SimTime{0}).has_value());
    EXPECT_EQ(module.ActiveLine(), (LineSettings{9, 8, Vk35Sim::StopBits::Two, Vk35Sim::Parity::Even}));
}

TEST(ModuleLine, AModuleThatIgnoresRestartsEchoesTheCodeAndKeepsItsSettings)
{
    Vk35Sim::ModuleSetup setup = FixedSetup(LineSettings{});
    setup.ignoresRestart = true;
    Module module(setup, SimTime{0});
    ASSERT_TRUE(module.Serve(Frame("01 06 00 1F 00 0B"), SimTime{0}).has_value());
    const auto echo = module.Serve(Frame("01 06 00 25 " + RestartCode), SimTime{0});
    ASSERT_TRUE(echo.has_value());
    EXPECT_EQ(*echo, Frame("01 06 00 25 " + RestartCode));
    EXPECT_EQ(module.ActiveLine(), LineSettings{});
    // The written rate stays stored, for the restart that a power cycle brings.
    EXPECT_EQ(module.Serve(Frame("01 03 00 1F 00 01"), SimTime{0}), Frame("01 03 02 00 0B"));
}

TEST(ModulePresets, AGarbledStoreReadsAsItIsUntilTheRegisterIsWritten)
{
    Vk35Sim::ModuleSetup setup = FixedSetup(LineSettings{});
    setup.presets = {{0x00C8, 0xFFF9}, {0x0259, 42}};
    Module module(setup, SimTime{0});
    EXPECT_EQ(module.Serve(Frame("01 03 00 C8 00 02"), SimTime{0}), Frame("01 03 04 FF F9 00 42"));
    EXPECT_EQ(module.Serve(Frame("01 03 02 58 00 02"), SimTime{0}), Frame("01 03 04 00 01 00 2A"));
    // A write the module refuses leaves the store as it was; one it takes replaces it.
    ASSERT_TRUE(module.Serve(Frame("01 06 00 C8 00 43"), SimTime{0}).has_value());
    EXPECT_EQ(module.Serve(Frame("01 03 00 C8 00 01"), SimTime{0}), Frame("01 03 02 FF F9"));
    ASSERT_EQ(module.Serve(Frame("01 06 00 C8 00 40"), SimTime{0}), Frame("01 06 00 C8 00 40"));
    EXPECT_EQ(module.Serve(Frame("01 03 00 C8 00 01"), SimTime{0}), Frame("01 03 02 00 40"));
}

TEST(ModuleLine, ResetWithinTheWindowReturnsToNineThousandSixHundredEightNOneStationOne)
{
    Module module(FixedSetup(Station7At19200Even2), SimTime{0});
    ASSERT_TRUE(module.Serve(Frame(Reset7), 1s).has_value());
    EXPECT_EQ(module.ActiveLine(), Vk35Sim::FactoryLine);
    EXPECT_EQ(Vk35Sim::BaudRate(module.ActiveLine()), 9600u);
}

// The three raw formats of one input under each analog type. The tool reads the scaled
// format back as volts or milliamperes: 25000 on 0~5V is 2.5 V, 2000 on 0~20mA is 2 mA.
struct FormatCase {
    const char* type;
    std::uint8_t code;
    ChannelInput input;
    std::uint16_t zeroAtMidScale;
    std::uint16_t fullScale;
    std::uint16_t scaled;
};

std::uint16_t ReadWord(Module& module, const std::string& request)
{
    const auto reply = module.Serve(Frame(request), SimTime{0});
    if (!reply || reply->size() != 7)
        throw std::runtime_error("no one-register reply to " + request);
    return static_cast<std::uint16_t>((*reply)[3] << 8 | (*reply)[4]);
}

TEST(ModuleRawFormats, FollowTheAnalogTypeOfTheChannel)
{
    const ChannelInput open = ChannelInput::OpenCircuit();
    const ChannelInput over = ChannelInput::OverRange();
    const FormatCase cases[] = {
        {"0~5V", 0x2A, ChannelInput::Signal(0.5), 49151, 32768, 25000},
        {"0~5V", 0x2A, open, 32767, 0, 0},
        {"0~5V", 0x2A, over, 65535, 65535, 50000},
        {"1~5V", 0x2C, ChannelInput::Signal(0.5), 32768, 32768, 25000},
        {"1~5V", 0x2C, open, 0, 0, 0x7FF0},
        {"1~5V", 0x2C, over, 65535, 65535, 0x7FFF},
        {"0~10V", 0x2D, ChannelInput::Signal(1.0), 65535, 65535, 10000},
        {"0~10V", 0x2D, ChannelInput::Signal(0.0), 32767, 0, 0},
        {"2~10V", 0x2F, ChannelInput::Signal(0.25), 16384, 16384, 2500},
        {"2~10V", 0x2F, open, 0, 0, 0x7FF0},
        {"0~20mA", 0x40, ChannelInput::Signal(0.1), 36044, 6554, 2000},
        {"0~20mA", 0x40, over, 65535, 65535, 20000},
        {"4~20mA", 0x42, ChannelInput::Signal(0.5), 32768, 32768, 10000},
        {"4~20mA", 0x42, open, 0, 0, 0x7FF0},
        {"4~20mA", 0x42, over, 65535, 65535, 0x7FFF},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " fraction " + std::to_string(c.input.fraction) + " condition "
                     + std::to_string(static_cast<int>(c.input.condition)));
        Vk35Sim::ModuleSetup setup;
        setup.fixedInputs[2] = c.input;
        Module module(setup, SimTime{0});
        char write[32];
        std::snprintf(write, sizeof write, "01 06 00 CA 00 %02X", c.code);
        ASSERT_TRUE(module.Serve(Frame(write), SimTime{0}).has_value());

        EXPECT_EQ(ReadWord(module, "01 03 00 02 00 01"), c.zeroAtMidScale);
        EXPECT_EQ(ReadWord(module, "01 04 00 02 00 01"), c.fullScale);
        EXPECT_EQ(ReadWord(module, "01 03 01 92 00 01"), c.scaled);
    }
}

TEST(ModuleDrift, DefaultInputsDifferPerChannelMoveOverTimeAndStayWithinTheLimits)
{
    Module module(Vk35Sim::ModuleSetup{}, SimTime{0});
    std::vector<std::int16_t> first;
    std::vector<bool> moved(8, false);
    for (SimTime at = 0ms; at <= 120s; at += 7s) {
        const auto reply = module.Serve(Frame("01 03 00 28 00 08"), at);
        ASSERT_TRUE(reply.has_value());
        for (int ch = 0; ch < 8; ++ch) {
            const auto value = static_cast<std::int16_t>((*reply)[3 + 2 * ch] << 8 | (*reply)[4 + 2 * ch]);
            EXPECT_GT(value, 0) << "CH" << ch + 1;
            EXPECT_LT(value, 1000) << "CH" << ch + 1;
            if (first.size() < 8)
                first.push_back(value);
            else if (value != first[ch])
                moved[ch] = true;
        }
    }
    for (int ch = 0; ch < 8; ++ch) {
        EXPECT_TRUE(moved[ch]) << "CH" << ch + 1 << " never changed";
        for (int other = 0; other < ch; ++other)
            EXPECT_NE(first[ch], first[other]) << "CH" << ch + 1 << " and CH" << other + 1;
    }
}

TEST(ModuleDrift, AllFormatsOfADriftingChannelDescribeTheSameSignal)
{
    Module module(Vk35Sim::ModuleSetup{}, SimTime{0});
    for (SimTime at = 0ms; at <= 60s; at += 3s) {
        const auto physical = module.Serve(Frame("01 03 00 2D 00 01"), at);
        const auto scaled = module.Serve(Frame("01 03 01 95 00 01"), at);
        const auto fullScale = module.Serve(Frame("01 04 00 05 00 01"), at);
        ASSERT_TRUE(physical && scaled && fullScale);
        // 4~20mA over 0 to 100.0: tenths 0..1000, scaled 0..20000, full scale 0..65535.
        const double fraction = ((*physical)[3] << 8 | (*physical)[4]) / 1000.0;
        EXPECT_NEAR(((*scaled)[3] << 8 | (*scaled)[4]) / 20000.0, fraction, 0.001) << at.count();
        EXPECT_NEAR(((*fullScale)[3] << 8 | (*fullScale)[4]) / 65535.0, fraction, 0.001) << at.count();
    }
}

}  // namespace

// A module that keeps its configuration registers apart refuses them in blocks, in each of
// the ways a real one might, yet still reads them one at a time and reads its values in blocks.
TEST(ModuleWithoutBlocks, RefusesConfigurationBlocksOnly)
{
    const struct {
        Vk35Sim::BlockRefusal refusal;
        std::optional<std::string> blockReply;
    } refusals[] = {
        {Vk35Sim::BlockRefusal::IllegalDataAddress, "01 83 02"},
        {Vk35Sim::BlockRefusal::IllegalDataValue, "01 83 03"},
        {Vk35Sim::BlockRefusal::Silence, Silence},
    };
    for (const auto& r : refusals) {
        Vk35Sim::ModuleSetup setup = FixedSetup();
        setup.blocks = r.refusal;
        Module module(setup, SimTime{0});
        const Exchange exchanges[] = {
            {"01 03 00 3C 00 08", r.blockReply},
            {"01 03 00 1F 00 02", r.blockReply},  // the rate and the temperature: one is configuration
            {"01 03 02 5F 00 01", "01 03 02 00 01"},
            {"01 03 00 1E 00 01", "01 03 02 00 01"},
            {"01 03 00 20 00 01", "01 03 02 00 FA"},
            {"01 03 00 28 00 02", "01 03 04 01 F4 F8 00"},
            {"01 03 00 00 00 05", "01 03 0A 80 00 00 00 FF FF 40 00 00 00"},
        };
        for (const Exchange& exchange : exchanges) {
            SCOPED_TRACE(exchange.request);
            const auto reply = module.Serve(Frame(exchange.request), SimTime{0});
            if (!exchange.reply) {
                EXPECT_FALSE(reply.has_value());
                continue;
            }
            ASSERT_TRUE(reply.has_value());
            EXPECT_EQ(Module1::BytesToHexText(*reply), Module1::BytesToHexText(Frame(*exchange.reply)));
        }
    }
}
