#include "ctl/Doctor.h"

#include "ctl/ProbeReplies.h"
#include "ctl/RawLine.h"
#include "protocol/AdConversions.h"
#include "protocol/RegisterMap.h"
#include "rtuline/LineTiming.h"

#include <algorithm>
#include <array>

namespace Vk35Ctl {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace Reg = RegisterMap::Register;
constexpr std::uint8_t AnyStation = 0;
constexpr std::size_t MostHeard = 512;
// A slow adapter or module may hold a reply back this long and still be heard, so that it
// shows as slow rather than as silent.
constexpr auto HealthReplyWait = 600ms;
constexpr auto SearchReplyWait = 150ms;
// After the last byte, a second reply may still be on its way.
constexpr auto SecondReplyWait = 20ms;
// Silent this many times at the start, the series stops: the settings are searched instead.
constexpr int SilentStart = 3;
constexpr int ChannelReadTries = 3;
// The module's rates, the commonest first.
constexpr std::array<unsigned, 12> SearchRates{9600, 19200, 115200, 38400, 57600, 4800,
                                               2400, 1200,  56000,  43000, 600,   300};
constexpr std::array<char, 3> Parities{'N', 'E', 'O'};

struct Heard {
    Module1::Bytes bytes;
    Clock::duration lastByteAfter{};
    bool failed = false;
};

Module1::Bytes ReadRequest(std::uint8_t station, std::uint16_t first, std::uint16_t count)
{
    return Module1::AppendCrc({station, RegisterMap::Function::ReadHolding, static_cast<std::uint8_t>(first >> 8),
                               static_cast<std::uint8_t>(first & 0xFF), static_cast<std::uint8_t>(count >> 8),
                               static_cast<std::uint8_t>(count & 0xFF)});
}

// Sends the request and keeps everything that comes back until the line falls silent.
Heard Exchange(RawLine& port, const Module1::Bytes& request, Clock::duration replyWait)
{
    Heard heard;
    const Line& line = port.Settings();
    const auto wire = RtuLine::WireTime(FramingOf(line), static_cast<double>(request.size() + ReplyLength(request)));
    const auto settle = RtuLine::FrameGap(FramingOf(line)) * 2 + SecondReplyWait;
    port.Discard();
    if (!port.Send(request)) {
        heard.failed = true;
        return heard;
    }
    const auto sent = Clock::now();
    auto deadline = sent + wire + replyWait;
    while (heard.bytes.size() < MostHeard) {
        const auto now = Clock::now();
        if (now >= deadline)
            break;
        const RawLine::Wait wait = port.ReadSome(heard.bytes, MostHeard - heard.bytes.size(), deadline - now);
        if (wait == RawLine::Wait::Failed) {
            heard.failed = true;
            break;
        }
        if (wait == RawLine::Wait::Bytes) {
            heard.lastByteAfter = Clock::now() - sent;
            deadline = Clock::now() + settle;
        }
    }
    return heard;
}

double Milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

void Tally(HealthTally& health, const ProbeReply& probe, const Heard& heard)
{
    ++health.probes;
    health.echoes += probe.echoed ? 1 : 0;
    switch (probe.shape) {
    case ProbeShape::Silence:
    case ProbeShape::EchoOnly:
        ++health.silences;
        health.leadingSilences += health.replies == 0 ? 1 : 0;
        break;
    case ProbeShape::Reply:
        ++health.replies;
        health.responseMs.push_back(Milliseconds(heard.lastByteAfter));
        break;
    case ProbeShape::Exception: ++health.exceptions; break;
    case ProbeShape::WrongCrc: ++health.wrongCrc; break;
    case ProbeShape::Double: ++health.doubles; break;
    case ProbeShape::Garbled: ++health.garbled; break;
    }
}

void RunHealth(RawLine& port, const DoctorPlan& plan, DoctorReport& report)
{
    const Module1::Bytes request = ReadRequest(plan.station, Reg::StationAddress, 1);
    HealthTally& health = report.health;
    health.wireMs = Milliseconds(RtuLine::WireTime(FramingOf(plan.line), static_cast<double>(request.size() + ReplyLength(request)))
                                 + RtuLine::FrameGap(FramingOf(plan.line)));
    for (int i = 0; i < plan.reads; ++i) {
        const Heard heard = Exchange(port, request, HealthReplyWait);
        if (heard.failed) {
            report.portError = "the port failed during the health reads";
            return;
        }
        report.heardAnything = report.heardAnything || !heard.bytes.empty();
        Tally(health, ClassifyProbe(request, heard.bytes), heard);
        if (health.silences == SilentStart && health.probes == SilentStart)
            return;
    }
}

// A read with a right reply, tried a few times; its registers, or nothing.
std::optional<std::vector<std::uint16_t>> ReadBlock(RawLine& port, std::uint8_t station, std::uint16_t first,
                                                     std::uint16_t count, Clock::duration replyWait, int tries)
{
    const Module1::Bytes request = ReadRequest(station, first, count);
    for (int i = 0; i < tries; ++i) {
        const ProbeReply probe = ClassifyProbe(request, Exchange(port, request, replyWait).bytes);
        if (probe.shape != ProbeShape::Reply)
            continue;
        std::vector<std::uint16_t> words;
        for (std::size_t k = 0; k < count; ++k)
            words.push_back(static_cast<std::uint16_t>(probe.reply[3 + 2 * k] << 8 | probe.reply[4 + 2 * k]));
        return words;
    }
    return std::nullopt;
}

// Where the module answers: station 0 at every rate and parity, the given line first. A reply
// with a right CRC names the module's own station.
void Search(RawLine& port, const DoctorPlan& plan, DoctorReport& report)
{
    report.searched = true;
    std::vector<Line> lines{plan.line};
    for (const char parity : Parities)
        for (const unsigned rate : SearchRates)
            if (Line line{rate, plan.line.stopBits, parity}; rate != plan.line.baud || parity != plan.line.parity)
                lines.push_back(line);
    for (const Line& line : lines) {
        if (!port.Open(plan.device, line, RawLine::Access::Talk).empty())
            continue;
        if (const auto station = ReadBlock(port, AnyStation, Reg::StationAddress, 1, SearchReplyWait, 1)) {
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

void ReadChannels(RawLine& port, const DoctorPlan& plan, DoctorReport& report)
{
    const auto wait = HealthReplyWait;
    const auto types = ReadBlock(port, plan.station, Reg::AnalogType, RegisterMap::ChannelCount, wait, ChannelReadTries);
    const auto nevra = ReadBlock(port, plan.station, Reg::AdNevra, RegisterMap::ChannelCount, wait, ChannelReadTries);
    const auto values =
        ReadBlock(port, plan.station, Reg::PhysicalValue, RegisterMap::ChannelCount, wait, ChannelReadTries);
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
    RunHealth(port, plan, report);
    if (!report.portError.empty())
        return report;
    if (report.health.replies == 0)
        Search(port, plan, report);
    else
        ReadChannels(port, plan, report);
    return report;
}

}  // namespace Vk35Ctl
