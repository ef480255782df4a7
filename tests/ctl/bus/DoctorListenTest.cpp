/*
 * Runs ListenFirst on a FakeRawLine carrying scripted traffic and checks the Traffic it returns:
 * the frames and requests counted, whether a silence of quietMs was found, how long it listened,
 * and the bytes already waiting in the port. The line is opened before each listen, and every case
 * also requires that nothing is sent. A port that hangs up mid-listen must stop the listening
 * early with a failure text.
 */
#include "ctl/bus/DoctorListen.h"
#include "tests/ctl/bus/BusFrames.h"
#include "tests/ctl/line/FakeRawLine.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace Vk35Ctl;
using namespace BusFrames;
using namespace std::chrono_literals;
using Piece = FakeRawLine::Piece;
using Clock = RawLine::Clock;

// At 9600 baud the frame gap is 4 ms, so a quiet line is one silent for 100 ms.
const Line Factory{9600, 1, 'N'};

// One scripted line and the Traffic figures ListenFirst must report for it.
struct TrafficCase {
    std::string name;
    std::vector<Piece> traffic;
    int frames;
    int requests;
    bool quiet;
    double listenedMs;
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const TrafficCase& c, std::ostream* out)
{
    *out << c.name;
}

// `frame` every `every`, from `every` to `until`.
std::vector<Piece> Every(Clock::duration every, Clock::duration until, const Module1::Bytes& frame)
{
    // Starts at `every` and stops before `until`: Every(50ms, 500ms, f) gives 9 frames, at 50 ms
    // through 450 ms.
    std::vector<Piece> pieces;
    for (Clock::duration at = every; at < until; at += every)
        pieces.push_back({at, frame});
    return pieces;
}

// Another master's read every `every` until `until`, each answered halfway to the next.
std::vector<Piece> Polling(Clock::duration every, Clock::duration until)
{
    // Polling(20ms, 300ms) gives 14 reads at 20 ms through 280 ms, each with a reply 10 ms later:
    // 28 frames, 14 of them requests.
    std::vector<Piece> pieces;
    for (const Piece& request : Every(every, until, OtherMastersRead)) {
        pieces.push_back(request);
        pieces.push_back({request.at + every / 2, StationReply});
    }
    return pieces;
}

std::vector<TrafficCase> TrafficCases()
{
    // A silent line ends the listening at 100 ms, and any traffic makes it last the full 2000 ms.
    // The never-silent line scripts 59 reads, but only those inside the 2000 ms are counted.
    return {
        {"AQuietLineIsTakenAtItsFirstSilence", {}, 0, 0, true, 100},
        {"AFrameThenSilenceIsListenedToTheEnd", {{10ms, OtherMastersRead}}, 1, 1, true, 2000},
        {"AnotherMasterPollingThenPausing", Polling(20ms, 300ms), 28, 14, true, 2000},
        {"RepliesAloneAreNoRequests", Every(50ms, 500ms, StationReply), 9, 0, true, 2000},
        {"ALineThatNeverFallsSilent", Every(50ms, 3s, OtherMastersRead), 40, 40, false, 2000},
        {"ASilenceLateInTheListening", Every(50ms, 1500ms, OtherMastersRead), 29, 29, true, 2000},
    };
}

class ListenFirst : public ::testing::TestWithParam<TrafficCase> {};

TEST_P(ListenFirst, CountsTheFramesDoctorDidNotCauseAndLooksForASilence)
{
    const TrafficCase& c = GetParam();
    FakeRawLine line;
    line.Carry(c.traffic);
    ASSERT_EQ(line.Open("scripted", Factory, RawLine::Access::Talk), "");

    std::string failure;
    // The Vk35Ctl qualifier names the function, not this test class.
    const Traffic traffic = Vk35Ctl::ListenFirst(line, failure);

    EXPECT_EQ(failure, "");
    EXPECT_EQ(traffic.frames, c.frames);
    EXPECT_EQ(traffic.requests, c.requests);
    EXPECT_EQ(traffic.quiet, c.quiet);
    // quietMs is 100 in every case, the silence sought at 9600 baud.
    EXPECT_DOUBLE_EQ(traffic.quietMs, 100);
    EXPECT_DOUBLE_EQ(traffic.listenedMs, c.listenedMs);
    // Listening must send nothing on the line.
    EXPECT_TRUE(line.Sent().empty());
}

INSTANTIATE_TEST_SUITE_P(Traffic, ListenFirst, ::testing::ValuesIn(TrafficCases()),
                         [](const ::testing::TestParamInfo<TrafficCase>& info) { return info.param.name; });

TEST(ListenFirst, DropsWhatWaitedInThePortAndCountsIt)
{
    FakeRawLine line;
    // A late reply to the program before, already in the port, and another still on its way.
    line.Carry({{0ms, StationReply}, {30ms, StationReply}});
    ASSERT_EQ(line.Open("scripted", Factory, RawLine::Access::Talk), "");

    std::string failure;
    const Traffic traffic = Vk35Ctl::ListenFirst(line, failure);

    EXPECT_EQ(traffic.leftInPort, StationReply.size());
    EXPECT_EQ(traffic.frames, 1);
    EXPECT_EQ(traffic.answers, 1);
    EXPECT_EQ(traffic.requests, 0);
    EXPECT_EQ(traffic.first.bytes, StationReply);
    EXPECT_TRUE(traffic.Stray());
}

TEST(ListenFirstOnAFailingPort, StopsAndSaysSo)
{
    FakeRawLine line;
    line.Carry(Every(20ms, 1s, OtherMastersRead));
    // Frames arrive at 20, 40 and 60 ms before the hang-up at 70 ms, so at most 3 can be counted.
    line.HangUpAt(70ms);
    ASSERT_EQ(line.Open("scripted", Factory, RawLine::Access::Talk), "");

    std::string failure;
    const Traffic traffic = Vk35Ctl::ListenFirst(line, failure);

    EXPECT_EQ(failure, "the port failed while doctor listened before the reads");
    EXPECT_LE(traffic.frames, 3);
    // Under 100 ms elapsed shows that listening stopped at the failure instead of running its full
    // time.
    EXPECT_LT(line.Elapsed(), 100ms);
}

}  // namespace
