/*
 * Cuts a byte stream into frames at silences of a set gap, and splits a frame whose CRC is wrong
 * into back-to-back frames where CRCs close them. Feed first ends the frame in progress when the
 * gap has passed, then appends, so callers may feed or call Settle in any order against the clock.
 * Ended frames collect in m_done until Take hands them over; Deadline tells a caller when to call
 * Settle next.
 */
#include "ctl/bus/FrameCutter.h"

#include "protocol/ModbusFrames.h"

#include <algorithm>
#include <utility>

namespace Vk35Ctl {

void FrameCutter::Feed(const std::uint8_t* bytes, std::size_t count, std::chrono::steady_clock::time_point now,
                       std::chrono::system_clock::time_point wallNow)
{
    if (count == 0)
        return;
    // Settling before appending keeps bytes that come after a silence out of the frame that the
    // silence ended.
    Settle(now);
    if (m_current.length == 0)
        m_current.start = wallNow;
    // Only the bytes that fit are stored, but length counts every byte, so a long run stays
    // bounded in memory and its true size is still known.
    const std::size_t room = Capacity - m_current.bytes.size();
    m_current.bytes.insert(m_current.bytes.end(), bytes, bytes + std::min(room, count));
    m_current.length += count;
    m_last = now;
}

void FrameCutter::Settle(std::chrono::steady_clock::time_point now)
{
    if (m_current.length > 0 && now - m_last >= m_gap)
        EndFrame();
}

void FrameCutter::Finish()
{
    if (m_current.length > 0)
        EndFrame();
}

std::optional<std::chrono::steady_clock::time_point> FrameCutter::Deadline() const
{
    if (m_current.length == 0)
        return std::nullopt;
    return m_last + m_gap;
}

std::vector<HeardFrame> FrameCutter::Take()
{
    return std::exchange(m_done, {});
}

void FrameCutter::EndFrame()
{
    // A frame that passes Cut is kept whole; otherwise it goes through SplitGluedFrames, and each
    // piece gets its own size as length and the glued run's start time.
    if (m_current.Cut()) {
        m_done.push_back(std::move(m_current));
    } else {
        for (Module1::Bytes& piece : SplitGluedFrames(m_current.bytes)) {
            const std::size_t length = piece.size();
            m_done.push_back({std::move(piece), length, m_current.start});
        }
    }
    m_current = {};
}

std::vector<Module1::Bytes> SplitGluedFrames(const Module1::Bytes& frame)
{
    // Under two shortest frames there cannot be two frames, and a right CRC over the whole run
    // means it is one frame.
    if (frame.size() < ModbusFrames::ShortestFrame * 2 || ModbusFrames::CrcRight(frame))
        return {frame};
    std::vector<Module1::Bytes> pieces;
    std::size_t from = 0;
    while (from < frame.size()) {
        std::size_t length = ModbusFrames::ShortestFrame;
        // Grows the piece from the shortest frame length until a CRC closes it. For example, a
        // 16-byte run holding an 8-byte frame and then a second frame takes a cut at 8 and
        // searches again from 8. If no length up to the end closes, the run is returned unsplit.
        while (from + length <= frame.size() && !ModbusFrames::CrcRight(frame, from, length))
            ++length;
        if (from + length > frame.size())
            return {frame};
        pieces.emplace_back(frame.begin() + static_cast<std::ptrdiff_t>(from),
                            frame.begin() + static_cast<std::ptrdiff_t>(from + length));
        from += length;
    }
    return pieces;
}

}  // namespace Vk35Ctl
