/*
 * Examines a module behind a device server by sending one read of its station-address register
 * many times and timing and classifying each answer. Ask sends a request and gathers bytes until a
 * whole reply has come or the wait runs out, and Tally adds the outcome to a GatewayReport.
 * ExamineGateway opens the link, stops early when the first reads all go unanswered, tries the
 * other framing on the same link when nothing answered, and closes it. GatewayFindings then turns
 * the report and the plan into findings, with connection failure alone when the server could not
 * be reached.
 */
#include "ctl/bus/GatewayDoctor.h"

#include "ctl/bus/ProbeReplies.h"
#include "ctl/text/Tr.h"
#include "protocol/ModbusFrames.h"
#include "protocol/RegisterMap.h"
#include "rtuline/LineTiming.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Vk35Ctl {

namespace {

using Clock = RawLine::Clock;
using namespace std::chrono_literals;

// A server may hold a reply back this long beyond its wire time and still be heard, so that it
// shows as slow rather than as silent.
constexpr auto ReplyWait = 1500ms;
// Silent this many times at the start, the series stops and the other framing is tried.
constexpr int SilentStart = 3;
// Reads tried in the other framing; a link failure ends them sooner.
constexpr int OtherModeTries = 2;
// Caps the bytes gathered for one request, and so what each ReadSome may add.
constexpr std::size_t MostHeard = 512;
// The window takes a pause this long inside a reply for the reply's end.
constexpr double WindowSilenceMs = 100.0;
// A margin suggested for a slow server: its slowest reply's excess, with room, in tens of ms.
constexpr double MarginRoom = 1.5;
// The suggested margin is rounded up to this step: an excess of 613 ms gives 613 × 1.5 = 919.5,
// then ceil(91.95) × 10 = 920.
constexpr double MarginStep = 10.0;
// Modbus gateway exception codes: the gateway refuses for itself, so Answered does not count these
// as the module speaking.
constexpr std::uint8_t GatewayPathUnavailable = 0x0A;
constexpr std::uint8_t GatewayTargetFailed = 0x0B;

double Milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

// One decimal and the unit, so 12.345 becomes "12.3 ms".
std::string Ms(double ms)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f ms", ms);
    return text;
}

// A read-holding request for one register at the station-address register, address high byte
// first, with the CRC appended.
Module1::Bytes ReadStation(std::uint8_t station)
{
    const std::uint16_t reg = RegisterMap::Register::StationAddress;
    return Module1::AppendCrc({station, RegisterMap::Function::ReadHolding, static_cast<std::uint8_t>(reg >> 8),
                               static_cast<std::uint8_t>(reg & 0xFF), 0x00, 0x01});
}

// What one request brought: failed when the link failed before any byte was heard, pieces counts
// the reads that brought bytes, and both durations are measured from those reads.
struct Asked {
    ProbeReply probe;
    bool failed = false;
    int pieces = 0;
    Clock::duration lastByteAfter{};
    Clock::duration longestPause{};
};

// Sends one request and hears its answer: complete once a reply's or a refusal's length has
// come, whatever pauses the server's packing leaves inside it.
Asked Ask(RawLine& link, const Module1::Bytes& request, Clock::duration wait)
{
    Asked asked;
    // Stale bytes from an earlier request are dropped so that they do not join this reply.
    link.Discard();
    if (!link.Send(request)) {
        asked.failed = true;
        return asked;
    }
    const auto sent = link.Now();
    const auto deadline = sent + wait;
    Module1::Bytes heard;
    auto lastPiece = sent;
    // The loop ends when a whole frame has come, at the deadline, on a link failure, or at
    // MostHeard bytes.
    while (heard.size() < MostHeard) {
        const auto length = ModbusFrames::LengthFromStart(heard);
        // Once the first bytes tell a frame's length and that many have come, the reply is
        // complete, so the loop stops without waiting out the deadline even when the server leaves
        // pauses inside it.
        if (length && *length > 0 && heard.size() >= *length)
            break;
        const auto now = link.Now();
        if (now >= deadline)
            break;
        const RawLine::Wait got = link.ReadSome(heard, MostHeard - heard.size(), deadline - now);
        if (got == RawLine::Wait::Failed) {
            // Bytes already heard are still classified, so a link lost in the middle of a reply
            // counts as a garbled answer rather than a failure.
            asked.failed = heard.empty();
            break;
        }
        if (got == RawLine::Wait::Bytes) {
            const auto at = link.Now();
            // The first piece sets no pause: its delay after the send is the reply time, not a
            // pause inside the reply.
            if (asked.pieces > 0)
                asked.longestPause = std::max(asked.longestPause, at - lastPiece);
            ++asked.pieces;
            lastPiece = at;
            asked.lastByteAfter = at - sent;
        }
    }
    asked.probe = ClassifyProbe(request, heard);
    return asked;
}

