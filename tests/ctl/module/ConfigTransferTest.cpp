#include "ctl/module/ConfigTransfer.h"
#include "protocol/GuardCodes.h"
#include "protocol/RegisterMap.h"
#include "tests/ctl/line/FakeModbusMaster.h"
#include "tests/ctl/module/PowerUpConfig.h"

#include <gtest/gtest.h>

using namespace Vk35Ctl;
namespace Reg = RegisterMap::Register;

namespace {

// Puts a configuration into the fake module's registers, with its ID.
void Hold(FakeModbusMaster& module, const ModuleConfig& config)
{
    const auto& fields = ConfigFields();
    for (std::size_t i = 0; i < fields.size(); ++i)
        module.registers[fields[i].reg] = config.values[i];
    module.registers[Reg::RandomId] = *config.id;
}

}  // namespace

TEST(ApplyConfig, CommunicationSettingsGoLastThenRestartAndConfirmAtTheNewLine)
{
    FakeModbusMaster module;
    const ModuleConfig current = PowerUpConfig();
    Hold(module, current);
    ModuleConfig wanted = current;
    Set(wanted, Reg::StationAddress, 9);
    Set(wanted, Reg::ModuleBaudRate, 11);  // 115200
    Set(wanted, RegisterMap::ChannelRegister(Reg::UpperLimit, 7), 1250);
    Set(wanted, Reg::SensorType, 0x10);

    ModuleLink link(module, {1, "/dev/fake", Line{}, 1});
    std::vector<std::string> lines;
    const ApplyReport report = ApplyConfig(link, current, wanted, [&](const std::string& l) { lines.push_back(l); });

    EXPECT_TRUE(report.silence.empty() && report.failed.empty() && !report.stopped) << report.silence;
    using Write = std::pair<std::uint16_t, std::uint16_t>;
    EXPECT_EQ(module.written, (std::vector<Write>{{Reg::SensorType, 0x10},
                                                   {RegisterMap::ChannelRegister(Reg::UpperLimit, 7), 1250},
                                                   {Reg::ModuleBaudRate, 11},
                                                   {Reg::StationAddress, 9},
                                                   {Reg::Restart, GuardCodes::RestartCode}}));
    ASSERT_EQ(module.opened.size(), 1u);  // the link was opened before; this is the re-open
    EXPECT_EQ(module.opened[0].baud, 115200u);
    EXPECT_EQ(link.Address().station, 9);
    EXPECT_EQ(report.changed.size(), 4u);
    EXPECT_EQ(lines.back().rfind("confirmed at COM1 (/dev/fake) at 115200 8 N 1, station 9", 0), 0u) << lines.back();
}

TEST(ApplyConfig, WhatTheModuleRefusesOrDoesNotKeepFailsAndKeepsTheLine)
{
    FakeModbusMaster module;
    const ModuleConfig current = PowerUpConfig();
    Hold(module, current);
    const std::uint16_t refusedReg = RegisterMap::ChannelRegister(Reg::Calibration, 2);
    const std::uint16_t ignoredReg = RegisterMap::ChannelRegister(Reg::LowerLimit, 4);
    module.refused.insert(refusedReg);
    module.ignored.insert(ignoredReg);
    ModuleConfig wanted = current;
    Set(wanted, refusedReg, 50);
    Set(wanted, ignoredReg, 10);
    Set(wanted, Reg::Parity, 2);

    ModuleLink link(module, {1, "/dev/fake", Line{}, 1});
    const ApplyReport report = ApplyConfig(link, current, wanted, [](const std::string&) {});

    EXPECT_TRUE(report.silence.empty()) << report.silence;
    ASSERT_EQ(report.failed.size(), 3u);
    EXPECT_NE(report.failed[0].find("CH3 calibration_tenths: 50 refused"), std::string::npos) << report.failed[0];
    EXPECT_NE(report.failed[0].find("exception 03 (非法数据值)"), std::string::npos) << report.failed[0];
    EXPECT_NE(report.failed[1].find("CH5 lower_limit_tenths: wrote 10, reads back 0"), std::string::npos)
        << report.failed[1];
    EXPECT_NE(report.failed[2].find("parity: not written"), std::string::npos) << report.failed[2];
    for (const auto& write : module.written)
        EXPECT_TRUE(write.first != Reg::Parity && write.first != Reg::Restart);
    EXPECT_TRUE(module.opened.empty());
}

