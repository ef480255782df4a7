#include "ctl/bus/DoctorProbes.h"

#include "ctl/bus/DoctorListen.h"
#include "ctl/bus/ProbeReplies.h"
#include "ctl/text/Tr.h"
#include "protocol/AdConversions.h"
#include "protocol/ModbusFrames.h"
#include "protocol/ModuleLine.h"
#include "protocol/RegisterMap.h"
#include "rtuline/LineTiming.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace Vk35Ctl {

namespace {

using Clock = RawLine::Clock;
using namespace std::chrono_literals;

namespace Reg = RegisterMap::Register;
constexpr std::uint8_t AnyStation = 0;
constexpr std::size_t MostHeard = 512;
// A slow adapter or module may hold a reply back this long and still be heard, so that it
// shows as slow rather than as silent.
constexpr auto HealthReplyWait = 600ms;
constexpr auto SearchReplyWait = 150ms;
// Silent this many times at the start, the series stops: the settings are searched instead.
constexpr int SilentStart = 3;
constexpr int ChannelReadTries = 3;
constexpr std::array<char, 3> Parities{'N', 'E', 'O'};

Module1::Bytes ReadRequest(std::uint8_t station, std::uint16_t first, std::uint16_t count)
{
    return Module1::AppendCrc({station, RegisterMap::Function::ReadHolding, static_cast<std::uint8_t>(first >> 8),
                               static_cast<std::uint8_t>(first & 0xFF), static_cast<std::uint8_t>(count >> 8),
                               static_cast<std::uint8_t>(count & 0xFF)});
}

double Milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

struct Asked {
    ProbeReply probe;
    Clock::duration lastByteAfter{};
    bool heardAnything = false;
    bool failed = false;
    Clock::duration longestPause{};  // inside the reply, beyond the time its bytes took on the wire
    Clock::duration late{};          // the most its waits woke after their time
};

bool EchoedBy(const Module1::Bytes& request, const Module1::Bytes& heard)
{
    return heard.size() >= request.size() && std::equal(request.begin(), request.end(), heard.begin());
}

// Bytes that began a reply and have not ended it: part of an echo, or fewer bytes than the
// reply with no whole frame among them (a refusal is whole and shorter).
bool Unfinished(const Module1::Bytes& request, const Module1::Bytes& heard)
{
    if (heard.size() < request.size() && std::equal(heard.begin(), heard.end(), request.begin()))
        return true;
    const std::size_t from = EchoedBy(request, heard) ? request.size() : 0;
    const Module1::Bytes reply(heard.begin() + static_cast<std::ptrdiff_t>(from), heard.end());
    return !reply.empty() && reply.size() < ModbusFrames::ReplyLength(request) && !ModbusFrames::CrcRight(reply);
}

using Arrivals = std::vector<std::pair<std::size_t, Clock::time_point>>;

// The longest pause among the pieces of a reply (after any echo, within the reply's own
// length): from one piece to the next, less the time the next one's bytes took on the wire.
Clock::duration LongestPause(const RtuLine::Framing& framing, const Module1::Bytes& request,
                             const Module1::Bytes& heard, const Arrivals& arrivals)
{
    const std::size_t replyFrom = EchoedBy(request, heard) ? request.size() : 0;
    const std::size_t replyEnd = replyFrom + ModbusFrames::ReplyLength(request);
    Clock::duration longest{};
    for (std::size_t i = 1; i < arrivals.size(); ++i) {
        const std::size_t from = arrivals[i].first;
        if (from <= replyFrom || from >= replyEnd)
            continue;
        const std::size_t to = i + 1 < arrivals.size() ? arrivals[i + 1].first : heard.size();
        const auto onWire = std::chrono::duration_cast<Clock::duration>(
            RtuLine::WireTime(framing, static_cast<double>(to - from)));
        longest = std::max(longest, arrivals[i].second - arrivals[i - 1].second - onWire);
    }
    return longest;
}

// Sends requests on one line and hears everything that comes back, for as long as a second
// answer could still be heard after the last byte: the module's turnaround (the least
// measured on this line; until a reply has measured it, a frame gap and the margin), a frame
// gap and the character that would show it. That frame gap is the one the next request keeps,
// so it goes out at once.
class Prober {
public:
    Prober(RawLine& port, std::chrono::milliseconds replyMargin) : m_port(port), m_replyMargin(replyMargin) {}

