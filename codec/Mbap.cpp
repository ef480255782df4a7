#include "codec/Mbap.h"

namespace Module1 {

namespace {

constexpr std::size_t HeaderSize = 7;  // transaction, protocol, length (2 bytes each), unit
constexpr std::size_t LargestPdu = 253;
constexpr std::size_t RtuOverhead = 3;  // station and CRC

std::uint16_t Word(const Bytes& bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

}  // namespace

std::optional<Bytes> MbapFromRtu(const Bytes& rtu, std::uint16_t transaction)
{
    if (rtu.size() < RtuOverhead + 1 || rtu.size() > LargestPdu + RtuOverhead ||
        !CheckFrameCrc(rtu, static_cast<int>(rtu.size())))
        return std::nullopt;
    const std::size_t pduSize = rtu.size() - RtuOverhead;
    const auto length = static_cast<std::uint16_t>(pduSize + 1);
    Bytes adu{static_cast<std::uint8_t>(transaction >> 8), static_cast<std::uint8_t>(transaction & 0xFF), 0, 0,
              static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length & 0xFF), rtu[0]};
    adu.insert(adu.end(), rtu.begin() + 1, rtu.end() - 2);
    return adu;
}

Bytes RtuFromMbap(const MbapFrame& frame)
{
    Bytes rtu{frame.unit};
    rtu.insert(rtu.end(), frame.pdu.begin(), frame.pdu.end());
    return AppendCrc(std::move(rtu));
}

void MbapStream::Push(const std::uint8_t* data, std::size_t size)
{
    m_held.insert(m_held.end(), data, data + size);
}

std::optional<MbapFrame> MbapStream::Next()
{
    if (m_held.size() < HeaderSize)
        return std::nullopt;
    const std::size_t length = Word(m_held, 4);
    if (Word(m_held, 2) != 0 || length < 2 || length > LargestPdu + 1) {
        m_dropped += m_held.size();
        m_held.clear();
        return std::nullopt;
    }
    const std::size_t whole = HeaderSize - 1 + length;
    if (m_held.size() < whole)
        return std::nullopt;
    MbapFrame frame{Word(m_held, 0), m_held[6], Bytes(m_held.begin() + HeaderSize, m_held.begin() + whole)};
    m_held.erase(m_held.begin(), m_held.begin() + whole);
    return frame;
}

}  // namespace Module1
