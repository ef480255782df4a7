#include "ctl/line/LibModbusMaster.h"

#include "ctl/text/ErrnoText.h"
#include "ctl/text/Tr.h"

#include "ctl/line/MasterFrames.h"
#include "protocol/ModbusFrames.h"
#include "protocol/RegisterMap.h"
#include "rtuline/ExactRate.h"

#include <algorithm>
#include <array>
#include <cerrno>

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace Vk35Ctl {

namespace {

// libmodbus's words for its own errors; the system's in the language Tr speaks now.
std::string ModbusError(int error)
{
    return error >= MODBUS_ENOBASE ? modbus_strerror(error) : ErrnoText(error);
}

using ModbusFrames::Fit;
using RegisterMap::Function::ReadHolding;
using RegisterMap::Function::ReadInput;
using Clock = std::chrono::steady_clock;

constexpr std::size_t HeaderLength = 3;     // enough of any reply here to tell its length
constexpr int DataBits = 8;
constexpr double RequestChars = 8;
constexpr std::chrono::milliseconds ByteMargin{100};
// A line that never falls silent is not waited on for ever; the request goes out and the
// reply's own checks judge what comes back.
constexpr std::chrono::milliseconds LongestDrain{1000};

std::chrono::microseconds CharsOnLine(double chars, const Line& line)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(RtuLine::WireTime(FramingOf(line), chars));
}

// Milliseconds for poll() until `until`, rounded up so that a wait never ends early.
int MillisecondsUntil(Clock::time_point until)
{
    const auto now = Clock::now();
    if (now >= until)
        return 0;
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(until - now).count());
}

}  // namespace

LibModbusMaster::LibModbusMaster(std::chrono::milliseconds replyMargin) : m_replyMargin(replyMargin)
{
}

LibModbusMaster::~LibModbusMaster()
{
    Close();
}

std::string LibModbusMaster::Open(const std::string& device, const Line& line)
{
    Close();
    m_context = modbus_new_rtu(device.c_str(), static_cast<int>(line.baud), line.parity, DataBits, line.stopBits);
    if (!m_context)
        return ModbusError(errno);
    if (modbus_connect(m_context) != 0) {
        const std::string why = ModbusError(errno);
        modbus_free(m_context);
        m_context = nullptr;
        return why;
    }
    m_fd = modbus_get_socket(m_context);
    if (m_fd < 0) {
        Close();
        return Tr("line", "the port gave no descriptor");
    }
    // libmodbus opens a rate without a speed code of its own (43000, 56000) at 9600 without
    // a word, which would make a search report a module at a rate it does not run.
    if (!RtuLine::SetExactRate(m_fd, line.baud)) {
        Close();
        return Tr("line", "the port does not take %1 baud").arg(line.baud);
    }
    // Exclusive: a further open of the tty by anyone but root fails while this one holds it.
    if (::ioctl(m_fd, TIOCEXCL) != 0) {
        const std::string why = ModbusError(errno);
        Close();
        return Tr("line", "the port cannot be held for this program alone: %1").arg(why);
    }
    m_line = line;
    m_device = device;
    m_portLost = false;
    m_frameGap = std::chrono::duration_cast<std::chrono::microseconds>(RtuLine::FrameGap(FramingOf(line)));
    // The reply's first byte may come once the request is on the line, the module has heard
    // its end and turned round, and that byte has crossed the line; later bytes follow one
    // another closely. The margin is what the module's turnaround and a USB adapter or a
    // loaded machine holding the reply back have between them: a module that is there must
    // never be taken for one that is not.
    m_replyTimeout = CharsOnLine(RequestChars + 1, line) + m_frameGap + m_replyMargin;
    m_byteTimeout = m_frameGap * 2 + ByteMargin;
    // Another line, perhaps another module: its turnaround is its own.
    m_turnaround.reset();
    m_lastFailedStation.reset();
    // The same line opened again at other settings stays as quiet as it was when it was
    // closed; the drain before the first request counts that silence instead of waiting anew.
    if (device != m_quietDevice)
        m_lineQuietFrom = Clock::now();
    m_quietDevice.clear();
    return {};
}

