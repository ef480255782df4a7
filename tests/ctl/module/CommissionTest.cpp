/*
 * Runs Commission against FakeModule, an in-memory module built on FakeModbusMaster that starts
 * with the power-up configuration and healthy channel values. Each test first changes the fake or
 * the request, then checks the CommissionOutcome: which writes were read back, which stayed
 * unknown, the samples and per-channel verdicts, the reasons given, and the overall result. The
 * afterWrite hook runs after every write, so a test can stop the run or silence the module at a
 * chosen write. Commission receives the link, the request, progress callbacks and a stop
 * predicate; every test here passes a predicate that returns false except the stop test.
 */
#include "ctl/module/Commission.h"
#include "ctl/line/StoppableMaster.h"
#include "ctl/text/Language.h"
#include "protocol/RegisterMap.h"
#include "tests/ctl/line/FakeModbusMaster.h"
#include "tests/ctl/module/PowerUpConfig.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

using namespace Vk35Ctl;
namespace Reg = RegisterMap::Register;

namespace {

// A fake module holding the factory configuration, every channel reading 50.0.
class FakeModule : public FakeModbusMaster {
public:
    // Receives the size of `written` after the base class has handled the write, so a count of 3
    // means the third write just happened.
    std::function<void(std::size_t writes)> afterWrite = [](std::size_t) {};

    // Fills each configuration field's register from PowerUpConfig in ConfigFields order; the id
    // is dereferenced, so PowerUpConfig must carry one.
    FakeModule()
    {
        const ModuleConfig config = PowerUpConfig();
        for (std::size_t i = 0; i < ConfigFields().size(); ++i)
            registers[ConfigFields()[i].reg] = config.values[i];
        registers[Reg::RandomId] = *config.id;
        for (int ch = 0; ch < RegisterMap::ChannelCount; ++ch) {
            // 500 is the reading the class comment calls 50.0; the first test restores these same
            // two values to turn a failing channel back into a passing one.
            registers[RegisterMap::ChannelRegister(Reg::PhysicalValue, ch)] = 500;
            registers[RegisterMap::ChannelRegister(Reg::AdNevra, ch)] = 12000;
        }
    }

    // The base write runs first, so the hook sees this write recorded, and the base outcome is
    // returned unchanged.
    Vk35Ctl::Outcome Write(std::uint8_t station, std::uint16_t reg, std::uint16_t value) override
    {
        const Vk35Ctl::Outcome outcome = FakeModbusMaster::Write(station, reg, value);
        afterWrite(written.size());
        return outcome;
    }
};

// Drops both kinds of progress, so the tests check only the outcome.
const CommissionProgress Quiet{[](const std::string&, const std::string&) {}, [](int, int) {}};

}  // namespace

TEST(Commission, TheModuleIsConfirmedAndSampledAndAFaultyChannelNamed)
{
    FakeModule module;
    // Channel index 1 reads as a measurement error with an open-circuit status; reasons and
    // FailedChannels count from 1 and name it CH2, or 2.
    module.registers[RegisterMap::ChannelRegister(Reg::PhysicalValue, 1)] =
        static_cast<std::uint16_t>(RegisterMap::MeasurementError);
    module.registers[RegisterMap::ChannelRegister(Reg::AdNevra, 1)] = RegisterMap::NevraOpenCircuit;
    // The module already holds the wanted 0 for channel 3's enable, so the upper limit is the only
    // register left to write, which gives the single write expected below.
    module.registers[RegisterMap::ChannelRegister(Reg::InputEnable, 3)] = 0;
    ModuleLink link(module, {1, "fake", {}, 1});
    // The 4 matches the four samples kept per channel and the "4 of 4 samples" in the reason.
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

    // The same link and request run again with the channel restored; this time nothing fails.
    module.registers[RegisterMap::ChannelRegister(Reg::PhysicalValue, 1)] = 500;
    module.registers[RegisterMap::ChannelRegister(Reg::AdNevra, 1)] = 12000;
    EXPECT_EQ(Commission(link, request, Quiet, [] { return false; }).Result(), ModuleResult::Pass);
}

