/*
 * Checks reading and writing a module's whole configuration over FakeModbusMaster, judged by the
 * exact list of register reads each run asks for. ReadConfig must gather every field into its
 * place through a fixed set of block reads. When a code the module cannot hold turns up, it must
 * repeat the whole read and believe the code only when whole reads agree. ApplyConfig must read
 * the line settings after the restart in one run, falling back to single registers when the module
 * refuses the run.
 */
#include "ctl/module/ConfigTransfer.h"
#include "ctl/module/HeldValues.h"
#include "protocol/RegisterMap.h"
#include "tests/ctl/line/FakeModbusMaster.h"
#include "tests/ctl/module/PowerUpConfig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace Vk35Ctl;
namespace Reg = RegisterMap::Register;

TEST(ReadConfig, TheWholeConfigurationComesInSevenRequestsEachValueInPlace)
{
    // The configuration registers and the temperature between them all read as their own
    // address, so that a value read from the wrong place shows.
    FakeModbusMaster module;
    // Each value equals its register address, so a value that lands in the wrong field shows in
    // the comparison below.
    for (const ConfigField& field : ConfigFields())
        module.registers[field.reg] = field.reg;
    module.registers[Reg::RandomId] = Reg::RandomId;
    module.registers[Reg::ModuleTemperature] = 250;
    ModuleLink link(module, {});
    BlockReader reader(link);

    const auto config = ReadConfig(reader).config;

    ASSERT_TRUE(config);
    const auto& fields = ConfigFields();
    // values follows the order of ConfigFields, one value per field.
    ASSERT_EQ(config->values.size(), fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i)
        EXPECT_EQ(config->values[i], fields[i].reg) << fields[i].name;
    EXPECT_EQ(config->id, Reg::RandomId);
    // Seven blocks of 6 + 8 + 8 + 8 + 1 + 8 + 8 = 47 registers; the order and the sizes of the
    // requests are part of what is checked.
    const std::vector<std::pair<std::uint16_t, std::uint16_t>> blocks{
        {0x1E, 6}, {0x3C, 8}, {0x50, 8}, {0xC8, 8}, {0xDC, 1}, {0x17C, 8}, {0x258, 8}};
    // Addresses are no codes of the module's lists, so the whole is read a second time to
    // prove them its own.
    std::vector<std::pair<std::uint16_t, std::uint16_t>> twice = blocks;
    twice.insert(twice.end(), blocks.begin(), blocks.end());
    EXPECT_EQ(module.reads, twice);
}

namespace {

// A module whose CH1 analog type reads as the next code of a script at each read of the
// analog types, as a line that garbles replies past their CRC or a store that holds a bad code.
class ScriptedTypeMaster : public FakeModbusMaster {
public:
    // Codes handed to CH1's analog type, one for each whole read; once the script is empty, the
    // last code stays in the register.
    std::deque<std::uint16_t> ch1Types;

    Outcome Read(std::uint8_t station, std::uint8_t function, std::uint16_t first, std::uint16_t count,
                 std::vector<std::uint16_t>& values) override
    {
        // A read that starts at the analog type register opens that block once per whole read, so
        // the script steps once per whole read.
        if (first == Reg::AnalogType && !ch1Types.empty()) {
            registers[Reg::AnalogType] = ch1Types.front();
            ch1Types.pop_front();
        }
        return FakeModbusMaster::Read(station, function, first, count, values);
    }
};

// Returns the index in ConfigFields of the field at register reg, or ConfigFields().size() when no
// field has it.
std::size_t FieldOf(std::uint16_t reg)
{
    const auto& fields = ConfigFields();
    return static_cast<std::size_t>(
        std::find_if(fields.begin(), fields.end(), [&](const ConfigField& f) { return f.reg == reg; }) - fields.begin());
}

}  // namespace

