/*
 * Turns port settings into the text shown for a line and into the framing the line-timing helpers
 * use.
 */
#include "ctl/line/Line.h"

namespace Vk35Ctl {

std::string DescribeLine(const Line& line)
{
    // Data bits are always written as 8: 9600 baud, 'E', 1 stop bit gives "9600 8 E 1".
    return std::to_string(line.baud) + " 8 " + line.parity + " " + std::to_string(line.stopBits);
}

RtuLine::Framing FramingOf(const Line& line)
{
    // Any parity letter but 'O' or 'E' counts as none.
    const RtuLine::Parity parity = line.parity == 'O'   ? RtuLine::Parity::Odd
                                   : line.parity == 'E' ? RtuLine::Parity::Even
                                                        : RtuLine::Parity::None;
    return {line.baud, parity, static_cast<double>(line.stopBits)};
}

}  // namespace Vk35Ctl
