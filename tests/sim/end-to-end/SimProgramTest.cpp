#include "protocol/GuardCodes.h"
#include "tests/sim/end-to-end/SimFrames.h"
#include "tests/sim/end-to-end/TestLine.h"
#include "tests/support/ResidentSize.h"
#include "tests/support/SimProcess.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <thread>

namespace {

using Module1::Bytes;
using namespace std::chrono_literals;
using namespace SimFrames;

// Sends a request and returns what came back within the reply limit.
std::string Exchange(TestLine& line, const std::string& request, std::size_t replySize)
{
    line.Send(Frame(request));
    return Hex(line.Receive(replySize, ReplyLimit));
}

const std::string ReadScaledCh1ToCh3 = "01 03 01 90 00 03";
const std::string ScaledCh1ToCh3 = Hex(Frame("01 03 06 27 10 7F F0 7F FF"));

class SimAtItsRate : public testing::TestWithParam<unsigned> {};

TEST_P(SimAtItsRate, AnswersALineAtTheSameRate)
{
    const std::string rate = std::to_string(GetParam());
    SimProcess sim({"--baud", rate, "--input", "CH1=0.5", "--input", "CH2=open", "--input", "CH3=over", "--quiet"});
    TestLine line(sim.DevicePath(), GetParam());
    EXPECT_EQ(Exchange(line, ReadScaledCh1ToCh3, 11), ScaledCh1ToCh3);
    EXPECT_EQ(sim.Stop(SIGTERM), 0);
}

// 43000 has no speed code of its own: the program must read it as a custom rate.
INSTANTIATE_TEST_SUITE_P(StandardAndCustomRates, SimAtItsRate, testing::Values(9600u, 43000u, 115200u));

TEST(SimProgram, StaysSilentWhileTheLineRunsAtAnotherRate)
{
    SimProcess sim({"--baud", "9600", "--input", "CH1=0.5", "--input", "CH2=open", "--input", "CH3=over", "--quiet"});
    TestLine line(sim.DevicePath(), 19200);
    line.Send(Frame(ReadScaledCh1ToCh3));
    EXPECT_EQ(Hex(line.Receive(1, SilenceSpell)), "");

    line.SetRate(9600);
    EXPECT_EQ(Exchange(line, ReadScaledCh1ToCh3, 11), ScaledCh1ToCh3);
    EXPECT_EQ(sim.Stop(SIGTERM), 0);
}

TEST(SimProgram, StaysSilentForAnotherStation)
{
    SimProcess sim({"--address", "3", "--input", "CH1=0.5", "--quiet"});
    TestLine line(sim.DevicePath(), 9600);
    line.Send(Frame("04 03 00 28 00 01"));
    EXPECT_EQ(Hex(line.Receive(1, SilenceSpell)), "");

    EXPECT_EQ(Exchange(line, "03 03 00 28 00 01", 7), Hex(Frame("03 03 02 01 F4")));
    EXPECT_EQ(sim.Stop(SIGTERM), 0);
}

TEST(SimProgram, KeepsServingWhenThePortIsClosedAndOpenedAgain)
{
    SimProcess sim({"--input", "CH1=0.5", "--quiet"});
    for (int opening = 1; opening <= 3; ++opening) {
        SCOPED_TRACE(opening);
        TestLine line(sim.DevicePath(), 9600);
        EXPECT_EQ(Exchange(line, "01 03 00 28 00 01", 7), Hex(Frame("01 03 02 01 F4")));
    }
    EXPECT_EQ(sim.Stop(SIGTERM), 0);
}

TEST(SimProgram, TakesAtLeastTheWireTimeOfRequestAndReply)
{
    SimProcess sim({"--baud", "1200", "--input", "CH1=0.5", "--quiet"});
    TestLine line(sim.DevicePath(), 1200);
    const auto sent = std::chrono::steady_clock::now();
    EXPECT_EQ(Exchange(line, "01 03 00 28 00 01", 7), Hex(Frame("01 03 02 01 F4")));
    const auto took = std::chrono::steady_clock::now() - sent;

    // 8 request bytes and 7 reply bytes of 10 bits at 1200 baud.
    EXPECT_GE(took, 125ms);
    EXPECT_EQ(sim.Stop(SIGTERM), 0);
}

TEST(SimProgram, MovesToAWrittenRateAtRestartAfterEchoingAtTheOldOne)
{
    SimProcess sim({"--input", "CH1=0.5", "--no-pacing", "--quiet"});
    TestLine line(sim.DevicePath(), 9600);
    EXPECT_EQ(Exchange(line, "01 06 00 1F 00 06", 8), Hex(Frame("01 06 00 1F 00 06")));
    EXPECT_EQ(Exchange(line, "01 03 00 28 00 01", 7), Hex(Frame("01 03 02 01 F4")));
    const std::string restart = "01 06 00 25 " + HexWord(GuardCodes::RestartCode);
    EXPECT_EQ(Exchange(line, restart, 8), Hex(Frame(restart)));

    line.Send(Frame("01 03 00 28 00 01"));
    EXPECT_EQ(Hex(line.Receive(1, SilenceSpell)), "");
    line.SetRate(19200);
    EXPECT_EQ(Exchange(line, "01 03 00 28 00 01", 7), Hex(Frame("01 03 02 01 F4")));
    EXPECT_EQ(sim.Stop(SIGTERM), 0);
}

TEST(SimProgram, LogsRequestsAndRepliesInHexUnlessQuiet)
{
    const std::string request = Hex(Frame("01 03 00 28 00 01"));
    const std::string reply = Hex(Frame("01 03 02 01 F4"));
    for (const bool quiet : {false, true}) {
        SCOPED_TRACE(quiet ? "quiet" : "logging");
        std::vector<std::string> args{"--input", "CH1=0.5"};
        if (quiet)
            args.push_back("--quiet");
        SimProcess sim(args);
        TestLine line(sim.DevicePath(), 9600);
        EXPECT_EQ(Exchange(line, "01 03 00 28 00 01", 7), reply);
        EXPECT_EQ(sim.Stop(SIGTERM), 0);
        EXPECT_EQ(sim.ErrorOutput().find(request) != std::string::npos, !quiet) << sim.ErrorOutput();
        EXPECT_EQ(sim.ErrorOutput().find(reply) != std::string::npos, !quiet) << sim.ErrorOutput();
    }
}

TEST(SimProgram, AnswersBothOfTwoRequestsThatCameWhileItWasStopped)
{
    // At 1200 baud the first request's frame is still open some 90 ms after it arrived, so
    // the simulator is stopped either before it has read it or in the middle of its frame.
    SimProcess sim({"--baud", "1200", "--input", "CH1=0.5", "--quiet"});
    TestLine line(sim.DevicePath(), 1200);
    const Bytes request = Frame("01 03 00 28 00 01");
    const std::string reply = Hex(Frame("01 03 02 01 F4"));
    for (const auto readFor : {0ms, 20ms, 20ms}) {
        SCOPED_TRACE(readFor.count());
        line.Send(request);
        std::this_thread::sleep_for(readFor);
        ASSERT_EQ(kill(sim.Pid(), SIGSTOP), 0);
        // Longer than the first request's wire time and the frame gap after it together.
        std::this_thread::sleep_for(150ms);
        line.Send(request);
        ASSERT_EQ(kill(sim.Pid(), SIGCONT), 0);
        EXPECT_EQ(Hex(line.Receive(14, ReplyLimit)), reply + " " + reply);
    }
    EXPECT_EQ(sim.Stop(SIGTERM), 0);
}

TEST(SimProgram, DropsAnEndlessStreamWithoutGrowingAndAnswersAfterTheNextSilence)
{
    SimProcess sim({"--input", "CH1=0.5", "--quiet"});
    TestLine line(sim.DevicePath(), 9600);
    // Station 0x55: nothing in the stream is for this module, whichever way it is cut.
    const Bytes babble(4096, 0x55);
    constexpr std::size_t total = 16u << 20;
    const long before = ResidentKb(std::to_string(sim.Pid()));
    const auto limit = std::chrono::steady_clock::now() + 60s;
    std::size_t sent = 0;
    while (sent < total && std::chrono::steady_clock::now() < limit)
        sent += line.SendSome(babble);
    ASSERT_GE(sent, total);
    // The request buffer is a few hundred bytes; growth the size of the stream is a leak.
    EXPECT_LT(ResidentKb(std::to_string(sim.Pid())) - before, 4096L);

    EXPECT_EQ(Hex(line.Receive(1, SilenceSpell)), "");
    EXPECT_EQ(Exchange(line, "01 03 00 28 00 01", 7), Hex(Frame("01 03 02 01 F4")));
    EXPECT_EQ(sim.Stop(SIGTERM), 0);
}

class SimStop : public testing::TestWithParam<int> {};

TEST_P(SimStop, EndsCleanlyAndRemovesItsLink)
{
    char folder[] = "/tmp/vk35-sim-test-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::filesystem::path link = std::filesystem::path(folder) / "com1";
    {
        SimProcess sim({"--link", link.string(), "--input", "CH1=0.5", "--quiet"});
        EXPECT_EQ(std::filesystem::read_symlink(link), sim.DevicePath());
        {
            TestLine line(link.string(), 9600);
            EXPECT_EQ(Exchange(line, "01 03 00 28 00 01", 7), Hex(Frame("01 03 02 01 F4")));
        }
        EXPECT_EQ(sim.Stop(GetParam()), 0);
    }
    EXPECT_FALSE(std::filesystem::is_symlink(link));
    std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Signals, SimStop, testing::Values(SIGTERM, SIGINT),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGINT");
                         });

