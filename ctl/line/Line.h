#pragma once

#include "rtuline/LineTiming.h"

#include <string>

namespace Vk35Ctl {

// How a port is driven: 8 data bits always, the rest as the module is set.
struct Line {
    unsigned baud = 9600;
    int stopBits = 1;   // 1 or 2: a computer's serial port cannot send 1.5
    char parity = 'N';  // 'N', 'O' or 'E'
};

// "9600 8 N 1", as the line is named to the user.
std::string DescribeLine(const Line& line);

RtuLine::Framing FramingOf(const Line& line);

}  // namespace Vk35Ctl