    // The port was re-opened at other settings: what was measured no longer holds.
    void NewLine() { m_turnaround.reset(); }

    Clock::time_point Now() const { return m_port.Now(); }

    Asked Ask(const Module1::Bytes& request, Clock::duration replyWait)
    {
        Asked asked;
        const RtuLine::Framing framing = FramingOf(m_port.Settings());
        const auto gap = std::chrono::duration_cast<Clock::duration>(RtuLine::FrameGap(framing));
        const auto character = std::chrono::duration_cast<Clock::duration>(RtuLine::WireTime(framing, 1));
        const auto wire = RtuLine::WireTime(
            framing, static_cast<double>(request.size() + ModbusFrames::ReplyLength(request)));
        Module1::Bytes heard;
        // When each piece came: the bytes heard before it, and when.
        Arrivals arrivals;
        m_port.Discard();
        const auto sending = m_port.Now();
        if (!m_port.Send(request)) {
            asked.failed = true;
            return asked;
        }
        const auto sent = m_port.Now();
        // A port may take the bytes before they are on the line.
        const auto requestEnd = std::max(
            sent, sending + std::chrono::duration_cast<Clock::duration>(
                                RtuLine::WireTime(framing, static_cast<double>(request.size()))));
        // From the end of the request to a reply's first byte: the module hears the end after
        // a frame gap, turns round, and its first character crosses the line.
        const auto turnaroundOf = [&](std::size_t replyAt) {
            const auto piece = std::find_if(arrivals.rbegin(), arrivals.rend(),
                                            [&](const auto& arrival) { return arrival.first <= replyAt; });
            return std::max(piece->second - requestEnd - gap - character, Clock::duration::zero());
        };
        const auto firstBy = sent + wire + replyWait;
        auto deadline = firstBy;
        while (heard.size() < MostHeard) {
            const auto now = m_port.Now();
            if (now >= deadline)
                break;
            const std::size_t before = heard.size();
            const RawLine::Wait wait = m_port.ReadSome(heard, MostHeard - heard.size(), deadline - now);
            if (wait == RawLine::Wait::Failed) {
                asked.failed = true;
                return asked;
            }
            if (wait == RawLine::Wait::Silence)
                asked.late = std::max(asked.late, m_port.Now() - deadline);
            if (wait == RawLine::Wait::Bytes) {
                const auto at = m_port.Now();
                asked.lastByteAfter = at - sent;
                arrivals.emplace_back(before, at);
                deadline = at + (m_turnaround ? *m_turnaround + gap + character : gap + m_replyMargin + gap);
                // A busy computer, or an adapter, may hold back the rest of a reply as long as
                // the whole of it; after an echo alone the reply is still to come.
                if (heard == request)
                    deadline = std::max(deadline, firstBy);
                else if (Unfinished(request, heard))
                    deadline = std::max(deadline, at + replyWait);
            }
        }
        asked.heardAnything = !heard.empty();
        asked.probe = ClassifyProbe(request, heard);
        asked.longestPause = LongestPause(framing, request, heard, arrivals);
        if (asked.probe.shape == ProbeShape::Reply && asked.probe.foreignFrames == 0) {
            const auto measured = turnaroundOf(asked.probe.echoed ? request.size() : 0);
            m_turnaround = std::min(m_turnaround.value_or(measured), measured);
        }
        return asked;
    }

private:
    RawLine& m_port;
    std::chrono::milliseconds m_replyMargin;
    std::optional<Clock::duration> m_turnaround;
};

// A reply that came whole, or the module's refusal.
bool Answered(ProbeShape shape)
{
    return shape == ProbeShape::Reply || shape == ProbeShape::Exception || shape == ProbeShape::Double
           || shape == ProbeShape::Overlap;
}

// `afterNoAnswer`: the read before this one had no whole answer, so a second reply here may be
// the late answer to it.
void Tally(HealthTally& health, const Asked& asked, Clock::duration gap, bool afterNoAnswer)
{
    const ProbeReply& probe = asked.probe;
    const double lateMs = Milliseconds(asked.late);
    health.hostLeastLateMs = health.probes == 0 ? lateMs : std::min(health.hostLeastLateMs, lateMs);
    health.hostLateMs = std::max(health.hostLateMs, lateMs);
    const bool inPieces = asked.longestPause > gap;
    if (inPieces) {
        ++health.inPieces;
        health.longestPauseMs = std::max(health.longestPauseMs, Milliseconds(asked.longestPause));
    }
    // Bytes held back, or doctor itself woken late: the computer could have cut or joined them.
    const bool hostCould = inPieces || asked.late > gap;
    ++health.probes;
    health.echoes += probe.echoed ? 1 : 0;
    health.foreign += probe.foreignFrames;
    health.foreignRequests += probe.foreignRequests;
    switch (probe.shape) {
    case ProbeShape::Silence:
    case ProbeShape::EchoOnly:
    case ProbeShape::Foreign:
        ++health.silences;
        health.leadingSilences += health.replies == 0 ? 1 : 0;
        break;
    case ProbeShape::Reply:
        ++health.replies;
        health.responseMs.push_back(Milliseconds(asked.lastByteAfter));
        break;
    case ProbeShape::Exception: ++health.exceptions; break;
    case ProbeShape::WrongCrc: ++health.wrongCrc; break;
    case ProbeShape::Double:
    case ProbeShape::Overlap:
        ++(probe.shape == ProbeShape::Double ? health.doubles : health.overlaps);
        health.secondsDoubtful += hostCould || afterNoAnswer ? 1 : 0;
        break;
    case ProbeShape::Garbled:
        ++health.garbled;
        health.garbledDoubtful += hostCould ? 1 : 0;
        break;
    }
}

void RunHealth(Prober& prober, const DoctorPlan& plan, DoctorReport& report)
{
    const Module1::Bytes request = ReadRequest(plan.station, Reg::StationAddress, 1);
    HealthTally& health = report.health;
    const RtuLine::Framing framing = FramingOf(plan.line);
    const auto exchangeChars = static_cast<double>(request.size() + ModbusFrames::ReplyLength(request));
    health.wireMs = Milliseconds(RtuLine::WireTime(framing, exchangeChars) + RtuLine::FrameGap(framing));
    const auto gap = std::chrono::duration_cast<Clock::duration>(RtuLine::FrameGap(framing));
    const auto start = prober.Now();
    bool answered = true;
    for (int i = 0; i < plan.reads; ++i) {
        const Asked asked = prober.Ask(request, HealthReplyWait);
        if (asked.failed) {
            report.portError = Tr("doctor", "the port failed during the health reads");
            return;
        }
        report.heardAnything = report.heardAnything || asked.heardAnything;
        Tally(health, asked, gap, !answered);
        answered = Answered(asked.probe.shape);
        health.seriesMs = Milliseconds(prober.Now() - start);
        // Another master came while doctor read: its next request could collide with doctor's.
        // A stray frame makes no master.
        if (report.traffic.requests + health.foreignRequests >= Traffic::MasterEvidence && !plan.force) {
            report.held = true;
            return;
        }
        if (health.silences == SilentStart && health.probes == SilentStart)
            return;
    }
}

// A read with a right reply, tried a few times; its registers, or nothing.
std::optional<std::vector<std::uint16_t>> ReadBlock(Prober& prober, std::uint8_t station, std::uint16_t first,
                                                     std::uint16_t count, Clock::duration replyWait, int tries)
{
    const Module1::Bytes request = ReadRequest(station, first, count);
    for (int i = 0; i < tries; ++i) {
        const ProbeReply probe = prober.Ask(request, replyWait).probe;
        if (probe.shape != ProbeShape::Reply)
            continue;
        std::vector<std::uint16_t> words;
        for (std::size_t k = 0; k < count; ++k)
            words.push_back(static_cast<std::uint16_t>(probe.reply[3 + 2 * k] << 8 | probe.reply[4 + 2 * k]));
        return words;
    }
    return std::nullopt;
}

// Where the module answers: station 0 at every rate and parity, the given parity first and the
// rates in the search's order with the given rate expected. A reply with a right CRC names the
// module's own station.
void Search(RawLine& port, Prober& prober, const DoctorPlan& plan, DoctorReport& report)
{
    report.searched = true;
    std::vector<char> parities{plan.line.parity};
    for (const char parity : Parities)
        if (parity != plan.line.parity)
            parities.push_back(parity);
    std::vector<Line> lines;
    for (const char parity : parities)
        for (const unsigned rate : ModuleLine::SearchOrder(plan.line.baud))
            lines.push_back({rate, plan.line.stopBits, parity});
    for (const Line& line : lines) {
        if (!port.Open(plan.device, line, RawLine::Access::Talk).empty())
            continue;
        prober.NewLine();
        if (const auto station = ReadBlock(prober, AnyStation, Reg::StationAddress, 1, SearchReplyWait, 1)) {
            report.answeredLine = line;
            report.answeredStation = static_cast<std::uint8_t>(station->front());
            return;
        }
    }
}

std::string AnalogTypeName(std::uint16_t code)
{
    for (const auto& type : RegisterMap::AnalogTypes)
        if (type.code == (code & 0xFF))
            return std::string(type.name);
    return {};
}

void ReadChannels(Prober& prober, const DoctorPlan& plan, DoctorReport& report)
{
    const auto wait = HealthReplyWait;
    const auto types = ReadBlock(prober, plan.station, Reg::AnalogType, RegisterMap::ChannelCount, wait, ChannelReadTries);
    const auto nevra = ReadBlock(prober, plan.station, Reg::AdNevra, RegisterMap::ChannelCount, wait, ChannelReadTries);
    const auto values =
        ReadBlock(prober, plan.station, Reg::PhysicalValue, RegisterMap::ChannelCount, wait, ChannelReadTries);
    if (!types || !nevra || !values)
        return;
    for (int ch = 0; ch < RegisterMap::ChannelCount; ++ch) {
        std::int16_t position = -1;
        RegisterMap::Analog_type_to_ListIndex(static_cast<std::uint8_t>((*types)[ch] & 0xFF), position);
        const auto text = AdConversions::ValueText(AdConversions::Format::Nevra, (*nevra)[ch], position);
        std::string state;
        if (text && (*text == "开路" || *text == "超限" || *text == "短路"))
            state = *text;
        else if (static_cast<std::int16_t>((*values)[ch]) == RegisterMap::MeasurementError)
            state = "错误";
        if (!state.empty())
            report.channelFaults.push_back({ch, state, AnalogTypeName((*types)[ch])});
    }
}

}  // namespace

DoctorReport Examine(RawLine& port, const DoctorPlan& plan)
{
    DoctorReport report;
    report.traffic = ListenFirst(port, report.portError);
    if (!report.portError.empty())
        return report;
    const bool othersTalk = report.traffic.frames > 0 && !report.traffic.Stray();
    if (othersTalk && !plan.force) {
        report.held = true;
        return report;
    }
    Prober prober(port, plan.replyMargin);
    RunHealth(prober, plan, report);
    if (!report.portError.empty() || report.held)
        return report;
    // Requests at other rates and parities would be noise on a line another master uses.
    const bool shared = othersTalk || report.health.foreign > 0;
    if (report.health.replies > 0)
        ReadChannels(prober, plan, report);
    else if (!shared)
        Search(port, prober, plan, report);
    return report;
}

}  // namespace Vk35Ctl
