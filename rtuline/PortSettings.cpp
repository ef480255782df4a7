#include "rtuline/PortSettings.h"

namespace RtuLine {

std::string DescribeLine(const PortSettings& line)
{
    return std::to_string(line.baud) + " 8 " + line.parity + " " + std::to_string(line.stopBits);
}

Framing FramingOf(const PortSettings& line)
{
    const Parity parity = line.parity == 'O' ? Parity::Odd : line.parity == 'E' ? Parity::Even : Parity::None;
    return {line.baud, parity, static_cast<double>(line.stopBits)};
}

}  // namespace RtuLine
