#include "ctl/line/RawLineMaster.h"

#include "ctl/line/MasterFrames.h"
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
// below some tens of milliseconds unless told otherwise, and above what a USB adapter's
// latency timer or a loaded machine puts between the bytes of one reply.
constexpr std::chrono::milliseconds PackingMargin{100};
// A line that never falls silent is not drained for ever: the request goes out and the
// reply's own checks judge what comes back.
constexpr int LongestDrainInReplyTimes = 3;
// How much of the time-out margin a module's answer may come later than the slowest answer
// it has given on this line: what its adapter and a loaded machine hold back varies.
constexpr int LatenessShareOfMargin = 8;

microseconds WireTime(std::size_t characters, const Line& line)
{
    return std::chrono::duration_cast<microseconds>(
        RtuLine::WireTime(FramingOf(line), static_cast<double>(characters)));
}

bool StartsAs(const Module1::Bytes& bytes, const Module1::Bytes& frame)
{
    return bytes.size() <= frame.size() && std::equal(bytes.begin(), bytes.end(), frame.begin());
}

Outcome Judged(const Module1::Bytes& request, const Module1::Bytes& reply)
{
    switch (ModbusFrames::FitOf(request, reply)) {
    case Fit::Reply: return {};
    // Silence behind a gateway, told by the gateway: a missing reply like any other, tried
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
    m_settings = line;
    m_open = true;
    m_lost = false;
    m_frameGap = std::chrono::duration_cast<microseconds>(RtuLine::FrameGap(FramingOf(line)));
    m_character = WireTime(1, line);
    m_packing = 2 * m_frameGap + PackingMargin;
    // Another line, perhaps another module and another adapter: what was learned of the
    // last one does not hold here.
    m_turnarounds.clear();
    m_lastFailedStation.reset();
    m_echo = Echo::Unknown;
    // The same line opened again at other settings stays as quiet as it was when it was
    // closed; the drain before the first request counts that silence instead of waiting anew.
    if (device != m_quietDevice)
        m_quietFrom = m_line->Now();
    m_quietDevice.clear();
    m_device = device;
    return {};
}

void RawLineMaster::Close()
{
    if (!m_open)
        return;
    // Bytes still unread would go with the port unseen: the line was not quiet then.
    Module1::Bytes unread;
    if (!m_lost && m_line->ReadSome(unread, 1, RawLine::Clock::duration::zero()) == RawLine::Wait::Silence)
        m_quietDevice = m_device;
    m_line->Close();
    m_open = false;
}

microseconds RawLineMaster::ReplyTime(const Module1::Bytes& request) const
{
    // The reply's first byte may come once the request is on the line, the module has heard
    // its end and turned round, and that byte has crossed the line; a device server passes it
    // on only once the whole reply has crossed its serial side. The margin is what the
    // module's turnaround and an adapter, a network or a loaded machine holding the reply back
    // have between them: a module that is there must never be taken for one that is not.
    const std::size_t replyLength = ModbusFrames::ReplyLength(request);
    const microseconds crossing
        = m_options.packets ? WireTime(replyLength ? replyLength : LongestFrame, m_settings) + m_frameGap : m_character;
    return WireTime(request.size() + 2, m_settings) + crossing + m_frameGap + m_options.margin;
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

void RawLineMaster::DrainBefore(const Module1::Bytes& request)
{
    // A reply to a request that failed may still come. Another station's would be refused
    // by its address, so only a request to the same station waits as long as a reply may.
    const bool mayMeetLateReply = m_lastFailedStation == request.front();
    m_lastFailedStation.reset();
    if (mayMeetLateReply)
        m_quietFrom = std::max(m_quietFrom, m_failedAt);
    Drain(mayMeetLateReply ? ReplyTime(request) : m_frameGap);
}

bool RawLineMaster::QuietUntil(Clock::time_point until)
{
    Module1::Bytes more;
    do {
        const auto now = m_line->Now();
        switch (m_line->ReadSome(more, LongestFrame, until > now ? until - now : Clock::duration::zero())) {
        case RawLine::Wait::Bytes: return false;
        case RawLine::Wait::Silence: break;
        case RawLine::Wait::Failed: m_lost = true; return true;  // the exchange finds it
        }
    } while (m_line->Now() < until);
    return true;
}

template <typename Wanted>
void RawLineMaster::Gather(Module1::Bytes& bytes, Clock::time_point firstBy, Clock::time_point& firstByteAt,
                           Wanted wanted)
{
    auto deadline = bytes.empty() ? firstBy : m_line->Now() + m_packing;
    while (true) {
        const std::size_t more = wanted();
        if (more == 0)
            return;
        const auto now = m_line->Now();
        const std::size_t before = bytes.size();
        switch (m_line->ReadSome(bytes, more, deadline > now ? deadline - now : Clock::duration::zero())) {
        case RawLine::Wait::Bytes: break;
        case RawLine::Wait::Silence:
            if (m_line->Now() >= deadline)
                return;
            continue;
        case RawLine::Wait::Failed: m_lost = true; return;
        }
        if (before == 0)
            firstByteAt = m_line->Now();
        deadline = m_line->Now() + m_packing;
    }
}

void RawLineMaster::CutFrame(Module1::Bytes& frame, Clock::time_point firstBy, Clock::time_point& firstByteAt)
{
    // No further than the frame's end: what follows it is a second frame, for the quiet
    // after the reply to find.
    Gather(frame, firstBy, firstByteAt, [&frame]() -> std::size_t {
        if (frame.size() >= LongestFrame)
            return 0;
        const auto length = ModbusFrames::LengthFromStart(frame);
        if (!length)
            return HeaderLength - std::min(frame.size(), std::size_t{2});
        if (*length == 0)
            return LongestFrame - frame.size();
        return *length > frame.size() ? *length - frame.size() : 0;
    });
}

RawLineMaster::Received RawLineMaster::Receive(const Module1::Bytes& frame, Clock::time_point firstByteBy)
{
    Received got;
    // A byte at a time while what came is the request's own start: an echo, if one comes,
    // comes first, and nothing of what follows it may be taken with it.
    Gather(got.frame, firstByteBy, got.firstByteAt, [&] {
        return got.frame.size() < frame.size() && StartsAs(got.frame, frame) ? std::size_t{1} : std::size_t{0};
    });
    const bool copy = got.frame.size() == frame.size() && StartsAs(got.frame, frame);
    // A write's reply is itself a copy of the request: on a line known not to echo, the copy
    // is the module's. Elsewhere the first copy is taken off as the adapter's, and the frame
    // after it is cut as the reply.
    const bool write = frame[1] == WriteSingle;
    if (copy && !(write && m_echo == Echo::None)) {
        got.echoed = true;
        got.frame.clear();
    }
    if (!m_lost)
        CutFrame(got.frame, firstByteBy, got.firstByteAt);
    // A read's reply never looks like its request, so a copy before it can only be an echo.
    if (got.echoed && !write)
        m_echo = Echo::Echoes;
    if (got.echoed && (!write || m_echo == Echo::Echoes))
        ++m_echoes;
    return got;
}

Outcome RawLineMaster::Exchange(const Module1::Bytes& request, Module1::Bytes& reply)
{
    reply.clear();
    if (!m_open || m_lost)
        return {Failure::PortLost};
    DrainBefore(request);
    if (m_lost)
        return {Failure::PortLost};
    const Module1::Bytes frame = Module1::AppendCrc(request);
    const auto sentFrom = m_line->Now();
    if (!m_line->Send(frame)) {
        m_lost = true;
        return {Failure::PortLost};
    }
    const auto requestEnd = std::max(m_line->Now(), sentFrom + WireTime(frame.size(), m_settings));

    Received got = Receive(frame, sentFrom + ReplyTime(request));
    reply = std::move(got.frame);
    // Watched all along, a line that brought nothing has been quiet since the request's end.
    m_quietFrom = reply.empty() && !got.echoed ? requestEnd : m_line->Now();
    if (m_lost)
        return {Failure::PortLost};
    // On a line whose echo is not yet known, copies of a write prove nothing: an echo and the
    // reply, or a reply sent twice, or an echo alone. The register read back tells.
    const bool write = frame[1] == WriteSingle;
    if (got.echoed && (reply.empty() || (write && m_echo == Echo::Unknown)))
        return Failed(Failure::EchoOnly, request);
    if (reply.empty())
        return Failed(Failure::NoReply, request);
    // A module hears a request only once it is on the line, and the first byte of its answer
    // takes a character's time to cross it: what came sooner was sent before the request was
    // heard, and answers an earlier one.
    if (got.firstByteAt < requestEnd + m_character)
        return Failed(Failure::Stale, request);
    const auto length = ModbusFrames::LengthFromStart(reply);
    if (!length || *length == 0 || reply.size() != *length)
        return Failed(ModbusFrames::CrcRight(reply) ? Failure::BadReply : Failure::BadCrc, request);

    // The module's own answer may still be on its way: this frame may be a late copy of an
    // earlier reply that came first. So the line must stay quiet past the time by which the
    // module's answer starts, and that time is learned only from replies that proved
    // themselves; until one has, the whole reply window is kept.
    const std::uint8_t station = request.front();
    const auto turnaround = std::chrono::duration_cast<microseconds>(got.firstByteAt - requestEnd);
    const auto known = m_turnarounds.find(station);
    // Through a server, the packing allowance kept after the reply already covers an answer
    // held back that long.
    const microseconds lateness = m_options.packets ? microseconds::zero() : m_options.margin / LatenessShareOfMargin;
    const auto answerBy = known == m_turnarounds.end() ? sentFrom + ReplyTime(request)
                                                       : requestEnd + known->second + lateness;
    const microseconds settle = m_options.packets ? m_packing : m_frameGap;
    if (!QuietUntil(std::max(m_quietFrom, answerBy) + settle))
        return Failed(Failure::SecondFrame, request);
    if (m_lost)
        return {Failure::PortLost};
    if (!ModbusFrames::CrcRight(reply))
        return Failed(Failure::BadCrc, request);
    if (ModbusFrames::FitOf(request, reply) == Fit::Other)
        return Failed(Failure::BadReply, request);
    if (!got.echoed && !write)
        m_echo = Echo::None;
    microseconds& longest = m_turnarounds[station];
    longest = std::max(longest, turnaround);
    return {};
}

Outcome RawLineMaster::Failed(Failure failure, const Module1::Bytes& request)
{
    // A late reply, or the rest of a broken one, must not be read as the next one's start.
    m_quietFrom = m_line->Now();
    if (m_options.packets) {
        Drain(ReplyTime(request));
        return {failure};
    }
    Drain(m_frameGap);
    m_lastFailedStation = request.front();
    m_failedAt = m_line->Now();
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
    const Module1::Bytes request = ReadRequest(station, function, first, count);
    Module1::Bytes reply;
    Outcome outcome = Exchange(request, reply);
    // A read changes nothing: asked again on a new link, it is as good as the first time.
    if (outcome.failure == Failure::PortLost && Reconnect())
        outcome = Exchange(request, reply);
    if (!outcome.Ok())
        return outcome;
    if (const Outcome judged = Judged(request, reply); !judged.Ok())
        return judged;
    RegistersOf(reply, values);
    return {};
}

Outcome RawLineMaster::Write(std::uint8_t station, std::uint16_t reg, std::uint16_t value)
{
    const Module1::Bytes request = WriteRequest(station, reg, value);
    Module1::Bytes reply;
    const Outcome outcome = Exchange(request, reply);
    // The write may have reached the module before the link broke: on a new link it counts
    // as a lost reply, which the register read back settles, never a blind second write.
    if (outcome.failure == Failure::PortLost)
        return Reconnect() ? Outcome{Failure::NoReply} : outcome;
    if (!outcome.Ok())
        return outcome;
    // Only a reply that repeats the request (register and value) tells that this register
    // took this value.
    return Judged(request, reply);
}

}  // namespace Vk35Ctl
