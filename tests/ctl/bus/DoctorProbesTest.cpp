#include "ctl/bus/DoctorFindings.h"
#include "ctl/bus/DoctorProbes.h"
#include "protocol/RegisterMap.h"
#include "tests/ctl/bus/BusFrames.h"
#include "tests/ctl/line/FakeRawLine.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace Vk35Ctl;
using namespace BusFrames;
using namespace std::chrono_literals;
using Piece = FakeRawLine::Piece;
using Clock = RawLine::Clock;
namespace Reg = RegisterMap::Register;

const Line Factory{9600, 1, 'N'};

// A module on the scripted line: it answers reads of function 03 at its own settings, to its
// own station or to station 0, naming the station asked, from registers that read 0 unless set.
struct ScriptedModule {
    std::uint8_t station = 1;
    Line line = Factory;
    Clock::duration turnaround = 3ms;
    std::map<std::uint16_t, std::uint16_t> registers;
};

std::optional<Module1::Bytes> ReplyOf(const ScriptedModule& module, const Module1::Bytes& request, const Line& line)
{
    const bool heard = line.baud == module.line.baud && line.parity == module.line.parity
                       && Module1::CheckFrameCrc(request, static_cast<int>(request.size()));
    if (!heard || (request[0] != module.station && request[0] != 0) || request[1] != RegisterMap::Function::ReadHolding)
        return std::nullopt;
    const auto first = static_cast<std::uint16_t>(request[2] << 8 | request[3]);
    const auto count = static_cast<std::uint16_t>(request[4] << 8 | request[5]);
    Module1::Bytes reply{request[0], request[1], static_cast<std::uint8_t>(2 * count)};
    for (std::uint16_t reg = first; reg < first + count; ++reg) {
        const auto set = module.registers.find(reg);
        const std::uint16_t value = reg == Reg::StationAddress ? module.station
                                    : set == module.registers.end() ? 0
                                                                    : set->second;
        reply.push_back(static_cast<std::uint8_t>(value >> 8));
        reply.push_back(static_cast<std::uint8_t>(value));
    }
    return Framed(reply);
}

// The reply can be read once its last byte is in: the module's turnaround and its time on the wire.
Clock::duration ReadableAfter(const ScriptedModule& module, const Module1::Bytes& reply, const Line& line)
{
    return module.turnaround
           + std::chrono::duration_cast<Clock::duration>(
               RtuLine::WireTime(FramingOf(line), static_cast<double>(reply.size())));
}

// Every module on the line answers for itself; `spoil`, when given, may change the n-th reply
// of the first module (counted from 0), or take it away.
FakeRawLine::Answers Modules(std::vector<ScriptedModule> modules,
                             std::function<std::optional<Module1::Bytes>(int, Module1::Bytes)> spoil = {})
{
    // Each line that takes these answers counts its own replies.
    return [=, replies = 0](const Module1::Bytes& request, const Line& line) mutable {
        std::vector<Piece> pieces;
        for (std::size_t i = 0; i < modules.size(); ++i) {
            auto reply = ReplyOf(modules[i], request, line);
            if (reply && i == 0 && spoil)
                reply = spoil(replies++, *reply);
            if (reply)
                pieces.push_back({ReadableAfter(modules[i], *reply, line), *reply});
        }
        return pieces;
    };
}

// An adapter that hears itself: each request comes back before anything answers it.
FakeRawLine::Answers Echoing(FakeRawLine::Answers behind)
{
    return [=](const Module1::Bytes& request, const Line& line) {
        std::vector<Piece> pieces{{Clock::duration::zero(), request}};
        for (Piece& piece : behind(request, line))
            pieces.push_back(std::move(piece));
        return pieces;
    };
}

// Another master reading the module every `every`, for `lasting`.
std::vector<Piece> OtherMaster(Clock::duration every, Clock::duration lasting)
{
    std::vector<Piece> frames;
    for (Clock::duration at = every; at < lasting; at += every)
        frames.push_back({at, OtherMastersRead});
    return frames;
}

