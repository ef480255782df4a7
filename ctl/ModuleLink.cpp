#include "ctl/ModuleLink.h"

#include "protocol/ExceptionReplies.h"
#include "protocol/RegisterMap.h"

#include <cstdio>

namespace Vk35Ctl {

namespace {

std::string Hex(unsigned value, int digits)
{
    char text[8];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

}  // namespace

std::string DescribeLine(const Line& line)
{
    return std::to_string(line.baud) + " 8 " + line.parity + " " + std::to_string(line.stopBits);
}

RtuLine::Framing FramingOf(const Line& line)
{
    const RtuLine::Parity parity = line.parity == 'O'   ? RtuLine::Parity::Odd
                                   : line.parity == 'E' ? RtuLine::Parity::Even
                                                        : RtuLine::Parity::None;
    return {line.baud, parity, static_cast<double>(line.stopBits)};
}

std::string DescribeAddress(const ModuleAddress& address)
{
    return "COM" + std::to_string(address.port) + " (" + address.device + ") at " + DescribeLine(address.line)
           + ", station " + std::to_string(address.station);
}

std::string DescribeFailure(const Outcome& outcome, const ModuleAddress& address, std::uint8_t function,
                            std::uint16_t reg)
{
    const std::string request = "function " + Hex(function, 2) + " at register 0x" + Hex(reg, 4);
    switch (outcome.failure) {
    case Failure::None: return {};
    case Failure::NoReply: return "no reply to " + request + " from " + DescribeAddress(address);
    case Failure::BadCrc: return "wrong CRC in the reply to " + request + " from " + DescribeAddress(address);
    case Failure::BadReply:
        return "a reply that does not answer " + request + " from " + DescribeAddress(address);
    case Failure::Exception:
        return "the module refused " + request + ": exception " + Hex(outcome.exceptionCode, 2) + " ("
               + std::string(ExceptionReplies::Meaning(outcome.exceptionCode)) + "), " + DescribeAddress(address);
    case Failure::PortLost: return "the port failed during " + request + ", " + DescribeAddress(address);
    }
    return {};
}

ModuleLink::ModuleLink(ModbusMaster& master, ModuleAddress address) : m_master(master), m_address(std::move(address))
{
}

std::string ModuleLink::Open()
{
    const std::string why = m_master.Open(m_address.device, m_address.line);
    if (!why.empty())
        return "cannot open COM" + std::to_string(m_address.port) + " (" + m_address.device + ") at "
               + DescribeLine(m_address.line) + ": " + why;
    return {};
}

void ModuleLink::Close()
{
    m_master.Close();
}

std::string ModuleLink::Reopen(const Line& line, std::uint8_t station)
{
    m_master.Close();
    m_address.line = line;
    m_address.station = station;
    return Open();
}

std::optional<std::vector<std::uint16_t>> ModuleLink::Read(std::uint8_t function, std::uint16_t first,
                                                            std::uint16_t count)
{
    std::vector<std::uint16_t> values;
    const Outcome outcome = m_master.Read(m_address.station, function, first, count, values);
    Record(outcome, function, first);
    if (!outcome.Ok())
        return std::nullopt;
    return values;
}

std::optional<std::uint16_t> ModuleLink::ReadOne(std::uint16_t reg)
{
    const auto values = Read(RegisterMap::Function::ReadHolding, reg, 1);
    if (!values)
        return std::nullopt;
    return values->front();
}

bool ModuleLink::Write(std::uint16_t reg, std::uint16_t value)
{
    const Outcome outcome = m_master.Write(m_address.station, reg, value);
    Record(outcome, RegisterMap::Function::WriteSingle, reg);
    return outcome.Ok();
}

void ModuleLink::Record(const Outcome& outcome, std::uint8_t function, std::uint16_t reg)
{
    m_last = outcome;
    m_lastError = DescribeFailure(outcome, m_address, function, reg);
}

}  // namespace Vk35Ctl
