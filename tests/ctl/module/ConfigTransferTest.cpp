#include "ctl/module/ConfigTransfer.h"
#include "protocol/RegisterMap.h"
#include "tests/ctl/line/FakeModbusMaster.h"
#include "tests/ctl/module/PowerUpConfig.h"

#include <gtest/gtest.h>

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
    for (const ConfigField& field : ConfigFields())
        module.registers[field.reg] = field.reg;
    module.registers[Reg::RandomId] = Reg::RandomId;
    module.registers[Reg::ModuleTemperature] = 250;
    ModuleLink link(module, {});
    BlockReader reader(link);

    const auto config = ReadConfig(reader);

    ASSERT_TRUE(config);
    const auto& fields = ConfigFields();
    ASSERT_EQ(config->values.size(), fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i)
        EXPECT_EQ(config->values[i], fields[i].reg) << fields[i].name;
    EXPECT_EQ(config->id, Reg::RandomId);
    const std::vector<std::pair<std::uint16_t, std::uint16_t>> blocks{
        {0x1E, 6}, {0x3C, 8}, {0x50, 8}, {0xC8, 8}, {0xDC, 1}, {0x17C, 8}, {0x258, 8}};
    EXPECT_EQ(module.reads, blocks);
}

TEST(ApplyConfig, AfterTheRestartTheCommunicationSettingsAreReadInOneRequestWhereTheModuleAllowsIt)
{
    using Reads = std::vector<std::pair<std::uint16_t, std::uint16_t>>;
    const Reads readBack{{Reg::StationAddress, 1}};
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
        Set(wanted, Reg::StationAddress, 11);

        const ApplyReport report = ApplyConfig(link, current, wanted, [](const std::string&) {});

        EXPECT_TRUE(report.failed.empty());
        EXPECT_EQ(report.silence.english, "");
        EXPECT_EQ(link.Address().station, 11);
        Reads expected = readBack;
        expected.insert(expected.end(), c.afterRestart.begin(), c.afterRestart.end());
        EXPECT_EQ(module.reads, expected);
    }
}
