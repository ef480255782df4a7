/*
 * Passes opening and closing straight to the wrapped master and polls the stop request only before
 * a write; once seen, the halt latches, so that write and every later read or write fail as a lost
 * port.
 */
#include "ctl/line/StoppableMaster.h"

namespace Vk35Ctl {

StoppableMaster::StoppableMaster(std::unique_ptr<ModbusMaster> inner, std::function<bool()> stopRequested)
    : m_inner(std::move(inner)), m_stopRequested(std::move(stopRequested))
{
}

std::string StoppableMaster::Open(const std::string& device, const Line& line)
{
    return m_inner->Open(device, line);
}

void StoppableMaster::Close()
{
    m_inner->Close();
}

Outcome StoppableMaster::Read(std::uint8_t station, std::uint8_t function, std::uint16_t first, std::uint16_t count,
                              std::vector<std::uint16_t>& values)
{
    // Reads never poll the stop request, so the read-back of a write already sent still completes.
    if (m_halted)
        return {Failure::PortLost};
    return m_inner->Read(station, function, first, count, values);
}

Outcome StoppableMaster::Write(std::uint8_t station, std::uint16_t reg, std::uint16_t value)
{
    // Once halted, the predicate is no longer called, and a later false from it does not lift the
    // halt.
    m_halted = m_halted || m_stopRequested();
    if (m_halted)
        return {Failure::PortLost};
    return m_inner->Write(station, reg, value);
}

}  // namespace Vk35Ctl
