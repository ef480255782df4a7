#include "LibModbusMaster.h"

#include "ExactRate.h"
#include "RegisterMap.h"

#include <cerrno>
#include <chrono>
#include <thread>

namespace Vk35Ctl {

namespace {

constexpr int DataBits = 8;
constexpr double RequestChars = 8;
constexpr std::chrono::milliseconds ByteMargin{100};

std::chrono::microseconds CharsOnLine(double chars, const Line& line)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(RtuLine::WireTime(FramingOf(line), chars));
}

std::chrono::microseconds FrameGap(const Line& line)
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
    m_line = line;
    // The reply's first byte may come once the request is on the line and the module has
    // turned round; later bytes follow one another closely. A loaded machine or a USB
    // adapter may hold a reply back for a while: a module that is there must never be
    // taken for one that is not.
    SetTimeout(m_context, (CharsOnLine(RequestChars, line) + FrameGap(line)) * 2 + m_replyMargin,
               modbus_set_response_timeout);
    SetTimeout(m_context, FrameGap(line) * 2 + ByteMargin, modbus_set_byte_timeout);
    m_lineQuietFrom = std::chrono::steady_clock::now();
    return {};
}

void LibModbusMaster::Close()
{
    if (!m_context)
        return;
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
    modbus_set_slave(m_context, station);
    KeepFrameGap();
    int read = -1;
    if (function == RegisterMap::Function::ReadHolding)
        read = modbus_read_registers(m_context, first, count, values.data());
    else if (function == RegisterMap::Function::ReadInput)
        read = modbus_read_input_registers(m_context, first, count, values.data());
    ExchangeEnded();
    if (read != count)
        return Failed();
    return {};
}

Outcome LibModbusMaster::Write(std::uint8_t station, std::uint16_t reg, std::uint16_t value)
{
    if (!m_context)
        return {Failure::PortLost};
    modbus_set_slave(m_context, station);
    KeepFrameGap();
    const int written = modbus_write_register(m_context, reg, value);
    ExchangeEnded();
    if (written == -1)
        return Failed();
    return {};
}

void LibModbusMaster::KeepFrameGap() const
{
    std::this_thread::sleep_until(m_lineQuietFrom + FrameGap(m_line));
}

void LibModbusMaster::ExchangeEnded()
{
    m_lineQuietFrom = std::chrono::steady_clock::now();
}

Outcome LibModbusMaster::Failed()
{
    const int error = errno;
    // The rest of a late or broken reply must not be read as the next one's start.
    std::this_thread::sleep_for(FrameGap(m_line) * 2);
    modbus_flush(m_context);
    if (error == ETIMEDOUT)
        return {Failure::NoReply};
    if (error == EMBBADCRC)
        return {Failure::BadCrc};
    if (error > MODBUS_ENOBASE && error <= EMBXGTAR)
        return {Failure::Exception, static_cast<std::uint8_t>(error - MODBUS_ENOBASE)};
    if (error == EMBBADDATA || error == EMBBADSLAVE || error == EMBBADEXC || error == EMBUNKEXC || error == EMBMDATA)
        return {Failure::BadReply};
    return {Failure::PortLost};
}

}  // namespace Vk35Ctl