TEST(ReadConfig, ACodeTheModuleCannotHoldIsBelievedOnlyWhenTwoWholeReadsBringItAlike)
{
    constexpr std::uint16_t FourToTwenty = 0x42;
    constexpr std::uint16_t Garbled = 65529;
    // A code in the list is believed after one read. Otherwise two whole reads in a row must
    // agree, even when the later code is in the list, as the last case shows. In these cases the
    // reading gives up after three whole reads.
    const struct {
        const char* name;
        std::deque<std::uint16_t> codes;        // CH1's analog type at each whole read
        std::optional<std::uint16_t> believed;  // nothing: the reads are not trusted
        std::size_t wholeReads;
    } cases[] = {
        {"a code in the list is read once", {FourToTwenty}, FourToTwenty, 1},
        {"the module's own bad code, read alike twice", {Garbled, Garbled}, Garbled, 2},
        {"a garbled reply, then the module's code twice", {Garbled, FourToTwenty, FourToTwenty}, FourToTwenty, 3},
        {"two bad codes, the second read alike twice", {Garbled, 65528, 65528}, 65528, 3},
        {"three reads, each its own", {Garbled, FourToTwenty, 65528}, std::nullopt, 3},
        {"a bad code, then two reads that disagree", {Garbled, FourToTwenty, 0x41}, std::nullopt, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedTypeMaster module;
        const ModuleConfig powerUp = PowerUpConfig();
        for (std::size_t i = 0; i < ConfigFields().size(); ++i)
            module.registers[ConfigFields()[i].reg] = powerUp.values[i];
        module.registers[Reg::RandomId] = *powerUp.id;
        module.registers[Reg::ModuleTemperature] = 250;
        module.ch1Types = c.codes;
        ModuleLink link(module, {1, "fake", {}, 1});
        BlockReader reader(link);

        const ConfigReading reading = ReadConfig(reader);

        // Each whole read asks once for the 8-register block at the analog type, so counting those
        // requests counts the whole reads.
        const auto typeReads = std::count(module.reads.begin(), module.reads.end(),
                                          std::pair<std::uint16_t, std::uint16_t>{Reg::AnalogType, 8});
        EXPECT_EQ(static_cast<std::size_t>(typeReads), c.wholeReads);
        if (!c.believed) {
            ASSERT_FALSE(reading.config);
            // The reason names the port as COM1 (fake), built from port 1 and the name in the
            // address given to ModuleLink.
            EXPECT_NE(reading.why().find("two whole reads of COM1 (fake)"), std::string::npos) << reading.why();
            EXPECT_NE(reading.why().find("disagree"), std::string::npos) << reading.why();
            continue;
        }
        ASSERT_TRUE(reading.config);
        EXPECT_EQ(reading.config->ValueOf(Reg::AnalogType), *c.believed);
        // A believed code outside the analog list still comes back, and UnheldValues then names it
        // at CH1's analog type field.
        const std::vector<UnheldValue> expected =
            InRange(Shape::AnalogType, *c.believed) ? std::vector<UnheldValue>{}
                                                    : std::vector<UnheldValue>{{FieldOf(Reg::AnalogType), *c.believed}};
        EXPECT_EQ(UnheldValues(*reading.config), expected);
    }
}

TEST(ApplyConfig, AfterTheRestartTheCommunicationSettingsAreReadInOneRequestWhereTheModuleAllowsIt)
{
    using Reads = std::vector<std::pair<std::uint16_t, std::uint16_t>>;
    // In both cases a single read of the station register comes before the reads made after the
    // restart.
    const Reads readBack{{Reg::StationAddress, 1}};
    // blockAnswer, when set, is how the fake answers a multi-register run. In the refusing case it
    // gives an illegal data address exception, and the refused run is followed by one read each of
    // the station, baud rate, stop bits and parity.
    const struct {
        const char* name;
        std::optional<Outcome> blockAnswer;
        Reads afterRestart;
    } cases[] = {
        {"one run from the station to the parity", std::nullopt, {{Reg::StationAddress, 6}}},
        {"a module that refuses the run: one register at a time",
         Outcome{Failure::Exception, FakeModbusMaster::IllegalDataAddress},
         {{Reg::StationAddress, 6},
          {Reg::StationAddress, 1},
          {Reg::ModuleBaudRate, 1},
          {Reg::StopBits, 1},
          {Reg::Parity, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeModbusMaster module;
        const ModuleConfig current = PowerUpConfig();
        for (std::size_t i = 0; i < ConfigFields().size(); ++i)
            module.registers[ConfigFields()[i].reg] = current.values[i];
        module.registers[Reg::RandomId] = *current.id;
        module.registers[Reg::ModuleTemperature] = 250;
        module.blockAnswer = c.blockAnswer;
        ModuleLink link(module, {1, "fake", {}, 1});
        ModuleConfig wanted = current;
        // Only the station changes, to 11, so the link must follow the module to its new station
        // after the restart.
        wanted.SetStation(11);

        const ApplyReport report = ApplyConfig(link, current, wanted, [](const std::string&) {});

        EXPECT_TRUE(report.failed.empty());
        // An empty english text means no silence was reported.
        EXPECT_EQ(report.silence.english, "");
        EXPECT_EQ(link.Address().station, 11);
        Reads expected = readBack;
        expected.insert(expected.end(), c.afterRestart.begin(), c.afterRestart.end());
        EXPECT_EQ(module.reads, expected);
    }
}
