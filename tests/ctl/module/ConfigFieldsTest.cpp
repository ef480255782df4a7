/*
 * Checks the table of configuration fields and the conversions between a field's raw 16-bit
 * register code and its text. The test compares the table's order, names, registers and shapes
 * with a list built the same way. It checks each shape's text in both directions through InRange,
 * ValueText and ValueOfText, and checks ShownValue for codes the module cannot hold. It also
 * checks that UnheldValues names only configuration registers holding such codes, in table order.
 */
#include "ctl/module/ConfigFields.h"
#include "ctl/module/HeldValues.h"
#include "protocol/RegisterMap.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

using namespace Vk35Ctl;
namespace Reg = RegisterMap::Register;

namespace {

TEST(ConfigFields, TheSensorTypeAndTheChannelsFirstThenTheLineWithTheStationLast)
{
    // The expected order is the sensor type, then five keys for each channel from CH1 up, then the
    // four line settings ending with the station. With the indexes checked below this comes to 1 +
    // 5 × 8 + 4 = 45 names.
    std::vector<std::string> names{"sensor_type"};
    for (int ch = 1; ch <= RegisterMap::ChannelCount; ++ch)
        for (const char* key : {"analog_type", "enable", "upper_limit_tenths", "lower_limit_tenths", "calibration_tenths"})
            names.push_back("CH" + std::to_string(ch) + " " + key);
    for (const char* key : {"stop_bits", "parity", "baud", "station"})
        names.push_back(key);

    const auto& fields = ConfigFields();
    std::vector<std::string> got;
    for (const ConfigField& field : fields) {
        got.push_back(field.name);
        // Only the four line settings count as communication fields: the sensor type has no
        // channel, yet it is not one of them.
        EXPECT_EQ(field.communication, field.channel < 0 && field.key != "sensor_type") << field.name;
    }
    EXPECT_EQ(got, names);
    ASSERT_EQ(fields.size(), names.size());
    EXPECT_EQ(fields[0].reg, Reg::SensorType);
    // Channel numbers here are 0-based. Index 8 is 1 (sensor) + 5 (CH1) + 2 into CH2's keys, which
    // is CH2's upper limit, so channel 1 is CH2. Likewise index 40 is CH8's calibration, the last
    // key of channel 7.
    EXPECT_EQ(fields[8].reg, RegisterMap::ChannelRegister(Reg::UpperLimit, 1));
    EXPECT_EQ(fields[8].shape, Shape::Limit);
    EXPECT_EQ(fields[8].channel, 1);
    EXPECT_EQ(fields[40].reg, RegisterMap::ChannelRegister(Reg::Calibration, 7));
    EXPECT_EQ(fields[43].reg, Reg::ModuleBaudRate);
    EXPECT_EQ(fields[44].reg, Reg::StationAddress);
    EXPECT_EQ(fields[44].shape, Shape::Station);
}

// One conversion case: the shape and raw code, the text the window shows for it, and whether the
// module can hold the code. name becomes the test's own name.
struct TextCase {
    const char* name;
    Shape shape;
    std::uint16_t value;
    const char* text;
    bool inRange;
};

// Lets gtest print a case as its code and text rather than as raw bytes.
void PrintTo(const TextCase& c, std::ostream* out)
{
    *out << c.value << " as " << c.text;
}

class FieldTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(FieldTextTest, AsTheWindowShowsItAndBack)
{
    const TextCase& c = GetParam();
    EXPECT_EQ(InRange(c.shape, c.value), c.inRange);
    EXPECT_EQ(ValueText(c.shape, c.value), c.text);
    // Only list shapes are turned back from text; for number shapes the round trip is not checked
    // here.
    if (c.inRange && !IsNumber(c.shape)) {
        EXPECT_EQ(ValueOfText(c.shape, c.text), c.value);
    }
}

// Signed shapes read the register as two's complement: 0xFF83 is 65411, which is 65536 − 125, so
// it shows as -125. Calibration holds -128..127 and the station 1..255. A code outside a list
// shows as its decimal number, so 0x43 gives 67.
INSTANTIATE_TEST_SUITE_P(
    Shapes, FieldTextTest,
    testing::Values(TextCase{"FactoryRate", Shape::BaudRate, 5, "9600", true},
                    TextCase{"FastestRate", Shape::BaudRate, 11, "115200", true},
                    TextCase{"RateBeyondTheList", Shape::BaudRate, 12, "12", false},
                    TextCase{"TwoStopBits", Shape::StopBits, 2, "2.0", true},
                    TextCase{"OddParity", Shape::Parity, 1, "ODD", true},
                    TextCase{"SensorN", Shape::SensorType, 0x17, "N", true},
                    TextCase{"AnalogFourToTwenty", Shape::AnalogType, 0x42, "4~20mA", true},
                    TextCase{"AnalogCodeNotInTheTable", Shape::AnalogType, 0x43, "67", false},
                    TextCase{"Enabled", Shape::Enable, 1, "开启", true},
                    TextCase{"NegativeLimit", Shape::Limit, 0xFF83, "-125", true},
                    TextCase{"LowestCalibration", Shape::Calibration, 0xFF80, "-128", true},
                    TextCase{"CalibrationBelowItsRange", Shape::Calibration, 0xFF7F, "-129", false},
                    TextCase{"CalibrationAboveItsRange", Shape::Calibration, 128, "128", false},
                    TextCase{"HighestStation", Shape::Station, 255, "255", true},
                    TextCase{"StationZero", Shape::Station, 0, "0", false}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// A text must match a list entry exactly. A rate the list lacks, a leading zero, lower case and a
// hyphen in place of the tilde all give no value.
TEST(ConfigFields, TextsNoListHoldsAreNoValue)
{
    EXPECT_EQ(ValueOfText(Shape::BaudRate, "14400"), std::nullopt);
    EXPECT_EQ(ValueOfText(Shape::BaudRate, "09600"), std::nullopt);
    EXPECT_EQ(ValueOfText(Shape::Parity, "none"), std::nullopt);
    EXPECT_EQ(ValueOfText(Shape::AnalogType, "4-20mA"), std::nullopt);
}

// Unlike ValueText, ShownValue marks a code outside a list or a range in words, together with the
// code; 0x18 is code 24. A limit takes the whole 16-bit range as a number, so 0x8000 shows as
// -32768.
TEST(ConfigFields, ACodeTheModuleCannotHoldIsShownAsWhatItIsNeverAsASetting)
{
    const struct {
        Shape shape;
        std::uint16_t value;
        const char* shown;
    } cases[] = {
        {Shape::SensorType, 0x17, "N"},
        {Shape::SensorType, 0x18, "not in the module's list (code 24)"},
        {Shape::AnalogType, 0x42, "4~20mA"},
        {Shape::AnalogType, 65529, "not in the module's list (code 65529)"},
        {Shape::Enable, 0, "关闭"},
        {Shape::Enable, 42, "not in the module's list (code 42)"},
        {Shape::BaudRate, 11, "115200"},
        {Shape::BaudRate, 12, "not in the module's list (code 12)"},
        {Shape::StopBits, 2, "2.0"},
        {Shape::StopBits, 3, "not in the module's list (code 3)"},
        {Shape::Parity, 2, "EVEN"},
        {Shape::Parity, 3, "not in the module's list (code 3)"},
        {Shape::Station, 255, "255"},
        {Shape::Station, 0, "outside the module's range (0)"},
        {Shape::Station, 256, "outside the module's range (256)"},
        {Shape::Calibration, 0xFF80, "-128"},
        {Shape::Calibration, 128, "outside the module's range (128)"},
        {Shape::Limit, 0x8000, "-32768"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShownValue(c.shape, c.value), c.shown) << c.value;
}

// Only two of the five registers are named. The ID is no configuration field, 0x42 is in the
// analog list, and 0xFFFF is an upper limit of -1, inside its range. The enable code 42 and
// station 0 are not.
TEST(HeldValues, OnlyConfigurationRegistersHoldingWhatTheModuleCannotAreNamed)
{
    // Channel index 2 is CH3, as the expected text shows.
    const std::uint16_t ch3Enable = RegisterMap::ChannelRegister(Reg::InputEnable, 2);
    const std::map<std::uint16_t, std::uint16_t> registers{
        {Reg::RandomId, 65529},                                    // an ID: any number is one
        {Reg::StationAddress, 0},
        {RegisterMap::ChannelRegister(Reg::AnalogType, 0), 0x42},
        {ch3Enable, 42},
        {RegisterMap::ChannelRegister(Reg::UpperLimit, 0), 0xFFFF},
    };

    const std::vector<UnheldValue> unheld = UnheldValues(registers);

    ASSERT_EQ(unheld.size(), 2u);
    // In the order the configuration is written: the channels before the station.
    EXPECT_EQ(UnheldText(unheld[0]), "CH3 enable: not in the module's list (code 42)");
    EXPECT_EQ(UnheldText(unheld[1]), "station: outside the module's range (0)");
    // field is an index into ConfigFields, and code is the raw value the register held.
    EXPECT_EQ(ConfigFields().at(unheld[0].field).reg, ch3Enable);
    EXPECT_EQ(unheld[0].code, 42);
}

}  // namespace