// The module spoke when it sent a reply or its own exception; byte 2 of an exception frame is its
// code, and the two gateway codes mean the module stayed silent.
bool Answered(const ProbeReply& probe)
{
    return probe.shape == ProbeShape::Reply
           || (probe.shape == ProbeShape::Exception && probe.reply[2] != GatewayTargetFailed
               && probe.reply[2] != GatewayPathUnavailable);
}

// Reply times and splits are kept only for proper replies. Silence, a bare echo and a foreign
// frame all count as silences, and every other shape counts as garbled.
void Tally(GatewayReport& report, const Asked& asked)
{
    ++report.probes;
    const ProbeReply& probe = asked.probe;
    switch (probe.shape) {
    case ProbeShape::Reply:
        ++report.replies;
        report.responseMs.push_back(Milliseconds(asked.lastByteAfter));
        if (asked.pieces > 1) {
            ++report.split;
            report.longestPauseMs = std::max(report.longestPauseMs, Milliseconds(asked.longestPause));
        }
        break;
    case ProbeShape::Exception:
        ++(Answered(probe) ? report.exceptions : report.targetFailed);
        break;
    case ProbeShape::Silence:
    case ProbeShape::EchoOnly:
    case ProbeShape::Foreign: ++report.silences; break;
    default: ++report.garbled; break;
    }
}

// Toggles the framing: ModbusTcp becomes RtuOverTcp, and any other transport becomes ModbusTcp.
RtuLine::Endpoint OtherMode(RtuLine::Endpoint endpoint)
{
    endpoint.transport = endpoint.transport == RtuLine::Transport::RtuOverTcp ? RtuLine::Transport::ModbusTcp
                                                                               : RtuLine::Transport::RtuOverTcp;
    return endpoint;
}

// Whether the module answers when the server is spoken to in the other framing.
bool OtherModeAnswers(RawLine& link, const GatewayPlan& plan, Clock::duration wait)
{
    // Open returns an error text, empty on success; the same link is re-opened, and ExamineGateway
    // closes it afterwards.
    if (!link.Open(OtherMode(plan.endpoint).Url(), plan.line, RawLine::Access::Talk).empty())
        return false;
    for (int i = 0; i < OtherModeTries; ++i) {
        const Asked asked = Ask(link, ReadStation(plan.station), wait);
        if (asked.failed)
            break;
        if (Answered(asked.probe))
            return true;
    }
    return false;
}

std::string SchemeOf(RtuLine::Transport transport)
{
    return transport == RtuLine::Transport::ModbusTcp ? "tcp" : "rtuovertcp";
}

}  // namespace

GatewayReport ExamineGateway(RawLine& link, const GatewayPlan& plan)
{
    GatewayReport report;
    const Module1::Bytes request = ReadStation(plan.station);
    const auto framing = FramingOf(plan.line);
    // The wire time of the request and of the reply length expected for it, plus one frame gap on
    // the serial side.
    report.wireMs = Milliseconds(
        RtuLine::WireTime(framing, static_cast<double>(request.size() + ModbusFrames::ReplyLength(request)))
        + RtuLine::FrameGap(framing));
    // The wait per read is that wire time plus the plan's margin plus ReplyWait: with 20 ms on the
    // wire and the default 500 ms margin, it is 2020 ms.
    const auto wait = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double, std::milli>(report.wireMs) + plan.replyMargin + ReplyWait);
    report.connectError = link.Open(plan.endpoint.Url(), plan.line, RawLine::Access::Talk);
    if (!report.connectError.empty())
        return report;
    bool ended = false;
    for (int i = 0; i < plan.reads; ++i) {
        const Asked asked = Ask(link, request, wait);
        if (asked.failed) {
            ended = true;
            break;
        }
        Tally(report, asked);
        // Checked only at exactly SilentStart probes: three reads without a reply or a module
        // exception end the series. Gateway exceptions count as unanswered.
        if (report.probes == SilentStart && report.replies + report.exceptions == 0)
            break;
    }
    const bool answered = report.replies + report.exceptions > 0;
    // A lost link is reported only after the module had answered, with the count of reads tallied
    // before the failure.
    if (ended && answered)
        report.linkLostAfter = report.probes;
    // The other framing is also tried when the link failed from the start.
    if (!answered)
        report.otherModeAnswers = OtherModeAnswers(link, plan, wait);
    link.Close();
    return report;
}

// Works on a copy so the report keeps its order. For an even count, nth_element at size/2 picks
// the upper middle: {30, 10, 20, 40} gives 30. The wire time is taken off, with a floor of zero.
double GatewayLatencyMs(const GatewayReport& report)
{
    if (report.responseMs.empty())
        return 0;
    std::vector<double> times = report.responseMs;
    std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2), times.end());
    return std::max(0.0, times[times.size() / 2] - report.wireMs);
}

