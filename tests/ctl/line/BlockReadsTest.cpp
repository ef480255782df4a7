#include "ctl/line/BlockReads.h"
#include "tests/ctl/line/FakeModbusMaster.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace Vk35Ctl;

namespace {

// Three runs: 0x10-0x13; 0x20-0x25, read through 0x22 and 0x24 that nobody asks for; 0x40 alone.
const std::vector<std::uint16_t> Wanted{0x13, 0x10, 0x11, 0x12, 0x20, 0x21, 0x23, 0x25, 0x40};

// Each register reads as its own address plus 0x100, so that a value read from the wrong
// place shows.
std::uint16_t ValueOf(std::uint16_t reg)
{
    return static_cast<std::uint16_t>(reg + 0x100);
}

FakeModbusMaster ModuleWithRuns()
{
    FakeModbusMaster module;
    for (const std::uint16_t first : {0x10, 0x20, 0x40})
        for (std::uint16_t reg = first; reg < first + 6; ++reg)
            module.registers[reg] = ValueOf(reg);
    return module;
}

void ExpectEveryRegisterInPlace(const std::optional<std::map<std::uint16_t, std::uint16_t>>& values)
{
    ASSERT_TRUE(values);
    for (const std::uint16_t reg : Wanted) {
        ASSERT_TRUE(values->count(reg)) << reg;
        EXPECT_EQ(values->at(reg), ValueOf(reg)) << reg;
    }
}

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t found = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++found;
    return found;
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

TEST(BlockReads, EachRunIsOneRequest)
{
    FakeModbusMaster module = ModuleWithRuns();
    ModuleLink link(module, {});
    BlockReader reader(link);
    ExpectEveryRegisterInPlace(reader.Read(0x03, Wanted));
    const std::vector<std::pair<std::uint16_t, std::uint16_t>> blocks{{0x10, 4}, {0x20, 6}, {0x40, 1}};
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
        FakeModbusMaster module = ModuleWithRuns();
        module.blockAnswer = r.refusal;
        ModuleLink link(module, {});
        std::ostringstream notes;
        BlockReader reader(link, &notes);

        ExpectEveryRegisterInPlace(reader.Read(0x03, Wanted));
        // Two blocks tried, then the eight registers they hold that were asked for one at a
        // time, and the lone register as ever.
        EXPECT_EQ(module.reads.size(), 2u * r.asksOfEachBlock + 8u + 1u);

        module.reads.clear();
        ExpectEveryRegisterInPlace(reader.Read(0x03, Wanted));
        EXPECT_EQ(module.reads.size(), 9u);  // no block is tried again

        const std::string said = notes.str();
        EXPECT_EQ(Count(said, "one register at a time"), 2u) << said;
        EXPECT_EQ(Count(said, "reading 0x0020-0x0025 one register at a time"), 1u) << said;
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
        FakeModbusMaster module = ModuleWithRuns();
        module.blockAnswer = f.failure;
        ModuleLink link(module, {});
        BlockReader reader(link);
        EXPECT_FALSE(reader.Read(0x03, Wanted));
        EXPECT_EQ(module.reads.size(), f.asked);
        EXPECT_EQ(link.LastOutcome().failure, f.failure.failure);
    }
}

TEST(BlockReads, ARegisterBridgedButMissingFallsBackForItsRunOnly)
{
    FakeModbusMaster module = ModuleWithRuns();
    module.registers.erase(0x22);
    ModuleLink link(module, {});
    BlockReader reader(link);
    ExpectEveryRegisterInPlace(reader.Read(0x03, Wanted));
    // The run 0x20-0x25 without 0x22: its four registers asked for, one at a time; the rest in blocks.
    EXPECT_EQ(module.reads.size(), 3u + 4u);
}
