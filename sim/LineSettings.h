#pragma once

#include "rtuline/LineTiming.h"

#include <array>
#include <cstdint>
#include <optional>

namespace Vk35Sim {

// The module's baud rates, indexed by the position held in its baud-rate register: the
// simulator's own copy, so that it checks the tool's.
inline constexpr std::array<unsigned, 12> BaudRates = {300,   600,   1200,  2400,  4800,  9600,
                                                       19200, 38400, 43000, 56000, 57600, 115200};

enum class StopBits : std::uint8_t { One = 0, OneAndHalf = 1, Two = 2 };
enum class Parity : std::uint8_t { None = 0, Odd = 1, Even = 2 };

// What the module uses on the bus: its station address and its UART framing.
struct LineSettings {
    std::uint8_t address = 1;
    std::uint8_t baudPosition = 5;
    StopBits stopBits = StopBits::One;
    Parity parity = Parity::None;

    bool operator==(const LineSettings&) const = default;
};

// What a reset of the communication parameters returns to: 9600 baud, 8 N 1, station 1.
inline constexpr LineSettings FactoryLine{};

unsigned BaudRate(const LineSettings& line);

std::optional<std::uint8_t> BaudPositionOf(unsigned rate);

// The line's timing facts: its rate, parity and stop bits.
RtuLine::Framing FramingOf(const LineSettings& line);

}  // namespace Vk35Sim
