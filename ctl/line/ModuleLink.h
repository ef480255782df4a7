#pragma once

#include "ctl/line/ModbusMaster.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Vk35Ctl {

// Where a module is reached: its COM number, the device behind it, the line and the station.
struct ModuleAddress {
    int port = 0;  // 0 for a device server named by its URL alone
    std::string device;
    Line line;
    std::uint8_t station = 1;
};

// "COM3 (/dev/ttyUSB0)", or "tcp://10.0.0.9:502" for a URL given alone.
std::string DescribePort(const ModuleAddress& address);
// "COM3 (/dev/ttyUSB0) at 9600 8 N 1, station 1", in the run's language
std::string DescribeAddress(const ModuleAddress& address);

// Which failed exchanges are tried again, and how often. A failed exchange is tried again
// after the line has been drained: a reply that did not come, came garbled, did not answer
// the request or was followed by a second frame.
struct RetryPolicy {
    int retries = DefaultRetries;
    // A search asks where nobody may be: there silence is the answer, not a lost reply.
    bool silenceIsLost = true;
};

// What became of a write: the echo, or when it was lost or wrong, the register read back, tells.
enum class WriteResult {
    Written,
    NotWritten,  // refused, or read back holding something else each time it was tried
    Unknown,     // the echo and the read-back both failed: the register may hold either value
};

// One module on an open port, with every failure told in the module's terms: what was
// asked, of whom, and what came back.
class ModuleLink {
public:
    ModuleLink(ModbusMaster& master, ModuleAddress address, RetryPolicy policy = {});

    // Empty when open, else why not, which LastError() tells again.
    std::string Open();
    void Close();
    // Re-opens at other settings, as after a restart that changed them.
    std::string Reopen(const Line& line, std::uint8_t station);
    // Speaks to another station on the same line.
    void SetStation(std::uint8_t station) { m_address.station = station; }

    std::optional<std::vector<std::uint16_t>> Read(std::uint8_t function, std::uint16_t first, std::uint16_t count);
    std::optional<std::uint16_t> ReadOne(std::uint16_t reg);
    // Writes and, when the echo is lost or wrong, reads the register back: it holds the new
    // value, or the write is tried again, never blind.
    WriteResult Write(std::uint16_t reg, std::uint16_t value);
    // Once, its echo the only word: for a request after which the module may not answer
    // where it did (a restart).
    bool WriteOnce(std::uint16_t reg, std::uint16_t value);

    // Hears of each retry as it is made, and of each read-back that settles a lost echo, in a
    // line for the user.
    void OnRetry(std::function<void(const std::string&)> notice) { m_onRetry = std::move(notice); }
    // The exchanges made again since the link was made: retries and read-backs of lost echoes.
    int RetriesMade() const { return m_retriesMade; }

    // The outcome of the last exchange, and its description for the user in the language
    // spoken when it is asked for: a caller may ask once as the run speaks and once in English.
    const Outcome& LastOutcome() const { return m_last; }
    std::string LastError() const { return m_lastError ? m_lastError() : std::string(); }
    const ModuleAddress& Address() const { return m_address; }

private:
    void Record(const Outcome& outcome, std::uint8_t function, std::uint16_t reg);
    bool Retryable(const Outcome& outcome) const;
    void Retrying(const std::string& notice);

    using Text = std::function<std::string()>;

    ModbusMaster& m_master;
    ModuleAddress m_address;
    RetryPolicy m_policy;
    std::function<void(const std::string&)> m_onRetry;
    int m_retriesMade = 0;
    Outcome m_last;
    Text m_lastError;
};

// What went wrong in an exchange, for the user, in the run's language.
std::string DescribeFailure(const Outcome& outcome, const ModuleAddress& address, std::uint8_t function,
                            std::uint16_t reg);

}  // namespace Vk35Ctl
