/*
 * Chooses a concrete master at each Open: a RawLineMaster over TCP when the device looks like a
 * URL, otherwise one over a POSIX terminal device. Each takes its own default time-out margin
 * unless the options give one. The other calls forward to that master, and before any Open, Read
 * and Write report PortLost and no echoes are counted.
 */
#include "ctl/line/PortMaster.h"

#include "ctl/line/PosixRawLine.h"
#include "ctl/line/RawLineMaster.h"
#include "ctl/line/TcpRawLine.h"
#include "rtuline/Endpoint.h"

namespace Vk35Ctl {

std::string PortMaster::Open(const std::string& device, const Line& line)
{
    // Closes the old inner master's port before that master is replaced.
    Close();
    if (RtuLine::LooksLikeUrl(device)) {
        TcpOptions tcp;
        tcp.keepAlive = m_options.keepAlive;
        m_inner = std::make_unique<RawLineMaster>(
            std::make_unique<TcpRawLine>(tcp), DeviceServerOptions(m_options.margin.value_or(DefaultTcpTimeoutMargin)));
    } else {
        m_inner = std::make_unique<RawLineMaster>(std::make_unique<PosixRawLine>(),
                                                  SerialPortOptions(m_options.margin.value_or(DefaultTimeoutMargin)));
    }
    return m_inner->Open(device, line);
}

void PortMaster::Close()
{
    if (m_inner)
        m_inner->Close();
}

Outcome PortMaster::Read(std::uint8_t station, std::uint8_t function, std::uint16_t first, std::uint16_t count,
                         std::vector<std::uint16_t>& values)
{
    // With nothing opened yet there is no line to talk through, and that is reported as a lost
    // port.
    if (!m_inner)
        return {Failure::PortLost};
    return m_inner->Read(station, function, first, count, values);
}

int PortMaster::EchoesTakenOff() const
{
    return m_inner ? m_inner->EchoesTakenOff() : 0;
}

Outcome PortMaster::Write(std::uint8_t station, std::uint16_t reg, std::uint16_t value)
{
    if (!m_inner)
        return {Failure::PortLost};
    return m_inner->Write(station, reg, value);
}

}  // namespace Vk35Ctl
