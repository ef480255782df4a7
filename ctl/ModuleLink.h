#pragma once

#include "ctl/ModbusMaster.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Vk35Ctl {

// Where a module is reached: its COM number, the device behind it, the line and the station.
struct ModuleAddress {
    int port = 0;
    std::string device;
    Line line;
    std::uint8_t station = 1;
};

// "COM3 (/dev/ttyUSB0) at 9600 8 N 1, station 1"
std::string DescribeAddress(const ModuleAddress& address);

// One module on an open port, with every failure told in the module's terms: what was
// asked, of whom, and what came back.
class ModuleLink {
public:
    ModuleLink(ModbusMaster& master, ModuleAddress address);

    // Empty when open, else why not.
    std::string Open();
    void Close();
    // Re-opens at other settings, as after a restart that changed them.
    std::string Reopen(const Line& line, std::uint8_t station);
    // Speaks to another station on the same line.
    void SetStation(std::uint8_t station) { m_address.station = station; }

    std::optional<std::vector<std::uint16_t>> Read(std::uint8_t function, std::uint16_t first, std::uint16_t count);
    std::optional<std::uint16_t> ReadOne(std::uint16_t reg);
    bool Write(std::uint16_t reg, std::uint16_t value);

    // The outcome of the last exchange, and its description for the user.
    const Outcome& LastOutcome() const { return m_last; }
    const std::string& LastError() const { return m_lastError; }
    const ModuleAddress& Address() const { return m_address; }

private:
    void Record(const Outcome& outcome, std::uint8_t function, std::uint16_t reg);

    ModbusMaster& m_master;
    ModuleAddress m_address;
    Outcome m_last;
    std::string m_lastError;
};

// What went wrong in an exchange, for the user.
std::string DescribeFailure(const Outcome& outcome, const ModuleAddress& address, std::uint8_t function,
                            std::uint16_t reg);

}  // namespace Vk35Ctl
