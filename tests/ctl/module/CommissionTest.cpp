#include "ctl/commands/CommandLine.h"
#include "ctl/module/Commission.h"
#include "ctl/module/Expectations.h"
#include "ctl/module/Sampling.h"
#include "ctl/line/StoppableMaster.h"
#include "protocol/RegisterMap.h"
#include "tests/ctl/line/FakeModbusMaster.h"
#include "tests/ctl/module/PowerUpConfig.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Vk35Ctl;
namespace Reg = RegisterMap::Register;

namespace {

// A fake module holding the factory configuration, every channel reading 50.0.
class FakeModule : public FakeModbusMaster {
public:
    std::function<void(std::size_t writes)> afterWrite = [](std::size_t) {};

    FakeModule()
    {
        const ModuleConfig config = PowerUpConfig();
        for (std::size_t i = 0; i < ConfigFields().size(); ++i)
            registers[ConfigFields()[i].reg] = config.values[i];
        registers[Reg::RandomId] = *config.id;
        for (int ch = 0; ch < RegisterMap::ChannelCount; ++ch) {
            registers[RegisterMap::ChannelRegister(Reg::PhysicalValue, ch)] = 500;
            registers[RegisterMap::ChannelRegister(Reg::AdNevra, ch)] = 12000;
        }
    }

    Vk35Ctl::Outcome Write(std::uint8_t station, std::uint16_t reg, std::uint16_t value) override
    {
        const Vk35Ctl::Outcome outcome = FakeModbusMaster::Write(station, reg, value);
        afterWrite(written.size());
        return outcome;
    }
};

const CommissionProgress Quiet{[](const std::string&, const std::string&) {}, [](int, int) {}};

std::vector<Reading> Values(std::initializer_list<double> values)
{
    std::vector<Reading> readings;
    for (const double value : values)
        readings.push_back({std::to_string(value), value});
    return readings;
}

}  // namespace

TEST(CommissionCommandLine, ExpectMayBeRepeatedAndWrongCombinationsAreRefused)
{
    const auto parsed = ParseCommandLine({"commission", "COM2", "cabinet.json", "--expect", "CH1=5±1", "--batch", "--expect",
                               "all=0+-2", "--samples", "3"});
    ASSERT_TRUE(parsed.invocation) << parsed.error;
    EXPECT_EQ(parsed.invocation->Value("--expect"), "CH1=5±1\nall=0+-2");

    const struct {
        std::vector<std::string_view> args;
        const char* reason;
    } refused[] = {
        {{"commission", "COM1"}, "needs more"},
        {{"commission", "COM1", "t.json", "--renumber", "3"}, "--renumber is for a bus"},
        {{"commission", "COM1", "t.json", "--station", "3", "--stations", "1-4"}, "--station is for the bench"},
        {{"commission", "COM1", "t.json", "--station", "248"}, "a station 1 to 247"},
        {{"commission", "COM1", "t.json", "--stations", "0-4"}, "--stations takes"},
        {{"commission", "COM1", "t.json", "--samples", "0"}, "--samples takes"},
    };
    for (const auto& c : refused) {
        const auto wrong = ParseCommandLine(c.args);
        EXPECT_FALSE(wrong.invocation) << c.reason;
        EXPECT_NE(wrong.error.find(c.reason), std::string::npos) << wrong.error;
    }
}

TEST(Expectations, ReadCHnOrAllWithATolerance)
{
    const struct {
        const char* text;
        int channel;  // 0-based; -1: all; -2: refused
        double value;
        double tolerance;
    } cases[] = {
        {"CH1=12.5±0.2", 0, 12.5, 0.2},  {"ch8=-3+-1", 7, -3, 1},      {"all=50±0.5", -1, 50, 0.5},
        {"CH3=7±0", 2, 7, 0},            {"CH9=1±1", -2, 0, 0},        {"CH0=1±1", -2, 0, 0},
        {"CH1=1", -2, 0, 0},             {"CH1=x±1", -2, 0, 0},        {"CH1=1±-1", -2, 0, 0},
        {"CH1.5=1±1", -2, 0, 0},         {"1=1±1", -2, 0, 0},          {"CH1=1±1±1", -2, 0, 0},
    };
    for (const auto& c : cases) {
        Expectations expectations{};
        const std::string error = AddExpectation(c.text, expectations);
        if (c.channel == -2) {
            EXPECT_FALSE(error.empty()) << c.text;
            EXPECT_TRUE(std::none_of(expectations.begin(), expectations.end(), [](const auto& e) { return e.has_value(); }))
                << c.text;
            continue;
        }
        ASSERT_TRUE(error.empty()) << c.text << ": " << error;
        for (int ch = 0; ch < RegisterMap::ChannelCount; ++ch) {
            const bool named = c.channel == -1 || c.channel == ch;
            ASSERT_EQ(expectations[ch].has_value(), named) << c.text << " CH" << ch + 1;
            if (named) {
                EXPECT_DOUBLE_EQ(expectations[ch]->value, c.value) << c.text;
                EXPECT_DOUBLE_EQ(expectations[ch]->tolerance, c.tolerance) << c.text;
            }
        }
    }
}

