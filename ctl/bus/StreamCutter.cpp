/*
 * Cuts a byte stream into frames by trying, at its head, each length a frame that starts so could
 * have and checking the CRC there. Feed appends a piece, notes where in the stream it began and
 * when it came, and cuts at once. Settle and Finish cut with the stream taken as ended, so a head
 * that still waits for more bytes becomes garbage. Deadline tells the caller when Settle will act,
 * and Take hands over the finished frames in stream order.
 */
#include "ctl/bus/StreamCutter.h"

#include "protocol/ModbusFrames.h"

#include <algorithm>

namespace Vk35Ctl {

namespace {

constexpr std::uint8_t ExceptionFlag = 0x80;
constexpr std::uint8_t ReadHolding = 0x03;
constexpr std::uint8_t ReadInput = 0x04;
constexpr std::uint8_t WriteSingle = 0x06;
constexpr std::uint8_t WriteMultiple = 0x10;
// Station, function, start, count and CRC: a read request's and a write's reply.
constexpr std::size_t FixedLength = 8;
// A read reply's station, function, byte count and CRC around its data.
constexpr std::size_t ReadReplyFrame = 5;
// A write of several registers: station, function, start, count, byte count and CRC.
constexpr std::size_t WriteRequestFrame = 9;
// The byte count's offset in a write-multiple request, after station, function, start and count.
constexpr std::size_t WriteByteCountAt = 6;

struct Lengths {
    std::vector<std::size_t> candidates;  // what a frame that starts so may be long, shortest first
    bool undecided = false;               // another length is possible once more bytes have come
};

// A frame on the bus is a request or a reply, and both cannot be told apart by their start:
// the lengths either may have.
Lengths LengthsOf(const Module1::Bytes& start)
{
    Lengths lengths;
    // Without the function code nothing can be judged, so the head waits with no candidates.
    if (start.size() < 2) {
        lengths.undecided = true;
        return lengths;
    }
    const std::uint8_t function = start[1];
    // A function code not listed here leaves no candidates and no waiting, so Cut takes its first
    // byte as garbage at once. For reads, start[2] is taken as a reply's byte count: 01 03 04
    // gives 8 and 9.
    if (function & ExceptionFlag) {
        lengths.candidates = {ModbusFrames::RefusalLength};
    } else if (function == ReadHolding || function == ReadInput) {
        lengths.candidates = {FixedLength};
        if (start.size() > 2)
            lengths.candidates.push_back(ReadReplyFrame + start[2]);
        else
            lengths.undecided = true;
    } else if (function == WriteSingle) {
        lengths.candidates = {FixedLength};
    } else if (function == WriteMultiple) {
        lengths.candidates = {FixedLength};
        if (start.size() > WriteByteCountAt)
            lengths.candidates.push_back(WriteRequestFrame + start[WriteByteCountAt]);
        else
            lengths.undecided = true;
    }
    // Shortest first, so a read reply with byte count 2 (length 7) is tried before the 8-byte
    // request.
    std::sort(lengths.candidates.begin(), lengths.candidates.end());
    return lengths;
}

HeardFrame Kept(Module1::Bytes::const_iterator from, std::size_t length, std::chrono::system_clock::time_point start)
{
    // Bytes are cut at Capacity but the full length is kept, which is how HeardFrame::Cut tells
    // that a frame was shortened.
    const std::size_t kept = std::min(length, HeardFrame::Capacity);
    return {Module1::Bytes(from, from + static_cast<std::ptrdiff_t>(kept)), length, start};
}

}  // namespace

void StreamCutter::Feed(const std::uint8_t* bytes, std::size_t count, std::chrono::steady_clock::time_point now,
                        std::chrono::system_clock::time_point wallNow)
{
    if (count == 0)
        return;
    // The piece's offset in the whole stream, so ArrivalOfHead can find which piece holds the head
    // byte after earlier bytes are erased.
    m_arrivals.emplace_back(m_heldFrom + m_held.size(), wallNow);
    m_held.insert(m_held.end(), bytes, bytes + count);
    m_last = now;
    Cut(false);
}

void StreamCutter::Settle(std::chrono::steady_clock::time_point now)
{
    // Acts only when bytes are held or a garbage run is open, and only after m_giveUp has passed
    // since the last byte.
    if ((!m_held.empty() || m_garbage.length > 0) && now - m_last >= m_giveUp)
        Cut(true);
}

void StreamCutter::Finish()
{
    Cut(true);
}

std::optional<std::chrono::steady_clock::time_point> StreamCutter::Deadline() const
{
    if (m_held.empty() && m_garbage.length == 0)
        return std::nullopt;
    return m_last + m_giveUp;
}

std::vector<HeardFrame> StreamCutter::Take()
{
    return std::exchange(m_done, {});
}

void StreamCutter::Cut(bool streamEnded)
{
    while (!m_held.empty()) {
        const Lengths lengths = LengthsOf(m_held);
        bool waiting = lengths.undecided;
        std::optional<std::size_t> found;
        for (const std::size_t length : lengths.candidates) {
            // A candidate longer than what is held may still come; a wrong CRC at a length that is
            // held moves on to the next candidate.
            if (length > m_held.size()) {
                waiting = true;
            } else if (ModbusFrames::CrcRight(m_held, 0, length)) {
                found = length;
                break;
            }
        }
        // Waits only when no candidate fits, one could once more bytes come, and the stream has
        // not ended; otherwise the head byte becomes garbage.
        if (!found && waiting && !streamEnded)
            break;
        const auto start = ArrivalOfHead();
        // With no frame, exactly one byte is taken, so the next byte is tried as a frame's start.
        const std::size_t taken = found.value_or(1);
        if (found) {
            // A found frame first closes the open garbage run, keeping m_done in stream order.
            EndGarbage();
            m_done.push_back(Kept(m_held.begin(), taken, start));
        } else {
            if (m_garbage.length == 0)
                m_garbage.start = start;
            // Garbage keeps at most Capacity bytes but counts them all, like a cut frame.
            if (m_garbage.bytes.size() < HeardFrame::Capacity)
                m_garbage.bytes.push_back(m_held.front());
            ++m_garbage.length;
        }
        m_held.erase(m_held.begin(), m_held.begin() + static_cast<std::ptrdiff_t>(taken));
        m_heldFrom += taken;
        // Keeps at least one entry, and drops the front while the next piece begins at or before
        // the new head, so the front is the piece holding the head byte.
        while (m_arrivals.size() > 1 && m_arrivals[1].first <= m_heldFrom)
            m_arrivals.pop_front();
    }
    // At the stream's end a garbage run is closed even with no frame after it.
    if (streamEnded)
        EndGarbage();
}

std::chrono::system_clock::time_point StreamCutter::ArrivalOfHead() const
{
    // Entries exist after the first Feed; before it the clock's epoch stands in.
    return m_arrivals.empty() ? std::chrono::system_clock::time_point{} : m_arrivals.front().second;
}

void StreamCutter::EndGarbage()
{
    if (m_garbage.length > 0)
        m_done.push_back(std::exchange(m_garbage, {}));
}

}  // namespace Vk35Ctl
