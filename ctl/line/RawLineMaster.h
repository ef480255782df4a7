#pragma once

#include "ctl/line/ModbusMaster.h"
#include "ctl/line/RawLine.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Vk35Ctl {

// What differs between a serial port and a device server; everything else about an exchange
// is the same on both.
struct RawLineMasterOptions {
    std::chrono::milliseconds margin = DefaultTimeoutMargin;
    // A link that breaks (a reset, the server closing, a broken pipe) is made again once in
    // an exchange: a device server drops idle or surplus clients. A serial port that fails
    // stays failed.
    bool reconnects = false;
    // A device server sends what its serial side received in packets, with pauses between
    // them that have nothing to do with a frame's end: the quiet that proves a reply ended is
    // the packing allowance, not a frame gap, and a request after a failure waits until a
    // late reply could no longer come.
    bool packets = false;
};

inline RawLineMasterOptions SerialPortOptions(std::chrono::milliseconds margin)
{
    return {margin, false, false};
}

inline RawLineMasterOptions DeviceServerOptions(std::chrono::milliseconds margin)
{
    return {margin, true, true};
}

// The one Modbus RTU master: every exchange of every command, over a serial port or a device
// server. It drives the line byte by byte, so it sees everything the line carries: an adapter's
// echo, a second reply, a frame cut short, a frame that began too early to answer the request.
// A reply is cut by its expected length and its CRC, never by silence alone, and counts only
// once the line has stayed quiet after it for as long as the module's own answer could still
// start.
class RawLineMaster : public ModbusMaster {
public:
    RawLineMaster(std::unique_ptr<RawLine> line, RawLineMasterOptions options);

    std::string Open(const std::string& device, const Line& line) override;
    void Close() override;
    Outcome Read(std::uint8_t station, std::uint8_t function, std::uint16_t first, std::uint16_t count,
                 std::vector<std::uint16_t>& values) override;
    Outcome Write(std::uint8_t station, std::uint16_t reg, std::uint16_t value) override;
    int EchoesTakenOff() const override { return m_echoes; }

    // Times of the line opened last: how long the first byte of the reply to `request`
    // (without its CRC) is awaited from the start of sending it, and the longest pause
    // allowed between the bytes of a frame.
    std::chrono::microseconds ReplyTime(const Module1::Bytes& request) const;
    std::chrono::microseconds PackingAllowance() const { return m_packing; }

private:
    using Clock = RawLine::Clock;

    // Whether this line hands each request back before the reply, as an RS-485 adapter that
    // hears its own transmission does. Only a read tells for sure: its reply never looks
    // like its request, where a write's reply is a copy of it.
    enum class Echo { Unknown, Echoes, None };

    struct Received {
        Module1::Bytes frame;            // the reply, any echo taken off
        Clock::time_point firstByteAt;   // of the reply, not of the echo
        bool echoed = false;             // a copy of the request came first and was taken off
    };

    // Sends `request` (without its CRC) and takes the reply into `reply`, checked for its
    // CRC, its fit and the quiet after it.
    Outcome Exchange(const Module1::Bytes& request, Module1::Bytes& reply);
    // What answers `frame` (with its CRC): an echo of it taken off as this line's echo rule
    // says, then a frame cut by its length.
    Received Receive(const Module1::Bytes& frame, Clock::time_point firstByteBy);
    // Appends to `bytes` as many as `wanted` asks for until it asks for none, or until no byte
    // comes in time: the first by `firstBy`, each later one within the packing allowance of
    // the one before.
    template <typename Wanted>
    void Gather(Module1::Bytes& bytes, Clock::time_point firstBy, Clock::time_point& firstByteAt, Wanted wanted);
    // A frame cut by the length its start announces, appended to `frame`.
    void CutFrame(Module1::Bytes& frame, Clock::time_point firstBy, Clock::time_point& firstByteAt);
    // True when nothing came until `until`; bytes already waiting when it is asked count,
    // however late this program looks.
    bool QuietUntil(Clock::time_point until);
    // Reads and drops what comes until the line has been quiet for `silence`.
    void Drain(std::chrono::microseconds silence);
    void DrainBefore(const Module1::Bytes& request);
    // The link made again after it broke; false when that failed too.
    bool Reconnect();
    Outcome Failed(Failure failure, const Module1::Bytes& request);

    std::unique_ptr<RawLine> m_line;
    RawLineMasterOptions m_options;
    std::string m_device;
    std::string m_quietDevice;  // closed last with nothing unread: quiet since m_quietFrom
    Line m_settings;
    bool m_open = false;
    bool m_lost = false;
    std::chrono::microseconds m_frameGap{0};
    std::chrono::microseconds m_character{0};
    std::chrono::microseconds m_packing{0};
    Clock::time_point m_quietFrom;
    // Per station, the longest time from the end of a request to the first byte of a reply
    // that proved itself: how late that module's own answer may come.
    std::map<std::uint8_t, std::chrono::microseconds> m_turnarounds;
    std::optional<std::uint8_t> m_lastFailedStation;  // a late reply from it may still come
    Clock::time_point m_failedAt;
    Echo m_echo = Echo::Unknown;
    int m_echoes = 0;
};

}  // namespace Vk35Ctl
