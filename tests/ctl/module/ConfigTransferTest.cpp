#include "ctl/module/ConfigTransfer.h"
#include "protocol/RegisterMap.h"
#include "tests/ctl/line/FakeModbusMaster.h"

#include <gtest/gtest.h>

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