void LibModbusMaster::Close()
{
    if (!m_context)
        return;
    if (m_fd >= 0) {
        // Bytes still unread would go with the descriptor unseen: the line was not quiet then.
        pollfd waiting{m_fd, POLLIN, 0};
        if (!m_device.empty() && !m_portLost && ::poll(&waiting, 1, 0) == 0)
            m_quietDevice = m_device;
        ::ioctl(m_fd, TIOCNXCL);  // the close below ends the hold anyway
    }
    modbus_close(m_context);
    modbus_free(m_context);
    m_context = nullptr;
    m_fd = -1;
    m_device.clear();
}

void LibModbusMaster::DrainBefore(std::uint8_t station)
{
    // A reply to a request that failed may still come. Another station's would be refused
    // by its address, so only a request to the same station waits as long as a reply may.
    const bool mayMeetLateReply = m_lastFailedStation == station;
    m_lastFailedStation.reset();
    if (mayMeetLateReply)
        m_lineQuietFrom = std::max(m_lineQuietFrom, m_failedAt);
    Drain(mayMeetLateReply ? m_replyTimeout : m_frameGap);
}

void LibModbusMaster::Drain(std::chrono::microseconds silence)
{
    const auto giveUp = Clock::now() + LongestDrain;
    std::array<char, 256> discarded{};
    while (true) {
        const int waitMs = MillisecondsUntil(m_lineQuietFrom + silence);
        pollfd waiting{m_fd, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, waitMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0 && waitMs == 0)
            return;
        if (ready == 0)
            continue;  // the wait ran out: one more look at a line silent all that time
        if (ready < 0 || (waiting.revents & POLLIN) == 0 || ::read(m_fd, discarded.data(), discarded.size()) <= 0)
            return;
        m_lineQuietFrom = Clock::now();
        if (m_lineQuietFrom >= giveUp)
            return;
    }
}

bool LibModbusMaster::QuietUntil(Clock::time_point until)
{
    while (true) {
        pollfd waiting{m_fd, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, MillisecondsUntil(until));
        if (ready < 0 && errno == EINTR)
            continue;
        // A port that fails here fails the next exchange too, which tells.
        return ready <= 0 || (waiting.revents & POLLIN) == 0;
    }
}

Module1::Bytes LibModbusMaster::Receive(Clock::time_point firstByteBy, Clock::time_point& firstByteAt)
{
    Module1::Bytes frame;
    std::array<std::uint8_t, MODBUS_RTU_MAX_ADU_LENGTH> chunk{};
    auto deadline = firstByteBy;
    while (true) {
        const auto length = ModbusFrames::LengthFromStart(frame);
        if (length && *length != 0 && frame.size() >= *length)
            return frame;
        pollfd waiting{m_fd, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, MillisecondsUntil(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0)
            return frame;
        if (ready < 0 || (waiting.revents & POLLIN) == 0) {
            m_portLost = true;
            return frame;
        }
        // No further than the frame's end: what follows it is a second frame, for the quiet
        // after the reply to find.
        const std::size_t wanted = !length ? HeaderLength - std::min(frame.size(), std::size_t{2})
                                   : *length == 0 ? chunk.size()
                                                  : *length - frame.size();
        const ssize_t got = ::read(m_fd, chunk.data(), std::min(wanted, chunk.size()));
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got <= 0) {
            m_portLost = true;
            return frame;
        }
        if (frame.empty())
            firstByteAt = Clock::now();
        frame.insert(frame.end(), chunk.begin(), chunk.begin() + got);
        if (frame.size() >= chunk.size())
            return frame;
        deadline = Clock::now() + m_byteTimeout;
    }
}

