/*
 * Runs ExamineGateway and GatewayFindings against a fake device server and checks which finding
 * ids come out. FakeServer records each URL it is opened with and refuses when it is given a
 * refusal. It marks the link understood only when the URL's transport matches the framing it
 * speaks, and the answer lambda replies only on an understood link, splitting the case's reply
 * evenly over its arrival times. Each GatewayCase names the expected findings in order and a
 * phrase that the first finding or its hint must contain. A second test checks that the reported
 * latency leaves out wire time.
 */
#include "ctl/bus/GatewayDoctor.h"
#include "rtuline/LineTiming.h"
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
using Module1::Bytes;

const Line Factory{9600, 1, 'N'};
const RtuLine::Endpoint Transparent{RtuLine::Transport::RtuOverTcp, "127.0.0.1", 5020};
const RtuLine::Endpoint Gateway{RtuLine::Transport::ModbusTcp, "127.0.0.1", 502};

// Gives the time the whole frame takes on the wire at the Factory line's framing, converted to the
// fake clock's units.
Clock::duration WireOf(const Bytes& frame)
{
    return std::chrono::duration_cast<Clock::duration>(
        RtuLine::WireTime(FramingOf(Factory), static_cast<double>(frame.size())));
}

// A device server behind the fake line: it connects or refuses, and answers only in the
// framing it speaks, each reply in the pieces its packing makes.
class FakeServer : public FakeRawLine {
public:
    FakeServer(std::string refusal, RtuLine::Transport speaks, Answers answers)
        : FakeRawLine(std::move(answers)), m_refusal(std::move(refusal)), m_speaks(speaks)
    {
    }

    // Records every URL first, so even a refused open is seen; with no refusal, whether the link
    // is understood is decided here, once, from the URL's transport.
    std::string Open(const std::string& device, const Line& line, Access access) override
    {
        m_urls.push_back(device);
        if (!m_refusal.empty())
            return m_refusal;
        m_understood = RtuLine::ParseEndpoint(device).endpoint->transport == m_speaks;
        return FakeRawLine::Open(device, line, access);
    }

    bool Understood() const { return m_understood; }
    const std::vector<std::string>& Urls() const { return m_urls; }

private:
    std::string m_refusal;
    RtuLine::Transport m_speaks;
    bool m_understood = false;
    std::vector<std::string> m_urls;
};

// One scenario for the doctor: the URL it is given, what the server behind it really speaks, and
// how and when the server answers.
struct GatewayCase {
    std::string name;
    RtuLine::Endpoint named;            // the URL doctor is given
    RtuLine::Transport speaks;          // what the server is
    std::string refusal;                // the connection's
    Bytes reply;                        // to each read understood, or nothing
    std::vector<Clock::duration> at;    // when each piece of the reply comes, split evenly
    // When the fake line hangs up, if it does at all.
    std::optional<Clock::duration> hangUpAt;
    std::vector<std::string> findings;  // their ids, in order
    std::string told;                   // in the first finding or its hint
};

// Prints only the case name, so gtest shows that in place of the fields' contents.
void PrintTo(const GatewayCase& c, std::ostream* out)
{
    *out << c.name;
}

const Clock::duration ReplyWire = WireOf(StationReply);
const Bytes TargetFailed = Framed({1, 0x83, 0x0B});

std::vector<GatewayCase> GatewayCases()
{
    // 3 ms beyond the reply's own wire time, which is when a healthy server's answer arrives.
    const auto soon = ReplyWire + 3ms;
    const auto t = RtuLine::Transport::RtuOverTcp;
    const auto g = RtuLine::Transport::ModbusTcp;
    // The split cases send the reply in three pieces 40 ms apart or in two pieces 150 ms apart,
    // and the hang-up case ends the link 300 ms in.
    return {
        {"AHealthyServer", Transparent, t, {}, StationReply, {soon}, {}, {}, {}},
        {"AHealthyGateway", Gateway, g, {}, StationReply, {soon}, {}, {}, {}},
        {"ARefusedConnection", Transparent, t, "connection refused (no server listens there)", {}, {}, {},
         {"no_connection"}, "connection refused"},
        {"ABusyServer", Gateway, g, "the server took the connection and closed it at once: it is busy", {}, {}, {},
         {"no_connection"}, "one client at a time"},
        {"AGatewayNamedAsTransparent", Transparent, g, {}, StationReply, {soon}, {}, {"wrong_mode"},
         "tcp://127.0.0.1:5020"},
        {"ATransparentServerNamedAsGateway", Gateway, t, {}, StationReply, {soon}, {}, {"wrong_mode"},
         "rtuovertcp://127.0.0.1:502"},
        {"NoModuleBehindTheServer", Transparent, t, {}, {}, {}, {}, {"no_module"}, "either framing"},
        {"AGatewayAnswersForASilentModule", Gateway, g, {}, TargetFailed, {100ms}, {}, {"no_module"}, "0B"},
        {"ASlowServer", Transparent, t, {}, StationReply, {ReplyWire + 800ms}, {}, {"slow_server"},
         "exceeds the reply margin of 500.0 ms"},
        {"RepliesInPiecesBelowTheWindowsSilence", Transparent, t, {}, StationReply, {soon, soon + 40ms, soon + 80ms},
         {}, {"split"}, "40.0 ms apart"},
        {"RepliesInPiecesAboveTheWindowsSilence", Transparent, t, {}, StationReply, {soon, soon + 150ms}, {},
         {"split"}, "below 100 ms"},
        {"TheServerEndsTheLink", Transparent, t, {}, StationReply, {soon}, 300ms, {"link_dropped"}, "after"},
    };
}

