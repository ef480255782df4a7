#include "ctl/LibModbusMaster.h"

#include "codec/Module1.h"
#include "protocol/RegisterMap.h"
#include "rtuline/ExactRate.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace Vk35Ctl {

namespace {

using RegisterMap::Function::ExceptionFlag;
using RegisterMap::Function::ReadHolding;
using RegisterMap::Function::ReadInput;
using RegisterMap::Function::WriteSingle;
constexpr std::uint8_t AnyStation = 0;
constexpr int EchoLength = 8;       // the request itself, CRC included
constexpr int ExceptionLength = 5;  // station, function | 0x80, code, CRC
constexpr int DataBits = 8;
constexpr double RequestChars = 8;
constexpr std::chrono::milliseconds ByteMargin{100};
// A line that never falls silent is not waited on for ever; the request goes out and the
// reply's own checks judge what comes back.
constexpr std::chrono::milliseconds LongestDrain{1000};

// libmodbus hands over a reply to station 0 from the module's own station unchecked and
// without its length: the length the function gives, when the CRC there is right.
template <std::size_t Size>
int CheckedLength(const std::array<std::uint8_t, Size>& reply)
{
    const int length = reply[1] == WriteSingle                     ? EchoLength
                       : reply[1] == (WriteSingle | ExceptionFlag) ? ExceptionLength
                                                                   : 0;
    if (length == 0 || !Module1::CheckFrameCrc(Module1::Bytes(reply.begin(), reply.begin() + length), length))
        return 0;
    return length;
}

std::chrono::microseconds CharsOnLine(double chars, const Line& line)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(RtuLine::WireTime(FramingOf(line), chars));
}

std::chrono::microseconds LineFrameGap(const Line& line)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(RtuLine::FrameGap(FramingOf(line)));
}

void SetTimeout(modbus_t* context, std::chrono::microseconds timeout,
                int (*set)(modbus_t*, uint32_t, uint32_t))
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout);
    set(context, static_cast<uint32_t>(seconds.count()), static_cast<uint32_t>((timeout - seconds).count()));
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
        return modbus_strerror(errno);
    if (modbus_connect(m_context) != 0) {
        const std::string why = modbus_strerror(errno);
        modbus_free(m_context);
        m_context = nullptr;
        return why;
    }
    // libmodbus opens a rate without a speed code of its own (43000, 56000) at 9600 without
    // a word, which would make a search report a module at a rate it does not run.
    if (!RtuLine::SetExactRate(modbus_get_socket(m_context), line.baud)) {
        Close();
        return "the port does not take " + std::to_string(line.baud) + " baud";
    }
    // Exclusive: a further open of the tty by anyone but root fails while this one holds it.
    ::ioctl(modbus_get_socket(m_context), TIOCEXCL);
    m_line = line;
    // The reply's first byte may come once the request is on the line and the module has
    // turned round; later bytes follow one another closely. A loaded machine or a USB
    // adapter may hold a reply back for a while: a module that is there must never be
    // taken for one that is not.
    m_replyTimeout = (CharsOnLine(RequestChars, line) + LineFrameGap(line)) * 2 + m_replyMargin;
    SetTimeout(m_context, m_replyTimeout, modbus_set_response_timeout);
    SetTimeout(m_context, LineFrameGap(line) * 2 + ByteMargin, modbus_set_byte_timeout);
    m_lastFailedStation.reset();
    m_lineQuietFrom = std::chrono::steady_clock::now();
    Drain(LineFrameGap(m_line));
    return {};
}

void LibModbusMaster::DrainBefore(std::uint8_t station)
{
    // A reply to a request that failed may still come. Another station's would be refused
    // by its address, so only a request to the same station waits as long as a reply may.
    const bool mayMeetLateReply = m_lastFailedStation == station;
    m_lastFailedStation.reset();
    Drain(mayMeetLateReply ? m_replyTimeout : LineFrameGap(m_line));
}

