#pragma once

#include "ctl/line/ModbusMaster.h"

#include <memory>

namespace Vk35Ctl {

// A master that notes whether anything but silence ever came back: a station where nothing
// did holds no module, which is not a module that failed.
class HeardMaster : public ModbusMaster {
public:
    explicit HeardMaster(std::unique_ptr<ModbusMaster> inner) : m_inner(std::move(inner)) {}

    std::string Open(const std::string& device, const Line& line) override { return m_inner->Open(device, line); }
    void Close() override { m_inner->Close(); }
    Outcome Read(std::uint8_t station, std::uint8_t function, std::uint16_t first, std::uint16_t count,
                 std::vector<std::uint16_t>& values) override
    {
        return Note(m_inner->Read(station, function, first, count, values));
    }
    Outcome Write(std::uint8_t station, std::uint16_t reg, std::uint16_t value) override
    {
        return Note(m_inner->Write(station, reg, value));
    }
    int EchoesTakenOff() const override { return m_inner->EchoesTakenOff(); }

    // True when exchanges were made and each met silence, or an adapter's echo alone. A
    // garbled frame, a lost port or anything else is not silence.
    bool OnlySilence() const { return m_exchanges > 0 && m_onlySilence; }

private:
    Outcome Note(const Outcome& outcome)
    {
        ++m_exchanges;
        m_onlySilence = m_onlySilence && ModuleSilent(outcome.failure);
        return outcome;
    }

    std::unique_ptr<ModbusMaster> m_inner;
    int m_exchanges = 0;
    bool m_onlySilence = true;
};

}  // namespace Vk35Ctl
