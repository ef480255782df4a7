#pragma once

#include "ctl/bus/BusCutter.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <vector>

namespace Vk35Ctl {

// Cuts a stream of bytes into frames at the silences between them. Memory stays bounded
// whatever comes: a run longer than any Modbus frame keeps its first bytes and counts the rest.
class FrameCutter : public BusCutter {
public:
    static constexpr std::size_t Capacity = HeardFrame::Capacity;

    explicit FrameCutter(std::chrono::steady_clock::duration gap) : m_gap(gap) {}

    // Bytes that arrived at `now`; a silence of the gap since the last ones ends their frame first.
    void Feed(const std::uint8_t* bytes, std::size_t count, std::chrono::steady_clock::time_point now,
              std::chrono::system_clock::time_point wallNow) override;
    // Ends the frame in progress once the line has been silent for the gap.
    void Settle(std::chrono::steady_clock::time_point now) override;
    // Ends the frame in progress whatever the time, as at the end of the stream.
    void Finish() override;

    // When the frame in progress ends if nothing more comes; nothing when there is none.
    std::optional<std::chrono::steady_clock::time_point> Deadline() const override;

    // The frames ended so far, handed over once.
    std::vector<HeardFrame> Take() override;

private:
    void EndFrame();

    std::chrono::steady_clock::duration m_gap;
    HeardFrame m_current;
    std::chrono::steady_clock::time_point m_last;
    std::vector<HeardFrame> m_done;
};

// Frames that reached a listener back to back without the silence between them (a listener
// that woke late reads both at once): cut where a CRC closes each. A frame that is whole, or
// that does not fall apart into frames with right CRCs, stays as it is.
std::vector<Module1::Bytes> SplitGluedFrames(const Module1::Bytes& frame);

}  // namespace Vk35Ctl