Outcome LibModbusMaster::Exchange(const Module1::Bytes& request, Module1::Bytes& reply)
{
    const std::uint8_t station = request.front();
    reply.clear();
    if (!m_context || m_portLost)
        return {Failure::PortLost};
    DrainBefore(station);
    const Module1::Bytes frame = Module1::AppendCrc(request);
    const auto sentFrom = Clock::now();
    for (std::size_t sent = 0; sent < frame.size();) {
        const ssize_t wrote = ::write(m_fd, frame.data() + sent, frame.size() - sent);
        if (wrote < 0 && errno == EAGAIN) {
            pollfd writable{m_fd, POLLOUT, 0};
            ::poll(&writable, 1, static_cast<int>(LongestDrain.count()));
            continue;
        }
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            m_portLost = true;
            return Failed(station, Failure::PortLost);
        }
        sent += static_cast<std::size_t>(wrote);
    }
    const auto requestEnd = std::max(Clock::now(), sentFrom + CharsOnLine(static_cast<double>(frame.size()), m_line));

    Clock::time_point firstByteAt;
    reply = Receive(sentFrom + m_replyTimeout, firstByteAt);
    // Watched all along, a line that brought nothing has been quiet since the request's end.
    m_lineQuietFrom = reply.empty() ? requestEnd : Clock::now();
    if (m_portLost)
        return Failed(station, Failure::PortLost);
    const auto length = ModbusFrames::LengthFromStart(reply);
    if (reply.empty())
        return Failed(station, Failure::NoReply);
    // A module hears the end of a request only once it is on the line and the line has been
    // quiet after it: what began before then was sent before it was heard.
    if (firstByteAt < requestEnd)
        return Failed(station, Failure::Stale);
    if (!length || *length == 0 || reply.size() != *length)
        return Failed(station, Module1::CheckFrameCrc(reply, static_cast<int>(reply.size())) ? Failure::BadReply
                                                                                              : Failure::BadCrc);

    // A second answer can start as late as a module turns round after the first: the least
    // turnaround measured on this line, this reply's included. The frame gap after it is the
    // one the next request keeps anyway, so that request goes out without a wait of its own.
    const auto measured = std::chrono::duration_cast<std::chrono::microseconds>(
        std::max(firstByteAt - requestEnd, Clock::duration::zero()));
    const auto turnaround = std::min(m_turnaround.value_or(measured), measured);
    if (!QuietUntil(m_lineQuietFrom + turnaround + m_frameGap))
        return Failed(station, Failure::SecondFrame);

    if (!Module1::CheckFrameCrc(reply, static_cast<int>(reply.size())))
        return Failed(station, Failure::BadCrc);
    if (ModbusFrames::FitOf(request, reply) == Fit::Other)
        return Failed(station, Failure::BadReply);
    m_turnaround = turnaround;
    return {};
}

Outcome LibModbusMaster::Read(std::uint8_t station, std::uint8_t function, std::uint16_t first, std::uint16_t count,
                              std::vector<std::uint16_t>& values)
{
    values.assign(count, 0);
    if (function != ReadHolding && function != ReadInput)
        return {Failure::BadReply};
    Module1::Bytes reply;
    const Module1::Bytes request = ReadRequest(station, function, first, count);
    const Outcome outcome = Exchange(request, reply);
    if (!outcome.Ok())
        return outcome;
    if (const Outcome judged = Judged(request, reply); !judged.Ok())
        return judged;
    RegistersOf(reply, values);
    return {};
}

Outcome LibModbusMaster::Write(std::uint8_t station, std::uint16_t reg, std::uint16_t value)
{
    const Module1::Bytes request = WriteRequest(station, reg, value);
    Module1::Bytes reply;
    const Outcome outcome = Exchange(request, reply);
    if (!outcome.Ok())
        return outcome;
    // Only an echo that repeats the request (register and value) tells that this register
    // took this value.
    return Judged(request, reply);
}

Outcome LibModbusMaster::Judged(const Module1::Bytes& request, const Module1::Bytes& reply)
{
    switch (ModbusFrames::FitOf(request, reply)) {
    case Fit::Reply: return {};
    case Fit::Refusal: return {Failure::Exception, reply[2]};
    case Fit::Malformed:
    case Fit::Other: break;
    }
    return Failed(request.front(), Failure::BadReply);
}

Outcome LibModbusMaster::Failed(std::uint8_t station, Failure failure)
{
    // The rest of a broken reply must not be read as the next one's start.
    if (m_fd >= 0 && failure != Failure::PortLost)
        Drain(m_frameGap);
    m_lastFailedStation = station;
    m_failedAt = Clock::now();
    return {failure};
}

}  // namespace Vk35Ctl
