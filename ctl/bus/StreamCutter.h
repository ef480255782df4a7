#pragma once

#include "ctl/bus/BusCutter.h"

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

namespace Vk35Ctl {

// Cuts a transparent device server's copy of a bus into frames. The server packs what its
// serial side brings in, so its pieces join frames and split them and their silences mean
// nothing: a frame ends where a request or a reply of its function's length ends with a right
// CRC. Bytes that begin no such frame make one garbage run, ended by the next frame or by
// `giveUp` without a byte. Memory stays bounded, as FrameCutter's does.
class StreamCutter : public BusCutter {
public:
    explicit StreamCutter(std::chrono::steady_clock::duration giveUp) : m_giveUp(giveUp) {}

    void Feed(const std::uint8_t* bytes, std::size_t count, std::chrono::steady_clock::time_point now,
              std::chrono::system_clock::time_point wallNow) override;
    // After `giveUp` without a byte, what is held and begins no whole frame is garbage.
    void Settle(std::chrono::steady_clock::time_point now) override;
    void Finish() override;
    std::optional<std::chrono::steady_clock::time_point> Deadline() const override;
    std::vector<HeardFrame> Take() override;

private:
    void Cut(bool streamEnded);
    std::chrono::system_clock::time_point ArrivalOfHead() const;
    void EndGarbage();

    std::chrono::steady_clock::duration m_giveUp;
    Module1::Bytes m_held;
    std::size_t m_heldFrom = 0;  // where in the stream m_held begins
    // Where in the stream each piece began, and when it came.
    std::deque<std::pair<std::size_t, std::chrono::system_clock::time_point>> m_arrivals;
    HeardFrame m_garbage;
    std::chrono::steady_clock::time_point m_last;
    std::vector<HeardFrame> m_done;
};

}  // namespace Vk35Ctl