TEST(Commission, AStopDuringTheWritesEndsAfterTheRegisterBeingWrittenAndPassesNothing)
{
    // The module is moved into StoppableMaster while a reference stays behind to inspect it; the
    // same `stop` flag feeds both StoppableMaster and Commission.
    auto owned = std::make_unique<FakeModule>();
    FakeModule& module = *owned;
    bool stop = false;
    module.afterWrite = [&](std::size_t writes) { stop = stop || writes == 3; };
    StoppableMaster master(std::move(owned), [&] { return stop; });
    ModuleLink link(master, {1, "fake", {}, 1});
    CommissionRequest request{PowerUpConfig(), 4, {}};
    for (int ch = 0; ch < RegisterMap::ChannelCount; ++ch)
        Set(request.wanted, RegisterMap::ChannelRegister(Reg::UpperLimit, ch), static_cast<std::uint16_t>(900 + ch));
    request.wanted.SetStation(11);

    const CommissionOutcome outcome = Commission(link, request, Quiet, [&] { return stop; });
    EXPECT_TRUE(outcome.stopped);
    EXPECT_EQ(outcome.Result(), ModuleResult::Stopped);
    ASSERT_EQ(module.written.size(), 3u);
    EXPECT_EQ(outcome.written.size(), 3u);  // each of them read back
    // The station change never reached the module, and sampling never began.
    EXPECT_EQ(module.registers[Reg::StationAddress], 1);
    EXPECT_TRUE(outcome.readings[0].empty());
}

TEST(Commission, AWriteWhoseReadBackIsLostIsKeptAsUnknownWithTheValueAsked)
{
    FakeModule module;
    // The module carries out the second write, then nothing more is heard of it.
    module.afterWrite = [&](std::size_t writes) {
        if (writes == 2)
            module.answersLeft = 0;
    };
    ModuleLink link(module, {1, "fake", {}, 1});
    CommissionRequest request{PowerUpConfig(), 4, {}};
    Set(request.wanted, RegisterMap::ChannelRegister(Reg::UpperLimit, 0), 800);
    Set(request.wanted, RegisterMap::ChannelRegister(Reg::UpperLimit, 1), 801);

    const CommissionOutcome outcome = Commission(link, request, Quiet, [] { return false; });
    EXPECT_EQ(outcome.written.size(), 1u);
    ASSERT_EQ(outcome.unknown.size(), 1u);
    // Index 1 is reported as CH2; `asked` keeps the requested value, and the fake's register shows
    // that the write did take effect.
    EXPECT_EQ(outcome.unknown[0].field, "CH2 upper_limit_tenths");
    EXPECT_EQ(outcome.unknown[0].reg, RegisterMap::ChannelRegister(Reg::UpperLimit, 1));
    EXPECT_EQ(outcome.unknown[0].asked, 801);
    EXPECT_EQ(module.registers[outcome.unknown[0].reg], 801);
    EXPECT_TRUE(outcome.CommunicationFailed());
    EXPECT_EQ(outcome.Result(), ModuleResult::Fail);
}

TEST(Commission, WhatConfirmedTheRestartIsNotAskedAgainByTheReadBack)
{
    using Reads = std::vector<std::pair<std::uint16_t, std::uint16_t>>;
    FakeModule module;
    module.registers[Reg::ModuleTemperature] = 250;
    std::size_t readsAtRestart = 0;
    // Records how many reads came before the Restart write, so the reads after it can be picked
    // out.
    module.afterWrite = [&](std::size_t) {
        if (module.written.back().first == Reg::Restart)
            readsAtRestart = module.reads.size();
    };
    ModuleLink link(module, {1, "fake", {}, 1});
    CommissionRequest request{PowerUpConfig(), 1, {}};
    // A new station address makes Commission restart the module.
    request.wanted.SetStation(11);

    const CommissionOutcome outcome = Commission(link, request, Quiet, [] { return false; });

    EXPECT_EQ(outcome.Result(), ModuleResult::Pass);
    ASSERT_TRUE(outcome.after);
    EXPECT_EQ(outcome.after->ValueOf(Reg::StationAddress), 11);
    EXPECT_EQ(outcome.after->id, PowerUpConfig().id);
    ASSERT_GE(module.reads.size(), readsAtRestart + 7);
    const Reads afterRestart(module.reads.begin() + static_cast<std::ptrdiff_t>(readsAtRestart),
                             module.reads.begin() + static_cast<std::ptrdiff_t>(readsAtRestart + 7));
    // The seven reads that follow the restart must be exactly these, in this order, as the fake
    // records them.
    EXPECT_EQ(afterRestart,
              (Reads{{0x1E, 6}, {0x3C, 8}, {0x50, 8}, {0xC8, 8}, {0xDC, 1}, {0x17C, 8}, {0x258, 8}}));
}

