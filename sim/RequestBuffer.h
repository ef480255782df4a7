#pragma once

#include "codec/Module1.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Vk35Sim {

// The module's receive buffer: the bytes of one frame, from the silence before it to the
// silence after it. It holds no more than the longest Modbus RTU frame; a frame that runs
// past that is garbage, and the rest of it is dropped until the line falls silent.
class RequestBuffer {
public:
    static constexpr std::size_t Capacity = 256;

    void Append(const std::uint8_t* bytes, std::size_t count);

    // True from the first byte after a silence to the end of the frame, dropped or not.
    bool InFrame() const { return !m_bytes.empty() || m_overflowed; }
    bool Overflowed() const { return m_overflowed; }
    std::size_t Size() const { return m_bytes.size(); }

    // The silence has come: the requests the frame holds, and an empty buffer for the next.
    std::vector<Module1::Bytes> EndFrame();

private:
    Module1::Bytes m_bytes;
    bool m_overflowed = false;
};

// A frame cut into requests where a whole request of its function's length ends with a right
// CRC, for requests that reached the module back to back without the silence between them (a
// module that woke late reads both at once). A frame that is one request as a whole stays
// whole; bytes no such request closes stay one last piece.
std::vector<Module1::Bytes> SplitAtCrcs(const Module1::Bytes& frame);

}  // namespace Vk35Sim
