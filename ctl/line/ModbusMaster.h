#pragma once

#include "ctl/line/Line.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace Vk35Ctl {

// How long past a reply's own time on the line it may still come: a USB adapter holds the
// bytes it has received until its latency timer runs out (16 ms by default on FTDI chips,
// some tens of milliseconds on others) and a loaded machine adds its own delay.
inline constexpr std::chrono::milliseconds DefaultTimeoutMargin{80};
// The same through a device server: the network both ways, the server's own queue and its
// packing.
inline constexpr std::chrono::milliseconds DefaultTcpTimeoutMargin{500};

// How often an exchange that brought no usable reply is tried again before the module is
// taken as failed: a real line loses or garbles a reply now and then.
inline constexpr int DefaultRetries = 2;
inline constexpr int MostRetries = 100;

// Why an exchange brought no usable reply.
enum class Failure {
    None,
    NoReply,    // nothing complete came back in time
    EchoOnly,   // only a copy of the request came back: an adapter's echo, the module silent
    BadCrc,     // a reply came, its CRC was wrong
    Exception,  // the module refused the request; the code says why
    BadReply,   // a reply with a right CRC that does not answer the request
    SecondFrame,  // another frame came while a second answer could still start: the reply is void
    Stale,        // a frame began before the request was on the line, so it answers an earlier one
    PortLost,   // the port failed under us
};

// Nothing of the module's own came back: silence, or an adapter's echo alone.
inline bool ModuleSilent(Failure failure)
{
    return failure == Failure::NoReply || failure == Failure::EchoOnly;
}

struct Outcome {
    Failure failure = Failure::None;
    std::uint8_t exceptionCode = 0;
    bool Ok() const { return failure == Failure::None; }
};

// The Modbus RTU master, the one seam between this program and the line. One object
// drives one port at a time and is used from one thread.
class ModbusMaster {
public:
    virtual ~ModbusMaster() = default;

    // Empty when the port is open, else why it is not.
    virtual std::string Open(const std::string& device, const Line& line) = 0;
    virtual void Close() = 0;

    // Function 03 or 04, `count` registers from `first`, into `values`.
    virtual Outcome Read(std::uint8_t station, std::uint8_t function, std::uint16_t first, std::uint16_t count,
                         std::vector<std::uint16_t>& values) = 0;
    // Function 06. Whether the value took is for a read-back to tell.
    virtual Outcome Write(std::uint8_t station, std::uint16_t reg, std::uint16_t value) = 0;

    // How many copies of a request an adapter handed back and were taken off before the
    // reply, since this master was made: a fact of the line worth telling, never a fault.
    virtual int EchoesTakenOff() const { return 0; }
};

}  // namespace Vk35Ctl
