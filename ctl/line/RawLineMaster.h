#pragma once

#include "ctl/line/ModbusMaster.h"
#include "ctl/line/RawLine.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vk35Ctl {

struct RawLineMasterOptions {
    std::chrono::milliseconds margin = DefaultTimeoutMargin;
    // A link that breaks (a reset, the server closing, a broken pipe) is made again once in
    // an exchange: a device server drops idle or surplus clients. A serial port that fails
    // stays failed.
    bool reconnects = false;
};

// The Modbus RTU master over a raw line, for a line that carries frames in pieces: a device
// server sends what its serial side received in packets, with pauses between them that have
// nothing to do with the frame's end. So a reply is cut by its expected length and its CRC,
// never by silence, and a pause between its bytes may last as long as the packing allowance.
class RawLineMaster : public ModbusMaster {
public:
    RawLineMaster(std::unique_ptr<RawLine> line, RawLineMasterOptions options);

    std::string Open(const std::string& device, const Line& line) override;
    void Close() override;
    Outcome Read(std::uint8_t station, std::uint8_t function, std::uint16_t first, std::uint16_t count,
                 std::vector<std::uint16_t>& values) override;
    Outcome Write(std::uint8_t station, std::uint16_t reg, std::uint16_t value) override;

    // Times of the line opened last: how long the first byte of the reply to `request`
    // (without its CRC) is awaited from the start of sending it, and the longest pause
    // allowed between the bytes of a frame, which is also the quiet a reply must be followed by.
    std::chrono::microseconds ReplyTime(const Module1::Bytes& request) const;
    std::chrono::microseconds PackingAllowance() const { return m_packing; }

private:
    using Clock = RawLine::Clock;

    // Sends `request` (without its CRC) and takes the reply into `reply`, checked for its
    // CRC, its fit and the quiet after it.
    Outcome Exchange(const Module1::Bytes& request, Module1::Bytes& reply);
    // The frame whose first byte must come by `firstByteBy`: empty when none came.
    Module1::Bytes Receive(Clock::time_point firstByteBy, Clock::time_point& firstByteAt);
    bool QuietUntil(Clock::time_point until);
    // Reads and drops what comes until the line has been quiet for `silence`.
    void Drain(std::chrono::microseconds silence);
    // The link made again after it broke; false when that failed too.
    bool Reconnect();
    Outcome Failed(Failure failure, const Module1::Bytes& request);

    std::unique_ptr<RawLine> m_line;
    RawLineMasterOptions m_options;
    std::string m_device;
    Line m_settings;
    bool m_open = false;
    bool m_lost = false;
    std::chrono::microseconds m_frameGap{0};
    std::chrono::microseconds m_packing{0};
    Clock::time_point m_quietFrom;
};

}  // namespace Vk35Ctl
