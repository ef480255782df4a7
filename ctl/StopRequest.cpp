#include "StopRequest.h"

#include <csignal>

namespace Vk35Ctl {

namespace {

volatile std::sig_atomic_t stopRequested = 0;

extern "C" void OnStopSignal(int)
{
    stopRequested = 1;
}

}  // namespace

void CatchStopSignals()
{
    // Without SA_RESTART, so a prompt waiting for the next module ends at once; the master
    // library waits again by itself when a wait for a reply is interrupted.
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool StopRequested()
{
    return stopRequested != 0;
}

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
    if (m_halted)
        return {Failure::PortLost};
    return m_inner->Read(station, function, first, count, values);
}

Outcome StoppableMaster::Write(std::uint8_t station, std::uint16_t reg, std::uint16_t value)
{
    m_halted = m_halted || m_stopRequested();
    if (m_halted)
        return {Failure::PortLost};
    return m_inner->Write(station, reg, value);
}

}  // namespace Vk35Ctl
