#pragma once

#include "ModbusMaster.h"

#include <algorithm>
#include <chrono>
#include <cstddef>

// How long characters take on a line. Kept in one small header so that a shared line
// library can take its place without touching the callers.
namespace Vk35Ctl::CharacterTimes {

inline double BitsPerCharacter(const Line& line)
{
    constexpr double startAndData = 9.0;
    return startAndData + (line.parity == 'N' ? 0.0 : 1.0) + line.stopBits;
}

inline std::chrono::nanoseconds CharacterTime(const Line& line)
{
    return std::chrono::nanoseconds(static_cast<long long>(BitsPerCharacter(line) * 1e9 / line.baud));
}

inline std::chrono::nanoseconds WireTime(const Line& line, std::size_t bytes)
{
    return CharacterTime(line) * static_cast<long long>(bytes);
}

// The silence that ends a frame: 3.5 characters, and never less than the 1.75 ms that
// faster lines use.
inline std::chrono::nanoseconds FrameGap(const Line& line)
{
    return std::max<std::chrono::nanoseconds>(std::chrono::microseconds(1750), CharacterTime(line) * 7 / 2);
}

}  // namespace Vk35Ctl::CharacterTimes
