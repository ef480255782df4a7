#pragma once

#include "ctl/line/ModbusMaster.h"

#include <chrono>
#include <memory>
#include <optional>

namespace Vk35Ctl {

struct PortMasterOptions {
    // The margin given on the command line, for either kind of line; each has its own default.
    std::optional<std::chrono::milliseconds> margin;
    // For a command that holds a device server's link open long.
    bool keepAlive = false;
};

// The master for what a COM number or an operand names: a serial device, or a device server's
// URL over TCP. Chosen afresh at each open.
class PortMaster : public ModbusMaster {
public:
    explicit PortMaster(PortMasterOptions options) : m_options(options) {}

    std::string Open(const std::string& device, const Line& line) override;
    void Close() override;
    Outcome Read(std::uint8_t station, std::uint8_t function, std::uint16_t first, std::uint16_t count,
                 std::vector<std::uint16_t>& values) override;
    Outcome Write(std::uint8_t station, std::uint16_t reg, std::uint16_t value) override;
    int EchoesTakenOff() const override;

private:
    PortMasterOptions m_options;
    std::unique_ptr<ModbusMaster> m_inner;
};

}  // namespace Vk35Ctl