TEST(SimProgram, RefusesBadOptionsWithUsageAndExitCodeTwo)
{
    const std::vector<std::vector<std::string>> commandLines = {
        {"--baud", "1234"},      {"--address", "0"},        {"--address", "256"},
        {"--parity", "mark"},    {"--stop", "3"},           {"--input", "CH9=0.5"},
        {"--input", "CH1=1.5"},  {"--input", "CH1"},        {"--bogus"},
        {"--link"},
        {"--tcp", "65536"},      {"--mbap"},                {"--pack-ms", "20"},
        {"--drop-after", "3"},   {"--tcp", "0", "--bus"},   {"--tcp", "0", "--echo"},
        {"--tcp", "0", "--drop-after", "0"},
        {"--preset", "0xC8"},    {"--preset", "0xC8=65536"}, {"--preset", "0xG8=1"},
        {"--no-blocks", "04"},   {"--noise", "1.5"},        {"--seed", "-1"},
        {"--latency", "10001"},  {"--boot"},                {"COM1"},
    };
    for (const auto& args : commandLines) {
        SCOPED_TRACE(args.front() + (args.size() > 1 ? " " + args.back() : ""));
        const Finished run = RunSimToEnd(args, 10s);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("Usage: vk35-sim"), std::string::npos) << run.err;
    }
}

}  // namespace