TEST(ApplyConfig, AModuleThatFallsSilentEndsTheApplyWithWhatWasWrittenNotWrittenAndUnknown)
{
    FakeModbusMaster module;
    const ModuleConfig current = PowerUpConfig();
    Hold(module, current);
    ModuleConfig wanted = current;
    for (int ch = 0; ch < RegisterMap::ChannelCount; ++ch)
        Set(wanted, RegisterMap::ChannelRegister(Reg::UpperLimit, ch), 2000);
    module.answersLeft = 4;  // two writes with their read-backs, then a write unanswered

    ModuleLink link(module, {1, "/dev/fake", Line{}, 1});
    const ApplyReport report = ApplyConfig(link, current, wanted, [](const std::string&) {});

    EXPECT_FALSE(report.silence.empty());
    EXPECT_EQ(report.changed.size(), 2u);
    // The third write may have taken: neither its echo nor a read-back tells.
    EXPECT_EQ(report.unknown, std::vector<std::string>{"CH3 upper_limit_tenths"});
    EXPECT_EQ(report.notWritten, (std::vector<std::string>{"CH4 upper_limit_tenths", "CH5 upper_limit_tenths",
                                                           "CH6 upper_limit_tenths", "CH7 upper_limit_tenths",
                                                           "CH8 upper_limit_tenths"}));
    EXPECT_EQ(report.silence.rfind("no reply to function 06 at register 0x003E from COM1 (/dev/fake) at 9600 8 N 1, "
                                   "station 1",
                                   0),
              0u)
        << report.silence;
}

TEST(ApplyConfig, OneAndAHalfStopBitsCannotBeConfirmedSoNothingIsWritten)
{
    FakeModbusMaster module;
    const ModuleConfig current = PowerUpConfig();
    Hold(module, current);
    ModuleConfig wanted = current;
    Set(wanted, Reg::StopBits, 1);
    Set(wanted, Reg::SensorType, 0x01);

    ModuleLink link(module, {1, "/dev/fake", Line{}, 1});
    const ApplyReport report = ApplyConfig(link, current, wanted, [](const std::string&) {});

    EXPECT_TRUE(report.silence.empty()) << report.silence;
    EXPECT_FALSE(report.failed.empty());
    EXPECT_TRUE(module.written.empty());
}

TEST(ApplyConfig, AStopEndsAfterTheRegisterInHandAndListsWhatWasNotWritten)
{
    const ModuleConfig current = PowerUpConfig();
    ModuleConfig wanted = current;
    Set(wanted, Reg::SensorType, 0x10);
    Set(wanted, RegisterMap::ChannelRegister(Reg::UpperLimit, 7), 1250);
    Set(wanted, Reg::Parity, 2);
    Set(wanted, Reg::StationAddress, 9);
    // In the order they are written.
    const std::vector<std::string> fields{"sensor_type", "CH8 upper_limit_tenths", "parity", "station"};

    const struct {
        const char* name;
        std::size_t writesBeforeStop;  // each write with its read-back
        std::vector<std::string> awaitingRestart;
    } cases[] = {
        {"before the first write", 0, {}},
        {"among the channels", 1, {}},
        {"between two communication settings", 3, {"parity"}},
        {"before the restart", 4, {"parity", "station"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeModbusMaster module;
        Hold(module, current);
        ModuleLink link(module, {1, "/dev/fake", Line{}, 1});
        const ApplyReport report = ApplyConfig(link, current, wanted, [](const std::string&) {},
                                               [&] { return module.written.size() >= c.writesBeforeStop; });

        EXPECT_TRUE(report.silence.empty()) << report.silence;
        EXPECT_TRUE(report.stopped);
        ASSERT_EQ(report.changed.size(), c.writesBeforeStop);
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const bool written = i < c.writesBeforeStop;
            if (written) {
                EXPECT_EQ(report.changed[i].rfind(fields[i] + ":", 0), 0u) << report.changed[i];
            } else {
                EXPECT_NE(std::find(report.notWritten.begin(), report.notWritten.end(), fields[i]),
                          report.notWritten.end())
                    << fields[i];
            }
        }
        EXPECT_EQ(report.notWritten.size(), fields.size() - c.writesBeforeStop);
        EXPECT_EQ(report.awaitingRestart, c.awaitingRestart);
        // What the module holds is exactly what the report says was written, and it was not restarted.
        EXPECT_EQ(module.written.size(), c.writesBeforeStop);
        EXPECT_EQ(module.registers[Reg::StationAddress], c.writesBeforeStop >= 4 ? 9 : 1);
        EXPECT_TRUE(module.opened.empty());
    }
}