class GatewayDoctor : public testing::TestWithParam<GatewayCase> {};

TEST_P(GatewayDoctor, FindsWhatTheServerDoes)
{
    const GatewayCase& c = GetParam();
    // This is set only after line is built, because the answer lambda is passed into line's own
    // constructor; the lambda reads it only when a reply is asked for, and by then it is set.
    FakeServer* server = nullptr;
    FakeServer line(c.refusal, c.speaks, [&](const Bytes&, const Line&) {
        std::vector<Piece> pieces;
        // A server spoken to in the wrong framing, or one with no reply to give, stays silent.
        if (!server->Understood() || c.reply.empty())
            return pieces;
        // Ceiling division, so every byte goes into some piece: a 7-byte reply over three times
        // gives pieces of 3, 3 and 1 bytes.
        const std::size_t each = (c.reply.size() + c.at.size() - 1) / c.at.size();
        for (std::size_t i = 0; i < c.at.size(); ++i) {
            // The min clamps both ends to the reply's size, so late pieces may come out short or
            // empty: 4 bytes over three times gives 2, 2 and 0.
            const auto from = c.reply.begin() + static_cast<std::ptrdiff_t>(std::min(c.reply.size(), i * each));
            const auto to = c.reply.begin() + static_cast<std::ptrdiff_t>(std::min(c.reply.size(), (i + 1) * each));
            pieces.push_back({c.at[i], Bytes(from, to)});
        }
        return pieces;
    });
    server = &line;
    if (c.hangUpAt)
        line.HangUpAt(*c.hangUpAt);
    // The 500 ms is the reply margin that the slow-server case's message quotes.
    const GatewayPlan plan{c.named, Factory, 1, 20, 500ms};

    const GatewayReport report = ExamineGateway(line, plan);
    const std::vector<Finding> findings = GatewayFindings(report, plan);

    std::vector<std::string> ids;
    for (const Finding& finding : findings)
        ids.push_back(finding.id);
    EXPECT_EQ(ids, c.findings);
    if (!c.told.empty() && !findings.empty()) {
        EXPECT_NE((findings[0].finding + " " + findings[0].hint).find(c.told), std::string::npos)
            << findings[0].finding << "\n" << findings[0].hint;
    }
    // The first open must use exactly the URL the case named, whatever the server speaks.
    EXPECT_EQ(line.Urls().front(), c.named.Url());
    if (!c.refusal.empty()) {
        // A refused connection must leave nothing sent.
        EXPECT_TRUE(line.Sent().empty());
    }
    // With no findings, every read the plan asked for must have been answered.
    if (ids.empty()) {
        EXPECT_EQ(report.replies, plan.reads);
    }
}

// Names each instance after its case.
INSTANTIATE_TEST_SUITE_P(, GatewayDoctor, testing::ValuesIn(GatewayCases()),
                         [](const auto& info) { return info.param.name; });

TEST(GatewayDoctorLatency, IsTheReplyTimeBeyondTheWireTime)
{
    // A transparent server that always answers 60 ms beyond the reply's own wire time.
    FakeServer line({}, RtuLine::Transport::RtuOverTcp,
                    [](const Bytes&, const Line&) { return std::vector<Piece>{{ReplyWire + 60ms, StationReply}}; });
    const GatewayPlan plan{Transparent, Factory, 1, 5, 500ms};
    const GatewayReport report = ExamineGateway(line, plan);
    const auto ms = [](auto duration) { return std::chrono::duration<double, std::milli>(duration).count(); };
    ASSERT_EQ(report.replies, 5);
    // The fake's send takes the request's wire time, as a serial line's does; over TCP the
    // server's serial side takes it after the send, so it is part of the wire time here.
    const double requestMs = ms(WireOf(ReadStation));
    // The latency should come out near the 60 ms, less the request's wire time and one frame gap.
    EXPECT_NEAR(GatewayLatencyMs(report), 60.0 - requestMs - ms(RtuLine::FrameGap(FramingOf(Factory))), 0.1);
    // A latency this far below the 500 ms margin gives no finding.
    EXPECT_TRUE(GatewayFindings(report, plan).empty());
}

}  // namespace