// A healthy module whose every `every`-th reply (counted from 0) a busy computer holds back
// in the middle for `pause`; `lost` bytes of its tail never come.
FakeRawLine::Answers HeldBack(Clock::duration pause, int every = 1, std::size_t lost = 0)
{
    return [=, replies = 0, module = Modules({{}})](const Module1::Bytes& request, const Line& line) mutable {
        std::vector<Piece> pieces = module(request, line);
        if (pieces.size() != 1 || replies++ % every != 0)
            return pieces;
        const Module1::Bytes reply = pieces.front().bytes;
        const auto split = reply.begin() + 3;
        const auto byteTime = std::chrono::duration_cast<Clock::duration>(RtuLine::WireTime(FramingOf(line), 1));
        const Clock::duration firstAt = pieces.front().at - byteTime * static_cast<int>(reply.size() - 3);
        return std::vector<Piece>{{firstAt, Module1::Bytes(reply.begin(), split)},
                                  {pieces.front().at + pause,
                                   Module1::Bytes(split, reply.end() - static_cast<std::ptrdiff_t>(lost))}};
    };
}

// The module misses the reply to its `late`-th read and gives it with the next one's.
FakeRawLine::Answers LateOnce(int late)
{
    return [=, replies = 0, module = Modules({{}}), held = std::vector<Piece>{}](const Module1::Bytes& request,
                                                                                  const Line& line) mutable {
        std::vector<Piece> pieces = module(request, line);
        const int n = replies++;
        if (n == late) {
            held = pieces;
            return std::vector<Piece>{};
        }
        // Just ahead of the new reply, so that doctor hears both.
        if (n == late + 1)
            for (const Piece& piece : held)
                pieces.insert(pieces.begin(), Piece{2ms, piece.bytes});
        return pieces;
    };
}

struct DoctorCase {
    std::string name;
    FakeRawLine::Answers answers;
    std::vector<Piece> traffic;
    std::vector<std::string> findings;  // their ids, the most likely cause first
    std::string says;                   // in the first finding's words
    int reads;                          // health reads made; none, and nothing is sent
};

void PrintTo(const DoctorCase& c, std::ostream* out)
{
    *out << c.name;
}

ScriptedModule At(Line line, std::uint8_t station = 1)
{
    ScriptedModule module;
    module.station = station;
    module.line = line;
    return module;
}

