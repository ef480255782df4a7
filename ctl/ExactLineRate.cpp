#include "ExactLineRate.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace Vk35Ctl {

bool SetExactLineRate(int fd, unsigned rate)
{
    struct termios2 settings {};
    if (ioctl(fd, TCGETS2, &settings) != 0)
        return false;
    settings.c_cflag = (settings.c_cflag & ~CBAUD) | BOTHER;
    settings.c_ispeed = rate;
    settings.c_ospeed = rate;
    return ioctl(fd, TCSETS2, &settings) == 0;
}

}  // namespace Vk35Ctl
