/*
 * Builds the six-byte read and write-single request bodies, without their CRC, and unpacks the
 * registers of a read reply.
 */
#include "ctl/line/MasterFrames.h"

#include "protocol/RegisterMap.h"

namespace Vk35Ctl {

namespace {

// Station, function and byte count come before a read reply's registers.
constexpr std::size_t ReadReplyHead = 3;

std::uint8_t High(std::uint16_t value)
{
    return static_cast<std::uint8_t>(value >> 8);
}

std::uint8_t Low(std::uint16_t value)
{
    return static_cast<std::uint8_t>(value);
}

}  // namespace

Module1::Bytes ReadRequest(std::uint8_t station, std::uint8_t function, std::uint16_t first, std::uint16_t count)
{
    // Both fields go high byte first: first 0x0102, count 3 gives 01 02 00 03 after station and
    // function.
    return {station, function, High(first), Low(first), High(count), Low(count)};
}

Module1::Bytes WriteRequest(std::uint8_t station, std::uint16_t reg, std::uint16_t value)
{
    return {station, RegisterMap::Function::WriteSingle, High(reg), Low(reg), High(value), Low(value)};
}

void RegistersOf(const Module1::Bytes& reply, std::vector<std::uint16_t>& values)
{
    // `values` must already hold the register count, and the reply must be long enough for it.
    // Register i sits at bytes 3+2i (high) and 4+2i (low), so 0x12 0x34 becomes 0x1234.
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<std::uint16_t>((reply[ReadReplyHead + 2 * i] << 8) | reply[ReadReplyHead + 2 * i + 1]);
}

}  // namespace Vk35Ctl
