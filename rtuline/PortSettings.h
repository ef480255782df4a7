#pragma once

#include "rtuline/LineTiming.h"

#include <string>

namespace RtuLine {

// How a port is driven: 8 data bits always, the rest as the module is set. The one type of a
// line's settings for every program here that opens a port.
struct PortSettings {
    unsigned baud = 9600;
    int stopBits = 1;   // 1 or 2: a computer's serial port cannot send 1.5
    char parity = 'N';  // 'N', 'O' or 'E'
};

// "9600 8 N 1", as the line is named to the user.
std::string DescribeLine(const PortSettings& line);

Framing FramingOf(const PortSettings& line);

}  // namespace RtuLine
