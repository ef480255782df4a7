#include "ctl/line/BlockReads.h"
#include "ctl/module/ConfigTransfer.h"
#include "protocol/RegisterMap.h"
#include "tests/ctl/line/FakeModbusMaster.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace Vk35Ctl;
namespace Reg = RegisterMap::Register;

namespace {

// A module whose configuration registers and the temperature between them all read as their
// own address, so that a value read from the wrong place shows.
FakeModbusMaster ModuleWithConfiguration()
{
    FakeModbusMaster module;
    for (const ConfigField& field : ConfigFields())
        module.registers[field.reg] = field.reg;
    module.registers[Reg::RandomId] = Reg::RandomId;
    module.registers[Reg::ModuleTemperature] = 250;
    return module;
}

void ExpectEveryRegisterInPlace(const ModuleConfig& config)
{
    const auto& fields = ConfigFields();
    ASSERT_EQ(config.values.size(), fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i)
        EXPECT_EQ(config.values[i], fields[i].reg) << fields[i].name;
    EXPECT_EQ(config.id, Reg::RandomId);
}

}  // namespace

TEST(RegisterRuns, RegistersThatLieTogetherAreOneRequest)
{
    const struct {
        const char* name;
        std::vector<std::uint16_t> registers;
        std::uint16_t bridged;
        std::vector<RegisterRun> runs;
    } cases[] = {
        {"unsorted with repeats", {5, 3, 4, 3, 9}, 0, {{3, 3}, {9, 1}}},
        {"a gap read through", {1, 3, 6}, 1, {{1, 3}, {6, 1}}},
        {"a gap too wide", {1, 5}, 2, {{1, 1}, {5, 1}}},
        {"no more than a reply holds", {0, 124, 125, 126}, 124, {{0, 125}, {125, 2}}},
        {"the top of the map", {0xFFFE, 0xFFFF}, 0, {{0xFFFE, 2}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RunsOf(c.registers, c.bridged), c.runs) << c.name;
}

TEST(BlockReads, TheWholeConfigurationComesInSevenRequests)
{
    FakeModbusMaster module = ModuleWithConfiguration();
    ModuleLink link(module, {});
    BlockReader reader(link);
    const auto config = ReadConfig(reader);
    ASSERT_TRUE(config);
    ExpectEveryRegisterInPlace(*config);
    const std::vector<std::pair<std::uint16_t, std::uint16_t>> blocks{
        {0x1E, 6}, {0x3C, 8}, {0x50, 8}, {0xC8, 8}, {0xDC, 1}, {0x17C, 8}, {0x258, 8}};
    EXPECT_EQ(module.reads, blocks);
}

TEST(BlockReads, ARefusedRunIsReadOneByOneSaidOnceAndRemembered)
{
    const struct {
        const char* name;
        Outcome refusal;
        std::size_t asksOfEachBlock;  // silence may be a lost reply, so the block is asked again
    } refusals[] = {
        {"illegal data address", {Failure::Exception, 0x02}, 1},
        {"illegal data value", {Failure::Exception, 0x03}, 1},
        {"no reply", {Failure::NoReply}, 1 + DefaultRetries},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.name);
        FakeModbusMaster module = ModuleWithConfiguration();
        module.blockAnswer = r.refusal;
        ModuleLink link(module, {});
        std::ostringstream notes;
        BlockReader reader(link, &notes);

        const auto first = ReadConfig(reader);
        ASSERT_TRUE(first);
        ExpectEveryRegisterInPlace(*first);
        // Six blocks tried, then the 46 registers asked for one at a time.
        EXPECT_EQ(module.reads.size(), 6u * r.asksOfEachBlock + 46u);

        module.reads.clear();
        ASSERT_TRUE(ReadConfig(reader));
        EXPECT_EQ(module.reads.size(), 46u);  // no block is tried again

        const std::string said = notes.str();
        std::size_t lines = 0;
        for (std::size_t at = said.find("one register at a time"); at != std::string::npos;
             at = said.find("one register at a time", at + 1))
            ++lines;
        EXPECT_EQ(lines, 6u) << said;
        EXPECT_NE(said.find("reading 0x003C-0x0043 one register at a time"), std::string::npos) << said;
    }
}

TEST(BlockReads, AnyOtherFailureOfABlockIsAFailure)
{
    const struct {
        Outcome failure;
        std::size_t asked;  // a garbled reply is asked for again, a refusal is the module's word
    } failures[] = {{{Failure::Exception, 0x04}, 1},
                    {{Failure::BadCrc}, 1 + DefaultRetries},
                    {{Failure::BadReply}, 1 + DefaultRetries}};
    for (const auto& f : failures) {
        FakeModbusMaster module = ModuleWithConfiguration();
        module.blockAnswer = f.failure;
        ModuleLink link(module, {});
        BlockReader reader(link);
        EXPECT_FALSE(ReadConfig(reader));
        EXPECT_EQ(module.reads.size(), f.asked);
        EXPECT_EQ(link.LastOutcome().failure, f.failure.failure);
    }
}

TEST(BlockReads, ARegisterBridgedButMissingFallsBackForItsRunOnly)
{
    FakeModbusMaster module = ModuleWithConfiguration();
    module.registers.erase(Reg::ModuleTemperature);
    ModuleLink link(module, {});
    BlockReader reader(link);
    const auto config = ReadConfig(reader);
    ASSERT_TRUE(config);
    ExpectEveryRegisterInPlace(*config);
    // The run 0x1E-0x23 without the temperature: five registers, one at a time; the rest in blocks.
    EXPECT_EQ(module.reads.size(), 7u + 5u);
}
