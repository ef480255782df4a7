#include "sim/StreamRequests.h"

namespace Vk35Sim {

namespace {

constexpr std::uint8_t WriteMultiple = 0x10;
// Station, function, register, count or value, and the CRC: every request but a write of
// several registers is this long.
constexpr std::size_t FixedRequestLength = 8;
// A write of several registers: station, function, register, count, byte count, the bytes, CRC.
constexpr std::size_t WriteMultipleHead = 7;
constexpr std::size_t CrcLength = 2;
// The longest RTU frame; what a request cannot fill is not waited for.
constexpr std::size_t LongestFrame = 256;
// Transaction, protocol, length; the unit id follows.
constexpr std::size_t MbapHead = 6;
constexpr std::size_t LongestPdu = 253;

std::uint16_t Word(const Module1::Bytes& bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

// The length the request at the front announces; nothing until enough of it has arrived.
std::optional<std::size_t> RequestLength(const Module1::Bytes& bytes)
{
    if (bytes.size() < 2)
        return std::nullopt;
    if (bytes[1] != WriteMultiple)
        return FixedRequestLength;
    if (bytes.size() < WriteMultipleHead)
        return std::nullopt;
    return WriteMultipleHead + bytes[WriteMultipleHead - 1] + CrcLength;
}

}  // namespace

void RtuStream::Append(const std::uint8_t* bytes, std::size_t count)
{
    m_bytes.insert(m_bytes.end(), bytes, bytes + count);
}

std::optional<Module1::Bytes> RtuStream::Next()
{
    while (const auto length = RequestLength(m_bytes)) {
        if (m_bytes.size() < *length && m_bytes.size() < LongestFrame)
            return std::nullopt;
        if (m_bytes.size() >= *length && Module1::CheckFrameCrc(m_bytes, static_cast<int>(*length))) {
            Module1::Bytes request(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(*length));
            m_bytes.erase(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(*length));
            return request;
        }
        m_bytes.erase(m_bytes.begin());
    }
    return std::nullopt;
}

void MbapStream::Append(const std::uint8_t* bytes, std::size_t count)
{
    if (!m_broken)
        m_bytes.insert(m_bytes.end(), bytes, bytes + count);
}

std::optional<MbapRequest> MbapStream::Next()
{
    if (m_broken || m_bytes.size() < MbapHead)
        return std::nullopt;
    const std::size_t length = Word(m_bytes, 4);
    // The unit id and at least a function code, and no more than a PDU holds.
    if (Word(m_bytes, 2) != 0 || length < 2 || length > LongestPdu + 1) {
        m_broken = true;
        m_bytes.clear();
        return std::nullopt;
    }
    if (m_bytes.size() < MbapHead + length)
        return std::nullopt;
    MbapRequest request;
    request.transaction = Word(m_bytes, 0);
    request.rtu = Module1::AppendCrc(
        Module1::Bytes(m_bytes.begin() + MbapHead, m_bytes.begin() + static_cast<std::ptrdiff_t>(MbapHead + length)));
    m_bytes.erase(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(MbapHead + length));
    return request;
}

Module1::Bytes MbapReply(std::uint16_t transaction, const Module1::Bytes& rtuReply)
{
    const std::size_t length = rtuReply.size() - CrcLength;
    Module1::Bytes reply{static_cast<std::uint8_t>(transaction >> 8), static_cast<std::uint8_t>(transaction), 0, 0,
                         static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
    reply.insert(reply.end(), rtuReply.begin(), rtuReply.end() - static_cast<std::ptrdiff_t>(CrcLength));
    return reply;
}

}  // namespace Vk35Sim