bool NothingAnswersThrough(const GatewayReport& report)
{
    return report.replies + report.exceptions == 0 && !report.otherModeAnswers;
}

std::vector<Finding> GatewayFindings(const GatewayReport& report, const GatewayPlan& plan)
{
    const std::string url = plan.endpoint.Url();
    // Nothing else can be said without a connection, so this finding stands alone.
    if (!report.connectError.empty())
        return {{"no_connection", Tr("doctor", "The server at %1 cannot be reached: %2.").arg(url).arg(report.connectError),
                 Tr("doctor", "Check that the server is on and listens at that port. A server that serves one client "
                              "at a time is held by whichever program connected first: close that program, or wait "
                              "for the server to let it go.")}};
    std::vector<Finding> findings;
    // Whether the other framing answered decides first; when it did, NothingAnswersThrough is
    // false anyway, so the two findings never come together.
    if (report.otherModeAnswers) {
        const RtuLine::Endpoint right = OtherMode(plan.endpoint);
        findings.push_back(
            {"wrong_mode",
             right.transport == RtuLine::Transport::ModbusTcp
                 ? Tr("doctor", "The server is a Modbus TCP gateway: it answers frames with an MBAP header, not raw "
                                "RTU frames.")
                 : Tr("doctor", "The server is transparent: it answers raw RTU frames, not frames with an MBAP "
                                "header."),
             Tr("doctor", "Name it as %1 (%2://, not %3://), or set the server to the other mode.")
                 .arg(right.Url())
                 .arg(SchemeOf(right.transport))
                 .arg(SchemeOf(plan.endpoint.transport))});
    } else if (NothingAnswersThrough(report)) {
        findings.push_back(
            {"no_module",
             report.targetFailed > 0
                 ? Tr("doctor", "The gateway answers, but for a module that stays silent (exception 0B) at station "
                                "%1.")
                       .arg(int{plan.station})
                 : Tr("doctor", "The server takes the link, but no module answers at station %1 behind it, in "
                                "either framing.")
                       .arg(int{plan.station}),
             Tr("doctor", "Check the server's serial side (rate, parity, stop bits) against the module's, the "
                          "station, and the RS-485 wiring behind the server. vk35ctl cannot sweep the rate through "
                          "a server: its serial side keeps its own.")});
    }
    if (report.linkLostAfter > 0)
        findings.push_back({"link_dropped",
                            Tr("doctor", "The server ended the link after %n read(s).", nullptr, report.linkLostAfter),
                            Tr("doctor", "Some servers close a link after a number of requests or an idle time: "
                                         "check the server's connection settings, and that no other program takes "
                                         "its one client slot.")});
    if (report.garbled > 0)
        findings.push_back({"garbled",
                            Tr("doctor", "%1 of %2 answers came back garbled (wrong CRC, wrong length or bytes "
                                         "behind them).")
                                .arg(report.garbled)
                                .arg(report.probes),
                            Tr("doctor", "Noise on the RS-485 line behind the server, or a second master on it: "
                                         "check the wiring, its termination and its shield.")});
    // The slowest reply, not the median, is compared with the margin, since a single late reply is
    // enough to time out.
    if (!report.responseMs.empty()) {
        const double slowest = *std::max_element(report.responseMs.begin(), report.responseMs.end());
        const double excess = slowest - report.wireMs;
        if (excess > static_cast<double>(plan.replyMargin.count())) {
            const int margin = static_cast<int>(std::ceil(excess * MarginRoom / MarginStep) * MarginStep);
            findings.push_back({"slow_server",
                                Tr("doctor", "The server's latency (median %1, slowest reply %2 beyond its wire "
                                             "time of %3) exceeds the reply margin of %4.")
                                    .arg(Ms(GatewayLatencyMs(report)))
                                    .arg(Ms(excess))
                                    .arg(Ms(report.wireMs))
                                    .arg(Ms(static_cast<double>(plan.replyMargin.count()))),
                                Tr("doctor", "Use --timeout-margin %1 for this server.").arg(margin)});
        }
    }
    // The hint depends on whether the longest pause reached the window's silence of
    // WindowSilenceMs.
    if (report.split > 0)
        findings.push_back(
            {"split",
             Tr("doctor", "%1 of %2 replies came in pieces, up to %3 apart.")
                 .arg(report.split)
                 .arg(report.replies)
                 .arg(Ms(report.longestPauseMs)),
             report.longestPauseMs >= WindowSilenceMs
                 ? Tr("doctor", "vk35ctl cuts frames by length and CRC; the window ends a reply at 100 ms of silence "
                                "and reads it 300 ms later, so a longer pause inside a reply loses it there: set the "
                                "server's packing interval (or character time-out) below 100 ms.")
                 : Tr("doctor", "vk35ctl and the window both join the pieces; a packing interval of a few "
                                "characters' time keeps replies whole.")});
    return findings;
}

}  // namespace Vk35Ctl
