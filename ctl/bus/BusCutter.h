#pragma once

#include "ctl/bus/HeardFrame.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace Vk35Ctl {

// Cuts the bytes a listener hears into frames: at the silences of a serial line, or by
// length and CRC where a device server's stream has lost them.
class BusCutter {
public:
    virtual ~BusCutter() = default;

    // Bytes that arrived at `now`.
    virtual void Feed(const std::uint8_t* bytes, std::size_t count, std::chrono::steady_clock::time_point now,
                      std::chrono::system_clock::time_point wallNow) = 0;
    // Ends what the time that passed without bytes ends.
    virtual void Settle(std::chrono::steady_clock::time_point now) = 0;
    // Ends the frame in progress whatever the time, as at the end of the stream.
    virtual void Finish() = 0;
    // When Settle next has something to end if nothing more comes; nothing when it has none.
    virtual std::optional<std::chrono::steady_clock::time_point> Deadline() const = 0;
    // The frames ended so far, handed over once.
    virtual std::vector<HeardFrame> Take() = 0;
};

}  // namespace Vk35Ctl