std::vector<DoctorCase> DoctorCases()
{
    ScriptedModule slow;
    slow.turnaround = 80ms;
    ScriptedModule openLoop;
    openLoop.registers[Reg::AnalogType + 2] = RegisterMap::AnalogTypes[RegisterMap::AnalogPosition::MA4to20].code;
    openLoop.registers[Reg::AdNevra + 2] = RegisterMap::NevraOpenCircuit;
    // A second module at the same station, its reply right behind the first one's.
    ScriptedModule twin;
    twin.turnaround = 12ms;
    const auto flipCrcOfEveryFourth = [](int n, Module1::Bytes reply) -> std::optional<Module1::Bytes> {
        if (n % 4 == 3)
            reply.back() ^= 0x40;
        return reply;
    };
    const auto silentAtFirst = [](int n, Module1::Bytes reply) -> std::optional<Module1::Bytes> {
        return n < 2 ? std::nullopt : std::optional{reply};
    };
    const auto dropsOne = [](int n, Module1::Bytes reply) -> std::optional<Module1::Bytes> {
        return n == 5 ? std::nullopt : std::optional{reply};
    };
    return {
        {"HealthyModule", Modules({{}}), {}, {}, "", 20},
        {"NoReply", {}, {}, {"silent"}, "nothing answers at any of the module's rates and parities", 3},
        {"TwoModulesAtOneStation", Modules({{}, twin}), {}, {"clash"}, "two modules answer station 1: 20 of 20", 20},
        {"WrongRate", Modules({At({19200, 1, 'N'})}), {}, {"settings"},
         "nothing answers at 9600 8 N 1; the module answers at 19200 8 N 1, station 1", 3},
        {"WrongParity", Modules({At({9600, 1, 'E'})}), {}, {"settings"}, "the module answers at 9600 8 E 1", 3},
        {"WrongStation", Modules({At(Factory, 7)}), {}, {"station"}, "the module answers station 7, not station 1", 3},
        {"AdapterEchoes", Echoing(Modules({{}})), {}, {"echo"}, "20 of 20 (100%) requests came back", 20},
        {"BusyBus", Modules({{}}), OtherMaster(20ms, 5s), {"busy"}, "the line is never quiet", 0},
        {"AnotherMasterWithPauses", Modules({{}}), OtherMaster(20ms, 500ms), {"master"},
         "another master is polling this line", 0},
        {"WrongCrcs", Modules({{}}, flipCrcOfEveryFourth), {}, {"noise"}, "5 of 20 (25%) replies had the right length", 20},
        {"ADroppedReply", Modules({{}}, dropsOne), {}, {"dropouts"}, "1 of 20 (5%) reads had no reply", 20},
        {"JustPoweredUp", Modules({{}}, silentAtFirst), {}, {"powerup"}, "did not answer the first reads", 20},
        {"SlowModule", Modules({slow}), {}, {"slow"}, "even the fastest reply took 87.3 ms against 19.3 ms on the wire", 20},
        {"OpenLoop", Modules({openLoop}), {}, {"channel"}, "CH3 reports 开路 (4~20mA)", 20},
        // A reply that a program before doctor stopped waiting for: one frame is no master.
        {"OneStrayReplyBeforeTheReads", Modules({{}}), {{5ms, StationReply}}, {"stray"},
         "one stray frame came while doctor listened, a reply from station 1, and nothing more in 2.0 s", 20},
        {"OneExchangeBeforeTheReads", Modules({{}}), {{5ms, OtherMastersRead}, {20ms, StationReply}}, {"stray"},
         "2 stray frames came while doctor listened, the first a request to station 1", 20},
        {"TwoExchangesMakeAMaster", Modules({{}}),
         {{5ms, OtherMastersRead}, {20ms, StationReply}, {400ms, OtherMastersRead}, {415ms, StationReply}},
         {"master"}, "another master is polling this line: 2 requests that doctor did not send in 2.0 s (1.0 a second), 4 frames", 0},
        // A busy computer holds bytes back; what it could have made needs more evidence.
        {"RepliesHeldBackInTheMiddle", HeldBack(30ms), {}, {}, "", 20},
        {"AFewCutShortAfterAPause", HeldBack(30ms, 10, 2), {}, {}, "", 20},
        {"ManyCutShortAfterAPause", HeldBack(30ms, 4, 2), {}, {"noise"},
         "5 of 20 (25%) came garbled (cut short, too long or with bytes behind them); 5 of them this computer could "
         "have made", 20},
        {"AReplyLateForItsReadCameWithTheNext", LateOnce(5), {}, {"dropouts"}, "1 of 20 (5%) reads had no reply", 20},
    };
}

class DoctorProbes : public ::testing::TestWithParam<DoctorCase> {};

TEST_P(DoctorProbes, TheScriptedLineGivesItsFindings)
{
    const DoctorCase& c = GetParam();
    FakeRawLine line(c.answers);
    line.Carry(c.traffic);
    const DoctorPlan plan{.device = "scripted", .line = Factory, .station = 1, .reads = 20};
    ASSERT_EQ(line.Open(plan.device, plan.line, RawLine::Access::Talk), "");

    const DoctorReport report = Examine(line, plan);
    const std::vector<Finding> findings = Findings(report, plan);

    std::vector<std::string> ids;
    for (const Finding& finding : findings)
        ids.push_back(finding.id);
    EXPECT_EQ(ids, c.findings);
    if (!c.says.empty()) {
        ASSERT_FALSE(findings.empty());
        EXPECT_NE(findings.front().finding.find(c.says), std::string::npos) << findings.front().finding;
    }
    EXPECT_EQ(report.health.probes, c.reads);
    EXPECT_EQ(line.Sent().empty(), c.reads == 0);
    EXPECT_EQ(NothingAnswers(report), c.findings == std::vector<std::string>{"silent"});
    EXPECT_TRUE(report.portError.empty()) << report.portError;
}

