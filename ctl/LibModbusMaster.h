#pragma once

#include "ctl/ModbusMaster.h"

#include <modbus.h>

#include <chrono>
#include <optional>

namespace Vk35Ctl {

// The master over libmodbus. libmodbus takes a reply as soon as the frame's own length has
// arrived, asks nothing of an event loop, and reads at station 0 like any other station.
class LibModbusMaster : public ModbusMaster {
public:
    explicit LibModbusMaster(std::chrono::milliseconds replyMargin = DefaultTimeoutMargin);
    ~LibModbusMaster() override;
    LibModbusMaster(const LibModbusMaster&) = delete;
    LibModbusMaster& operator=(const LibModbusMaster&) = delete;

    std::string Open(const std::string& device, const Line& line) override;
    void Close() override;
    Outcome Read(std::uint8_t station, std::uint8_t function, std::uint16_t first, std::uint16_t count,
                 std::vector<std::uint16_t>& values) override;
    Outcome Write(std::uint8_t station, std::uint16_t reg, std::uint16_t value) override;

private:
    // Reads and drops what is on the line until it has been silent for `silence` since the
    // last exchange or the last byte: the rest of an interrupted exchange or a reply sent
    // twice, which would otherwise be taken for the answer to the next request. So a request
    // never follows a reply closer than the frame gap, which a module may need to hear its start.
    // Counted from then, not from now: what came while this program was held up is waiting
    // to be read, and is read.
    void Drain(std::chrono::microseconds silence);
    void DrainBefore(std::uint8_t station);
    // The outcome for errno, after a failed exchange with `station`.
    Outcome Failed(std::uint8_t station);

    void ExchangeEnded();

    std::chrono::milliseconds m_replyMargin;
    modbus_t* m_context = nullptr;
    Line m_line;
    std::chrono::microseconds m_replyTimeout{0};
    std::optional<std::uint8_t> m_lastFailedStation;  // a late reply from it may still come
    std::chrono::steady_clock::time_point m_lineQuietFrom;
};

}  // namespace Vk35Ctl
