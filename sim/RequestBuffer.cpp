#include "RequestBuffer.h"

namespace Vk35Sim {

namespace {

// Station, function and the CRC: nothing shorter is a request.
constexpr std::size_t ShortestRequest = 4;

std::size_t FirstRequestLength(const Module1::Bytes& bytes)
{
    const auto size = static_cast<int>(bytes.size());
    if (Module1::CheckFrameCrc(bytes, size))
        return bytes.size();
    for (int length = ShortestRequest; length < size; ++length) {
        if (Module1::CheckFrameCrc(bytes, length))
            return static_cast<std::size_t>(length);
    }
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