INSTANTIATE_TEST_SUITE_P(Line, DoctorProbes, ::testing::ValuesIn(DoctorCases()),
                         [](const ::testing::TestParamInfo<DoctorCase>& info) { return info.param.name; });

TEST(DoctorProbes, DropsAndCountsWhatWaitedInThePortAndTellsRepliesInPieces)
{
    FakeRawLine line(HeldBack(30ms, 2));
    line.Carry({{0ms, StationReply}});
    const DoctorPlan plan{.device = "scripted", .line = Factory, .station = 1, .reads = 20};
    ASSERT_EQ(line.Open(plan.device, plan.line, RawLine::Access::Talk), "");

    const DoctorReport report = Examine(line, plan);

    EXPECT_EQ(report.traffic.leftInPort, StationReply.size());
    EXPECT_EQ(report.traffic.frames, 0);
    EXPECT_EQ(report.health.replies, 20);
    EXPECT_EQ(report.health.inPieces, 10);
    EXPECT_NEAR(report.health.longestPauseMs, 30, 1);
    EXPECT_TRUE(Findings(report, plan).empty());
}

TEST(DoctorSearch, AsksStationZeroAtEveryRateAndParityTheGivenLineFirst)
{
    FakeRawLine line;
    const DoctorPlan plan{.device = "scripted", .line = {19200, 2, 'N'}, .station = 3, .reads = 20};
    ASSERT_EQ(line.Open(plan.device, plan.line, RawLine::Access::Talk), "");

    const DoctorReport report = Examine(line, plan);

    EXPECT_TRUE(report.searched);
    EXPECT_FALSE(report.answeredLine);
    // The line opened by the caller, the three reads that met silence, then one read of
    // station 0 at each of the 36 settings in the one search order (the factory rate, then
    // the given one), the given parity's rates first, the stop bits kept.
    ASSERT_EQ(line.Opened().size(), 1u + 36u);
    EXPECT_EQ(line.Opened()[1].baud, 9600u);
    EXPECT_EQ(line.Opened()[2].baud, 19200u);
    EXPECT_EQ(line.Opened()[1].parity, 'N');
    std::set<std::pair<unsigned, char>> settings;
    for (const Line& opened : line.Opened()) {
        EXPECT_EQ(opened.stopBits, 2);
        settings.emplace(opened.baud, opened.parity);
    }
    EXPECT_EQ(settings.size(), 36u);
    ASSERT_EQ(line.Sent().size(), 3u + 36u);
    EXPECT_EQ(line.Sent().front()[0], 3);
    EXPECT_EQ(line.Sent().back()[0], 0);
}

TEST(DoctorProbes, APortThatFailsEndsTheReadsWithItsOwnFinding)
{
    const struct {
        std::string name;
        Clock::duration hangUp;
        int reads;
        std::string says;
    } cases[] = {
        {"while doctor listens", 50ms, 0, "the port failed while doctor listened before the reads"},
        {"during the reads", 300ms, 4, "the port failed during the health reads"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeRawLine line(Modules({{}}));
        line.HangUpAt(c.hangUp);
        const DoctorPlan plan{.device = "scripted", .line = Factory, .station = 1, .reads = 20};
        ASSERT_EQ(line.Open(plan.device, plan.line, RawLine::Access::Talk), "");

        const DoctorReport report = Examine(line, plan);
        const std::vector<Finding> findings = Findings(report, plan);

        ASSERT_EQ(findings.size(), 1u);
        EXPECT_EQ(findings[0].id, "port");
        EXPECT_EQ(findings[0].finding, c.says);
        EXPECT_EQ(report.health.probes, c.reads);
        EXPECT_FALSE(NothingAnswers(report));
    }
}

}  // namespace
