/*
 * Wraps a ModbusMaster for one module address, adding retries under a RetryPolicy and a
 * user-facing description of each exchange. Every exchange passes through Record, which keeps the
 * last Outcome and a closure that builds its text only when asked, so LastError() comes out in
 * whatever language Tr speaks at that moment. Read retries the failures Retryable allows, up to
 * the policy's count. Write settles a lost or wrong echo by reading the register back, and writes
 * again only when the register holds another value. Retrying counts each retry or read-back and
 * passes a notice to the OnRetry callback.
 */
#include "ctl/line/ModuleLink.h"

#include "ctl/text/ExceptionText.h"
#include "ctl/text/Tr.h"
#include "protocol/RegisterMap.h"

#include <cstdio>

namespace Vk35Ctl {

namespace {

// Uppercase hex, zero-padded to `digits`: function 3 with 2 digits gives "03", register 256 with 4
// gives "0100".
std::string Hex(unsigned value, int digits)
{
    char text[8];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

}  // namespace

std::string DescribePort(const ModuleAddress& address)
{
    // Port 0 is a URL given alone, so the device is shown bare; port 3 with "/dev/ttyUSB0" reads
    // "COM3 (/dev/ttyUSB0)".
    return address.port == 0 ? address.device : "COM" + std::to_string(address.port) + " (" + address.device + ")";
}

std::string DescribeAddress(const ModuleAddress& address)
{
    return Tr("line", "%1 at %2, station %3")
        .arg(DescribePort(address))
        .arg(DescribeLine(address.line))
        .arg(address.station);
}

std::string DescribeFailure(const Outcome& outcome, const ModuleAddress& address, std::uint8_t function,
                            std::uint16_t reg)
{
    const std::string code = Hex(function, 2);
    const std::string at = Hex(reg, 4);
    const std::string whom = DescribeAddress(address);
    switch (outcome.failure) {
    // Record keeps a closure after successful exchanges too, so after a success LastError() is
    // empty.
    case Failure::None: return {};
    case Failure::NoReply:
        return Tr("line", "no reply to function %1 at register 0x%2 from %3").arg(code).arg(at).arg(whom);
    case Failure::EchoOnly:
        return Tr("line", "only copies of function %1 at register 0x%2 came back from %3, as an adapter's echo "
                          "brings them: no answer of the module's own")
            .arg(code)
            .arg(at)
            .arg(whom);
    case Failure::BadCrc:
        return Tr("line", "wrong CRC in the reply to function %1 at register 0x%2 from %3").arg(code).arg(at).arg(whom);
    case Failure::BadReply:
        return Tr("line", "a reply that does not answer function %1 at register 0x%2 from %3")
            .arg(code)
            .arg(at)
            .arg(whom);
    case Failure::Exception:
        return Tr("line", "the module refused function %1 at register 0x%2: exception %3 (%4), %5")
            .arg(code)
            .arg(at)
            .arg(Hex(outcome.exceptionCode, 2))
            .arg(ExceptionText(outcome.exceptionCode))
            .arg(whom);
    case Failure::SecondFrame:
        return Tr("line", "another frame came right after the reply to function %1 at register 0x%2 from %3, so the "
                          "reply cannot be trusted (a late reply to an earlier request, or two modules answering)")
            .arg(code)
            .arg(at)
            .arg(whom);
    case Failure::Stale:
        return Tr("line", "a frame began before function %1 at register 0x%2 was on the line to %3, so it answers an "
                          "earlier request and cannot be trusted")
            .arg(code)
            .arg(at)
            .arg(whom);
    case Failure::PortLost:
        return Tr("line", "the port failed during function %1 at register 0x%2, %3").arg(code).arg(at).arg(whom);
    }
    // Reached only if outcome.failure holds a value that none of the cases names.
    return {};
}

ModuleLink::ModuleLink(ModbusMaster& master, ModuleAddress address, RetryPolicy policy)
    : m_master(master), m_address(std::move(address)), m_policy(policy)
{
}

std::string ModuleLink::Open()
{
    // On success nothing is recorded, so LastError() keeps whatever the previous exchange left.
    const std::string why = m_master.Open(m_address.device, m_address.line);
    if (why.empty())
        return {};
    // The port's own reason was said once, as the run speaks.
    m_lastError = [why, address = m_address] {
        return Tr("line", "cannot open %1 at %2: %3")
            .arg(DescribePort(address))
            .arg(DescribeLine(address.line))
            .arg(why)
            .str();
    };
    return LastError();
}

void ModuleLink::Close()
{
    m_master.Close();
}

std::string ModuleLink::Reopen(const Line& line, std::uint8_t station)
{
    // The device and COM number stay; only the line settings and the station change before the
    // port opens again.
    m_master.Close();
    m_address.line = line;
    m_address.station = station;
    return Open();
}

std::optional<std::vector<std::uint16_t>> ModuleLink::Read(std::uint8_t function, std::uint16_t first,
                                                            std::uint16_t count)
{
    std::vector<std::uint16_t> values;
    // Attempts count from 0, so with the default 2 retries a read makes at most three exchanges,
    // and with 0 retries exactly one.
    for (int attempt = 0;; ++attempt) {
        const Outcome outcome = m_master.Read(m_address.station, function, first, count, values);
        // Recorded before deciding, so when nullopt comes back LastError() describes the final
        // failed attempt.
        Record(outcome, function, first);
        if (outcome.Ok())
            return values;
        // An exception or a lost port ends the read at once, and so does silence when the policy's
        // silenceIsLost is false.
        if (attempt == m_policy.retries || !Retryable(outcome))
            return std::nullopt;
        Retrying(Tr("line", "retry %1 of %2 after %3").arg(attempt + 1).arg(m_policy.retries).arg(LastError()));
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
        // Saved here because ReadOne's own Record overwrites m_last and m_lastError; they are
        // restored if the register holds another value.
        const Text echoLost = m_lastError;
        Retrying(Tr("line", "reading the register back after %1").arg(echoLost()));
        // The read-back retries under the same policy, and its retries also count in RetriesMade.
        const auto holds = ReadOne(reg);
        if (!holds) {
            // The text keeps both failures, but m_last stays the read-back's outcome.
            m_lastError = [echoLost, readBack = m_lastError] {
                return Tr("line", "%1; reading the register back failed too: %2").arg(echoLost()).arg(readBack()).str();
            };
            return WriteResult::Unknown;
        }
        if (*holds == value) {
            // A read-back that matches stands in for the echo: a None outcome for the write clears
            // LastError() and makes LastOutcome() Ok.
            Record({}, RegisterMap::Function::WriteSingle, reg);
            return WriteResult::Written;
        }
        // Writing 5 that reads back 3 gives "...; it reads back 3, not 5".
        const Text why = [echoLost, holds = *holds, value] {
            return Tr("line", "%1; it reads back %2, not %3").arg(echoLost()).arg(holds).arg(value).str();
        };
        // Puts back the write's own outcome, so the caller sees why the write failed rather than
        // the read-back's success.
        m_last = echo;
        m_lastError = why;
        // With 2 retries the write goes out at most three times, and each one whose echo fails is
        // followed by a read-back.
        if (attempt == m_policy.retries)
            return WriteResult::NotWritten;
        Retrying(
            Tr("line", "retry %1 of %2, writing again after %3").arg(attempt + 1).arg(m_policy.retries).arg(why()));
    }
}

// No retry and no read-back: the echo alone decides.
bool ModuleLink::WriteOnce(std::uint16_t reg, std::uint16_t value)
{
    const Outcome outcome = m_master.Write(m_address.station, reg, value);
    Record(outcome, RegisterMap::Function::WriteSingle, reg);
    return outcome.Ok();
}

bool ModuleLink::Retryable(const Outcome& outcome) const
{
    switch (outcome.failure) {
    case Failure::NoReply:
    // Silence is retried unless the policy treats it as an answer; a garbled, mismatched, doubled
    // or stale reply is always retried.
    case Failure::EchoOnly: return m_policy.silenceIsLost;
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
    // Counted even when no listener is set.
    ++m_retriesMade;
    if (m_onRetry)
        m_onRetry(notice);
}

void ModuleLink::Record(const Outcome& outcome, std::uint8_t function, std::uint16_t reg)
{
    m_last = outcome;
    // The address is copied now, so a later SetStation or Reopen does not change the text of an
    // earlier failure.
    m_lastError = [outcome, address = m_address, function, reg] {
        return DescribeFailure(outcome, address, function, reg);
    };
}

}  // namespace Vk35Ctl
