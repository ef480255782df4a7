#include "ctl/line/RawLineMaster.h"

#include "protocol/ModbusFrames.h"
#include "protocol/RegisterMap.h"

#include <algorithm>

namespace Vk35Ctl {

namespace {

using ModbusFrames::Fit;
using RegisterMap::Function::ReadHolding;
using RegisterMap::Function::ReadInput;
using RegisterMap::Function::WriteSingle;
using std::chrono::microseconds;

constexpr std::size_t HeaderLength = 3;  // enough of any reply here to tell its length
// A gateway's answer for a module that did not answer it.
constexpr std::uint8_t GatewayTargetFailed = 0x0B;
constexpr std::size_t LongestFrame = 256;
// Above the pauses a device server makes between the packets of one frame, which it keeps
// below some tens of milliseconds unless told otherwise.
constexpr std::chrono::milliseconds PackingMargin{100};
// A line that never falls silent is not drained for ever: the request goes out and the
// reply's own checks judge what comes back.
constexpr int LongestDrainInReplyTimes = 3;

microseconds WireTime(std::size_t characters, const Line& line)
{
    return std::chrono::duration_cast<microseconds>(
        RtuLine::WireTime(FramingOf(line), static_cast<double>(characters)));
}

std::uint8_t High(std::uint16_t value)
{
    return static_cast<std::uint8_t>(value >> 8);
}

std::uint8_t Low(std::uint16_t value)
{
    return static_cast<std::uint8_t>(value);
}

Outcome Judged(const Module1::Bytes& request, const Module1::Bytes& reply)
{
    switch (ModbusFrames::FitOf(request, reply)) {
    case Fit::Reply: return {};
    // Silence behind the gateway, told by the gateway: a missing reply like any other, tried
    // again as one, and the answer a search gets where no module is.
    case Fit::Refusal:
        return reply[2] == GatewayTargetFailed ? Outcome{Failure::NoReply} : Outcome{Failure::Exception, reply[2]};
    case Fit::Malformed:
    case Fit::Other: break;
    }
    return {Failure::BadReply};
}

}  // namespace

RawLineMaster::RawLineMaster(std::unique_ptr<RawLine> line, RawLineMasterOptions options)
    : m_line(std::move(line)), m_options(options)
{
}

std::string RawLineMaster::Open(const std::string& device, const Line& line)
{
    Close();
    if (std::string why = m_line->Open(device, line, RawLine::Access::Talk); !why.empty())
        return why;
    m_device = device;
    m_settings = line;
    m_open = true;
    m_lost = false;
    m_frameGap = std::chrono::duration_cast<microseconds>(RtuLine::FrameGap(FramingOf(line)));
    m_packing = 2 * m_frameGap + PackingMargin;
    m_quietFrom = m_line->Now();
    Drain(m_frameGap);
    return {};
}

void RawLineMaster::Close()
{
    if (m_open)
        m_line->Close();
    m_open = false;
}

microseconds RawLineMaster::ReplyTime(const Module1::Bytes& request) const
{
    const std::size_t replyLength = ModbusFrames::ReplyLength(request);
    return WireTime(request.size() + 2, m_settings) + WireTime(replyLength ? replyLength : LongestFrame, m_settings)
           + 2 * m_frameGap + m_options.margin;
}

void RawLineMaster::Drain(microseconds silence)
{
    const auto giveUp = m_line->Now() + LongestDrainInReplyTimes * std::max(silence, m_packing);
    Module1::Bytes dropped;
    while (true) {
        const auto quietBy = m_quietFrom + silence;
        const auto now = m_line->Now();
        if (now >= quietBy)
            return;
        dropped.clear();
        switch (m_line->ReadSome(dropped, LongestFrame, quietBy - now)) {
        case RawLine::Wait::Bytes:
            m_quietFrom = m_line->Now();
            if (m_quietFrom >= giveUp)
                return;
            break;
        case RawLine::Wait::Silence: break;
        case RawLine::Wait::Failed: m_lost = true; return;
        }
    }
}

bool RawLineMaster::QuietUntil(Clock::time_point until)
{
    Module1::Bytes more;
    while (m_line->Now() < until) {
        switch (m_line->ReadSome(more, LongestFrame, until - m_line->Now())) {
        case RawLine::Wait::Bytes: return false;
        case RawLine::Wait::Silence: break;
        case RawLine::Wait::Failed: m_lost = true; return true;  // the next exchange finds it
        }
    }
    return true;
}

Module1::Bytes RawLineMaster::Receive(Clock::time_point firstByteBy, Clock::time_point& firstByteAt)
{
    Module1::Bytes frame;
    auto deadline = firstByteBy;
    while (true) {
        const auto length = ModbusFrames::LengthFromStart(frame);
        if (length && *length != 0 && frame.size() >= *length)
            return frame;
        // No further than the frame's end: what follows it is a second frame, for the quiet
        // after the reply to find.
        const std::size_t wanted = !length ? HeaderLength - std::min(frame.size(), std::size_t{2})
                                   : *length == 0 ? LongestFrame - frame.size()
                                                  : *length - frame.size();
        const auto now = m_line->Now();
        const std::size_t before = frame.size();
        switch (m_line->ReadSome(frame, wanted, deadline > now ? deadline - now : Clock::duration::zero())) {
        case RawLine::Wait::Bytes: break;
        case RawLine::Wait::Silence:
            if (m_line->Now() >= deadline)
                return frame;
            continue;
        case RawLine::Wait::Failed: m_lost = true; return frame;
        }
        if (before == 0)
            firstByteAt = m_line->Now();
        if (frame.size() >= LongestFrame)
            return frame;
        deadline = m_line->Now() + m_packing;
    }
}

Outcome RawLineMaster::Exchange(const Module1::Bytes& request, Module1::Bytes& reply)
{
    reply.clear();
    if (!m_open || m_lost)
        return {Failure::PortLost};
    Drain(m_frameGap);
    if (m_lost)
        return {Failure::PortLost};
    const Module1::Bytes frame = Module1::AppendCrc(request);
    const auto sentFrom = m_line->Now();
    if (!m_line->Send(frame)) {
        m_lost = true;
        return {Failure::PortLost};
    }
    const auto requestEnd = std::max(m_line->Now(), sentFrom + WireTime(frame.size(), m_settings));

    Clock::time_point firstByteAt;
    reply = Receive(sentFrom + ReplyTime(request), firstByteAt);
    m_quietFrom = m_line->Now();
    if (m_lost)
        return {Failure::PortLost};
    if (reply.empty())
        return Failed(Failure::NoReply, request);
    // A server passes a reply on only after the request crossed its serial side: what came
    // before then answers an earlier request.
    if (firstByteAt < requestEnd)
        return Failed(Failure::Stale, request);
    const auto length = ModbusFrames::LengthFromStart(reply);
    if (!length || *length == 0 || reply.size() != *length)
        return Failed(ModbusFrames::CrcRight(reply) ? Failure::BadReply : Failure::BadCrc, request);
    if (!QuietUntil(m_quietFrom + m_packing))
        return Failed(Failure::SecondFrame, request);
    if (m_lost)
        return {Failure::PortLost};
    if (!ModbusFrames::CrcRight(reply))
        return Failed(Failure::BadCrc, request);
    if (ModbusFrames::FitOf(request, reply) == Fit::Other)
        return Failed(Failure::BadReply, request);
    return {};
}

Outcome RawLineMaster::Failed(Failure failure, const Module1::Bytes& request)
{
    // A late reply, or the rest of a broken one, must not be read as the next one's start.
    m_quietFrom = m_line->Now();
    Drain(ReplyTime(request));
    return {failure};
}

bool RawLineMaster::Reconnect()
{
    if (!m_options.reconnects || !m_open)
        return false;
    m_line->Close();
    m_open = m_line->Open(m_device, m_settings, RawLine::Access::Talk).empty();
    if (!m_open)
        return false;
    m_lost = false;
    m_quietFrom = m_line->Now();
    Drain(m_frameGap);
    return !m_lost;
}

Outcome RawLineMaster::Read(std::uint8_t station, std::uint8_t function, std::uint16_t first, std::uint16_t count,
                            std::vector<std::uint16_t>& values)
{
    values.assign(count, 0);
    if (function != ReadHolding && function != ReadInput)
        return {Failure::BadReply};
    const Module1::Bytes request{station, function, High(first), Low(first), High(count), Low(count)};
    Module1::Bytes reply;
    Outcome outcome = Exchange(request, reply);
    // A read changes nothing: asked again on a new link, it is as good as the first time.
    if (outcome.failure == Failure::PortLost && Reconnect())
        outcome = Exchange(request, reply);
    if (!outcome.Ok())
        return outcome;
    if (const Outcome judged = Judged(request, reply); !judged.Ok())
        return judged;
    for (std::size_t i = 0; i < count; ++i)
        values[i] = static_cast<std::uint16_t>((reply[HeaderLength + 2 * i] << 8) | reply[HeaderLength + 2 * i + 1]);
    return {};
}

Outcome RawLineMaster::Write(std::uint8_t station, std::uint16_t reg, std::uint16_t value)
{
    const Module1::Bytes request{station, WriteSingle, High(reg), Low(reg), High(value), Low(value)};
    Module1::Bytes reply;
    const Outcome outcome = Exchange(request, reply);
    // The write may have reached the module before the link broke: on a new link it counts
    // as a lost echo, which the register read back settles, never a blind second write.
    if (outcome.failure == Failure::PortLost)
        return Reconnect() ? Outcome{Failure::NoReply} : outcome;
    if (!outcome.Ok())
        return outcome;
    // Only an echo that repeats the request (register and value) tells that this register
    // took this value.
    return Judged(request, reply);
}

}  // namespace Vk35Ctl