// A person reads why in the run's language; the record and a script read the same English
// whatever the language, with an id beside.
TEST(Commission, WhyIsToldInChineseAndRecordedInEnglish)
{
    // QCoreApplication keeps references to argc and argv, so both are declared before the app and
    // live as long as it does.
    int argc = 1;
    char name[] = "ctl_module_tests";
    char* argv[] = {name, nullptr};
    const QCoreApplication app(argc, argv);
    const struct {
        const char* name;
        std::function<void(FakeModule&)> make;
        std::string id;
        std::string what;  // the English reason starts so, the shown one as `shownWhat`
        std::string shownWhat;
        std::string next;
        std::string shownNext;
        bool problem;
    } cases[] = {
        {"silent", [](FakeModule& module) { module.answersLeft = 0; }, "read.unread",
         "the configuration could not be read: ", "无法读取配置: ",
         "check the wiring and power, then let vk35ctl doctor COM4 look at the line; for a slow adapter raise "
         "--timeout-margin",
         "请检查接线和电源，再用 vk35ctl doctor COM4 检查总线；转换器较慢时请加大 --timeout-margin", true},
        {"open circuit",
         [](FakeModule& module) {
             module.registers[RegisterMap::ChannelRegister(Reg::PhysicalValue, 1)] =
                 static_cast<std::uint16_t>(RegisterMap::MeasurementError);
             module.registers[RegisterMap::ChannelRegister(Reg::AdNevra, 1)] = RegisterMap::NevraOpenCircuit;
         },
         "prove.status", "CH2 status: 开路 in 4 of 4 samples", "CH2 状态: 4 个采样中 4 个开路",
         "check the sensor on CH2 and its wiring", "请检查 CH2 的传感器及其接线", false},
    };
    for (const auto& c : cases) {
        // Each case runs in Chinese and switches back to English before any assertion, so a failed
        // check cannot leave later tests in Chinese.
        ASSERT_TRUE(Speak(Language::Chinese));
        FakeModule module;
        c.make(module);
        ModuleLink link(module, {4, "fake", {}, 1});
        std::vector<std::string> shown;
        const CommissionProgress progress{
            [&](const std::string&, const std::string& text) { shown.push_back(text); }, [](int, int) {}};

        const CommissionOutcome outcome =
            Commission(link, CommissionRequest{PowerUpConfig(), 4, {}}, progress, [] { return false; });
        Speak(Language::English);

        // Each case yields exactly one reason: the silent module stops at the read, and the open
        // channel fails only its checks.
        ASSERT_EQ(outcome.reasons.size(), 1u) << c.name;
        const Reason& reason = outcome.reasons.front();
        EXPECT_EQ(reason.id, c.id);
        EXPECT_EQ(reason.what.rfind(c.what, 0), 0u) << reason.what;
        // Nothing of the run's language in the English, the line's own words included; the
        // module's value texts are the window's own.
        const QString english = QString::fromStdString(reason.what).remove(QStringLiteral("开路"));
        EXPECT_TRUE(std::none_of(english.begin(), english.end(), [](QChar c) { return c.unicode() >= 0x2E80; }))
            << reason.what;
        EXPECT_EQ(reason.next, c.next);
        EXPECT_EQ(reason.shownWhat.rfind(c.shownWhat, 0), 0u) << reason.shownWhat;
        EXPECT_EQ(reason.shownNext, c.shownNext);
        // A channel's failure is the record's verdict on the channel, not one of its problems.
        if (c.problem) {
            EXPECT_EQ(outcome.problemIds, std::vector<std::string>{c.id});
            EXPECT_EQ(outcome.problems, std::vector<std::string>{reason.Text()});
            EXPECT_EQ(shown, std::vector<std::string>{reason.ShownText()});
        }
    }
}
