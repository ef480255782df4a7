#pragma once

#include "codec/Module1.h"
#include "ctl/line/ModbusMaster.h"

#include <modbus.h>

#include <chrono>
#include <optional>
#include <string>

namespace Vk35Ctl {

// The master on a port that libmodbus opens and sets up. Each exchange is our own, byte by
// byte on that port: libmodbus refuses stations 248 to 255 (and keeps the one before), takes
// a reply as soon as the frame's own length has arrived, and cannot say when its first byte
// came. Here a reply counts only once the line has stayed quiet after it for as long as a
// second answer could still start.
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

    // The least time so far from the end of a request to its reply's first byte, at the
    // settings opened last; nothing until an exchange has measured it.
    std::optional<std::chrono::microseconds> Turnaround() const { return m_turnaround; }

private:
    using Clock = std::chrono::steady_clock;

    // Sends `request` (without its CRC) and takes the reply into `reply`, checked for its CRC,
    // its station and the quiet after it; the caller judges what it says.
    Outcome Exchange(const Module1::Bytes& request, Module1::Bytes& reply);
    // What an exchanged reply says of its request: answered, refused, or not answered at all.
    Outcome Judged(const Module1::Bytes& request, const Module1::Bytes& reply);
    // Reads one frame whose first byte must come by `firstByteBy`; empty when none came whole.
    Module1::Bytes Receive(Clock::time_point firstByteBy, Clock::time_point& firstByteAt);
    // True when nothing came until `until`.
    bool QuietUntil(Clock::time_point until);
    // Reads and drops what is on the line until it has been silent for `silence` since the
    // last exchange or the last byte: the rest of an interrupted exchange or a reply sent
    // twice, which would otherwise be taken for the answer to the next request. So a request
    // never follows a reply closer than the frame gap, which a module may need to hear its start.
    // Counted from then, not from now: what came while this program was held up is waiting
    // to be read, and is read.
    void Drain(std::chrono::microseconds silence);
    void DrainBefore(std::uint8_t station);
    // After a failed exchange with `station`.
    Outcome Failed(std::uint8_t station, Failure failure);

    std::chrono::milliseconds m_replyMargin;
    modbus_t* m_context = nullptr;
    int m_fd = -1;
    bool m_portLost = false;
    Line m_line;
    std::string m_device;
    std::string m_quietDevice;  // closed last with nothing unread: quiet since m_lineQuietFrom
    std::chrono::microseconds m_replyTimeout{0};
    std::chrono::microseconds m_byteTimeout{0};
    std::chrono::microseconds m_frameGap{0};
    std::optional<std::chrono::microseconds> m_turnaround;
    std::optional<std::uint8_t> m_lastFailedStation;  // a late reply from it may still come
    Clock::time_point m_failedAt;
    Clock::time_point m_lineQuietFrom;
};

}  // namespace Vk35Ctl
