#pragma once

#include "codec/Module1.h"
#include "ctl/line/Line.h"

#include <chrono>
#include <cstddef>
#include <string>

namespace Vk35Ctl {

// A serial port driven byte by byte, below any Modbus library, for the commands that must
// see everything the line carries: echoes, a second reply, a frame cut short. The one seam
// between those commands and the port; tests put a scripted line in its place.
class RawLine {
public:
    using Clock = std::chrono::steady_clock;
    enum class Access { Listen, Talk };
    enum class Wait { Bytes, Silence, Failed };

    virtual ~RawLine() = default;

    // Empty when open, else why not. A port opened to listen is opened read-only, so nothing
    // this program does can put a byte on the line.
    virtual std::string Open(const std::string& device, const Line& line, Access access) = 0;
    virtual void Close() = 0;
    virtual const Line& Settings() const = 0;

    // Drops what has arrived and not been read: stale bytes are no part of the next reply.
    // Returns how many bytes it read away; what the system drops unread is not counted.
    virtual std::size_t Discard() = 0;
    // What waited in the port when it was last opened, dropped then: a reply that a program
    // before this one stopped waiting for, as a rule.
    virtual std::size_t DroppedOnOpen() const = 0;
    // Returns once the bytes are on the line, or have failed to get there.
    virtual bool Send(const Module1::Bytes& bytes) = 0;
    // Appends what arrives within `timeout`, at most `room` bytes.
    virtual Wait ReadSome(Module1::Bytes& into, std::size_t room, Clock::duration timeout) = 0;

    // The clock the line's bytes are timed by: every wait and every time between bytes is
    // measured on it, so a scripted line can keep time of its own.
    virtual Clock::time_point Now() const = 0;
};

}  // namespace Vk35Ctl
