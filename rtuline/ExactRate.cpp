#include "rtuline/ExactRate.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <array>
#include <utility>

namespace RtuLine {

namespace {

constexpr std::array<std::pair<unsigned, unsigned>, 10> SpeedCodes = {{
    {300, B300},
    {600, B600},
    {1200, B1200},
    {2400, B2400},
    {4800, B4800},
    {9600, B9600},
    {19200, B19200},
    {38400, B38400},
    {57600, B57600},
    {115200, B115200},
}};

}  // namespace

std::optional<unsigned> ReadRate(int fd)
{
    struct termios2 settings {};
    if (ioctl(fd, TCGETS2, &settings) != 0)
        return std::nullopt;
    return settings.c_ospeed;
}

bool SetExactRate(int fd, unsigned rate)
{
    struct termios2 settings {};
    if (ioctl(fd, TCGETS2, &settings) != 0)
        return false;
    unsigned code = BOTHER;
    for (const auto& [speed, speedCode] : SpeedCodes)
        if (speed == rate)
            code = speedCode;
    settings.c_cflag = (settings.c_cflag & ~CBAUD) | code;
    settings.c_ispeed = rate;
    settings.c_ospeed = rate;
    return ioctl(fd, TCSETS2, &settings) == 0;
}

}  // namespace RtuLine
