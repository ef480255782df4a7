#pragma once

#include "ModbusMaster.h"

#include <modbus.h>

#include <chrono>
#include <optional>

namespace Vk35Ctl {

// The master over libmodbus. libmodbus takes a reply as soon as the frame's own length has
// arrived, asks nothing of an event loop, and reads at station 0 like any other station.
class LibModbusMaster : public ModbusMaster {
public:
    LibModbusMaster() = default;
    ~LibModbusMaster() override;
    LibModbusMaster(const LibModbusMaster&) = delete;
    LibModbusMaster& operator=(const LibModbusMaster&) = delete;

    std::string Open(const std::string& device, const Line& line) override;
    void Close() override;
    Outcome Read(std::uint8_t station, std::uint8_t function, std::uint16_t first, std::uint16_t count,
                 std::vector<std::uint16_t>& values) override;
    Outcome Write(std::uint8_t station, std::uint16_t reg, std::uint16_t value) override;

private:
    // Reads and drops what is on the line until it has been silent for `silence`: the rest
    // of an interrupted exchange or a reply sent twice, which would otherwise be taken for
    // the answer to the next request.
    void Drain(std::chrono::microseconds silence);
    void DrainBefore(std::uint8_t station);
    std::chrono::microseconds FrameGap() const;
    // The outcome for errno, after a failed exchange with `station`.
    Outcome Failed(std::uint8_t station);

    modbus_t* m_context = nullptr;
    Line m_line;
    std::chrono::microseconds m_replyTimeout{0};
    std::optional<std::uint8_t> m_lastFailedStation;  // a late reply from it may still come
};

}  // namespace Vk35Ctl
