#pragma once

#include "ctl/line/ModbusMaster.h"

#include <functional>
#include <memory>

namespace Vk35Ctl {

// A master that, once a stop is requested, writes nothing more: the write under way and
// its read-back finish, the next write is refused as a lost port, and every exchange after
// it too, so a transfer in progress ends after the register being written.
class StoppableMaster : public ModbusMaster {
public:
    StoppableMaster(std::unique_ptr<ModbusMaster> inner, std::function<bool()> stopRequested);

    std::string Open(const std::string& device, const Line& line) override;
    void Close() override;
    Outcome Read(std::uint8_t station, std::uint8_t function, std::uint16_t first, std::uint16_t count,
                 std::vector<std::uint16_t>& values) override;
    Outcome Write(std::uint8_t station, std::uint16_t reg, std::uint16_t value) override;
    int EchoesTakenOff() const override { return m_inner->EchoesTakenOff(); }

    // True once a write was held back.
    bool Halted() const { return m_halted; }

private:
    std::unique_ptr<ModbusMaster> m_inner;
    std::function<bool()> m_stopRequested;
    bool m_halted = false;
};

}  // namespace Vk35Ctl
