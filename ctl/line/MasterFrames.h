#pragma once

#include "codec/Module1.h"

#include <cstdint>
#include <vector>

namespace Vk35Ctl {

// The frames both masters send and the registers they take from a reply, whatever carries them.

// Function 03 or 04: `count` registers from `first`, without its CRC.
Module1::Bytes ReadRequest(std::uint8_t station, std::uint8_t function, std::uint16_t first, std::uint16_t count);
// Function 06, without its CRC.
Module1::Bytes WriteRequest(std::uint8_t station, std::uint16_t reg, std::uint16_t value);
// The registers of a read reply already judged to answer its request, one for each of `values`.
void RegistersOf(const Module1::Bytes& reply, std::vector<std::uint16_t>& values);

}  // namespace Vk35Ctl
