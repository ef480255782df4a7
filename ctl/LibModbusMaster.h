#pragma once

#include "ModbusMaster.h"

#include <modbus.h>

#include <chrono>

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
    Outcome Failed();
    // A module may not hear the start of a request that follows its own reply closer than
    // the frame gap; libmodbus sends the next request as soon as it is asked to.
    void KeepFrameGap() const;
    void ExchangeEnded();

    std::chrono::milliseconds m_replyMargin;
    modbus_t* m_context = nullptr;
    Line m_line;
    std::chrono::steady_clock::time_point m_lineQuietFrom;
};

}  // namespace Vk35Ctl
