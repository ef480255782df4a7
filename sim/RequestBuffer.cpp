#include "sim/RequestBuffer.h"

namespace Vk35Sim {

namespace {

// Station, function, register, count or value, and the CRC: every request the module
// knows (03, 04, 06) is this long.
constexpr std::size_t FixedRequestLength = 8;
constexpr std::uint8_t ReadHolding = 0x03;
constexpr std::uint8_t ReadInput = 0x04;
constexpr std::uint8_t WriteSingle = 0x06;

// Where the first of back-to-back requests ends: only where a whole request of its function's
// length ends with a right CRC. A shorter prefix whose CRC checks by chance is no request, so
// a corrupted frame stays one piece and unanswered.
std::size_t FirstRequestLength(const Module1::Bytes& bytes)
{
    if (Module1::CheckFrameCrc(bytes, static_cast<int>(bytes.size())))
        return bytes.size();
    if (bytes.size() <= FixedRequestLength)
        return bytes.size();
    const std::uint8_t function = bytes[1];
    const bool known = function == ReadHolding || function == ReadInput || function == WriteSingle;
    if (known && Module1::CheckFrameCrc(bytes, static_cast<int>(FixedRequestLength)))
        return FixedRequestLength;
    return bytes.size();
}

}  // namespace

void RequestBuffer::Append(const std::uint8_t* bytes, std::size_t count)
{
    if (m_overflowed)
        return;
    if (m_bytes.size() + count > Capacity) {
        m_bytes.clear();
        m_overflowed = true;
        return;
    }
    m_bytes.insert(m_bytes.end(), bytes, bytes + count);
}

std::vector<Module1::Bytes> RequestBuffer::EndFrame()
{
    std::vector<Module1::Bytes> requests;
    if (!m_overflowed)
        requests = SplitAtCrcs(m_bytes);
    m_bytes.clear();
    m_overflowed = false;
    return requests;
}

std::vector<Module1::Bytes> SplitAtCrcs(const Module1::Bytes& frame)
{
    std::vector<Module1::Bytes> requests;
    Module1::Bytes rest = frame;
    while (!rest.empty()) {
        const std::size_t length = FirstRequestLength(rest);
        requests.emplace_back(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(length));
        rest.erase(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(length));
    }
    return requests;
}

}  // namespace Vk35Sim