TEST(ChannelProof, FaultsRangeAndReferenceEachFailAChannel)
{
    const Expectation fifty{50, 0.5};
    const struct {
        const char* name;
        std::vector<Reading> readings;
        bool enabled;
        std::optional<Expectation> expected;
        ChannelVerdict verdict;
        const char* failingCheck;  // the check that fails, with a word of its detail
        const char* detail;
    } cases[] = {
        {"inside", Values({49.6, 50.5}), true, fifty, ChannelVerdict::Pass, "", ""},
        {"on the range's edges", Values({0, 100}), true, {}, ChannelVerdict::Pass, "", ""},
        {"open circuit", {{"开路", {}}, {"50", 50}}, true, {}, ChannelVerdict::Fail, "status", "开路 in 1 of 2"},
        {"measurement error", {{"50", 50}, {"错误", {}}}, true, {}, ChannelVerdict::Fail, "status", "错误 in 1 of 2"},
        {"above the range", Values({50, 100.1}), true, {}, ChannelVerdict::Fail, "range", "outside 0..100"},
        {"astray", Values({50, 50.6}), true, fifty, ChannelVerdict::Fail, "expected", "expected 50±0.5"},
        {"disabled though open", {{"开路", {}}}, false, fifty, ChannelVerdict::Disabled, "", ""},
    };
    for (const auto& c : cases) {
        const ChannelProof proof = ProveChannel(c.readings, c.enabled, 0, 100, c.expected);
        EXPECT_EQ(proof.verdict, c.verdict) << c.name;
        for (const Check& check : proof.checks) {
            EXPECT_EQ(check.passed, check.what != c.failingCheck) << c.name << ": " << check.what;
            if (check.what == c.failingCheck) {
                EXPECT_NE(check.detail.find(c.detail), std::string::npos) << c.name << ": " << check.detail;
            }
        }
    }
}

TEST(Commission, TheModuleIsConfirmedAndSampledAndAFaultyChannelNamed)
{
    FakeModule module;
    module.registers[RegisterMap::ChannelRegister(Reg::PhysicalValue, 1)] =
        static_cast<std::uint16_t>(RegisterMap::MeasurementError);
    module.registers[RegisterMap::ChannelRegister(Reg::AdNevra, 1)] = RegisterMap::NevraOpenCircuit;
    module.registers[RegisterMap::ChannelRegister(Reg::InputEnable, 3)] = 0;
    ModuleLink link(module, {1, "fake", {}, 1});
    CommissionRequest request{PowerUpConfig(), 4, {}};
    Set(request.wanted, RegisterMap::ChannelRegister(Reg::InputEnable, 3), 0);
    Set(request.wanted, RegisterMap::ChannelRegister(Reg::UpperLimit, 0), 800);

    const CommissionOutcome outcome = Commission(link, request, Quiet, [] { return false; });
    ASSERT_TRUE(outcome.after);
    EXPECT_EQ(outcome.after->values, request.wanted.values);
    EXPECT_EQ(outcome.written.size(), 1u);
    EXPECT_EQ(outcome.readings[0].size(), 4u);
    EXPECT_EQ(outcome.proofs[0].verdict, ChannelVerdict::Pass);
    EXPECT_EQ(outcome.proofs[1].verdict, ChannelVerdict::Fail);
    EXPECT_EQ(outcome.readings[1].front().text, "开路");
    EXPECT_EQ(outcome.proofs[3].verdict, ChannelVerdict::Disabled);
    EXPECT_EQ(outcome.FailedChannels(), std::vector<int>{2});
    EXPECT_EQ(outcome.Result(), ModuleResult::Fail);
    // A channel that fails its checks is the sensor's matter, not the line's.
    EXPECT_FALSE(outcome.CommunicationFailed());
    ASSERT_FALSE(outcome.reasons.empty());
    EXPECT_EQ(outcome.reasons.front().step, "prove");
    EXPECT_EQ(outcome.reasons.front().what.rfind("CH2 status: 开路 in 4 of 4 samples", 0), 0u)
        << outcome.reasons.front().what;

    module.registers[RegisterMap::ChannelRegister(Reg::PhysicalValue, 1)] = 500;
    module.registers[RegisterMap::ChannelRegister(Reg::AdNevra, 1)] = 12000;
    EXPECT_EQ(Commission(link, request, Quiet, [] { return false; }).Result(), ModuleResult::Pass);
}

TEST(Commission, AStopDuringTheWritesEndsAfterTheRegisterBeingWrittenAndPassesNothing)
{
    auto owned = std::make_unique<FakeModule>();
    FakeModule& module = *owned;
    bool stop = false;
    module.afterWrite = [&](std::size_t writes) { stop = stop || writes == 3; };
    StoppableMaster master(std::move(owned), [&] { return stop; });
    ModuleLink link(master, {1, "fake", {}, 1});
    CommissionRequest request{PowerUpConfig(), 4, {}};
    for (int ch = 0; ch < RegisterMap::ChannelCount; ++ch)
        Set(request.wanted, RegisterMap::ChannelRegister(Reg::UpperLimit, ch), static_cast<std::uint16_t>(900 + ch));
    Set(request.wanted, Reg::StationAddress, 11);

    const CommissionOutcome outcome = Commission(link, request, Quiet, [&] { return stop; });
    EXPECT_TRUE(outcome.stopped);
    EXPECT_EQ(outcome.Result(), ModuleResult::Stopped);
    ASSERT_EQ(module.written.size(), 3u);
    EXPECT_EQ(outcome.written.size(), 3u);  // each of them read back
    EXPECT_EQ(module.registers[Reg::StationAddress], 1);
    EXPECT_TRUE(outcome.readings[0].empty());
}