void LibModbusMaster::Drain(std::chrono::microseconds silence)
{
    const int fd = modbus_get_socket(m_context);
    const auto giveUp = std::chrono::steady_clock::now() + LongestDrain;
    std::array<char, 256> discarded{};
    while (true) {
        const auto now = std::chrono::steady_clock::now();
        const auto quietUntil = m_lineQuietFrom + silence;
        const int waitMs = now >= quietUntil
                               ? 0
                               : static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(quietUntil - now).count());
        pollfd waiting{fd, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, waitMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0 && waitMs == 0)
            return;
        if (ready == 0)
            continue;  // the wait ran out: one more look at a line silent all that time
        if (ready < 0 || (waiting.revents & POLLIN) == 0 || ::read(fd, discarded.data(), discarded.size()) <= 0)
            return;
        m_lineQuietFrom = std::chrono::steady_clock::now();
        if (m_lineQuietFrom >= giveUp)
            return;
    }
}

void LibModbusMaster::ExchangeEnded()
{
    m_lineQuietFrom = std::chrono::steady_clock::now();
}

void LibModbusMaster::Close()
{
    if (!m_context)
        return;
    ::ioctl(modbus_get_socket(m_context), TIOCNXCL);
    modbus_close(m_context);
    modbus_free(m_context);
    m_context = nullptr;
}

Outcome LibModbusMaster::Read(std::uint8_t station, std::uint8_t function, std::uint16_t first, std::uint16_t count,
                              std::vector<std::uint16_t>& values)
{
    if (!m_context)
        return {Failure::PortLost};
    values.assign(count, 0);
    DrainBefore(station);
    modbus_set_slave(m_context, station);
    int read = -1;
    if (function == ReadHolding)
        read = modbus_read_registers(m_context, first, count, values.data());
    else if (function == ReadInput)
        read = modbus_read_input_registers(m_context, first, count, values.data());
    ExchangeEnded();
    if (read != count)
        return Failed(station);
    return {};
}

Outcome LibModbusMaster::Write(std::uint8_t station, std::uint16_t reg, std::uint16_t value)
{
    if (!m_context)
        return {Failure::PortLost};
    DrainBefore(station);
    modbus_set_slave(m_context, station);
    // libmodbus takes any echo of the right length; only one that repeats the request
    // (station, register and value) tells that this register took this value.
    const std::array<std::uint8_t, 6> request{station,
                                              WriteSingle,
                                              static_cast<std::uint8_t>(reg >> 8),
                                              static_cast<std::uint8_t>(reg),
                                              static_cast<std::uint8_t>(value >> 8),
                                              static_cast<std::uint8_t>(value)};
    if (modbus_send_raw_request(m_context, request.data(), static_cast<int>(request.size())) == -1)
        return Failed(station);
    std::array<std::uint8_t, MODBUS_RTU_MAX_ADU_LENGTH> reply{};
    int length = modbus_receive_confirmation(m_context, reply.data());
    ExchangeEnded();
    if (length == -1)
        return Failed(station);
    if (length == 0 && station == AnyStation)
        length = CheckedLength(reply);
    // Station 0 reaches whichever module is there, which answers with its own address.
    const bool fromStation = station == AnyStation || reply[0] == station;
    if (fromStation && length == ExceptionLength && reply[1] == (WriteSingle | ExceptionFlag))
        return {Failure::Exception, reply[2]};
    if (fromStation && length == EchoLength && std::equal(request.begin() + 1, request.end(), reply.begin() + 1))
        return {};
    errno = EMBBADDATA;
    return Failed(station);
}

Outcome LibModbusMaster::Failed(std::uint8_t station)
{
    const int error = errno;
    // The rest of a broken reply must not be read as the next one's start.
    Drain(LineFrameGap(m_line));
    m_lastFailedStation = station;
    if (error == ETIMEDOUT)
        return {Failure::NoReply};
    if (error == EMBBADCRC)
        return {Failure::BadCrc};
    // Code 00 is no exception Modbus names, but the module sent it as one.
    if (error >= MODBUS_ENOBASE && error <= EMBXGTAR)
        return {Failure::Exception, static_cast<std::uint8_t>(error - MODBUS_ENOBASE)};
    if (error == EMBBADDATA || error == EMBBADSLAVE || error == EMBBADEXC || error == EMBUNKEXC || error == EMBMDATA)
        return {Failure::BadReply};
    return {Failure::PortLost};
}

}  // namespace Vk35Ctl
