#include "LineSettings.h"

#include <algorithm>

namespace Vk35Sim {

namespace {

double BitsPerCharacter(const LineSettings& line)
{
    constexpr double startAndData = 9.0;
    const double parity = line.parity == Parity::None ? 0.0 : 1.0;
    double stop = 1.0;
    if (line.stopBits == StopBits::OneAndHalf)
        stop = 1.5;
    else if (line.stopBits == StopBits::Two)
        stop = 2.0;
    return startAndData + parity + stop;
}

}  // namespace

unsigned BaudRate(const LineSettings& line)
{
    return BaudRates.at(line.baudPosition);
}

std::optional<std::uint8_t> BaudPositionOf(unsigned rate)
{
    const auto it = std::find(BaudRates.begin(), BaudRates.end(), rate);
    if (it == BaudRates.end())
        return std::nullopt;
    return static_cast<std::uint8_t>(it - BaudRates.begin());
}

std::chrono::nanoseconds CharacterTime(const LineSettings& line)
{
    const std::chrono::duration<double> seconds(BitsPerCharacter(line) / BaudRate(line));
    return std::chrono::duration_cast<std::chrono::nanoseconds>(seconds);
}

std::chrono::nanoseconds WireTime(const LineSettings& line, std::size_t bytes)
{
    return CharacterTime(line) * static_cast<std::int64_t>(bytes);
}

std::chrono::nanoseconds FrameGap(const LineSettings& line)
{
    constexpr std::chrono::nanoseconds shortest = std::chrono::microseconds(1750);
    return std::max(shortest, CharacterTime(line) * 7 / 2);
}

}  // namespace Vk35Sim
