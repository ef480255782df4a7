#include "sim/LineSettings.h"

#include <algorithm>

namespace Vk35Sim {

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

RtuLine::Framing FramingOf(const LineSettings& line)
{
    constexpr std::array<RtuLine::Parity, 3> parities{RtuLine::Parity::None, RtuLine::Parity::Odd,
                                                      RtuLine::Parity::Even};
    constexpr std::array<double, 3> stopBits{1.0, 1.5, 2.0};
    return {BaudRate(line), parities.at(static_cast<std::size_t>(line.parity)),
            stopBits.at(static_cast<std::size_t>(line.stopBits))};
}

}  // namespace Vk35Sim
