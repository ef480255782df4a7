#include "ctl/line/ModuleLink.h"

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

std::string DescribePort(const ModuleAddress& address)
{
    return address.port == 0 ? address.device : "COM" + std::to_string(address.port) + " (" + address.device + ")";
}

std::string DescribeAddress(const ModuleAddress& address)
{
    return DescribePort(address) + " at " + DescribeLine(address.line) + ", station " + std::to_string(address.station);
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
    case Failure::SecondFrame:
        return "another frame came right after the reply to " + request + " from " + DescribeAddress(address)
               + ", so the reply cannot be trusted (a late reply to an earlier request, or two modules answering)";
    case Failure::Stale:
        return "a frame began before " + request + " was on the line to " + DescribeAddress(address)
               + ", so it answers an earlier request and cannot be trusted";
    case Failure::PortLost: return "the port failed during " + request + ", " + DescribeAddress(address);
    }
    return {};
}

ModuleLink::ModuleLink(ModbusMaster& master, ModuleAddress address, RetryPolicy policy)
    : m_master(master), m_address(std::move(address)), m_policy(policy)
{
}

std::string ModuleLink::Open()
{
    const std::string why = m_master.Open(m_address.device, m_address.line);
    if (!why.empty())
        return "cannot open " + DescribePort(m_address) + " at " + DescribeLine(m_address.line) + ": " + why;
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
    for (int attempt = 0;; ++attempt) {
        const Outcome outcome = m_master.Read(m_address.station, function, first, count, values);
        Record(outcome, function, first);
        if (outcome.Ok())
            return values;
        if (attempt == m_policy.retries || !Retryable(outcome))
            return std::nullopt;
        Retrying("retry " + std::to_string(attempt + 1) + " of " + std::to_string(m_policy.retries) + " after "
                 + m_lastError);
    }
}

std::optional<std::uint16_t> ModuleLink::ReadOne(std::uint16_t reg)
{
    const auto values = Read(RegisterMap::Function::ReadHolding, reg, 1);
    if (!values)
        return std::nullopt;
    return values->front();
}

WriteResult ModuleLink::Write(std::uint16_t reg, std::uint16_t value)
{
    for (int attempt = 0;; ++attempt) {
        const Outcome outcome = m_master.Write(m_address.station, reg, value);
        Record(outcome, RegisterMap::Function::WriteSingle, reg);
        if (outcome.Ok())
            return WriteResult::Written;
        if (outcome.failure == Failure::Exception)
            return WriteResult::NotWritten;
        if (outcome.failure == Failure::PortLost)
            return WriteResult::Unknown;
        // The request may have taken even though its echo did not come back whole: the
        // register tells, and only a register that does not hold the value is written again.
        const Outcome echo = m_last;
        const std::string echoLost = m_lastError;
        Retrying("reading the register back after " + echoLost);
        const auto holds = ReadOne(reg);
        if (!holds) {
            m_lastError = echoLost + "; reading the register back failed too: " + m_lastError;
            return WriteResult::Unknown;
        }
        if (*holds == value) {
            Record({}, RegisterMap::Function::WriteSingle, reg);
            return WriteResult::Written;
        }
        const std::string why = echoLost + "; it reads back " + std::to_string(*holds) + ", not " + std::to_string(value);
        Record(echo, RegisterMap::Function::WriteSingle, reg);
        m_lastError = why;
        if (attempt == m_policy.retries)
            return WriteResult::NotWritten;
        Retrying("retry " + std::to_string(attempt + 1) + " of " + std::to_string(m_policy.retries)
                 + ", writing again after " + why);
    }
}

bool ModuleLink::WriteOnce(std::uint16_t reg, std::uint16_t value)
{
    const Outcome outcome = m_master.Write(m_address.station, reg, value);
    Record(outcome, RegisterMap::Function::WriteSingle, reg);
    return outcome.Ok();
}

bool ModuleLink::Retryable(const Outcome& outcome) const
{
    switch (outcome.failure) {
    case Failure::NoReply: return m_policy.silenceIsLost;
    case Failure::BadCrc:
    case Failure::BadReply:
    case Failure::SecondFrame:
    case Failure::Stale: return true;
    case Failure::None:
    case Failure::Exception:
    case Failure::PortLost: return false;
    }
    return false;
}

void ModuleLink::Retrying(const std::string& notice)
{
    ++m_retriesMade;
    if (m_onRetry)
        m_onRetry(notice);
}

void ModuleLink::Record(const Outcome& outcome, std::uint8_t function, std::uint16_t reg)
{
    m_last = outcome;
    m_lastError = DescribeFailure(outcome, m_address, function, reg);
}

}  // namespace Vk35Ctl
